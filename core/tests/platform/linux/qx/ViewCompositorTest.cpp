#include "platform/linux/qx/ViewCompositor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include <boost/make_shared.hpp>

namespace {

// A frame of the upright screen, filled with one colour, bottom row first.
struct TestFrame {
    int width, height;
    std::vector<uint8_t> rgba;
    TestFrame(int w, int h, uint32_t colour) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4)
    {
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = static_cast<uint8_t>(colour >> 24);
            rgba[i + 1] = static_cast<uint8_t>(colour >> 16);
            rgba[i + 2] = static_cast<uint8_t>(colour >> 8);
            rgba[i + 3] = static_cast<uint8_t>(colour);
        }
    }
    // 0xRRGGBBAA at (x, y), y from the top.
    uint32_t At(int x, int y) const
    {
        const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
};

constexpr uint32_t kBlack = 0x000000FFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr uint32_t kBlue = 0x0000FFFFu;

// A 4 x 2 point picture at one pixel a point: its top row red, its bottom
// row green, except its top-left pixel, blue.
boost::shared_ptr<qx::ViewPicture> Marked(float cx, float cy, float degrees)
{
    auto picture = boost::make_shared<qx::ViewPicture>();
    picture->pixelWidth = 4;
    picture->pixelHeight = 2;
    picture->widthPoints = 4;
    picture->heightPoints = 2;
    picture->centerX = cx;
    picture->centerY = cy;
    picture->degrees = degrees;
    const uint32_t rows[2][4] = {{kGreen, kGreen, kGreen, kGreen}, {kBlue, kRed, kRed, kRed}};  // bottom first
    for (const auto& row : rows)
        for (uint32_t c : row)
            for (int shift : {24, 16, 8, 0})
                picture->rgbaBottomUp.push_back(static_cast<uint8_t>(c >> shift));
    return picture;
}

// The positioning rule turns a field a quarter each way; the picture must
// land on the very pixels the turn puts it on, its top-left corner first.
TEST(ViewCompositorTest, APictureLandsTurnedAboutItsCentre)
{
    const struct {
        float degrees;
        int blueX, blueY;  // the picture's top-left pixel on the frame
        int redX, redY;    // its top-right pixel
        int greenX, greenY;
    } cases[] = {
        {0.0f, 3, 4, 6, 4, 3, 5},
        {90.0f, 5, 3, 5, 6, 4, 3},
        {-90.0f, 4, 6, 4, 3, 5, 6},
    };
    for (const auto& c : cases) {
        TestFrame frame(10, 10, kBlack);
        qx::ViewCompositor::CompositePicture(*Marked(5.0f, 5.0f, c.degrees), frame.width, frame.height, 1.0f,
                                             frame.rgba);
        EXPECT_EQ(frame.At(c.blueX, c.blueY), kBlue) << c.degrees;
        EXPECT_EQ(frame.At(c.redX, c.redY), kRed) << c.degrees;
        EXPECT_EQ(frame.At(c.greenX, c.greenY), kGreen) << c.degrees;
        EXPECT_EQ(frame.At(0, 0), kBlack) << c.degrees;
        EXPECT_EQ(frame.At(9, 9), kBlack) << c.degrees;
        int covered = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                covered += frame.At(x, y) != kBlack;
        EXPECT_EQ(covered, 8) << c.degrees;
    }
}

TEST(ViewCompositorTest, PixelsPerPointScaleThePlacementAndTranslucentPixelsBlendOver)
{
    auto picture = boost::make_shared<qx::ViewPicture>();
    picture->pixelWidth = 1;
    picture->pixelHeight = 1;
    picture->widthPoints = 2;
    picture->heightPoints = 2;
    picture->centerX = 2;
    picture->centerY = 2;
    // Half-covering red, premultiplied.
    picture->rgbaBottomUp = {128, 0, 0, 128};
    TestFrame frame(8, 8, 0x0000FFFFu);
    qx::ViewCompositor::CompositePicture(*picture, 8, 8, 2.0f, frame.rgba);
    // Points 1 to 3 are pixels 2 to 6.
    EXPECT_EQ(frame.At(2, 2), 0x80007FFFu);
    EXPECT_EQ(frame.At(5, 5), 0x80007FFFu);
    EXPECT_EQ(frame.At(1, 1), kBlue);
    EXPECT_EQ(frame.At(6, 6), kBlue);
}

TEST(ViewCompositorTest, PicturesLieBackToFrontAndAShownViewKeepsItsPlace)
{
    qx::ViewCompositor compositor;
    int back = 0, front = 0;
    auto red = Marked(5, 5, 0);
    auto blue = boost::make_shared<qx::ViewPicture>(*red);
    for (size_t i = 0; i < blue->rgbaBottomUp.size(); i += 4) {
        blue->rgbaBottomUp[i] = 0;
        blue->rgbaBottomUp[i + 1] = 0;
        blue->rgbaBottomUp[i + 2] = 255;
    }
    compositor.Show(&back, red);
    compositor.Show(&front, blue);
    compositor.Show(&back, red);  // a new look, in the same place
    TestFrame frame(10, 10, kBlack);
    compositor.Composite(10, 10, 1.0f, frame.rgba);
    EXPECT_EQ(frame.At(5, 4), kBlue);
    compositor.Hide(&front);
    TestFrame again(10, 10, kBlack);
    compositor.Composite(10, 10, 1.0f, again.rgba);
    EXPECT_EQ(again.At(5, 4), kRed);
    compositor.Hide(&back);
    EXPECT_TRUE(compositor.IsEmpty());
}

TEST(ViewCompositorTest, MalformedPicturesAndFramesAreLeftAlone)
{
    qx::ViewCompositor compositor;
    int view = 0;
    auto shortPixels = Marked(5, 5, 0);
    shortPixels->rgbaBottomUp.pop_back();
    auto noSize = Marked(5, 5, 0);
    noSize->widthPoints = 0;
    auto notANumber = Marked(5, 5, 0);
    notANumber->centerX = std::numeric_limits<float>::quiet_NaN();
    for (const auto& bad : {shortPixels, noSize, notANumber}) {
        compositor.Show(&view, bad);
        EXPECT_TRUE(compositor.IsEmpty());
    }
    compositor.Show(&view, boost::shared_ptr<qx::ViewPicture>());
    EXPECT_TRUE(compositor.IsEmpty());

    compositor.Show(&view, Marked(5, 5, 0));
    std::vector<uint8_t> wrongSize(7);
    compositor.Composite(10, 10, 1.0f, wrongSize);
    EXPECT_EQ(wrongSize, std::vector<uint8_t>(7));
    TestFrame frame(10, 10, kBlack);
    compositor.Composite(10, 10, 0.0f, frame.rgba);
    EXPECT_EQ(frame.At(5, 4), kBlack);
}

TEST(ViewCompositorTest, AScreenPointFindsItsPlaceOnATurnedView)
{
    const auto picture = Marked(5.0f, 5.0f, 90.0f);
    float x = -1, y = -1;
    // The blue corner's pixel centre (5.5, 3.5) is the view's (0.5, 0.5).
    ASSERT_TRUE(picture->ToViewPoint(5.5f, 3.5f, x, y));
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    EXPECT_FALSE(picture->ToViewPoint(3.5f, 3.5f, x, y));
}

}  // namespace
