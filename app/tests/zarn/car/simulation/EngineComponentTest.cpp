/*
 * Drives an EngineComponent step by step with given speeds and throttles and checks the gear,
 * clutch, RPM, load and acceleration it arrives at. A gear change runs over several steps: the
 * target gear is set and the clutch goes in, then it is let out again, and the old gear counts
 * until it is fully out. Other tests cover gear commands, state records, the nitro effect, the
 * clutch events sent to the race cameras, and loading from a prefab. The race scene source, the
 * warning channel and the file system are shared by the whole process, so tests that change them
 * put them back.
 */
#include "zarn/car/simulation/EngineComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "NitroEffectDouble.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/Captured.h"
#include "support/ContentPrefabBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneRecord.h"
#include "zarn/cameras/CameraController.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/simulation/EngineLog.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sync/EngineState.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/layers/scene/ZARNScene.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;

constexpr int kStepMilliseconds = 33;

// Counts occurrences that do not overlap. The search moves on by the length of part, so part must
// not be empty.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Reverse (8, 6), first (20, 10), second (40, 8); RPM 1000 to 7000; a
// clutch that moves at once. With the default scales first tops out at
// 15.8 m/s, second (and the car) at 31.6 m/s.
void MakeTwoGearEngine(EngineComponent& engine)
{
    // A gear is its top speed and its acceleration. Entry 0 is reverse, so the index in the list
    // is also the gear number.
    engine.SetGears({{8.0f, 6.0f}, {20.0f, 10.0f}, {40.0f, 8.0f}});
    engine.SetTopSpeed(40.0f);
    engine.SetRpmRange(1000.0f, 7000.0f);
    engine.SetClutchTimes(0.0f, 0.0f);
}

class EngineComponentTest : public ::testing::Test {
protected:
    EngineComponentTest() : m_Tweaks(3)
    {
        m_Engine.SetTweaks(&m_Tweaks);
        MakeTwoGearEngine(m_Engine);
    }

    // Sets all three inputs again before each update, so a run of several steps keeps the same
    // conditions throughout.
    void Step(float speed, float throttle, float launch, int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            m_Engine.SetSpeed(speed);
            m_Engine.SetThrottlePosition(throttle);
            m_Engine.SetLaunchThrottle(launch);
            m_Engine.Update(kStepMilliseconds);
        }
    }

    // The engine holds a pointer to the tweaks, so they are declared first and outlive it.
    debug::Tweaks m_Tweaks;
    EngineComponent m_Engine;
};

