#pragma once
// What the GL view draws on: a surface of the host with an OpenGL ES
// context, whose colour buffer is allocated as a GL render buffer of the
// surface's pixel size and shown by a present call. The headless host gives
// an EGL surfaceless context whose presented frames are read back; the SDL2
// window gives its own context and shows the frames in the window. The host
// installs a factory before the application makes its view.

#include <memory>

#include <boost/function.hpp>

namespace qx {
namespace gles {

class GLESSurface {
public:
    enum ColorFormat { kColorFormatRGBA8 = 0, kColorFormatRGB565 = 1 };

    virtual ~GLESSurface() {}

    // Size of the surface in points, before the engine's orientation is
    // applied.
    virtual float GetWidth() const = 0;
    virtual float GetHeight() const = 0;

    // Whether the screen has a scale between points and pixels; when it
    // has, the pixel size is the point size times the content scale.
    virtual bool HasContentScale() const = 0;
    virtual float GetContentScale() const = 0;
    virtual void SetContentScale(float scale) = 0;

    // The colour format of the storage given to the render buffer, and
    // whether its contents are kept after presenting.
    virtual void SetDrawableProperties(bool retainedBacking, ColorFormat format) = 0;

    // Makes a context of the API version (1 or 2) for this surface and
    // makes it current on the calling thread; false when the surface cannot
    // offer that version. A second call replaces the context.
    virtual bool CreateContext(int apiVersion) = 0;
    virtual bool HasContext() const = 0;
    // Makes the context current on the calling thread; false (with a log
    // line) when it cannot.
    virtual bool MakeCurrent() = 0;
    virtual bool IsCurrent() const = 0;
    // Leaves the calling thread without a current context when the current
    // one is this surface's.
    virtual void ReleaseCurrent() = 0;
    virtual void DestroyContext() = 0;

    // With the context current: gives the render buffer bound to the
    // render-buffer target storage of the surface's pixel size in the
    // colour format. False (with a log line) when it cannot.
    virtual bool AllocateRenderbufferStorage() = 0;
    // With the context current, the frame buffer and the render buffer
    // bound: shows the bound render buffer. False (with a log line) when the
    // frame could not be shown.
    virtual bool PresentRenderbuffer() = 0;
};

// The host's maker of surfaces. Without one, no GL view can be made.
class GLESSurfaceFactory {
public:
    typedef boost::function<std::unique_ptr<GLESSurface>()> Factory;

    static void Set(const Factory& factory);
    static void Clear();
    // Null (with a log line) when no factory is installed or it made none.
    static std::unique_ptr<GLESSurface> Create();
};

}  // namespace gles
}  // namespace qx
