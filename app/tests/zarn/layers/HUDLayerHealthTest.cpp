// The HUD's health bars: the player's arc shown and hidden with its health,
// its wedge clip, its colour and flash drawn on real pixels, and the
// opponents' straight bars over their markers (drawn, off screen, tilted).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GadgetHUDRig.h"
#include "qx/ClipPolygon.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"
#include "support/TexturePackBuilder.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/powerups/PowerUpEvent.h"

namespace zarn {
namespace layers {
namespace {

using Handle = qx::componentsold::component_ptr<car::HealthComponent>;

// Pixels and pack colours are RGBA, while GetARGB gives ARGB. A tint multiplies the image, so a
// yellow tint turns this grey into 0x202000FF, the backing's colour in the pixel checks below.
constexpr uint32_t kDim = 0x202020FFu;

boost::shared_ptr<qx::TexturePack> HealthPack()
{
    // Every image is one flat colour, so a single pixel tells which image was drawn there. The
    // white ones show the tint unchanged.
    support::TexturePackBuilder pack;
    pack.Solid("health_solid", 200, 200, 0xFFFFFFFFu);
    pack.Solid("health_dim", 200, 200, kDim);
    pack.Solid("bar_frame", 40, 10, 0x404040FFu);
    pack.Solid("bar", 40, 10, 0xFFFFFFFFu);
    return pack.Build();
}

// The highest health is 100, so the health values in the tests read as percentages.
class HUDLayerHealthTest : public ::testing::Test, public gadgethudtest::GadgetHUDRig {
protected:
    // The members are initialised before the constructor's body runs, so m_Health can be used here
    // although it is declared further down.
    HUDLayerHealthTest() { m_Health->SetMaxHealth(100.0f); }

    // The HUD's health-bar layout drawn as the HUD lays it out (its box at
    // 0..200, 200..400), on a target that covers it.
    void DrawArc(support::GLRendererTarget& target, const boost::shared_ptr<RecordingHUDLayer>& hud)
    {
        const boost::shared_ptr<qx::layout::Layout> bar =
            m_Fixture->Layout()->GetSubLayout(L"HUD_HEALTH_BAR")->referencedLayout();
        // This call sets the arc's colours and clip from the present health. It has to come before
        // the drawing, which would otherwise show the state of the last call.
        hud->UpdatePlayerHealthBar(bar);
        support::DrawSpriteLayer(target, [&](qx::SpriteGraphics& graphics) {
            bar->Draw(graphics, m_Pack, 0.0f, 200.0f, 200.0f, 200.0f, 255);
        });
    }

