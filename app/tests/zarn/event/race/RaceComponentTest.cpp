/*
 * Runs the race component through its life: building its states, switching between them, timing,
 * resetting and ending. A small test mode goes from intro to in-race, outro and result, and a
 * recorder takes note of the events and service calls the race makes on the way. Begin makes the
 * intro current, and from then on frame and fixed steps drive the race, with EndRace leading out
 * of the in-race state. Drivers, timers, sounds and the race's host are tested on the same
 * component. Ownership is a shared theme: states, drivers and timers are reached through pointers
 * that must notice when the race, or the actor behind a component, has gone.
 */
#include "zarn/event/race/RaceComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "TestRaceComponent.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "multiplayer/Peer.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/IAction.h"
#include "qx/serialization/Database.h"
#include "zarn/Application.h"
#include "zarn/car/simulation/IDriverRace.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/RaceHostScope.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/multiplayer/car/MultiplayerCarController.h"

namespace zarn {
namespace event {
namespace {

using racetest::PlaceholderState;
using racetest::RaceRecorder;
using racetest::RaceRig;
using racetest::StandInPostRaceLayer;
using racetest::StatePtr;
using racetest::TestRaceComponent;

// 40 ms a frame is 25 frames a second. It differs from the fixed step on purpose of the sums
// below, where the share of each kind of step can be told apart.
constexpr int32_t kFrameMilliseconds = 40;
constexpr int32_t kFixedMilliseconds = 33;

// Frames until the race's current state is no longer the given one; at
// most a minute of them.
int FramesUntilLeft(RaceComponent& race, const StatePtr& state)
{
    int frames = 0;
    // 1500 frames of 40 ms make 60 s. A state that never ends gives 1500 back instead of looping
    // for good, so callers check afterwards which state is current.
    while (race.GetCurrentState() == state && frames < 1500) {
        race.FrameUpdate(kFrameMilliseconds);
        ++frames;
    }
    return frames;
}

std::string Name(const TestRaceComponent& race, const StatePtr& state)
{
    // Asked first, because a slot that has not been filled is empty as well and would otherwise
    // match an empty state.
    if (!state)
        return "none";
    if (state == race.intro)
        return "intro";
    if (state == StatePtr(race.inRace))
        return "in-race";
    if (state == race.outro)
        return "outro";
    if (state == StatePtr(race.result))
        return "result";
    return "other";
}

std::vector<std::string> Changes(const RaceRig& rig)
{
    std::vector<std::string> out;
    // Gives text such as "none>intro", so a failed comparison shows the whole sequence in readable
    // form.
    for (const RaceRecorder::StateChange& change : rig.recorder.changes)
        out.push_back(Name(*rig.race, change.previous) + ">" + Name(*rig.race, change.current));
    return out;
}

TEST(RaceComponentTest, TheTestModeRunsFromIntroThroughResultToNoStateWithOneChangeEventPerSwitch)
{
    RaceRig rig(3);
    TestRaceComponent& race = *rig.race;
    // Completed means no more than that there is no current state, so it is true before the start
    // as well as after the end.
    EXPECT_TRUE(race.Completed()) << "nothing is current before the first switch";
    race.Begin();
    EXPECT_EQ(race.intro, race.GetCurrentState());
    EXPECT_TRUE(race.IsInIntro());
    EXPECT_GT(FramesUntilLeft(race, race.intro), 0);
    EXPECT_EQ(1, race.introCompletes);
    EXPECT_TRUE(race.IsInRaceState());
    ASSERT_EQ(1u, rig.recorder.driverStates.size()) << "the in-race state sets the cars";

    // Ends the in-race state without keeping it running beside the outro, and the switch is done
    // by the time the call returns.
    race.EndRace(false);
    EXPECT_EQ(race.outro, race.GetCurrentState());
    FramesUntilLeft(race, race.outro);
    EXPECT_EQ(StatePtr(race.result), race.GetCurrentState());
    ASSERT_EQ(1u, rig.recorder.stack.size()) << "the result state shows its screen";

    // The screen stays until the player leaves it.
    for (int i = 0; i < 10; ++i)
        race.FrameUpdate(kFrameMilliseconds);
    EXPECT_FALSE(race.Completed());
    // The result state looks at its screen during a frame update, so the flag has no effect until
    // the next frame.
    boost::static_pointer_cast<StandInPostRaceLayer>(rig.recorder.stack.back())->finished = true;
    race.FrameUpdate(kFrameMilliseconds);

    EXPECT_TRUE(race.Completed());
    EXPECT_EQ(1, race.resultCompletes);
    EXPECT_TRUE(rig.recorder.stack.empty()) << "the finished screen leaves the stack";
    // Each switch appears once and each entry starts where the one before it ended. The last one
    // has an empty new state, which is how listeners learn that the sequence is over.
    const std::vector<std::string> expected = {"none>intro", "intro>in-race", "in-race>outro", "outro>result",
                                               "result>none"};
    EXPECT_EQ(expected, Changes(rig));
    EXPECT_EQ(5, race.stateChanges) << "OnStateChanged follows every event";
}

// Builds a race by hand instead of through the rig, since the keys have to be in the record before
// LoadData reads them. A case passes if the wanted slots hold placeholders and the race can still
// be played to its result.
TEST(RaceComponentTest, EachStateKeyThatFindsNoRaceStateGetsAPlaceholderBelowTheRaceActor)
{
    const struct {
        const char* name;
        bool introKey;
        const wchar_t* introPath;
        bool outroKey;
        const wchar_t* outroPath;
        bool introPlaceholder;
        bool outroPlaceholder;
        // The intro key holds a path text where an object belongs.
        bool introIsText;
    } cases[] = {
        {"both keys find their states", true, L"states/intro", true, L"states/outro", false, false, false},
        {"no keys at all", false, L"", false, L"", true, true, false},
        {"a path to nothing", true, L"states/missing", true, L"states/outro", true, false, false},
        {"a path to a component that is no race state", true, L"states/timer", true, L"states/intro", true, false,
         false},
        {"an empty path", true, L"", false, L"", true, true, false},
        {"a key that holds no object", false, L"", false, L"", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the actor and so destroyed after it, because the race keeps using the
        // recorder until it is torn down.
        RaceRecorder recorder;
        boost::shared_ptr<qx::componentsold::Actor> actor = boost::make_shared<qx::componentsold::Actor>(L"race");
        TestRaceComponent* race = new TestRaceComponent();
        actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(race));
        race->UseRecorder(recorder);

        boost::shared_ptr<qx::componentsold::Actor> states = boost::make_shared<qx::componentsold::Actor>(L"states");
        PlaceholderState* intro = new PlaceholderState();
        PlaceholderState* outro = new PlaceholderState();
        TimerComponent* timer = new TimerComponent();
        boost::shared_ptr<qx::componentsold::Actor> introActor = boost::make_shared<qx::componentsold::Actor>(L"i");
        boost::shared_ptr<qx::componentsold::Actor> outroActor = boost::make_shared<qx::componentsold::Actor>(L"o");
        introActor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(intro));
        outroActor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(outro));
        states->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(timer));
        // Plays the part of the scene's path lookup: a path that is not in the table finds
        // nothing.
        racetest::TableLookup lookup;
        // The component pointer follows the actor without keeping it alive, so introActor has to
        // stay in scope while the race uses the state. The same goes for the other two entries.
        lookup.components[L"states/intro"] =
            qx::componentsold::component_ptr<qx::componentsold::Component>(intro, introActor);
        lookup.components[L"states/outro"] =
            qx::componentsold::component_ptr<qx::componentsold::Component>(outro, outroActor);
        // A component that can be found but is not a race state. The race has to check the type of
        // what it finds and not just whether it found something.
        lookup.components[L"states/timer"] =
            qx::componentsold::component_ptr<qx::componentsold::Component>(timer, states);

