#pragma once
// An OpenGL ES 1.1 context with no window: Mesa's surfaceless platform, a
// small pbuffer to be current with, and drawing into frame-buffer objects.
// The same engine code that draws here draws into a window's context.

#include <EGL/egl.h>

#include <memory>

namespace qx {

class EGLHeadlessContext {
public:
    // Null, with a log line, when the driver offers no such context.
    static std::unique_ptr<EGLHeadlessContext> Create();
    ~EGLHeadlessContext();

    EGLHeadlessContext(const EGLHeadlessContext&) = delete;
    EGLHeadlessContext& operator=(const EGLHeadlessContext&) = delete;

    // Makes the context current on the calling thread.
    bool MakeCurrent();
    // Leaves the calling thread with no current context.
    void ReleaseCurrent();

    EGLDisplay GetDisplay() const { return m_Display; }
    EGLContext GetContext() const { return m_Context; }

private:
    EGLHeadlessContext() = default;

    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    EGLSurface m_Surface = EGL_NO_SURFACE;
};

}  // namespace qx