TEST_F(EngineComponentTest, StartsInFirstWithTheClutchInAndLetsItOutOnTheFirstStep)
{
    EXPECT_EQ(1, m_Engine.GetCurrentGear());
    EXPECT_EQ(1, m_Engine.GetTargetGear());
    EXPECT_TRUE(m_Engine.GetClutch().IsPushedIn());
    // A clutch that is in counts as a gear change, so a new engine reports one although current
    // and target gear are both first.
    EXPECT_TRUE(m_Engine.IsChangingGear());
    EXPECT_EQ(qx::String(L"EngineComponent"), EngineComponent::Type()->GetName());

    Step(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(m_Engine.GetClutch().IsReleased());
    EXPECT_FALSE(m_Engine.IsChangingGear());
    EXPECT_EQ(1, m_Engine.GetCurrentGear());
}

TEST_F(EngineComponentTest, ForwardAccelerationFollowsGearSpeedLimitsAndEmp)
{
    struct Case {
        const char* name;
        int gear;
        float speed;
        bool emp;
        float acceleration;
    };
    // Forward acceleration is the gear's own times 0.93: 10 gives 9.3 and 8 gives 7.44. EMP cuts
    // it to a tenth, 0.93 in first, and cuts the limit of first from 15.8 to 1.58 m/s, so 1.6 is
    // already past it.
    const Case cases[] = {
        {"first at 10 m/s", 1, 10.0f, false, 9.3f},
        {"first at its limit", 1, 15.8f, false, 0.0f},
        {"second at 20 m/s", 2, 20.0f, false, 7.44f},
        {"second at the top speed", 2, 31.6f, false, 0.0f},
        {"first at 1 m/s under EMP", 1, 1.0f, true, 0.93f},
        {"first at its EMP limit", 1, 1.6f, true, 0.0f},
    };
    for (const Case& c : cases) {
        m_Engine.SetCurrentGear(c.gear);
        m_Engine.SetSpeed(c.speed);
        m_Engine.SetEMPActive(c.emp);
        EXPECT_NEAR(c.acceleration, m_Engine.GetScaledAcceleration(), 1e-4f) << c.name;
    }
    // The last row left EMP on, and still this is the plain 10 of first gear: neither EMP nor the
    // scale touches it.
    EXPECT_EQ(10.0f, m_Engine.GetMaxAcceleration());
}

TEST_F(EngineComponentTest, EmpCutsTheTopSpeedToATenthOfTheScaledOne)
{
    EXPECT_NEAR(40.0f * 0.79f, m_Engine.GetScaledMaxSpeed(), 1e-4f);
    m_Engine.SetEMPActive(true);
    EXPECT_NEAR(40.0f * 0.079f, m_Engine.GetScaledMaxSpeed(), 1e-4f);
    // The speed scale works on top of the EMP cut instead of replacing it: 40 x 0.079 x 1.5 is
    // 4.74 m/s.
    m_Engine.SetSpeedScale(1.5f);
    EXPECT_NEAR(40.0f * 0.079f * 1.5f, m_Engine.GetScaledMaxSpeed(), 1e-4f);
}

// Reverse ignores EMP and the global acceleration scale and fades as the
// clutch goes in.
TEST_F(EngineComponentTest, ReverseAccelerationIsNegativeAndFadesWithTheClutch)
{
    // The clutch starts fully in, which would make the reverse acceleration zero; this step lets
    // it out.
    Step(0.0f, 0.0f, 0.0f);
    m_Engine.SetSpeed(1.0f);
    // Twice the 6 of the reverse gear, without the 0.93 that forward gears get; the acceleration
    // scale set further down halves it to -6.
    EXPECT_NEAR(-12.0f, m_Engine.GetReverseGearAcceleration(), 1e-4f);
    m_Engine.SetEMPActive(true);
    m_Engine.SetSpeed(0.5f);
    EXPECT_NEAR(-12.0f, m_Engine.GetReverseGearAcceleration(), 1e-4f) << "EMP leaves the acceleration";
    m_Engine.SetSpeed(0.7f);
    EXPECT_EQ(0.0f, m_Engine.GetReverseGearAcceleration()) << "but shrinks the limit to 0.632 m/s";
    m_Engine.SetEMPActive(false);
    m_Engine.SetAccelerationScale(0.5f);
    EXPECT_NEAR(-6.0f, m_Engine.GetReverseGearAcceleration(), 1e-4f);
    // Exactly at the limit of 6.32 m/s there is no more drive, just as in the forward gears.
    m_Engine.SetSpeed(8.0f * 0.79f);
    EXPECT_EQ(0.0f, m_Engine.GetReverseGearAcceleration());

    EngineComponent slow;
    slow.SetTweaks(&m_Tweaks);
    MakeTwoGearEngine(slow);
    slow.SetClutchTimes(0.1f, 0.1f);
    slow.SetSpeed(1.0f);
    slow.Update(kStepMilliseconds);  // the first release starts
    // Half of the 100 ms release, so the clutch is partly in and the expected value lies strictly
    // between 0 and -12.
    slow.Update(50);
    EXPECT_NEAR(-12.0f * (1.0f - slow.GetClutch().GetValueIn()), slow.GetReverseGearAcceleration(), 1e-4f);
    EXPECT_LT(slow.GetReverseGearAcceleration(), 0.0f);
    EXPECT_GT(slow.GetReverseGearAcceleration(), -12.0f);
}

TEST_F(EngineComponentTest, UpshiftsAtTheScaledGearTopSpeedOneStepLater)
{
    // First tops out at 20 x 0.79 = 15.8 m/s, so even several steps at 15.7 must not start a
    // change.
    Step(15.7f, 1.0f, 0.0f, 3);
    EXPECT_EQ(1, m_Engine.GetCurrentGear());
    EXPECT_EQ(1, m_Engine.GetTargetGear());

    Step(15.8f, 1.0f, 0.0f);
    EXPECT_EQ(2, m_Engine.GetTargetGear()) << "the change starts";
    EXPECT_EQ(1, m_Engine.GetCurrentGear());
    EXPECT_FALSE(m_Engine.HasShiftedUp());

    Step(15.8f, 1.0f, 0.0f);
    EXPECT_EQ(2, m_Engine.GetCurrentGear()) << "in gear once the clutch is out";
    EXPECT_TRUE(m_Engine.HasShiftedUp());

    Step(15.8f, 1.0f, 0.0f);
    EXPECT_FALSE(m_Engine.HasShiftedUp()) << "only for the step of the change";
    EXPECT_EQ(2, m_Engine.GetCurrentGear());
}

// A change is pushed in over the clutch time in and let out over the time
// out; until it is out the old gear drives.
TEST_F(EngineComponentTest, TheNewGearAppliesOnceTheClutchIsOutAgain)
{
    struct Case {
        float timeIn;
        float timeOut;
        int stepsToChange;
    };
    // A movement of 100 ms takes four steps, as three make just 99 ms. Going in, the clutch is let
    // out within the step in which it arrives, so an instant release adds nothing: 4. An instant
    // push still needs one step to start the release, and four more to finish it: 5. With both
    // times set it is 4 + 4 = 8.
    const Case cases[] = {{0.0f, 0.0f, 1}, {0.1f, 0.0f, 4}, {0.0f, 0.1f, 5}, {0.1f, 0.1f, 8}};
    for (const Case& c : cases) {
        EngineComponent engine;
        engine.SetTweaks(&m_Tweaks);
        MakeTwoGearEngine(engine);
        engine.SetClutchTimes(c.timeIn, c.timeOut);
        engine.SetSpeed(15.0f);
        // Lets out the clutch the engine starts with. At 15 m/s first stays in gear, and the bound
        // of 20 steps makes a stuck clutch fail the test instead of hanging it.
        for (int i = 0; i < 20 && engine.IsChangingGear(); ++i)
            engine.Update(kStepMilliseconds);
        ASSERT_FALSE(engine.IsChangingGear()) << c.timeIn << "/" << c.timeOut;

        engine.SetSpeed(15.8f);
        engine.Update(kStepMilliseconds);
        ASSERT_EQ(2, engine.GetTargetGear()) << c.timeIn << "/" << c.timeOut;
        int steps = 0;
        while (engine.GetCurrentGear() == 1 && steps < 20) {
            EXPECT_EQ(0.0f, engine.GetScaledAcceleration()) << "first, at its limit, still drives";
            engine.Update(kStepMilliseconds);
            ++steps;
        }
        EXPECT_EQ(c.stepsToChange, steps) << c.timeIn << "/" << c.timeOut;
        EXPECT_TRUE(engine.HasShiftedUp()) << c.timeIn << "/" << c.timeOut;
        // Second gear is now driving and gives 8 x 0.93; at the same speed first gave nothing.
        EXPECT_NEAR(7.44f, engine.GetScaledAcceleration(), 1e-4f) << c.timeIn << "/" << c.timeOut;
    }
}

TEST_F(EngineComponentTest, DownshiftsBelowEightTenthsOfTheLowerGearAndCanDropSeveralAtOnce)
{
    m_Engine.SetCurrentGear(2);
    // The border is 0.8 x 15.8 = 12.64 m/s: at 12.7 second gear stays, at 12.6 it goes. The gap up
    // to 15.8, where the upshift comes, keeps the gearbox from hunting between two gears.
    Step(12.7f, 0.0f, 0.0f, 3);
    EXPECT_EQ(2, m_Engine.GetTargetGear()) << "above 0.8 x 15.8";
    Step(12.6f, 0.0f, 0.0f, 2);
    EXPECT_EQ(1, m_Engine.GetCurrentGear());

    EngineComponent six;
    six.SetTweaks(&m_Tweaks);
    six.SetGears({{8.0f, 6.0f}, {10.0f, 9.0f}, {20.0f, 8.0f}, {30.0f, 7.0f}, {40.0f, 6.0f}, {50.0f, 5.0f},
                  {60.0f, 4.0f}});
    six.SetRpmRange(900.0f, 7000.0f);
    six.SetCurrentGear(6);
    six.SetSpeed(0.0f);
    six.Update(kStepMilliseconds);
    // The search stops at first: standing still does not select reverse by itself.
    EXPECT_EQ(1, six.GetTargetGear()) << "a hard stop goes from sixth to first in one step";
    six.Update(kStepMilliseconds);
    EXPECT_EQ(1, six.GetCurrentGear());
}

TEST_F(EngineComponentTest, RpmFollowsSpeedInGearAndTheLaunchRevsToTheTop)
{
    struct Case {
        const char* name;
        float speed;
        float launch;
        float rpm;
    };
    // The RPM is the speed's share of the gear's limit, taken of the maximum RPM: 7.9 / 15.8 x
    // 7000 = 3500. At 5 m/s that gives 2215.19, which ends as 2215. At a standstill the minimum
    // holds it at 1000, and a full launch throttle takes it to 7000 whatever the speed.
    const Case cases[] = {
        {"7.9 m/s coasting", 7.9f, 0.0f, 3500.0f},
        {"7.9 m/s launching", 7.9f, 1.0f, 7000.0f},
        {"standstill", 0.0f, 0.0f, 1000.0f},
        {"5 m/s, a whole number", 5.0f, 0.0f, 2215.0f},
    };
    for (const Case& c : cases) {
        EngineComponent engine;
        engine.SetTweaks(&m_Tweaks);
        MakeTwoGearEngine(engine);
        // The RPM rises from 0 at creation; once in the range it stays there.
        bool inRange = false;
        for (int i = 0; i < 200; ++i) {
            engine.SetSpeed(c.speed);
            engine.SetThrottlePosition(c.launch);
            engine.SetLaunchThrottle(c.launch);
            engine.Update(kStepMilliseconds);
            EXPECT_LE(engine.GetRpm(), 7000.0f) << c.name << " step " << i;
            // The lower bound is checked from the step after the RPM first reaches the range,
            // because the climb from 0 has to pass through values below 1000.
            if (inRange) {
                EXPECT_GE(engine.GetRpm(), 1000.0f) << c.name << " step " << i;
            }
            inRange = inRange || engine.GetRpm() >= 1000.0f;
        }
        EXPECT_EQ(c.rpm, engine.GetRpm()) << c.name;
        EXPECT_EQ(1, engine.GetCurrentGear()) << c.name;
    }
}

// The load change is measured against the RPM range per step: an empty
// range or a step of no time must not divide by zero.
TEST_F(EngineComponentTest, AnEmptyRpmRangeOrAZeroStepGivesNoRpmChange)
{
    struct Case {
        const char* name;
        float minimum;
        float maximum;
        int milliseconds;
    };
    const Case cases[] = {
        {"equal minimum and maximum", 5000.0f, 5000.0f, kStepMilliseconds},
        {"maximum below minimum", 7000.0f, 1000.0f, kStepMilliseconds},
        {"a zero step", 1000.0f, 7000.0f, 0},
    };
    for (const Case& c : cases) {
        EngineComponent engine;
        engine.SetTweaks(&m_Tweaks);
        MakeTwoGearEngine(engine);
        engine.SetRpmRange(c.minimum, c.maximum);
        for (int i = 0; i < 60; ++i) {
            // The speed climbs by 0.2 m/s a step up to 11.8, so it keeps changing while staying
            // below the 15.8 at which first would shift up.
            engine.SetSpeed(0.2f * static_cast<float>(i));
            // The first update takes real time in all three rows, so the engine has made one
            // normal step before steps of no time begin.
            engine.Update(i == 0 ? kStepMilliseconds : c.milliseconds);
            ASSERT_TRUE(std::isfinite(engine.GetEngineLoad())) << c.name << " step " << i;
            ASSERT_TRUE(std::isfinite(engine.GetEngineLoadTarget())) << c.name << " step " << i;
            ASSERT_TRUE(std::isfinite(engine.GetRpm())) << c.name << " step " << i;
        }
        if (c.milliseconds > 0) {
            EXPECT_EQ(0.0f, engine.GetEngineLoadTarget()) << c.name << ": no change, no throttle, clutch out";
        }
    }
}

TEST_F(EngineComponentTest, EngineLoadFallsWhileTheClutchIsInAndRisesUnderThrottle)
{
    // The first step: the clutch is still fully in.
    Step(5.0f, 1.0f, 0.0f);
    // The step lets the clutch out before it ends, but the load target was set while the clutch
    // was still in.
    EXPECT_EQ(-1.0f, m_Engine.GetEngineLoadTarget());
    // The load starts at 0 and moves towards its target by 3.5 a second, so one step of 33 ms
    // takes it to -0.1155.
    EXPECT_NEAR(-3.5f * 0.033f, m_Engine.GetEngineLoad(), 1e-5f);
    // Clutch out, full throttle, the RPM not rising: the load aims at 1.
    Step(5.0f, 1.0f, 0.0f, 100);
    EXPECT_EQ(1.0f, m_Engine.GetEngineLoadTarget());
    EXPECT_EQ(1.0f, m_Engine.GetEngineLoad());
}

TEST_F(EngineComponentTest, FewerThanTwoGearsGiveNoDriveAndOneWarningLine)
{
    // No gear at all, and one gear alone: the engine needs an entry for reverse and one for first
    // before it can drive.
    const std::vector<std::vector<EngineComponent::Gear>> gearboxes = {{}, {{20.0f, 10.0f}}};
    for (const std::vector<EngineComponent::Gear>& gears : gearboxes) {
        EngineComponent engine;
        engine.SetTweaks(&m_Tweaks);
        engine.SetGears(EngineComponent::GearList(gears.begin(), gears.end()));
        engine.SetRpmRange(1000.0f, 7000.0f);
        const std::string log = qx::testsupport::CapturedStderr([&] {
            for (int i = 0; i < 10; ++i) {
                engine.SetSpeed(5.0f);
                engine.Update(kStepMilliseconds);
                EXPECT_EQ(0.0f, engine.GetScaledAcceleration());
                EXPECT_EQ(0.0f, engine.GetReverseGearAcceleration());
            }
            // A gear command meets the same lack of gears and must not add a second line to the
            // one from the updates.
            engine.ChangeGear(1);
        });
        // Both engines in this loop give one line, so the warning is held back per engine and not
        // for the whole process.
        EXPECT_EQ(1u, CountOf(log, "reverse and first")) << gears.size() << " gears: " << log;
        EXPECT_EQ(1000.0f, engine.GetRpm()) << gears.size() << " gears";
        EXPECT_EQ(1, engine.GetCurrentGear());
    }

    // The line is the engine's warning channel's: silencing it silences it.
    EXPECT_EQ(qx::String(L"Car/EngineComponent/warn"), g_EngineWarn.GetName());
    // The channel is shared by all engines, so it has to be switched on again before other tests
    // look for its lines. A new engine is used because the ones above have already given their
    // warning.
    g_EngineWarn.SetEnabled(false);
    EngineComponent quiet;
    const std::string log = qx::testsupport::CapturedStderr([&] { quiet.Update(kStepMilliseconds); });
    g_EngineWarn.SetEnabled(true);
    EXPECT_EQ(0u, CountOf(log, "reverse and first")) << log;
}

TEST_F(EngineComponentTest, GearCommandsStayInsideTheGearbox)
{
    // Reverse and a gear one past the last are refused like numbers far outside: SetCurrentGear
    // takes just the forward gears, here 1 and 2.
    const int refused[] = {0, 3, -1, 1000};
    for (int gear : refused) {
        const std::string log = qx::testsupport::CapturedStderr([&] { m_Engine.SetCurrentGear(gear); });
        EXPECT_EQ(1, m_Engine.GetCurrentGear()) << "gear " << gear;
        EXPECT_NE(std::string::npos, log.find("SetCurrentGear: refused")) << log;
    }
    m_Engine.SetCurrentGear(2);
    EXPECT_EQ(2, m_Engine.GetCurrentGear());
    // Setting the gear directly moves the target along with it, so no change is left pending.
    EXPECT_EQ(2, m_Engine.GetTargetGear());

    m_Engine.UpGear();
    EXPECT_EQ(2, m_Engine.GetTargetGear()) << "no gear above the last";
    // Steps the target from second to first and then to reverse, which SetCurrentGear refuses. The
    // third call below has nowhere left to go and leaves it at 0.
    m_Engine.DownGear();
    m_Engine.DownGear();
    EXPECT_EQ(0, m_Engine.GetTargetGear()) << "DownGear reaches reverse";
    m_Engine.DownGear();
    EXPECT_EQ(0, m_Engine.GetTargetGear());

    const std::string log = qx::testsupport::CapturedStderr([&] { m_Engine.ChangeGear(3); });
    EXPECT_EQ(0, m_Engine.GetTargetGear());
    EXPECT_NE(std::string::npos, log.find("ChangeGear: refused")) << log;
}

TEST_F(EngineComponentTest, ASmallerGearboxPutsTheEngineBackInFirst)
{
    m_Engine.SetCurrentGear(2);
    // The new list ends at index 1, so the current gear 2 would point past its end; the engine
    // goes back to first instead.
    m_Engine.SetGears({{8.0f, 6.0f}, {20.0f, 10.0f}});
    EXPECT_EQ(1, m_Engine.GetCurrentGear());
    EXPECT_EQ(1, m_Engine.GetTargetGear());
    m_Engine.SetSpeed(5.0f);
    // First in the new list again gives 10 x 0.93, which shows that the new gears are the ones
    // being read.
    EXPECT_NEAR(9.3f, m_Engine.GetScaledAcceleration(), 1e-4f);
    Step(5.0f, 1.0f, 0.0f, 3);
    EXPECT_EQ(1, m_Engine.GetCurrentGear());
}

TEST_F(EngineComponentTest, TheGearboxRecordRoundTripsAndForeignGearsAreRefused)
{
    m_Engine.SetClutchTimes(0.2f, 0.2f);
    m_Engine.Update(kStepMilliseconds);
    m_Engine.SetCurrentGear(2);
    // Leaves the gearbox in the middle of a change, so that current gear, target gear and clutch
    // state all differ from those of a new engine.
    m_Engine.ChangeGear(1);
    multiplayer::EngineState record = {};
    m_Engine.PrepareUpdate(record);
    EXPECT_EQ(2, record.currentGear);
    EXPECT_EQ(1, record.targetGear);
    EXPECT_EQ(CarClutch::kPushingIn, record.clutch.state);

    EngineComponent remote;
    remote.SetTweaks(&m_Tweaks);
    MakeTwoGearEngine(remote);
    EXPECT_TRUE(remote.ApplyUpdate(record));
    EXPECT_EQ(2, remote.GetCurrentGear());
    EXPECT_EQ(1, remote.GetTargetGear());
    EXPECT_EQ(m_Engine.GetClutch().GetValueIn(), remote.GetClutch().GetValueIn());

    multiplayer::EngineState foreign = record;
    // Spoils just the current gear; target and clutch stay as they were in the record accepted
    // above. The refusal covers the whole record, so the clutch of the receiving engine must stay
    // as it was too.
    foreign.currentGear = 7;
    EngineComponent other;
    MakeTwoGearEngine(other);
    const std::string log = qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(other.ApplyUpdate(foreign)); });
    EXPECT_EQ(1, other.GetCurrentGear());
    EXPECT_TRUE(other.GetClutch().IsPushedIn());
    EXPECT_NE(std::string::npos, log.find("ApplyUpdate: refused")) << log;
}