        qx::serialization::Database database;
        qx::serialization::Object record = database.GetRoot();
        // Here the key is present but holds a string. The text is a path that would resolve, so a
        // race that took it as a reference would wrongly find the intro.
        if (c.introIsText) {
            ASSERT_TRUE(record.Set(qx::String(TestRaceComponent::kIntroKey), qx::String(L"states/intro")));
        }
        if (c.introKey) {
            // A proper reference is an object of its own with the path as a member.
            qx::serialization::Object reference = database.CreateObject();
            ASSERT_TRUE(reference.Set(qx::String(L"path"), qx::String(c.introPath)));
            ASSERT_TRUE(record.Set(qx::String(TestRaceComponent::kIntroKey), reference));
        }
        if (c.outroKey) {
            qx::serialization::Object reference = database.CreateObject();
            ASSERT_TRUE(reference.Set(qx::String(L"path"), qx::String(c.outroPath)));
            ASSERT_TRUE(record.Set(qx::String(TestRaceComponent::kOutroKey), reference));
        }
        race->LoadData(lookup, record);

        // The flags tell whether the race had to make the state itself or took the one the key led
        // to.
        EXPECT_EQ(c.introPlaceholder, race->introWasPlaceholder);
        EXPECT_EQ(c.outroPlaceholder, race->outroWasPlaceholder);
        // In-race, result and every placeholder are new unnamed children of
        // the race's actor.
        const size_t children = 2 + (c.introPlaceholder ? 1 : 0) + (c.outroPlaceholder ? 1 : 0);
        EXPECT_EQ(children, actor->GetChildren().size());
        for (const boost::shared_ptr<qx::componentsold::Actor>& child : actor->GetChildren()) {
            EXPECT_TRUE(child->GetName().empty());
        }
        if (!c.introPlaceholder) {
            // The state behind the path has to be used itself, not a copy of it.
            EXPECT_EQ(intro, race->intro.get());
        }
        ASSERT_TRUE(race->intro);
        ASSERT_TRUE(race->outro);
        // Every slot plays: the race still runs to its end.
        race->Begin();
        FramesUntilLeft(*race, race->intro);
        race->EndRace(false);
        FramesUntilLeft(*race, race->outro);
        EXPECT_EQ(StatePtr(race->result), race->GetCurrentState());
    }
}

