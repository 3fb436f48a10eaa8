/*
 * Checks a traffic car through its life: pooled, spawned on a path coordinate, driven as a
 * kinematic body, crashed by a dynamic one, then retired to idle. Two calls drive it: Update runs
 * the controller, which turns the car's state into pedal inputs, and Move changes the speed,
 * advances the path distance and places the rigid body. The tests call them separately to show
 * which one has which effect. A crash hands the body from path following to the physics world, and
 * from then on tyre impulses can act on it.
 */
#include "zarn/traffic/TrafficDriver.h"

#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TrafficRig.h"
#include "zarn/sound/Sound.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrafficLaneComponent.h"

namespace zarn {
namespace traffic {
namespace {

using namespace traffictest;

class TrafficDriverTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a loaded
    // scene.
    void SetUp() override { ASSERT_TRUE(rig.Load()); }

    // Spawned at the distance and offset at 79 km/h (the player-direction
    // speed), as the manager spawns a car.
    CarPtr Spawned(float distance, float offset, CarDirection direction, const CarShape& shape = CarShape())
    {
        const CarPtr car = rig.MakeCar(shape);
        car->SetCurrentPath(rig.MainPath());
        car->SetPlayerDirection(kForwards);
        // Both arguments are fixed, so the speed is 79 whatever the car's own direction. A car
        // spawned backwards therefore also runs at 79 here, not at the 15.8 that
        // GetSpeedForDirection gives oncoming traffic.
        car->SetSpeed(TrafficDriver::GetSpeedForDirection(kForwards, kForwards), 25.0f);
        car->SpawnCar(track::TrackSplineCoordinate(distance, offset), direction);
        return car;
    }
    Vector3 Position(const CarPtr& car) const { return car->GetRigidBody()->GetWorldTransform().getTranslation(); }

    TrafficRig rig;
};

// A rigid body that hits: dynamic (mass 1000) or not, on an actor of its
// own in the rig's scene, overlapping the point.
struct Hitter {
    Hitter(TrafficRig& rig, const Vector3& at, float mass, bool kinematic)
    {
        actor = NamedActor(L"hitter", at);
        body = Add<physics::RigidBodyComponent>(actor);
        body->SetMass(mass);
        body->SetCollisionGroup(2);
        ActorPtr shape = NamedActor(L"box");
        Add<physics::BoxColliderComponent>(shape)->SetHalfExtents(Vector3(1.0f, 1.0f, 2.0f));
        actor->AddChild(shape);
        rig.Scene()->AddRootActor(actor);
        // Being kinematic is separate from the mass: the kinematic case of the collision test has
        // a mass of 600, so a check of the mass alone would take it for a body that can crash the
        // car.
        if (kinematic)
            body->EnableKinematic();
    }
    ActorPtr actor;
    cs::component_ptr<physics::RigidBodyComponent> body;
};

TEST_F(TrafficDriverTest, TheVehicleSetUpMakesAHiddenIdleKinematicBodyOfTheTrafficGroup)
{
    const CarPtr car = rig.MakeCar();
    ExpectPooled(*car);
    EXPECT_EQ(4u, car->GetWheels().size());
    EXPECT_FALSE(car->GetShadow());
    EXPECT_FLOAT_EQ(2.0f, car->GetRadius());
    EXPECT_TRUE(car->IsTraffic());
    EXPECT_TRUE(car->IsEnabled());
}

// The answer depends on whether the two directions agree, not on which direction they are.
// Oncoming traffic gets 79 x 0.2 = 15.8.
TEST_F(TrafficDriverTest, TheSpeedForADirectionIsTheScaledTrafficSpeed)
{
    EXPECT_NEAR(79.0f, TrafficDriver::GetSpeedForDirection(kForwards, kForwards), 1e-4f);
    EXPECT_NEAR(79.0f, TrafficDriver::GetSpeedForDirection(kBackwards, kBackwards), 1e-4f);
    EXPECT_NEAR(15.8f, TrafficDriver::GetSpeedForDirection(kForwards, kBackwards), 1e-4f);
    EXPECT_NEAR(15.8f, TrafficDriver::GetSpeedForDirection(kBackwards, kForwards), 1e-4f);
}

TEST_F(TrafficDriverTest, ASpawnedCarStandsOnItsCoordinateShownKinematicAndDriving)
{
    const CarPtr car = Spawned(100.0f, 2.0f, kForwards);
    EXPECT_EQ(TrafficDriver::Driving, car->GetState());
    EXPECT_TRUE(car->GetActor()->IsEnabled());
    EXPECT_TRUE(car->GetRigidBody()->IsKinematic());
    EXPECT_FLOAT_EQ(100.0f, car->GetPathDistance());
    EXPECT_FLOAT_EQ(2.0f, car->GetOffset());
    EXPECT_FLOAT_EQ(2.0f, car->GetLateralOffset());
    EXPECT_FLOAT_EQ(2.0f, car->GetTargetLateralOffset());
    const Vector3 road =
        rig.MainPath()->GetSplinePointInfo(track::TrackSplineCoordinate(100.0f, 2.0f)).position;
    const Vector3 at = Position(car);
    EXPECT_NEAR(road.getX(), at.getX(), 1e-4f);
    // Spawning lifts the body 0.35 above the road, less than the 0.5 it has after a Move.
    EXPECT_NEAR(road.getY() + 0.35f, at.getY(), 1e-4f);
    EXPECT_NEAR(road.getZ(), at.getZ(), 1e-4f);
    // The swept test starts where the car now stands.
    EXPECT_NEAR(at.getX(), car->GetRigidBody()->GetStepStartTransform().getTranslation().getX(), 1e-4f);
    // One of the piece's forward lanes.
    ASSERT_TRUE(car->GetLane());
    const track::TrackSplineComponent& spline = *car->GetTrackPositionComponent()->currentPathNode->parentSpline;
    EXPECT_NE(spline.forwardTrafficLanes.end(),
              std::find(spline.forwardTrafficLanes.begin(), spline.forwardTrafficLanes.end(), car->GetLane()));
}

// One lane speed of 79 km/h gives two different speeds. The path distance advances by 79 / 3.6 x
// 0.033 = 0.7242 m, while the body's velocity is 79 x 0.25 = 19.75. Taking the distance from the
// body's velocity would give 0.6518 m and miss the expected value.
TEST_F(TrafficDriverTest, OneStepAt79KmhMovesTheCarAlongItsDirection)
{
    struct Case {
        const char* name;
        CarDirection direction;
        float distance;
    };
    const Case cases[] = {
        {"along the road", kForwards, 100.7242f},
        {"against the road", kBackwards, 99.2758f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CarPtr car = Spawned(100.0f, 2.0f, c.direction);
        car->Move(qx::Timestep(kStepMs));
        EXPECT_NEAR(c.distance, car->GetPathDistance(), 1e-3f);
        EXPECT_NEAR(19.75f, length(car->GetRigidBody()->GetLinearVelocity()), 1e-3f);
        // The car moves nose first whichever way it drives.
        EXPECT_NEAR(19.75f, car->GetSpeed(), 0.05f);
        EXPECT_NEAR(19.75f / 0.79f, car->GetScaledSpeed(), 0.1f);
        // Raised by the rest height, not the spawn height.
        const Vector3 road = rig.MainPath()
                                 ->GetSplinePointInfo(track::TrackSplineCoordinate(car->GetPathDistance(), 2.0f))
                                 .position;
        EXPECT_NEAR(road.getY() + 0.5f, Position(car).getY(), 1e-4f);
        // Every wheel turned by the step's distance, backwards for direction 2.
        const float d = c.direction == kForwards ? 0.7242f : -0.7242f;
        // Dividing by 0.6366 x 0.3 = 0.19099 gives a turn of 3.792 for 0.7242 m, and -3.792
        // against the road.
        for (const TrafficDriver::WheelPtr& wheel : car->GetWheels())
            EXPECT_NEAR(d / (0.6366197723675814 * 0.3), wheel->GetAccumulated(), 1e-3f);
    }
}

TEST_F(TrafficDriverTest, TheOrientationKeepsItsUnnormalisedBias)
{
    const CarPtr car = Spawned(100.0f, 0.0f, kForwards);
    car->Move(qx::Timestep(kStepMs));
    const track::TrackSplinePointInfo info = car->GetTrackPositionComponent()->pointInfo;
    // The third column of the body's rotation follows -T + (0.02, 0.02,
    // -0.02) as a quaternion of that matrix gives it back.
    const Vector3 z = car->GetRigidBody()->GetWorldTransform().getCol(2).getXYZ();
    const Vector3 expected = normalize(-info.tangent + Vector3(0.02f, 0.02f, -0.02f));
    EXPECT_NEAR(expected.getX(), normalize(z).getX(), 0.02f);
    EXPECT_NEAR(expected.getZ(), normalize(z).getZ(), 0.02f);
    // The z axis points to the tail, so a positive y here means that the nose dips. On a level
    // road the tangent has no y, so a lost bias would leave 0 and fail this check.
    EXPECT_GT(z.getY(), 0.0f);
}

TEST_F(TrafficDriverTest, AtTheEndOfTheLoopTheCarWrapsWithoutAJump)
{
    const float pathLength = rig.PathLength();
    // Two steps of 0.7242 m from 0.3 m short of the end reach 1.1484 m of the next loop, under the
    // 2.0 bound.
    const CarPtr car = Spawned(pathLength - 0.3f, 2.0f, kForwards);
    car->Move(qx::Timestep(kStepMs));
    const Vector3 before = Position(car);
    car->Move(qx::Timestep(kStepMs));
    EXPECT_LT(car->GetPathDistance(), 2.0f);
    EXPECT_GE(car->GetPathDistance(), 0.0f);
    EXPECT_LT(length(Position(car) - before), 1.0f);

    const CarPtr back = Spawned(0.3f, -2.0f, kBackwards);
    back->Move(qx::Timestep(kStepMs));
    // Driving backwards takes the distance to 0.3 - 0.7242 = -0.4242, and one path length is added
    // to bring it back into range.
    EXPECT_NEAR(pathLength + 0.3f - 0.7242f, back->GetPathDistance(), 1e-2f);
}

TEST_F(TrafficDriverTest, BrakingSoundsTheHornOnceOnEntryAndSlowsAt22Point5KmhPerSecond)
{
    const CarPtr car = Spawned(100.0f, 2.0f, kForwards);
    car->StateTransition(TrafficDriver::Braking);
    const boost::shared_ptr<sound::Sound> horn = car->GetHorn();
    ASSERT_TRUE(horn);
    EXPECT_EQ(qx::String(L"effects/traffic/horn"), horn->GetEventID());
    EXPECT_FLOAT_EQ(0.0f, car->GetTargetSpeed());
    EXPECT_FLOAT_EQ(22.5f, car->GetSpeedChangeRate());
    // Asking for the state the car is already in is no new entry, so the horn object stays the
    // same. No Update runs in this test, since one would release a horn that is not playing.
    car->StateTransition(TrafficDriver::Braking);
    EXPECT_EQ(horn, car->GetHorn());

    car->Move(qx::Timestep(kStepMs));
    EXPECT_NEAR(79.0f - 22.5f * 0.033f, car->GetLaneSpeed(), 1e-4f);

    car->StateTransition(TrafficDriver::Driving);
    car->StateTransition(TrafficDriver::Braking);
    ASSERT_TRUE(car->GetHorn());
    // The local pointer still holds the first horn, so a new one cannot reuse its address and the
    // two can be told apart.
    EXPECT_NE(horn, car->GetHorn());
}

// Going back to Driving leaves the brake input on until Update runs the controller again. Ten
// braking moves take the lane speed from 79 to 79 - 7.425 = 71.575. The move right after the
// change to Driving still brakes, to 70.8325. Once the throttle is set, a move adds 12.5 x 0.033 =
// 0.4125 and gives 71.245.
TEST_F(TrafficDriverTest, BackInDrivingTheCarRegainsSpeedOnlyOnceItsControllerHasRun)
{
    const CarPtr car = Spawned(100.0f, 2.0f, kForwards);
    car->Update(qx::Timestep(kStepMs));
    car->StateTransition(TrafficDriver::Braking);
    car->Update(qx::Timestep(kStepMs));  // brake on
    for (int i = 0; i < 10; ++i)
        car->Move(qx::Timestep(kStepMs));
    const float slowed = car->GetLaneSpeed();
    EXPECT_NEAR(79.0f - 10.0f * 22.5f * 0.033f, slowed, 1e-3f);

    car->StateTransition(TrafficDriver::Driving);
    car->Move(qx::Timestep(kStepMs));
    EXPECT_NEAR(slowed - 22.5f * 0.033f, car->GetLaneSpeed(), 1e-3f);

    car->Update(qx::Timestep(kStepMs));  // the controller sees Driving: throttle
    car->Move(qx::Timestep(kStepMs));
    EXPECT_NEAR(79.0f, car->GetTargetSpeed(), 1e-4f);
    EXPECT_FLOAT_EQ(12.5f, car->GetSpeedChangeRate());
    EXPECT_NEAR(slowed - 22.5f * 0.033f + 12.5f * 0.033f, car->GetLaneSpeed(), 1e-3f);
}

TEST_F(TrafficDriverTest, OnlyAMovingBodyCrashesTheCarAndOnlyOnce)
{
    struct Case {
        const char* name;
        float mass;
        bool kinematic;
        bool crashes;
    };
    const Case cases[] = {
        {"a wall (static)", 0.0f, false, false},
        {"a kinematic traffic car", 600.0f, true, false},
        {"a dynamic car", 1000.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CarPtr car = Spawned(100.0f, 2.0f, kForwards);
        car->Move(qx::Timestep(kStepMs));
        // Placed far from the car, so the direct OnCollision call is what reports the hit, not a
        // real contact.
        Hitter other(rig, Vector3(500.0f, 0.0f, 500.0f), c.mass, c.kinematic);
        car->OnCollision(other.body);
        if (!c.crashes) {
            EXPECT_EQ(TrafficDriver::Driving, car->GetState());
            EXPECT_TRUE(car->GetRigidBody()->IsKinematic());
            continue;
        }
        EXPECT_EQ(TrafficDriver::Crashed, car->GetState());
        EXPECT_FALSE(car->GetRigidBody()->IsKinematic());
        EXPECT_EQ(63, car->GetRigidBody()->GetCollisionMask());
        EXPECT_FLOAT_EQ(0.4f, car->GetRigidBody()->GetBody()->getLinearDamping());
        EXPECT_FLOAT_EQ(0.0f, car->GetRigidBody()->GetBody()->getAngularDamping());
        // The dynamic body starts with the lane speed x 0.25 along its heading.
        EXPECT_NEAR(19.75f, length(car->GetRigidBody()->GetLinearVelocity()), 1e-3f);
        // A second hit changes nothing; retiring makes it kinematic again.
        car->OnCollision(other.body);
        EXPECT_EQ(TrafficDriver::Crashed, car->GetState());
        car->StateTransition(TrafficDriver::Retiring);
        // The crash freed the body and opened its mask to 63. Retiring takes both back and also
        // hides the actor.
        EXPECT_TRUE(car->GetRigidBody()->IsKinematic());
        EXPECT_EQ(6, car->GetRigidBody()->GetCollisionMask());
        EXPECT_FALSE(car->GetActor()->IsEnabled());
    }
}

TEST_F(TrafficDriverTest, AHitInsideThePhysicsStepCrashesTheCarAndItsCallbackGoesSafely)
{
    const CarPtr car = Spawned(100.0f, 0.0f, kForwards);
    car->Move(qx::Timestep(kStepMs));
    // A dynamic car dropped onto the traffic car: the contact arrives from
    // the physics library's own contact processing.
    Hitter other(rig, Position(car) + Vector3(0.0f, 0.5f, 0.0f), 1000.0f, false);
    // The contact need not arrive in the first step, so up to five are tried, ending at the crash.
    // The hitter's centre is 0.5 above the car's and its box reaches 1 down, so the two overlap
    // from the start.
    for (int i = 0; i < 5 && car->GetState() != TrafficDriver::Crashed; ++i)
        rig.World().StepSimulation(0.033f);
    ASSERT_EQ(TrafficDriver::Crashed, car->GetState());
    // The wider filter waits until the car's next move, outside the contact
    // processing; later steps see no callback.
    car->Move(qx::Timestep(kStepMs));
    EXPECT_EQ(63, car->GetRigidBody()->GetCollisionMask());
    for (int i = 0; i < 5; ++i) {
        rig.World().StepSimulation(0.033f);
        car->Move(qx::Timestep(kStepMs));
    }
    EXPECT_EQ(TrafficDriver::Crashed, car->GetState());
}

TEST_F(TrafficDriverTest, ACarTippedPastTheLimitGetsNoTyreImpulse)
{
    struct Case {
        const char* name;
        float rollRadians;
        bool impulse;
    };
    const Case cases[] = {
        {"upright", 0.0f, true},
        {"tipped 30 degrees", 0.5236f, true},
        {"tipped 45 degrees", 0.7854f, false},
        {"on its roof", 3.1416f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CarPtr car = Spawned(100.0f, 0.0f, kForwards);
        car->Move(qx::Timestep(kStepMs));
        Hitter other(rig, Vector3(500.0f, 0.0f, 500.0f), 1000.0f, false);
        car->OnCollision(other.body);
        ASSERT_EQ(TrafficDriver::Crashed, car->GetState());
        physics::RigidBodyComponent& body = *car->GetRigidBody();
        // The roll stands on the left and so is applied after the yaw. The yaw of 0.3 therefore
        // leaves the tilt as it is, and the tilt equals rollRadians. The limit lies between the 30
        // degrees that still pass and the 45 that do not.
        body.SetRotation(Quat::rotationZ(c.rollRadians) * Quat::rotationY(0.3f));
        // Sliding sideways, so a tyre would pull.
        body.SetLinearVelocity(Vector3(5.0f, 0.0f, 5.0f));
        body.SetAngularVelocity(Vector3(0.0f));
        car->ApplyTyreImpulse();
        const Vector3 v = body.GetLinearVelocity();
        // An impulse can show as a change in velocity along the ground or as spin. Spin was
        // cleared before the call, so what is found now came from the impulse.
        const bool changed = std::fabs(v.getX() - 5.0f) > 1e-3f || std::fabs(v.getZ() - 5.0f) > 1e-3f ||
                             length(body.GetAngularVelocity()) > 1e-3f;
        EXPECT_EQ(c.impulse, changed);
    }
}

TEST_F(TrafficDriverTest, ASlowCarGetsNoTyreImpulseAndTheFrontOnePullsWithItsBias)
{
    const CarPtr car = Spawned(100.0f, 0.0f, kForwards);
    car->Move(qx::Timestep(kStepMs));
    Hitter other(rig, Vector3(500.0f, 0.0f, 500.0f), 1000.0f, false);
    car->OnCollision(other.body);
    physics::RigidBodyComponent& body = *car->GetRigidBody();
    const Vectormath::Aos::Matrix4 pose = body.GetWorldTransform();
    const Vector3 z = pose.getCol(2).getXYZ();
    const Vector3 n(0.0f, 1.0f, 0.0f);
    // The heading is -z with its part along the ground normal taken out, then brought to unit
    // length. The body's bias gives z a vertical part, which would otherwise point the heading out
    // of the road plane.
    const Vector3 h = normalize(-z + dot(z, n) * n);

    body.SetLinearVelocity(Vector3(0.0f));
    body.SetAngularVelocity(Vector3(0.0f));
    // At rest the result is exactly zero even with a bias of 10. The point -1.8 x z lies ahead of
    // the centre, as z points to the tail, so this is the front tyre.
    EXPECT_EQ(0.0f, length(car->CalculateTyreImpulse(h, n, -1.8f * z, 10.0f)));

    // Rolling straight ahead: the rear tyre has no slip, the front one
    // still pulls with the full 10 degrees of bias (k = 1: 290 along x).
    body.SetLinearVelocity(h * 10.0f);
    EXPECT_NEAR(0.0f, length(car->CalculateTyreImpulse(h, n, 1.8f * z, 0.0f)), 1.0f);
    EXPECT_NEAR(290.0f, length(car->CalculateTyreImpulse(h, n, -1.8f * z, 10.0f)), 1.0f);
}

// A gap of 1.9 is inside a radius of 2, while a gap of exactly 2 is not, which is also why radius
// 0 never overlaps. The radius passed in is the one that counts: adding the car's own 2 would make
// 102 overlap. The wrap matters at the seam of the loop, where two neighbouring cars can have
// distances almost a whole path length apart.
TEST_F(TrafficDriverTest, OverlapIsTestedWithinTheRadiusAlongAndAcrossAfterOneWrap)
{
    const CarPtr car = Spawned(100.0f, 2.0f, kForwards);
    const float pathLength = rig.PathLength();
    struct Case {
        const char* name;
        float distance;
        float offset;
        float radius;
        bool overlaps;
    };
    const Case cases[] = {
        {"same place", 100.0f, 2.0f, 2.0f, true},
        {"just inside along", 101.9f, 2.0f, 2.0f, true},
        {"exactly the radius along", 102.0f, 2.0f, 2.0f, false},
        {"across the radius", 100.0f, -0.5f, 2.0f, false},
        {"radius 0 never overlaps", 100.0f, 2.0f, 0.0f, false},
        {"one loop on, brought back", 100.0f + pathLength, 2.0f, 2.0f, true},
        {"one loop back, brought forward", 100.0f - pathLength, 2.0f, 2.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.overlaps, car->IsCollidingWithCar(c.distance, c.offset, c.radius));
    }
}

TEST_F(TrafficDriverTest, ARandomLaneComesFromTheListAndAnEmptyListLeavesNone)
{
    const CarPtr car = rig.MakeCar();
    TrafficDriver::LaneList lanes;
    TrafficDriver::LanePtr lane;
    EXPECT_FALSE(car->GetRandomTrafficLane(lanes, lane));
    EXPECT_FALSE(lane);
    std::vector<ActorPtr> actors;
    for (int i = 0; i < 3; ++i) {
        actors.push_back(NamedActor(L"lane" + std::to_wstring(i)));
        lanes.push_back(Add<track::TrafficLaneComponent>(actors.back()));
    }
    bool seen[3] = {false, false, false};
    // If the draw is even, 60 tries miss a given lane with odds of (2/3)^60, about 3 in 100
    // billion, so a failure points to an index that is not drawn.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(car->GetRandomTrafficLane(lanes, lane));
        const auto found = std::find(lanes.begin(), lanes.end(), lane);
        ASSERT_NE(lanes.end(), found);
        seen[found - lanes.begin()] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    lanes.clear();
    // The lane variable still holds the last draw, so the check after this call shows that failure
    // clears it instead of leaving a stale lane.
    EXPECT_FALSE(car->GetRandomTrafficLane(lanes, lane));
    EXPECT_FALSE(lane);
}

TEST_F(TrafficDriverTest, ACarWithoutWheelsMovesAndDisablingHidesIt)
{
    CarShape bare;
    bare.wheels = 0;
    const CarPtr car = Spawned(50.0f, 2.0f, kForwards, bare);
    EXPECT_TRUE(car->GetWheels().empty());
    car->Move(qx::Timestep(kStepMs));
    EXPECT_NEAR(50.7242f, car->GetPathDistance(), 1e-3f);

    car->SetEnabled(false);
    EXPECT_FALSE(car->IsEnabled());
    EXPECT_FALSE(car->GetActor()->IsEnabled());
    EXPECT_EQ(TrafficDriver::Driving, car->GetState());
    // Enabling the car again does not show its actor. A hidden car can also still be in Driving,
    // so neither the state nor this flag tells whether it is visible.
    car->SetEnabled(true);
    EXPECT_FALSE(car->GetActor()->IsEnabled());
}

TEST_F(TrafficDriverTest, MovingAlongTheSplineShiftsTheCoordinateAndARetiringCarGoesIdleOnItsMove)
{
    const CarPtr car = Spawned(50.0f, 2.0f, kForwards);
    car->MoveAlongSpline(20.0f);
    EXPECT_FLOAT_EQ(70.0f, car->GetPathDistance());
    EXPECT_FLOAT_EQ(2.0f, car->GetOffset());
    // Retiring lasts until the next Move, which turns it into Idle without advancing the car, so
    // the distance stays at 70.
    car->StateTransition(TrafficDriver::Retiring);
    car->Move(qx::Timestep(kStepMs));
    EXPECT_EQ(TrafficDriver::Idle, car->GetState());
    EXPECT_FLOAT_EQ(70.0f, car->GetPathDistance());
}

TEST_F(TrafficDriverTest, AHornThatHasStoppedIsReleasedAtTheNextUpdate)
{
    const CarPtr car = Spawned(100.0f, 2.0f, kForwards);
    car->StateTransition(TrafficDriver::Braking);
    ASSERT_TRUE(car->GetHorn());
    // No sound system here: the horn is never playing.
    ASSERT_FALSE(car->GetHorn()->IsPlaying());
    // The horn is let go because it is not playing, not because braking has ended: no change of
    // state is asked for here.
    car->Update(qx::Timestep(kStepMs));
    EXPECT_FALSE(car->GetHorn());
}

TEST_F(TrafficDriverTest, ACarEasesOntoItsLaneAt6MetresPerSecondAndKeepsToLanesPieceAfterPiece)
{
    struct Case {
        const char* name;
        CarDirection direction;
        float spawnOffset;
        float sign;
    };
    // Both spawn offsets lie 0.3 short of the nearest lane, more than one easing step of 6 x 0.033
    // = 0.198. The step is therefore taken in full, and 1.7 becomes 1.898.
    const Case cases[] = {{"forward lanes", kForwards, 1.7f, 1.0f}, {"reverse lanes", kBackwards, -1.7f, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CarPtr car = Spawned(100.0f, c.spawnOffset, c.direction);
        ASSERT_TRUE(car->GetLane());
        car->Move(qx::Timestep(kStepMs));
        const float target = car->GetTargetLateralOffset();
        EXPECT_TRUE(std::fabs(target - 2.0f * c.sign) < 1e-3f || std::fabs(target - 5.0f * c.sign) < 1e-3f) << target;
        // The first move eased by 6 m/s x 33 ms towards the lane (the target
        // was still the spawn offset then), the next one too.
        car->Move(qx::Timestep(kStepMs));
        EXPECT_NEAR(c.spawnOffset + c.sign * 0.198f, car->GetLateralOffset(), 1e-3f);
        // Round the whole oval: every piece hands on to a lane on the same side.
        for (int i = 0; i < 450; ++i) {
            car->Move(qx::Timestep(kStepMs));
            ASSERT_TRUE(car->GetLane());
            // Multiplying by the sign makes reverse lanes positive too, so 1.9 lets the lanes at 2
            // and 5 pass and fails one on the other side. At 0.7242 m a move, the 450 moves cover
            // about 326 m.
            ASSERT_GT(car->GetTargetLateralOffset() * c.sign, 1.9f);
        }
    }
}

}  // namespace
}  // namespace traffic
}  // namespace zarn