TEST_F(EngineComponentTest, NonNumbersFromTheCarAreRefusedAndTheEngineKeepsItsState)
{
    // Gives the RPM time to settle at 5 m/s, so the comparison below starts from a steady value.
    Step(5.0f, 0.0f, 0.0f, 50);
    const float rpm = m_Engine.GetRpm();
    m_Engine.SetSpeed(std::numeric_limits<float>::quiet_NaN());
    // SetSpeed takes the value without a check of its own that the test relies on; it is Update
    // that refuses the step before RPM or gear can change.
    const std::string log = qx::testsupport::CapturedStderr([&] { m_Engine.Update(kStepMilliseconds); });
    EXPECT_NE(std::string::npos, log.find("Update: refused, not finite")) << log;
    EXPECT_EQ(rpm, m_Engine.GetRpm());
    EXPECT_EQ(1, m_Engine.GetCurrentGear());
}

using cartest::RecordingNitroEffect;

TEST_F(EngineComponentTest, NitroSwitchesTheEffectOnlyWhileItMayShow)
{
    m_Engine.SetNitroActive(true);
    EXPECT_TRUE(m_Engine.IsNitroActive()) << "an actor without the effect still gets its nitro";

    boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"car");
    EngineComponent* engine = new EngineComponent();
    engine->SetTweaks(&m_Tweaks);
    RecordingNitroEffect* effect = new RecordingNitroEffect();
    // The actor takes over both components; the raw pointers stay usable as long as the actor
    // lives.
    actor->AddComponent(cs::component_ptr<cs::Component>(engine));
    actor->AddComponent(cs::component_ptr<cs::Component>(effect));

    engine->SetNitroActive(true);
    engine->EnableNitroEffect(false);
    engine->SetNitroActive(true);
    engine->SetNitroActive(false);
    engine->SetNitroActive(true);
    // Ends the nitro without a call to the effect, so the list below finishes with the nitro on of
    // the line before.
    engine->DisableNitro();
    EXPECT_FALSE(engine->IsNitroActive());
    // A switch first shows or hides the effect and then passes the nitro state on. After
    // EnableNitroEffect(false), which hides at once, both on and off are preceded by a hide, while
    // the nitro itself goes on working.
    const std::vector<std::string> expected = {"show", "nitro on", "hide", "hide", "nitro on",
                                               "hide", "nitro off", "hide", "nitro on"};
    EXPECT_EQ(expected, effect->calls);
}

