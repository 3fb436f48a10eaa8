/*
 * Checks the way from PNG bytes to a texture: DecodePNG fills a PlatformImage, and ImageToImage2D
 * turns that into a power-of-two Image2D, stored bottom row first with premultiplied colours. The
 * chunk helpers write PNG data by hand, so a test can declare a size its data does not back while
 * the checksums stay good; support::BuildPng supplies the well-formed pictures. The remaining
 * tests cover the conversion between wide strings and UTF-16, and graphics contexts that draw
 * straight into an image's first mip level.
 */
#include "platform/linux/qx/ImageConversion.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/linux/qx/GraphicsContextLinux.h"
#include "support/Hex.h"
#include "support/PngBuilder.h"

namespace {

// Most significant byte first, as PNG integers are stored: 2049 (0x00000801) becomes 00 00 08 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    // The counter is signed so that it can fall to -8 and end the loop.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// The chunk checksum: CRC-32, reflected, polynomial 0xEDB88320.
uint32_t Crc32(const uint8_t* bytes, size_t count)
{
    // The all-ones start and the inversion at the end both belong to the checksum; without either
    // one a reader would reject the chunk.
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < count; ++i) {
        // The byte enters at the low end because the reflected form shifts right. In the loop
        // below, 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// One chunk as the format lays it out: length, type, data, CRC of type and
// data.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    // The length counts the data alone, not the type or the checksum.
    PutU32(out, static_cast<uint32_t>(data.size()));
    // An index, not a pointer: the inserts below may reallocate the vector.
    const size_t typeAt = out.size();
    // Takes exactly four characters, so type must hold at least that many; its terminating zero is
    // not written.
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // Starting at typeAt leaves the length field out of the checksum.
    PutU32(out, Crc32(out.data() + typeAt, out.size() - typeAt));
}

// Signature and an 8-bit RGBA header of the given size, then the data of one
// image chunk, whole and with a good checksum.
std::vector<uint8_t> HeaderAndData(uint32_t width, uint32_t height, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    std::vector<uint8_t> header;
    PutU32(header, width);
    PutU32(header, height);
    // Depth 8 and colour type 6, then zeros for compression, filter and interlace: with the two
    // sizes, the 13 bytes an IHDR must have.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutChunk(out, "IHDR", header);
    // The data goes in as given, even when it is far too short for the declared size; the refusal
    // test depends on that mismatch.
    PutChunk(out, "IDAT", data);
    PutChunk(out, "IEND", {});
    return out;
}

// A w x h picture whose pixel (x, y) is (x, y, 7, 255), top row first.
std::vector<uint8_t> Gradient(int w, int h, uint8_t alpha = 255)
{
    // Coordinates are cut to a byte, so positions can be told apart only up to 256 x 256.
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.insert(px.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, alpha});
    return px;
}

TEST(ImageConversionTest, PngBecomesUprightPowerOfTwoImageWithZeroPadding)
{
    const std::vector<uint8_t> png = support::BuildPng(100, 30, Gradient(100, 30));
    qx::PlatformImage picture;
    ASSERT_TRUE(qx::DecodePNG(png.data(), png.size(), picture));
    EXPECT_EQ(picture.width, 100);
    EXPECT_EQ(picture.height, 30);

    auto image = qx::ImageToImage2D(picture);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 128);
    EXPECT_EQ(image->GetHeight(), 32);
    EXPECT_EQ(image->GetFormat(), 0x8064u);
    const unsigned char* level = image->GetMipMapData(0);
    // The stride is the padded width of 128, not the picture's 100: pixel (5, 1) starts at byte
    // (128 + 5) * 4 = 532.
    auto at = [&](int x, int row) { return level + (row * 128 + x) * 4; };
    // The picture's bottom row (y = 29) is stored row 0; its top row is row 29.
    EXPECT_EQ(at(5, 0)[0], 5);
    EXPECT_EQ(at(5, 0)[1], 29);
    // The picture's top right corner, which has padding both beside it and in the next stored row.
    EXPECT_EQ(at(99, 29)[0], 99);
    EXPECT_EQ(at(99, 29)[1], 0);
    EXPECT_EQ(at(0, 0)[3], 255);
    // Everything outside the picture is zero.
    for (int row = 0; row < 32; ++row) {
        for (int x = 0; x < 128; ++x) {
            if (x >= 100 || row >= 30) {
                // The four bytes or-ed together give 0 only if each is 0, so the padding must be
                // transparent as well as black.
                ASSERT_EQ(at(x, row)[0] | at(x, row)[1] | at(x, row)[2] | at(x, row)[3], 0) << x << "," << row;
            }
        }
    }
}

