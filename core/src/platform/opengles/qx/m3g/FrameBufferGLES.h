#pragma once
// A GL framebuffer object with its colour target (a render buffer or a
// texture) and depth buffer. Every setter leaves the GL framebuffer binding
// as it found it.

#include <cstdint>

#include "platform/opengles/qx/m3g/IFrameBuffer.h"

namespace qx {
namespace m3g {

class FrameBufferGLES : public IFrameBuffer {
public:
    // Generates the GL framebuffer; no attachments, sizes 0.
    FrameBufferGLES();
    ~FrameBufferGLES() override;

    FrameBufferGLES(const FrameBufferGLES&) = delete;
    FrameBufferGLES& operator=(const FrameBufferGLES&) = delete;

    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    int GetViewportWidth() const override { return m_ViewportWidth; }
    int GetViewportHeight() const override { return m_ViewportHeight; }

    // The texture's image must already have its GL texture (the renderer's
    // ValidateTexture makes it); otherwise refused with a log line.
    void SetColorTexture2D(const boost::intrusive_ptr<::m3g::Texture2D>& texture) override;
    // Only GL render buffers attach; anything else is refused with a log
    // line. An empty pointer detaches the target.
    void SetColorBuffer(const boost::shared_ptr<IRenderBuffer>& buffer) override;
    void SetDepthBuffer(const boost::shared_ptr<IRenderBuffer>& buffer) override;
    const boost::intrusive_ptr<::m3g::Texture2D>& GetColorTexture2D() const override { return m_ColorTexture; }
    const boost::shared_ptr<IRenderBuffer>& GetColorBuffer() const override { return m_ColorBuffer; }
    const boost::shared_ptr<IRenderBuffer>& GetDepthBuffer() const override { return m_DepthBuffer; }
    bool IsValid() override;
    // Skipped for an empty target or one of another implementation.
    void Resolve(const boost::shared_ptr<IFrameBuffer>& target) override;

    uint32_t GetName() const { return m_Name; }

private:
    void CopySizes(const IRenderBuffer& buffer);

    boost::intrusive_ptr<::m3g::Texture2D> m_ColorTexture;
    boost::shared_ptr<IRenderBuffer> m_ColorBuffer;
    boost::shared_ptr<IRenderBuffer> m_DepthBuffer;
    uint32_t m_Name;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_ViewportWidth;
    int32_t m_ViewportHeight;
};

}  // namespace m3g
}  // namespace qx
