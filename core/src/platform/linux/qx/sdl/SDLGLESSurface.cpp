#include "platform/linux/qx/sdl/SDLGLESSurface.h"

#include <algorithm>
#include <cmath>

#include "platform/linux/qx/ViewCompositor.h"
#include "platform/linux/qx/gles/RenderbufferStorage.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "qx/NextPowerOfTwo.h"
#include "qx/log/LogBuffer.h"

namespace qx {
namespace gles {

namespace {

// Configurations asked of EGL; the first whose visual the window accepts is
// taken.
constexpr EGLint kMaxConfigs = 64;

// What was current on the calling thread, put back when another context of
// the surface had to be made current on the way.
struct SavedCurrent {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext context = eglGetCurrentContext();
    EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface read = eglGetCurrentSurface(EGL_READ);
};

}  // namespace

SDLGLESSurface::SDLGLESSurface(const std::shared_ptr<Target>& target)
    : m_Target(target), m_ContentScale(target ? target->contentScale : 1.0f),
      m_NextPresent(std::chrono::steady_clock::now())
{
    if (m_Target)
        ++m_Target->liveSurfaces;
    else
        QX_LOG(qx::log::error) << "SDLGLESSurface: made without a window; nothing can be drawn\n";
}

SDLGLESSurface::~SDLGLESSurface()
{
    DestroyContext();
    if (!m_Target)
        return;
    if (m_Pbuffer != EGL_NO_SURFACE)
        eglDestroySurface(m_Target->display, m_Pbuffer);
    if (m_WindowSurface != EGL_NO_SURFACE)
        eglDestroySurface(m_Target->display, m_WindowSurface);
    --m_Target->liveSurfaces;
}

float SDLGLESSurface::GetWidth() const
{
    return m_Target ? m_Target->screenWidthPoints : 0.0f;
}

float SDLGLESSurface::GetHeight() const
{
    return m_Target ? m_Target->screenHeightPoints : 0.0f;
}

void SDLGLESSurface::SetContentScale(float scale)
{
    if (!IsUsableSurfaceValue(scale)) {
        QX_LOG(qx::log::error) << "SDLGLESSurface: content scale " << scale << " refused\n";
        return;
    }
    m_ContentScale = scale;
}

void SDLGLESSurface::SetDrawableProperties(bool retainedBacking, ColorFormat format)
{
    // Every frame is read back whole at present, so whether the contents
    // are kept afterwards makes no difference here.
    (void)retainedBacking;
    m_Format = format;
}

bool SDLGLESSurface::InternalChooseConfig()
{
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT | EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig configs[kMaxConfigs];
    EGLint count = 0;
    if (!eglChooseConfig(m_Target->display, attributes, configs, kMaxConfigs, &count) || count < 1) {
        QX_LOG(qx::log::error) << "SDLGLESSurface: no window configuration for OpenGL ES 1 (0x" << std::hex
                               << eglGetError() << std::dec << ")\n";
        return false;
    }
    // The window was made with SDL's choice of visual; only configurations
    // of that visual can draw into it, and EGL tells which by refusing the
    // others.
    EGLint lastError = EGL_SUCCESS;
    for (EGLint i = 0; i < count; ++i) {
        EGLSurface surface = eglCreateWindowSurface(m_Target->display, configs[i], m_Target->window, nullptr);
        if (surface != EGL_NO_SURFACE) {
            m_Config = configs[i];
            m_WindowSurface = surface;
            return true;
        }
        lastError = eglGetError();
    }
    QX_LOG(qx::log::error) << "SDLGLESSurface: no configuration draws into the window (0x" << std::hex << lastError
                           << std::dec << ")\n";
    return false;
}

bool SDLGLESSurface::CreateContext(int apiVersion)
{
    if (apiVersion != 1) {
        QX_LOG(qx::log::trace) << "SDLGLESSurface: OpenGL ES " << apiVersion << " is not offered\n";
        return false;
    }
    if (!m_Target || m_Target->display == EGL_NO_DISPLAY) {
        QX_LOG(qx::log::error) << "SDLGLESSurface: no display to make a context on\n";
        return false;
    }
    DestroyContext();
    if (m_WindowSurface == EGL_NO_SURFACE && !InternalChooseConfig())
        return false;
    if (m_Pbuffer == EGL_NO_SURFACE) {
        // Drawing goes into frame-buffer objects; the pbuffer only gives
        // the engine context something to be current with, because the
        // window surface belongs to the present context.
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        m_Pbuffer = eglCreatePbufferSurface(m_Target->display, m_Config, pbufferAttributes);
        if (m_Pbuffer == EGL_NO_SURFACE) {
            QX_LOG(qx::log::error) << "SDLGLESSurface: cannot create a pbuffer surface (0x" << std::hex
                                   << eglGetError() << std::dec << ")\n";
            return false;
        }
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        QX_LOG(qx::log::error) << "SDLGLESSurface: cannot bind the OpenGL ES API\n";
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    m_Context = eglCreateContext(m_Target->display, m_Config, EGL_NO_CONTEXT, contextAttributes);
    m_PresentContext = eglCreateContext(m_Target->display, m_Config, EGL_NO_CONTEXT, contextAttributes);
    if (m_Context == EGL_NO_CONTEXT || m_PresentContext == EGL_NO_CONTEXT) {
        QX_LOG(qx::log::error) << "SDLGLESSurface: cannot create an OpenGL ES 1.1 context (0x" << std::hex
                               << eglGetError() << std::dec << ")\n";
        DestroyContext();
        return false;
    }
    if (!InternalMakeCurrent(false)) {
        DestroyContext();
        return false;
    }
    return true;
}

bool SDLGLESSurface::InternalMakeCurrent(bool quiet)
{
    if (!HasContext()) {
        if (!quiet)
            QX_LOG(qx::log::error) << "SDLGLESSurface: no context to make current\n";
        return false;
    }
    if (!eglMakeCurrent(m_Target->display, m_Pbuffer, m_Pbuffer, m_Context)) {
        const EGLint error = eglGetError();
        if (!quiet)
            QX_LOG(qx::log::error) << "SDLGLESSurface: cannot make the context current (0x" << std::hex << error
                                   << std::dec << ")\n";
        return false;
    }
    return true;
}

bool SDLGLESSurface::MakeCurrent()
{
    return InternalMakeCurrent(false);
}

bool SDLGLESSurface::IsCurrent() const
{
    return m_Context != EGL_NO_CONTEXT && eglGetCurrentContext() == m_Context;
}

void SDLGLESSurface::ReleaseCurrent()
{
    if (IsCurrent())
        eglMakeCurrent(m_Target->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void SDLGLESSurface::DestroyContext()
{
    if (m_Context == EGL_NO_CONTEXT && m_PresentContext == EGL_NO_CONTEXT)
        return;
    const EGLDisplay display = m_Target->display;
    const SavedCurrent saved;
    // The frame texture goes with the present context, which shares
    // nothing: the window need not be bound again to delete it, which it
    // could not be once the host has closed the window.
    if (IsCurrent())
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // A context current on another thread goes once that thread lets it go.
    if (m_PresentContext != EGL_NO_CONTEXT)
        eglDestroyContext(display, m_PresentContext);
    if (m_Context != EGL_NO_CONTEXT)
        eglDestroyContext(display, m_Context);
    const bool hadOurs = saved.context == m_Context || saved.context == m_PresentContext;
    m_Context = EGL_NO_CONTEXT;
    m_PresentContext = EGL_NO_CONTEXT;
    m_Texture = 0;
    m_TextureWidth = 0;
    m_TextureHeight = 0;
    m_PresentReady = false;
    // Another surface's context that was current here is put back.
    if (!hadOurs && saved.context != EGL_NO_CONTEXT && eglGetCurrentContext() != saved.context)
        eglMakeCurrent(saved.display, saved.draw, saved.read, saved.context);
}

int SDLGLESSurface::GetPixelWidth() const
{
    return SurfacePixelSize(GetWidth(), m_ContentScale);
}

int SDLGLESSurface::GetPixelHeight() const
{
    return SurfacePixelSize(GetHeight(), m_ContentScale);
}

bool SDLGLESSurface::AllocateRenderbufferStorage()
{
    if (!IsCurrent()) {
        QX_LOG(qx::log::error) << "SDLGLESSurface: storage asked for without the surface's context current\n";
        return false;
    }
    const int width = GetPixelWidth();
    const int height = GetPixelHeight();
    if (width <= 0 || height <= 0) {
        QX_LOG(qx::log::error) << "SDLGLESSurface: no storage for a screen of " << GetWidth() << " x "
                               << GetHeight() << " points at scale " << m_ContentScale << "\n";
        return false;
    }
    return AllocateColourStorage("SDLGLESSurface", m_Format, width, height);
}

void SDLGLESSurface::InternalPace()
{
    // The main thread is paced by the host's loop already.
    if (std::this_thread::get_id() == m_Target->mainThread || !(m_Target->refreshSeconds > 0.0))
        return;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(m_Target->refreshSeconds));
    const auto now = std::chrono::steady_clock::now();
    if (now < m_NextPresent)
        std::this_thread::sleep_until(m_NextPresent);
    // A late frame sets the beat anew rather than letting frames catch up.
    m_NextPresent = std::max(now, m_NextPresent) + period;
}

bool SDLGLESSurface::PresentRenderbuffer()
{
    if (!m_Target || !HasContext()) {
        QX_LOG(qx::log::error) << "SDLGLESSurface: present without a context\n";
        return false;
    }
    InternalPace();
    std::lock_guard<std::mutex> guard(m_Target->lock);
    if (!m_Target->open) {
        if (!m_ReportedClosed)
            QX_LOG(qx::log::warn) << "SDLGLESSurface: the window is closed; no more frames are shown\n";
        m_ReportedClosed = true;
        return false;
    }
    const bool wasCurrent = IsCurrent();
    if (!wasCurrent && !InternalMakeCurrent(true)) {
        // Safe mode hands the frame to the main thread while the game
        // thread keeps the context: the frame cannot be read from here.
        if (!m_ReportedBusy)
            QX_LOG(qx::log::warn) << "SDLGLESSurface: the context is current on another thread; "
                                     "its frames cannot be shown from this one\n";
        m_ReportedBusy = true;
        return false;
    }
    m_ReportedBusy = false;
    int width = 0, height = 0;
    bool shown = InternalReadFrame(width, height) && InternalShowFrame(width, height);
    // Back to the engine context where it was current, else to none, so
    // that no other thread is kept from it.
    if (wasCurrent)
        InternalMakeCurrent(false);
    else
        eglMakeCurrent(m_Target->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (shown)
        ++m_Target->presentedFrames;
    return shown;
}

bool SDLGLESSurface::InternalReadFrame(int& width, int& height)
{
    if (!ReadBoundFrame("SDLGLESSurface", width, height, m_Pixels))
        return false;
    // The views over the game view, as the window shows them.
    if (m_Target->compositor && m_Target->screenWidthPoints > 0.0f)
        m_Target->compositor->Composite(width, height, static_cast<float>(width) / m_Target->screenWidthPoints,
                                        m_Pixels);
    return true;
}

void SDLGLESSurface::CornerTexCoords(const Target& target, int frameWidth, int frameHeight, int textureWidth,
                                     int textureHeight, float out[2 * kCornerCount])
{
    const float toPixelsX = target.screenWidthPoints > 0.0f ? frameWidth / target.screenWidthPoints : 0.0f;
    const float toPixelsY = target.screenHeightPoints > 0.0f ? frameHeight / target.screenHeightPoints : 0.0f;
    for (int corner = 0; corner < kCornerCount; ++corner) {
        const float x = target.cornerScreenX[corner] * toPixelsX;
        // The screen's y runs down; the frame's rows start at the bottom.
        const float row = static_cast<float>(frameHeight) - target.cornerScreenY[corner] * toPixelsY;
        out[2 * corner] = textureWidth > 0 ? x / static_cast<float>(textureWidth) : 0.0f;
        out[2 * corner + 1] = textureHeight > 0 ? row / static_cast<float>(textureHeight) : 0.0f;
    }
}

bool SDLGLESSurface::InternalShowFrame(int width, int height)
{
    const EGLDisplay display = m_Target->display;
    if (!eglMakeCurrent(display, m_WindowSurface, m_WindowSurface, m_PresentContext)) {
        QX_LOG(qx::log::error) << "SDLGLESSurface: cannot make the present context current (0x" << std::hex
                               << eglGetError() << std::dec << ")\n";
        return false;
    }
    if (!m_PresentReady) {
        // Nothing else ever draws with this context: its state is set once.
        eglSwapInterval(display, 1);
        MatrixMode(GL_PROJECTION);
        LoadIdentity();
        MatrixMode(GL_MODELVIEW);
        LoadIdentity();
        Disable(GL_DEPTH_TEST);
        Disable(GL_BLEND);
        Enable(GL_TEXTURE_2D);
        TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        EnableClientState(GL_VERTEX_ARRAY);
        EnableClientState(GL_TEXTURE_COORD_ARRAY);
        PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        PixelStorei(GL_PACK_ALIGNMENT, 1);
        m_PresentReady = true;
    }
    // Power-of-two storage, which every ES 1.1 driver takes; the frame
    // fills its lower-left part.
    const int textureWidth = static_cast<int>(NextPowerOfTwo(static_cast<unsigned>(width)));
    const int textureHeight = static_cast<int>(NextPowerOfTwo(static_cast<unsigned>(height)));
    if (m_Texture == 0 || textureWidth != m_TextureWidth || textureHeight != m_TextureHeight) {
        if (m_Texture == 0) {
            GLuint texture = 0;
            GenTextures(1, &texture);
            m_Texture = texture;
        }
        BindTexture(GL_TEXTURE_2D, m_Texture);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        m_TextureWidth = textureWidth;
        m_TextureHeight = textureHeight;
    }
    BindTexture(GL_TEXTURE_2D, m_Texture);
    TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());

    EGLint windowWidth = 0, windowHeight = 0;
    eglQuerySurface(display, m_WindowSurface, EGL_WIDTH, &windowWidth);
    eglQuerySurface(display, m_WindowSurface, EGL_HEIGHT, &windowHeight);
    Viewport(0, 0, windowWidth, windowHeight);
    // The whole window, corners in the order of Corner.
    static const GLfloat kQuad[2 * kCornerCount] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    GLfloat texCoords[2 * kCornerCount];
    CornerTexCoords(*m_Target, width, height, textureWidth, textureHeight, texCoords);
    VertexPointer(2, GL_FLOAT, 0, kQuad);
    TexCoordPointer(2, GL_FLOAT, 0, texCoords);
    DrawArrays(GL_TRIANGLE_STRIP, 0, kCornerCount);

    if (m_Target->windowObserver && windowWidth > 0 && windowHeight > 0) {
        std::vector<uint8_t> window(static_cast<size_t>(windowWidth) * static_cast<size_t>(windowHeight) * 4u);
        ReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
        m_Target->windowObserver(windowWidth, windowHeight, window);
    }
    if (!eglSwapBuffers(display, m_WindowSurface)) {
        QX_LOG(qx::log::error) << "SDLGLESSurface: the window did not take the frame (0x" << std::hex
                               << eglGetError() << std::dec << ")\n";
        return false;
    }
    return true;
}

}  // namespace gles
}  // namespace qx
