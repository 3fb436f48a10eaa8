/*
 * Checks a full-screen fade quad first by its numbers and then by its pixels. The table of alphas
 * pins down the clamping, the refusal of NaN and the opacity derived from the stored alpha. The
 * pixel test draws the quad over white in an off-screen target and samples it through Near, which
 * allows for small rounding differences. Only that test needs a headless GL context.
 */
#include "zarn/cameras/FadeQuadLayer.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "qx/Color.h"
#include "qx/EngineEvents.h"
#include "qx/Event.h"
#include "qx/Orientation.h"
#include "qx/SpriteGraphics.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"

namespace zarn {
namespace cameras {
namespace {

TEST(FadeQuadLayerTest, StartsAsClearBlackAlphaBlending)
{
    FadeQuadLayer layer;
    EXPECT_FLOAT_EQ(0.0f, layer.GetAlpha());
    EXPECT_EQ(64, layer.GetBlending());
    EXPECT_EQ(0, layer.GetDrawnOpacity());
    EXPECT_FALSE(layer.OnEvent(qx::Event(qx::kLayerInsertEventId)));
}

// The alpha stays within 0 and 255; the quad is drawn at (alpha / 255)^2,
// so it clears faster than linearly.
TEST(FadeQuadLayerTest, KeepsItsAlphaInRangeAndSquaresItWhenDrawn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The opacity is alpha * alpha / 255 with the fraction dropped: 205 gives 42025 / 255 = 164.8,
    // kept as 164, and 127.5 gives 63.75, kept as 63.
    const struct {
        const char* name;
        float alpha;
        float kept;
        int opacity;
    } cases[] = {
        {"opaque", 255.0f, 255.0f, 255}, {"half", 127.5f, 127.5f, 63},   {"205", 205.0f, 205.0f, 164},
        {"clear", 0.0f, 0.0f, 0},        {"above 255", 400.0f, 255.0f, 255}, {"below 0", -3.0f, 0.0f, 0},
        {"infinity", inf, 255.0f, 255},  {"NaN refused", nan, 100.0f, 39},
    };
    for (const auto& c : cases) {
        FadeQuadLayer layer;
        // A value of 100 goes in first, so a refused NaN shows up as 100 (opacity 39) and not as
        // the initial 0.
        layer.SetAlpha(100.0f);
        layer.SetAlpha(c.alpha);
        EXPECT_FLOAT_EQ(c.kept, layer.GetAlpha()) << c.name;
        EXPECT_EQ(c.opacity, layer.GetDrawnOpacity()) << c.name;
    }
}

// Red, green and blue within 2; the frame buffer's own alpha is blended
// too and says nothing about what the player sees.
bool Near(uint32_t expected, uint32_t actual)
{
    for (int shift = 8; shift < 32; shift += 8) {
        // Signed values, since an unsigned difference would wrap when the actual channel is the
        // brighter one.
        const int e = static_cast<int>((expected >> shift) & 0xFFu);
        const int a = static_cast<int>((actual >> shift) & 0xFFu);
        if (std::abs(e - a) > 2)
            return false;
    }
    return true;
}

// Drawn over a white screen, the quad darkens every pixel by its drawn
// opacity in its own colour.
TEST(FadeQuadLayerTest, DarkensTheWholeScreenByItsOpacity)
{
    const int width = 32;
    const int height = 24;
    // Opacity 63 leaves 255 * (1 - 63 / 255) = 192 of each white channel, which is 0xC0.
    const struct {
        const char* name;
        float alpha;
        uint8_t red;
        uint32_t expected;  // 0xRRGGBBAA
    } cases[] = {
        {"clear", 0.0f, 0, 0xFFFFFFFF},
        {"black", 255.0f, 0, 0x000000FF},
        {"half alpha draws a quarter", 127.5f, 0, 0xC0C0C0FF},
        {"red quad", 255.0f, 255, 0xFF0000FF},
    };
    for (const auto& c : cases) {
        auto target = support::GLRendererTarget::Create(width, height);
        ASSERT_TRUE(target) << "no headless GL context";
        FadeQuadLayer quad;
        quad.SetOrientation(boost::make_shared<qx::Orientation>(width, height, 0));
        quad.SetColor(c.red, 0, 0);
        quad.SetAlpha(c.alpha);
        // The white fill must come before the quad, or it would paint over the darkening.
        support::DrawSpriteLayer(*target, [&](qx::SpriteGraphics& graphics) {
            graphics.SetColor(qx::Color::WHITE);
            graphics.FillRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
            quad.OnDraw(graphics);
        });
        // Opposite corners catch a quad that is too small or shifted; 31 and 23 are the last
        // column and row.
        const struct {
            const char* where;
            int x;
            int y;
        } points[] = {{"top-left", 0, 0}, {"centre", width / 2, height / 2}, {"bottom-right", width - 1, height - 1}};
        for (const auto& p : points) {
            const uint32_t pixel = target->PixelAt(p.x, p.y);
            EXPECT_TRUE(Near(c.expected, pixel)) << c.name << " at " << p.where << ": " << std::hex << pixel;
        }
    }
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
