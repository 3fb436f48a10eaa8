// The multi-takedown race's HUD: the race time blinking below 10 s, the
// bar that follows the racer in play (a new racer a fresh bar, none drops
// it, the same keeps its flash), drawn only while that racer's driver is
// enabled, and the takedowns among the mode's texts.

#include <gtest/gtest.h>

#include "ChaseHUDRig.h"
#include "qx/SpriteGraphics.h"
#include "zarn/layers/CrackdownHUDLayer.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarn {
namespace layers {
namespace {

class CrackdownHUDLayerTest : public ::testing::Test, public chasehudtest::ChaseHUDRig {
protected:
    boost::shared_ptr<chasehudtest::Testable<CrackdownHUDLayer>> m_HUD = Make<CrackdownHUDLayer>();
};

TEST_F(CrackdownHUDLayerTest, TheRaceTimeBlinksRedAndWhiteBelowTenSeconds)
{
    const struct {
        float seconds;
        uint32_t argb;
        float shown;
    } cases[] = {{10.0f, qx::Color::WHITE.GetARGB(), 10.0f}, {9.75f, qx::Color::WHITE.GetARGB(), 9.75f},
                 {9.5f, qx::Color::RED.GetARGB(), 9.5f},     {10.3f, qx::Color::WHITE.GetARGB(), 10.3f},
                 {-0.3f, qx::Color::WHITE.GetARGB(), 0.0f}};
    for (const auto& c : cases) {
        m_Race->raceSeconds = c.seconds;
        m_HUD->DrawTimer(Layout());
        EXPECT_EQ(c.argb, Colour(L"TIMER_GETAWAY")) << c.seconds;
        EXPECT_EQ(qx::StringToStdString(ui::LocaleUtilities::GetTimeString(c.shown)), Text(L"TIMER_GETAWAY"))
            << c.seconds;
    }
}

TEST_F(CrackdownHUDLayerTest, TheBarFollowsTheRacerInPlay)
{
    EXPECT_FALSE(m_HUD->GetOpponentBar().GetState()) << "no bar is made at the binding";
    m_HUD->OnUpdate(qx::Timestep(16));
    EXPECT_FALSE(m_HUD->GetOpponentBar().GetState()) << "no racer in play yet";

    m_Mode->opponent = m_Opponent.actor;
    m_Mode->opponentHealth = m_Opponent.Health();
    m_HUD->OnUpdate(qx::Timestep(16));
    const HealthBarState* first = m_HUD->GetOpponentBar().GetState();
    ASSERT_TRUE(first);
    EXPECT_EQ(m_Opponent.actor, m_HUD->GetCurrentOpponentActor());
    // A hit starts the flash; the same racer again keeps its state.
    m_Opponent.health->SetHealth(60.0f);
    m_HUD->OnUpdate(qx::Timestep(16));
    EXPECT_EQ(first, m_HUD->GetOpponentBar().GetState());
    EXPECT_TRUE(m_HUD->GetOpponentBar().GetState()->IsFlashing());

    // The next racer: a fresh, steady bar of its own health.
    chasehudtest::Car next;
    next.health->SetHealth(90.0f);
    m_Mode->opponent = next.actor;
    m_Mode->opponentHealth = next.Health();
    m_HUD->OnUpdate(qx::Timestep(16));
    ASSERT_TRUE(m_HUD->GetOpponentBar().GetState());
    EXPECT_EQ(next.health.get(), m_HUD->GetOpponentBar().GetState()->GetHealthComponent().get());
    EXPECT_FALSE(m_HUD->GetOpponentBar().GetState()->IsFlashing());
    EXPECT_FLOAT_EQ(0.9f, m_HUD->GetOpponentBar().GetState()->GetFraction());

    // None in play: the bar goes.
    m_Mode->opponent.reset();
    m_HUD->OnUpdate(qx::Timestep(16));
    EXPECT_FALSE(m_HUD->GetOpponentBar().GetState());
    EXPECT_FALSE(m_HUD->GetCurrentOpponentActor());
}

TEST_F(CrackdownHUDLayerTest, ADisabledRacerKeepsItsBarButNoneIsDrawn)
{
    m_Mode->opponent = m_Opponent.actor;
    m_Mode->opponentHealth = m_Opponent.Health();
    m_Opponent.PlaceAhead(30.0f);
    qx::SpriteGraphics& graphics = qx::SpriteGraphics::GetSpriteGraphics();
    for (const bool enabled : {true, false}) {
        m_Mode->opponentEnabled = enabled;
        m_HUD->OnUpdate(qx::Timestep(16));
        m_HUD->OnDraw(graphics);
        EXPECT_TRUE(m_HUD->GetOpponentBar().GetState());
        EXPECT_EQ(enabled, m_HUD->GetOpponentBar().GetLastPlacement().shown) << enabled;
    }
}

TEST_F(CrackdownHUDLayerTest, TheTakedownsAndTheCopsCountdown)
{
    m_Mode->opponents = 3;
    m_Mode->takedowns = 1;
    orvostl::vector<HUDLayer::ModeText> texts;
    m_HUD->GetModeTexts(texts);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ("takedowns", texts[0].name);
    EXPECT_EQ("1/3", qx::StringToStdString(texts[0].text));
    // The cop's counter whatever the side says.
    m_Mode->cop = false;
    m_Race->inIntro = true;
    m_HUD->OnUpdateCountdown(qx::Timestep(16));
    EXPECT_EQ(qx::layout::LayoutData::GetInstance()->GetLayout(L"HUD_COUNTER_COP"), m_HUD->GetCountdownLayout());
}

TEST_F(CrackdownHUDLayerTest, TheEventsGoToTheBaseWhichTellsTheTwoKindsOfTheJamApart)
{
    // Heard, and left for the other listeners.
    EXPECT_FALSE(m_HUD->OnEvent(powerups::PowerUpDisableMiniMapEvent(powerups::Jammer, false)));
    EXPECT_FALSE(m_HUD->IsJamEffectOn()) << "the minimap's kind jams nothing else";
    EXPECT_TRUE(m_HUD->IsMinimapJamPending());
    const auto other = Make<CrackdownHUDLayer>();
    EXPECT_FALSE(other->OnEvent(powerups::PowerUpDisablePowerUpsEvent(powerups::Jammer, false)));
    EXPECT_TRUE(other->IsJamEffectOn());
}

}  // namespace
}  // namespace layers
}  // namespace zarn
