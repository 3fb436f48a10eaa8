/*
 * Checks the clocks, flags, hooks and callbacks that the states of a race share. Frame steps and
 * fixed steps each have a hook, a callback and a clock of their own, and a step that starts on a
 * paused or finished state touches none of them. Activate, Pause, Finish and Reset move a state
 * between those conditions, and the tests call them in different orders to pin the rules down.
 * Later tests cover the camera tilt set on activation, how the component types are made, and which
 * state counts as racing.
 */
#include "zarn/event/race/RaceStateComponent.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestRaceComponent.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/HorizonTilt.h"

namespace zarn {
namespace event {
namespace {

using racetest::PlaceholderState;

// A state that never ends by itself and counts its callbacks.
struct CountedState {
    CountedState() : state(0.0f)
    {
        // Default services give the state no race or cameras to work on, so its own flags and
        // clocks are tested alone.
        state.SetServices(RaceStateComponent::Services());
        state.SetOnFrameUpdateCallback([this](const qx::Timestep&) { ++frameCallbacks; });
        state.SetOnFixedUpdateCallback([this](const qx::Timestep&) { ++fixedCallbacks; });
        state.SetOnCompleteCallback([this]() { ++completes; });
    }

    void Step()
    {
        // The two lengths differ so that mixed-up clocks would show: two calls give 0.08 s of
        // frame time and 0.066 s of fixed time.
        state.FrameUpdate(40);
        state.FixedUpdate(33);
    }

