#include "platform/linux/qx/ViewCompositor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qx/Platform.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// A pixel's four bytes read and written as one aligned value where they
// lie on a four-byte boundary (a vector's pixels do): the memory checkers
// then check one access a pixel instead of one a byte (a video laid over
// every frame of a headless run is a million pixels a frame).
typedef uint32_t PixelWord __attribute__((may_alias));

bool WordAligned(const uint8_t* at)
{
    return reinterpret_cast<uintptr_t>(at) % alignof(PixelWord) == 0;
}

// Where byte k of a pixel in memory lies in its value.
constexpr unsigned ByteShift(int k)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return 8u * static_cast<unsigned>(k);
#else
    return 24u - 8u * static_cast<unsigned>(k);
#endif
}

inline uint32_t LoadPixel(const uint8_t* from)
{
    if (WordAligned(from))
        return *reinterpret_cast<const PixelWord*>(from);
    uint32_t value = 0;
    for (int k = 0; k < 4; ++k)
        value |= static_cast<uint32_t>(from[k]) << ByteShift(k);
    return value;
}

inline void StorePixel(uint32_t value, uint8_t* to)
{
    if (WordAligned(to)) {
        *reinterpret_cast<PixelWord*>(to) = value;
        return;
    }
    for (int k = 0; k < 4; ++k)
        to[k] = static_cast<uint8_t>(value >> ByteShift(k));
}

inline unsigned ByteOf(uint32_t pixel, int k)
{
    return (pixel >> ByteShift(k)) & 0xffu;
}

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// Exact for the quarter turns that every placement of this layer uses, so
// that a view turned a quarter lands on whole pixels.
void CosSin(float degrees, double& c, double& s)
{
    const double turned = std::fmod(static_cast<double>(degrees), 360.0);
    const double quarters = turned / 90.0;
    if (quarters == std::floor(quarters)) {
        static const double kCos[4] = {1.0, 0.0, -1.0, 0.0};
        static const double kSin[4] = {0.0, 1.0, 0.0, -1.0};
        const int q = ((static_cast<int>(quarters) % 4) + 4) % 4;
        c = kCos[q];
        s = kSin[q];
        return;
    }
    c = std::cos(turned * kRadiansPerDegree);
    s = std::sin(turned * kRadiansPerDegree);
}

bool Usable(const ViewPicture& picture)
{
    return picture.pixelWidth > 0 && picture.pixelHeight > 0 &&
           picture.rgbaBottomUp.size() ==
               static_cast<size_t>(picture.pixelWidth) * static_cast<size_t>(picture.pixelHeight) * 4u &&
           picture.widthPoints > 0.0f && picture.heightPoints > 0.0f && std::isfinite(picture.centerX) &&
           std::isfinite(picture.centerY) && std::isfinite(picture.degrees) && std::isfinite(picture.widthPoints) &&
           std::isfinite(picture.heightPoints);
}

}  // namespace

bool ViewPicture::ToViewPoint(float screenX, float screenY, float& viewX, float& viewY) const
{
    double c, s;
    CosSin(degrees, c, s);
    const double dx = static_cast<double>(screenX) - centerX;
    const double dy = static_cast<double>(screenY) - centerY;
    // The inverse of the turn.
    viewX = static_cast<float>(c * dx + s * dy + widthPoints * 0.5);
    viewY = static_cast<float>(-s * dx + c * dy + heightPoints * 0.5);
    return viewX >= 0.0f && viewY >= 0.0f && viewX < widthPoints && viewY < heightPoints;
}

ViewCompositor::Entry* ViewCompositor::InternalFind(const void* view)
{
    for (auto& entry : m_Pictures)
        if (entry.view == view)
            return &entry;
    return nullptr;
}

void ViewCompositor::Show(const void* view, const boost::shared_ptr<const ViewPicture>& picture)
{
    if (!picture || !Usable(*picture)) {
        QX_LOG(log::warn) << "ViewCompositor: an empty or malformed picture is not shown\n";
        return;
    }
    PictureSource dropped;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (Entry* entry = InternalFind(view)) {
        entry->picture = picture;
        dropped.swap(entry->source);
        return;
    }
    m_Pictures.push_back(Entry{view, picture, PictureSource()});
}

