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

// A picture drawn larger than its pixels repeats each of its rows over
// several frame rows: every repeat of an opaque row must be that row, and a
// row with translucent or clear pixels must still blend over what lies
// under each repeat.
TEST(ViewCompositorTest, ARowRepeatedByTheScaleComesOutAsTheRowItRepeats)
{
    constexpr uint32_t kHalfRedOverBlue = 0x80007FFFu;
    auto picture = boost::make_shared<qx::ViewPicture>();
    picture->pixelWidth = 2;
    picture->pixelHeight = 2;
    picture->widthPoints = 2;
    picture->heightPoints = 2;
    picture->centerX = 3;
    picture->centerY = 3;
    // Bottom row first: half-covering red (premultiplied), clear; then the
    // top row, opaque red and green.
    picture->rgbaBottomUp = {128, 0, 0, 128, 0, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255};
    const struct {
        float degrees;
        // The colour of each 3 x 3 pixel cell of the picture's box, top
        // row of cells first.
        uint32_t cells[2][2];
    } cases[] = {
        {0.0f, {{kRed, kGreen}, {kHalfRedOverBlue, kBlue}}},
        {90.0f, {{kHalfRedOverBlue, kRed}, {kBlue, kGreen}}},
    };
    for (const auto& c : cases) {
        picture->degrees = c.degrees;
        TestFrame frame(16, 16, kBlue);
        qx::ViewCompositor::CompositePicture(*picture, frame.width, frame.height, 3.0f, frame.rgba);
        // Points 2 to 4 are pixels 6 to 11.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool inside = x >= 6 && x < 12 && y >= 6 && y < 12;
                const uint32_t expected = inside ? c.cells[(y - 6) / 3][(x - 6) / 3] : kBlue;
                EXPECT_EQ(frame.At(x, y), expected) << c.degrees << " at " << x << ", " << y;
            }
    }
}

// A view wholly beside the frame on one side, though level with it on the
// other, touches no pixel.
TEST(ViewCompositorTest, APictureBesideTheFrameLeavesItAlone)
{
    const struct {
        float cx, cy, degrees;
    } cases[] = {{-10, 5, 0}, {20, 5, 0}, {5, -10, 0}, {5, 20, 0}, {-10, 5, 90}, {5, 20, 90}};
    for (const auto& c : cases) {
        TestFrame frame(10, 10, kBlack);
        const std::vector<uint8_t> before = frame.rgba;
        qx::ViewCompositor::CompositePicture(*Marked(c.cx, c.cy, c.degrees), frame.width, frame.height, 1.0f,
                                             frame.rgba);
        EXPECT_EQ(frame.rgba, before) << c.cx << ", " << c.cy << " at " << c.degrees;
    }
}
