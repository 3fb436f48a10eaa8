/*
 * Sizes an RGBA image from a view's points and scale, lays a drawing context over it, and copies
 * the painted pixels out as a picture. The context exists only when every step of the constructor
 * succeeded, so it doubles as the validity flag. IsValid has to be checked before GetContext,
 * which dereferences it.
 */
#include "platform/linux/qx/PictureCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/linux/qx/ViewCompositor.h"
#include "qx/log/LogBuffer.h"

namespace qx {

PictureCanvas::PictureCanvas(float widthPoints, float heightPoints, float pixelsPerPoint, const char* who)
    : m_Width(widthPoints), m_Height(heightPoints)
{
    // Written as !(x > 0) so that NaN, which fails every comparison, is refused too.
    if (!(widthPoints > 0.0f) || !(heightPoints > 0.0f) || !(pixelsPerPoint > 0.0f) ||
        !std::isfinite(widthPoints) || !std::isfinite(heightPoints) || !std::isfinite(pixelsPerPoint))
        return;
    // A scale of 1.5 becomes 2, and 0.4 would round to 0 but is raised to 1.
    const int scale = std::max(1, static_cast<int>(std::lround(pixelsPerPoint)));
    // Rounded up so a fractional edge keeps its pixel: 33.3 points at scale 2 are 66.6, so 67
    // pixels. The limit is tested before the casts to int.
    const float pixelWidth = std::ceil(widthPoints * scale);
    const float pixelHeight = std::ceil(heightPoints * scale);
    if (pixelWidth > kMaxSidePixels || pixelHeight > kMaxSidePixels) {
        QX_LOG(log::warn) << who << ": a view of " << widthPoints << " x " << heightPoints
                          << " points is too large to draw\n";
        return;
    }
    m_Image.reset(new m3g::Image2D(m3g::Image2D::RGBA, static_cast<int>(pixelWidth), static_cast<int>(pixelHeight)));
    if (m_Image->GetMipMapData(0))
        m_Context.reset(new GraphicsContextLinux(m_Image, scale));
}

boost::shared_ptr<ViewPicture> PictureCanvas::TakePicture() const
{
    if (!m_Context)
        return boost::shared_ptr<ViewPicture>();
    boost::shared_ptr<ViewPicture> picture(new ViewPicture);
    picture->pixelWidth = m_Image->GetWidth();
    picture->pixelHeight = m_Image->GetHeight();
    const unsigned char* pixels = m_Image->GetMipMapData(0);
    // Four bytes a pixel, copied, so later drawing on the canvas does not alter the picture.
    picture->rgbaBottomUp.assign(pixels, pixels + static_cast<size_t>(picture->pixelWidth) * picture->pixelHeight * 4u);
    picture->widthPoints = m_Width;
    picture->heightPoints = m_Height;
    return picture;
}

}  // namespace qx