// Records the events the race cameras receive.
class RecordingCamera : public cameras::CameraController {
public:
    bool OnEvent(const qx::Event& event) override
    {
        ids.push_back(event.GetEventId());
        return false;
    }
    std::vector<int> ids;
};

// Does nothing when updated; its purpose is to name the actor that counts as the player's car.
class StillDriver : public RaycastDriver {
public:
    explicit StillDriver(const boost::shared_ptr<cs::Actor>& actor) : RaycastDriver(actor) {}
    void FrameUpdate(const qx::Timestep&) override {}
    void Update(const qx::Timestep&) override {}
    void UpdateSounds(const qx::Timestep&) override {}
    void SetTrackComponent(const TrackPtr&) override {}
};

// A race scene whose player drives one car, and a rival car beside it.
class EngineClutchEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Scene.reset(new layers::ZARNScene);
        m_Camera = boost::make_shared<RecordingCamera>();
        m_Scene->GetCameraControllerManager()->SnapTo(m_Camera);
        // The player's car must be added first, since the driver below is given the first actor of
        // the list.
        m_PlayerEngine = AddCar(L"player");
        m_RivalEngine = AddCar(L"rival");
        m_Scene->SetPlayer(boost::make_shared<StillDriver>(m_Actors[0]));
        // The source is static, so it serves every engine. It reads m_Active at each call, which
        // lets a test leave the race and come back to it.
        EngineComponent::SetRaceSceneSource(
            [this] { return m_Active ? m_Scene : boost::shared_ptr<layers::ZARNScene>(); });
    }
    void TearDown() override
    {
        // The source set in SetUp captures this fixture, so it has to be replaced before the
        // fixture goes away.
        EngineComponent::SetRaceSceneSource(EngineComponent::RaceSceneSource());
        m_Scene.reset();
    }

    EngineComponent* AddCar(const wchar_t* name)
    {
        boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(name);
        EngineComponent* engine = new EngineComponent();
        engine->SetTweaks(&m_Tweaks);
        MakeTwoGearEngine(*engine);
        actor->AddComponent(cs::component_ptr<cs::Component>(engine));
        // Keeps the actor, and with it the engine, alive for as long as the fixture, so the
        // returned pointer stays valid.
        m_Actors.push_back(actor);
        return engine;
    }

    // Starts in first, changes to second and lets the clutch out.
    static void ShiftUp(EngineComponent& engine)
    {
        engine.SetSpeed(15.8f);
        // With clutch times of zero three steps are enough for the first release, the push for
        // second gear and the release after it.
        for (int i = 0; i < 3; ++i)
            engine.Update(kStepMilliseconds);
        EXPECT_EQ(2, engine.GetCurrentGear());
    }

    debug::Tweaks m_Tweaks{3};
    boost::shared_ptr<layers::ZARNScene> m_Scene;
    boost::shared_ptr<RecordingCamera> m_Camera;
    std::vector<boost::shared_ptr<cs::Actor>> m_Actors;
    EngineComponent* m_PlayerEngine = nullptr;
    EngineComponent* m_RivalEngine = nullptr;
    bool m_Active = true;
};

