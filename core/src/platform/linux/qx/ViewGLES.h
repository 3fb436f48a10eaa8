#pragma once
// The full-screen OpenGL ES view: a touch view over a host's GL surface,
// with the context the game draws with, its one colour render buffer and
// the present of finished frames; and the bridge through which the engine
// holds it as a qx::IViewGLES.

#include <memory>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/linux/qx/NativeView.h"
#include "platform/linux/qx/ViewInteractive.h"
#include "platform/linux/qx/ViewUIViewBridge.h"
#include "platform/linux/qx/gles/GLESSurface.h"
#include "platform/opengles/qx/IViewGLES.h"
#include "platform/opengles/qx/gles/ContextBinder.h"

namespace qx {

class GLESConfig;
class IEventListener;
namespace m3g {
class IRenderBuffer;
class RenderBufferGLES;
}  // namespace m3g

// Makes the view's context current on the thread about to issue GL calls.
class ViewGLESContextBinder : public gles::ContextBinder {
public:
    // The surface is not owned and must outlive the binder.
    explicit ViewGLESContextBinder(gles::GLESSurface& surface) : m_Surface(surface) {}
    // Only when another context (or none) is current: switching contexts
    // is costly and this runs before every frame.
    void Bind() override;
    // The game thread hands the context back before it ends, so that the
    // main thread can take it for the tear-down.
    void Unbind() override;

private:
    gles::GLESSurface& m_Surface;
};

class ViewGLES : public ViewInteractive, public NativeView {
public:
    // The frame buffer presented from: the first one the renderer generates
    // in this view's context, which is the application frame's.
    static constexpr unsigned int kPresentedFramebuffer = 1;

    typedef boost::function<int()> ContentScaleSource;

    // Takes the host's surface (not null). The default content scale is the
    // platform's unless a source is given (tests, hosts that know better).
    // Nothing is set up until InitWithConfig.
    explicit ViewGLES(std::unique_ptr<gles::GLESSurface> surface,
                      const ContentScaleSource& defaultContentScale = ContentScaleSource());
    // Drops the context (leaving the calling thread without it) and the
    // binder.
    ~ViewGLES() override;

    ViewGLES(const ViewGLES&) = delete;
    ViewGLES& operator=(const ViewGLES&) = delete;

    // Sets the view up as a touch view with the listener (not owned, may be
    // null), picks the colour format and the content scale, and makes the
    // context, current on the calling thread: ES 2 first when asked for,
    // else or failing that ES 1.1. With no context at all the program
    // cannot draw: "Failed to create GLES context" is logged and the
    // program stops.
    void InitWithConfig(const GLESConfig& config, IEventListener* listener);

    // The window's layout pass, from the host when the view is shown: the
    // context counts as valid from then on, and the view takes several
    // touches at once, exclusively.
    void LayoutSubviews() override;

    // With the context current: a render buffer with the surface's colour
    // storage, left bound. Empty (with a log line) when the surface gives
    // no storage.
    boost::shared_ptr<m3g::RenderBufferGLES> CreateRenderBuffer();
    // Shows the render buffer through the presented frame buffer; on a
    // thread where the context is not current (the main thread in safe
    // mode) it is made current for the present and let go again. Only this
    // view's render buffer is accepted.
    void Present(const boost::shared_ptr<m3g::IRenderBuffer>& renderBuffer);

    // Null before InitWithConfig.
    gles::ContextBinder* GetContextBinder() const { return m_Binder.get(); }

    // The API version of the context actually made: 2.0 or 1.1 (0.0 before).
    int GetGLESMajorVersion() const { return m_GLESMajorVersion; }
    int GetGLESMinorVersion() const { return m_GLESMinorVersion; }
    bool IsValid() const { return m_ContextValid; }

    // The view covers the surface; in points.
    float GetBoundsWidth() const { return m_Surface->GetWidth(); }
    float GetBoundsHeight() const { return m_Surface->GetHeight(); }
    // 1 on a screen without a scale between points and pixels.
    float GetContentScaleFactor() const;

    bool IsMultipleTouchEnabled() const { return m_MultipleTouchEnabled; }
    bool IsExclusiveTouch() const { return m_ExclusiveTouch; }

    gles::GLESSurface& GetSurface() const { return *m_Surface; }

    ViewInteractive* GetTouchView() override { return this; }

    // 5-6-5 unless more than 5 red, 6 green or 5 blue bits or any alpha
    // bits are asked for.
    static gles::GLESSurface::ColorFormat ChooseColorFormat(const GLESConfig& config);

private:
    bool InternalCreateContext(int apiVersion);

    std::unique_ptr<gles::GLESSurface> m_Surface;
    ContentScaleSource m_DefaultContentScale;
    std::unique_ptr<ViewGLESContextBinder> m_Binder;
    int m_GLESMajorVersion = 0;
    int m_GLESMinorVersion = 0;
    bool m_ContextValid = false;
    bool m_MultipleTouchEnabled = false;
    bool m_ExclusiveTouch = false;
};

// The engine's hold on the GL view: the only owner of the native view.
class ViewGLESBridge : public ViewUIViewBridge<ViewGLES, IViewGLES> {
public:
    explicit ViewGLESBridge(std::unique_ptr<ViewGLES> view);
    // The cached render buffer is dropped with the view's context current,
    // so its GL name is deleted in the context that made it.
    ~ViewGLESBridge() override;

    // Cancels every tracked touch.
    void ClearInput() override;
    // Made on the first call and cached: one colour buffer per view. Stays
    // empty (and is tried again next time) when the surface gives none.
    const boost::shared_ptr<m3g::IRenderBuffer>& GetRenderBuffer() override;
    void Present(const boost::shared_ptr<m3g::IRenderBuffer>& renderBuffer) override;
    // The context is current on one thread at a time: the game thread lets
    // it go while a safe-mode frame is presented on the main thread.
    bool HandOverForPresent() override;
    void TakeBackFromPresent() override;
    gles::ContextBinder* GetContextBinder() override;

private:
    boost::shared_ptr<m3g::IRenderBuffer> m_RenderBuffer;
};

}  // namespace qx