TEST(RaceComponentTest, APlaceholderNeedsAnActorToHangFrom)
{
    // Lives on the stack and belongs to no actor, so there is nothing a new child could be hung
    // from, and the result has to be empty.
    TestRaceComponent race;
    EXPECT_FALSE(race.CreatePlaceholderState<PlaceholderState>()) << "a race component without an actor";
    boost::shared_ptr<qx::componentsold::Actor> parent = boost::make_shared<qx::componentsold::Actor>(L"p");
    // Handed over to the new child actor by the call below, so the test does not delete it.
    PlaceholderState* ready = new PlaceholderState();
    qx::componentsold::component_ptr<PlaceholderState> placed = race.CreatePlaceholderState(parent.get(), ready);
    EXPECT_EQ(ready, placed.get()) << "a ready state is used as it is";
    ASSERT_EQ(1u, parent->GetChildren().size());
    // The pointer that comes back refers to the new child, not to the parent, so it goes empty
    // when that child does.
    EXPECT_EQ(parent->GetChildren()[0], placed.GetActorReference().lock());
}

TEST(RaceComponentTest, TheEventDescriptionShowsTwoSecondsIntoAPlaceholderIntroOnce)
{
    const struct {
        const char* name;
        bool cop;
        const wchar_t* shown;
    } cases[] = {
        {"a racer", false, L"RACER_TEXT"},
        {"a police player", true, L"COP_TEXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceRig rig(2, c.cop);
        TestRaceComponent& race = *rig.race;
        // The text belongs to the placeholder, so the test makes sure that the rig did not find a
        // real intro.
        ASSERT_TRUE(race.introWasPlaceholder);
        qx::serialization::Database database;
        qx::serialization::Object record = database.GetRoot();
        // Both texts are in the record in both cases, so the choice between them rests on the kind
        // of player alone.
        ASSERT_TRUE(record.Set(qx::String(L"CopIntroDescriptionStringID"), qx::String(L"COP_TEXT")));
        ASSERT_TRUE(record.Set(qx::String(L"RacerIntroDescriptionStringID"), qx::String(L"RACER_TEXT")));
        qx::m3g::ObjectCache cache;
        // This call takes its values from the record, so the deserializer can be given a database
        // of its own with nothing in it.
        qx::componentsold::SceneDeserializer deserializer(boost::make_shared<qx::serialization::Database>(), cache);
        // Named with its class to run the base's reading of the two keys on a race whose states
        // the rig has already built.
        RaceComponent::Deserialize(qx::componentsold::component_ptr<qx::componentsold::Component>(&race, rig.actor),
                                   record, deserializer);

        race.Begin();
        // 19 frames of 100 ms make 1.9 s, one frame short of the two seconds.
        for (int i = 0; i < 19; ++i)
            race.FrameUpdate(100);
        EXPECT_TRUE(rig.recorder.tutorialTexts.empty()) << "1.9 s into the intro";
        // The second of these frames leads to 2.1 s. Twenty steps of 0.1 s may add up to slightly
        // less than 2 in floating point, so the test does not rely on the frame that lands exactly
        // on the limit.
        race.FrameUpdate(100);
        race.FrameUpdate(100);
        ASSERT_EQ(1u, rig.recorder.tutorialTexts.size()) << "2.1 s into the intro";
        EXPECT_EQ(qx::String(c.shown), rig.recorder.tutorialTexts[0]);
        race.FrameUpdate(100);
        EXPECT_EQ(1u, rig.recorder.tutorialTexts.size()) << "shown once";
    }
}

TEST(RaceComponentTest, AKeptInRaceStateCountsEveryFixedAndFrameStepOfTheOutro)
{
    const struct {
        const char* name;
        bool keep;
        // Three fixed steps and two frames run during the outro: 3 * 0.033 + 2 * 0.040 = 0.179 s
        // for the kept state.
        float grows;
    } cases[] = {
        {"kept", true, 3 * 0.033f + 2 * 0.040f},
        {"not kept", false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceRig rig;
        TestRaceComponent& race = *rig.race;
        race.Begin();
        // The in-race state has to be current before the fixed steps count as playing time.
        FramesUntilLeft(race, race.intro);
        for (int i = 0; i < 10; ++i)
            race.FixedUpdate(kFixedMilliseconds);
        // Ten fixed steps of 33 ms give 0.33 s, the value from which the growth during the outro
        // is measured.
        const float before = race.GetRacePlayingTime();
        EXPECT_NEAR(0.33f, before, 1e-5f);
        race.EndRace(c.keep);
        EXPECT_EQ(c.keep, race.IsKeepingInRaceStateRunning());
        // The same steps run in both cases. Without keeping, they go to the outro alone and the
        // playing time has to stand still.
        for (int i = 0; i < 3; ++i)
            race.FixedUpdate(kFixedMilliseconds);
        for (int i = 0; i < 2; ++i)
            race.FrameUpdate(kFrameMilliseconds);
        EXPECT_NEAR(before + c.grows, race.GetRacePlayingTime(), 1e-5f);
        // The playing time grew by the two frames while this clock stayed at 0, so the race adds
        // them without sending the in-race state a frame update. It also relies on the switch out
        // of the intro giving the new state no frame of its own.
        EXPECT_FLOAT_EQ(0.0f, race.inRace->GetFrameClock()) << "beside an outro the in-race state gets no frames";
    }
}

TEST(RaceComponentTest, ASwitchInsideAFixedStepGivesTheNewStateItsFirstFixedStepThere)
{
    const struct {
        const char* name;
        bool fromCompleteCallback;
    } cases[] = {
        {"the intro completes from its fixed-update callback", true},
        {"the in-race fixed-update callback ends the race", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceRig rig;
        TestRaceComponent& race = *rig.race;
        race.Begin();
        StatePtr entered;
        if (c.fromCompleteCallback) {
            // Finish runs the completion callback at once, so the race changes its state in the
            // middle of the intro's own fixed update.
            race.intro->SetOnFixedUpdateCallback([&race](const qx::Timestep&) { race.intro->Finish(); });
            entered = race.inRace;
        } else {
            // The callback is set after the intro has gone, and it fires in the first fixed step
            // below.
            FramesUntilLeft(race, race.intro);
            race.inRace->SetOnFixedUpdateCallback([&race](const qx::Timestep&) { race.EndRace(false); });
            entered = race.outro;
        }
        // One step does both: the old state's update causes the switch, and the new state is then
        // updated within the same step. If it were not, the simulation would have a step in which
        // no state took part.
        race.FixedUpdate(kFixedMilliseconds);
        EXPECT_EQ(entered, race.GetCurrentState());
        EXPECT_FLOAT_EQ(0.033f, entered->GetFixedClock()) << "one fixed step, in the step of the switch";
        race.FixedUpdate(kFixedMilliseconds);
        EXPECT_FLOAT_EQ(0.066f, entered->GetFixedClock()) << "and one per step after";
    }
}

// The counterpart of the fixed step: a state entered during a frame waits for the next one. Its
// frame clock therefore starts at 0 and not at 0.04.
TEST(RaceComponentTest, ASwitchInsideAFrameGivesTheNewStateNoSecondFrameUpdate)
{
    RaceRig rig;
    TestRaceComponent& race = *rig.race;
    race.Begin();
    FramesUntilLeft(race, race.intro);
    race.inRace->SetOnFrameUpdateCallback([&race](const qx::Timestep&) { race.EndRace(false); });
    race.FrameUpdate(kFrameMilliseconds);
    ASSERT_EQ(race.outro, race.GetCurrentState());
    EXPECT_FLOAT_EQ(0.0f, race.outro->GetFrameClock());
}

// A state that ends as soon as it is activated.
class InstantState : public PlaceholderState {
public:
    void OnActivate() override
    {
        PlaceholderState::OnActivate();
        Finish();
    }
};

TEST(RaceComponentTest, SwitchesAskedForDuringASwitchFollowItInOrderAndActivateEachStateOnce)
{
    RaceRig rig;
    TestRaceComponent& race = *rig.race;
    // The intro finishes while it is activated; its callback advances to the
    // in-race state from inside that switch.
    InstantState* instant = new InstantState();
    // Takes the place of the intro the rig has built. The race component and the test's own slot
    // both have to be given the new state, the latter because Name compares with it.
    race.intro = race.CreatePlaceholderState<PlaceholderState>(nullptr, instant);
    // The replacement was not there when the rig set up its states, so its services and its
    // completion callback are added by hand.
    race.intro->SetServices(rig.race->inRace->GetServices());
    race.intro->SetOnCompleteCallback(boost::bind(&TestRaceComponent::OnIntroComplete, &race));
    race.SetIntroState(race.intro);
    // A receiver of the event that announces the in-race state ends the race.
    rig.recorder.onStateChanged = [&race](const RaceStateChangedEvent& event) {
        if (event.GetNewState() == StatePtr(race.inRace))
            race.EndRace(false);
    };

    // One call sets off the whole chain: the intro ends on activation, the in-race state is
    // announced, and the listener ends the race.
    race.Begin();

    // The order is the point. A switch that is asked for during another has to wait until that one
    // is done, or the listeners would hear of the changes nested or out of turn.
    const std::vector<std::string> expected = {"none>intro", "intro>in-race", "in-race>outro"};
    EXPECT_EQ(expected, Changes(rig));
    EXPECT_EQ(race.outro, race.GetCurrentState());
    // The counts show that a waiting switch does not activate a state again, nor leave one out.
    EXPECT_EQ(1, instant->activations);
    EXPECT_EQ(1u, rig.recorder.driverStates.size()) << "the in-race state was activated once";
    EXPECT_EQ(1, static_cast<PlaceholderState*>(race.outro.get())->activations);
    // After the chain only the last state may be running; the in-race state was paused when it was
    // left.
    EXPECT_FALSE(race.outro->IsPaused());
    EXPECT_TRUE(race.inRace->IsPaused());
}

TEST(RaceComponentTest, AdvancingWithNoNextStateEndsTheSequence)
{
    RaceRig rig;
    TestRaceComponent& race = *rig.race;
    race.Begin();
    // Begin has used up its next state and nobody has set another, so advancing leads to no state
    // at all.
    race.AdvanceState(false);
    EXPECT_TRUE(race.Completed());
    EXPECT_TRUE(race.intro->IsPaused()) << "the intro was deactivated";
    const std::vector<std::string> expected = {"none>intro", "intro>none"};
    EXPECT_EQ(expected, Changes(rig));
    race.AdvanceState(false);
    // The third event goes from no state to no state. Listeners have to cope with an event in
    // which both sides are empty.
    EXPECT_EQ(3u, rig.recorder.changes.size()) << "advancing an ended sequence still says so";
}

TEST(RaceComponentTest, IsInIntroIsFalseOnceTheIntrosActorIsGone)
{
    RaceRecorder recorder;
    boost::shared_ptr<qx::componentsold::Actor> actor = boost::make_shared<qx::componentsold::Actor>(L"race");
    TestRaceComponent* race = new TestRaceComponent();
    actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(race));
    race->UseRecorder(recorder);
    // The intro gets an actor outside the race's own tree, so it can go while the race lives on.
    boost::shared_ptr<qx::componentsold::Actor> introActor = boost::make_shared<qx::componentsold::Actor>(L"intro");
    PlaceholderState* intro = new PlaceholderState();
    introActor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(intro));
    race->intro = qx::componentsold::component_ptr<PlaceholderState>(intro, introActor);
    race->BuildStates();
    race->Begin();
    EXPECT_TRUE(race->IsInIntro());
    // This was the last owner, so the intro is destroyed with its actor. The race still has it as
    // its current state and must notice through the pointer that it is gone, instead of reading
    // it.
    introActor.reset();
    EXPECT_FALSE(race->IsInIntro());
}

// The race puts its reset entry into the global action list, so the list has to exist before a
// race is made and until the race is gone. Rigs are locals of the test bodies and are destroyed
// before TearDown shuts the list down.
class RaceComponentResetTest : public ::testing::Test {
protected:
    void SetUp() override { qx::debug::ActionList::Init(); }
    void TearDown() override { qx::debug::ActionList::Shutdown(); }

    // The debug entry's action, or null.
    static boost::shared_ptr<qx::debug::IAction> DebugEntry()
    {
        // The lock is held while the entries are searched. The action is returned as a shared
        // pointer, so it can be run after the lock is released.
        qx::ThreadLockGuard guard(qx::debug::ActionList::GetLock());
        for (const qx::debug::NamedAction& entry : qx::debug::ActionList::GetActionList()->GetEntries())
            if (entry.name == qx::String(RaceComponent::kDebugResetPath))
                return entry.action;
        return boost::shared_ptr<qx::debug::IAction>();
    }
};

TEST_F(RaceComponentResetTest, AResetWithoutDriversRunsCleanAndRepostsTheCurrentState)
{
    // No drivers, so neither the local driver nor a car can be taken for granted during the reset.
    RaceRig rig(0);
    TestRaceComponent& race = *rig.race;
    rig.recorder.careerPoints = 1234;
    // Reset before Begin, with no current state. The event is still posted, with both of its sides
    // empty.
    race.Reset();
    EXPECT_TRUE(race.IsRestarted());
    EXPECT_EQ(1, race.resets);
    EXPECT_EQ(1, race.starts);
    EXPECT_EQ(1, rig.recorder.musicStarts) << "no music was playing";
    EXPECT_EQ(1, rig.recorder.hudResets);
    // The points are read again at each start, so that the gain is measured from the attempt now
    // being run.
    EXPECT_EQ(1234u, race.GetCareerPointsAtStart());
    ASSERT_EQ(1u, rig.recorder.changes.size());
    EXPECT_FALSE(rig.recorder.changes[0].previous);
    EXPECT_FALSE(rig.recorder.changes[0].current);

    race.Begin();
    // Now the race has a current state and music is already on, so the second reset takes the
    // other branch of both.
    FramesUntilLeft(race, race.intro);
    race.SetRaceCompleteFlag(true);
    race.Reset();
    EXPECT_EQ(1, rig.recorder.musicStarts) << "music already plays";
    EXPECT_FALSE(race.RaceCompleteFlagSet());
    const RaceRecorder::StateChange& last = rig.recorder.changes.back();
    // The same state stands on both sides of the event. Listeners get a chance to refresh
    // themselves although nothing was switched.
    EXPECT_EQ(StatePtr(race.inRace), last.previous);
    EXPECT_EQ(StatePtr(race.inRace), last.current) << "a reset does not change the state by itself";
    EXPECT_FLOAT_EQ(0.0f, race.inRace->GetFrameClock());
    EXPECT_FLOAT_EQ(0.0f, race.intro->GetFrameClock()) << "the intro is reset too";
}

TEST_F(RaceComponentResetTest, TheResetEntryRunsTheModesResetAndLeavesWithTheComponent)
{
    {
        // The rig lives in this block so that the race is torn down before the last check.
        RaceRig rig(1);
        boost::shared_ptr<qx::debug::IAction> entry = DebugEntry();
        ASSERT_TRUE(entry);
        // The entry has to lead to the full Reset, which in turn calls the mode's own OnReset; the
        // counter and the restarted flag show both parts.
        entry->OnAction();
        EXPECT_EQ(1, rig.race->resets) << "the mode's OnReset runs";
        EXPECT_TRUE(rig.race->IsRestarted());
    }
    EXPECT_FALSE(DebugEntry()) << "a torn-down race leaves no entry behind";
}

TEST_F(RaceComponentResetTest, TheOlderRaceGoingDoesNotTakeTheNewerRacesEntry)
{
    // Both races register under the same path, the newer one last. The older is held by pointer so
    // that it can be destroyed first, against the usual order of locals.
    std::unique_ptr<RaceRig> older(new RaceRig(1));
    RaceRig newer(1);
    older.reset();
    boost::shared_ptr<qx::debug::IAction> entry = DebugEntry();
    // If the older race removed whatever stands under the path, the entry of the newer one would
    // be lost here.
    ASSERT_TRUE(entry);
    // Running it shows that the entry leads to the living race and not to the one just destroyed.
    entry->OnAction();
    EXPECT_EQ(1, newer.race->resets);
}

TEST(RaceComponentTimerTest, HandingOverATimerDeletesTheOwnOneOnceAndNeverAGivenOne)
{
    // The two actors own the given timers and outlive the block with the race, so the timers can
    // be used after it.
    boost::shared_ptr<qx::componentsold::Actor> first = boost::make_shared<qx::componentsold::Actor>(L"t1");
    boost::shared_ptr<qx::componentsold::Actor> second = boost::make_shared<qx::componentsold::Actor>(L"t2");
    TimerComponent* firstTimer = new TimerComponent();
    TimerComponent* secondTimer = new TimerComponent();
    first->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(firstTimer));
    second->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(secondTimer));
    {
        TestRaceComponent race;
        EXPECT_TRUE(race.OwnsRaceTimer());
        ASSERT_TRUE(race.GetRaceTimer());
        // Writes to the timer the race made for itself, which has to be a real one until it is
        // replaced.
        race.GetRaceTimer()->SetSeconds(5.0f);
        // From here on the race no longer owns its timer: the own one is deleted by this call and
        // the given one merely referred to.
        race.SetRaceTimer(RaceComponent::TimerPtr(firstTimer, first));
        EXPECT_FALSE(race.OwnsRaceTimer());
        EXPECT_EQ(firstTimer, race.GetRaceTimer().get());
        // The second handover has to leave the first given timer alone. So must the race's
        // destructor, at the end of the block, with the second.
        race.SetRaceTimer(RaceComponent::TimerPtr(secondTimer, second));
        EXPECT_EQ(secondTimer, race.GetRaceTimer().get());
    }
    // The sanitizer sees any second delete or a given timer deleted.
    firstTimer->SetSeconds(1.0f);
    secondTimer->SetSeconds(2.0f);
    EXPECT_FLOAT_EQ(1.0f, firstTimer->GetSeconds());
    EXPECT_FLOAT_EQ(2.0f, secondTimer->GetSeconds());
}