TEST_F(EngineClutchEventTest, OnlyThePlayersCarMovesTheRaceCameras)
{
    // The first release, the push of the upshift, its release.
    ShiftUp(*m_PlayerEngine);
    const std::vector<int> expected = {ClutchReleaseEvent::kEventId, ClutchPushEvent::kEventId,
                                       ClutchReleaseEvent::kEventId};
    EXPECT_EQ(expected, m_Camera->ids);
    EXPECT_EQ(1021, ClutchPushEvent::kEventId);
    EXPECT_EQ(1022, ClutchReleaseEvent::kEventId);

    m_Camera->ids.clear();
    ShiftUp(*m_RivalEngine);
    EXPECT_TRUE(m_Camera->ids.empty()) << "a rival's gear changes stay silent";

    m_Active = false;
    EngineComponent* menuCar = AddCar(L"menu");
    ShiftUp(*menuCar);
    // The player's own car is in second now, so this starts a real change, and still no event may
    // come without a race scene.
    m_PlayerEngine->ChangeGear(1);
    EXPECT_TRUE(m_Camera->ids.empty()) << "nothing outside a race";

    EngineComponent loose;
    loose.SetTweaks(&m_Tweaks);
    MakeTwoGearEngine(loose);
    // The race is on again, so what keeps this engine silent is that it has no actor to compare
    // with the player's car.
    m_Active = true;
    ShiftUp(loose);
    EXPECT_TRUE(m_Camera->ids.empty()) << "nor from an engine on no actor";
}

