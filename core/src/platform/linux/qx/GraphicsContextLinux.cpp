/*
 * Draws into the level 0 pixel memory of an image, with no buffer of its own. Create checks the
 * image and scale, and the constructor then records the memory's layout for the drawing calls.
 * Those calls share one fill colour: FillRect overwrites pixels with it, while BlendCoverage mixes
 * it into what is there. Callers count y down from the top but rows are stored bottom first, so
 * each path into the pixels flips the row.
 */
#include "platform/linux/qx/GraphicsContextLinux.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/linux/qx/PlatformConversion.h"
#include "qx/Color.h"
#include "qx/log/LogBuffer.h"

namespace qx {

boost::shared_ptr<IGraphicsContext> IGraphicsContext::Create(const boost::intrusive_ptr<m3g::Image2D>& image,
                                                             int contentScale)
{
    // The constructor dereferences the image and keeps this pointer without a test of its own, so
    // both are checked here; a refusal is logged and gives a null pointer.
    if (!image || !image->GetMipMapData(0)) {
        QX_LOG(qx::log::error) << "GraphicsContext: no image pixels to draw into\n";
        return boost::shared_ptr<IGraphicsContext>();
    }
    const int format = image->GetFormatCode();
    if (format != m3g::Image2D::RGBA && format != m3g::Image2D::ALPHA) {
        QX_LOG(qx::log::error) << "GraphicsContext: cannot draw into image format " << format << "\n";
        return boost::shared_ptr<IGraphicsContext>();
    }
    if (contentScale < 1) {
        QX_LOG(qx::log::error) << "GraphicsContext: refusing content scale " << contentScale << "\n";
        return boost::shared_ptr<IGraphicsContext>();
    }
    return boost::shared_ptr<IGraphicsContext>(new GraphicsContextLinux(image, contentScale));
}

GraphicsContextLinux::GraphicsContextLinux(const boost::intrusive_ptr<m3g::Image2D>& image, int contentScale)
    : m_SurfacePointer(&m_Surface), m_Image(image), m_ContentScale(contentScale)
{
    // This points into the image's memory; m_Image holds a reference so that the image outlives
    // the surface.
    m_Surface.pixels = image->GetMipMapData(0);
    m_Surface.width = image->GetWidth();
    m_Surface.height = image->GetHeight();
    m_Surface.bytesPerPixel = image->GetFormatCode() == m3g::Image2D::RGBA ? 4 : 1;
    // Rows are taken as tightly packed: 100 RGBA pixels make a stride of 400 bytes.
    m_Surface.rowStride = m_Surface.width * m_Surface.bytesPerPixel;
    m_Surface.scale = static_cast<float>(contentScale);
}

void GraphicsContextLinux::Reset()
{
    const PlatformColor white = ColorToCGColor(Color::WHITE);
    SetFillColor(white.red, white.green, white.blue, white.alpha);
}

void GraphicsContextLinux::Clear()
{
    // Zero bytes are fully transparent in both layouts, and the fill colour plays no part.
    std::memset(m_Surface.pixels, 0, static_cast<size_t>(m_Surface.rowStride) * static_cast<size_t>(m_Surface.height));
}

void GraphicsContextLinux::SetFillColor(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    // The painting code casts products of these values to bytes, so they must stay within 0 to 1:
    // 1.5 becomes 1, and NaN or infinity becomes 0.
    for (int i = 0; i < 4; ++i)
        m_Surface.fill[i] = std::isfinite(c[i]) ? std::fmin(1.0f, std::fmax(0.0f, c[i])) : 0.0f;
}

bool GraphicsContextLinux::MapPoint(float x, float y, int& column, int& storedRow) const
{
    // Floor, not a cast, takes -0.2 to -1, which is then rejected; a cast would put it on column
    // 0.
    const float px = std::floor(x * m_Surface.scale);
    const float py = std::floor(y * m_Surface.scale);
    // Written as a negated "inside" test so that NaN, which fails every comparison, counts as
    // outside before the casts to int.
    if (!(px >= 0.0f && py >= 0.0f && px < m_Surface.width && py < m_Surface.height))
        return false;
    column = static_cast<int>(px);
    storedRow = m_Surface.height - 1 - static_cast<int>(py);
    return true;
}

// Does no bounds check: the caller must clip first, as FillRect does.
void GraphicsContextLinux::InternalPaint(int column, int storedRow)
{
    unsigned char* p = m_Surface.pixels + storedRow * m_Surface.rowStride + column * m_Surface.bytesPerPixel;
    const float a = m_Surface.fill[3];
    if (m_Surface.bytesPerPixel == 1) {
        p[0] = static_cast<unsigned char>(std::lround(a * 255.0f));
        return;
    }
    // Colour is stored premultiplied: red 1 at alpha 0.5 is written as 128.
    for (int i = 0; i < 3; ++i)
        p[i] = static_cast<unsigned char>(std::lround(m_Surface.fill[i] * a * 255.0f));
    p[3] = static_cast<unsigned char>(std::lround(a * 255.0f));
}

void GraphicsContextLinux::FillRect(float x, float y, float width, float height)
{
    if (!(width > 0.0f) || !(height > 0.0f))
        return;
    const float s = m_Surface.scale;
    // Floor and ceil widen the rectangle to every pixel it touches: x 0.25, width 0.5 at scale 2
    // spans 0.5 to 1.5 and fills columns 0 and 1 at full strength.
    const int x0 = static_cast<int>(std::fmax(0.0f, std::floor(x * s)));
    const int y0 = static_cast<int>(std::fmax(0.0f, std::floor(y * s)));
    const int x1 = static_cast<int>(std::fmin(static_cast<float>(m_Surface.width), std::ceil((x + width) * s)));
    const int y1 = static_cast<int>(std::fmin(static_cast<float>(m_Surface.height), std::ceil((y + height) * s)));
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px)
            InternalPaint(px, m_Surface.height - 1 - py);
}