    PlaceholderState state;
    int frameCallbacks = 0;
    int fixedCallbacks = 0;
    int completes = 0;
};

TEST(RaceStateComponentTest, OnlyARunningStateRunsItsHooksCallbacksAndClocks)
{
    // The rows hold these rules: a new state is paused, UnPause alone is enough to run it, Finish
    // blocks a later Activate until Reset, and Reset itself leaves the state running.
    const struct {
        const char* name;
        void (*prepare)(RaceStateComponent&);
        bool runs;
    } cases[] = {
        {"as made (paused)", [](RaceStateComponent&) {}, false},
        {"activated", [](RaceStateComponent& s) { s.Activate(); }, true},
        {"paused again", [](RaceStateComponent& s) { s.Activate(), s.Pause(); }, false},
        {"unpaused", [](RaceStateComponent& s) { s.Pause(), s.UnPause(); }, true},
        {"deactivated", [](RaceStateComponent& s) { s.Activate(), s.Deactivate(); }, false},
        {"finished", [](RaceStateComponent& s) { s.Activate(), s.Finish(); }, false},
        {"finished, then activated", [](RaceStateComponent& s) { s.Finish(), s.Activate(); }, false},
        {"finished, reset and activated", [](RaceStateComponent& s) { s.Finish(), s.Reset(), s.Activate(); }, true},
        {"reset without activation", [](RaceStateComponent& s) { s.Reset(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountedState counted;
        c.prepare(counted.state);
        counted.Step();
        counted.Step();
        const int runs = c.runs ? 2 : 0;
        EXPECT_EQ(runs, counted.state.frameHooks);
        EXPECT_EQ(runs, counted.state.fixedHooks);
        EXPECT_EQ(runs, counted.frameCallbacks);
        EXPECT_EQ(runs, counted.fixedCallbacks);
        EXPECT_FLOAT_EQ(c.runs ? 0.08f : 0.0f, counted.state.GetFrameClock());
        EXPECT_FLOAT_EQ(c.runs ? 0.066f : 0.0f, counted.state.GetFixedClock());
    }
}

TEST(RaceStateComponentTest, FinishingInsideAStepStillCountsThatStepAndSkipsTheNext)
{
    // Finishes in its frame hook once its clock passes 0.1 s.
    PlaceholderState state(0.1f);
    int frameCallbacks = 0;
    int completes = 0;
    state.SetServices(RaceStateComponent::Services());
    state.SetOnFrameUpdateCallback([&](const qx::Timestep&) { ++frameCallbacks; });
    state.SetOnCompleteCallback([&]() { ++completes; });
    state.Activate();
    // The first 60 ms stay under the limit and the second reach 0.12 s. The third call below must
    // add nothing, or the clock would read 0.18 s.
    state.FrameUpdate(60);
    EXPECT_FALSE(state.IsFinished());
    state.FrameUpdate(60);
    EXPECT_TRUE(state.IsFinished());
    EXPECT_EQ(1, completes);
    EXPECT_EQ(2, frameCallbacks) << "the finishing step still runs its callback";
    EXPECT_FLOAT_EQ(0.12f, state.GetFrameClock()) << "and advances the clock";
    state.FrameUpdate(60);
    EXPECT_EQ(2, frameCallbacks);
    EXPECT_FLOAT_EQ(0.12f, state.GetFrameClock());
}

TEST(RaceStateComponentTest, EveryFinishRaisesTheCompleteCallback)
{
    CountedState counted;
    counted.state.Finish();
    // A state that has already finished still raises the callback on another Finish, so a callback
    // has to cope with being called more than once.
    counted.state.Finish();
    EXPECT_EQ(2, counted.completes);
    // An empty function clears a callback.
    counted.state.SetOnCompleteCallback(RaceStateComponent::CompleteCallback());
    counted.state.Finish();
    EXPECT_EQ(2, counted.completes);
}

TEST(RaceStateComponentTest, ResetClearsTheClocksAndFlagsAndCallsItsHook)
{
    CountedState counted;
    counted.state.Activate();
    counted.Step();
    counted.state.Finish();
    counted.state.Reset();
    EXPECT_FALSE(counted.state.IsFinished());
    // Reset leaves the state running, unlike construction, yet it doesn't go through the
    // activation hook: the count below stays at the one Activate.
    EXPECT_FALSE(counted.state.IsPaused());
    EXPECT_FLOAT_EQ(0.0f, counted.state.GetFrameClock());
    EXPECT_FLOAT_EQ(0.0f, counted.state.GetFixedClock());
    EXPECT_EQ(1, counted.state.resets);
    EXPECT_EQ(1, counted.state.activations);
    counted.state.Deactivate();
    EXPECT_TRUE(counted.state.IsPaused());
    EXPECT_EQ(1, counted.state.deactivations);
}

TEST(RaceStateComponentTest, ActivationSetsTheHorizonTiltAtOnceFromTheStateKind)
{
    racetest::RaceRecorder recorder;
    recorder.cameras = boost::make_shared<cameras::CameraControllerManager>();
    racetest::TestRaceComponent race;
    const RaceStateComponent::Services services = recorder.StateServices(&race);

    // The in-race state goes first and raises the weight to 1, so the 0 after the other state
    // proves that its activation wrote the value and that it isn't just left from the start.
    state::InRaceStateComponent inRace;
    inRace.SetServices(services);
    inRace.Activate();
    EXPECT_FLOAT_EQ(1.0f, recorder.cameras->GetHorizonTilt()->GetTargetWeight()) << "the in-race state tilts";

    PlaceholderState other;
    other.SetServices(services);
    other.Activate();
    EXPECT_FLOAT_EQ(0.0f, recorder.cameras->GetHorizonTilt()->GetTargetWeight()) << "any other state does not";
}

TEST(RaceStateComponentTest, TheBaseTypeIsNotMadeFromDataAndTheStatesDeriveFromIt)
{
    EXPECT_EQ(L"RaceState", RaceStateComponent::Type()->GetName());
    // The base type serves as a parent only, so asking it for an instance gives null.
    EXPECT_FALSE(RaceStateComponent::Type()->Create());
    const qx::componentsold::ComponentType* types[] = {state::InRaceStateComponent::Type(),
                                                       state::ResultStateComponent::Type()};
    for (const qx::componentsold::ComponentType* type : types) {
        SCOPED_TRACE(qx::StringToStdString(type->GetName()));
        EXPECT_EQ(RaceStateComponent::Type(), type->GetParent());
        qx::componentsold::component_ptr<qx::componentsold::Component> made = type->Create();
        ASSERT_TRUE(made);
        EXPECT_EQ(type, made->GetType());
        // component_ptr doesn't own what it points to, so the component from Create has to be
        // deleted here.
        delete made.get();
    }
}

TEST(RaceStateComponentTest, OnlyTheInRaceStateIsTheRacingState)
{
    // The race component and its state-change event ask the state itself,
    // as they asked its type before: the in-race type's state says yes.
    const struct {
        const qx::componentsold::ComponentType* type;
        bool racing;
    } cases[] = {{state::InRaceStateComponent::Type(), true}, {state::ResultStateComponent::Type(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(qx::StringToStdString(c.type->GetName()));
        qx::componentsold::component_ptr<qx::componentsold::Component> made = c.type->Create();
        ASSERT_TRUE(made);
        // The downcast is unchecked and rests on both types having RaceStateComponent as their
        // parent, which the test above confirms.
        EXPECT_EQ(c.racing, static_cast<const RaceStateComponent&>(*made).IsRacingState());
        delete made.get();
    }
    EXPECT_FALSE(PlaceholderState().IsRacingState()) << "nor any state of a mode's own";
}

}  // namespace
}  // namespace event
}  // namespace zarn