// The engine as a car prefab lists it, read through the prefab loader.
class EngineLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loader has to know the component type before it can create the engine that a prefab
        // lists.
        cs::ComponentType::RegisterComponentType(EngineComponent::Type());
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        // The file system is shared by the process; emptying it first leaves the files in memory
        // as the sole source.
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
    }
    void TearDown() override
    {
        m_Root.reset();
        qx::VFS::GetVFS()->Clear();
    }

    // Writes a prefab around the one record, loads it and returns its engine, or null when the
    // prefab does not load. The engine belongs to m_Root, which the next call replaces, so a
    // pointer from an earlier call must not be used any more.
    EngineComponent* Load(const support::SceneRecord& record)
    {
        m_Files->AddFile(L"/published/cars/models/car.prefabs.sb", support::ContentPrefabBuilder::Prefab({record}));
        m_Root = cs::SceneDeserializer::DeserializePrefab(L"/published/cars/models/car.prefabs.sb", L"root", m_Cache,
                                                          cs::AssetCollection::AssetFilter());
        if (!m_Root)
            return nullptr;
        return cs::component_ptr_cast<EngineComponent>(m_Root->GetComponent(EngineComponent::Type())).get();
    }

    static support::SceneRecord Gear(float maximumSpeed, float acceleration)
    {
        return support::SceneRecord().Float("MaximumSpeed", maximumSpeed).Float("Acceleration", acceleration);
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    boost::shared_ptr<cs::Actor> m_Root;
};

