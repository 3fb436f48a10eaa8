/*
 * Lays out, fills and tracks the mip-map levels of a texture image. Set picks the level count and
 * allocates buffers, a Commit then completes the pixels and makes the image immutable, and Discard
 * drops the buffers while size and format stay. Both Commit forms need stored levels, so Set must
 * have succeeded and Discard must not have run since. Allocating, copying and reporting take level
 * sizes from the same function, which keeps them in agreement. Invalidate grows the region to
 * upload, Validate empties it, and Set and Commit reset it to the whole image.
 */
#include "microedition/m3g/Image2D.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "microedition/m3g/Image2DPlatformDataOwner.h"
#include "qx/log/LogBuffer.h"

namespace m3g {

namespace {
// ATC levels in the source are each preceded by a header of this size.
constexpr int kATCLevelHeaderBytes = 12;
// PVRTC 4-bit levels of this width and below share one block of the source.
constexpr int kPVRTCSharedLevelWidth = 8;

// The minimums matter for the small levels at the end of a chain: a 4 x 4 PVRTC 4-bit level works
// out at 8 bytes and is raised to 32.
int64_t LevelBytes64(int format, int width, int height)
{
    // Sides come from files: past kMaxSide the byte counts below would
    // overflow even in 64 bits.
    if (width < 0 || height < 0 || width > Image2D::kMaxSide || height > Image2D::kMaxSide)
        return 0;
    const int64_t pixels = static_cast<int64_t>(width) * height;
    switch (format) {
    case Image2D::ALPHA:
    case Image2D::LUMINANCE:
        return pixels;
    case Image2D::LUMINANCE_ALPHA:
    case Image2D::RGB565:
    case Image2D::RGBA5551:
    case Image2D::RGBA4444:
        return 2 * pixels;
    case Image2D::RGB:
        return 3 * pixels;
    case Image2D::RGBA:
        return 4 * pixels;
    case Image2D::ATC_RGB:
        return std::max<int64_t>(8, (pixels + 1) / 2);
    case Image2D::ATC_RGBA_EXPLICIT:
        return std::max<int64_t>(16, pixels);
    case Image2D::PVRTC_RGB_2BPP:
    case Image2D::PVRTC_RGBA_2BPP:
        return std::max<int64_t>(32, (pixels + 3) / 4);
    case Image2D::PVRTC_RGB_4BPP:
    case Image2D::PVRTC_RGBA_4BPP:
        return std::max<int64_t>(32, (pixels + 1) / 2);
    default:
        return 0;
    }
}

// A level's bytes, zeroed by one memset rather than as a value-initialised
// array, which instrumented builds check byte by byte.
unsigned char* NewZeroedLevel(size_t bytes)
{
    unsigned char* level = new unsigned char[bytes];
    std::memset(level, 0, bytes);
    return level;
}

}  // namespace

int Image2D::GetBitsPerPixel(int format)
{
    switch (format & kFormatCodeMask) {
    case ALPHA:
    case LUMINANCE:
    case ATC_RGBA_EXPLICIT:
        return 8;
    case LUMINANCE_ALPHA:
    case RGB565:
    case RGBA5551:
    case RGBA4444:
        return 16;
    case RGB:
        return 24;
    case RGBA:
        return 32;
    case ATC_RGB:
    case PVRTC_RGB_4BPP:
    case PVRTC_RGBA_4BPP:
        return 4;
    case PVRTC_RGB_2BPP:
    case PVRTC_RGBA_2BPP:
        return 2;
    default:
        return 0;
    }
}

int Image2D::GetBytesPerPixel(int format)
{
    return GetBitsPerPixel(format) / 8;
}

int Image2D::GetLevelDataSize(int format, int width, int height)
{
    const int64_t bytes = LevelBytes64(static_cast<int>(format & kFormatCodeMask), width, height);
    // A count too big for int becomes 0, so Set tests the 64-bit count instead: 32768 x 32768 RGBA
    // is 4294967296 bytes, which would look like an empty level here.
    return bytes > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int>(bytes);
}

bool Image2D::IsPVRTCFormat(int format)
{
    const int code = format & kFormatCodeMask;
    // Relies on the four PVRTC codes being consecutive, 122 to 125.
    return code >= PVRTC_RGB_2BPP && code <= PVRTC_RGBA_4BPP;
}

bool Image2D::IsCompressedFormat(int format) const
{
    const int code = format & kFormatCodeMask;
    return code >= ATC_RGB && code <= PVRTC_RGBA_4BPP;
}

Image2D::Image2D()
    : m_PlatformData(new Image2DPlatformData()), m_Format(0), m_Width(0), m_Height(0), m_Mutable(true),
      m_OwnsStorage(true), m_InvalidRegion{0, 0, 0, 0}, m_BitsPerPixel(0), m_LevelCount(0), m_Levels(nullptr),
      m_StoredLevels(0)
{
    m_PlatformData->m_Image = this;
}

Image2D::Image2D(int format, int width, int height) : Image2D()
{
    Set(format, width, height, false);
}

Image2D::~Image2D()
{
    InternalFreeLevels();
    // The renderer gets the record back while it still exists, since it may be linked into the
    // list of live textures. It is deleted right after, so the renderer must not keep a pointer to
    // it.
    if (m_PlatformData->m_Renderer)
        m_PlatformData->m_Renderer->DeleteImage2DPlatformData(*m_PlatformData);
    delete m_PlatformData;
}

void Image2D::InternalFreeLevels()
{
    // Buffers are freed only for an owning image, the pointer array in any case. Resetting pointer
    // and count lets a second call do nothing, and a null level 0 is valid for delete[].
    if (m_OwnsStorage && m_Levels) {
        for (int i = 0; i < m_StoredLevels; ++i)
            delete[] m_Levels[i];
    }
    delete[] m_Levels;
    m_Levels = nullptr;
    m_StoredLevels = 0;
}

bool Image2D::Set(int format, int width, int height, bool callerSuppliesLevel0)
{
    const int code = format & kFormatCodeMask;
    // Sizes come straight from model files; refuse what no level buffer
    // could describe instead of allocating a wrapped-around size.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        LevelBytes64(code, width, height) > std::numeric_limits<int32_t>::max()) {
        QX_LOG(qx::log::warn) << "Image2D: refused " << width << " x " << height << " image of format " << code
                              << "\n";
        return false;
    }
    // Nothing has changed up to here, so a refused call leaves the earlier levels and size in
    // place.
    InternalFreeLevels();

