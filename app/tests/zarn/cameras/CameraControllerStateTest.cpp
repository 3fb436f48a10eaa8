/*
 * Checks how a camera state fades its weight, passes events to its controller and records a polar
 * position around a centre. SetTargetWeight starts a fade by setting the target and duration, and
 * only UpdateWeight moves the weight along it, so tests set a target, step the clock and then read
 * the fields of the weight filter. SetWeight skips the fade altogether. Refused values and
 * repeated targets must leave a running fade as it was, which is why those tests first bring a
 * fade part of the way. The parameterised suites hold the tables of durations, bad values and
 * polar positions.
 */
#include "zarn/cameras/CameraControllerState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <boost/make_shared.hpp>

#include "qx/Event.h"
#include "qx/Timestep.h"
#include "zarn/cameras/CameraController.h"

namespace zarn {
namespace cameras {
namespace {

using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// Serves both as the duration expected when the inverse of a rate does not fit an int and as a
// time step large enough to overflow a naive sum.
constexpr int kLargestInt = std::numeric_limits<int>::max();

// Answers events with a fixed verdict and counts them.
class AnsweringController : public CameraController {
public:
    explicit AnsweringController(bool answer) : m_Answer(answer) {}
    bool OnEvent(const qx::Event& /*event*/) override
    {
        ++events;
        return m_Answer;
    }
    // Public so that the test can read it through its own pointer after the state has forwarded an
    // event.
    int events = 0;

private:
    bool m_Answer;
};

TEST(CameraControllerStateTest, StartsAtRestAtZeroWithoutController)
{
    CameraControllerState state;
    EXPECT_EQ(0.0f, state.GetWeight());
    EXPECT_EQ(0, state.weight.elapsed);
    EXPECT_EQ(0, state.weight.duration);
    EXPECT_EQ(0.0f, state.weight.from);
    EXPECT_EQ(0.0f, state.weight.to);
    EXPECT_FALSE(state.controller);
    EXPECT_EQ(0.0f, state.polarAngle);
    EXPECT_EQ(0.0f, state.polarRadius);
    // A duration of zero counts as a finished fade, so a new state needs no update before it
    // reports that it is at rest.
    EXPECT_TRUE(state.IsWeightFadeFinished());
}

TEST(CameraControllerStateTest, SetWeightIsImmediateAndKeepsTheEasing)
{
    CameraControllerState state;
    state.SetTargetWeight(1.0f, 2.0f);
    // Stops 100 ms into a 500 ms fade, so that SetWeight has something running to cancel.
    state.UpdateWeight(qx::Timestep(100));
    state.SetWeight(0.25f);
    EXPECT_EQ(0.25f, state.GetWeight());
    EXPECT_EQ(0, state.weight.duration);
    // The easing chosen by SetTargetWeight outlives the cancelled fade; only the times and values
    // are replaced.
    EXPECT_EQ(kSmoothstep, state.weight.type);
    EXPECT_TRUE(state.IsWeightFadeFinished());
}

// The rate is in weight units per second, so the duration is 1000 / rate milliseconds with the
// fraction dropped: a rate of 3 gives 333.33 and therefore 333.
struct FadeDurationCase {
    const char* name;
    float rate;
    int expectedMilliseconds;
};

class CameraControllerStateFadeDurationTest : public ::testing::TestWithParam<FadeDurationCase> {};

TEST_P(CameraControllerStateFadeDurationTest, LastsTheTruncatedInverseOfTheRate)
{
    CameraControllerState state;
    state.SetTargetWeight(1.0f, GetParam().rate);
    EXPECT_EQ(GetParam().expectedMilliseconds, state.weight.duration);
    EXPECT_EQ(kSmoothstep, state.weight.type);
    // Setting a target does not move the weight; it stays at its starting value until the first
    // update.
    EXPECT_EQ(0.0f, state.GetWeight());
}

// A rate of 0 has no finite inverse and 1e-12 gives 1e15 ms. Converting either to int directly
// would be undefined behaviour, so both must end at the largest int. The lambda supplies the test
// names, which googletest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rates, CameraControllerStateFadeDurationTest,
    ::testing::Values(FadeDurationCase{"OnePerSecond", 1.0f, 1000}, FadeDurationCase{"ThreePerSecond", 3.0f, 333},
                      FadeDurationCase{"HalfPerSecond", 0.5f, 2000},
                      FadeDurationCase{"ZeroGivesTheLargestInt", 0.0f, kLargestInt},
                      FadeDurationCase{"TinyGivesTheLargestInt", 1e-12f, kLargestInt}),
    [](const ::testing::TestParamInfo<FadeDurationCase>& testCase) { return std::string(testCase.param.name); });

TEST(CameraControllerStateTest, FadeFollowsTheSmoothstepAndHoldsAtItsEnd)
{
    CameraControllerState state;
    state.SetTargetWeight(1.0f, 1.0f);
    state.UpdateWeight(qx::Timestep(250));
    // (3 - 2t) t^2 at t = 0.25.
    EXPECT_FLOAT_EQ(0.15625f, state.GetWeight());
    EXPECT_FALSE(state.IsWeightFadeFinished());
    // 250 + 2000 ms would pass the end, so the elapsed time is held at the duration of 1000 and
    // the weight lands exactly on its target.
    state.UpdateWeight(qx::Timestep(2000));
    EXPECT_EQ(1000, state.weight.elapsed);
    EXPECT_EQ(1.0f, state.GetWeight());
    EXPECT_TRUE(state.IsWeightFadeFinished());
}

TEST(CameraControllerStateTest, SameTargetKeepsTheRunningFadeWhateverTheRate)
{
    CameraControllerState state;
    state.SetTargetWeight(1.0f, 1.0f);
    state.UpdateWeight(qx::Timestep(400));
    // At a rate of 10 the duration would be 100 ms, already behind the 400 ms elapsed, and the
    // weight would jump to its end. Because the target is the same, the call changes nothing, so a
    // caller may repeat it every frame.
    state.SetTargetWeight(1.0f, 10.0f);
    EXPECT_EQ(1000, state.weight.duration);
    EXPECT_EQ(400, state.weight.elapsed);
}

TEST(CameraControllerStateTest, NewTargetMidFadeStartsFromThePresentValue)
{
    CameraControllerState state;
    state.SetTargetWeight(1.0f, 1.0f);
    state.UpdateWeight(qx::Timestep(500));
    // Halfway through, the smoothstep gives (3 - 1) * 0.25 = 0.5.
    const float present = state.GetWeight();
    state.SetTargetWeight(0.0f, 2.0f);
    EXPECT_EQ(present, state.GetWeight());
    EXPECT_EQ(present, state.weight.from);
    EXPECT_EQ(0, state.weight.elapsed);
    // 1000 / 2 = 500 ms, although only half of the weight range is left: the distance to the
    // target does not enter the duration.
    EXPECT_EQ(500, state.weight.duration);
}

// A fade-in that has only just begun stands at weight 0; fading it out at
// the rate its weight gives (0) must not keep it for ever.
TEST(CameraControllerStateTest, FadeOutFromWeightZeroEndsAtOnce)
{
    CameraControllerState state;
    state.SetTargetWeight(1.0f, 1.0f);
    ASSERT_EQ(0.0f, state.GetWeight());
    // The running target is 1, so 0 is a new target although the weight already stands there. The
    // rate is 0 / 2 = 0, which would otherwise give the longest possible duration; a fade without
    // distance gets a duration of 0 instead.
    state.SetTargetWeight(0.0f, state.GetWeight() / 2.0f);
    EXPECT_EQ(0, state.weight.duration);
    EXPECT_TRUE(state.IsWeightFadeFinished());
    EXPECT_EQ(0.0f, state.GetWeight());
}

TEST(CameraControllerStateTest, FadeOfTheLargestIntStaysHeldInsteadOfWrapping)
{
    CameraControllerState state;
    state.SetWeight(0.5f);
    // A rate of 0 with a real distance to cover, from 0.5 to 1, gives the duration of the largest
    // int.
    state.SetTargetWeight(1.0f, 0.0f);
    // The first step reaches the end exactly. Each of the next two would overflow a signed int if
    // the step were added before the limit is applied.
    for (int i = 0; i < 3; ++i)
        state.UpdateWeight(qx::Timestep(kLargestInt));
    EXPECT_EQ(kLargestInt, state.weight.elapsed);
    EXPECT_EQ(1.0f, state.GetWeight());
}

TEST(CameraControllerStateTest, RepeatingPulseRunsPastItsEnd)
{
    CameraControllerState state;
    // Set on the filter itself, because SetTargetWeight picks the smoothstep. A repeating easing
    // has no final value to hold, so its elapsed time may pass the 100 ms duration.
    state.weight.SetTargetValue(1.0f, 100, kRepeatingCosinePulse);
    state.UpdateWeight(qx::Timestep(150));
    EXPECT_EQ(150, state.weight.elapsed);
}

// One row has one bad value, either the target or the rate; the other value of the pair is
// acceptable.
struct BadWeightCase {
    const char* name;
    float target;
    float rate;
};

class CameraControllerStateBadWeightTest : public ::testing::TestWithParam<BadWeightCase> {};

TEST_P(CameraControllerStateBadWeightTest, IsRefusedAndLeavesTheFade)
{
    CameraControllerState state;
    state.SetTargetWeight(1.0f, 1.0f);
    // Leaves a fade towards 1 at 300 of 1000 ms, so that a change to any of the three checked
    // fields shows.
    state.UpdateWeight(qx::Timestep(300));
    state.SetTargetWeight(GetParam().target, GetParam().rate);
    EXPECT_EQ(1.0f, state.weight.to);
    EXPECT_EQ(1000, state.weight.duration);
    EXPECT_EQ(300, state.weight.elapsed);
    // SetWeight takes no rate, so only the rows with a bad target apply to it. The bad-rate rows
    // have a target of 0, which it would rightly accept.
    if (!std::isfinite(GetParam().target)) {
        state.SetWeight(GetParam().target);
        EXPECT_EQ(1.0f, state.weight.to);
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// The bad-rate rows aim at 0 while the fade aims at 1. With the same target the call would be
// ignored for that reason alone, and the rate check would not be tested.
INSTANTIATE_TEST_SUITE_P(
    Values, CameraControllerStateBadWeightTest,
    ::testing::Values(BadWeightCase{"NaNTarget", kNaN, 1.0f}, BadWeightCase{"InfiniteTarget", kInfinity, 1.0f},
                      BadWeightCase{"NegativeRate", 0.0f, -1.0f}, BadWeightCase{"NaNRate", 0.0f, kNaN}),
    [](const ::testing::TestParamInfo<BadWeightCase>& testCase) { return std::string(testCase.param.name); });

TEST(CameraControllerStateTest, OnEventAnswersForTheController)
{
    // Both verdicts are tried, since a state that returned a constant would pass with one of them.
    for (bool answer : {false, true}) {
        const boost::shared_ptr<AnsweringController> controller = boost::make_shared<AnsweringController>(answer);
        CameraControllerState state(controller);
        EXPECT_EQ(answer, state.OnEvent(qx::Event(1001)));
        // The controller must see the event exactly once, as a second delivery could make it act
        // twice.
        EXPECT_EQ(1, controller->events);
    }
    CameraControllerState empty;
    EXPECT_FALSE(empty.OnEvent(qx::Event(1001)));
}

// The angle is in radians, measured from +x towards +z around the centre that the test passes in;
// the radius ignores height.
struct PolarCase {
    const char* name;
    Vector3 position;
    float expectedAngle;
    float expectedRadius;
};

class CameraControllerStatePolarTest : public ::testing::TestWithParam<PolarCase> {};

TEST_P(CameraControllerStatePolarTest, RecordsHorizontalAngleRadiusAndRotation)
{
    const boost::shared_ptr<CameraController> controller = boost::make_shared<CameraController>();
    controller->position = GetParam().position;
    // A turn about y leaves the x and z parts of the quaternion at zero, so comparing y and w is
    // enough below.
    controller->rotation = Quat::rotationY(0.5f);
    CameraControllerState state(controller);
    // The centre is off the origin so that forgetting to subtract it shows. For the Diagonal row
    // the offset is (3, -2, 4), which gives atan2(4, 3) and a radius of 5.
    state.SetLateralPolarInterpolation(Vector3(1.0f, 2.0f, 1.0f));
    EXPECT_FLOAT_EQ(GetParam().expectedAngle, state.polarAngle);
    EXPECT_FLOAT_EQ(GetParam().expectedRadius, state.polarRadius);
    EXPECT_EQ(controller->rotation.getY(), state.polarRotation.getY());
    EXPECT_EQ(controller->rotation.getW(), state.polarRotation.getW());
}

// AlongPlusX and AlongPlusZ also differ from the centre in height, by 7 and -7, which must not
// lengthen the radius. StraightAbove has no horizontal offset at all and must give an angle of 0
// rather than NaN.
INSTANTIATE_TEST_SUITE_P(
    Positions, CameraControllerStatePolarTest,
    ::testing::Values(PolarCase{"AlongPlusX", Vector3(4.0f, 9.0f, 1.0f), 0.0f, 3.0f},
                      PolarCase{"AlongPlusZ", Vector3(1.0f, -5.0f, 3.0f), 1.5707964f, 2.0f},
                      PolarCase{"Diagonal", Vector3(4.0f, 0.0f, 5.0f), std::atan2(4.0f, 3.0f), 5.0f},
                      PolarCase{"StraightAbove", Vector3(1.0f, 50.0f, 1.0f), 0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<PolarCase>& testCase) { return std::string(testCase.param.name); });

TEST(CameraControllerStateTest, PolarRecordWithoutControllerStaysZero)
{
    CameraControllerState state;
    // The centre is away from the origin, so treating a missing controller as one standing at the
    // origin would record a radius other than zero.
    state.SetLateralPolarInterpolation(Vector3(3.0f, 0.0f, 3.0f));
    EXPECT_EQ(0.0f, state.polarAngle);
    EXPECT_EQ(0.0f, state.polarRadius);
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
