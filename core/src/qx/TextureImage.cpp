#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/TexturePack.h"
#include "qx/TexturePackLog.h"

namespace qx {

namespace {

BaseRectangle<int> ToPoints(const BaseRectangle<int>& pixels, int contentScale)
{
    return BaseRectangle<int>(pixels.x / contentScale, pixels.y / contentScale, pixels.width / contentScale,
                              pixels.height / contentScale);
}

}  // namespace

TextureImage::TextureImage(const boost::intrusive_ptr<::m3g::Texture2D>& texture, int sourceWidth, int sourceHeight,
                           const BaseRectangle<int>& sourceRect, const BaseRectangle<int>& destRect,
                           int contentScale)
    : m_Texture(texture), m_LeftU(0.0f), m_TopV(0.0f), m_RightU(0.0f), m_BottomV(0.0f), m_SourceWidth(0),
      m_SourceHeight(0), m_ContentScale(contentScale)
{
    // Packed data holds 1 or more; anything else would divide by zero or
    // flip the image's size, so it is taken as one pixel per point.
    if (m_ContentScale < 1) {
        QX_LOG(g_TexturePackWarn) << "TextureImage: content scale " << contentScale << " taken as 1\n";
        m_ContentScale = 1;
    }
    m_SourceWidth = sourceWidth / m_ContentScale;
    m_SourceHeight = sourceHeight / m_ContentScale;
    m_SourceRect = ToPoints(sourceRect, m_ContentScale);

    const ::m3g::Image2D* page = texture ? texture->GetImage() : nullptr;
    if (!page || page->GetWidth() < 1 || page->GetHeight() < 1) {
        // No page to map onto: the image draws from the page's corner
        // rather than from coordinates made of a division by zero.
        QX_LOG(g_TexturePackWarn) << "TextureImage: no page image with a size, texture coordinates left at 0\n";
        return;
    }
    // One reciprocal per axis and products after it, in single precision: a
    // division per corner would round some coordinates differently.
    const float invWidth = 1.0f / static_cast<float>(page->GetWidth());
    const float invHeight = 1.0f / static_cast<float>(page->GetHeight());
    m_LeftU = static_cast<float>(destRect.x) * invWidth;
    m_TopV = 1.0f - static_cast<float>(destRect.y) * invHeight;
    m_RightU = m_LeftU + static_cast<float>(destRect.width) * invWidth;
    m_BottomV = m_TopV - static_cast<float>(destRect.height) * invHeight;
}

}  // namespace qx