TEST(RaceComponentInitializeTest, TheKindOfRaceAndTheDescriptionComeFromTheTask)
{
    // A race that is not multiplayer counts as its own host whatever the session says, which is
    // why the first two cases expect true with sessionHost false.
    const struct {
        const char* name;
        bool multiplayer;
        bool sessionHost;
        bool quickRace;
        bool expectHost;
    } cases[] = {
        {"single player", false, false, false, true},
        {"quick race", false, false, true, true},
        {"two-player host", true, true, false, true},
        {"two-player client", true, false, false, false},
    };
    qx::app::Application app;
    // Lives on the stack outside the loop, so it outlives the tasks and races that point to it.
    description::RaceDescriptionComponent description;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceRig rig(1);
        TestRaceComponent& race = *rig.race;
        rig.recorder.host = c.sessionHost;
        rig.recorder.careerPoints = 77;
        EventLoaderTask task(app, EventLoaderTask::RacePointer(&description));
        // The kind of race is set before Initialize, which is common to all kinds and must not
        // undo it.
        if (c.quickRace)
            race.InitialiseQuickRace(task);
        if (c.multiplayer)
            race.InitializeMultiplayer(task);
        race.Initialize(task);
        EXPECT_EQ(c.multiplayer, race.IsMultiplayer());
        EXPECT_EQ(c.expectHost, race.IsHost());
        EXPECT_EQ(c.quickRace, race.IsQuickRace());
        EXPECT_EQ(&description, race.GetRaceDescription().get());
        EXPECT_FLOAT_EQ(0.0f, race.GetRaceTime());
        EXPECT_EQ(77u, race.GetCareerPointsAtStart());
        // Initialize runs on the loader's worker thread, so it may only leave a note that music is
        // wanted. The first frame starts it.
        EXPECT_EQ(0, rig.recorder.musicStarts) << "not on the loader's worker";
        race.FrameUpdate(kFrameMilliseconds);
        // The second frame shows that the wish for music is dropped once it has been met.
        race.FrameUpdate(kFrameMilliseconds);
        EXPECT_EQ(1, rig.recorder.musicStarts) << "with the first frame";
        EXPECT_FALSE(race.GetZARNScene()) << "the task built no scene";
    }
}