    const bool pvrtc = IsPVRTCFormat(code);
    m_Format = static_cast<uint32_t>(code);
    m_LevelCount = 1;
    if (pvrtc) {
        // Counts levels until both sides have reached 1: 16 x 4 ends at 5 levels, which are 16, 8,
        // 4, 2 and 1 wide.
        while (!(width < (1 << m_LevelCount) && height < (1 << m_LevelCount)))
            ++m_LevelCount;
    } else {
        m_Format |= kSingleLevelFlag;
    }
    m_Width = width;
    m_Height = height;

    m_Levels = new unsigned char*[static_cast<size_t>(m_LevelCount)];
    int w = width;
    int h = height;
    for (int i = 0; i < m_LevelCount; ++i) {
        // A null level 0 is filled later by the hand-over in Commit or by InternalEnsureLevel0.
        // PVRTC gets its buffer regardless, because its commit copies into each level.
        const bool leaveEmpty = i == 0 && callerSuppliesLevel0 && !pvrtc;
        m_Levels[i] = leaveEmpty ? nullptr : NewZeroedLevel(static_cast<size_t>(GetLevelDataSize(code, w, h)));
        // Halving step by step gives the same sides as the shift in GetMipMapWidth (10, 5, 2, 1),
        // so GetMipMapDataSize later matches what was allocated.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    m_StoredLevels = m_LevelCount;
    m_BitsPerPixel = GetBitsPerPixel(code);
    m_OwnsStorage = true;
    m_Mutable = true;
    m_InvalidRegion = {0, 0, width, height};
    return true;
}

bool Image2D::InternalEnsureLevel0()
{
    if (!m_Levels[0])
        m_Levels[0] = NewZeroedLevel(static_cast<size_t>(GetMipMapDataSize(0)));
    return true;
}

// Averages each level straight from the full-size source, not from the level above, so rounding
// does not build up. The source must hold m_Width x m_Height pixels of channels bytes each,
// without row padding. Levels before firstLevel are skipped only after the shifts have been
// updated for them.
void Image2D::InternalBoxFilter(const unsigned char* source, int channels, int firstLevel, bool pack565)
{
    int sx = 0;
    int sy = 0;
    int prevW = m_Width;
    int prevH = m_Height;
    for (int i = 0; i < m_StoredLevels; ++i) {
        const int w = GetMipMapWidth(i);
        const int h = GetMipMapHeight(i);
        // The shift follows the level number while the side still halves
        // and keeps its last value once it has stopped.
        if (i > 0 && prevW > 1)
            sx = i;
        // For a 4 x 2 image, level 1 is 2 x 1 with both shifts 1; level 2 is 1 x 1 with sx 2 and
        // sy still 1, so it averages all 8 pixels.
        if (i > 0 && prevH > 1)
            sy = i;
        prevW = w;
        prevH = h;
        if (i < firstLevel)
            continue;
        unsigned char* out = m_Levels[i];
        if (!out)
            continue;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint32_t sum[4] = {0, 0, 0, 0};
                for (int by = 0; by < (1 << sy); ++by) {
                    const unsigned char* row =
                        source + (static_cast<int64_t>((y << sy) + by) * m_Width + (x << sx)) * channels;
                    for (int bx = 0; bx < (1 << sx); ++bx)
                        for (int c = 0; c < channels; ++c)
                            sum[c] += row[bx * channels + c];
                }
                uint32_t avg[4];
                for (int c = 0; c < channels; ++c)
                    avg[c] = sum[c] >> (sx + sy);
                const int64_t pixel = static_cast<int64_t>(y) * w + x;
                if (pack565) {
                    // Red keeps its top 5 bits, green 6 and blue 5, stored low byte first: 255,
                    // 128, 0 packs to 0xFC00 and is written as 00 FC.
                    const uint32_t word = ((avg[0] & 0xF8u) << 8) | ((avg[1] & 0xFCu) << 3) | ((avg[2] & 0xF8u) >> 3);
                    out[pixel * 2] = static_cast<unsigned char>(word & 0xFFu);
                    out[pixel * 2 + 1] = static_cast<unsigned char>(word >> 8);
                } else {
                    for (int c = 0; c < channels; ++c)
                        out[pixel * channels + c] = static_cast<unsigned char>(avg[c]);
                }
            }
        }
    }
}

