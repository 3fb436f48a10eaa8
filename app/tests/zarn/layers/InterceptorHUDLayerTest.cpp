// The one-on-one chase's HUD: the getaway timer's text and colour (race
// time, escape countdown, final countdown's blink), the start countdown of
// the side (hidden in the tutorial's intro), the hidden info texts and the
// mode's timer text.

#include <gtest/gtest.h>

#include "ChaseHUDRig.h"
#include "qx/SpriteGraphics.h"
#include "zarn/layers/InterceptorHUDLayer.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarn {
namespace layers {
namespace {

class InterceptorHUDLayerTest : public ::testing::Test, public chasehudtest::ChaseHUDRig {
protected:
    boost::shared_ptr<chasehudtest::Testable<InterceptorHUDLayer>> m_HUD = Make<InterceptorHUDLayer>();
};

std::string TimeText(float seconds)
{
    return qx::StringToStdString(ui::LocaleUtilities::GetTimeString(seconds));
}

TEST_F(InterceptorHUDLayerTest, TheGetawayTimerShowsTheRaceTimeTheEscapeOrTheFinalCountdownsBlink)
{
    const struct {
        bool finalCountdown;
        bool escape;
        float escapeSeconds;
        float raceSeconds;
        float shown;
        uint32_t argb;
    } cases[] = {
        {true, false, 0.0f, 12.25f, 12.25f, qx::Color::RED.GetARGB()},
        {true, false, 0.0f, 12.1f, 12.1f, qx::Color::WHITE.GetARGB()},
        {true, false, 0.0f, -0.3f, -0.3f, qx::Color::WHITE.GetARGB()},
        // The final countdown wins over a running escape.
        {true, true, 5.0f, 12.25f, 12.25f, qx::Color::RED.GetARGB()},
        {false, true, 5.5f, 80.0f, 5.5f, qx::Color::RED.GetARGB()},
        // Run below zero: 0 s, never a negative time.
        {false, true, -0.3f, 80.0f, 0.0f, qx::Color::RED.GetARGB()},
        {false, false, 0.0f, 80.0f, 80.0f, qx::Color::WHITE.GetARGB()},
    };
    for (const auto& c : cases) {
        m_Mode->finalCountdown = c.finalCountdown;
        m_Mode->secondRunning = c.escape;
        m_Mode->secondSeconds = c.escapeSeconds;
        m_Race->raceSeconds = c.raceSeconds;
        m_HUD->DrawTimer(Layout());
        EXPECT_EQ(TimeText(c.shown), Text(L"TIMER_GETAWAY")) << c.raceSeconds << " / " << c.escapeSeconds;
        EXPECT_EQ(c.argb, Colour(L"TIMER_GETAWAY")) << c.raceSeconds << " / " << c.escapeSeconds;
        orvostl::vector<HUDLayer::ModeText> texts;
        m_HUD->GetModeTexts(texts);
        ASSERT_EQ(1u, texts.size());
        EXPECT_EQ("timer", texts[0].name);
        EXPECT_EQ(TimeText(c.shown), qx::StringToStdString(texts[0].text));
    }
}

TEST_F(InterceptorHUDLayerTest, TheIntroFeedsTheSidesCounterAndTheTutorialsIntroAHiddenOne)
{
    const struct {
        bool intro;
        bool tutorial;
        bool cop;
        const wchar_t* layout;
        int32_t type;
    } cases[] = {
        {true, false, false, L"HUD_COUNTER_RACER", HUDLayer::kCountdownFull},
        {true, false, true, L"HUD_COUNTER_COP", HUDLayer::kCountdownFull},
        {false, true, false, L"HUD_COUNTER_RACER", HUDLayer::kCountdownHidden},
    };
    for (const auto& c : cases) {
        const auto hud = Make<InterceptorHUDLayer>();
        m_Race->inIntro = c.intro;
        m_Mode->tutorialIntro = c.tutorial;
        m_Mode->cop = c.cop;
        m_Race->cinematic = true;
        m_Race->cinematicLeft = 2.4567f;
        hud->OnUpdateCountdown(qx::Timestep(16));
        EXPECT_EQ(qx::layout::LayoutData::GetInstance()->GetLayout(c.layout), hud->GetCountdownLayout());
        EXPECT_EQ(c.type, hud->GetCountdownLayoutType());
        EXPECT_FALSE(hud->IsCountdownEnded());
    }
    // Neither: the countdown ends at every update.
    m_Race->inIntro = false;
    m_Mode->tutorialIntro = false;
    m_HUD->OnUpdateCountdown(qx::Timestep(16));
    EXPECT_FALSE(m_HUD->GetCountdownLayout());
}

TEST_F(InterceptorHUDLayerTest, TheInfoTextsStayHiddenAndTheResetTextsAreThereUntilDrawn)
{
    m_HUD->Reset();
    EXPECT_FALSE(Visible(L"TEXT_INFO"));
    EXPECT_FALSE(Visible(L"TEXT_INFO_TITLE"));
    EXPECT_EQ("[uninitialised]", Text(L"TIMER_GETAWAY"));
    // No race timer: the timer keeps its text, and the mode names none.
    m_Race->hasTimer = false;
    m_HUD->DrawTimer(Layout());
    EXPECT_EQ("[uninitialised]", Text(L"TIMER_GETAWAY"));
    orvostl::vector<HUDLayer::ModeText> texts;
    m_HUD->GetModeTexts(texts);
    EXPECT_TRUE(texts.empty());
}

TEST_F(InterceptorHUDLayerTest, TheBarsBelongToTheBoundModeAndNoModeHasNone)
{
    m_Mode->opponentHealth = m_Opponent.Health();
    m_Mode->localHealth = m_Opponent.Health();
    m_HUD->Bind(m_Mode);
    EXPECT_TRUE(m_HUD->GetOpponentBar().GetState());
    EXPECT_TRUE(m_HUD->GetPlayerHealthBar());
    m_HUD->Bind(boost::shared_ptr<ChaseHUDRace>());
    EXPECT_FALSE(m_HUD->GetOpponentBar().GetState());
    EXPECT_FALSE(m_HUD->GetPlayerHealthBar());
    // A race of no chase mode binds none.
    EXPECT_FALSE(MakeChaseHUDRace(m_Race));
}

}  // namespace
}  // namespace layers
}  // namespace zarn
