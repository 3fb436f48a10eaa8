// The Sirenrun chase's HUD: the bust timer in red while it runs, else the
// race time, red from 30 s down, with no timer sound; the other car's bar
// only in the in-race state once the cop is in; the intro-only countdown.

#include <gtest/gtest.h>

#include "ChaseHUDRig.h"
#include "qx/SpriteGraphics.h"
#include "zarn/layers/SirenrunHUDLayer.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarn {
namespace layers {
namespace {

// The rig is a base class, so its mode, race and layouts exist before Make builds the HUD in the
// member initialiser.
class SirenrunHUDLayerTest : public ::testing::Test, public chasehudtest::ChaseHUDRig {
protected:
    boost::shared_ptr<chasehudtest::Testable<SirenrunHUDLayer>> m_HUD = Make<SirenrunHUDLayer>();
};

TEST_F(SirenrunHUDLayerTest, TheSecondTimerIsRedWhileItRunsAndTheRaceTimeRedFromThirtySeconds)
{
    // A running second timer wins over the race time and is red at any value; below zero it shows
    // as 0. Otherwise the race time shows, with 30 s itself already red and 30.01 s still white.
    const struct {
        bool second;
        float secondSeconds;
        float raceSeconds;
        float shown;
        uint32_t argb;
    } cases[] = {
        {true, 12.0f, 80.0f, 12.0f, qx::Color::RED.GetARGB()},
        {true, -0.2f, 80.0f, 0.0f, qx::Color::RED.GetARGB()},
        {false, 0.0f, 30.0f, 30.0f, qx::Color::RED.GetARGB()},
        {false, 0.0f, 30.01f, 30.01f, qx::Color::WHITE.GetARGB()},
        {false, 0.0f, 9.5f, 9.5f, qx::Color::RED.GetARGB()},
    };
    for (const auto& c : cases) {
        m_Mode->secondRunning = c.second;
        m_Mode->secondSeconds = c.secondSeconds;
        m_Race->raceSeconds = c.raceSeconds;
        m_HUD->DrawTimer(Layout());
        EXPECT_EQ(qx::StringToStdString(ui::LocaleUtilities::GetTimeString(c.shown)), Text(L"TIMER_GETAWAY"))
            << c.raceSeconds;
        EXPECT_EQ(c.argb, Colour(L"TIMER_GETAWAY")) << c.raceSeconds;
    }
    // The last ten seconds beep in other modes; not here.
    for (float t = 10.0f; t >= 0.0f; t -= 0.5f) {
        // Steps down through 10, 9.5 and so on to 0, each one drawn, so a beep tied to any whole
        // or half second would be caught.
        m_Race->raceSeconds = t;
        m_HUD->DrawTimer(Layout());
    }
    EXPECT_TRUE(m_HUD->sounds.empty());
}

TEST_F(SirenrunHUDLayerTest, TheCopsBarShowsOnlyInTheRaceStateOnceTheCopIsIn)
{
    m_Mode->opponent = m_Opponent.actor;
    m_Mode->opponentHealth = m_Opponent.Health();
    // The opponent and its health are set before the binding, so the HUD has them when it is
    // bound.
    m_HUD->Bind(m_Mode);
    m_Opponent.PlaceAhead(30.0f);
    qx::SpriteGraphics& graphics = qx::SpriteGraphics::GetSpriteGraphics();
    const struct {
        bool inRace;
        bool spawned;
        bool drawHUD;
        bool shown;
    } cases[] = {{true, true, true, true},
                 {false, true, true, false},
                 {true, false, true, false},
                 {true, true, false, false}};
    // One case with all three conditions true, then each condition false by itself, so every one
    // is shown to hide the bar alone.
    for (const auto& c : cases) {
        m_Race->inRace = c.inRace;
        m_Mode->copSpawned = c.spawned;
        m_Race->drawHUD = c.drawHUD;
        // The update comes before the draw, and the placement is read after both, since it tells
        // what the last draw did with the bar.
        m_HUD->OnUpdate(qx::Timestep(16));
        m_HUD->OnDraw(graphics);
        EXPECT_EQ(c.shown, m_HUD->GetOpponentBar().GetLastPlacement().shown)
            << c.inRace << c.spawned << c.drawHUD;
    }
}

TEST_F(SirenrunHUDLayerTest, TheCountdownRunsInTheIntroOnlyWithTheSidesCounter)
{
    m_Race->inIntro = false;
    // Set while the race is not in its intro, to show that this flag alone does not bring the
    // countdown up.
    m_Mode->tutorialIntro = true;
    m_HUD->OnUpdateCountdown(qx::Timestep(16));
    EXPECT_FALSE(m_HUD->GetCountdownLayout()) << "no countdown in the tutorial's intro";
    m_Race->inIntro = true;
    // The local side picks the counter's layout: a cop gets HUD_COUNTER_COP.
    m_Mode->cop = true;
    m_Race->cinematic = true;
    // With two seconds of the cinematic left, the countdown is already in its full form.
    m_Race->cinematicLeft = 2.0f;
    m_HUD->OnUpdateCountdown(qx::Timestep(16));
    EXPECT_EQ(qx::layout::LayoutData::GetInstance()->GetLayout(L"HUD_COUNTER_COP"), m_HUD->GetCountdownLayout());
    EXPECT_EQ(HUDLayer::kCountdownFull, m_HUD->GetCountdownLayoutType());
}

}  // namespace
}  // namespace layers
}  // namespace zarn