TEST(ImageConversionTest, ColoursArePremultiplied)
{
    qx::PlatformImage picture;
    picture.width = 1;
    picture.height = 1;
    // Straight colour at about half alpha: 255 * 128 / 255 = 128, and 100 * 128 / 255 = 50.2,
    // stored as 50. Alpha itself stays 128.
    picture.rgba = {255, 100, 0, 128};
    auto image = qx::ImageToImage2D(picture);
    ASSERT_TRUE(image);
    const unsigned char* p = image->GetMipMapData(0);
    EXPECT_EQ(p[0], 128);
    EXPECT_EQ(p[1], 50);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 128);
}

TEST(ImageConversionTest, BadPngBytesAreRefused)
{
    const std::vector<uint8_t> good = support::BuildPng(4, 4, Gradient(4, 4));
    // With an empty result the fixed offsets below would lie past the end of the vector.
    ASSERT_FALSE(good.empty());
    std::vector<uint8_t> flipped = good;
    // The signature takes 8 bytes and the header chunk 25, so offset 40 is the last byte of the
    // second chunk's type.
    flipped[40] ^= 0xFF;  // inside the first chunks: checksum or header breaks
    // The cuts fall at nothing, inside the signature, right after it and halfway through the file.
    const std::vector<uint8_t> cases[] = {
        {},
        {0x89, 'P', 'N', 'G'},
        std::vector<uint8_t>(good.begin(), good.begin() + 8),
        std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
        flipped,
    };
    for (const auto& bytes : cases) {
        qx::PlatformImage picture;
        EXPECT_FALSE(qx::DecodePNG(bytes.data(), bytes.size(), picture)) << bytes.size() << " bytes";
    }
    EXPECT_FALSE(qx::ImageToImage2D(qx::PlatformImage()));
}

TEST(ImageConversionTest, HostilePngsAreRefusedBeforeTheirClaimsAreAllocated)
{
    // A deflate stream header and a stored block of four zero bytes.
    const std::vector<uint8_t> fewZeros = {0x78, 0x01, 0x01, 0x04, 0x00, 0xfb, 0xff, 0, 0, 0, 0};
    // 2049 is one past the limit of 2048. 2048 x 2048 keeps within it but would need 16 MiB of
    // pixels, while its stream holds four bytes, so the size check alone cannot refuse it.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        // 32768 x 32768 declared, the image chunk cut off at its type.
        {"header of a 4 GiB picture and no data",
         qx::testsupport::BytesFromHex("89504e470d0a1a0a0000000d4948445200008000000080000806000000c47ca37f00000001"
                                       "49444154")},
        // A text chunk claiming 2 GiB, cut short.
        {"text chunk claiming 2 GiB",
         qx::testsupport::BytesFromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4897fffffff"
                                       "7445587461006263")},
        {"picture wider than a texture", HeaderAndData(2049, 1, fewZeros)},
        {"picture taller than a texture", HeaderAndData(1, 2049, fewZeros)},
        {"largest texture from a few bytes", HeaderAndData(2048, 2048, fewZeros)},
    };
    for (const auto& c : cases) {
        qx::PlatformImage picture;
        EXPECT_FALSE(qx::DecodePNG(c.bytes.data(), c.bytes.size(), picture)) << c.what;
        EXPECT_TRUE(picture.rgba.empty()) << c.what;
        // Zero capacity, not just zero size, shows that no pixel buffer was reserved; a buffer
        // that was filled and then cleared would still have some.
        EXPECT_EQ(0u, picture.rgba.capacity()) << c.what;
    }
}

// The accepted side of the limit: a width of exactly 2048 decodes.
TEST(ImageConversionTest, LargestTextureSizedPngDecodes)
{
    const std::vector<uint8_t> png = support::BuildPng(2048, 1, std::vector<uint8_t>(2048 * 4, 0x5a));
    qx::PlatformImage picture;
    ASSERT_TRUE(qx::DecodePNG(png.data(), png.size(), picture));
    EXPECT_EQ(2048, picture.width);
    EXPECT_EQ(1, picture.height);
    EXPECT_EQ(0x5a, picture.rgba.back());
}

