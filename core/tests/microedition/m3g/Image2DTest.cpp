/*
 * Exercises pixel images from the moment Set or the constructor fixes format and size, through
 * Commit, which fills the levels and makes the image immutable, to Discard, Duplicate and
 * destruction. The level count, the format word and the level sizes follow from the format code
 * and the two sides, and the tables below spell out the expected results. Much of the rest
 * concerns ownership: a source buffer is either copied or handed over, and the flag given to Set
 * decides whether level 0 gets a buffer of its own before Commit. The invalid region runs beside
 * this: it covers the whole image after Set and Commit, and Validate empties it.
 */
#include "microedition/m3g/Image2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Image2DPlatformDataOwner.h"

namespace {

using ImagePtr = midp::ReferenceCountedPointer<m3g::Image2D>;

TEST(Image2DTest, SetLaysOutLevelsByFormat)
{
    // One call to Set and the state it must leave. The flag says that the caller will bring the
    // level 0 pixels, so for most uncompressed cases no buffer is made for them.
    struct Case {
        int code, width, height;
        bool callerSuppliesLevel0;
        int levels;
        unsigned formatWord;
        bool level0Allocated;
    };
    // A full chain halves the longer side down to 1: 256 gives 256, 128, 64, 32, 16, 8, 4, 2, 1,
    // so 9 levels, and 8 x 2 gives 4. The codes here that stay at one level carry an extra 32768
    // in the format word, so 100 reads back as 32868. Code 125 at 1 x 1 also has one level but no
    // such bit, so the bit follows the format and not the level count.
    const Case cases[] = {
        {124, 256, 128, true, 9, 124, true},  // PVRTC: full chain, the flag ignored
        {100, 256, 128, true, 1, 100 + 32768, false},
        {100, 4, 4, false, 1, 100 + 32768, true},
        {122, 64, 64, false, 7, 122, true},
        {125, 1, 1, false, 1, 125, true},
        {123, 8, 2, false, 4, 123, true},
        {120, 16, 16, true, 1, 120 + 32768, false},
        {96, 3, 5, false, 1, 96 + 32768, true},
    };
    for (const Case& c : cases) {
        ImagePtr image(new m3g::Image2D());
        ASSERT_TRUE(image->Set(c.code, c.width, c.height, c.callerSuppliesLevel0)) << c.code;
        EXPECT_EQ(c.levels, image->GetNumMipMapLevels()) << c.code;
        EXPECT_EQ(c.formatWord, image->GetFormat()) << c.code;
        EXPECT_EQ(c.level0Allocated, image->GetMipMapData(0) != nullptr) << c.code;
        EXPECT_TRUE(image->IsMutable());
        EXPECT_TRUE(image->HasMipMapData());
        EXPECT_EQ((m3g::Image2D::Region{0, 0, c.width, c.height}), image->GetInvalidRegion());
        EXPECT_EQ(m3g::Image2D::GetBitsPerPixel(c.code), image->GetBitsPerPixel());
        // Every allocated level holds its whole size (checked by the
        // address sanitizer).
        for (int i = 1; i < c.levels; ++i) {
            ASSERT_NE(nullptr, image->GetMipMapData(i));
            std::memset(image->GetMipMapData(i), 0xAB, static_cast<size_t>(image->GetMipMapDataSize(i)));
        }
    }
}

TEST(Image2DTest, SizesThatNoLevelCanHoldAreRefused)
{
    struct Case {
        int width, height;
    };
    // Zero and negative sides, one side just past the limit, and a product too large: format 100
    // takes 4 bytes a pixel, so 32768 x 32768 would need 2^32 bytes, which wraps to 0 in 32 bits.
    const Case cases[] = {{0, 4}, {4, 0}, {-1, 4}, {m3g::Image2D::kMaxSide + 1, 1}, {32768, 32768}};
    for (const Case& c : cases) {
        ImagePtr image(new m3g::Image2D());
        EXPECT_FALSE(image->Set(100, c.width, c.height, false)) << c.width << " x " << c.height;
        // A refused Set must leave the image as empty as a new one, with no levels that later
        // calls could index.
        EXPECT_FALSE(image->HasMipMapData());
        EXPECT_EQ(0, image->GetNumMipMapLevels());
    }
}

TEST(Image2DTest, PixelSizesAndLevelDataSizesPerFormat)
{
    struct Case {
        int code, bits, bytes, width, height, levelBytes;
    };
    // Sizes are bits times pixels, rounded up to bytes: code 120 at 7 x 3 has 21 x 4 = 84 bits,
    // hence 11 bytes. Some compressed codes also have a floor: 121 never drops below 16 bytes
    // here, and 122 and 124 give 32 bytes at 4 x 4, where plain arithmetic would give 4 and 8.
    // Formats under 8 bits report 0 bytes a pixel, so that number can't be used to size them.
    // Codes 50 and 126 are unknown and give 0 throughout.
    const Case cases[] = {
        {96, 8, 1, 3, 3, 9},       {97, 8, 1, 2, 2, 4},       {98, 16, 2, 3, 3, 18},
        {99, 24, 3, 1, 1, 3},      {100, 32, 4, 2, 2, 16},    {101, 16, 2, 2, 2, 8},
        {102, 16, 2, 2, 2, 8},     {103, 16, 2, 2, 2, 8},     {120, 4, 0, 4, 4, 8},
        {120, 4, 0, 7, 3, 11},     {120, 4, 0, 16, 16, 128},  {121, 8, 1, 4, 4, 16},
        {121, 8, 1, 2, 2, 16},     {122, 2, 0, 16, 16, 64},   {122, 2, 0, 4, 4, 32},
        {123, 2, 0, 32, 32, 256},  {124, 4, 0, 4, 4, 32},     {124, 4, 0, 16, 16, 128},
        {125, 4, 0, 64, 64, 2048}, {50, 0, 0, 4, 4, 0},       {126, 0, 0, 4, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bits, m3g::Image2D::GetBitsPerPixel(c.code)) << c.code;
        EXPECT_EQ(c.bytes, m3g::Image2D::GetBytesPerPixel(c.code)) << c.code;
        EXPECT_EQ(c.levelBytes, m3g::Image2D::GetLevelDataSize(c.code, c.width, c.height))
            << c.code << " " << c.width << " x " << c.height;
    }
    ImagePtr image(new m3g::Image2D());
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(code >= 120 && code <= 125, image->IsCompressedFormat(code)) << code;
    // A format word with the 32768 bit set must be recognised like the bare code, since GetFormat
    // can return such words.
    EXPECT_TRUE(image->IsCompressedFormat(124 + 32768));
}

TEST(Image2DTest, MipMapSizesHalveDownToOne)
{
    ImagePtr image(new m3g::Image2D(124, 256, 32));
    struct Case {
        int level, width, height;
    };
    // Each side halves by itself and stops at 1: at level 5, 256 x 32 is 8 x 1, because 32 >> 5 is
    // 1 while 256 >> 5 is still 8. Level 40 matters because shifting a 32-bit int by 40 is
    // undefined in C++, so the level has to be limited before any shift. Negative levels count as
    // level 0.
    const Case cases[] = {{0, 256, 32}, {3, 32, 4}, {5, 8, 1}, {8, 1, 1}, {20, 1, 1}, {40, 1, 1}, {-2, 256, 32}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.width, image->GetMipMapWidth(c.level)) << c.level;
        EXPECT_EQ(c.height, image->GetMipMapHeight(c.level)) << c.level;
    }
    // Levels past the stored ones are clamped to the last.
    EXPECT_EQ(9, image->GetNumMipMapLevels());
    EXPECT_EQ(image->GetMipMapData(8), image->GetMipMapData(30));
    EXPECT_EQ(image->GetMipMapData(0), image->GetMipMapData(-1));
    // Level 30 is taken as level 8, a 1 x 1 level that still occupies the 32-byte minimum of
    // format 124.
    EXPECT_EQ(32, image->GetMipMapDataSize(30));
}