void ViewCompositor::ShowSource(const void* view, const PictureSource& source)
{
    if (!source) {
        QX_LOG(log::warn) << "ViewCompositor: an empty picture source is not shown\n";
        return;
    }
    boost::shared_ptr<const ViewPicture> dropped;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (Entry* entry = InternalFind(view)) {
        dropped.swap(entry->picture);
        entry->source = source;
        return;
    }
    m_Pictures.push_back(Entry{view, boost::shared_ptr<const ViewPicture>(), source});
}

void ViewCompositor::Hide(const void* view)
{
    Entry dropped{nullptr, boost::shared_ptr<const ViewPicture>(), PictureSource()};
    std::lock_guard<std::mutex> guard(m_Lock);
    auto i = std::find_if(m_Pictures.begin(), m_Pictures.end(), [&](const Entry& e) { return e.view == view; });
    if (i != m_Pictures.end()) {
        dropped = *i;
        m_Pictures.erase(i);
    }
}

bool ViewCompositor::IsEmpty() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Pictures.empty();
}

boost::shared_ptr<const ViewPicture> ViewCompositor::GetPicture(const void* view) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    for (const auto& entry : m_Pictures)
        if (entry.view == view)
            return entry.picture;
    return boost::shared_ptr<const ViewPicture>();
}

void ViewCompositor::Composite(int width, int height, float pixelsPerPoint, std::vector<uint8_t>& rgbaBottomUp) const
{
    Composite(width, height, pixelsPerPoint, Platform::GetPlatform().GetTime(), rgbaBottomUp);
}

void ViewCompositor::Composite(int width, int height, float pixelsPerPoint, uint64_t timeMilliseconds,
                               std::vector<uint8_t>& rgbaBottomUp) const
{
    CompositePictures(GetPictures(timeMilliseconds), width, height, pixelsPerPoint, rgbaBottomUp);
}

ViewCompositor::PictureList ViewCompositor::GetPictures(uint64_t timeMilliseconds) const
{
    std::vector<Entry> entries;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        entries = m_Pictures;
    }
    // A source may wait for its picture: never under the lock, so that the
    // main thread can still show and hide views meanwhile.
    PictureList pictures;
    for (const auto& entry : entries) {
        boost::shared_ptr<const ViewPicture> picture = entry.source ? entry.source(timeMilliseconds) : entry.picture;
        if (picture && Usable(*picture))
            pictures.push_back(picture);
    }
    return pictures;
}

void ViewCompositor::CompositePictures(const PictureList& pictures, int width, int height, float pixelsPerPoint,
                                       std::vector<uint8_t>& rgbaBottomUp)
{
    for (const auto& picture : pictures)
        if (picture)
            CompositePicture(*picture, width, height, pixelsPerPoint, rgbaBottomUp);
}

