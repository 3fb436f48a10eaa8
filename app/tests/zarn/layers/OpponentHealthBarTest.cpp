// The straight bar over another car: the fade by the ratio of squared
// distances, the scale kept to its range, the strict visibility tests, the
// race timer's blink, and the bar through a HUD's draw (over the marker
// drawn this frame only), dropped when its car's health has gone.

#include <gtest/gtest.h>

#include <cmath>

#include "ChaseHUDRig.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"
#include "support/TexturePackBuilder.h"
#include "zarn/layers/InterceptorHUDLayer.h"
#include "zarn/layers/OpponentHealthBar.h"

namespace zarn {
namespace layers {
namespace {

using Vectormath::Aos::Vector3;

TEST(OpponentHealthBarPlaceTest, TheFadeRunsOverTheNextTwentiethOfTheSquaredRatio)
{
    const struct {
        float ratio;
        float alpha;
    } cases[] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {0.125f, 0.5f}, {0.15f, 0.0f}, {0.2f, 0.0f}, {1.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.alpha, OpponentHealthBar::GetFadeAlpha(c.ratio, 0.1f), 1e-5f) << "f " << c.ratio;
}

TEST(OpponentHealthBarPlaceTest, TheMarkersScaleIsKeptToTheBarsRange)
{
    const struct {
        float marker;
        float bar;
    } cases[] = {{0.5f, 0.8f}, {1.3f, 1.0f}, {0.9f, 0.9f}, {0.8f, 0.8f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.bar, OpponentHealthBar::ClampScale(c.marker, 0.8f, 1.0f)) << c.marker;
}

TEST(OpponentHealthBarPlaceTest, OnlyACarInFrontAndNearerThanTheFrontDistanceGetsABar)
{
    const struct {
        Vector3 offset;
        Vector3 inCamera;
        bool shown;
        float alpha;
    } cases[] = {
        {{0, 0, -40}, {0, 0, -40}, true, 1.0f},
        // 53.033 m: f = 2812.5 / 22500 = 0.125.
        {{0, 0, -53.0330086f}, {0, 0, -53.0330086f}, true, 0.5f},
        {{0, 0, -60}, {0, 0, -60}, true, 0.0f},
        // Exactly 150 m: |d|² = V², not nearer.
        {{0, 0, -150}, {0, 0, -150}, false, 0.0f},
        // Exactly abeam, and behind.
        {{10, 0, 0}, {10, 0, 0}, false, 0.0f},
        {{0, 0, 20}, {0, 0, 20}, false, 0.0f},
    };
    for (const auto& c : cases) {
        const OpponentHealthBar::Placement p =
            OpponentHealthBar::Place(c.offset, c.inCamera, 0.5f, 150.0f, 0.1f, 0.8f, 1.0f);
        EXPECT_EQ(c.shown, p.shown) << c.offset.getX() << "," << c.offset.getZ();
        if (p.shown) {
            EXPECT_NEAR(c.alpha, p.alpha, 1e-3f) << c.offset.getZ();
            EXPECT_FLOAT_EQ(0.8f, p.scale);
        }
    }
}

TEST(OpponentHealthBarPlaceTest, TheTimerBlinksWhiteThenRedEveryFourTenthsOfASecond)
{
    const struct {
        float seconds;
        bool red;
    } cases[] = {{12.25f, true},  {12.1f, false}, {9.75f, false}, {9.5f, true},   {9.625f, false},
                 {9.875f, true},  {0.2f, true},   {0.199f, false}, {-0.3f, false}, {-0.25f, false},
                 {NAN, false},    {1e30f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.red ? qx::Color::RED.GetARGB() : qx::Color::WHITE.GetARGB(),
                  OpponentHealthBar::GetBlinkColour(c.seconds).GetARGB())
            << c.seconds;
}

class OpponentHealthBarDrawTest : public ::testing::Test, public chasehudtest::ChaseHUDRig {
protected:
    OpponentHealthBarDrawTest()
    {
        m_Mode->opponent = m_Opponent.actor;
        m_Mode->opponentHealth = m_Opponent.Health();
        m_HUD = Make<InterceptorHUDLayer>();
    }
    // One frame: the update, then the draw with the markers.
    const OpponentHealthBar::Placement& Frame()
    {
        m_HUD->OnUpdate(qx::Timestep(16));
        m_HUD->OnDraw(m_Graphics);
        return m_HUD->GetOpponentBar().GetLastPlacement();
    }

    boost::shared_ptr<chasehudtest::Testable<InterceptorHUDLayer>> m_HUD;
    qx::SpriteGraphics& m_Graphics = qx::SpriteGraphics::GetSpriteGraphics();
};

TEST_F(OpponentHealthBarDrawTest, TheBarFollowsTheDistanceOverTheMarkerDrawnThisFrame)
{
    ASSERT_EQ(1u, m_HUD->GetCarMarkers().size());
    const struct {
        float metres;
        bool shown;
        float alpha;
    } cases[] = {{40.0f, true, 1.0f}, {53.0330086f, true, 0.5f}, {58.5f, true, 0.0f}, {150.0f, false, 0.0f}};
    for (const auto& c : cases) {
        m_Opponent.PlaceAhead(c.metres);
        const OpponentHealthBar::Placement& p = Frame();
        EXPECT_EQ(c.shown, p.shown) << c.metres << " m";
        EXPECT_NEAR(c.alpha, p.alpha, 1e-3f) << c.metres << " m";
    }
    // A race that draws no HUD draws no markers: no bar that frame.
    m_Opponent.PlaceAhead(40.0f);
    m_Race->drawHUD = false;
    EXPECT_FALSE(Frame().shown);
    m_Race->drawHUD = true;
    EXPECT_TRUE(Frame().shown);
    // Drawn this frame, not in some earlier one.
    m_HUD->BeginCarMarkerFrame();
    m_HUD->DrawOpponentHealthBar(m_Graphics);
    EXPECT_FALSE(m_HUD->GetOpponentBar().GetLastPlacement().shown);
}

TEST_F(OpponentHealthBarDrawTest, ACarWithNoMarkerOrNoHealthGetsNoBar)
{
    m_Opponent.PlaceAhead(30.0f);
    chasehudtest::Car stranger;
    stranger.PlaceAhead(30.0f);
    m_Mode->opponent = stranger.actor;
    EXPECT_FALSE(Frame().shown) << "no marker follows that car";

    m_Mode->opponent = m_Opponent.actor;
    m_Mode->opponentHealth = ChaseHUDRace::HealthPtr();
    m_HUD->Bind(m_Mode);
    EXPECT_FALSE(m_HUD->GetOpponentBar().GetState());
    EXPECT_FALSE(Frame().shown);
}

TEST_F(OpponentHealthBarDrawTest, OnPixelsTheBarFadesWithDistanceInItsHealthsColour)
{
    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(1024, 768);
    ASSERT_TRUE(target) << "no headless GL context";
    support::TexturePackBuilder images;
    images.Solid(qx::StringToStdString(OpponentHealthBar::kEmptyImage), 40, 10, 0xFFFFFFFFu);
    images.Solid(qx::StringToStdString(OpponentHealthBar::kFullImage), 40, 10, 0xFFFFFFFFu);
    OpponentHealthBar bar(images.Build());
    ASSERT_TRUE(bar.GetEmptyImage() && bar.GetFullImage());
    bar.Watch(m_Opponent.Health());
    bar.Update(qx::Timestep(16));
    const boost::shared_ptr<carmarkers::CarMarker>& marker = m_HUD->GetCarMarkers().front();
    const struct {
        float metres;
        int greenLow, greenHigh;
    } cases[] = {// Frame and fill each at half alpha over black: 3/4 of the green.
                 {40.0f, 250, 255}, {53.0330086f, 185, 197}, {58.5f, 0, 0}};
    for (const auto& c : cases) {
        m_Opponent.PlaceAhead(c.metres);
        bool drawn = false;
        support::DrawSpriteLayer(*target, [&](qx::SpriteGraphics& graphics) {
            // The marker drawn over the car this frame (without its image
            // in this HUD, a white point) and the bar over it.
            m_HUD->OnDrawMarkers(graphics);
            drawn = bar.Draw(*m_HUD, graphics, m_Opponent.actor);
        });
        EXPECT_TRUE(drawn) << c.metres;
        ASSERT_TRUE(marker->IsFrontDrawn());
        // Lifted by 7.4 at the marker's scale, 0.8: the bar 32 x 9.6.
        const int x = static_cast<int>(marker->GetTopPointX());
        const int y = static_cast<int>(marker->GetTopPointY() - 0.8f * 7.4f);
        const uint32_t rgba = target->PixelAt(x, y);
        const int green = static_cast<int>((rgba >> 16) & 0xFFu);
        EXPECT_EQ(0u, rgba >> 24) << std::hex << rgba << " at " << c.metres << " m: full health has no red";
        EXPECT_GE(green, c.greenLow) << std::hex << rgba << " at " << c.metres << " m";
        EXPECT_LE(green, c.greenHigh) << std::hex << rgba << " at " << c.metres << " m";
        EXPECT_EQ(0x000000FFu, target->PixelAt(x + 30, y)) << "beside the bar";
    }
}

TEST(OpponentHealthBarGoneTest, AHealthWhoseCarHasGoneDropsTheBar)
{
    car::HealthComponent health;
    health.SetMaxHealth(100.0f);
    health.SetHealth(100.0f);
    OpponentHealthBar bar{boost::shared_ptr<qx::TexturePack>()};
    {
        const auto car = boost::make_shared<qx::componentsold::Actor>(L"car");
        bar.Watch(ChaseHUDRace::HealthPtr(&health, car));
        bar.Update(qx::Timestep(16));
        ASSERT_TRUE(bar.GetState());
        EXPECT_FLOAT_EQ(1.0f, bar.GetState()->GetFraction());
    }
    // A respawn or an elimination destroyed the car.
    bar.Update(qx::Timestep(16));
    EXPECT_FALSE(bar.GetState());
    // A handle made without an actor names a component its maker keeps.
    bar.Watch(ChaseHUDRace::HealthPtr(&health));
    bar.Update(qx::Timestep(16));
    EXPECT_TRUE(bar.GetState());
    bar.Watch(ChaseHUDRace::HealthPtr());
    EXPECT_FALSE(bar.GetState());
}

}  // namespace
}  // namespace layers
}  // namespace zarn
