/*
 * Creates a headless context and a frame buffer object with colour and depth storage, and leaves
 * both current for the test to draw into. Reads take whatever frame buffer is bound at the time,
 * so they show this one only while it stays bound. The destructor makes the context current again
 * before it deletes the GL objects.
 */
#include "support/GLTestContext.h"

namespace support {

std::unique_ptr<GLTestContext> GLTestContext::Create(int width, int height)
{
    std::unique_ptr<GLTestContext> t(new GLTestContext);
    t->m_Context = qx::EGLHeadlessContext::Create();
    // From here on a failure just returns null: the destructor runs on the half-built object and
    // skips each name that is still zero.
    if (!t->m_Context || !t->m_Context->MakeCurrent())
        return nullptr;
    t->m_Width = width;
    t->m_Height = height;
    qx::gles::GenFramebuffers(1, &t->m_Framebuffer);
    qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, t->m_Framebuffer);
    qx::gles::GenRenderbuffers(1, &t->m_Colour);
    qx::gles::BindRenderbuffer(GL_RENDERBUFFER_OES, t->m_Colour);
    qx::gles::RenderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, width, height);
    qx::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                      t->m_Colour);
    qx::gles::GenRenderbuffers(1, &t->m_Depth);
    qx::gles::BindRenderbuffer(GL_RENDERBUFFER_OES, t->m_Depth);
    qx::gles::RenderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, width, height);
    qx::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                      t->m_Depth);
    if (qx::gles::CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES)
        return nullptr;
    // The initial viewport comes from the surface a context is first made current with, not from
    // this frame buffer, so it is set by hand.
    qx::gles::Viewport(0, 0, width, height);
    return t;
}

GLTestContext::~GLTestContext()
{
    if (!m_Context)
        return;
    // GL deletes names in the current context, and the test may have made another one current
    // since.
    m_Context->MakeCurrent();
    if (m_Framebuffer) {
        qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, 0);
        qx::gles::DeleteFramebuffers(1, &m_Framebuffer);
    }
    if (m_Colour)
        qx::gles::DeleteRenderbuffers(1, &m_Colour);
    if (m_Depth)
        qx::gles::DeleteRenderbuffers(1, &m_Depth);
    m_Context->ReleaseCurrent();
}

std::vector<uint8_t> GLTestContext::ReadPixels() const
{
    std::vector<uint8_t> pixels(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4u);
    // Rows are packed without padding, matching the width * height * 4 bytes allocated above.
    qx::gles::PixelStorei(GL_PACK_ALIGNMENT, 1);
    qx::gles::ReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

uint32_t GLTestContext::PixelAt(int x, int y) const
{
    // GL leaves the array alone when a read fails, so the result is then 0 and not stray memory.
    uint8_t p[4] = {0, 0, 0, 0};
    qx::gles::PixelStorei(GL_PACK_ALIGNMENT, 1);
    qx::gles::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // Each byte is widened to unsigned before the shift, as a red of 0x80 or more would otherwise
    // reach the sign bit of an int. Bytes 255, 128, 0, 255 give 0xFF8000FF.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace support
