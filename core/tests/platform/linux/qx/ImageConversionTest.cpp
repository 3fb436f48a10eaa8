#include "platform/linux/qx/ImageConversion.h"

#include <gtest/gtest.h>

#include "platform/linux/qx/GraphicsContextLinux.h"
#include "support/PngBuilder.h"

namespace {

// A w x h picture whose pixel (x, y) is (x, y, 7, 255), top row first.
std::vector<uint8_t> Gradient(int w, int h, uint8_t alpha = 255)
{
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
    auto at = [&](int x, int row) { return level + (row * 128 + x) * 4; };
    // The picture's bottom row (y = 29) is stored row 0; its top row is row 29.
    EXPECT_EQ(at(5, 0)[0], 5);
    EXPECT_EQ(at(5, 0)[1], 29);
    EXPECT_EQ(at(99, 29)[0], 99);
    EXPECT_EQ(at(99, 29)[1], 0);
    EXPECT_EQ(at(0, 0)[3], 255);
    // Everything outside the picture is zero.
    for (int row = 0; row < 32; ++row) {
        for (int x = 0; x < 128; ++x) {
            if (x >= 100 || row >= 30) {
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
    ASSERT_FALSE(good.empty());
    std::vector<uint8_t> flipped = good;
    flipped[40] ^= 0xFF;  // inside the first chunks: checksum or header breaks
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

TEST(ImageConversionTest, Utf16UsesSurrogatePairsBothWays)
{
    const qx::String s = {L'a', static_cast<wchar_t>(0x1F600), static_cast<wchar_t>(0xE9)};
    const std::u16string u = qx::StringToUTF16(s);
    EXPECT_EQ(u, (std::u16string{u'a', 0xD83D, 0xDE00, 0xE9}));
    EXPECT_EQ(qx::StringFromUTF16(u), s);
    const std::u16string lone = {0xD83D, u'x'};
    EXPECT_EQ(qx::StringFromUTF16(lone), (qx::String{static_cast<wchar_t>(0xD83D), L'x'}));
    EXPECT_TRUE(qx::StringToUTF16(qx::String()).empty());
}

TEST(GraphicsContextLinuxTest, AlphaContextMapsPointsByScaleFromTheTopLeft)
{
    boost::intrusive_ptr<m3g::Image2D> image(new m3g::Image2D(m3g::Image2D::ALPHA, 64, 64));
    std::memset(image->GetMipMapData(0), 0xAB, 64 * 64);
    auto context = qx::IGraphicsContext::Create(image, 2);
    ASSERT_TRUE(context);
    auto& cg = static_cast<qx::GraphicsContextLinux&>(*context);
    int column = 0, row = 0;
    ASSERT_TRUE(cg.MapPoint(10, 5, column, row));
    EXPECT_EQ(column, 20);
    EXPECT_EQ(row, 53);
    context->Clear();
    for (int i = 0; i < 64 * 64; ++i)
        ASSERT_EQ(image->GetMipMapData(0)[i], 0) << i;
    context->Reset();
    cg.FillRect(10, 5, 0.5f, 0.5f);  // one pixel at scale 2
    EXPECT_EQ(image->GetMipMapData(0)[53 * 64 + 20], 255);
    EXPECT_EQ(image->GetMipMapData(0)[53 * 64 + 21], 0);
}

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
    cg.SetFillColor(1.0f, 0.0f, 0.0f, 0.5f);
    cg.FillRect(0, 0, 1, 1);
    const unsigned char* p = rgba->GetMipMapData(0) + 7 * 8 * 4;  // top-left is the last stored row
    EXPECT_EQ(p[0], 128);
    EXPECT_EQ(p[3], 128);
}

}  // namespace
