// Compositing coverage with the fill colour; the context's mapping, clearing
// and filling are tested beside the image conversion.

#include "platform/linux/qx/GraphicsContextLinux.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

struct Surface {
    explicit Surface(int format, int side = 4) : image(new m3g::Image2D(format, side, side))
    {
        context = qx::IGraphicsContext::Create(image, 1);
        EXPECT_TRUE(context);
        context->Clear();
    }
    qx::GraphicsContextLinux& Cg() { return static_cast<qx::GraphicsContextLinux&>(*context); }
    // The pixel in column x, row y from the top.
    unsigned char* At(int x, int y)
    {
        const int bytes = image->GetFormatCode() == m3g::Image2D::RGBA ? 4 : 1;
        return image->GetMipMapData(0) + ((image->GetHeight() - 1 - y) * image->GetWidth() + x) * bytes;
    }

    boost::intrusive_ptr<m3g::Image2D> image;
    boost::shared_ptr<qx::IGraphicsContext> context;
};

TEST(GraphicsContextLinuxTest, AlphaPageTakesCoverageOverWhatItHolds)
{
    struct Case {
        int held;
        int coverage;
        float fillAlpha;
        int expected;  // round(255 (c + a (1 - c))), c = coverage x fill alpha
    };
    const Case cases[] = {
        {0, 255, 1.0f, 255}, {0, 128, 1.0f, 128}, {128, 128, 1.0f, 192}, {255, 10, 1.0f, 255},
        {0, 255, 0.5f, 128}, {100, 0, 1.0f, 100}, {64, 255, 0.0f, 64},
    };
    for (const Case& c : cases) {
        Surface s(m3g::Image2D::ALPHA);
        *s.At(1, 2) = static_cast<unsigned char>(c.held);
        s.Cg().SetFillColor(1.0f, 1.0f, 1.0f, c.fillAlpha);
        const unsigned char coverage = static_cast<unsigned char>(c.coverage);
        s.Cg().BlendCoverage(&coverage, 1, 1, 1, 1, 2);
        EXPECT_EQ(*s.At(1, 2), c.expected) << c.held << " " << c.coverage << " " << c.fillAlpha;
    }
}

TEST(GraphicsContextLinuxTest, RgbaTakesThePremultipliedFillColourOver)
{
    Surface s(m3g::Image2D::RGBA);
    // A half-transparent blue already there, premultiplied.
    unsigned char* p = s.At(0, 0);
    p[0] = 0;
    p[1] = 0;
    p[2] = 128;
    p[3] = 128;
    s.Cg().SetFillColor(1.0f, 0.5f, 0.0f, 0.5f);
    const unsigned char full[2] = {255, 255};
    s.Cg().BlendCoverage(full, 2, 1, 2, 0, 0);
    // Over nothing: the colour times its alpha.
    const unsigned char* fresh = s.At(1, 0);
    EXPECT_EQ(fresh[0], 128);
    EXPECT_EQ(fresh[1], 64);
    EXPECT_EQ(fresh[2], 0);
    EXPECT_EQ(fresh[3], 128);
    // Over the blue: source + destination x (1 - 0.5).
    EXPECT_EQ(p[0], 128);
    EXPECT_EQ(p[1], 64);
    EXPECT_EQ(p[2], 64);
    EXPECT_EQ(p[3], 192);
}

TEST(GraphicsContextLinuxTest, CoverageRowsFollowThePitchAndGoTopFirst)
{
    Surface s(m3g::Image2D::ALPHA);
    s.context->Reset();
    // Two rows of two, each row padded to three bytes.
    const unsigned char coverage[6] = {10, 20, 99, 30, 40, 99};
    s.Cg().BlendCoverage(coverage, 2, 2, 3, 1, 1);
    EXPECT_EQ(*s.At(1, 1), 10);
    EXPECT_EQ(*s.At(2, 1), 20);
    EXPECT_EQ(*s.At(1, 2), 30);
    EXPECT_EQ(*s.At(2, 2), 40);
    EXPECT_EQ(*s.At(3, 1), 0);
    EXPECT_EQ(*s.At(0, 1), 0);
}

TEST(GraphicsContextLinuxTest, CoverageOutsideTheImageIsSkipped)
{
    Surface s(m3g::Image2D::ALPHA);
    s.context->Reset();
    const std::vector<unsigned char> coverage(6 * 6, 200);
    // Hanging over each edge and corner, and wholly outside.
    const int places[][2] = {{-3, -3}, {1, -4}, {-4, 1}, {2, 2}, {-6, 0}, {4, 0}, {0, 4}, {-2147483647, 2147483000}};
    for (const auto& place : places)
        s.Cg().BlendCoverage(coverage.data(), 6, 6, 6, place[0], place[1]);
    EXPECT_EQ(*s.At(0, 0), 200);  // only by (-3, -3)
    EXPECT_EQ(*s.At(3, 3), 200);  // only by (2, 2)
    EXPECT_EQ(*s.At(3, 0), 200);  // only by (1, -4)
    // By (-3, -3), (1, -4) and (-4, 1) in turn: 200, then 200 + 200 x 55 /
    // 255 = 243, then 200 + 243 x 55 / 255 = 252.
    EXPECT_EQ(*s.At(1, 1), 252);
    // Nothing to composite.
    Surface t(m3g::Image2D::ALPHA);
    t.context->Reset();
    t.Cg().BlendCoverage(nullptr, 2, 2, 2, 0, 0);
    t.Cg().BlendCoverage(coverage.data(), 0, 2, 2, 0, 0);
    t.Cg().BlendCoverage(coverage.data(), 2, -1, 2, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(*t.At(x, y), 0) << x << ", " << y;
}

}  // namespace
