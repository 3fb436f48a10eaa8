// The chase HUDs' questions answered over a real mode component behind the
// race layer's adapter: a speed trap loaded as the event loader does it
// gives its ratings, traps, score, cop and the player's side; over a
// multi-takedown race the HUD's bar follows the racers in play as they come
// and go.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "../event/CrackdownRig.h"
#include "../event/SpeedTrapRig.h"
#include "zarn/layers/CrackdownHUDLayer.h"
#include "zarn/event/race/RaceComponentAdapter.h"
#include "zarn/layers/ChaseHUDRace.h"

namespace zarn {
namespace layers {
namespace {

TEST(ChaseHUDRaceTest, ASpeedTrapAnswersFromItsComponent)
{
    speedtraptest::SpeedTrapRig rig;
    rig.base.description->m_GoldSpeedScore = 140;
    rig.base.description->m_SilverSpeedScore = 120;
    rig.base.description->m_BronzeSpeedScore = 100;
    rig.Build({false, 100.0f, {200.0f, 300.0f, 400.0f}});
    rig.StartAndRun();
    const auto race = boost::make_shared<event::RaceComponentAdapter>(
        qx::componentsold::component_ptr<event::RaceComponent>(rig.base.race, rig.base.raceActor));
    const boost::shared_ptr<ChaseHUDRace> mode = MakeChaseHUDRace(race);
    ASSERT_TRUE(mode);
    const ChaseHUDRace::RatingScores ratings = mode->GetRatingScores();
    EXPECT_EQ(100, ratings.bronze);
    EXPECT_EQ(120, ratings.silver);
    EXPECT_EQ(140, ratings.gold);
    EXPECT_FALSE(mode->IsLocalDriverCop());
    ASSERT_TRUE(rig.Race().GetCopDriver());
    EXPECT_EQ(rig.Race().GetCopDriver()->GetActor(), mode->GetOpponentActor());
    EXPECT_EQ(rig.Race().GetCopHealth().get(), mode->GetOpponentHealth().get());
    EXPECT_EQ(rig.Race().IsCopSpawned(), mode->IsCopSpawned());
    EXPECT_EQ(rig.Race().GetNumCheckpoints(), mode->GetNumCheckpoints());
    EXPECT_EQ(0, mode->GetNumCheckLinesCrossed());
    rig.SetPlayerSpeed(29.9f);
    rig.Cross(1);
    EXPECT_EQ(1, mode->GetNumCheckLinesCrossed());
    EXPECT_GT(mode->GetLocalSpeedTrapValue(), 0.0f);
    EXPECT_FLOAT_EQ(rig.Race().GetSpeedTrapValue(rig.base.Local()), mode->GetLocalSpeedTrapValue());
}

TEST(ChaseHUDRaceTest, AMultiTakedownsBarFollowsEachRacerInPlay)
{
    crackdowntest::CrackdownRig rig;
    ASSERT_TRUE(rig.Load());
    const auto race = boost::make_shared<event::RaceComponentAdapter>(
        qx::componentsold::component_ptr<event::RaceComponent>(rig.mode, rig.raceActor));
    const auto hud = boost::make_shared<CrackdownHUDLayer>(boost::shared_ptr<ZARNScene>(), race);
    hud->Reset();
    ASSERT_TRUE(rig.Start());
    // On no layer stack: the first update binds the mode.
    hud->OnUpdate(qx::Timestep(100));
    EXPECT_FALSE(hud->GetOpponentBar().GetState()) << "no racer in play yet";
    orvostl::vector<HUDLayer::ModeText> texts;
    hud->GetModeTexts(texts);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ("0/3", qx::StringToStdString(texts[0].text));
    for (size_t racer = 0; racer < 2; ++racer) {
        SCOPED_TRACE(racer);
        for (int step = 0; step < 100 && rig.mode->GetOpponent() != rig.Racer(racer).driver; ++step) {
            rig.Step(100);
            hud->OnUpdate(qx::Timestep(100));
        }
        ASSERT_EQ(rig.Racer(racer).driver, rig.mode->GetOpponent());
        hud->OnUpdate(qx::Timestep(100));
        ASSERT_TRUE(hud->GetOpponentBar().GetState());
        EXPECT_EQ(&rig.HealthOf(rig.Racer(racer).driver), hud->GetOpponentBar().GetState()->GetHealthComponent().get());
        EXPECT_EQ(rig.Racer(racer).driver->GetActor(), hud->GetCurrentOpponentActor());
        // Taken down: once the mode clears its racer in play, the bar goes.
        rig.HealthOf(rig.Racer(racer).driver).SetHealth(0.0f);
        for (int step = 0; step < 100 && rig.mode->GetOpponent(); ++step) {
            rig.Step(100);
            hud->OnUpdate(qx::Timestep(100));
        }
        ASSERT_FALSE(rig.mode->GetOpponent());
        hud->OnUpdate(qx::Timestep(100));
        EXPECT_FALSE(hud->GetOpponentBar().GetState());
    }
    texts.clear();
    hud->GetModeTexts(texts);
    EXPECT_EQ("2/3", qx::StringToStdString(texts[0].text));
}

}  // namespace
}  // namespace layers
}  // namespace zarn