TEST(RaceComponentDriverTest, DriversGetAnEmptyResultEachAndAreFoundByTheirCar)
{
    RaceRig rig(3);
    TestRaceComponent& race = *rig.race;
    ASSERT_EQ(3u, race.GetDrivers().size());
    for (const RaceComponent::DriverPtr& driver : race.GetDrivers())
        EXPECT_FALSE(race.GetEventResult(driver));
    // A driver the race does not know has to give an empty result as well, without being added. An
    // empty car in the next line must not match a driver that has no car.
    EXPECT_FALSE(race.GetEventResult(boost::make_shared<car::RaycastDriver>(L"stranger", false)));
    EXPECT_FALSE(race.GetRaycastDriver(boost::weak_ptr<qx::componentsold::Actor>()));
    // With the rig's drivers the first one added is the local one.
    EXPECT_EQ(race.GetDrivers()[0], race.GetLocalDriver());
    race.AddDriver(RaceComponent::DriverPtr());
    EXPECT_EQ(3u, race.GetDrivers().size()) << "an empty driver is refused";
}

TEST(RaceComponentSoundTest, TheInGameSoundsFadeInForTheStartAndOutAfterTheOutro)
{
    RaceRig rig(1);
    TestRaceComponent& race = *rig.race;
    race.StartSounds();
    // Named with its class so that the base's version runs and not the test mode's override.
    race.RaceComponent::OnOutroComplete();
    ASSERT_EQ(2u, rig.recorder.fades.size());
    // First full volume for the start, then silence after the outro, both at the speed of 3 on the
    // same category.
    const struct {
        float volume;
    } expected[] = {{1.0f}, {0.0f}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::wstring(L"sounds/in_game"), rig.recorder.fades[i].category);
        EXPECT_FLOAT_EQ(expected[i].volume, rig.recorder.fades[i].volume);
        EXPECT_FLOAT_EQ(3.0f, rig.recorder.fades[i].speed);
    }
}