    // The HUD gets a handle made from the raw pointer, so the fixture keeps the health alive while
    // a test's HUD uses it.
    boost::shared_ptr<car::HealthComponent> m_Health = boost::make_shared<car::HealthComponent>();
    boost::shared_ptr<qx::TexturePack> m_Pack = HealthPack();
};

TEST_F(HUDLayerHealthTest, ThePlayersBarShowsWithAHealthAndGoesWithout)
{
    const auto hud = Make();
    const boost::shared_ptr<qx::layout::Layout> layout = m_Fixture->Layout();
    EXPECT_FALSE(layout->GetEntity(L"HUD_HEALTH_BAR")->visible);
    hud->SetPlayerHealthBar(Handle(m_Health.get()));
    ASSERT_TRUE(hud->GetPlayerHealthBar());
    EXPECT_TRUE(layout->GetEntity(L"HUD_HEALTH_BAR")->visible);
    hud->Reset();
    EXPECT_TRUE(layout->GetEntity(L"HUD_HEALTH_BAR")->visible) << "a restart keeps the player's health";
    m_Health->SetHealth(50.0f);
    hud->OnUpdate(qx::Timestep(16));
    EXPECT_FLOAT_EQ(0.5f, hud->GetPlayerHealthBar()->GetFraction());

    hud->SetPlayerHealthBar(Handle());
    EXPECT_FALSE(hud->GetPlayerHealthBar());
    EXPECT_FALSE(layout->GetEntity(L"HUD_HEALTH_BAR")->visible);
    // This is a copy, not a reference, so the call below cannot change what it is compared with.
    const std::vector<Vectormath::Aos::Vector2> before = hud->GetBarClip()->GetVertices();
    hud->UpdatePlayerHealthBar(layout->GetSubLayout(L"HUD_HEALTH_BAR")->referencedLayout());
    EXPECT_EQ(0xFFFFFFFFu, hud->GetPlayerHealthColour().GetARGB()) << "nothing done without a health";
    EXPECT_EQ(before.size(), hud->GetBarClip()->GetVertices().size());
}

TEST_F(HUDLayerHealthTest, TheClipIsAWedgeFromTheCentreTurningFromTheEndPointThroughTheLeft)
{
    const auto hud = Make();
    const auto polygon = boost::make_shared<qx::ClipPolygon>(std::vector<Vectormath::Aos::Vector2>());
    // Half of the quarter turn lies at 45 degrees, where a radius of 1000 reaches 1000 *
    // sqrt(0.5), about 707.1, along both axes.
    const float diagonal = 1000.0f * std::sqrt(0.5f);
    // Fraction 0 points left from the centre at (100, 300) and fraction 1 straight up, with y
    // growing downwards. Half is (100 - 707.1, 300 - 707.1), about (-607.1, -407.1). The far
    // points lie well outside the 200 by 200 box, so only the wedge's two straight sides cut the
    // arc.
    const struct {
        float from, to;
        float x1, y1, x2, y2;
    } cases[] = {
        {0.0f, 1.0f, -900.0f, 300.0f, 100.0f, -700.0f},
        {0.0f, 0.5f, -900.0f, 300.0f, 100.0f - diagonal, 300.0f - diagonal},
        {0.5f, 1.0f, 100.0f - diagonal, 300.0f - diagonal, 100.0f, -700.0f},
    };
    for (const auto& c : cases) {
        hud->GetHealthBarClip(polygon, c.from, c.to);
        const auto& v = polygon->GetVertices();
        // The same polygon serves all the cases, so three points also show that each call replaces
        // the old ones and does not add to them.
        ASSERT_EQ(3u, v.size());
        EXPECT_NEAR(100.0f, v[0].getX(), 1e-3f);
        EXPECT_NEAR(300.0f, v[0].getY(), 1e-3f);
        EXPECT_NEAR(c.x1, v[1].getX(), 0.05f) << c.from;
        EXPECT_NEAR(c.y1, v[1].getY(), 0.05f) << c.from;
        EXPECT_NEAR(c.x2, v[2].getX(), 0.05f) << c.to;
        EXPECT_NEAR(c.y2, v[2].getY(), 0.05f) << c.to;
    }
    // A null polygon has to be accepted; the call passes by returning.
    hud->GetHealthBarClip(boost::shared_ptr<qx::ClipPolygon>(), 0.0f, 1.0f);

    // Helper points on the centre make no arc: no wedge, no NaN.
    Reload({"HUD_MINIMAP_CENTRE", "HELP_HEALTH_END"});
    const auto flat = Make();
    flat->GetHealthBarClip(polygon, 0.0f, 1.0f);
    // The polygon still held the three points of the last case, so an empty one shows that the
    // call cleared it and did not merely leave early.
    EXPECT_TRUE(polygon->GetVertices().empty());
}

TEST_F(HUDLayerHealthTest, HalfHealthDrawsAYellowArcOverTheDimBacking)
{
    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(256, 512);
    ASSERT_TRUE(target) << "no headless GL context";
    // The health is set before the bar is attached, so the bar starts at half and sees no loss. No
    // white flash may then cover the part past half.
    m_Health->SetHealth(50.0f);
    const auto hud = Make();
    hud->SetPlayerHealthBar(Handle(m_Health.get()));
    // Faded in fully: the arc takes the HUD's fade.
    hud->OnUpdate(qx::Timestep(1000));
    DrawArc(*target, hud);
    EXPECT_EQ(0xFFFFFF00u, hud->GetPlayerHealthColour().GetARGB());
    // The angle from the centre (100, 300) decides. (20, 290) is 80 left and 10 up, about 7 of the
    // 90 degrees, so fraction 0.08. (40, 250) comes to about 0.44, still under 0.5. (90, 220) is
    // about 0.92, so the backing shows.
    const struct {
        const char* name;
        int x, y;
        uint32_t rgba;
    } points[] = {
        {"left of the centre, just up: the bar", 20, 290, 0xFFFF00FFu},
        {"up the diagonal's left side", 40, 250, 0xFFFF00FFu},
        {"nearly straight up: past half", 90, 220, 0x202000FFu},
        {"below the centre: never the bar", 40, 350, 0x202000FFu},
        {"right of the centre", 160, 280, 0x202000FFu},
    };
    for (const auto& p : points)
        EXPECT_EQ(p.rgba, target->PixelAt(p.x, p.y)) << p.name << std::hex << " " << target->PixelAt(p.x, p.y);
}

TEST_F(HUDLayerHealthTest, AHitShowsTheHealthLostAsAWhiteSegmentBeyondTheBar)
{
    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(256, 512);
    ASSERT_TRUE(target) << "no headless GL context";
    const auto hud = Make();
    hud->SetPlayerHealthBar(Handle(m_Health.get()));
    // The bar has to see the full health in one update before the hit. The next update then finds
    // the drop from 100 to 50 and starts the flash.
    hud->OnUpdate(qx::Timestep(1000));
    m_Health->SetHealth(50.0f);
    hud->OnUpdate(qx::Timestep(16));
    ASSERT_TRUE(hud->GetPlayerHealthBar()->IsFlashShown());
    DrawArc(*target, hud);
    EXPECT_EQ(0xFFFF00FFu, target->PixelAt(20, 290)) << "the bar";
    EXPECT_EQ(0xFFFFFFFFu, target->PixelAt(90, 220)) << "the flash, 50 % to 100 %";
    EXPECT_EQ(0x202000FFu, target->PixelAt(40, 350)) << "the backing";
    // The blink's off half hides the flash.
    hud->OnUpdate(qx::Timestep(100));
    DrawArc(*target, hud);
    // The point that was white a moment ago shows the tinted backing again, so the flash is left
    // out of the drawing and not painted in another colour.
    EXPECT_EQ(0x202000FFu, target->PixelAt(90, 220));
}

TEST_F(HUDLayerHealthTest, TheJamReddensTheArcButNotTheHealthColour)
{
    const auto hud = Make();
    hud->SetPlayerHealthBar(Handle(m_Health.get()));
    hud->OnUpdate(qx::Timestep(16));
    const boost::shared_ptr<qx::layout::Layout> bar =
        m_Fixture->Layout()->GetSubLayout(L"HUD_HEALTH_BAR")->referencedLayout();
    hud->ProcessPowerUpEvent(powerups::PowerUpDisablePowerUpsEvent(powerups::EMP, false));
    // The jam takes 300 ms to reach full strength. After 150 ms the green bar is half way to red,
    // 0x7F7F00, and after another 150 ms it is all red.
    const struct {
        int32_t stepMs;
        uint32_t bar;
    } steps[] = {{150, 0xFF7F7F00u}, {150, 0xFFFF0000u}};
    for (const auto& s : steps) {
        hud->OnUpdate(qx::Timestep(s.stepMs));
        // The update moves the jam on and this call puts the new tint on the bar, so it has to
        // come second.
        hud->UpdatePlayerHealthBar(bar);
        EXPECT_EQ(s.bar, bar->GetColoredEntity(L"HEALTH_BAR")->color.GetARGB()) << s.stepMs;
        EXPECT_EQ(s.bar, bar->GetColoredEntity(L"HEALTH_BAR_BG")->color.GetARGB());
        EXPECT_EQ(0xFF00FF00u, hud->GetPlayerHealthColour().GetARGB()) << "full health stays green";
    }
}

TEST_F(HUDLayerHealthTest, AnOpponentsBarFloatsOverItsMarkerOnScreenOnly)
{
    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(256, 256);
    ASSERT_TRUE(target) << "no headless GL context";
    car::HealthComponent health;
    health.SetMaxHealth(100.0f);
    HealthBarState state{Handle(&health)};
    // The first update records the full health and the second sees it fall to half, which is what
    // starts the flash.
    state.Update(qx::Timestep(16));
    health.SetHealth(50.0f);
    state.Update(qx::Timestep(16));
    ASSERT_TRUE(state.IsFlashShown());
    const auto hud = Make();
    // The marker's top point and tilt.
    const auto draw = [&](float x, float y, float tilt) {
        // Drawing does not move the state's time on, so the flash is in the same phase for each
        // call below.
        support::DrawSpriteLayer(*target, [&](qx::SpriteGraphics& graphics) {
            hud->DrawOpponentHealthBar(graphics, m_Pack->GetImage(L"bar_frame"), m_Pack->GetImage(L"bar"), 1.0f, 1.0f,
                                       x, y, tilt, state);
            // What comes after the bar draws as if it had not been there.
            graphics.SetColor(qx::Color::WHITE);
            graphics.FillRect(250.0f, 250.0f, 256.0f, 256.0f);
        });
    };
    // At (100, 107.4) lifted by 7.4: the frame from 80 to 120, 12 high
    // around y 100; the bar's left half yellow, then the white flash.
    draw(100.0f, 107.4f, 0.0f);
    // The bar is 40 wide around x = 100, so half health ends at 100. x = 85 lies in the yellow
    // half, 110 in the flash and 130 outside the frame.
    EXPECT_EQ(0xFFFF00FFu, target->PixelAt(85, 100)) << std::hex << target->PixelAt(85, 100);
    EXPECT_EQ(0xFFFFFFFFu, target->PixelAt(110, 100)) << std::hex << target->PixelAt(110, 100);
    EXPECT_EQ(0x000000FFu, target->PixelAt(130, 100));
    // The square drawn after the bar must land at its own place in plain white. A tint, clip or
    // offset left behind by the bar would show here.
    EXPECT_EQ(0xFFFFFFFFu, target->PixelAt(252, 252));
    // Tilted a quarter turn: the bar stands upright.
    draw(100.0f, 107.4f, 1.5707964f);
    // The frame is now 12 wide around x = 100, from 94 to 106, so 85 is outside it. The black also
    // shows that each drawing starts on an empty target, as the bar before had put yellow here.
    EXPECT_EQ(0x000000FFu, target->PixelAt(85, 100)) << std::hex << target->PixelAt(85, 100);
    EXPECT_NE(0x000000FFu, target->PixelAt(100, 85)) << std::hex << target->PixelAt(100, 85);
    // The place is judged after the lift: a marker at y = 5 puts the bar at 5 - 7.4 = -2.4, above
    // the top edge.
    const struct {
        const char* name;
        float x, y;
    } off[] = {{"left of the screen", -1.0f, 100.0f}, {"lifted above the top", 100.0f, 5.0f},
               {"right of the screen", 1024.0f, 100.0f}};
    for (const auto& o : off) {
        draw(o.x, o.y, 0.0f);
        for (const int x : {20, 85, 110, 200})
            EXPECT_EQ(0x000000FFu, target->PixelAt(x, 100)) << o.name;
        // The square is still drawn, so the black pixels come from the bar being left out and not
        // from a drawing that failed as a whole.
        EXPECT_EQ(0xFFFFFFFFu, target->PixelAt(252, 252)) << o.name;
    }
}

}  // namespace
}  // namespace layers
}  // namespace zarn