void Image2D::InternalFinishCommit()
{
    m_Mutable = false;
    m_InvalidRegion = {0, 0, m_Width, m_Height};
}

// A refusal comes before the source is touched, so a refused hand-over leaves the buffer with the
// caller.
bool Image2D::Commit(const unsigned char* source, bool takeSource)
{
    if (!source || m_StoredLevels == 0) {
        QX_LOG(qx::log::warn) << "Image2D: commit " << (source ? "of an image without levels" : "without pixels")
                              << " refused\n";
        return false;
    }
    const int code = GetFormatCode();
    switch (code) {
    case RGB:
    case RGBA: {
        const int channels = code == RGB ? 3 : 4;
        int firstLevel = 0;
        if (takeSource) {
            if (m_OwnsStorage)
                delete[] m_Levels[0];
            // From here on the image frees the source with delete[] in InternalFreeLevels. Level 0
            // is thereby filled, so the filter starts at level 1.
            m_Levels[0] = const_cast<unsigned char*>(source);
            firstLevel = 1;
        }
        InternalBoxFilter(source, channels, firstLevel, false);
        break;
    }
    case RGB565:
        // The caller that supplies level 0 itself has no buffer for the
        // packed pixels, so the commit makes one; the handed-over RGB source
        // is not kept, so it is freed here rather than lost.
        InternalEnsureLevel0();
        InternalBoxFilter(source, 3, 0, true);
        if (takeSource)
            delete[] source;
        break;
    case ALPHA:
    case LUMINANCE:
    case LUMINANCE_ALPHA:
    case RGBA5551:
    case RGBA4444:
        // A handed-over source already has the level's layout: it becomes
        // level 0, as for RGB and RGBA. Without the hand-over these formats
        // are filled by writing into their level buffers.
        if (takeSource) {
            if (m_OwnsStorage)
                delete[] m_Levels[0];
            m_Levels[0] = const_cast<unsigned char*>(source);
        }
        break;
    case ATC_RGB:
    case ATC_RGBA_EXPLICIT: {
        int64_t offset = 0;
        for (int i = 0; i < m_StoredLevels; ++i) {
            // The source runs header, level, header, level. The offset moves on even past a level
            // without a buffer, and level 0 starts at byte 12.
            offset += kATCLevelHeaderBytes;
            const int size = GetMipMapDataSize(i);
            if (m_Levels[i])
                std::memcpy(m_Levels[i], source + offset, static_cast<size_t>(size));
            offset += size;
        }
        break;
    }
    case PVRTC_RGB_4BPP:
    case PVRTC_RGBA_4BPP: {
        int64_t offset = 0;
        for (int i = 0; i < m_StoredLevels; ++i) {
            const int size = GetMipMapDataSize(i);
            std::memcpy(m_Levels[i], source + offset, static_cast<size_t>(size));
            // The small levels at the end read the same bytes: for 16 x 16 at 4 bits, level 0
            // takes bytes 0 to 127, and the levels 8, 4, 2 and 1 wide each read the 32 bytes from
            // 128.
            if (GetMipMapWidth(i) > kPVRTCSharedLevelWidth)
                offset += size;
        }
        break;
    }
    default:
        // Images of the other formats are filled by writing into their level
        // buffers.
        break;
    }
    InternalFinishCommit();
    return true;
}

