/*
 * Wraps one GL render buffer name, asking GL for its storage size on demand and attaching it to
 * whichever framebuffer the caller has bound.
 */
#include "platform/opengles/qx/m3g/RenderBufferGLES.h"

#include "platform/opengles/qx/gles/GLES.h"

namespace qx {
namespace m3g {

RenderBufferGLES::RenderBufferGLES(int name, int viewportWidth, int viewportHeight)
    : m_Name(static_cast<uint32_t>(name)), m_ViewportWidth(viewportWidth), m_ViewportHeight(viewportHeight)
{
    // One bad value replaces both: 320 by 0 gives the full storage size, not a width of 320.
    if (viewportWidth <= 0 || viewportHeight <= 0) {
        m_ViewportWidth = GetWidth();
        m_ViewportHeight = GetHeight();
    }
}

RenderBufferGLES::~RenderBufferGLES()
{
    const GLuint name = m_Name;
    gles::DeleteRenderbuffers(1, &name);
}

int RenderBufferGLES::QueryParameter(unsigned int parameter) const
{
    GLint value = 0;
    // GL answers only for the bound render buffer, and this binding stays in place after the call.
    gles::BindRenderbuffer(GL_RENDERBUFFER_OES, m_Name);
    gles::GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, parameter, &value);
    return value;
}

int RenderBufferGLES::GetWidth() const
{
    return QueryParameter(GL_RENDERBUFFER_WIDTH_OES);
}

int RenderBufferGLES::GetHeight() const
{
    return QueryParameter(GL_RENDERBUFFER_HEIGHT_OES);
}

void RenderBufferGLES::Attach(unsigned int attachment)
{
    gles::FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, attachment, GL_RENDERBUFFER_OES, m_Name);
}

}  // namespace m3g
}  // namespace qx
