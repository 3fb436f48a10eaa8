/*
 * Keeps one GL framebuffer object in step with the shared pointers to what is attached to it. Each
 * setter checks its argument first, then binds this framebuffer through BindingGuard, stores the
 * pointer, changes the attachment and, when it attaches something that decides the size, copies
 * the width, height and viewport. The colour target is either a render buffer or a texture, so
 * setting one clears the other's pointer. Resolve works on two of these objects and binds them
 * itself, without the guard. All of it needs a current GL context.
 */
#include "platform/opengles/qx/m3g/FrameBufferGLES.h"

#include "microedition/m3g/Image2D.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "platform/opengles/qx/m3g/IRenderBufferGLES.h"
#include "qx/log/LogBuffer.h"

namespace qx {
namespace m3g {

namespace {

// Binds a framebuffer for the guard's lifetime and restores the binding that
// was current before, so that setters never disturb the caller's target.
class BindingGuard {
public:
    // The old binding must be read before the new one is made, or the destructor would restore
    // this framebuffer instead of the caller's.
    explicit BindingGuard(uint32_t name)
    {
        gles::GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &m_Saved);
        gles::BindFramebuffer(GL_FRAMEBUFFER_OES, name);
    }
    ~BindingGuard() { gles::BindFramebuffer(GL_FRAMEBUFFER_OES, static_cast<GLuint>(m_Saved)); }
    BindingGuard(const BindingGuard&) = delete;
    BindingGuard& operator=(const BindingGuard&) = delete;

private:
    GLint m_Saved = 0;
};

}  // namespace

FrameBufferGLES::FrameBufferGLES() : m_Name(0), m_Width(0), m_Height(0), m_ViewportWidth(0), m_ViewportHeight(0)
{
    GLuint name = 0;
    gles::GenFramebuffers(1, &name);
    m_Name = name;
}

FrameBufferGLES::~FrameBufferGLES()
{
    const GLuint name = m_Name;
    // The framebuffer goes first, so it no longer refers to the attachments when releasing the
    // pointers below may delete them.
    gles::DeleteFramebuffers(1, &name);
    m_DepthBuffer.reset();
    m_ColorBuffer.reset();
    m_ColorTexture.reset();
}

void FrameBufferGLES::CopySizes(const IRenderBuffer& buffer)
{
    // A snapshot: if the buffer's storage changes size later, these values stay as they are until
    // it is set again.
    m_Width = buffer.GetWidth();
    m_Height = buffer.GetHeight();
    m_ViewportWidth = buffer.GetViewportWidth();
    m_ViewportHeight = buffer.GetViewportHeight();
}

void FrameBufferGLES::SetColorBuffer(const boost::shared_ptr<IRenderBuffer>& buffer)
{
    IRenderBufferGLES* gl = dynamic_cast<IRenderBufferGLES*>(buffer.get());
    // The cast gives null both for an empty pointer and for a foreign type; only the second is
    // refused, before any state has changed.
    if (buffer && !gl) {
        QX_LOG(qx::log::warn) << "FrameBuffer: colour buffer is not a GL render buffer; not attached\n";
        return;
    }
    BindingGuard guard(m_Name);
    m_ColorBuffer = buffer;
    m_ColorTexture.reset();
    if (!gl) {
        // Attaching name 0 clears the colour point, whether it held a render buffer or a texture.
        // The sizes keep their last values.
        gles::FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, 0);
        return;
    }
    gl->Attach(GL_COLOR_ATTACHMENT0_OES);
    CopySizes(*gl);
}

void FrameBufferGLES::SetDepthBuffer(const boost::shared_ptr<IRenderBuffer>& buffer)
{
    IRenderBufferGLES* gl = dynamic_cast<IRenderBufferGLES*>(buffer.get());
    if (buffer && !gl) {
        QX_LOG(qx::log::warn) << "FrameBuffer: depth buffer is not a GL render buffer; not attached\n";
        return;
    }
    BindingGuard guard(m_Name);
    m_DepthBuffer = buffer;
    if (!gl) {
        gles::FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
        return;
    }
    gl->Attach(GL_DEPTH_ATTACHMENT_OES);
    // A colour target set earlier decides the sizes.
    if (!m_ColorTexture && !m_ColorBuffer)
        CopySizes(*gl);
}

void FrameBufferGLES::SetColorTexture2D(const boost::intrusive_ptr<::m3g::Texture2D>& texture)
{
    ::m3g::Image2D* image = texture ? texture->GetImage() : nullptr;
    // An empty texture is refused here too, so a colour texture is dropped through SetColorBuffer
    // with an empty pointer.
    if (!image || image->GetPlatformData().m_TextureName == 0) {
        QX_LOG(qx::log::warn) << "FrameBuffer: colour texture has no GL texture yet (validate it first); not attached\n";
        return;
    }
    BindingGuard guard(m_Name);
    m_ColorTexture = texture;
    m_ColorBuffer.reset();
    gles::FramebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                               image->GetPlatformData().m_TextureName, 0);
    m_Width = m_ViewportWidth = image->GetWidth();
    m_Height = m_ViewportHeight = image->GetHeight();
}

bool FrameBufferGLES::IsValid()
{
    // The completeness check looks at the bound framebuffer, so this one has to be bound for it.
    BindingGuard guard(m_Name);
    return gles::CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
}

void FrameBufferGLES::Resolve(const boost::shared_ptr<IFrameBuffer>& target)
{
    FrameBufferGLES* gl = dynamic_cast<FrameBufferGLES*>(target.get());
    if (!gl)
        return;
    gles::BindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, m_Name);
    gles::BindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, gl->m_Name);
    gles::ResolveMultisampleFramebufferAPPLE();
    const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0_OES, GL_DEPTH_ATTACHMENT_OES};
    // The samples are no longer needed once resolved. After this the colour and depth contents of
    // this framebuffer are undefined, so draw it anew before resolving again.
    gles::DiscardFramebufferEXT(GL_READ_FRAMEBUFFER_APPLE, 2, attachments);
}

}  // namespace m3g
}  // namespace qx