void GraphicsContextLinux::BlendCoverage(const unsigned char* coverage, int width, int rows, int pitch, int left,
                                         int top)
{
    if (!coverage || width <= 0 || rows <= 0)
        return;
    // Clip in 64 bits: a bitmap placed far outside must not wrap around.
    const long long x0 = std::max<long long>(0, left);
    const long long y0 = std::max<long long>(0, top);
    // The ends are exclusive. With left -3 and width 10, columns 0 to 6 are drawn, starting from
    // source[3]; a bitmap wholly outside leaves an empty range.
    const long long x1 = std::min<long long>(m_Surface.width, static_cast<long long>(left) + width);
    const long long y1 = std::min<long long>(m_Surface.height, static_cast<long long>(top) + rows);
    const float fillAlpha = m_Surface.fill[3];
    const float kByte = 255.0f;
    for (long long py = y0; py < y1; ++py) {
        const unsigned char* source = coverage + (py - top) * pitch;
        unsigned char* row = m_Surface.pixels + (m_Surface.height - 1 - py) * m_Surface.rowStride;
        for (long long px = x0; px < x1; ++px) {
            const unsigned char cover = source[px - left];
            if (cover == 0)
                continue;
            const float c = cover / kByte * fillAlpha;
            const float keep = 1.0f - c;
            unsigned char* p = row + px * m_Surface.bytesPerPixel;
            if (m_Surface.bytesPerPixel == 1) {
                p[0] = static_cast<unsigned char>(std::lround((c + p[0] / kByte * keep) * kByte));
                continue;
            }
            // The stored colour is already premultiplied, so it is only scaled by keep: red 1 with
            // c 0.5 over a stored 100 gives 127.5 + 50, rounded to 178.
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<unsigned char>(std::lround(m_Surface.fill[i] * c * kByte + p[i] * keep));
            p[3] = static_cast<unsigned char>(std::lround((c + p[3] / kByte * keep) * kByte));
        }
    }
}

}  // namespace qx