TEST_F(EngineLoadTest, EveryKeyIsReadAndTheEngineStartsInFirstWithTheClutchIn)
{
    const EngineComponent* engine = Load(support::SceneRecord("EngineComponent")
                                             .Float("MinRPM", 900.0f)
                                             .Float("MaxRPM", 7000.0f)
                                             .Float("ClutchTimeIn", 0.1f)
                                             .Float("ClutchTimeOut", 0.2f)
                                             .Objects("Gears", {Gear(8.0f, 6.0f), Gear(15.0f, 11.0f),
                                                                Gear(30.0f, 9.0f), Gear(60.0f, 5.0f)})
                                             .Float("MaxSpeed", 55.0f));
    ASSERT_NE(nullptr, engine);
    EXPECT_EQ(900.0f, engine->GetMinRpm());
    EXPECT_EQ(7000.0f, engine->GetMaxRpm());
    EXPECT_EQ(0.1f, engine->GetClutchTimeIn());
    EXPECT_EQ(0.2f, engine->GetClutchTimeOut());
    ASSERT_EQ(4, engine->GetGearCount());
    EXPECT_EQ(8.0f, engine->GetGears()[0].maximumSpeed);
    EXPECT_EQ(6.0f, engine->GetGears()[0].acceleration);
    EXPECT_EQ(60.0f, engine->GetGears()[3].maximumSpeed);
    EXPECT_EQ(5.0f, engine->GetGears()[3].acceleration);
    // MaxSpeed wins over the last gear, which would have given 60.
    EXPECT_EQ(55.0f, engine->GetTopSpeed());
    EXPECT_EQ(1, engine->GetCurrentGear());
    EXPECT_TRUE(engine->GetClutch().IsPushedIn());
    // The record has no key for this, so it is the engine's own default.
    EXPECT_EQ(0.8f, engine->GetDownshiftFraction());
    // The greatest acceleration in the list, here that of first gear, without any scale.
    EXPECT_EQ(11.0f, engine->GetMaxAcceleration());
}

