// The chase HUDs' questions answered over a real mode component behind the
// race layer's adapter: a speed trap loaded as the event loader does it
// gives its ratings, traps, score, cop and the player's side.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "../event/SpeedTrapRig.h"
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

}  // namespace
}  // namespace layers
}  // namespace zarn
