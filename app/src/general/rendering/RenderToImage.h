#pragma once
// An off-screen render target: a texture of power-of-two size behind a GL
// frame buffer object, into which 3D content is drawn between BeginRender
// and EndRender instead of onto the screen, optionally with a 16-bit depth
// buffer and optionally with the pixels copied back into memory after each
// pass. The owner then draws the texture like any other (the minimap shows
// the rendered region of it as a sprite).
//
//     RenderToImage target(200, 100, false, renderer, false);   // 256 x 128
//     if (target.BeginRender()) {
//         renderer->SetCamera(...);
//         renderer->Render(...);
//         target.EndRender();
//     }
//     renderer->SetViewport(...);   // the caller's own again
//
// Everything is made once by the constructor and reused by every pass; a
// pass allocates nothing.
//
// Game thread only, with the rendering context current: construction,
// passes (inside the frame's drawing) and destruction. Owners hold it by
// boost::shared_ptr.

#include <cstdint>
#include <memory>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Background.h"

namespace m3g {
class Renderer;
class Texture2D;
}  // namespace m3g

namespace qx {
namespace m3g {
class IFrameBuffer;
class IRenderBuffer;
}  // namespace m3g
}  // namespace qx

namespace general {
namespace rendering {

class RenderToImage {
public:
    // The largest side the GL back end uploads a texture of; a larger target
    // could never be complete.
    static constexpr int kMaxSide = 2048;
    // Every pass starts from opaque cyan (0xAARRGGBB).
    static constexpr uint32_t kClearColor = 0xFF00FFFFu;
    static constexpr int kDepthBits = 16;

    // Builds the target: sides below 1 or above kMaxSide, or a null
    // renderer, are refused with a log line and leave an empty target
    // (sizes 0, no texture) whose passes are refused.
    RenderToImage(int width, int height, bool withDepthBuffer, const boost::intrusive_ptr<m3g::Renderer>& renderer,
                  bool readBackPixels);
    // Frees the pixel buffer, then the device objects; the renderer goes
    // last, so that the texture's GL name is handed back to it for deletion.
    ~RenderToImage();

    RenderToImage(const RenderToImage&) = delete;
    RenderToImage& operator=(const RenderToImage&) = delete;

    // Directs the renderer at the target (no interface rotation), clears it
    // to kClearColor and sets the viewport to the requested size; the caller
    // then sets its camera and renders with the same renderer. False when
    // the pass is skipped: an empty target, a frame buffer the renderer
    // would not bind, one GL reports incomplete or one the texture did not
    // attach to as its colour target (logged on the first
    // skip in a row, so that a broken target drawn every frame writes one
    // line); the renderer is then left with no target bound and the caller
    // renders nothing and calls no EndRender.
    bool BeginRender();
    // Reads the pixels back when asked for, then releases the target from
    // the renderer. Outside a pass it does nothing.
    void EndRender();

    // The requested size: the region that is rendered and read back.
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // The texture's size: each side raised to the next power of two.
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    // The part of the texture in use, as fractions of its sides.
    float GetUsedWidth() const;
    float GetUsedHeight() const;

    const boost::intrusive_ptr<m3g::Texture2D>& GetTexture() const { return m_Texture; }
    const boost::intrusive_ptr<m3g::Renderer>& GetRenderer() const { return m_Renderer; }
    const boost::shared_ptr<qx::m3g::IFrameBuffer>& GetFrameBuffer() const { return m_FrameBuffer; }
    // Empty unless a depth buffer was asked for.
    const boost::shared_ptr<qx::m3g::IRenderBuffer>& GetDepthBuffer() const { return m_DepthBuffer; }
    // Width x height x 4 bytes of RGBA, rows bottom-up and packed, as the
    // last pass left them; null unless read-back was asked for.
    const uint8_t* GetPixels() const { return m_Pixels.get(); }
    bool IsReadingBack() const { return m_ReadBack; }
    // Between a BeginRender that went ahead and its EndRender.
    bool IsRendering() const { return m_Rendering; }

private:
    bool InternalBuild(int width, int height, bool withDepthBuffer, const boost::intrusive_ptr<m3g::Renderer>& renderer);
    bool InternalSkip(const char* why, unsigned int status);

    int m_Width;
    int m_Height;
    int m_TextureWidth;
    int m_TextureHeight;
    midp::ReferenceCountedPointer<m3g::Background> m_Background;
    boost::intrusive_ptr<m3g::Texture2D> m_Texture;
    boost::shared_ptr<qx::m3g::IFrameBuffer> m_FrameBuffer;
    boost::shared_ptr<qx::m3g::IRenderBuffer> m_DepthBuffer;
    boost::intrusive_ptr<m3g::Renderer> m_Renderer;
    std::unique_ptr<uint8_t[]> m_Pixels;
    bool m_ReadBack;
    bool m_Rendering;
    // Set by a skipped pass, cleared by one that goes ahead.
    bool m_SkipReported;
};

}  // namespace rendering
}  // namespace general
