/*
 * Builds an OpenG ES 1.1 context that needs no window system. Create goes through extensions,
 * display, configuration, context and pbuffer in that order, since each step uses the one before,
 * and returns null at the first failure. The half-built object then cleans up through its
 * destructor, which relies on unset handles still holding their EGL_NO_ values. Create does not
 * make the context current; the caller does that with MakeCurrent on the thread that will draw.
 */
#include "platform/linux/qx/gles/EGLHeadlessContext.h"

#include <EGL/eglext.h>

#include <cstring>

#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// Looks for a whole name in the space-separated list, since a plain substring search would also
// find a name that merely begins a longer one. Asking with EGL_NO_DISPLAY gives the extensions of
// the library itself, before any display exists; null means it can't tell, and counts as not
// offered.
bool HasClientExtension(const char* name)
{
    const char* all = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!all)
        return false;
    const size_t n = std::strlen(name);
    for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += n) {
        // p[-1] is read only when p is past the start, and p[n] is at worst the terminating zero.
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<EGLHeadlessContext> EGLHeadlessContext::Create()
{
    std::unique_ptr<EGLHeadlessContext> ctx(new EGLHeadlessContext);

    if (!HasClientExtension("EGL_MESA_platform_surfaceless") || !HasClientExtension("EGL_EXT_platform_base")) {
        QX_LOG(qx::log::error) << "EGLHeadlessContext: the EGL library offers no surfaceless platform\n";
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        QX_LOG(qx::log::error) << "EGLHeadlessContext: eglGetPlatformDisplayEXT is missing\n";
        return nullptr;
    }
    ctx->m_Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (ctx->m_Display == EGL_NO_DISPLAY || !eglInitialize(ctx->m_Display, &major, &minor)) {
        QX_LOG(qx::log::error) << "EGLHeadlessContext: cannot initialise the surfaceless display (0x" << std::hex
                               << eglGetError() << std::dec << ")\n";
        // Reset so that the destructor returns early and makes no calls on a display that was not
        // initialised.
        ctx->m_Display = EGL_NO_DISPLAY;
        return nullptr;
    }

    // The pbuffer bit is needed because the surface below is made from this same configuration.
    // The colour and depth sizes are minimums, not exact values.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_DEPTH_SIZE, 16, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be checked as well.
    if (!eglChooseConfig(ctx->m_Display, configAttributes, &config, 1, &count) || count < 1) {
        QX_LOG(qx::log::error) << "EGLHeadlessContext: no pbuffer configuration for OpenGL ES 1\n";
        return nullptr;
    }
    // The bound API is a per-thread setting that eglCreateContext goes by, so it is set here in
    // case other code on this thread chose another one.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        QX_LOG(qx::log::error) << "EGLHeadlessContext: cannot bind the OpenGL ES API\n";
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    ctx->m_Context = eglCreateContext(ctx->m_Display, config, EGL_NO_CONTEXT, contextAttributes);
    if (ctx->m_Context == EGL_NO_CONTEXT) {
        QX_LOG(qx::log::error) << "EGLHeadlessContext: cannot create an OpenGL ES 1.1 context (0x" << std::hex
                               << eglGetError() << std::dec << ")\n";
        return nullptr;
    }
    // Drawing goes into frame-buffer objects; the pbuffer only gives the
    // context something to be current with.
    const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    ctx->m_Surface = eglCreatePbufferSurface(ctx->m_Display, config, surfaceAttributes);
    if (ctx->m_Surface == EGL_NO_SURFACE) {
        QX_LOG(qx::log::error) << "EGLHeadlessContext: cannot create a pbuffer surface\n";
        return nullptr;
    }
    return ctx;
}

EGLHeadlessContext::~EGLHeadlessContext()
{
    if (m_Display == EGL_NO_DISPLAY)
        return;
    // Let go first, because EGL puts off destroying a context or surface for as long as it is
    // current. This reaches the calling thread only.
    if (eglGetCurrentContext() == m_Context)
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_Surface != EGL_NO_SURFACE)
        eglDestroySurface(m_Display, m_Surface);
    if (m_Context != EGL_NO_CONTEXT)
        eglDestroyContext(m_Display, m_Context);
    // The display is shared by every context of the process and stays
    // initialised; terminating it here would pull it from under the others.
}

bool EGLHeadlessContext::MakeCurrent()
{
    if (!eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context)) {
        QX_LOG(qx::log::error) << "EGLHeadlessContext: cannot make the context current (0x" << std::hex
                               << eglGetError() << std::dec << ")\n";
        return false;
    }
    return true;
}

// Drops whatever context the thread has, without checking that it is this one.
// EGLContextBinder::Unbind and HeadlessGLESSurface::ReleaseCurrent compare first, and so should
// other callers.
void EGLHeadlessContext::ReleaseCurrent()
{
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

}  // namespace qx