TEST_F(EngineLoadTest, TheTopSpeedFallsBackToTheLastGearAndBadNumbersReadAsZero)
{
    using support::SceneRecord;
    struct Case {
        const char* name;
        SceneRecord record;
        int gears;
        float topSpeed;
        float minimumRpm;
        bool warns;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Without a MaxSpeed above 0 the last gear's speed is used, as in 40 and 20, but one gear
    // alone gives 0, because it has no first gear beside reverse. The infinite gear speed is read
    // as 0 while its gear still counts, so the list has two gears and the fallback finds 0.
    const Case cases[] = {
        {"no MaxSpeed", SceneRecord("EngineComponent").Objects("Gears", {Gear(8, 6), Gear(20, 10), Gear(40, 8)}), 3,
         40.0f, 0.0f, false},
        {"MaxSpeed below 0",
         SceneRecord("EngineComponent").Float("MaxSpeed", -3.0f).Objects("Gears", {Gear(8, 6), Gear(20, 10)}), 2,
         20.0f, 0.0f, false},
        {"one gear, no MaxSpeed", SceneRecord("EngineComponent").Objects("Gears", {Gear(20, 10)}), 1, 0.0f, 0.0f,
         false},
        {"no keys", SceneRecord("EngineComponent"), 0, 0.0f, 0.0f, false},
        {"NaN MinRPM", SceneRecord("EngineComponent").Float("MinRPM", nan).Float("MaxSpeed", 30.0f), 0, 30.0f, 0.0f,
         true},
        {"infinite gear speed",
         SceneRecord("EngineComponent").Float("MinRPM", 800.0f).Objects("Gears", {Gear(8, 6), Gear(infinity, 10)}),
         2, 0.0f, 800.0f, true},
    };
    for (const Case& c : cases) {
        const EngineComponent* engine = nullptr;
        const std::string log = qx::testsupport::CapturedStderr([&] { engine = Load(c.record); });
        ASSERT_NE(nullptr, engine) << c.name;
        EXPECT_EQ(c.gears, engine->GetGearCount()) << c.name;
        EXPECT_EQ(c.topSpeed, engine->GetTopSpeed()) << c.name;
        EXPECT_EQ(c.minimumRpm, engine->GetMinRpm()) << c.name;
        // Missing keys and a negative speed pass without a line; just the numbers that are not
        // finite are reported.
        EXPECT_EQ(c.warns, log.find("not a finite number") != std::string::npos) << c.name << ": " << log;
    }
}

}  // namespace
}  // namespace car
}  // namespace zarn
