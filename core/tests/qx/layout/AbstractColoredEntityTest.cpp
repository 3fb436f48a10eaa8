// Colours of drawing entities: the base colour's channels, the drawing
// colour made of base colour, tint and fade factor, and what a copy keeps.

#include "qx/layout/AbstractColoredEntity.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <boost/make_shared.hpp>

#include "LayoutTestKit.h"
#include "qx/layout/FillRect.h"
#include "support/Captured.h"

namespace {

using qx::Color;
using qx::layout::FillRect;

// SetRGB must leave the alpha of 128 alone and SetAlpha the three colours, whereas SetColor
// replaces all four channels.
TEST(AbstractColoredEntity, ChannelSettersKeepTheOtherChannels)
{
    FillRect fill;
    fill.SetColor(Color(1, 2, 3, 128));
    fill.SetRGB(10, 20, 30);
    EXPECT_EQ(fill.color, Color(10, 20, 30, 128));
    fill.SetAlpha(0);
    EXPECT_EQ(fill.color, Color(10, 20, 30, 0));
    fill.SetColor(Color::RED);
    EXPECT_EQ(fill.color, Color::RED);
}

TEST(AbstractColoredEntity, DrawingColourIsBaseTimesTintWithTheAlphaFaded)
{
    struct Case {
        const char* name;
        Color base;
        Color tint;
        float factor;
        Color drawn;
    };
    // Alpha is the base alpha times the fade factor, cut to a whole number: 255 * 0.5 = 127.5
    // gives 127. In the channel case the blue is 50 * 255 / 255 = 50, and the alpha stays at the
    // base's 200.
    const Case cases[] = {
        {"white, untinted, unfaded", Color::WHITE, Color::WHITE, 1.0f, Color::WHITE},
        {"faded by half: 127", Color::WHITE, Color::WHITE, 0.5f, Color(255, 255, 255, 127)},
        {"the tint's alpha plays no part", Color::WHITE, Color(128, 255, 255, 0), 1.0f, Color(128, 255, 255, 255)},
        // 200 * 100 = 20000, * (1/255 as a float) = 78.43: 78.
        {"channels multiply and truncate", Color(200, 100, 50, 200), Color(100, 200, 255, 255), 1.0f,
         Color(78, 78, 50, 200)},
        {"faded out", Color(9, 9, 9, 255), Color::WHITE, 0.0f, Color(9, 9, 9, 0)},
    };
    for (const Case& c : cases) {
        FillRect fill;
        fill.SetColor(c.base);
        // Tint and factor are plain fields, and GetColor works out the product when it is called,
        // so nothing has to be refreshed after writing them.
        fill.modulationColor = c.tint;
        fill.alphaFactor = c.factor;
        EXPECT_EQ(fill.GetColor().GetARGB(), c.drawn.GetARGB()) << c.name;
    }
}

TEST(AbstractColoredEntity, TheFadeFactorIsKeptBetweenZeroAndOne)
{
    struct Case {
        const char* name;
        float factor;
        float kept;
        int alpha;
    };
    // Without the limit a factor of 3 would make 200 * 3 = 600, which wraps to 88 in a byte.
    // Inside the range the factor is used as it is: 200 * 0.25 = 50.
    const Case cases[] = {
        {"above one: one, not a wrapped alpha", 3.0f, 1.0f, 200},
        {"just above one", 1.004f, 1.0f, 200},
        {"below zero: zero", -0.5f, 0.0f, 0},
        {"infinity: one", std::numeric_limits<float>::infinity(), 1.0f, 200},
        {"inside: as given", 0.25f, 0.25f, 50},
    };
    for (const Case& c : cases) {
        FillRect fill;
        fill.SetColor(Color(255, 255, 255, 200));
        fill.SetAlphaFactor(c.factor);
        EXPECT_EQ(fill.alphaFactor, c.kept) << c.name;
        uint8_t a, r, g, b;
        fill.GetColor().GetARGB(a, r, g, b);
        EXPECT_EQ(a, c.alpha) << c.name;

        // Written past the setter, the drawing colour keeps it in range too.
        fill.alphaFactor = c.factor;
        fill.GetColor().GetARGB(a, r, g, b);
        EXPECT_EQ(a, c.alpha) << c.name << ", written directly";
    }
}

TEST(AbstractColoredEntity, ANaNFadeFactorIsRefusedWithALogLine)
{
    FillRect fill;
    // A valid factor goes in first, so that the check can tell a refused call, which leaves 0.5,
    // from one that falls back to 0 or 1.
    fill.SetAlphaFactor(0.5f);
    const layouttest::LayoutChannelOn on;
    const std::string log =
        qx::testsupport::CapturedStderr([&] { fill.SetAlphaFactor(std::numeric_limits<float>::quiet_NaN()); });
    EXPECT_NE(log.find("SetAlphaFactor: refused"), std::string::npos) << log;
    EXPECT_EQ(fill.alphaFactor, 0.5f);

    // NaN written directly draws nothing rather than an undefined alpha.
    fill.alphaFactor = std::numeric_limits<float>::quiet_NaN();
    // Alpha is the top byte of the packed value. NaN slips through a clamp made of comparisons,
    // and converting it to an integer is undefined in C++, so GetColor has to deal with it before
    // the conversion.
    EXPECT_EQ(fill.GetColor().GetARGB() >> 24, 0u);
}

TEST(AbstractColoredEntity, ACopyKeepsColourBlendAndFadeButNotTheTint)
{
    const auto fill = boost::make_shared<FillRect>();
    fill->SetColor(Color(1, 2, 3, 4));
    fill->blendMode = FillRect::kBlendAdd;
    fill->alphaFactor = 0.75f;
    fill->modulationColor = Color::RED;

    // Duplicate hands back a base pointer; the cast also proves that the copy is a FillRect again.
    const auto copy = boost::dynamic_pointer_cast<FillRect>(fill->Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->color, Color(1, 2, 3, 4));
    // Compared with the number instead of the enumerator, which pins the value of kBlendAdd as
    // well.
    EXPECT_EQ(copy->blendMode, 69);
    EXPECT_EQ(copy->alphaFactor, 0.75f);
    // White is the neutral tint, so the copy draws in its base colour, faded by 0.75, even while
    // the source is tinted red.
    EXPECT_EQ(copy->modulationColor, Color::WHITE);
}

}  // namespace