TEST(Image2DTest, InvalidRegionGrowsFromTheValidatedEmptyRegion)
{
    ImagePtr image(new m3g::Image2D(100, 64, 64));
    EXPECT_TRUE(image->IsInvalid());
    image->Validate();
    EXPECT_FALSE(image->IsInvalid());
    // A region is a position and a size. The empty one starts at the far corner with negative
    // size, so its right and bottom edges are at 64 - 64 = 0. Taking the smaller start and the
    // larger end with any region inside the image then yields that region, with no special case
    // for empty.
    EXPECT_EQ((m3g::Image2D::Region{64, 64, -64, -64}), image->GetInvalidRegion());
    image->Invalidate({10, 20, 30, 40});
    EXPECT_EQ((m3g::Image2D::Region{10, 20, 30, 40}), image->GetInvalidRegion());
    image->Invalidate({0, 0, 5, 5});
    // The union is kept as one bounding box: the right edge is max(10 + 30, 5) = 40 and the bottom
    // edge max(20 + 40, 5) = 60, both now measured from 0.
    EXPECT_EQ((m3g::Image2D::Region{0, 0, 40, 60}), image->GetInvalidRegion());
    EXPECT_TRUE(image->IsInvalid());
}

TEST(Image2DTest, Rgb565CommitPacksAveragedPixels)
{
    for (bool callerSuppliesLevel0 : {false, true}) {
        ImagePtr image(new m3g::Image2D());
        ASSERT_TRUE(image->Set(101, 3, 1, callerSuppliesLevel0));
        // Three RGB pixels of 3 bytes each. The last one has its low bits clear (three in red and
        // blue, two in green), so packing to 5, 6 and 5 bits loses nothing and its expected value
        // is exact: 0x1000 | 0x120 | 0x3 = 0x1123.
        const unsigned char pixels[] = {255, 255, 255, 255, 0, 0, 0x10, 0x24, 0x18};
        // A handed-over source is freed by the image (a leak otherwise).
        unsigned char* rgb = new unsigned char[sizeof pixels];
        std::memcpy(rgb, pixels, sizeof pixels);
        ASSERT_TRUE(image->Commit(rgb, callerSuppliesLevel0));
        // Ownership passes with the second argument of Commit. When it is false the buffer still
        // belongs to the test; deleting it in the other case would free it twice.
        if (!callerSuppliesLevel0)
            delete[] rgb;
        const unsigned char* level = image->GetMipMapData(0);
        // Holds for the handed-over source too: its 9 bytes cannot serve as a 6-byte level, so the
        // packed pixels need a buffer even when Set made none.
        ASSERT_NE(nullptr, level);
        const unsigned expected[] = {0xFFFF, 0xF800, (0x10u << 8) | (0x24u << 3) | (0x18u >> 3)};
        // Each packed pixel is read low byte first, whatever the byte order of the host.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(expected[i], static_cast<unsigned>(level[2 * i] | (level[2 * i + 1] << 8))) << i;
        EXPECT_FALSE(image->IsMutable());
    }
}