TEST(ImageConversionTest, Utf16UsesSurrogatePairsBothWays)
{
    const qx::String s = {L'a', static_cast<wchar_t>(0x1F600), static_cast<wchar_t>(0xE9)};
    const std::u16string u = qx::StringToUTF16(s);
    // 0x1F600 - 0x10000 = 0xF600; its top ten bits, 0x3D, give 0xD83D and its low ten, 0x200, give
    // 0xDE00. 0xE9 fits in one unit.
    EXPECT_EQ(u, (std::u16string{u'a', 0xD83D, 0xDE00, 0xE9}));
    EXPECT_EQ(qx::StringFromUTF16(u), s);
    // A high half with no low half after it is kept as a character of its own, and the x behind it
    // is not swallowed.
    const std::u16string lone = {0xD83D, u'x'};
    EXPECT_EQ(qx::StringFromUTF16(lone), (qx::String{static_cast<wchar_t>(0xD83D), L'x'}));
    EXPECT_TRUE(qx::StringToUTF16(qx::String()).empty());
}

TEST(GraphicsContextLinuxTest, AlphaContextMapsPointsByScaleFromTheTopLeft)
{
    boost::intrusive_ptr<m3g::Image2D> image(new m3g::Image2D(m3g::Image2D::ALPHA, 64, 64));
    // Non-zero everywhere, so that the loop after Clear proves every byte was written.
    std::memset(image->GetMipMapData(0), 0xAB, 64 * 64);
    auto context = qx::IGraphicsContext::Create(image, 2);
    ASSERT_TRUE(context);
    auto& cg = static_cast<qx::GraphicsContextLinux&>(*context);
    int column = 0, row = 0;
    ASSERT_TRUE(cg.MapPoint(10, 5, column, row));
    EXPECT_EQ(column, 20);
    // Point y = 5 at scale 2 is 10 rows below the top; with rows stored bottom first that is 64 -
    // 1 - 10 = 53.
    EXPECT_EQ(row, 53);
    context->Clear();
    for (int i = 0; i < 64 * 64; ++i)
        ASSERT_EQ(image->GetMipMapData(0)[i], 0) << i;
    context->Reset();
    cg.FillRect(10, 5, 0.5f, 0.5f);  // one pixel at scale 2
    EXPECT_EQ(image->GetMipMapData(0)[53 * 64 + 20], 255);
    // The neighbour on the right stays 0, so the fill does not spill past its single pixel.
    EXPECT_EQ(image->GetMipMapData(0)[53 * 64 + 21], 0);
}

// An RGB image, a null image and a scale of 0 each give a null context.
TEST(GraphicsContextLinuxTest, OnlyAlphaAndRgbaImagesTakeAContext)
{
    boost::intrusive_ptr<m3g::Image2D> rgb(new m3g::Image2D(m3g::Image2D::RGB, 8, 8));
    boost::intrusive_ptr<m3g::Image2D> rgba(new m3g::Image2D(m3g::Image2D::RGBA, 8, 8));
    EXPECT_FALSE(qx::IGraphicsContext::Create(rgb, 1));
    EXPECT_FALSE(qx::IGraphicsContext::Create(boost::intrusive_ptr<m3g::Image2D>(), 1));
    EXPECT_FALSE(qx::IGraphicsContext::Create(rgba, 0));
    auto context = qx::IGraphicsContext::Create(rgba, 1);
    ASSERT_TRUE(context);
    auto& cg = static_cast<qx::GraphicsContextLinux&>(*context);
    // Drawn colour is premultiplied too: 1.0 * 0.5 * 255 = 127.5, stored as 128 in both red and
    // alpha.
    cg.SetFillColor(1.0f, 0.0f, 0.0f, 0.5f);
    cg.FillRect(0, 0, 1, 1);
    const unsigned char* p = rgba->GetMipMapData(0) + 7 * 8 * 4;  // top-left is the last stored row
    EXPECT_EQ(p[0], 128);
    EXPECT_EQ(p[3], 128);
}

}  // namespace
