/*
 * Checks the adapter through which the race layer reads a race component and sends it commands.
 * Each test builds a rig, wraps its race and actor in an adapter, moves the race on, and compares
 * the adapter's answers with what the race should show. The adapter does not keep the race alive:
 * once the rig is gone its queries fall back to empty answers and its commands do nothing. Begin
 * has to come before a question about the current state is of use, because until then the race has
 * none and counts as completed.
 */
#include "zarn/event/race/RaceComponentAdapter.h"

#include <gtest/gtest.h>

#include "TestRaceComponent.h"
#include "state/CinematicRig.h"

namespace zarn {
namespace event {
namespace {

TEST(RaceComponentAdapterTest, TheRaceLayerAndTheDriversReachTheRaceWhileItsActorLives)
{
    const struct {
        const char* name;
        bool cop;
        layers::IRaceUsageSource::PlayerSide side;
    } cases[] = {
        {"a racer", false, layers::IRaceUsageSource::PlayerSide::kRacer},
        {"a police player", true, layers::IRaceUsageSource::PlayerSide::kCop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        racetest::RaceRig rig(2, c.cop);
        RaceComponentAdapter adapter(qx::componentsold::component_ptr<RaceComponent>(rig.race, rig.actor));
        EXPECT_EQ(rig.race, adapter.GetRaceComponent());
        EXPECT_EQ(racetest::TestRaceComponent::Type(), adapter.GetType());
        EXPECT_EQ(c.side, adapter.GetPlayerSide());
        EXPECT_EQ(2u, adapter.GetDrivers().size());
        EXPECT_EQ(rig.race->GetLocalDriver().get(), adapter.GetLocalDriver());
        EXPECT_TRUE(adapter.Completed()) << "no state yet";
        adapter.StartRace();
        EXPECT_EQ(1, rig.race->starts);
        rig.race->Begin();
        EXPECT_TRUE(adapter.IsInIntro());
        EXPECT_FALSE(adapter.IsInRaceState());
        // At most 100 frames of 40 ms, 4 s in total, so an intro that does not end fails the next
        // check instead of hanging the test.
        for (int i = 0; i < 100 && adapter.IsInIntro(); ++i)
            adapter.FrameUpdate(40);
        EXPECT_TRUE(adapter.IsInRaceState());
        adapter.FixedUpdate(33);
        EXPECT_FLOAT_EQ(0.033f, rig.race->GetRacePlayingTime());
        adapter.Reset();
        EXPECT_EQ(1, rig.race->resets);
    }
}

TEST(RaceComponentAdapterTest, OnceTheRaceActorIsGoneTheRaceIsOverAndCommandsDoNothing)
{
    // Declared outside the block so that the adapter outlives the rig, whose race is still in its
    // intro when it goes.
    boost::shared_ptr<RaceComponentAdapter> adapter;
    {
        racetest::RaceRig rig(1);
        adapter = boost::make_shared<RaceComponentAdapter>(
            qx::componentsold::component_ptr<RaceComponent>(rig.race, rig.actor));
        rig.race->Begin();
    }
    EXPECT_FALSE(adapter->GetRaceComponent());
    EXPECT_TRUE(adapter->Completed());
    EXPECT_FALSE(adapter->IsInIntro());
    EXPECT_TRUE(adapter->GetDrivers().empty());
    EXPECT_FALSE(adapter->GetLocalDriver());
    EXPECT_FALSE(adapter->GetType());
    EXPECT_EQ(layers::IRaceUsageSource::PlayerSide::kNone, adapter->GetPlayerSide());
    adapter->FrameUpdate(40);
    adapter->FixedUpdate(33);
    adapter->Reset();
    EXPECT_FALSE(adapter->Event(RaceStateChangedEvent(RaceComponent::StatePtr(), RaceComponent::StatePtr())));
}

TEST(RaceComponentAdapterTest, ACinematicStateTellsItsTimeLeftAndAnyOtherStateNothing)
{
    racetest::RaceRig rig(1);
    cinematictest::StateRig cinematic;
    cinematic.Timed(3.5f);
    rig.race->intro = RaceComponent::StatePtr(cinematic.state, cinematic.actor);
    rig.race->BuildStates();
    RaceComponentAdapter adapter(qx::componentsold::component_ptr<RaceComponent>(rig.race, rig.actor));
    // The -1 is a mark: a refused query has to leave the out parameter as it was, which the
    // equality checks confirm.
    float seconds = -1.0f;
    EXPECT_FALSE(adapter.GetCinematicTimeLeftSeconds(seconds)) << "no state yet";
    EXPECT_EQ(-1.0f, seconds);
    rig.race->Begin();
    ASSERT_TRUE(adapter.IsInIntro());
    ASSERT_TRUE(adapter.GetCinematicTimeLeftSeconds(seconds));
    EXPECT_FLOAT_EQ(3.5f, seconds);
    // One step of 500 ms takes 0.5 s off the 3.5 s set above, so 3.0 s remain.
    cinematic.Run(1, 500);
    ASSERT_TRUE(adapter.GetCinematicTimeLeftSeconds(seconds));
    EXPECT_FLOAT_EQ(3.0f, seconds);
    // The in-race state is no cinematic.
    rig.race->OnIntroComplete();
    ASSERT_TRUE(adapter.IsInRaceState());
    seconds = -1.0f;
    EXPECT_FALSE(adapter.GetCinematicTimeLeftSeconds(seconds));
    EXPECT_EQ(-1.0f, seconds);
}

}  // namespace
}  // namespace event
}  // namespace zarn