TEST(Image2DTest, Pvrtc4BitLevelsShareTheBytesOfTheSmallLevels)
{
    ImagePtr image(new m3g::Image2D(124, 64, 64));
    ASSERT_EQ(7, image->GetNumMipMapLevels());
    // Levels 64, 32, 16 and 8 wide, each filled with its own byte.
    const int sizes[] = {2048, 512, 128, 32};
    std::vector<unsigned char> source;
    for (int i = 0; i < 4; ++i)
        source.insert(source.end(), static_cast<size_t>(sizes[i]), static_cast<unsigned char>(i + 1));
    // Empties the invalid region first, so that the full region checked at the end can be credited
    // to Commit.
    image->Validate();
    ASSERT_TRUE(image->Commit(source.data(), false));
    const unsigned char expected[] = {1, 2, 3, 4, 4, 4, 4};
    for (int level = 0; level < 7; ++level) {
        const int size = image->GetMipMapDataSize(level);
        const unsigned char* data = image->GetMipMapData(level);
        EXPECT_EQ(expected[level], data[0]) << level;
        EXPECT_EQ(expected[level], data[size - 1]) << level;
    }
    EXPECT_FALSE(image->IsMutable());
    EXPECT_EQ((m3g::Image2D::Region{0, 0, 64, 64}), image->GetInvalidRegion());
}

