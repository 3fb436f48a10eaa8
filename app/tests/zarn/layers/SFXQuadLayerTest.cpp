/*
 * Checks the full-screen colour flash both as numbers and as pixels drawn by a real GL context
 * into a 16 by 8 target. The alpha, run down by the fade or set by an owner while holding, is
 * squared into an opacity, which the blend mode then applies to the colour or texture over a known
 * background. Most expected pixels follow from that square, so a change to the opacity rule shows
 * up in several tests at once. The drawing tests need a headless GL context and fail at once
 * without one.
 */
#include "zarn/layers/SFXQuadLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"

#include "LayerTestKit.h"

namespace {

using zarn::layers::FadeLayer;
using zarn::layers::SFXQuadLayer;

constexpr int kAdditive = 65;

// The race's flashes: white at 205, and a coloured one with its own maximum.
SFXQuadLayer WhiteFlash(float seconds)
{
    // The arguments are the seconds, then red, green and blue, then the maximum alpha. At full
    // alpha the colour is drawn unscaled, so 205 shows as 0xCD.
    return SFXQuadLayer(seconds, 205.0f, 205.0f, 205.0f, 255.0f);
}

// The opacity is alpha x alpha / 255 with the fraction dropped: 205 gives 42025 / 255 = 164.8, so
// 164, and 127.5 gives 63.75, so 63. Values above 255 are held to 255, and those below 0 draw
// nothing.
TEST(SFXQuadLayer, TheDrawnOpacityIsTheSquareOfTheAlphaFraction)
{
    struct Case {
        float alpha;
        int opacity;
    };
    const Case cases[] = {{255.0f, 255}, {205.0f, 164}, {127.5f, 63}, {1.0f, 0}, {0.0f, 0}, {-3.0f, 0}, {400.0f, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(SFXQuadLayer::GetDrawnOpacity(c.alpha), c.opacity) << "alpha " << c.alpha;
}

TEST(SFXQuadLayer, StartsWithAlphaBlendingAndNoTextureAndRefusesUnknownBlendModes)
{
    SFXQuadLayer flash(1.0f, 255, 0, 0, 205);
    EXPECT_EQ(flash.GetBlendMode(), 64);
    EXPECT_FALSE(flash.GetTexture());
    flash.SetBlendMode(kAdditive);
    EXPECT_EQ(flash.GetBlendMode(), kAdditive);
    flash.SetBlendMode(68);
    EXPECT_EQ(flash.GetBlendMode(), 68);
    // Values on both sides of the accepted ones. The mode was last set to 68, so finding 68 after
    // each shows that a refusal keeps the old mode and does not fall back to the default.
    for (int bad : {0, 63, 72, 79, 200, -64}) {
        const std::string log = qx::testsupport::CapturedStderr([&] { flash.SetBlendMode(bad); });
        EXPECT_EQ(flash.GetBlendMode(), 68) << bad;
        EXPECT_NE(log.find("SetBlendMode: refused"), std::string::npos) << bad << ": " << log;
    }
}

TEST(SFXQuadLayer, AWhiteFlashFadesToNothingOverItsTime)
{
    auto target = support::GLRendererTarget::Create(16, 8);
    ASSERT_TRUE(target) << "no headless GL context";
    SFXQuadLayer flash = WhiteFlash(0.5f);
    flash.SetBlendMode(kAdditive);
    EXPECT_EQ(flash.GetState(), FadeLayer::kFadingIn);
    // The flash starts at its maximum although its state is called fading in; the alpha only goes
    // down from here.
    EXPECT_FLOAT_EQ(flash.GetAlpha(), 255.0f);

    layerstest::DrawOver(*target, flash, qx::Color::BLACK);
    layerstest::ExpectNear(target->PixelAt(8, 4), 0xCDCDCDFFu, "at full alpha");

    // Six steps of 100 ms make 0.6 s, past the 0.5 s fade, so the last step overshoots and the
    // alpha must stop at the minimum.
    for (int i = 0; i < 6; ++i)
        flash.OnUpdate(qx::Timestep(100));
    EXPECT_TRUE(flash.FadeFinished());
    layerstest::DrawOver(*target, flash, qx::Color::BLACK);
    EXPECT_EQ(target->PixelAt(8, 4), 0x000000FFu);
    EXPECT_FLOAT_EQ(flash.GetAlpha(), FadeLayer::s_MinAlpha);
    // Left on the stack afterwards, it lets every event through.
    EXPECT_FALSE(flash.OnEvent(qx::Event(1)));
}

TEST(SFXQuadLayer, AColouredFlashDrawsAtTheSquareOfItsMaximum)
{
    auto target = support::GLRendererTarget::Create(16, 8);
    ASSERT_TRUE(target) << "no headless GL context";
    SFXQuadLayer flash(1.2f, 255.0f, 0.0f, 0.0f, 205.0f);
    flash.SetBlendMode(kAdditive);
    EXPECT_FLOAT_EQ(flash.GetAlpha(), 205.0f);
    layerstest::DrawOver(*target, flash, qx::Color::BLACK);
    // 255 x 164 / 255 added over black.
    for (const auto& point : {std::make_pair(0, 0), std::make_pair(15, 7)})
        layerstest::ExpectNear(target->PixelAt(point.first, point.second), 0xA40000FFu, "red at 164");

    // Alpha blended over white instead: the red shows at 164 of 255.
    flash.SetBlendMode(64);
    // Opacity 164 leaves 255 - 164 = 91 (0x5B) of the white in green and blue, while red stays at
    // 255.
    layerstest::DrawOver(*target, flash, qx::Color::WHITE);
    layerstest::ExpectNear(target->PixelAt(8, 4), 0xFF5B5BFFu, "red at 164 over white");
}

TEST(SFXQuadLayer, AHeldFlashDrawsTheAlphaItsOwnerSets)
{
    auto target = support::GLRendererTarget::Create(16, 8);
    ASSERT_TRUE(target) << "no headless GL context";
    // The showroom's black curtain: holding, alpha blended.
    SFXQuadLayer curtain;
    // While holding, an update does not fade: 127.5 is still 127.5 after 100 ms. Only the owner
    // moves the alpha.
    curtain.SetState(FadeLayer::kHolding);
    struct Case {
        float alpha;
        uint32_t overWhite;
        float after;
    };
    // Alphas out of range are brought back to 0 or 255 and read back so. At 127.5 the black covers
    // 63 of 255, which leaves 192 (0xC0) of the white.
    const Case cases[] = {
        {255.0f, 0x000000FFu, 255.0f},
        {0.0f, 0xFFFFFFFFu, 0.0f},
        {-20.0f, 0xFFFFFFFFu, 0.0f},
        {1000.0f, 0x000000FFu, 255.0f},
        {127.5f, 0xC0C0C0FFu, 127.5f},  // drawn at 63
    };
    for (const Case& c : cases) {
        curtain.SetAlpha(c.alpha);
        curtain.OnUpdate(qx::Timestep(100));
        layerstest::DrawOver(*target, curtain, qx::Color::WHITE);
        layerstest::ExpectNear(target->PixelAt(8, 4), c.overWhite, std::to_string(c.alpha).c_str());
        EXPECT_FLOAT_EQ(curtain.GetAlpha(), c.after) << c.alpha;
    }
}

TEST(SFXQuadLayer, ATexturedFlashStretchesItsSourceRectangleOverTheLayer)
{
    auto target = support::GLRendererTarget::Create(16, 8);
    ASSERT_TRUE(target) << "no headless GL context";
    // One row: two green texels, then two blue ones.
    const unsigned char texels[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    boost::intrusive_ptr<m3g::Texture2D> texture(new m3g::Texture2D(new m3g::Image2D(m3g::Image2D::RGBA, 4, 1)));
    ASSERT_TRUE(texture->GetImage()->Commit(texels, false));
    // Nearest filtering keeps green and blue from mixing, so each sampled pixel is one pure texel.
    texture->SetFiltering(m3g::Texture2D::FILTER_BASE_LEVEL, m3g::Texture2D::FILTER_NEAREST);

    SFXQuadLayer flash(1.0f, 255.0f, 255.0f, 255.0f, 255.0f);
    flash.SetBlendMode(kAdditive);
    flash.SetTexture(texture);
    layerstest::DrawOver(*target, flash, qx::Color::BLACK);
    layerstest::ExpectNear(target->PixelAt(1, 4), 0x00FF00FFu, "whole texture, left");
    layerstest::ExpectNear(target->PixelAt(14, 4), 0x0000FFFFu, "whole texture, right");

    // Only the left half of the texture is now spread over the layer. Pixel 14 of 16 falls at
    // about 0.45 of the width, in the second green texel, where the whole texture gave blue.
    flash.SetTexture(texture, 0.0f, 0.0f, 0.5f, 1.0f);
    layerstest::DrawOver(*target, flash, qx::Color::BLACK);
    layerstest::ExpectNear(target->PixelAt(1, 4), 0x00FF00FFu, "left half, left");
    layerstest::ExpectNear(target->PixelAt(14, 4), 0x00FF00FFu, "left half, right");
}

}  // namespace
