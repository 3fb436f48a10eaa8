/*
 * Draws 3D content into a texture: InternalBuild makes the texture, the frame buffer and the
 * optional depth buffer once, and BeginRender and EndRender bracket each pass over them.
 * BeginRender binds the target, checks it, then clears it and sets the viewport. m_Rendering goes
 * up only when those checks have passed, and EndRender acts on that flag alone. Failed checks
 * leave through InternalSkip, which logs one line until a pass goes ahead again.
 */
#include "general/rendering/RenderToImage.h"

#include <cstdio>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "platform/opengles/qx/m3g/IFrameBuffer.h"
#include "qx/NextPowerOfTwo.h"
#include "qx/Orientation.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"

namespace general {
namespace rendering {

namespace {

qx::log::LogBuffer g_RenderToImageWarn("rendering/RenderToImage/warn", &qx::log::warn, true, false);

}  // namespace

RenderToImage::RenderToImage(int width, int height, bool withDepthBuffer,
                             const boost::intrusive_ptr<m3g::Renderer>& renderer, bool readBackPixels)
    : m_Width(0),
      m_Height(0),
      m_TextureWidth(0),
      m_TextureHeight(0),
      m_ReadBack(false),
      m_Rendering(false),
      m_SkipReported(false)
{
    InternalBuild(width, height, withDepthBuffer, renderer);
    // InternalBuild's result is not needed: m_Texture is set only after its argument checks have
    // passed, so a null one means a refused target.
    if (m_Texture && readBackPixels) {
        m_ReadBack = true;
        // Sized by the requested picture, not the texture: 200 x 100 takes 80000 bytes. The
        // trailing () zeroes them, so GetPixels gives zeros before the first pass.
        m_Pixels.reset(new uint8_t[static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4u]());
    }
}

bool RenderToImage::InternalBuild(int width, int height, bool withDepthBuffer,
                                  const boost::intrusive_ptr<m3g::Renderer>& renderer)
{
    QX_FAIL_COND_V(!renderer, g_RenderToImageWarn, false);
    QX_FAIL_COND_V(width < 1 || height < 1 || width > kMaxSide || height > kMaxSide, g_RenderToImageWarn, false,
                   width << " x " << height << " (sides from 1 to " << kMaxSide << ")");
    m_Width = width;
    m_Height = height;
    m_Background = new m3g::Background();
    m_Renderer = renderer;

    m_TextureWidth = static_cast<int>(qx::NextPowerOfTwo(static_cast<unsigned int>(width)));
    m_TextureHeight = static_cast<int>(qx::NextPowerOfTwo(static_cast<unsigned int>(height)));
    m_Texture.reset(new m3g::Texture2D(new m3g::Image2D(m3g::Image2D::RGBA, m_TextureWidth, m_TextureHeight)));
    m_Texture->SetFiltering(m3g::Texture2D::FILTER_BASE_LEVEL, m3g::Texture2D::FILTER_LINEAR);
    // The frame buffer can only take a texture that exists on the device.
    m_Renderer->ValidateTexture(m_Texture);

    m_FrameBuffer = m_Renderer->CreateFrameBuffer();
    // Without a frame buffer the build still succeeds and keeps its texture; BeginRender then
    // skips every pass.
    if (m_FrameBuffer) {
        m_FrameBuffer->SetColorTexture2D(m_Texture);
        if (withDepthBuffer) {
            // The depth buffer takes the texture's size because OpenGL ES wants all attachments of
            // a frame buffer equally large.
            m_DepthBuffer = m_Renderer->CreateDepthRenderBuffer(m_TextureWidth, m_TextureHeight, kDepthBits, 1);
            m_FrameBuffer->SetDepthBuffer(m_DepthBuffer);
        }
    }
    return true;
}

RenderToImage::~RenderToImage()
{
    // The order is spelled out because members die in reverse order of declaration, which would
    // drop the renderer before the texture.
    m_Pixels.reset();
    m_FrameBuffer.reset();
    m_DepthBuffer.reset();
    m_Texture.reset();
    m_Background.reset();
    m_Renderer.reset();
}

float RenderToImage::GetUsedWidth() const
{
    // A 200 wide picture in a 256 wide texture gives 0.78125; an empty target gives 0 instead of
    // dividing by zero.
    return m_TextureWidth > 0 ? static_cast<float>(m_Width) / static_cast<float>(m_TextureWidth) : 0.0f;
}

float RenderToImage::GetUsedHeight() const
{
    return m_TextureHeight > 0 ? static_cast<float>(m_Height) / static_cast<float>(m_TextureHeight) : 0.0f;
}

bool RenderToImage::InternalSkip(const char* why, unsigned int status)
{
    if (!m_SkipReported) {
        // The longest text, with eight hex digits, takes 20 characters and the terminator, so 24
        // is enough.
        char code[24] = "";
        if (status != 0)
            std::snprintf(code, sizeof(code), " (status 0x%04x)", status);
        QX_LOG(g_RenderToImageWarn) << "RenderToImage: " << m_Width << " x " << m_Height << " pass skipped, " << why
                                    << code << "\n";
    }
    m_SkipReported = true;
    return false;
}

bool RenderToImage::BeginRender()
{
    QX_FAIL_COND_V(m_Rendering, g_RenderToImageWarn, false, "a pass is running already");
    if (!m_FrameBuffer)
        return InternalSkip("the target is empty", 0);

    m_Renderer->SetOrientation(boost::shared_ptr<qx::Orientation>());
    m_Renderer->Bind(m_FrameBuffer);
    // Whether Bind worked is judged by what the renderer holds afterwards.
    if (m_Renderer->GetFrameBuffer() != m_FrameBuffer)
        return InternalSkip("the renderer did not bind the frame buffer", 0);
    // Drawing into an incomplete frame buffer only raises GL errors and
    // reading it back gives garbage: the pass is dropped with the target
    // released, so nothing the caller draws lands on another target.
    const GLenum status = qx::gles::CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES) {
        m_Renderer->Release();
        return InternalSkip("the frame buffer is incomplete", status);
    }
    // GL calls a frame buffer with a depth buffer alone complete, but the
    // pass would draw into no picture.
    if (m_FrameBuffer->GetColorTexture2D() != m_Texture) {
        m_Renderer->Release();
        return InternalSkip("the texture is not its colour target", 0);
    }
    m_SkipReported = false;
    m_Rendering = true;

    m_Background->SetColorClearEnable(true);
    m_Background->SetColor(static_cast<int>(kClearColor));
    m_Renderer->Clear(m_Background.get());
    m_Renderer->SetViewport(0, 0, m_Width, m_Height);
    return true;
}

void RenderToImage::EndRender()
{
    if (!m_Rendering)
        return;
    m_Rendering = false;
    if (m_ReadBack) {
        // Rows must be packed to fit m_Pixels: at an alignment of 8, a row of 3 pixels would take
        // 16 bytes instead of 12. The read comes before Release, while the target is still bound.
        qx::gles::PixelStorei(GL_PACK_ALIGNMENT, 1);
        qx::gles::ReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.get());
    }
    m_Renderer->Release();
}

}  // namespace rendering
}  // namespace general