TEST(RaceComponentDriverTest, AResetEnablesEveryCarAgain)
{
    RaceRig rig(0);
    TestRaceComponent& race = *rig.race;
    std::vector<boost::shared_ptr<qx::componentsold::Actor>> cars;
    for (int i = 0; i < 3; ++i) {
        // The cars share one name, so the lookup below can succeed only by comparing the actors
        // themselves.
        cars.push_back(boost::make_shared<qx::componentsold::Actor>(L"car"));
        boost::shared_ptr<car::RaycastDriver> driver = boost::make_shared<car::RaycastDriver>(cars.back());
        race.AddDriver(driver);
        // Switched off after joining the race, so an enabled car later on is the work of the
        // reset.
        driver->SetEnabled(false);
    }
    EXPECT_EQ(race.GetDrivers()[1], race.GetRaycastDriver(cars[1]));
    race.Reset();
    for (const RaceComponent::DriverPtr& driver : race.GetDrivers()) {
        EXPECT_TRUE(driver->IsEnabled());
    }
}

TEST(RaceComponentDriverTest, EveryDriverAsksItsRaceForTheLocalDriverWhileTheRaceLives)
{
    // Held outside the block so that the drivers outlive the race and can be asked about it
    // afterwards.
    RaceComponent::DriverList drivers;
    {
        RaceRig rig(2);
        drivers = rig.race->GetDrivers();
        for (const RaceComponent::DriverPtr& driver : drivers) {
            // A driver reaches its race through a pointer that empties when the race goes. Callers
            // have to check it each time, as the loop at the end shows.
            ASSERT_TRUE(driver->GetRace());
            EXPECT_EQ(drivers[0].get(), driver->GetRace()->GetLocalDriver());
            EXPECT_FALSE(driver->GetRace()->IsPathBackwards());
        }
    }
    for (const RaceComponent::DriverPtr& driver : drivers) {
        EXPECT_FALSE(driver->GetRace()) << "the race went with its component";
    }
}