TEST(Image2DTest, AtcLevelSkipsItsHeader)
{
    ImagePtr image(new m3g::Image2D(120, 4, 4));
    // Twelve filler bytes stand before the 8 bytes of the single 4 x 4 level; 0xEE would show up
    // in the level if they were not skipped.
    std::vector<unsigned char> source(12, 0xEE);
    for (int i = 0; i < 8; ++i)
        source.push_back(static_cast<unsigned char>(i));
    ASSERT_TRUE(image->Commit(source.data(), false));
    EXPECT_EQ(0, std::memcmp(image->GetMipMapData(0), source.data() + 12, 8));
}

TEST(Image2DTest, RgbaCommitCopiesOrAdoptsTheSource)
{
    const unsigned char pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        ImagePtr image(new m3g::Image2D(100, 2, 1));
        ASSERT_TRUE(image->Commit(pixels, false));
        EXPECT_NE(pixels, image->GetMipMapData(0));
        EXPECT_EQ(0, std::memcmp(pixels, image->GetMipMapData(0), sizeof pixels));
    }
    {
        // The loader's path: no level-0 buffer, the pixel buffer handed over
        // and freed with the image.
        ImagePtr image(new m3g::Image2D());
        ASSERT_TRUE(image->Set(100, 2, 1, true));
        unsigned char* owned = new unsigned char[sizeof pixels];
        std::memcpy(owned, pixels, sizeof pixels);
        ASSERT_TRUE(image->Commit(owned, true));
        // Comparing the pointers proves adoption: the level is the very buffer passed in, so the
        // caller must neither free nor reuse it.
        EXPECT_EQ(owned, image->GetMipMapData(0));
    }
}

TEST(Image2DTest, PaletteCommitLooksColoursUpAndRefusesIndicesPastThePalette)
{
    midp::array<signed char> palette(6);
    // Two RGB entries. Bytes above 127 are stored as negative signed chars, 200 as -56, and must
    // come back as 200 in the unsigned level data.
    const signed char entries[] = {10, 20, 30, static_cast<signed char>(200), 0, 5};
    for (int i = 0; i < 6; ++i)
        palette[i] = entries[i];
    {
        ImagePtr image(new m3g::Image2D(99, 2, 1));
        const signed char indices[] = {1, 0};
        ASSERT_TRUE(image->Commit(palette, indices));
        const unsigned char expected[] = {200, 0, 5, 10, 20, 30};
        EXPECT_EQ(0, std::memcmp(expected, image->GetMipMapData(0), sizeof expected));
        EXPECT_FALSE(image->IsMutable());
    }
    {
        ImagePtr image(new m3g::Image2D(99, 2, 1));
        // Index 2 would need palette bytes 6 to 8 of an array of 6. The refusal leaves the image
        // mutable, so a valid Commit can still follow.
        const signed char indices[] = {0, 2};
        EXPECT_FALSE(image->Commit(palette, indices));
        EXPECT_TRUE(image->IsMutable());
    }
    {
        // The loader passes the flag that leaves level 0 unallocated.
        ImagePtr image(new m3g::Image2D());
        ASSERT_TRUE(image->Set(99, 1, 1, true));
        const signed char indices[] = {1};
        ASSERT_TRUE(image->Commit(palette, indices));
        // The looked-up colours are new data, so this Commit has to provide the level 0 buffer
        // that Set left out.
        EXPECT_EQ(200, image->GetMipMapData(0)[0]);
    }
}

