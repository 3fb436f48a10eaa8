#include "platform/linux/qx/HeadlessHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 3 x 2 picture, top row first, each pixel's red byte its label:
//   1 2 3
//   4 5 6
std::vector<uint8_t> Picture()
{
    std::vector<uint8_t> rgba;
    for (uint8_t label = 1; label <= 6; ++label) {
        const uint8_t pixel[] = {label, 0, 0, 255};
        rgba.insert(rgba.end(), pixel, pixel + 4);
    }
    return rgba;
}

std::vector<int> Labels(const std::vector<uint8_t>& rgba)
{
    std::vector<int> labels;
    for (size_t i = 0; i < rgba.size(); i += 4)
        labels.push_back(rgba[i]);
    return labels;
}

TEST(HeadlessHostTest, TurnFrameShowsTheScreenAsThePlayerHoldsIt)
{
    const struct {
        int degrees;
        int width, height;
        std::vector<int> labels;
    } cases[] = {
        {0, 3, 2, {1, 2, 3, 4, 5, 6}},
        {90, 2, 3, {3, 6, 2, 5, 1, 4}},    // the device's top edge on the left
        {-90, 2, 3, {4, 1, 5, 2, 6, 3}},   // and on the right
        {270, 2, 3, {4, 1, 5, 2, 6, 3}},
        {180, 3, 2, {6, 5, 4, 3, 2, 1}},
        {45, 3, 2, {1, 2, 3, 4, 5, 6}},    // not a screen position: as it is
    };
    for (const auto& c : cases) {
        int width = 0, height = 0;
        const std::vector<uint8_t> turned = qx::TurnFrame(3, 2, Picture(), c.degrees, width, height);
        EXPECT_EQ(c.width, width) << c.degrees;
        EXPECT_EQ(c.height, height) << c.degrees;
        EXPECT_EQ(c.labels, Labels(turned)) << c.degrees;
    }
}

TEST(HeadlessHostTest, TurnFrameLeavesAPictureOfTheWrongSizeAlone)
{
    int width = 0, height = 0;
    std::vector<uint8_t> shortPicture(5 * 4);
    EXPECT_EQ(shortPicture, qx::TurnFrame(3, 2, shortPicture, 90, width, height));
    EXPECT_EQ(3, width);
    EXPECT_EQ(2, height);
}

}  // namespace