TEST(RaceComponentSoundTest, TheLocalVoiceLinesAreMutedByAResetAndBackAfterTheIntro)
{
    RaceRig rig(1);
    TestRaceComponent& race = *rig.race;
    boost::shared_ptr<car::RaycastDriver> local = boost::static_pointer_cast<car::RaycastDriver>(race.GetLocalDriver());
    // Lives on the stack and is destroyed before the driver and the rig, so the driver's pointer
    // to it has to be cleared at the end of the test.
    car::CarSoundComponent sound(true, false, L"box");
    local->SetSoundComponent(qx::componentsold::component_ptr<car::CarSoundComponent>(&sound));
    // Starts audible, so that the muted state after the reset can be put down to the reset.
    sound.SetMuted(false);
    race.Reset();
    EXPECT_TRUE(sound.IsMuted());
    race.Begin();
    // Leaving the intro is what lifts the mute, so the race has to be played up to that point.
    FramesUntilLeft(race, race.intro);
    EXPECT_FALSE(sound.IsMuted()) << "the intro's end lets the voice lines through";
    // An empty pointer takes the place of the one to the local component before that component
    // goes out of scope.
    local->SetSoundComponent(qx::componentsold::component_ptr<car::CarSoundComponent>());
}

TEST(RaceComponentTypeTest, TheBaseCannotBeMadeFromDataAndEveryModeIsARaceComponent)
{
    EXPECT_EQ(L"RaceComponent", RaceComponent::Type()->GetName());
    // The base has a type of its own, which modes derive from, but its Create gives nothing
    // because only a mode can be played.
    EXPECT_FALSE(RaceComponent::Type()->Create());
    EXPECT_TRUE(TestRaceComponent::Type()->IsOfType(RaceComponent::Type()));
    EXPECT_EQ(L"_RaceStateChanged", RaceStateChangedEvent::GetName());
    EXPECT_EQ(1080, RaceStateChangedEvent::kEventId);
}

