#include "qx/ui/DefaultDecorator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "WidgetTestKit.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"

namespace {

using qx::ui::DefaultDecorator;
using qx::ui::Slider;
using widgettest::Rect;

constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kDarkGray = 0x404040FF;

// A slider 40 wide at (10, 10) of the given height, range and value.
struct Shape {
    int height;
    float minimum;
    float maximum;
    float value;
};

boost::shared_ptr<Slider> MakeSlider(const Shape& shape)
{
    auto slider = boost::make_shared<Slider>(L"s", shape.minimum, shape.maximum);
    slider->bounds = Rect(10, 10, 40, shape.height);
    slider->SetValue(shape.value);
    return slider;
}

TEST(DefaultDecorator, IsAWhiteTrackWithAKnobFortyByThirty)
{
    const DefaultDecorator decorator;
    EXPECT_EQ(decorator.trackColor, qx::Color::WHITE);
    EXPECT_EQ(decorator.knobBorderColor, qx::Color::DARK_GRAY);
    EXPECT_EQ(decorator.knobWidth, 40);
    EXPECT_EQ(decorator.knobHeight, 30);
}

TEST(DefaultDecorator, MapsAPointToAValueAlongTheTravel)
{
    struct Case {
        const char* name;
        qx::BaseRectangle<int> bounds;
        float minimum;
        float maximum;
        int y;
        float value;
    };
    const Case cases[] = {
        {"top of the travel", Rect(0, 0, 40, 230), 0, 1, 15, 1.0f},
        {"bottom of the travel", Rect(0, 0, 40, 230), 0, 1, 215, 0.0f},
        {"middle", Rect(0, 0, 40, 230), 0, 1, 115, 0.5f},
        {"above the travel (clamped later by the slider)", Rect(0, 0, 40, 230), 0, 1, 0, 1.075f},
        {"an origin and a reversed range", Rect(7, 100, 40, 130), 10, -10, 165, 0.0f},
    };
    DefaultDecorator decorator;
    for (const Case& c : cases) {
        Slider slider(L"s", c.minimum, c.maximum);
        slider.bounds = c.bounds;
        EXPECT_FLOAT_EQ(decorator.SliderPointToValue(slider, 999, c.y), c.value) << c.name;
    }
}

// A slider no taller than its knob has no travel: every point selects the
// value the slider has (no division by zero), and an empty range gives
// that one value.
TEST(DefaultDecorator, WithoutTravelOrRangeEveryPointGivesASoundValue)
{
    struct Case {
        const char* name;
        Shape shape;
        float expected;
    };
    const Case cases[] = {
        {"as high as the knob", {30, 0, 1, 0.25f}, 0.25f},
        {"lower than the knob", {20, 0, 1, 0.75f}, 0.75f},
        {"as high as the knob, empty range", {30, 4, 4, 4}, 4},
        {"empty range with travel", {230, 4, 4, 4}, 4},
    };
    DefaultDecorator decorator;
    for (const Case& c : cases) {
        const boost::shared_ptr<Slider> slider = MakeSlider(c.shape);
        for (int y : {-1000, 0, 15, 29, 1000}) {
            const float v = decorator.SliderPointToValue(*slider, 0, y);
            EXPECT_TRUE(std::isfinite(v)) << c.name << ", y " << y;
            EXPECT_EQ(v, c.expected) << c.name << ", y " << y;
        }
    }
}

// Real pixels: the track is a line down the middle, the knob a filled
// rectangle in the track colour outlined in dark grey, the maximum at the
// top.
TEST(DefaultDecorator, DrawsTheTrackAndTheKnobWhereTheValueSays)
{
    struct Case {
        const char* name;
        Shape shape;
        int knobTop;
    };
    const Case cases[] = {
        {"half way", {230, 0, 1, 0.5f}, 110},
        {"the maximum is at the top", {230, 0, 1, 1}, 10},
        {"the minimum is at the bottom", {230, 0, 1, 0}, 210},
        {"a reversed range", {230, 1, 0, 0.75f}, 160},
        // Without travel or range the knob rests at the top: no division
        // by zero puts it nowhere.
        {"as high as the knob", {30, 0, 1, 0.5f}, 10},
        {"lower than the knob", {20, 0, 1, 0.5f}, 10},
        {"an empty range", {230, 3, 3, 3}, 10},
        {"a value that is no number", {230, 0, 1, std::nanf("")}, 10},
    };
    auto target = support::GLRendererTarget::Create(64, 256);
    ASSERT_TRUE(target) << "no headless GL context";
    for (const Case& c : cases) {
        const boost::shared_ptr<Slider> slider = MakeSlider(c.shape);
        support::DrawSpriteLayer(*target, [&](qx::SpriteGraphics& graphics) { slider->OnDraw(graphics); });
        const int top = c.knobTop;
        const std::string name = c.name;
        std::vector<support::PixelExpectation> points = {
            {"knob, inside", 20, top + 15, kWhite},
            {"knob, left edge", 10, top + 15, kDarkGray},
            {"knob, right edge", 50, top + 15, kDarkGray},
            {"knob, top edge", 20, top, kDarkGray},
            {"knob, bottom edge", 20, top + 30, kDarkGray},
            {"above the knob", 20, top - 1, kBlack},
            {"below the knob", 20, top + 31, kBlack},
            {"left of the slider", 5, top + 15, kBlack},
        };
        if (c.shape.height > 60) {
            // The track runs down the middle (x = 10 + 40 / 2) over the
            // whole height, outside the knob too.
            const int outside = top > 100 ? 20 : 225;
            points.push_back({"track, outside the knob", 30, outside, kWhite});
            points.push_back({"beside the track", 32, outside, kBlack});
        }
        SCOPED_TRACE(name);
        support::ExpectPixels(*target, points);
    }
}

}  // namespace