TEST(Image2DTest, HandedOverSourceOfAnUncompressedFormatBecomesLevel0)
{
    const int codes[] = {96, 97, 98, 102, 103};
    for (int code : codes) {
        ImagePtr image(new m3g::Image2D());
        ASSERT_TRUE(image->Set(code, 2, 2, true));
        EXPECT_EQ(nullptr, image->GetMipMapData(0)) << code;
        // The size comes from format and sides, so it is available before level 0 has a buffer; a
        // caller can use it to allocate the source.
        const int size = image->GetMipMapDataSize(0);
        unsigned char* owned = new unsigned char[static_cast<size_t>(size)];
        std::memset(owned, 0x5A, static_cast<size_t>(size));
        ASSERT_TRUE(image->Commit(owned, true));
        EXPECT_EQ(owned, image->GetMipMapData(0)) << code;
    }
    // Without the hand-over the source is not read.
    ImagePtr image(new m3g::Image2D(97, 2, 2));
    const unsigned char pixels[4] = {1, 2, 3, 4};
    ASSERT_TRUE(image->Commit(pixels, false));
    EXPECT_EQ(0, image->GetMipMapData(0)[0]);
}

TEST(Image2DTest, CommitWithoutPixelsOrLevelsIsRefused)
{
    ImagePtr image(new m3g::Image2D(100, 2, 2));
    EXPECT_FALSE(image->Commit(nullptr, false));
    // After this the image still knows its size and format but has no level to write into, so even
    // valid pixels are refused.
    image->Discard();
    const unsigned char pixels[16] = {};
    EXPECT_FALSE(image->Commit(pixels, false));
    ImagePtr empty(new m3g::Image2D());
    EXPECT_FALSE(empty->Commit(pixels, false));
}

TEST(Image2DTest, DiscardFreesThePixelsAndKeepsTheDescription)
{
    ImagePtr image(new m3g::Image2D(124, 32, 32));
    image->Discard();
    EXPECT_FALSE(image->HasMipMapData());
    EXPECT_EQ(nullptr, image->GetMipMapData(0));
    EXPECT_EQ(6, image->GetNumMipMapLevels());
    EXPECT_EQ(124u, image->GetFormat());
    EXPECT_EQ(32, image->GetWidth());
}

TEST(Image2DTest, DuplicateCopiesTheDescriptionWithoutPixels)
{
    ImagePtr image(new m3g::Image2D(100, 8, 4));
    const std::vector<unsigned char> pixels(8 * 4 * 4, 7);
    image->Commit(pixels.data(), false);
    ImagePtr copy(static_cast<m3g::Image2D*>(image->Duplicate()));
    EXPECT_EQ(image->GetFormat(), copy->GetFormat());
    EXPECT_EQ(8, copy->GetWidth());
    EXPECT_EQ(4, copy->GetHeight());
    // The flag is copied from the original, which Commit made immutable, so the copy is immutable
    // although it has no pixels.
    EXPECT_FALSE(copy->IsMutable());
    EXPECT_EQ(32, copy->GetBitsPerPixel());
    EXPECT_FALSE(copy->HasMipMapData());
    EXPECT_EQ(0u, copy->GetPlatformData().m_TextureName);
    EXPECT_EQ(10, copy->GetM3GUniqueClassID());
}

// Stands in for a renderer and notes the texture names it is asked to release, instead of freeing
// anything.
class RecordingOwner : public m3g::Image2DPlatformDataOwner {
public:
    void DeleteImage2DPlatformData(m3g::Image2DPlatformData& data) override { released.push_back(data.m_TextureName); }
    std::vector<unsigned> released;
};

TEST(Image2DTest, DyingImageHandsItsTextureBackToItsRenderer)
{
    // Declared before the images so that it outlives them: they call it through a raw pointer
    // while being destroyed.
    RecordingOwner owner;
    {
        ImagePtr image(new m3g::Image2D(100, 2, 2));
        EXPECT_EQ(image.get(), image->GetPlatformData().m_Image);
        image->GetPlatformData().m_TextureName = 17;
        image->GetPlatformData().m_Renderer = &owner;
    }
    {
        ImagePtr untextured(new m3g::Image2D(100, 2, 2));
    }
    // One entry, not two: the image whose renderer was never set dies without telling any owner.
    EXPECT_EQ(std::vector<unsigned>{17}, owner.released);
}

}  // namespace