bool Image2D::Commit(const midp::array<signed char>& palette, const signed char* indices)
{
    const int code = GetFormatCode();
    // Codes other than RGB and RGBA need no indices: nothing is written for them and the image is
    // only marked finished.
    if (m_StoredLevels == 0 || ((code == RGB || code == RGBA) && !indices)) {
        QX_LOG(qx::log::warn) << "Image2D: palette commit without levels or indices refused\n";
        return false;
    }
    if (code == RGB || code == RGBA) {
        const int entryBytes = code == RGB ? 3 : 4;
        const int entries = palette.length() / entryBytes;
        const int64_t pixels = static_cast<int64_t>(m_Width) * m_Height;
        // The indices come from the file: one past the palette would read
        // beyond it.
        for (int64_t p = 0; p < pixels; ++p) {
            // Indices arrive as signed bytes, and the cast turns -1 into 255. All are checked
            // before the first write, so a refused commit leaves the levels untouched.
            const int index = static_cast<unsigned char>(indices[p]);
            if (index >= entries) {
                QX_LOG(qx::log::warn) << "Image2D: palette index " << index << " beyond " << entries
                                      << " entries; commit refused\n";
                return false;
            }
        }
        InternalEnsureLevel0();
        for (int i = 0; i < m_StoredLevels; ++i) {
            unsigned char* out = m_Levels[i];
            if (!out)
                continue;
            const int w = GetMipMapWidth(i);
            const int h = GetMipMapHeight(i);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    uint32_t sum[4] = {0, 0, 0, 0};
                    // Set gives RGB and RGBA one level, so i is 0, the box is a single pixel and
                    // the palette colour is copied unchanged.
                    for (int by = 0; by < (1 << i); ++by) {
                        for (int bx = 0; bx < (1 << i); ++bx) {
                            const int64_t src = static_cast<int64_t>((y << i) + by) * m_Width + (x << i) + bx;
                            const int index = static_cast<unsigned char>(indices[src]);
                            for (int c = 0; c < entryBytes; ++c)
                                sum[c] += static_cast<unsigned char>(palette[index * entryBytes + c]);
                        }
                    }
                    for (int c = 0; c < entryBytes; ++c)
                        out[(static_cast<int64_t>(y) * w + x) * entryBytes + c] =
                            static_cast<unsigned char>(sum[c] >> (2 * i));
                }
            }
        }
    }
    InternalFinishCommit();
    return true;
}

