/*
 * Stands in for a window: the engine draws into a render buffer and each present passes the frame
 * to the host's callback. After each successful present the host is asked whether the next frame
 * matters, and m_Dropping remembers the answer until that frame is presented. m_Dropping and the
 * frame buffer named to SetDroppedFramebuffer have to change together, which is why both are
 * handled in PresentRenderbuffer and DestroyContext. Allocating and presenting need this surface's
 * context current on the calling thread.
 */
#include "platform/linux/qx/gles/HeadlessGLESSurface.h"

#include <EGL/egl.h>

#include <cmath>

#include "platform/linux/qx/gles/EGLHeadlessContext.h"
#include "platform/linux/qx/gles/RenderbufferStorage.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "qx/log/LogBuffer.h"

namespace qx {
namespace gles {


HeadlessGLESSurface::HeadlessGLESSurface(float widthPoints, float heightPoints, float contentScale,
                                         const FrameCallback& onFrame)
    : m_Width(widthPoints), m_Height(heightPoints), m_ContentScale(contentScale), m_OnFrame(onFrame)
{
    // Only logged: the values are kept as given, and AllocateRenderbufferStorage is where the
    // surface is turned down, through a pixel size of 0.
    if (!IsUsableSurfaceValue(widthPoints) || !IsUsableSurfaceValue(heightPoints) ||
        !IsUsableSurfaceValue(contentScale))
        QX_LOG(qx::log::error) << "HeadlessGLESSurface: size " << widthPoints << " x " << heightPoints
                               << " points at scale " << contentScale << " is not usable; no storage can be given\n";
}

HeadlessGLESSurface::~HeadlessGLESSurface()
{
    DestroyContext();
}

void HeadlessGLESSurface::SetContentScale(float scale)
{
    if (!IsUsableSurfaceValue(scale)) {
        QX_LOG(qx::log::error) << "HeadlessGLESSurface: content scale " << scale << " refused\n";
        return;
    }
    // Storage already allocated keeps its size; the new scale counts from the next
    // AllocateRenderbufferStorage.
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
    // A refused version leaves the old context alone, but from here on it is gone, and a later
    // failure leaves the surface with none.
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
    // The dropped frame buffer is known only by its number, which a later context may give to a
    // frame buffer of its own. Dropping has to end with the context, or that one's drawing would
    // be lost.
    if (m_Dropping) {
        m_Dropping = false;
        SetDroppedFramebuffer(0);
    }
}

int HeadlessGLESSurface::GetPixelWidth() const
{
    return SurfacePixelSize(m_Width, m_ContentScale);
}

int HeadlessGLESSurface::GetPixelHeight() const
{
    return SurfacePixelSize(m_Height, m_ContentScale);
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
    return AllocateColourStorage("HeadlessGLESSurface", m_Format, width, height);
}

bool HeadlessGLESSurface::PresentRenderbuffer()
{
    if (!IsCurrent()) {
        QX_LOG(qx::log::error) << "HeadlessGLESSurface: present without the surface's context current\n";
        return false;
    }
    int width = 0, height = 0;
    // m_Dropping still describes the frame just drawn, as it was set at the previous present. A
    // dropped frame has no pixels worth reading, so only its size is passed on.
    if (m_Dropping) {
        if (!BoundFrameSize("HeadlessGLESSurface", width, height))
            return false;
        static const std::vector<uint8_t> kNoPixels;
        if (m_OnFrame)
            m_OnFrame(width, height, kNoPixels);
    } else {
        // A failed read returns before the host is asked, so the drawing mode stays as it was.
        if (!ReadBoundFrame("HeadlessGLESSurface", width, height, m_Pixels))
            return false;
        if (m_OnFrame)
            m_OnFrame(width, height, m_Pixels);
    }
    // The next frame goes to the frame buffer just presented.
    const bool lookedAt = !m_IsNextFrameLookedAt || m_IsNextFrameLookedAt();
    // Nothing to do unless the answer changes the mode. While drawing, an answer of false differs
    // from !m_Dropping, which is true, so dropping starts; a later answer of true ends it before
    // the next frame begins, and that frame is drawn whole.
    if (lookedAt == !m_Dropping)
        return true;
    m_Dropping = !lookedAt;
    GLint framebuffer = 0;
    // The frame buffer just presented is still bound, so the binding names the one to drop. When
    // dropping ends the name stays 0, which stands for none.
    if (m_Dropping)
        GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
    SetDroppedFramebuffer(static_cast<GLuint>(framebuffer));
    return true;
}

}  // namespace gles
}  // namespace qx
