#pragma once
// The SDL2 window's surface. The engine draws into a frame-buffer object
// whose colour buffer is a render buffer of the screen's pixel size; showing
// a frame reads it back and draws it, turned as the window holds the device
// screen, into the window with a second context that does nothing else, so
// the engine context's GL state is never touched by presenting.
//
// Only EGL is called here, never SDL: the window is made, pumped and closed
// by SDL on the host's main thread, while the contexts live on the game
// thread (where the GL view is made) and frames are shown from the game
// thread or, in safe mode, the main thread. EGL runs on its own connection
// to the X server, so no X connection is shared between threads.

#include <EGL/egl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/function.hpp>

#include "platform/linux/qx/gles/GLESSurface.h"

namespace qx {

class ViewCompositor;

namespace gles {

class SDLGLESSurface : public GLESSurface {
public:
    // RGBA bytes as GL reads them back: bottom row first.
    typedef boost::function<void(int width, int height, const std::vector<uint8_t>& rgbaBottomUp)> FrameCallback;

    // Window corners in the order the present quad draws them.
    enum Corner { kBottomLeft = 0, kBottomRight = 1, kTopLeft = 2, kTopRight = 3, kCornerCount = 4 };

    // What the host's window gives every surface it makes. Filled on the
    // main thread before the first surface exists; afterwards only the
    // counters and `open` change.
    struct Target {
        // An EGL display of the X11 platform on its own connection.
        EGLDisplay display = EGL_NO_DISPLAY;
        // The X window the frames are shown in.
        EGLNativeWindowType window = 0;
        int windowWidthPixels = 0;
        int windowHeightPixels = 0;
        // The device screen in points as it stands upright (portrait).
        float screenWidthPoints = 0.0f;
        float screenHeightPoints = 0.0f;
        // Pixels per point of the window.
        float contentScale = 1.0f;
        // The screen point (portrait, y down) shown at each window corner.
        float cornerScreenX[kCornerCount] = {0, 0, 0, 0};
        float cornerScreenY[kCornerCount] = {0, 0, 0, 0};
        // Frames shown from any other thread than the main one wait for the
        // next refresh of this period: on a display that does not block
        // the swap (a virtual X server) the game thread would otherwise
        // draw as fast as the processor allows.
        double refreshSeconds = 1.0 / 60.0;
        std::thread::id mainThread;
        // When set, the window's pixels are read back before each swap and
        // handed over (tests; costly).
        FrameCallback windowObserver;
        // The pictures of the native views on the window (text fields, web
        // pages), laid over every frame before it is shown; read under the
        // lock while the window is open.
        const ViewCompositor* compositor = nullptr;

        std::atomic<uint64_t> presentedFrames{0};
        std::atomic<int> liveSurfaces{0};
        // Held while a surface draws into the window, so the host cannot
        // close it in between; `open` false makes every later present fail.
        std::mutex lock;
        bool open = true;
    };

    // The target must be filled in; a surface keeps it alive.
    explicit SDLGLESSurface(const std::shared_ptr<Target>& target);
    ~SDLGLESSurface() override;

    SDLGLESSurface(const SDLGLESSurface&) = delete;
    SDLGLESSurface& operator=(const SDLGLESSurface&) = delete;

    float GetWidth() const override;
    float GetHeight() const override;

    // The window has a fixed scale of its own (pixels per point), which a
    // view may not set, so no scale is offered to set.
    bool HasContentScale() const override { return false; }
    float GetContentScale() const override { return m_ContentScale; }
    // A scale that is not a positive number is refused with a log line.
    void SetContentScale(float scale) override;

    void SetDrawableProperties(bool retainedBacking, ColorFormat format) override;
    ColorFormat GetColorFormat() const { return m_Format; }

    // Only version 1: the engine draws with OpenGL ES 1.1 alone, so an ES 2
    // context could never be drawn into and is refused.
    bool CreateContext(int apiVersion) override;
    bool HasContext() const override { return m_Context != EGL_NO_CONTEXT; }
    bool MakeCurrent() override;
    bool IsCurrent() const override;
    void ReleaseCurrent() override;
    void DestroyContext() override;

    bool AllocateRenderbufferStorage() override;
    // Reads the bound frame buffer at the bound render buffer's size and
    // shows it in the window. On a thread where the context is not current
    // it is made current for the present and released again; while another
    // thread holds it the frame cannot be read, and false is returned.
    bool PresentRenderbuffer() override;

    // The storage size: points times scale, toward zero; 0 when unusable.
    int GetPixelWidth() const;
    int GetPixelHeight() const;

    // Texture coordinates (s, t) of a frame of the given pixel size, held
    // in a texture of the given size, for each window corner: where the
    // target's corner screen points lie in the frame (bottom row first).
    static void CornerTexCoords(const Target& target, int frameWidth, int frameHeight, int textureWidth,
                                int textureHeight, float out[2 * kCornerCount]);

private:
    bool InternalChooseConfig();
    bool InternalMakeCurrent(bool quiet);
    bool InternalReadFrame(int& width, int& height);
    bool InternalShowFrame(int width, int height);
    void InternalPace();

    std::shared_ptr<Target> m_Target;
    float m_ContentScale;
    ColorFormat m_Format = kColorFormatRGBA8;
    EGLConfig m_Config = nullptr;
    EGLSurface m_WindowSurface = EGL_NO_SURFACE;
    EGLSurface m_Pbuffer = EGL_NO_SURFACE;
    EGLContext m_Context = EGL_NO_CONTEXT;
    EGLContext m_PresentContext = EGL_NO_CONTEXT;
    // Objects of the present context.
    unsigned int m_Texture = 0;
    int m_TextureWidth = 0;
    int m_TextureHeight = 0;
    bool m_PresentReady = false;
    // The last frame read back, reused between presents.
    std::vector<uint8_t> m_Pixels;
    std::chrono::steady_clock::time_point m_NextPresent;
    // A held context is reported once per run of failed presents, a closed
    // window once.
    bool m_ReportedBusy = false;
    bool m_ReportedClosed = false;
};

}  // namespace gles
}  // namespace qx
