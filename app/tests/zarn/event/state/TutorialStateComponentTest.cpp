/*
 * Plays the race tutorial from its opening pause to its closing prompt, with scripted input and 33
 * ms fixed steps, and checks what the HUD, the driver and the services see of it. TutorialRig
 * supplies the race and the journal, and the Player handed to Play or PlayUntil decides the input
 * for each step. PlayUntil returns at the end of the step that enters a sub-state, so a prompt may
 * still be coming in and a case may have to wait before its input counts. Timing checks read the
 * rig's held list, which leaves out time spent under an animating prompt.
 */
#include "zarn/event/state/TutorialStateComponent.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TutorialRig.h"

namespace zarn {
namespace event {
namespace state {
namespace {

using tutorialtest::Player;
using tutorialtest::TutorialRig;
using tutorialtest::Narrow;
typedef TutorialStateComponent T;

// The slack allowed on top of a minimum time, since a sub-state can only change on a step.
constexpr float kStepSeconds = TutorialRig::kStepMilliseconds * 0.001f;

// A player who does nothing at all.
Player Idle()
{
    // A default Player gives input wherever the tutorial asks for it, so each kind has to be
    // turned off here. waitForPrompt can stay set, as there is no input to hold back.
    Player player;
    player.throttle = 0.0f;
    player.brake = 0.0f;
    player.steering = 0.0f;
    player.nitroSteps = 0;
    player.handbrakeTurns = false;
    return player;
}

// Picks the prompts out of the overlay's calls, in the order shown. 17 is the length of
// "ShowTutorialText " with its trailing space, so what remains is the bare text key.
std::vector<std::string> PromptsShown(const TutorialRig& rig)
{
    std::vector<std::string> prompts;
    for (const std::string& call : rig.OverlayCalls())
        if (call.compare(0, 17, "ShowTutorialText ") == 0)
            prompts.push_back(call.substr(17));
    return prompts;
}

// Gives -1 for a call that was not made. In a less-than check, a missing call on the right
// therefore fails, while one on the left would sort first, so its presence has to be checked
// separately, as the exact prompt list does for the prompts.
int IndexOf(const std::vector<std::string>& calls, const std::string& call)
{
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == call)
            return static_cast<int>(i);
    return -1;
}

TEST(TutorialStateComponentTest, IsARaceStateMadeInCodeThatReadsNothing)
{
    const qx::componentsold::ComponentType* type = T::Type();
    EXPECT_EQ(type, T::Type()) << "registered once";
    EXPECT_TRUE(type->IsOfType(RaceStateComponent::Type()));
    // The actor owns what Create makes.
    const boost::shared_ptr<qx::componentsold::Actor> actor = boost::make_shared<qx::componentsold::Actor>(L"tutorial");
    const qx::componentsold::component_ptr<qx::componentsold::Component> made = T::Create();
    actor->AddComponent(made);
    const T* state = dynamic_cast<const T*>(made.get());
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(T::kNotStarted, state->GetCurrentSubState());
    EXPECT_EQ(0.0f, state->GetSubStateTimer());
    EXPECT_FALSE(state->GetLocalDriver());
    EXPECT_FALSE(state->HasAccelerated() || state->HasSteered() || state->HasBraked() || state->IsNitroEnabled() ||
                 state->HasNitroFired() || state->IsNitroSpent() || state->AreBountyActionsEnabled() ||
                 state->IsHandbrakeEnabled() || state->IsHandbrakeTurnDone() || state->IsClosingTextHidden());
}

struct ActivationCase {
    const char* name;
    bool cop;
    const wchar_t* label;
};

class TutorialActivationTest : public ::testing::TestWithParam<ActivationCase> {};

// Begin ends the intro, and the mode answers by making the tutorial its current state. What is
// checked here is therefore the work of activation, before the rig has taken a single step.
TEST_P(TutorialActivationTest, LeavesThePlayerAloneOnTheRoadAndRecordsTheStart)
{
    TutorialRig rig(GetParam().cop);
    rig.Begin();
    T& tutorial = rig.Tutorial();

    ASSERT_FALSE(rig.recorder.driverStates.empty());
    EXPECT_EQ(0x15a1, rig.recorder.driverStates.back().local);
    EXPECT_EQ(0x2002, rig.recorder.driverStates.back().others);
    EXPECT_EQ(4, rig.recorder.driverStates.back().traffic);
    EXPECT_TRUE(tutorial.EnableHorizonTilt());
    EXPECT_EQ(rig.Local(), tutorial.GetLocalDriver());
    // A handbrake turn reaches the tutorial as an event posted to the local driver, so the
    // tutorial has to be among that driver's listeners.
    bool listening = false;
    for (qx::IEventListener* listener : rig.Local()->GetEventListeners())
        listening = listening || listener == &tutorial;
    EXPECT_TRUE(listening);
    EXPECT_EQ(powerups::PowerUpState::TutorialDisabled, rig.nitro->GetState());
    EXPECT_EQ(powerups::PowerUpState::TutorialDisabled, rig.jammer->GetState());
    EXPECT_FALSE(rig.hud.GetTutorialHUD().IsMinimapVisible());
    EXPECT_FALSE(rig.hud.GetTutorialHUD().AreGadgetButtonsVisible());
    EXPECT_FALSE(rig.hud.GetTutorialHUD().IsBountyVisible());
    EXPECT_FALSE(rig.hud.GetTutorialHUD().AreTimersVisible());
    EXPECT_EQ(T::kPause, tutorial.GetCurrentSubState());
    EXPECT_TRUE(rig.hud.GetTutorialHUD().GetTutorialText().empty()) << "the pause shows no prompt";

    // Only the start is recorded at this point; the completion event, 30034, belongs to the end of
    // the tutorial.
    ASSERT_EQ(1u, rig.world.usage.size());
    EXPECT_EQ(30045, rig.world.usage[0].id);
    EXPECT_EQ(15, rig.world.usage[0].value);
    EXPECT_EQ(qx::String(GetParam().label), rig.world.usage[0].label);
}

INSTANTIATE_TEST_SUITE_P(Sides, TutorialActivationTest,
                         ::testing::Values(ActivationCase{"Racer", false, L"Racer Tutorial Track"},
                                           ActivationCase{"Police", true, L"Cop Tutorial Track"}),
                         [](const ::testing::TestParamInfo<ActivationCase>& param) { return param.param.name; });

TEST(TutorialStateComponentTest, EachSubStateHoldsItsMinimumTimeWithoutAnAnimatingPrompt)
{
    TutorialRig rig;
    rig.Begin();
    // The default Player acts as soon as a prompt is in, and its nitro burns for only 10 steps
    // (0.33 s), so waiting for input adds nothing to the minimum times.
    ASSERT_TRUE(rig.Play(Player()));
    // Index i belongs to sub-state i + 1. For 1.5 s, 45 steps give 1.485 s and fall short, 46 give
    // 1.518 s and pass, and 47 give 1.551 s, beyond the upper bound of 1.533 s. The two bounds
    // together thus pin down the exact step.
    const float minimum[8] = {1.5f, 5.0f, 1.5f, 1.5f, 1.5f, 10.0f, 1.5f, 5.0f};
    // Sub-state 8 ends with the state, not with a move on.
    ASSERT_EQ(7u, rig.held.size());
    for (size_t i = 0; i < rig.held.size(); ++i) {
        EXPECT_GT(rig.held[i], minimum[i] - 1e-4f) << "sub-state " << i + 1;
        EXPECT_LE(rig.held[i], minimum[i] + kStepSeconds + 1e-4f) << "sub-state " << i + 1;
    }
    // The closing prompt hides once its 5 s have passed, and the state ends
    // once the hiding has played out.
    EXPECT_GT(rig.quietSeconds, minimum[7] - 1e-4f);

    // Seven prompts for eight sub-states, as the pause has none. The lists must be equal, so a
    // prompt shown twice or out of order fails.
    EXPECT_EQ((std::vector<std::string>{"TUTORIAL_ACCELERATE_MANUALLY", "TUTORIAL_TILT_TO_STEER",
                                        "TUTORIAL_PRESS_TO_BRAKE", "TUTORIAL_SWIPE_UP_TO_NITRO",
                                        "TUTORIAL_ACTIONS_FOR_BOUNTY", "TUTORIAL_HANDBRAKE_180", "TUTORIAL_COMPLETE"}),
              PromptsShown(rig));
    const std::vector<std::string> calls = rig.OverlayCalls();
    EXPECT_LT(IndexOf(calls, "ShowTutorialText TUTORIAL_TILT_TO_STEER"), IndexOf(calls, "ShowTutorialSteeringAnimation"));
    EXPECT_LT(IndexOf(calls, "ShowTutorialText TUTORIAL_PRESS_TO_BRAKE"), IndexOf(calls, "ShowTutorialBrakeAnimation"));
    EXPECT_LT(IndexOf(calls, "ShowTutorialText TUTORIAL_SWIPE_UP_TO_NITRO"), IndexOf(calls, "ShowTutorialNitroAnimation"));
    // Here the order is the other way round: the bounty total is switched on before the prompt,
    // while the animations above come after theirs.
    EXPECT_LT(IndexOf(calls, "EnableBountyTotalDuringTutorial"),
              IndexOf(calls, "ShowTutorialText TUTORIAL_ACTIONS_FOR_BOUNTY"));
    EXPECT_LT(IndexOf(calls, "ShowTutorialText TUTORIAL_HANDBRAKE_180"), IndexOf(calls, "ShowTutorialHandBrakeAnimation"));
    EXPECT_EQ(1, rig.race->tutorialCompletes);
}

TEST(TutorialStateComponentTest, AutomaticAccelerationNeedsNoThrottle)
{
    TutorialRig rig;
    rig.world.autoAccelerate = true;
    rig.Begin();
    ASSERT_TRUE(rig.PlayUntil(T::kAccelerate, Idle()));
    // Counted as done on entering the sub-state, with no throttle given. The 5 s minimum still has
    // to pass, as the held time below shows.
    EXPECT_TRUE(rig.Tutorial().HasAccelerated());
    EXPECT_EQ(L"TUTORIAL_ACCELERATE_AUTOMATICALLY", rig.hud.GetTutorialHUD().GetTutorialText());
    ASSERT_TRUE(rig.PlayUntil(T::kSteer, Idle()));
    // One entry for the pause and one for the acceleration, so index 1 is the sub-state under
    // test.
    ASSERT_EQ(2u, rig.held.size());
    EXPECT_GT(rig.held[1], 5.0f - 1e-4f);
    EXPECT_LE(rig.held[1], 5.0f + kStepSeconds + 1e-4f);
}

TEST(TutorialStateComponentTest, WithoutAutomaticAccelerationTheThrottleIsNeeded)
{
    TutorialRig rig;
    rig.Begin();
    // 900 steps of 33 ms are 29.7 s, far beyond the 5 s minimum, so the throttle is all that can
    // be missing.
    EXPECT_FALSE(rig.PlayUntil(T::kSteer, Idle(), 30 * 30)) << "30 s without throttle";
    EXPECT_EQ(T::kAccelerate, rig.SubState());
    EXPECT_FALSE(rig.Tutorial().HasAccelerated());
    Player throttle = Idle();
    throttle.throttle = 0.2f;
    // The prompt came in long ago, so Act does not hold the input back, and a single step both
    // reads the throttle and moves on.
    rig.Act(throttle);
    rig.Step();
    EXPECT_TRUE(rig.Tutorial().HasAccelerated());
    EXPECT_EQ(T::kSteer, rig.SubState()) << "the minimum time has long passed";
}

struct SteeringCase {
    const char* name;
    float value;
    bool counts;
};

class TutorialSteeringTest : public ::testing::TestWithParam<SteeringCase> {};

// The limit is strict on both sides: 8.0 and -8.0 do not count, 8.01 and -8.01 do, and a NaN is
// taken as no steering.
TEST_P(TutorialSteeringTest, OnlySteeringPastTheThresholdCounts)
{
    TutorialRig rig;
    rig.Begin();
    ASSERT_TRUE(rig.PlayUntil(T::kSteer, Player()));
    Player player;
    player.steering = GetParam().value;
    // The result is dropped because either outcome is right for some case; the checks below tell
    // them apart. 300 steps are 9.9 s, well past the 1.5 s minimum, so a case that stays in kSteer
    // lacks only the steering.
    rig.PlayUntil(T::kBrake, player, 10 * 30);
    EXPECT_EQ(GetParam().counts, rig.Tutorial().HasSteered());
    EXPECT_EQ(GetParam().counts ? T::kBrake : T::kSteer, rig.SubState());
}

INSTANTIATE_TEST_SUITE_P(Values, TutorialSteeringTest,
                         ::testing::Values(SteeringCase{"ExactlyRight", 8.0f, false},
                                           SteeringCase{"ExactlyLeft", -8.0f, false},
                                           SteeringCase{"JustPastRight", 8.01f, true},
                                           SteeringCase{"JustPastLeft", -8.01f, true},
                                           SteeringCase{"Nothing", 0.0f, false},
                                           SteeringCase{"NotANumber", std::nanf(""), false}),
                         [](const ::testing::TestParamInfo<SteeringCase>& param) { return param.param.name; });

// Pairs a sub-state with the one that follows once its input has counted.
struct EarlyInputCase {
    const char* name;
    int subState;
    int next;
};

class TutorialEarlyInputTest : public ::testing::TestWithParam<EarlyInputCase> {};

// The prompt is still coming in: what the player does then is not read,
// and the same input once it has come in is.
TEST_P(TutorialEarlyInputTest, InputWhileThePromptAnimatesDoesNotCount)
{
    TutorialRig rig;
    rig.Begin();
    ASSERT_TRUE(rig.PlayUntil(GetParam().subState, Player()));
    ASSERT_TRUE(rig.PromptAnimating());
    Player hasty;
    hasty.waitForPrompt = false;
    // With waitForPrompt off, Act passes the input on during the animation. The loop ends once the
    // prompt is in, before a step that could read the input. Throttle and brake left in the input
    // component are cleared by the next Act.
    while (rig.PromptAnimating()) {
        rig.Act(hasty);
        rig.Step();
    }
    // Steering stays in the controller; take it back before the prompt is read.
    rig.Steer(0.0f);
    // The idle player lets the minimum time run out, so if the early input had been remembered the
    // sub-state would have moved on by now.
    EXPECT_FALSE(rig.PlayUntil(GetParam().next, Idle(), 10 * 30)) << "ten seconds later";
    // With the time already served, the input alone is enough, so two steps will do.
    EXPECT_TRUE(rig.PlayUntil(GetParam().next, Player(), 2));
}

INSTANTIATE_TEST_SUITE_P(Inputs, TutorialEarlyInputTest,
                         ::testing::Values(EarlyInputCase{"Throttle", T::kAccelerate, T::kSteer},
                                           EarlyInputCase{"Steering", T::kSteer, T::kBrake},
                                           EarlyInputCase{"Brake", T::kBrake, T::kNitro}),
                         [](const ::testing::TestParamInfo<EarlyInputCase>& param) { return param.param.name; });

TEST(TutorialStateComponentTest, AnAnimatingPromptHoldsTheTimer)
{
    TutorialRig rig;
    rig.Begin();
    ASSERT_TRUE(rig.PlayUntil(T::kAccelerate, Player()));
    ASSERT_TRUE(rig.PromptAnimating());
    int animatingSteps = 0;
    while (rig.PromptAnimating()) {
        rig.Step();
        ++animatingSteps;
    }
    // The step that showed the prompt also ran 33 ms of its animation clock. That leaves 467 ms
    // for the loop, which takes 15 steps (495 ms).
    EXPECT_GE(animatingSteps, 15) << "0.5 s in at 33 ms steps";
    // Exactly zero, as not even the last animating step may add its time.
    EXPECT_EQ(0.0f, rig.Tutorial().GetSubStateTimer());
}

TEST(TutorialStateComponentTest, TheNitroSwitchesOnAloneAndAHeldNitroKeepsTheSubStateWaiting)
{
    TutorialRig rig;
    rig.Begin();
    ASSERT_TRUE(rig.PlayUntil(T::kNitro, Player()));
    EXPECT_FALSE(rig.Tutorial().IsNitroEnabled()) << "switched on once the prompt has come in";
    rig.WaitForPrompt();
    Player held = Idle();
    held.nitroSteps = 100000;
    // The prompt's clock advances after the fixed update, so the tutorial can see the prompt as
    // fully in only on this next step. Act still finds the nitro disabled and fires nothing; the
    // step then switches it on, and the loop below fires it.
    rig.Act(held);
    rig.Step();
    EXPECT_TRUE(rig.Tutorial().IsNitroEnabled());
    EXPECT_EQ(powerups::PowerUpState::Enabled, rig.nitro->GetState());
    // The cast holds because the rig put a RecordingGadget in this slot.
    EXPECT_EQ(0.5f, static_cast<gadgettest::RecordingGadget*>(rig.nitro->GetPowerUp())->level);
    EXPECT_EQ(powerups::PowerUpState::TutorialDisabled, rig.jammer->GetState());
    EXPECT_TRUE(rig.nitroAction->IsEnabled());
    EXPECT_FALSE(rig.handbrakeAction->IsEnabled());
    EXPECT_FALSE(rig.plainAction->IsEnabled());

    // 9.9 s with the nitro burning. The 1.5 s minimum is long gone, but the sub-state needs the
    // nitro to have ended as well as fired.
    for (int i = 0; i < 10 * 30; ++i) {
        rig.Act(held);
        rig.Step();
    }
    EXPECT_TRUE(rig.Tutorial().HasNitroFired());
    EXPECT_FALSE(rig.Tutorial().IsNitroSpent());
    EXPECT_EQ(T::kNitro, rig.SubState()) << "the nitro still burns";
    EXPECT_EQ(layers::TutorialHUD::kNoAnimation, rig.hud.GetTutorialHUD().GetAnimation()) << "hidden once fired";

    // Cleared by hand and followed by a Step without Act, because Act sets nitroBurning again from
    // the steps left.
    rig.gadgets->nitroBurning = false;
    rig.nitroStepsLeft = 0;
    rig.Step();
    EXPECT_EQ(T::kBountyActions, rig.SubState()) << "on the step the nitro ends";
}

TEST(TutorialStateComponentTest, NitroFiredAndSpentEarlyMovesOnOnceTheMinimumTimeHasPassed)
{
    TutorialRig rig;
    rig.Begin();
    ASSERT_TRUE(rig.PlayUntil(T::kNitro, Player()));
    Player quick;
    // Three steps burn for 0.099 s, so the nitro is spent long before 1.5 s have passed. The
    // tutorial has to remember that until the minimum is reached, and then move on without a
    // second firing.
    quick.nitroSteps = 3;
    ASSERT_TRUE(rig.PlayUntil(T::kBountyActions, quick));
    EXPECT_TRUE(rig.Tutorial().IsNitroSpent());
    EXPECT_GT(rig.held.back(), 1.5f - 1e-4f);
    EXPECT_LE(rig.held.back(), 1.5f + kStepSeconds + 1e-4f);
}

TEST(TutorialStateComponentTest, BountyActionsAreAllSwitchedOnForTenSeconds)
{
    TutorialRig rig;
    rig.Begin();
    ASSERT_TRUE(rig.PlayUntil(T::kBountyActions, Player()));
    // All of this is in place on the very step that enters the sub-state, whereas the nitro
    // sub-state waits for its prompt before switching anything on.
    EXPECT_TRUE(rig.hud.GetTutorialHUD().IsMinimapVisible());
    EXPECT_TRUE(rig.hud.GetTutorialHUD().IsBountyVisible());
    EXPECT_TRUE(rig.nitroAction->IsEnabled() && rig.handbrakeAction->IsEnabled() && rig.plainAction->IsEnabled());
    EXPECT_TRUE(rig.world.actions->IsTutorialRunning());
    // Idle is enough here: the sub-state asks for no input and ends on time alone.
    ASSERT_TRUE(rig.PlayUntil(T::kHandbrakeTurn, Idle()));
    EXPECT_GT(rig.held.back(), 10.0f - 1e-4f);
    EXPECT_LE(rig.held.back(), 10.0f + kStepSeconds + 1e-4f);
}

TEST(TutorialStateComponentTest, BelowTheHandbrakeSpeedTheAnimationGivesWayToTheSpeedUpWarning)
{
    TutorialRig rig;
    rig.Begin();
    ASSERT_TRUE(rig.PlayUntil(T::kHandbrakeTurn, Player()));
    rig.WaitForPrompt();
    Player noTurn = Idle();
    rig.Act(noTurn);
    rig.Step();
    EXPECT_TRUE(rig.handbrakeAction->IsEnabled());
    EXPECT_FALSE(rig.nitroAction->IsEnabled() || rig.plainAction->IsEnabled());
    // The rig's default speed of 50 is above the limit of 40, so the animation shows first and the
    // warning does not.
    EXPECT_EQ(layers::TutorialHUD::kHandBrakeAnimation, rig.hud.GetTutorialHUD().GetAnimation());
    EXPECT_FALSE(rig.hud.IsWarningMessageVisible());

    struct Frame {
        float speed;
        bool warning;
    };
    // 40 m/s itself is fast enough.
    const Frame frames[] = {{39.9f, true}, {10.0f, true}, {40.0f, false}, {55.0f, false}, {std::nanf(""), true}, {41.0f, false}};
    // One step for each speed with nothing reset in between, so the rows depend on their order. A
    // speed that is not a number counts as too slow.
    for (const Frame& frame : frames) {
        rig.world.playerSpeed = frame.speed;
        rig.Step();
        EXPECT_EQ(frame.warning, rig.hud.IsWarningMessageVisible()) << frame.speed;
        EXPECT_EQ(frame.warning ? layers::TutorialHUD::kNoAnimation : layers::TutorialHUD::kHandBrakeAnimation,
                  rig.hud.GetTutorialHUD().GetAnimation())
            << frame.speed;
    }
    ASSERT_FALSE(rig.warnings.Seen().empty());
    EXPECT_EQ(L"PLAYER_NOTIFY_SPEED_UP", rig.warnings.Seen().back());
    // 39.9 and 10.0 are a single drop, as the speed did not recover between them; the NaN after
    // 55.0 is the second.
    EXPECT_EQ(2u, rig.warnings.Seen().size()) << "shown once per drop below the speed";

    // Moving on hides a warning still shown.
    rig.world.playerSpeed = 5.0f;
    rig.Step();
    ASSERT_TRUE(rig.hud.IsWarningMessageVisible());
    // Only a few steps have run since the prompt came in, so the turn has to be remembered until
    // 1.5 s have passed. The 100 steps below, 3.3 s, leave room for that.
    rig.HandbrakeTurn();
    ASSERT_TRUE(rig.PlayUntil(T::kComplete, Idle(), 100));
    EXPECT_FALSE(rig.hud.IsWarningMessageVisible());
    EXPECT_FALSE(rig.handbrakeAction->IsEnabled());
    EXPECT_FALSE(rig.world.actions->IsTutorialRunning());
}

TEST(TutorialStateComponentTest, AHandbrakeTurnCountsOnlyInItsSubStateOnceThePromptHasComeIn)
{
    TutorialRig rig;
    rig.Begin();
    // Turns made in every earlier sub-state are forgotten.
    for (int sub = T::kPause; sub < T::kHandbrakeTurn; ++sub) {
        // On the first pass kPause is already current, so no step is taken. The flag is read
        // straight after the turn because a posted event reaches the tutorial at once, without
        // waiting for a step.
        ASSERT_TRUE(rig.PlayUntil(sub, Player()));
        rig.HandbrakeTurn();
        EXPECT_FALSE(rig.Tutorial().IsHandbrakeTurnDone()) << "sub-state " << sub;
    }
    ASSERT_TRUE(rig.PlayUntil(T::kHandbrakeTurn, Player()));
    ASSERT_TRUE(rig.PromptAnimating());
    rig.HandbrakeTurn();
    EXPECT_FALSE(rig.Tutorial().IsHandbrakeTurnDone()) << "made while the prompt came in";
    // These 9.9 s also use up the minimum time, so from here on the turn is the only thing still
    // awaited.
    EXPECT_FALSE(rig.PlayUntil(T::kComplete, Idle(), 10 * 30));

    // The event itself sets the flag and hides the animation; moving on is left to the next step.
    rig.HandbrakeTurn();
    EXPECT_TRUE(rig.Tutorial().IsHandbrakeTurnDone());
    EXPECT_EQ(layers::TutorialHUD::kNoAnimation, rig.hud.GetTutorialHUD().GetAnimation());
    rig.Step();
    EXPECT_EQ(T::kComplete, rig.SubState());
}

TEST(TutorialStateComponentTest, TheEventsOfTheDriverAreNeverConsumed)
{
    TutorialRig rig;
    rig.Begin();
    ASSERT_TRUE(rig.PlayUntil(T::kHandbrakeTurn, Player()));
    rig.WaitForPrompt();
    // The return value is false even for the turn the tutorial has just acted on, and the same
    // goes for the two other events below.
    EXPECT_FALSE(rig.Tutorial().OnEvent(qx::Event(T::kHandbrakeTurnEvent)));
    EXPECT_TRUE(rig.Tutorial().IsHandbrakeTurnDone());
    EXPECT_FALSE(rig.Tutorial().OnEvent(qx::Event(1070)));
    EXPECT_FALSE(rig.Tutorial().OnEvent(car::SteeringEvent(20.0f)));
}

TEST(TutorialStateComponentTest, TheEndSavesTheTutorialCompleteBeforeHidingAndCallsTheModeOnceAfter)
{
    TutorialRig rig;
    bool promptShownAtSave = false;
    // Runs inside the save and so catches the HUD at that moment. A look after the step could not
    // tell whether the prompt went up before the save or after it.
    rig.world.onSave = [&rig, &promptShownAtSave]() {
        promptShownAtSave = rig.hud.GetTutorialHUD().GetTutorialText() == L"TUTORIAL_COMPLETE";
    };
    rig.Begin();
    ASSERT_TRUE(rig.PlayUntil(T::kComplete, Player()));
    // Held by reference, so the size read near the end of the test includes the entries added
    // later.
    const std::vector<std::string>& journal = rig.world.journal;
    // The closing work is all done on the step that enters kComplete. The usage event has to come
    // before the pending mark is cleared, as it is recorded only while that mark is set. The
    // complete mark has to come before the save, or the old value would be written.
    EXPECT_LT(rig.world.IndexOf("usage 30034"), rig.world.IndexOf("clear pending"));
    EXPECT_LT(rig.world.IndexOf("clear pending"), rig.world.IndexOf("complete"));
    EXPECT_LT(rig.world.IndexOf("complete"), rig.world.IndexOf("save"));
    ASSERT_EQ(1u, rig.world.saved.size());
    EXPECT_TRUE(rig.world.saved[0]) << "the saved file holds the tutorial complete";
    EXPECT_TRUE(promptShownAtSave);
    EXPECT_FALSE(rig.world.pending);
    EXPECT_EQ(30034, rig.world.usage.back().id);
    EXPECT_EQ(15, rig.world.usage.back().value);
    EXPECT_EQ(L"Racer Tutorial Track", rig.world.usage.back().label);
    EXPECT_FALSE(rig.nitroAction->IsEnabled() || rig.handbrakeAction->IsEnabled() || rig.plainAction->IsEnabled());

    // Until the hiding has played out the mode hears nothing.
    bool hidden = false;
    // The limit of 1000 steps, 33 s, keeps the test from running forever if the tutorial does not
    // finish.
    for (int i = 0; i < 1000 && !rig.Tutorial().IsFinished(); ++i) {
        rig.Step();
        // Looks only at the first step on which the text counts as hidden: the prompt is still
        // animating out, so the mode must not have been called yet.
        if (!hidden && rig.Tutorial().IsClosingTextHidden()) {
            hidden = true;
            EXPECT_TRUE(rig.PromptAnimating());
            EXPECT_EQ(0, rig.race->tutorialCompletes);
        }
    }
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(rig.Tutorial().IsFinished());
    EXPECT_FALSE(rig.PromptAnimating());
    EXPECT_EQ(1, rig.race->tutorialCompletes);
    EXPECT_EQ(1, rig.world.Count("callback"));
    // The callback is the last entry, so nothing is saved or recorded once the mode has taken
    // over.
    EXPECT_EQ(journal.size() - 1, static_cast<size_t>(rig.world.IndexOf("callback")));
    for (int i = 0; i < 30; ++i)
        rig.Step();
    EXPECT_EQ(1, rig.race->tutorialCompletes) << "once";
    EXPECT_TRUE(rig.race->IsInRaceState()) << "the mode went on";
}

TEST(TutorialStateComponentTest, TheCompletionUsageEventIsRecordedOnlyWhileTheTutorialIsPending)
{
    TutorialRig rig;
    // With the pending mark off, only usage event 30034 drops out; the complete mark and the save
    // are still made.
    rig.world.pending = false;
    rig.Begin();
    ASSERT_TRUE(rig.Play(Player()));
    ASSERT_EQ(1u, rig.world.usage.size());
    EXPECT_EQ(30045, rig.world.usage[0].id) << "the start is always recorded";
    EXPECT_EQ(1u, rig.world.saved.size());
    EXPECT_TRUE(rig.world.complete);
}

TEST(TutorialStateComponentTest, DeactivationGivesTheGadgetsAndTheHUDBack)
{
    TutorialRig rig;
    rig.Begin();
    // Finishing calls the mode back, and the mode moves on to its race state within the same step.
    // The tutorial has therefore been deactivated by the time Play returns.
    ASSERT_TRUE(rig.Play(Player()));
    EXPECT_EQ(powerups::PowerUpState::Enabled, rig.jammer->GetState());
    EXPECT_EQ(powerups::PowerUpState::Enabled, rig.nitro->GetState());
    EXPECT_FALSE(rig.Tutorial().GetLocalDriver());
    // A state left in the list would go on receiving the driver's events after its end.
    for (qx::IEventListener* listener : rig.Local()->GetEventListeners())
        EXPECT_NE(listener, &rig.Tutorial());
    EXPECT_TRUE(rig.hud.GetTutorialHUD().IsMinimapVisible());
    EXPECT_TRUE(rig.hud.GetTutorialHUD().AreGadgetButtonsVisible());
    EXPECT_TRUE(rig.hud.GetTutorialHUD().AreTimersVisible());
}

// A restart runs the tutorial again: whatever sub-state the first run had
// reached, the second one reaches the end.
class TutorialRestartTest : public ::testing::TestWithParam<int> {};

TEST_P(TutorialRestartTest, ARestartStillReachesTheEnd)
{
    TutorialRig rig;
    rig.Begin();
    ASSERT_TRUE(rig.PlayUntil(GetParam(), Player()));
    // Deep into the sub-state: its switches have been made.
    for (int i = 0; i < 60; ++i) {
        // 60 steps are 1.98 s. Idle leaves the nitro unfired and the turn undone, and the closing
        // prompt holds for 5 s, so the first run does not finish in any of the three cases. The
        // single completion expected below is thus the second run's.
        Player slow = Idle();
        rig.Act(slow);
        rig.Step();
    }
    // This also clears the rig's own nitro flags; otherwise the player of the second run would
    // count the nitro as already fired and wait in kNitro for good.
    rig.Restart();
    EXPECT_EQ(T::kPause, rig.SubState());
    EXPECT_FALSE(rig.Tutorial().IsNitroEnabled() || rig.Tutorial().IsHandbrakeEnabled() ||
                 rig.Tutorial().HasAccelerated() || rig.Tutorial().IsHandbrakeTurnDone());
    EXPECT_TRUE(rig.Play(Player()));
    EXPECT_EQ(1, rig.race->tutorialCompletes);
    // The journal carries on across the restart, so two start events mean that each activation
    // recorded its own.
    EXPECT_EQ(2, rig.world.Count("usage 30045"));
}

INSTANTIATE_TEST_SUITE_P(SubStates, TutorialRestartTest,
                         ::testing::Values(int(T::kNitro), int(T::kHandbrakeTurn), int(T::kComplete)),
                         [](const ::testing::TestParamInfo<int>& param) { return "InSubState" + std::to_string(param.param); });

TEST(TutorialStateComponentTest, WithoutHUDOrDriverTheTutorialStillRunsToItsEnd)
{
    TutorialRig rig;
    RaceComponent::Services services = rig.race->GetServices();
    // Replaced before Begin because activation already works on the HUD. With no prompt to
    // animate, the rig's player acts at once and nothing holds the timer.
    services.m_GetHUD = []() { return static_cast<layers::HUDLayer*>(nullptr); };
    rig.race->SetServices(services);
    rig.Begin();
    EXPECT_EQ(T::kPause, rig.SubState());
    ASSERT_TRUE(rig.Play(Player()));
    EXPECT_TRUE(rig.world.complete);

    // A state on its own, with default services and no mode, driver or HUD behind it. The 60 steps
    // below make 1.98 s, enough to get past the 1.5 s pause.
    T lonely;
    lonely.SetServices(RaceStateComponent::Services());
    lonely.SetTutorialServices(T::TutorialServices());
    lonely.Activate();
    EXPECT_EQ(T::kPause, lonely.GetCurrentSubState());
    for (int i = 0; i < 60; ++i)
        lonely.FixedUpdate(qx::Timestep(33));
    EXPECT_EQ(T::kAccelerate, lonely.GetCurrentSubState()) << "and waits there for a car";
    lonely.Deactivate();
}

TEST(TutorialStateComponentTest, TheApplicationsServicesAnswerSafelyOutsideARace)
{
    const T::TutorialServices services = T::GetApplicationTutorialServices();
    // These six are only checked for being set; the four below are called as well.
    EXPECT_TRUE(services.m_IsAutoAccelerateOn && services.m_IsTutorialPending && services.m_ClearTutorialPending &&
                services.m_SetTutorialComplete && services.m_Save && services.m_LogUsageEvent);
    // No race layer: no driver actions and no player car.
    EXPECT_FALSE(services.m_GetDriverActionManager());
    EXPECT_EQ(0.0f, services.m_GetPlayerAverageSpeed());
    // The steering and speed cases above are written around 8 and 40, while the rig takes its
    // limits from the component's default constants. If a default changes, those cases have to
    // change with it.
    EXPECT_EQ(8.0f, services.m_GetSteeringThreshold());
    EXPECT_EQ(40.0f, services.m_GetHandbrakeSpeed());
}

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn
