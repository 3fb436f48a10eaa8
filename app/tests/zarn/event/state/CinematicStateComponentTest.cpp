/*
 * Checks how a cinematic state gathers its steps, runs its clock, finishes, and protects the cars
 * while it plays. Tests of a run first put steps and cars into the rig and then activate the
 * state, because activation is when the steps are collected and the damage flags are saved and
 * switched off. Time then comes in through two calls: FixedUpdate advances the clock, and
 * FrameUpdate is where the state finds its steps done and reports completion, which the rig
 * counts. The target tests instead query the state directly, including the answers it gives when
 * there is nothing to find.
 */
#include "zarn/event/state/CinematicStateComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CinematicRig.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "zarn/event/state/CinematicComponent.h"
#include "zarn/event/state/FixedUpdateTimedCallbackComponent.h"

namespace zarn {
namespace event {
namespace state {
namespace {

using cinematictest::CarPtr;
using cinematictest::StateRig;
using cinematictest::StraightPath;
using cinematictest::TakesDamage;
using Vectormath::Aos::Vector3;

// Records the order in which the state reached it.
class OrderedStep : public CinematicComponent {
public:
    // Keeps a reference, so the vector must outlive the calls that write to it. The ordering test
    // declares its log after the rig and loses it first when the scope ends, which is why
    // OnDeactivate must touch nothing but its own counter.
    OrderedStep(std::vector<std::string>& log, const std::string& name) : m_Log(log), m_Name(name) {}
    void OnActivate() override { m_Log.push_back(m_Name); }
    void OnDeactivate() override { ++deactivations; }
    int deactivations = 0;

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

TEST(CinematicStateComponentTest, WithoutStepsItFinishesOnItsFirstFrameWithDurationZero)
{
    StateRig rig;
    rig.state->Activate();
    EXPECT_EQ(0.0f, rig.state->GetCinematicDuration());
    rig.state->FixedUpdate(qx::Timestep(33));
    EXPECT_EQ(0.0f, rig.state->GetCinematicClock()) << "the clock stops at the duration";
    EXPECT_EQ(0, rig.completes);
    rig.state->FrameUpdate(qx::Timestep(0));
    EXPECT_TRUE(rig.state->IsFinished());
    EXPECT_EQ(1, rig.completes);
}

TEST(CinematicStateComponentTest, StepsAreGatheredOwnFirstThenEachChildDepthFirst)
{
    StateRig rig;
    std::vector<std::string> log;
    rig.actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(new OrderedStep(log, "own")));
    cinematictest::ActorPtr first = boost::make_shared<qx::componentsold::Actor>(L"first");
    rig.actor->AddChild(first);
    first->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(new OrderedStep(log, "first")));
    rig.Add(new OrderedStep(log, "first/child"), first);
    rig.Add(new OrderedStep(log, "second"));
    rig.state->Activate();
    EXPECT_EQ((std::vector<std::string>{"own", "first", "first/child", "second"}), log);
    for (const CinematicStateComponent::StepPtr& step : rig.state->GetCinematicComponents())
        EXPECT_EQ(rig.state, step->GetOwner());
}

TEST(CinematicStateComponentTest, TwoTimedCallbacksRunTheStateForTheLongerOne)
{
    StateRig rig;
    int firstFired = 0;
    TimedCallbackComponent* first = rig.Timed(1.0f);
    TimedCallbackComponent* second = rig.Timed(3.0f);
    first->SetOnCompleteCallback([&]() { ++firstFired; });
    rig.state->Activate();
    EXPECT_FLOAT_EQ(3.0f, rig.state->GetCinematicDuration());

    // Quarter seconds add up exactly.
    rig.Run(4, 250);  // 1.0 s: not yet past the trigger
    EXPECT_EQ(0, firstFired);
    // The fifth quarter second brings the clock to 1.25 s. At exactly 1.0 s the callback had not
    // run, so the trigger has to be passed, not merely reached.
    rig.Run(1, 250);
    EXPECT_EQ(1, firstFired);
    EXPECT_TRUE(first->IsFinished());
    // Five steps are done, and seven more make 12 x 0.25 = 3.0 s, exactly the longer trigger, so
    // the second step waits for a thirteenth.
    rig.Run(7, 250);  // 3.0 s
    EXPECT_FALSE(second->IsFinished());
    EXPECT_EQ(0, rig.completes);
    rig.Run(1, 250);
    EXPECT_TRUE(second->IsFinished());
    EXPECT_EQ(1, rig.completes) << "on the first frame after 3 s";
    EXPECT_EQ(1, firstFired) << "a finished step is not stepped again";
}

TEST(CinematicStateComponentTest, TheClockStopsAtTheDuration)
{
    StateRig rig;
    rig.Timed(0.5f);
    rig.state->Activate();
    for (int i = 0; i < 30; ++i)
        rig.state->FixedUpdate(qx::Timestep(100));
    EXPECT_FLOAT_EQ(0.5f, rig.state->GetCinematicClock());
}

TEST(CinematicStateComponentTest, AFixedStepThatFinishesIsNoticedAtTheNextFrame)
{
    StateRig rig;
    FixedUpdateTimedCallbackComponent* fixed = rig.Add(new FixedUpdateTimedCallbackComponent());
    fixed->SetTriggerTime(0.1f);
    rig.state->Activate();
    rig.state->FrameUpdate(qx::Timestep(500));
    EXPECT_FALSE(fixed->IsFinished()) << "its clock runs in fixed steps only";
    rig.state->FixedUpdate(qx::Timestep(200));
    EXPECT_TRUE(fixed->IsFinished());
    EXPECT_EQ(0, rig.completes);
    rig.state->FrameUpdate(qx::Timestep(0));
    EXPECT_EQ(1, rig.completes);
}

TEST(CinematicStateComponentTest, AStepWhoseActorWentAwayIsPassedOver)
{
    StateRig rig;
    rig.Timed(5.0f);
    rig.state->Activate();
    // The helper put the step on a child actor, and this local pointer keeps that actor alive
    // until it is reset below. Removal from the parent alone would not destroy it.
    cinematictest::ActorPtr child = rig.actor->GetChildren().front();
    rig.actor->RemoveChild(child);
    // The last owner lets go: the step is destroyed with its actor.
    child.reset();
    ASSERT_TRUE(rig.state->GetCinematicComponents()[0].GetActorReference().expired());
    rig.state->FixedUpdate(qx::Timestep(100));
    rig.state->FrameUpdate(qx::Timestep(100));
    EXPECT_EQ(1, rig.completes);
    rig.state->Reset();
    rig.state->Deactivate();
}

TEST(CinematicStateComponentTest, ACallbackThatFinishesTheStateIsNotFollowedByASecondFinish)
{
    StateRig rig;
    // With a trigger of 0 the 10 ms frame fires the callback, which finishes the state from inside
    // its own update. When that update goes on and finds no step left to run, it must not report
    // completion again.
    rig.Timed(0.0f)->SetOnCompleteCallback([&]() { rig.state->Finish(); });
    rig.state->Activate();
    rig.state->FrameUpdate(qx::Timestep(10));
    EXPECT_EQ(1, rig.completes);
}

// The damage flags of racer and cop through one activation.
struct DamageCase {
    const char* name;
    bool racerBefore;
    bool copBefore;
};

class CinematicDamage : public ::testing::TestWithParam<DamageCase> {
protected:
    StraightPath path{Vector3(0.0f, 0.0f, 1.0f)};
};

TEST_P(CinematicDamage, BothCarsTakeNoneWhileItRunsAndGetTheirFlagsBack)
{
    const DamageCase& c = GetParam();
    StateRig rig;
    CarPtr racer = path.Car(L"racer", 10.0f, c.racerBefore);
    CarPtr cop = path.Car(L"cop", 20.0f, c.copBefore, true);
    rig.state->SetRacer(racer);
    rig.state->SetCop(cop);
    rig.Timed(0.2f);
    // The flags have to be set before this call, which remembers them and then switches damage off
    // for both cars.
    rig.state->Activate();
    EXPECT_FALSE(TakesDamage(racer));
    EXPECT_FALSE(TakesDamage(cop));
    // Two steps reach 0.2 s exactly and the state still runs; the third passes the trigger,
    // completes it and returns the flags.
    rig.Run(2, 100);
    EXPECT_FALSE(TakesDamage(racer)) << "still running";
    rig.Run(1, 100);
    ASSERT_EQ(1, rig.completes);
    // RacerOff shows why the old value is compared: the racer must stay at false while the cop
    // goes back to true. Code that simply switched damage on at the end would pass BothOn and fail
    // here.
    EXPECT_EQ(c.racerBefore, TakesDamage(racer));
    EXPECT_EQ(c.copBefore, TakesDamage(cop));
}

const DamageCase kDamageCases[] = {
    {"BothOn", true, true},
    {"RacerOff", false, true},
    {"CopOff", true, false},
    {"BothOff", false, false},
};

INSTANTIATE_TEST_SUITE_P(Flags, CinematicDamage, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

// Ways a state ends before its steps finished: each gives the flags back
// once, and a later end does not give them again.
struct EarlyEndCase {
    const char* name;
    void (*end)(CinematicStateComponent&);
};

const EarlyEndCase kEarlyEnds[] = {
    {"Deactivated", [](CinematicStateComponent& s) { s.Deactivate(); }},
    {"Reset", [](CinematicStateComponent& s) { s.Reset(); }},
    {"ResetThenDeactivated",
     [](CinematicStateComponent& s) {
         s.Reset();
         s.Deactivate();
     }},
};

class CinematicEarlyEnd : public ::testing::TestWithParam<EarlyEndCase> {};

TEST_P(CinematicEarlyEnd, ARestartDuringTheIntroLeavesBothCarsTakingDamage)
{
    StraightPath path(Vector3(0.0f, 0.0f, 1.0f));
    StateRig rig;
    CarPtr racer = path.Car(L"racer", 10.0f);
    CarPtr cop = path.Car(L"cop", 20.0f, true, true);
    rig.state->SetRacer(racer);
    rig.state->SetCop(cop);
    rig.Timed(5.0f);
    rig.state->Activate();
    rig.Run(3, 100);
    GetParam().end(*rig.state);
    EXPECT_TRUE(TakesDamage(racer));
    EXPECT_TRUE(TakesDamage(cop));

    // Switched off by something else afterwards: a second end of the same
    // activation must not switch it back on.
    static_cast<car::HealthComponent*>(racer->GetHealthComponent().get())->SetAnySourceDamage(false);
    // In the Deactivated case this is a second Deactivate in a row; in the others it follows a
    // Reset. The true saved at activation must be spent by now, or it would overwrite the false
    // set above.
    rig.state->Deactivate();
    EXPECT_FALSE(TakesDamage(racer));

    // The next activation saves afresh and restores on its own end.
    static_cast<car::HealthComponent*>(racer->GetHealthComponent().get())->SetAnySourceDamage(true);
    rig.state->Reset();
    rig.state->Activate();
    EXPECT_FALSE(TakesDamage(racer));
    // Sixty steps of 100 ms make 6 s, past the 5 s trigger, so this time the flags come back
    // through normal completion.
    rig.Run(60, 100);
    EXPECT_TRUE(TakesDamage(racer));
    EXPECT_TRUE(TakesDamage(cop));
}

INSTANTIATE_TEST_SUITE_P(Ends, CinematicEarlyEnd, ::testing::ValuesIn(kEarlyEnds),
                         [](const ::testing::TestParamInfo<EarlyEndCase>& param) { return std::string(param.param.name); });

// With two saves for one car, the second would read the false written by the first, and restoring
// it last would leave damage off. Only the car that starts with damage on can reveal this: true is
// saved, then false, and false wins.
TEST(CinematicStateComponentTest, OneCarThatIsRacerAndCopIsSavedOnce)
{
    StraightPath path(Vector3(0.0f, 0.0f, 1.0f));
    StateRig rig;
    CarPtr both = path.Car(L"both", 10.0f, false);
    rig.state->SetRacer(both);
    rig.state->SetCop(both);
    rig.state->Activate();
    rig.state->FrameUpdate(qx::Timestep(10));
    EXPECT_FALSE(TakesDamage(both)) << "the flag that was already off stays off";

    CarPtr on = path.Car(L"on", 10.0f, true);
    rig.state->SetRacer(on);
    rig.state->SetCop(on);
    rig.state->Reset();
    rig.state->Activate();
    EXPECT_FALSE(TakesDamage(on));
    rig.state->FrameUpdate(qx::Timestep(10));
    EXPECT_TRUE(TakesDamage(on));
}

TEST(CinematicStateComponentTest, ACarGoneBeforeTheEndIsLeftAlone)
{
    StraightPath path(Vector3(0.0f, 0.0f, 1.0f));
    StateRig rig;
    CarPtr racer = path.Car(L"racer", 10.0f);
    rig.state->SetRacer(racer);
    rig.state->Activate();
    // This was the last strong pointer, which the final check confirms: the state does not keep
    // its racer alive, so its end has to tolerate a car that is gone.
    racer.reset();
    rig.state->FrameUpdate(qx::Timestep(10));
    EXPECT_EQ(1, rig.completes);
    EXPECT_FALSE(rig.state->GetRacer());
}

TEST(CinematicStateComponentTest, TargetFourFollowsTheStatesOwnTarget)
{
    StraightPath path(Vector3(0.0f, 0.0f, 1.0f));
    StateRig rig;
    CarPtr racer = path.Car(L"racer", 10.0f);
    CarPtr cop = path.Car(L"cop", 20.0f, true, true);
    rig.state->SetRacer(racer);
    rig.state->SetCop(cop);
    rig.state->SetStartLinePosition(path.Line(100.0f));
    rig.state->SetFinishLinePosition(path.Line(900.0f));

    rig.state->SetTarget(kCinematicTargetCop);
    // Own is resolved through the state's target, here the cop, so these queries return the cop
    // and its distance of 20.
    EXPECT_EQ(cop, rig.state->GetTargetDriver(kCinematicTargetOwn));
    EXPECT_FLOAT_EQ(20.0f, rig.state->GetTargetSplineDistance(kCinematicTargetOwn));
    EXPECT_EQ(racer, rig.state->GetTargetDriver(kCinematicTargetRacer));
    EXPECT_FALSE(rig.state->GetTargetDriver(kCinematicTargetStartLine)) << "a line has no driver";
    EXPECT_FLOAT_EQ(900.0f, rig.state->GetTargetSplineDistance(kCinematicTargetFinishLine));
    EXPECT_FLOAT_EQ(100.0f, rig.state->GetTargetPosition(kCinematicTargetStartLine).getZ());
    EXPECT_TRUE(rig.state->GetTargetPath(kCinematicTargetStartLine) == path.Path());
    EXPECT_TRUE(rig.state->GetTargetPath(kCinematicTargetRacer) == path.Path());

    // Own is accepted as a target, but pointing it at itself must end after one lookup instead of
    // looping. The queries then fall back to no driver, distance 0, no path and the identity
    // rotation.
    rig.state->SetTarget(kCinematicTargetOwn);
    EXPECT_FALSE(rig.state->GetTargetDriver(kCinematicTargetOwn)) << "4 resolved to 4 matches nothing";
    EXPECT_EQ(0.0f, rig.state->GetTargetSplineDistance(kCinematicTargetOwn));
    EXPECT_FALSE(rig.state->GetTargetPath(kCinematicTargetOwn));
    const Vectormath::Aos::Quat identity = rig.state->GetTargetOrientation(kCinematicTargetOwn);
    EXPECT_EQ(1.0f, identity.getW());

    cop.reset();
    rig.state->SetTarget(kCinematicTargetCop);
    EXPECT_FALSE(rig.state->GetTargetDriver(kCinematicTargetOwn));
    EXPECT_EQ(0.0f, rig.state->GetTargetSplineDistance(kCinematicTargetOwn)) << "a car that went away";
    EXPECT_FALSE(rig.state->GetTargetPath(kCinematicTargetOwn));
}

TEST(CinematicStateComponentTest, ALineAlongXFacesQuarterTurnAboutTheVertical)
{
    StraightPath path(Vector3(1.0f, 0.0f, 0.0f));
    StateRig rig;
    rig.state->SetStartLinePosition(path.Line(50.0f));
    // Turning +z onto +x is a rotation of 90 degrees about y, and a quaternion stores the half
    // angle: (0, sin 45, 0, cos 45), or about 0.7071 in y and w.
    const Vectormath::Aos::Quat q = rig.state->GetTargetOrientation(kCinematicTargetStartLine);
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(0.0f, q.getX(), 1e-6f);
    EXPECT_NEAR(half, q.getY(), 1e-6f) << "+90 degrees";
    EXPECT_NEAR(0.0f, q.getZ(), 1e-6f);
    EXPECT_NEAR(half, q.getW(), 1e-6f);
}

TEST(CinematicStateComponentTest, ACarIsFacedHalfATurnAboutTheVertical)
{
    StraightPath path(Vector3(0.0f, 0.0f, 1.0f));
    StateRig rig;
    CarPtr racer = path.Car(L"racer", 10.0f);
    rig.state->SetRacer(racer);
    // An unturned car: identity turned by 180 degrees about y.
    const Vectormath::Aos::Quat q = rig.state->GetTargetOrientation(kCinematicTargetRacer);
    EXPECT_NEAR(0.0f, q.getX(), 1e-6f);
    // y = 1 would describe the same half turn, since q and -q are one rotation. The test fixes the
    // sign the code produces, so a rewrite with equal geometry can still fail here.
    EXPECT_NEAR(-1.0f, q.getY(), 1e-6f);
    EXPECT_NEAR(0.0f, q.getZ(), 1e-6f);
    EXPECT_NEAR(0.0f, q.getW(), 1e-6f);
}

TEST(CinematicStateComponentTest, WithoutATrackTheGroundIsAtZero)
{
    StateRig rig;
    EXPECT_EQ(0.0f, rig.state->CalcGroundHeight(10.0f, 20.0f));
}

TEST(CinematicStateComponentTest, TargetFromDataAndBadTargetsAreRefused)
{
    struct Case {
        const char* name;
        bool present;
        int32_t value;
        CinematicTarget expected;
    };
    const Case cases[] = {
        {"absent", false, 0, kCinematicTargetStartLine},
        {"cop", true, 3, kCinematicTargetCop},
        {"own", true, 4, kCinematicTargetOwn},
        {"negative", true, -1, kCinematicTargetStartLine},
        {"too large", true, 5, kCinematicTargetStartLine},
    };
    for (const Case& c : cases) {
        qx::serialization::Database db;
        qx::serialization::Object record = db.CreateObject();
        if (c.present)
            record.Set<int32_t>(L"Target", c.value);
        CinematicStateComponent state;
        // Starting from the racer proves that loading replaces the target even when the field is
        // absent or out of range. If the load merely skipped bad values, the racer would remain
        // and the case would fail.
        state.SetTarget(kCinematicTargetRacer);
        cinematictest::NoLookup lookup;
        state.LoadData(lookup, record);
        EXPECT_EQ(c.expected, state.GetTarget()) << c.name;
    }
    CinematicStateComponent state;
    // The setter applies the same range rule as loading: 9 lies beyond the largest accepted
    // target, 4, and becomes the start line.
    state.SetTarget(static_cast<CinematicTarget>(9));
    EXPECT_EQ(kCinematicTargetStartLine, state.GetTarget());
}

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn
