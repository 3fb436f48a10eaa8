/*
 * Checks the chase view: where the eye stands behind the car, how it lags, shakes, turns and
 * pitches, and how the field of view changes. A test sets fields of the test car and race, runs
 * frames and then looks either at filter targets, which are right after one frame, or at the pose,
 * which needs enough frames to settle. ResetToCarRotation has to follow SetCarActor, since it
 * reads the car's heading. Tier 0 takes the springs out where their lag would blur a result. A
 * scripted drive with a pinned digest guards the whole.
 */
#include "zarn/cameras/ChaseCameraController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <string>

#include <boost/make_shared.hpp>

#include "CameraTestCar.h"
#include "qx/Timestep.h"
#include "vectormath/Vectormath.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace cameras {
namespace {

using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using testing::CameraTestCar;
using testing::TestRace;

constexpr float kPi = 3.14159265f;
// The digest of ScriptedRunRepeatsItsPinnedDigest.
constexpr double kPinnedDigest = -65481.07126;

// The horizontal part of the view's -z axis.
Vector3 ViewDirection(const CameraController& camera)
{
    // The height is dropped before normalising, so a pitched view can be compared with a level
    // heading. A view straight up or down would leave a zero vector here.
    const Vector3 axis = Vectormath::Aos::rotate(camera.rotation, Vector3(0.0f, 0.0f, -1.0f));
    return Vectormath::Aos::normalize(Vector3(axis.getX(), 0.0f, axis.getZ()));
}

class ChaseCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        race = boost::make_shared<TestRace>();
        chase.SetRace(race);
        // The car stands off the origin and turned by 0.5, so a forgotten offset or a swapped axis
        // shows in the results.
        car.Place(Vector3(10.0f, 2.0f, -5.0f), Quat::rotationY(0.5f));
        chase.SetCarActor(car.actor);
        // Without the reset the first frames would be spent turning from a yaw of 0 to that of the
        // car.
        chase.ResetToCarRotation();
    }

    // The default of 33 ms is not a multiple of the 10 ms spring step, so ordinary frames carry a
    // remainder from one to the next.
    void Run(int frames, int milliseconds = 33)
    {
        for (int i = 0; i < frames; ++i)
            chase.Update(milliseconds);
    }

    Vector3 CarPosition() const { return car.Transform().GetWorldPosition(); }
    Vector3 CarForward() const { return -car.Transform().GetWorldTransform().getCol(2).getXYZ(); }

    CameraTestCar car;
    boost::shared_ptr<TestRace> race;
    ChaseCameraController chase;
};

struct TierCase {
    const char* name;
    int tier;
};

class ChaseCameraAtRest : public ChaseCamera, public ::testing::WithParamInterface<TierCase> {};

TEST_P(ChaseCameraAtRest, SitsBehindAndAboveTheCarLookingAtIt)
{
    race->tier = GetParam().tier;
    // The reset places the eye 4.0 behind the car, while the settled distance is 4.2. About one
    // second of frames lets the filters and springs cover the difference.
    Run(30);
    // Both tiers must settle at the same place: the springs change how the eye gets there and not
    // where it ends.
    const Vector3 expected = CarPosition() - 4.2f * CarForward() + Vector3(0.0f, 1.5f, 0.0f);
    EXPECT_NEAR(expected.getX(), chase.position.getX(), 1e-4f);
    EXPECT_NEAR(expected.getY(), chase.position.getY(), 1e-4f);
    EXPECT_NEAR(expected.getZ(), chase.position.getZ(), 1e-4f);
    EXPECT_NEAR(0.0f, Vectormath::Aos::length(ViewDirection(chase) - CarForward()), 1e-4f);
    EXPECT_FLOAT_EQ(60.0f, chase.fovy);
    EXPECT_FLOAT_EQ(0.5f, chase.zoomFilter.GetTargetValue());
    EXPECT_FLOAT_EQ(1.0f, chase.distanceScaleFilter.GetTargetValue());
    EXPECT_FLOAT_EQ(0.0f, chase.shakeFilter.GetTargetValue());
}

INSTANTIATE_TEST_SUITE_P(Tiers, ChaseCameraAtRest,
                         ::testing::Values(TierCase{"LowestTierWithoutSprings", 0}, TierCase{"CapableThroughSprings", 2}),
                         [](const ::testing::TestParamInfo<TierCase>& param) { return std::string(param.param.name); });

TEST_F(ChaseCamera, ResetToCarRotationPlacesTheEyeAtOnce)
{
    const Vector3 expected = CarPosition() + 4.0f * -CarForward() + Vector3(0.0f, 1.5f, 0.0f);
    EXPECT_NEAR(0.0f, Vectormath::Aos::length(chase.position - expected), 1e-4f);
    // The heading is (-sin 0.5, 0, -cos 0.5), and atan2 of its x over its z is 0.5 - pi.
    EXPECT_NEAR(0.5f - kPi, chase.yaw, 1e-5f);  // atan2 of the -z axis
    // The eye has already been placed, but the springs are only marked, and the mark stays set
    // until an update deals with it.
    EXPECT_TRUE(chase.resetSprings);
}

TEST_F(ChaseCamera, A25MillisecondFrameTakesTwoSpringStepsAndCarriesTheRest)
{
    // 330 ms is a whole number of 10 ms steps, so no time is left over and the 25 ms below start
    // from a remainder of zero.
    Run(10);
    // Move the car so the springs have somewhere to go.
    car.Place(CarPosition() + Vector3(0.5f, 0.0f, 0.0f), Quat::rotationY(0.5f));
    // Copied before the frame, so the test can step its own spring from the same state.
    ChaseSpring expectedX = chase.eyeSprings[0];

    chase.Update(25);
    // 25 ms are two steps of 10 with 5 left over.
    EXPECT_EQ(5, chase.springTime);
    // The update sets the target once, before its steps, so the copy needs that new target before
    // it is stepped too.
    expectedX.target = chase.eyeSprings[0].target;
    expectedX.Step();
    expectedX.Step();
    EXPECT_FLOAT_EQ(expectedX.value, chase.eyeSprings[0].value);
    EXPECT_FLOAT_EQ(expectedX.previousValue, chase.eyeSprings[0].previousValue);

    // The 5 ms carried over and these 5 make one full step.
    chase.Update(5);
    EXPECT_EQ(0, chase.springTime);
    expectedX.target = chase.eyeSprings[0].target;
    expectedX.Step();
    EXPECT_FLOAT_EQ(expectedX.value, chase.eyeSprings[0].value);
}

TEST_F(ChaseCamera, LowestTierTakesNoSpringSteps)
{
    race->tier = 0;
    chase.Update(25);
    // The remainder is not collected either; otherwise time would pile up for steps that are not
    // taken.
    EXPECT_EQ(0, chase.springTime);
}

TEST_F(ChaseCamera, SpringLaggingThreeMetresIsPlacedOneMetreFromItsTarget)
{
    Run(10);
    // Three metres sideways in one frame.
    const Vector3 side = Vectormath::Aos::cross(CarForward(), Vector3(0.0f, 1.0f, 0.0f));
    car.Place(CarPosition() + 3.0f * side, Quat::rotationY(0.5f));
    // One spring step: it covers 0.018 * 3 = 0.054 m and leaves a lag of 2.946 m, which is then
    // cut to 1.
    chase.Update(10);
    // The limit applies to the length of the lag over all three springs, not to each axis by
    // itself.
    const Vector3 lag(chase.eyeSprings[0].value - chase.eyeSprings[0].target,
                      chase.eyeSprings[1].value - chase.eyeSprings[1].target,
                      chase.eyeSprings[2].value - chase.eyeSprings[2].target);
    EXPECT_NEAR(1.0f, Vectormath::Aos::length(lag), 1e-4f);
    // Pulled in without a kick: the spring keeps the velocity of its one
    // step toward the target (0.018 of the three metres).
    EXPECT_NEAR(0.018f * 3.0f * side.getX(), chase.eyeSprings[0].value - chase.eyeSprings[0].previousValue, 1e-4f);
}

TEST_F(ChaseCamera, EyeLaggingAlongTheHeadingNeverFallsFurtherBackThanTheTarget)
{
    Run(10);
    // The car jumps ahead, which leaves the eye too far back. The one metre of lag allowed
    // sideways would give 5.2 m here.
    car.Place(CarPosition() + 3.0f * CarForward(), Quat::rotationY(0.5f));
    chase.Update(10);
    // The distance along the heading; negative values are behind the car.
    const float behind = Vectormath::Aos::dot(chase.position - CarPosition(), CarForward());
    EXPECT_NEAR(-4.2f, behind, 1e-3f);
}

struct ShakeCase {
    const char* name;
    float speedShare;  // of top speed
    float throttle;
    bool nitro;
    bool offroad;
    float amplitude;
};

class ChaseCameraShake : public ChaseCamera, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(ChaseCameraShake, AmplitudeFollowsSpeedThrottleNitroAndGround)
{
    const ShakeCase& c = GetParam();
    // Only the reported speed is set. The body keeps zero velocity, so the direction of travel
    // plays no part.
    car.simulation->forwardSpeed = c.speedShare * car.simulation->maxSpeed;
    car.simulation->inputs[ICameraCar::kInputThrottle] = c.throttle;
    car.simulation->nitro = c.nitro;
    car.simulation->offroad = c.offroad;
    // One frame is enough, since the filter's target is checked and not the value that follows it.
    chase.Update(33);
    EXPECT_NEAR(c.amplitude, chase.shakeFilter.GetTargetValue(), 1e-6f);
}

// The values fit 0.03 * throttle^2 * (1 - (r / 0.4)^2) below a speed share r of 0.4, and 0.01 *
// ((r - 0.7) / 0.3)^2 above 0.7 at full throttle. Half throttle gives 0.03 * 0.25 = 0.0075, and
// 0.85 gives 0.01 * 0.25 = 0.0025. The nitro rows are six times the plain amount plus 0.04: from
// rest, 0.18 + 0.04 = 0.22.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChaseCameraShake,
    ::testing::Values(ShakeCase{"FullThrottleFromRest", 0.0f, 1.0f, false, false, 0.03f},
                      ShakeCase{"HalfThrottleFromRest", 0.0f, 0.5f, false, false, 0.0075f},
                      ShakeCase{"FifthOfTopSpeed", 0.2f, 1.0f, false, false, 0.0225f},
                      ShakeCase{"FortyPercentIsCalm", 0.4f, 1.0f, false, false, 0.0f},
                      ShakeCase{"BetweenFortyAndSeventyIsCalm", 0.55f, 1.0f, false, false, 0.0f},
                      ShakeCase{"EightyFivePercent", 0.85f, 1.0f, false, false, 0.0025f},
                      ShakeCase{"TopSpeed", 1.0f, 1.0f, false, false, 0.01f},
                      ShakeCase{"NoThrottle", 0.0f, 0.0f, false, false, 0.0f},
                      ShakeCase{"NitroFromRest", 0.0f, 1.0f, true, false, 0.22f},
                      ShakeCase{"NitroWhenCalm", 0.5f, 1.0f, true, false, 0.04f},
                      ShakeCase{"NitroAtTopSpeed", 1.0f, 1.0f, true, false, 0.1f},
                      ShakeCase{"OffroadAtHalfSpeed", 0.5f, 0.0f, false, true, 0.01f}),
    [](const ::testing::TestParamInfo<ShakeCase>& param) { return std::string(param.param.name); });

TEST_F(ChaseCamera, ShakeMovesTheEyeOnlyWhileThereIsAmplitude)
{
    // Without springs the shake reaches the eye directly, so the car standing still gives an exact
    // position to compare with.
    race->tier = 0;
    Run(10);
    const Vector3 calm = chase.position;
    car.simulation->inputs[ICameraCar::kInputThrottle] = 1.0f;
    Run(10);
    EXPECT_GT(Vectormath::Aos::length(chase.position - calm), 1e-4f);
    // The upper limit is 0.054 m, a small multiple of the amplitude of 0.03 that full throttle
    // gives from rest.
    EXPECT_LT(Vectormath::Aos::length(chase.position - calm), 0.03f * 1.8f);
}

TEST_F(ChaseCamera, ReversingFastForLongerThanTheDelayTurnsTheViewToTheCarsFront)
{
    car.simulation->inputs[ICameraCar::kInputReverse] = 1.0f;
    car.Drive(-10.0f);
    Run(90);  // 2.97 s: armed, not yet turned
    // The flag is set as soon as fast reversing begins, while the eye stays behind the car until
    // the delay of 3 s has run out.
    EXPECT_TRUE(chase.reverseView);
    EXPECT_LT(Vectormath::Aos::dot(chase.position - CarPosition(), CarForward()), -3.0f);
    // Almost four more seconds, enough to pass the delay and finish the half turn.
    Run(120);
    EXPECT_GT(chase.reverseTime, 3.0f);
    EXPECT_GT(Vectormath::Aos::dot(chase.position - CarPosition(), CarForward()), 3.0f);
    EXPECT_LT(Vectormath::Aos::dot(ViewDirection(chase), CarForward()), -0.99f);

    // Slowing down drops the flag and clears the time in a single frame, so a later reversal has
    // to wait the full delay again.
    car.Drive(-1.0f);
    chase.Update(33);
    EXPECT_FALSE(chase.reverseView);
    EXPECT_EQ(0.0f, chase.reverseTime);
}

TEST_F(ChaseCamera, ReversingSlowlyNeverArmsTheReverseView)
{
    car.simulation->inputs[ICameraCar::kInputReverse] = 1.0f;
    // 8 m/s does not arm the view, while the 10 m/s of the test above does, so the two bracket the
    // limit.
    car.Drive(-8.0f);
    // 4.95 s, well past the delay, so it is the speed and not a lack of time that keeps the view
    // behind.
    Run(150);
    EXPECT_FALSE(chase.reverseView);
    EXPECT_LT(Vectormath::Aos::dot(chase.position - CarPosition(), CarForward()), -3.0f);
}

TEST_F(ChaseCamera, FollowsTheDirectionOfTravelExceptUnderTheHandbrake)
{
    // Sliding sideways at 10 m/s: past the blend range, so the direction of
    // travel counts in full.
    const Vector3 side = Vectormath::Aos::cross(CarForward(), Vector3(0.0f, 1.0f, 0.0f));
    // Set on the body directly, because Drive would point the velocity along the heading.
    car.body->SetLinearVelocity(side * 10.0f);
    car.simulation->forwardSpeed = 0.0f;
    const float startYaw = chase.yaw;
    Run(60);
    EXPECT_GT(Vectormath::Aos::dot(ViewDirection(chase), side), 0.9f);

    // Brings the yaw back to its start. The car is still sliding sideways, so the handbrake is the
    // only difference from the first half.
    chase.ResetToCarRotation();
    car.simulation->inputs[ICameraCar::kInputHandbrake] = 1.0f;
    Run(60);
    EXPECT_NEAR(startYaw, chase.yaw, 1e-3f);
    EXPECT_GT(Vectormath::Aos::dot(ViewDirection(chase), CarForward()), 0.999f);
}

TEST_F(ChaseCamera, SpikeStruckCarKeepsTheViewsYaw)
{
    // Turned a full radian away after the reset, which the view would normally follow.
    car.Place(CarPosition(), Quat::rotationY(1.5f));
    car.simulation->spikeStruck = true;
    const float yaw = chase.yaw;
    Run(30);
    // Exact equality, because the yaw must not be touched at all, not merely move slowly.
    EXPECT_EQ(yaw, chase.yaw);
}

TEST_F(ChaseCamera, WidensTheFieldOfViewUnderNitroOrOverdrive)
{
    // Each flag is tried alone. Returning to 60 in between proves that the second pass widens the
    // view itself and does not inherit the 70 of the first.
    for (bool overdrive : {false, true}) {
        car.simulation->nitro = !overdrive;
        car.simulation->overdrive = overdrive;
        // 1.32 s, long enough for the field of view to arrive exactly at its end value.
        Run(40);
        EXPECT_FLOAT_EQ(70.0f, chase.fovy) << overdrive;
        car.simulation->nitro = false;
        car.simulation->overdrive = false;
        Run(40);
        EXPECT_FLOAT_EQ(60.0f, chase.fovy) << overdrive;
    }
}

struct ZoomCase {
    const char* name;
    float forwardSpeed;
    float throttle;
    float brake;
    bool changingGear;
    float zoom;
};

class ChaseCameraZoom : public ChaseCamera, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ChaseCameraZoom, TargetFollowsTheControls)
{
    const ZoomCase& c = GetParam();
    car.simulation->forwardSpeed = c.forwardSpeed;
    car.simulation->inputs[ICameraCar::kInputThrottle] = c.throttle;
    car.simulation->inputs[ICameraCar::kInputBrake] = c.brake;
    car.simulation->changingGear = c.changingGear;
    chase.Update(33);
    EXPECT_FLOAT_EQ(c.zoom, chase.zoomFilter.GetTargetValue());
}

// Some rows pin which control wins: ChangingGear and Reversing both have full throttle, yet give
// 0.5 and 0 instead of 1.05. RollingWithThrottle and LightThrottle show that a minimum of speed
// and of throttle is needed before the zoom rises.
INSTANTIATE_TEST_SUITE_P(
    Controls, ChaseCameraZoom,
    ::testing::Values(ZoomCase{"Braking", 10.0f, 0.0f, 1.0f, false, 0.0f},
                      ZoomCase{"ChangingGear", 10.0f, 1.0f, 0.0f, true, 0.5f},
                      ZoomCase{"FullThrottle", 10.0f, 1.0f, 0.0f, false, 1.05f},
                      ZoomCase{"LightThrottleKeepsTheRestZoom", 10.0f, 0.2f, 0.0f, false, 0.5f},
                      ZoomCase{"Coasting", 10.0f, 0.0f, 0.0f, false, 0.5f},
                      ZoomCase{"Reversing", -3.0f, 1.0f, 0.0f, false, 0.0f},
                      ZoomCase{"RollingWithThrottle", 0.4f, 1.0f, 0.0f, false, 0.5f}),
    [](const ::testing::TestParamInfo<ZoomCase>& param) { return std::string(param.param.name); });

TEST_F(ChaseCamera, PullsBackWhileASpikeStripIsReady)
{
    race->spikeStripReady = true;
    Run(60);
    // Half a metre more than the settled distance of 4.2.
    EXPECT_NEAR(-4.7f, Vectormath::Aos::dot(chase.position - CarPosition(), CarForward()), 1e-3f);
}

TEST_F(ChaseCamera, PullsBackWithSpeed)
{
    race->tier = 0;
    car.Drive(50.0f);  // top speed
    chase.Update(33);
    // The test car's top speed is 50, so the ratio is 1 and the distance grows by its full tenth.
    EXPECT_FLOAT_EQ(1.1f, chase.distanceScaleFilter.GetTargetValue());
}

TEST_F(ChaseCamera, WithoutATopSpeedTheSpeedRatioIsZero)
{
    car.simulation->maxSpeed = 0.0f;
    car.simulation->inputs[ICameraCar::kInputThrottle] = 1.0f;
    // Moving with a top speed of 0 would make the ratio 20 / 0. It has to count as 0, which gives
    // the same distance scale and shake as a standing car; an infinite ratio would end up in the
    // position.
    car.Drive(20.0f);
    Run(5);
    EXPECT_FLOAT_EQ(1.0f, chase.distanceScaleFilter.GetTargetValue());
    EXPECT_FLOAT_EQ(0.03f, chase.shakeFilter.GetTargetValue());
    EXPECT_TRUE(std::isfinite(chase.position.getX()));
}

// The player's driver on a road whose tangent climbs (or falls) ahead.
class ChaseCameraOnASlope : public ChaseCamera {
protected:
    void SetUp() override
    {
        // Has to run first, since the driver below refers to the car created there.
        ChaseCamera::SetUp();
        road = boost::make_shared<qx::componentsold::Actor>(L"road");
        road->AddComponent(track::TrackComponent::Create());
        road->AddComponent(track::TrackPieceComponent::Create());
        road->AddComponent(track::TrackPositionComponent::Create());
        place = road->FindComponent<track::TrackPositionComponent>();
        // The track position holds plain pointers into the road actor, which the fixture keeps
        // alive. Both have to be set before the view accepts the position as valid.
        place->track = road->FindComponent<track::TrackComponent>().get();
        place->currentPiece = road->FindComponent<track::TrackPieceComponent>().get();
        driver = boost::make_shared<testing::TestDriver>();
        driver->carActor = car.actor;
        driver->trackPosition = place;
        chase.SetDriver(driver);
        // Without springs the eye stands exactly on the filtered pose, which the height check
        // relies on.
        race->tier = 0;
    }

    void Face(float yawRadians)
    {
        car.Place(CarPosition(), Quat::rotationY(yawRadians));
        // Follows the turn at once; otherwise the view would still be swinging round while the
        // pitch is measured.
        chase.ResetToCarRotation();
    }

    boost::shared_ptr<qx::componentsold::Actor> road;
    qx::componentsold::component_ptr<track::TrackPositionComponent> place;
    boost::shared_ptr<testing::TestDriver> driver;
};

TEST_F(ChaseCameraOnASlope, PitchesWithTheRoadAndLiftsTheLookAtPoint)
{
    struct Case {
        const char* name;
        float carYaw;       // the car faces -z at 0, +z at pi
        float tangentY;     // the road along -z, rising for a positive value
        // The pitch is relative to the way the car faces, so the same climb has the opposite sign
        // when the car faces down it.
        float pitchSign;
    } cases[] = {
        {"ClimbingAhead", 0.0f, 0.5f, -1.0f},
        {"FallingAhead", 0.0f, -0.5f, 1.0f},
        {"FacingAgainstAClimb", kPi, 0.5f, 1.0f},
    };
    // The same view is used throughout, so each case also has to move the filters away from the
    // result of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Face(c.carYaw);
        place->pointInfo.tangent = Vector3(0.0f, c.tangentY, -1.0f);
        Run(40);
        // The tangent is not of unit length. For 0.5 its length is 1.118, the slope is 0.447 and
        // the angle e is 0.464, so the pitch is 0.7 * 0.464, about 0.325.
        const float L = std::sqrt(1.0f + c.tangentY * c.tangentY);
        const float e = std::acos(1.0f / L);
        // The slope keeps the sign of the road whichever way the car faces; only the pitch is
        // mirrored.
        EXPECT_NEAR(c.tangentY / L, chase.slopeFilter.GetTargetValue(), 1e-6f);
        EXPECT_NEAR(c.pitchSign * 0.7f * e, chase.pitchFilter.GetTargetValue(), 1e-6f);
        EXPECT_NEAR(chase.slopeFilter.GetTargetValue(), chase.slope, 1e-6f);
        EXPECT_NEAR(chase.pitchFilter.GetTargetValue(), chase.pitch, 1e-6f);

        // The eye on the pitched offset, lowered by the slope.
        const float H = 1.5f;
        const float B = -4.2f;
        // The offset of 1.5 up and 4.2 back, turned by the pitch. On a climb the pitch is about
        // -0.325, which gives 1.42 - 1.34 = 0.08; less the slope of 0.447, the eye stands about
        // 0.36 below the car's origin.
        const float height = H * std::cos(chase.pitch) - B * std::sin(chase.pitch);
        EXPECT_NEAR(CarPosition().getY() - chase.slope + height, chase.position.getY(), 1e-4f);
    }
}

TEST_F(ChaseCameraOnASlope, InvalidTrackPositionKeepsTheTargets)
{
    place->pointInfo.tangent = Vector3(0.0f, 0.5f, -1.0f);
    Run(5);
    const float slopeTarget = chase.slopeFilter.GetTargetValue();
    place->currentPiece = nullptr;
    // The tangent is reversed while the position is invalid, so reading it anyway would flip the
    // sign of the target.
    place->pointInfo.tangent = Vector3(0.0f, -0.5f, -1.0f);
    Run(5);
    EXPECT_EQ(slopeTarget, chase.slopeFilter.GetTargetValue());
    // A zero tangent cannot be normalised, as dividing by its length would put NaN into the
    // filters. The piece is restored so that this is the only obstacle.
    place->pointInfo.tangent = Vector3(0.0f, 0.0f, 0.0f);  // no direction at all
    place->currentPiece = road->FindComponent<track::TrackPieceComponent>().get();
    Run(5);
    EXPECT_EQ(slopeTarget, chase.slopeFilter.GetTargetValue());
    driver.reset();  // the driver has gone
    Run(5);
    EXPECT_EQ(slopeTarget, chase.slopeFilter.GetTargetValue());
}

// A scripted lap of launch, a long bend, nitro, a slide off road and a
// stop, on the virtual clock with uneven frames; the digest of every pose
// catches drift that no single check above sees.
TEST(ChaseCameraRun, ScriptedRunRepeatsItsPinnedDigest)
{
    // Results go out through references because the fatal googletest assertions inside need a
    // function that returns void. Each call builds its own car and view, so nothing carries over
    // between runs.
    const auto run = [](double& digest, float& lastYaw) {
        CameraTestCar car;
        ChaseCameraController chase;
        chase.SetRace(boost::make_shared<TestRace>());
        chase.SetCarActor(car.actor);
        chase.ResetToCarRotation();
        Vector3 at(0.0f, 0.0f, 0.0f);
        float heading = 0.0f;
        float speed = 0.0f;
        digest = 0.0;
        for (int frame = 0; frame < 300; ++frame) {
            // A pattern of 25, 33 and 33 ms keeps changing the remainder that is left for the
            // springs.
            const int milliseconds = frame % 3 == 0 ? 25 : 33;
            const float dt = milliseconds * 0.001f;
            car.simulation->inputs[ICameraCar::kInputThrottle] = frame < 240 ? 1.0f : 0.0f;
            car.simulation->inputs[ICameraCar::kInputBrake] = frame < 240 ? 0.0f : 1.0f;
            car.simulation->nitro = frame >= 120 && frame < 160;
            car.simulation->offroad = frame >= 180 && frame < 200;
            speed = frame < 240 ? std::min(speed + 8.0f * dt, 45.0f) : std::max(speed - 20.0f * dt, 0.0f);
            // The bend lasts 120 frames, about 3.6 s, and turns the car by roughly 1.46 radians.
            // Its last 20 frames overlap the nitro's fading and the first 20 do not, so both are
            // seen while turning.
            if (frame >= 60 && frame < 180)
                heading += 0.4f * dt;
            car.Place(at, Quat::rotationY(heading));
            // After Place, because the velocity is taken from the new heading. The position moves
            // on only after that, so the view sees the car where this frame began.
            car.Drive(speed);
            at += speed * dt * -car.Transform().GetWorldTransform().getCol(2).getXYZ();
            chase.Update(milliseconds);
            const Vector3 gap = chase.position - car.Transform().GetWorldPosition();
            const float behind = Vectormath::Aos::length(Vector3(gap.getX(), 0.0f, gap.getZ()));
            // Wide limits that name the frame on failure, which the digest cannot do.
            ASSERT_GT(behind, 3.0f) << frame;
            ASSERT_LT(behind, 6.5f) << frame;
            ASSERT_GT(gap.getY(), 1.0f) << frame;
            ASSERT_LT(gap.getY(), 2.0f) << frame;
            // Unequal weights keep a swap of axes or equal and opposite errors from cancelling out
            // in the sum.
            digest += chase.position.getX() + 2.0 * chase.position.getY() + 3.0 * chase.position.getZ() +
                      0.01 * chase.fovy;
        }
        lastYaw = chase.yaw;
    };
    double first = 0.0;
    double second = 0.0;
    float firstYaw = 0.0f;
    float secondYaw = 0.0f;
    run(first, firstYaw);
    run(second, secondYaw);
    // Exact, because the same inputs must give the same floats. State shared between views, such
    // as a common random generator, would break this.
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstYaw, secondYaw);
    // The margin is relative, about 0.065 here, and allows for small differences in floating-point
    // rounding.
    EXPECT_NEAR(kPinnedDigest, first, 1e-6 * std::abs(kPinnedDigest)) << std::setprecision(10) << first;
}

TEST(ChaseCameraWithoutACar, OnlyAdvancesItsTime)
{
    ChaseCameraController chase;
    // With no car there is no heading to take, so the reset must leave the pose alone instead of
    // dereferencing a null actor.
    chase.ResetToCarRotation();
    chase.Update(100);
    // The clock of the view is kept in seconds, while updates come in milliseconds.
    EXPECT_FLOAT_EQ(0.1f, chase.time);
    EXPECT_EQ(0.0f, chase.position.getX());
    EXPECT_EQ(0.0f, chase.position.getZ());
    EXPECT_EQ(0.0f, chase.yaw);
}

TEST(ChaseCameraWithoutASimulation, TreatsTheCarAsStanding)
{
    boost::shared_ptr<qx::componentsold::Actor> actor = boost::make_shared<qx::componentsold::Actor>(L"shell");
    // Only a transform is added, so the search for a car simulation finds nothing, and no race or
    // driver is set either.
    actor->AddComponent(qx::componentsold::transforms::TransformComponent::Create());
    ChaseCameraController chase;
    chase.SetCarActor(actor);
    chase.ResetToCarRotation();
    // Time enough to settle from the 4.0 of the reset to the resting 4.2.
    for (int i = 0; i < 30; ++i)
        chase.Update(33);
    // Facing -z: the eye 4.2 behind on +z.
    EXPECT_NEAR(0.0f, chase.position.getX(), 1e-4f);
    EXPECT_NEAR(1.5f, chase.position.getY(), 1e-4f);
    EXPECT_NEAR(4.2f, chase.position.getZ(), 1e-4f);
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