void ViewCompositor::CompositePicture(const ViewPicture& picture, int width, int height, float pixelsPerPoint,
                                      std::vector<uint8_t>& rgbaBottomUp)
{
    if (width <= 0 || height <= 0 || rgbaBottomUp.size() != static_cast<size_t>(width) * height * 4u ||
        !(pixelsPerPoint > 0.0f) || !std::isfinite(pixelsPerPoint) || !Usable(picture))
        return;
    double c, s;
    CosSin(picture.degrees, c, s);
    // The frame pixels the turned view can reach: its corners' box.
    const double halfW = picture.widthPoints * 0.5;
    const double halfH = picture.heightPoints * 0.5;
    const double reachX = std::fabs(c) * halfW + std::fabs(s) * halfH;
    const double reachY = std::fabs(s) * halfW + std::fabs(c) * halfH;
    const double ppp = pixelsPerPoint;
    const int x0 = static_cast<int>(std::max(0.0, std::floor((picture.centerX - reachX) * ppp)));
    const int x1 = static_cast<int>(std::min<double>(width, std::ceil((picture.centerX + reachX) * ppp)));
    const int y0 = static_cast<int>(std::max(0.0, std::floor((picture.centerY - reachY) * ppp)));
    const int y1 = static_cast<int>(std::min<double>(height, std::ceil((picture.centerY + reachY) * ppp)));
    // Wholly beside the frame, if level with it the other way.
    if (x1 <= x0 || y1 <= y0)
        return;
    const double toPictureX = picture.pixelWidth / static_cast<double>(picture.widthPoints);
    const double toPictureY = picture.pixelHeight / static_cast<double>(picture.heightPoints);
    // Where a frame pixel samples the picture, or -1 off it. Unturned or
    // turned a quarter (every placement the hosts make), a frame column
    // fixes one of the picture's coordinates and a frame row the other, so
    // each is found once a column and once a row, from the same arithmetic
    // as the general case (a product with a zero of the turn adds nothing).
    const bool axisAligned = s == 0.0 || c == 0.0;
    auto pictureColumn = [&](double u) {
        return u >= 0.0 && u < picture.widthPoints ? std::min(picture.pixelWidth - 1, static_cast<int>(u * toPictureX))
                                                   : -1;
    };
    auto pictureRow = [&](double v) {
        return v >= 0.0 && v < picture.heightPoints
                   ? std::min(picture.pixelHeight - 1, static_cast<int>(v * toPictureY))
                   : -1;
    };
    std::vector<int> byColumn, byRow;
    if (axisAligned) {
        byColumn.resize(static_cast<size_t>(x1 - x0));
        byRow.resize(static_cast<size_t>(y1 - y0));
        for (int x = x0; x < x1; ++x) {
            const double dx = (x + 0.5) / ppp - picture.centerX;
            byColumn[x - x0] = s == 0.0 ? pictureColumn(c * dx + halfW) : pictureRow(-s * dx + halfH);
        }
        for (int y = y0; y < y1; ++y) {
            const double dy = (y + 0.5) / ppp - picture.centerY;
            byRow[y - y0] = s == 0.0 ? pictureRow(c * dy + halfH) : pictureColumn(s * dy + halfW);
        }
    }
    // Aligned, a frame row's pixels come from the picture's pixels its
    // byRow entry picks alone: a row picking what the row before picked,
    // where that one took an opaque pixel at every column, comes out as
    // that row (a picture drawn larger than its pixels repeats each row).
    const uint8_t* opaqueRow = nullptr;
    for (int y = y0; y < y1; ++y) {
        const double dy = (y + 0.5) / ppp - picture.centerY;
        uint8_t* row = &rgbaBottomUp[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4u];
        if (axisAligned && byRow[y - y0] < 0) {
            opaqueRow = nullptr;
            continue;
        }
        if (opaqueRow && byRow[y - y0] == byRow[y - y0 - 1]) {
            std::memcpy(row + static_cast<size_t>(x0) * 4u, opaqueRow + static_cast<size_t>(x0) * 4u,
                        static_cast<size_t>(x1 - x0) * 4u);
            opaqueRow = row;
            continue;
        }
        bool allOpaque = axisAligned;
        for (int x = x0; x < x1; ++x) {
            int px, py;
            if (axisAligned) {
                const int fromColumn = byColumn[x - x0];
                if (fromColumn < 0) {
                    allOpaque = false;
                    continue;
                }
                px = s == 0.0 ? fromColumn : byRow[y - y0];
                py = s == 0.0 ? byRow[y - y0] : fromColumn;
            } else {
                const double dx = (x + 0.5) / ppp - picture.centerX;
                const double u = c * dx + s * dy + halfW;
                const double v = -s * dx + c * dy + halfH;
                px = pictureColumn(u);
                py = pictureRow(v);
                if (px < 0 || py < 0)
                    continue;
            }
            const uint32_t source = LoadPixel(
                &picture.rgbaBottomUp[(static_cast<size_t>(picture.pixelHeight - 1 - py) * picture.pixelWidth + px) *
                                      4u]);
            const unsigned alpha = ByteOf(source, 3);
            if (alpha != 255u)
                allOpaque = false;
            if (alpha == 0)
                continue;
            uint8_t* const at = row + static_cast<size_t>(x) * 4u;
            // Opaque: the blend below gives the source's bytes.
            if (alpha == 255u) {
                StorePixel(source, at);
                continue;
            }
            const uint32_t target = LoadPixel(at);
            const unsigned keep = 255u - alpha;
            uint32_t blended = 0;
            for (int k = 0; k < 4; ++k)
                blended |= std::min(255u, ByteOf(source, k) + (ByteOf(target, k) * keep + 127u) / 255u)
                           << ByteShift(k);
            StorePixel(blended, at);
        }
        opaqueRow = allOpaque ? row : nullptr;
    }
}

}  // namespace qx
