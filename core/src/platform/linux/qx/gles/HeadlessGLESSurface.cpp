#include "platform/linux/qx/gles/HeadlessGLESSurface.h"

#include <EGL/egl.h>

#include <cmath>

#include "platform/linux/qx/gles/EGLHeadlessContext.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "qx/log/LogBuffer.h"

namespace qx {
namespace gles {

namespace {

bool IsUsable(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

// Far above any screen, and low enough that width * height * 4 bytes of a
// read-back always fits.
constexpr float kMaxPixelSide = 16384.0f;

}  // namespace

HeadlessGLESSurface::HeadlessGLESSurface(float widthPoints, float heightPoints, float contentScale,
                                         const FrameCallback& onFrame)
    : m_Width(widthPoints), m_Height(heightPoints), m_ContentScale(contentScale), m_OnFrame(onFrame)
{
    if (!IsUsable(widthPoints) || !IsUsable(heightPoints) || !IsUsable(contentScale))
        QX_LOG(qx::log::error) << "HeadlessGLESSurface: size " << widthPoints << " x " << heightPoints
                               << " points at scale " << contentScale << " is not usable; no storage can be given\n";
}

HeadlessGLESSurface::~HeadlessGLESSurface()
{
    DestroyContext();
}

void HeadlessGLESSurface::SetContentScale(float scale)
{
    if (!IsUsable(scale)) {
        QX_LOG(qx::log::error) << "HeadlessGLESSurface: content scale " << scale << " refused\n";
        return;
    }
    m_ContentScale = scale;
}

void HeadlessGLESSurface::SetDrawableProperties(bool retainedBacking, ColorFormat format)
{
    // Every frame is read back whole at present, so whether the contents
    // are kept afterwards makes no difference here.
    (void)retainedBacking;
    m_Format = format;
}

bool HeadlessGLESSurface::CreateContext(int apiVersion)
{
    if (apiVersion != 1)
        return false;
    DestroyContext();
    m_Context = EGLHeadlessContext::Create();
    if (!m_Context)
        return false;
    if (!m_Context->MakeCurrent()) {
        m_Context.reset();
        return false;
    }
    return true;
}

bool HeadlessGLESSurface::MakeCurrent()
{
    if (!m_Context) {
        QX_LOG(qx::log::error) << "HeadlessGLESSurface: no context to make current\n";
        return false;
    }
    return m_Context->MakeCurrent();
}

bool HeadlessGLESSurface::IsCurrent() const
{
    return m_Context && eglGetCurrentContext() == m_Context->GetContext();
}

void HeadlessGLESSurface::ReleaseCurrent()
{
    if (IsCurrent())
        m_Context->ReleaseCurrent();
}

void HeadlessGLESSurface::DestroyContext()
{
    // The context's own teardown leaves the thread without it when current.
    m_Context.reset();
}

int HeadlessGLESSurface::PixelSize(float points) const
{
    if (!IsUsable(points) || !IsUsable(m_ContentScale))
        return 0;
    const float pixels = points * m_ContentScale;
    if (!(pixels >= 1.0f && pixels <= kMaxPixelSide))
        return 0;
    return static_cast<int>(pixels);
}

int HeadlessGLESSurface::GetPixelWidth() const
{
    return PixelSize(m_Width);
}

int HeadlessGLESSurface::GetPixelHeight() const
{
    return PixelSize(m_Height);
}

bool HeadlessGLESSurface::AllocateRenderbufferStorage()
{
    if (!IsCurrent()) {
        QX_LOG(qx::log::error) << "HeadlessGLESSurface: storage asked for without the surface's context current\n";
        return false;
    }
    const int width = GetPixelWidth();
    const int height = GetPixelHeight();
    if (width <= 0 || height <= 0) {
        QX_LOG(qx::log::error) << "HeadlessGLESSurface: no storage for a surface of " << m_Width << " x " << m_Height
                               << " points at scale " << m_ContentScale << "\n";
        return false;
    }
    GLint bound = 0;
    GetIntegerv(GL_RENDERBUFFER_BINDING_OES, &bound);
    if (bound == 0) {
        QX_LOG(qx::log::error) << "HeadlessGLESSurface: storage asked for with no render buffer bound\n";
        return false;
    }
    const GLenum format = m_Format == kColorFormatRGB565 ? GL_RGB565_OES : GL_RGBA8_OES;
    RenderbufferStorage(GL_RENDERBUFFER_OES, format, width, height);
    // The wrappers check no errors; the size read back tells whether the
    // driver gave the storage.
    GLint givenWidth = 0, givenHeight = 0;
    GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &givenWidth);
    GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &givenHeight);
    if (givenWidth != width || givenHeight != height) {
        QX_LOG(qx::log::error) << "HeadlessGLESSurface: the driver gave no " << width << " x " << height
                               << " colour storage\n";
        return false;
    }
    return true;
}

bool HeadlessGLESSurface::PresentRenderbuffer()
{
    if (!IsCurrent()) {
        QX_LOG(qx::log::error) << "HeadlessGLESSurface: present without the surface's context current\n";
        return false;
    }
    GLint framebuffer = 0;
    GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
    if (framebuffer == 0 || CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        QX_LOG(qx::log::error) << "HeadlessGLESSurface: present with no complete frame buffer bound\n";
        return false;
    }
    GLint width = 0, height = 0;
    GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
    GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
    if (width <= 0 || height <= 0 || width > static_cast<GLint>(kMaxPixelSide) ||
        height > static_cast<GLint>(kMaxPixelSide)) {
        QX_LOG(qx::log::error) << "HeadlessGLESSurface: present with no render buffer storage bound\n";
        return false;
    }
    // Rows tightly packed whatever alignment the engine left set (a wider
    // one would pad odd widths past the end of the buffer); the engine's
    // setting is put back.
    GLint packAlignment = 4;
    GetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    PixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    PixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    if (m_OnFrame)
        m_OnFrame(width, height, pixels);
    return true;
}

}  // namespace gles
}  // namespace qx