int Image2D::GetMipMapWidth(int level) const
{
    if (level < 0)
        level = 0;
    // Shifting a 32-bit int by 32 or more is undefined, so high levels are answered without a
    // shift.
    return level >= 31 ? 1 : std::max(1, m_Width >> level);
}

int Image2D::GetMipMapHeight(int level) const
{
    if (level < 0)
        level = 0;
    return level >= 31 ? 1 : std::max(1, m_Height >> level);
}

int Image2D::InternalClampLevel(int level) const
{
    // With no stored levels the upper bound is -1 and the result is still 0, so GetMipMapDataSize
    // keeps reporting level 0 after Discard.
    return std::max(0, std::min(level, m_StoredLevels - 1));
}

unsigned char* Image2D::GetMipMapData(int level) const
{
    if (m_StoredLevels == 0)
        return nullptr;
    return m_Levels[InternalClampLevel(level)];
}

int Image2D::GetMipMapDataSize(int level) const
{
    const int clamped = InternalClampLevel(level);
    return GetLevelDataSize(GetFormatCode(), GetMipMapWidth(clamped), GetMipMapHeight(clamped));
}

// Stores the smallest rectangle holding both regions: 0, 0, 2, 2 and 6, 6, 2, 2 give 0, 0, 8, 8.
// Edges are taken in 64 bits because x + width could overflow 32.
void Image2D::Invalidate(const Region& region)
{
    const Region& r = m_InvalidRegion;
    const int64_t left = std::min<int64_t>(r.x, region.x);
    const int64_t top = std::min<int64_t>(r.y, region.y);
    const int64_t right = std::max<int64_t>(static_cast<int64_t>(r.x) + r.width, static_cast<int64_t>(region.x) + region.width);
    const int64_t bottom =
        std::max<int64_t>(static_cast<int64_t>(r.y) + r.height, static_cast<int64_t>(region.y) + region.height);
    m_InvalidRegion = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                       static_cast<int32_t>(bottom - top)};
}

void Image2D::Validate()
{
    // Left and top lie at the far sides while right and bottom come to 0. For 16 x 16,
    // invalidating 2, 3, 4, 5 next gives left 2, top 3, right 6 and bottom 8, the same region
    // again.
    m_InvalidRegion = {m_Width, m_Height, -m_Width, -m_Height};
}

void Image2D::Discard()
{
    if (!m_OwnsStorage)
        return;
    InternalFreeLevels();
}

void Image2D::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Object3D::DuplicateTo(copy, context);
    Image2D* target = static_cast<Image2D*>(copy);
    target->m_Format = m_Format;
    target->m_Width = m_Width;
    target->m_Height = m_Height;
    target->m_Mutable = m_Mutable;
    target->m_BitsPerPixel = m_BitsPerPixel;
}

}  // namespace m3g
