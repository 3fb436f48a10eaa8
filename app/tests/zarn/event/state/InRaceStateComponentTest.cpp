/*
 * Checks the state in which the race is driven: what it asks of the cars and traffic on
 * activation, when it saves the options, and that it copes without a race. The state acts through
 * its services, which here write to a recorder, so the tests read the recorder instead of a
 * running race.
 */
#include "zarn/event/state/InRaceStateComponent.h"

#include <gtest/gtest.h>

#include "../TestRaceComponent.h"

namespace zarn {
namespace event {
namespace state {
namespace {

TEST(InRaceStateComponentTest, ActivationPutsEveryCarUnderItsOwnControllerAndRunsTheTraffic)
{
    racetest::RaceRig rig;
    InRaceStateComponent& inRace = *rig.race->inRace;
    EXPECT_EQ(RaceComponent::kDriverStateRacing, inRace.GetOpponentState());
    EXPECT_EQ(RaceComponent::kTrafficOnAndMoving, inRace.GetTrafficState());
    inRace.Activate();
    ASSERT_EQ(1u, rig.recorder.driverStates.size());
    EXPECT_EQ(0x15A1, rig.recorder.driverStates[0].local);
    EXPECT_EQ(0x15A1, rig.recorder.driverStates[0].others);
    EXPECT_EQ(1, rig.recorder.driverStates[0].traffic);
    EXPECT_TRUE(inRace.EnableHorizonTilt());
    EXPECT_FALSE(inRace.IsPaused());
}

// The recorder sits outside the block so that it outlives the state and can still count the save
// made on leaving the block: one on Deactivate, a second on destruction.
TEST(InRaceStateComponentTest, OptionsAreSavedWhenTheStateEndsAndWhenTheRaceIsTornDown)
{
    racetest::RaceRecorder recorder;
    {
        racetest::TestRaceComponent race;
        InRaceStateComponent inRace;
        inRace.SetServices(recorder.StateServices(&race));
        inRace.Activate();
        EXPECT_EQ(0, recorder.saves);
        inRace.Deactivate();
        EXPECT_EQ(1, recorder.saves) << "on deactivation";
    }
    EXPECT_EQ(2, recorder.saves) << "and on destruction";
}

TEST(InRaceStateComponentTest, WithoutARaceActivationStillRuns)
{
    InRaceStateComponent inRace;
    inRace.SetServices(RaceStateComponent::Services());
    inRace.Activate();
    EXPECT_FALSE(inRace.IsPaused());
}

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn
