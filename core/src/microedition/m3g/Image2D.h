#pragma once
// The pixels of one texture image in one of fourteen formats, as a list of
// mip-map levels, with the region the renderer must upload again and the
// record through which the renderer keeps its GL texture.

#include <cstdint>

#include "microedition/array.h"
#include "microedition/m3g/Image2DPlatformData.h"
#include "microedition/m3g/Object3D.h"
#include "qx/BaseRectangle.h"

namespace m3g {

class Image2D : public Object3D {
public:
    // Format codes: the low 8 bits of the format word.
    enum Format {
        ALPHA = 96,
        LUMINANCE = 97,
        LUMINANCE_ALPHA = 98,
        RGB = 99,
        RGBA = 100,
        RGB565 = 101,
        RGBA5551 = 102,
        RGBA4444 = 103,
        ATC_RGB = 120,
        ATC_RGBA_EXPLICIT = 121,
        PVRTC_RGB_2BPP = 122,
        PVRTC_RGBA_2BPP = 123,
        PVRTC_RGB_4BPP = 124,
        PVRTC_RGBA_4BPP = 125,
    };
    // Bit of the format word marking an image that stores exactly one level.
    static constexpr uint32_t kSingleLevelFlag = 0x8000u;
    static constexpr uint32_t kFormatCodeMask = 0xFFu;
    // Largest level-0 size accepted, in pixels per side.
    static constexpr int kMaxSide = 1 << 15;

    // x, y, width, height; rows count from the end of the level buffer, so
    // y = 0 with height h covers the buffer's last h rows.
    typedef qx::BaseRectangle<int32_t> Region;

    static int GetBitsPerPixel(int format);
    static int GetBytesPerPixel(int format);
    // Bytes of one w x h level of a format; 0 for an unknown code or a side
    // outside 0..kMaxSide.
    static int GetLevelDataSize(int format, int width, int height);
    static bool IsPVRTCFormat(int format);

    Image2D();
    // Image2D() and then Set with the caller not supplying level 0.
    Image2D(int format, int width, int height);
    ~Image2D() override;

    // Lays out the levels of a fresh image: PVRTC codes get a full mip chain,
    // every other code one level and the single-level flag. Level 0 is left
    // without a buffer when the caller will supply it (not for PVRTC). Sizes
    // below 1 or above kMaxSide are refused with a log line, leaving the
    // image empty.
    bool Set(int format, int width, int height, bool callerSuppliesLevel0);

    // Fills the levels from source pixels (see the format notes in the
    // implementation), then makes the image immutable and wholly invalid.
    // With takeSource set the image takes the source (allocated with new[]):
    // for the uncompressed formats other than RGB 5-6-5 it becomes level 0,
    // for RGB 5-6-5 it is freed once packed. Compressed sources stay the
    // caller's. Refused with a log line for a null source or an image without
    // levels.
    bool Commit(const unsigned char* source, bool takeSource);
    // RGB or RGBA from 8-bit palette indices at full size. An index past the
    // palette refuses the whole commit with a log line.
    bool Commit(const midp::array<signed char>& palette, const signed char* indices);

    uint32_t GetFormat() const { return m_Format; }
    int GetFormatCode() const { return static_cast<int>(m_Format & kFormatCodeMask); }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetBitsPerPixel() const { return m_BitsPerPixel; }
    int GetBytesPerPixel() const { return GetBytesPerPixel(GetFormatCode()); }
    bool IsCompressedFormat(int format) const;
    bool IsSingleLevel() const { return (m_Format & kSingleLevelFlag) != 0; }
    bool IsMutable() const { return m_Mutable; }

    int GetNumMipMapLevels() const { return m_LevelCount; }
    // max(1, size >> level).
    int GetMipMapWidth(int level) const;
    int GetMipMapHeight(int level) const;
    // The buffer of a level, clamped to the last stored level; null when no
    // level is stored.
    unsigned char* GetMipMapData(int level) const;
    int GetMipMapDataSize(int level) const;
    bool HasMipMapData() const { return m_StoredLevels > 0; }

    void Invalidate(const Region& region);
    bool IsInvalid() const { return m_InvalidRegion.width > 0 && m_InvalidRegion.height > 0; }
    const Region& GetInvalidRegion() const { return m_InvalidRegion; }
    // The empty region, whose union with any region inside the image is that
    // region.
    void Validate();

    // Frees every level buffer of an image that owns them; format, size and
    // level count stay.
    void Discard();

    Image2DPlatformData& GetPlatformData() { return *m_PlatformData; }

    Object3D* NewInstance() const override { return new Image2D(); }
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;
    int GetM3GUniqueClassID() const override { return kClassImage2D; }

private:
    int InternalClampLevel(int level) const;
    void InternalFreeLevels();
    bool InternalEnsureLevel0();
    void InternalBoxFilter(const unsigned char* source, int channels, int firstLevel, bool pack565);
    void InternalFinishCommit();

    Image2DPlatformData* m_PlatformData;
    uint32_t m_Format;
    int32_t m_Width;
    int32_t m_Height;
    bool m_Mutable;
    bool m_OwnsStorage;
    Region m_InvalidRegion;
    int32_t m_BitsPerPixel;
    int32_t m_LevelCount;
    // One buffer per stored level (allocated with new[]), level 0 first.
    unsigned char** m_Levels;
    int32_t m_StoredLevels;
};

}  // namespace m3g