// The race's host (what the loader hands over with the scene) is where the
// default services of the race, of its end and of its states go: before it
// they answer nothing, after it they ask it when called, and every state the
// race makes current is handed the same host.
TEST(RaceComponentHostTest, TheDefaultServicesAskTheHandedHostAndEachCurrentStateGetsIt)
{
    qx::app::Application app;
    const boost::shared_ptr<qx::componentsold::Actor> actor = boost::make_shared<qx::componentsold::Actor>(L"race");
    TestRaceComponent* race = new TestRaceComponent();
    actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(race));
    // Made once and used in the three cases, so the host it reports has to follow the race's host
    // and cannot be the one from its construction.
    const qx::componentsold::component_ptr<PlaceholderState> state = race->CreatePlaceholderState<PlaceholderState>();
    ASSERT_TRUE(state);
    const boost::shared_ptr<StandInPostRaceLayer> screen = boost::make_shared<StandInPostRaceLayer>(1);

    const struct {
        const char* name;
        bool host;
        bool flow;
    } cases[] = {
        {"no host", false, false},
        {"the host, no two-player flow", true, false},
        {"the host with a two-player flow", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on the application and not on the race: the race has to find the two-player flow by
        // asking its host.
        app.SetMultiplayer(c.flow ? boost::make_shared<multiplayer::ZARNMultiplayer>(multiplayer::ZARNMultiplayer::Services())
                                  : boost::shared_ptr<multiplayer::ZARNMultiplayer>());
        race->SetRaceHost(c.host ? &app : nullptr);
        EXPECT_EQ(c.host ? &app.GetObjectCache() : nullptr, race->GetServices().m_GetObjectCache());
        EXPECT_EQ(c.host && app.UseReducedPhysics(), race->GetServices().m_UseReducedPhysics());
        EXPECT_EQ(c.flow, race->GetRaceEndServices().m_HasMultiplayerSession());

        race->SetNextState(StatePtr(state));
        // From the second case on the state is already current. Advancing to it again still has to
        // hand it the host that was set last.
        race->AdvanceState(false);
        ASSERT_EQ(StatePtr(state), race->GetCurrentState());
        EXPECT_EQ(c.host ? &app : nullptr, state->GetRaceHost());
        // Without a host the push has to be dropped quietly; with one, the screen must land on
        // that host's stack.
        state->GetServices().m_PushLayer(screen);
        EXPECT_EQ(c.host, app.GetLayerStack()->Contains(screen)) << "pushed on the host's layer stack";
        EXPECT_EQ(c.host, state->GetServices().m_ContainsLayer(screen));
        // Takes the screen off again, so that the next case starts with a stack that does not
        // contain it.
        state->GetServices().m_RemoveLayer(screen);
        EXPECT_FALSE(app.GetLayerStack()->Contains(screen));
    }
    app.SetMultiplayer(boost::shared_ptr<multiplayer::ZARNMultiplayer>());
}

// The deserializer makes the race and its states without arguments: inside
// the loader's scope they take its host at construction, on its thread
// only, and nothing once the scope has closed.
TEST(RaceComponentHostTest, ARaceAndAStateMadeInsideTheLoadersScopeTakeItsHost)
{
    qx::app::Application app;
    for (bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "inside the scope" : "outside");
        // The scope is opened before the race and the state are made and closes after they are
        // destroyed, at the end of each pass.
        std::unique_ptr<RaceHostScope> building(inside ? new RaceHostScope(app) : nullptr);
        // Made without arguments, as the deserializer does it, so the host can only come from the
        // open scope.
        TestRaceComponent race;
        PlaceholderState state;
        EXPECT_EQ(inside ? &app : nullptr, race.GetRaceHost());
        EXPECT_EQ(inside ? &app : nullptr, state.GetRaceHost());
        EXPECT_EQ(inside ? &app.GetObjectCache() : nullptr, race.GetServices().m_GetObjectCache());
        // Starts as a real host, so the null read afterwards proves that the thread has run and
        // written its answer. The join makes the value ready to be read.
        IRaceHost* seenElsewhere = &app;
        std::thread([&seenElsewhere]() { seenElsewhere = RaceHostScope::GetHostBeingBuilt(); }).join();
        EXPECT_EQ(nullptr, seenElsewhere) << "another thread sees no host";
    }
    EXPECT_EQ(nullptr, RaceHostScope::GetHostBeingBuilt()) << "the scope closed";
}

TEST(RaceComponentHostTest, TheOtherPlayersControllerComesFromTheLoadersHost)
{
    qx::app::Application app;
    // The task carries the host, here the application, and needs no race description for this
    // call.
    EventLoaderTask task(app, EventLoaderTask::RacePointer());
    RaceRig rig(1);
    const multiplayer::Opponent opponent(boost::make_shared<::multiplayer::Peer>(qx::StringFromStdString("peer 7"), 0));
    const boost::shared_ptr<car::Controller> controller = rig.race->CreateMultiplayerController(task, opponent);
    // The race returns the general controller type, so the cast checks that a multiplayer one was
    // made; it also fails on an empty pointer.
    EXPECT_TRUE(dynamic_cast<car::MultiplayerCarController*>(controller.get()));
}

}  // namespace
}  // namespace event
}  // namespace zarn
