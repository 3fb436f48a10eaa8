/*
 * Checks the step that slows time around a wrecked car and films it from the road. Activation does
 * most of the work: it triggers a flash, puts the target car or, for an outro, the whole race into
 * a new state, thins out the traffic in an outro, starts the crash and places the camera. Fixed
 * steps then set the race speed along a ramp, and the end returns it to full. The outro flag, the
 * car's velocity and its last collision must therefore be in place before the state is activated.
 */
#include "zarn/event/state/ExplodeCarCinematicComponent.h"

#include <gtest/gtest.h>

#include "CinematicRaceRig.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "zarn/cameras/CameraControllerState.h"
#include "zarn/cameras/TrackPositionCameraController.h"
#include "zarn/physics/CollisionEventDispatcher.h"
#include "zarn/traffic/TrafficDriver.h"

namespace zarn {
namespace event {
namespace state {
namespace {

using cinematictest::CarPtr;
using cinematictest::ChaseRig;
using Vectormath::Aos::Vector3;
namespace cs = qx::componentsold;

class Explosion : public ::testing::Test {
protected:
    Explosion() { chase.rig.state->SetTarget(kCinematicTargetRacer); }

    // The outro flag is set before activation, which picks the trigger time from it. The returned
    // pointer does not own the step.
    ExplodeCarCinematicComponent* Add(bool outro)
    {
        ExplodeCarCinematicComponent* explode = chase.rig.Add(new ExplodeCarCinematicComponent());
        explode->SetIsOutro(outro);
        return explode;
    }

    // A traffic car on an actor with a body, as the manager holds them.
    boost::shared_ptr<traffic::TrafficDriver> Traffic(const wchar_t* name)
    {
        boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(name);
        actor->AddComponent(cs::transforms::TransformComponent::Create());
        actor->AddComponent(physics::RigidBodyComponent::Create());
        boost::shared_ptr<traffic::TrafficDriver> car = boost::make_shared<traffic::TrafficDriver>();
        car->SetVehicleActor(actor);
        car->SetEnabled(true);
        chase.rig.cinematic.traffic.push_back(car);
        return car;
    }

    // The racer's last damaging collision was with this car.
    void Hit(const boost::shared_ptr<traffic::TrafficDriver>& other)
    {
        physics::CollisionInfo info;
        // The racer's body is one side and the traffic car's the other; an outro later uses this
        // collision to find the car to spare.
        info.bodyA = chase.racer->GetRigidBody();
        info.bodyB = other->GetRigidBody();
        cinematictest::HealthOf(chase.racer).ApplyDamage(1.0f, info, true);
    }

    ChaseRig chase;
};

TEST(ExplodeCarCinematicTimeScale, RampsFromAFifthToFullSpeedOverTheFirstHalfSecond)
{
    struct Case {
        float seconds;
        float scale;
    };
    // Until 0.2 s the scale holds at 0.2, then it climbs by 0.8 over 0.28 s, about 2.857 per
    // second. At 0.34 s that gives 0.2 + 0.14 x 2.857 = 0.6, and from 0.48 s it stays at 1.
    const Case cases[] = {{0.0f, 0.2f}, {0.1f, 0.2f}, {0.2f, 0.2f},  {0.34f, 0.6f},
                          {0.48f, 1.0f}, {0.6f, 1.0f}, {10.0f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(c.scale, ExplodeCarCinematicComponent::TimeScaleAt(c.seconds), 1e-5f) << c.seconds << " s";
}

TEST_F(Explosion, EachFixedStepSetsTheRampsScaleAndTheEndPutsTheRaceBackToFullSpeed)
{
    ExplodeCarCinematicComponent* explode = Add(false);
    explode->SetTriggerTime(0.3f);
    chase.rig.state->Activate();
    // 0.1 s steps: 0.2, 0.2, then 0.2 + 0.1 x 2.857.
    for (int i = 0; i < 3; ++i)
        chase.rig.state->FixedUpdate(qx::Timestep(100));
    ASSERT_EQ(3u, chase.rig.cinematic.speeds.size());
    EXPECT_FLOAT_EQ(0.2f, chase.rig.cinematic.speeds[0]);
    EXPECT_FLOAT_EQ(0.2f, chase.rig.cinematic.speeds[1]);
    EXPECT_NEAR(0.4857143f, chase.rig.cinematic.speeds[2], 1e-5f);
    // The fourth step brings the clock to 0.4 s, past the 0.3 s trigger. The ramp stands at only
    // about 0.77 there, so full speed has to be set explicitly when the state ends.
    chase.rig.state->FixedUpdate(qx::Timestep(100));
    EXPECT_TRUE(explode->IsFinished()) << "past its 0.3 s trigger, before the ramp ends";
    chase.rig.state->FrameUpdate(qx::Timestep(0));
    EXPECT_EQ(1, chase.rig.completes);
    chase.rig.state->Deactivate();
    EXPECT_EQ(1.0f, chase.rig.cinematic.speeds.back()) << "the race does not go on slowed";
    ASSERT_FALSE(chase.rig.cinematic.spawning.empty());
    EXPECT_TRUE(chase.rig.cinematic.spawning.back());
}

TEST_F(Explosion, ANonOutroExplosionChangesOnlyTheTargetCar)
{
    Add(false);
    boost::shared_ptr<traffic::TrafficDriver> traffic = Traffic(L"traffic");
    Hit(traffic);
    chase.rig.state->Activate();
    EXPECT_EQ((std::vector<float>{ExplodeCarCinematicComponent::kFlashSeconds}), chase.flashes);
    EXPECT_TRUE(chase.recorder.driverStates.empty()) << "the other cars race on";
    ASSERT_EQ(1u, chase.rig.cinematic.carStates.size());
    EXPECT_EQ(chase.racer.get(), chase.rig.cinematic.carStates[0].car);
    EXPECT_EQ(0x58A, chase.rig.cinematic.carStates[0].mods);
    EXPECT_TRUE(traffic->IsEnabled());
    // Without the outro flag the trigger stays at its default; an outro gets kOutroTriggerSeconds
    // at activation instead.
    EXPECT_TRUE(chase.rig.state->GetCinematicComponents()[0]->GetDurationSecs() == 1.0f)
        << "the timed callback's own second";
}

TEST_F(Explosion, AnOutroExplosionStopsTheRaceAndKeepsOnlyTheTrafficCarLastHit)
{
    Add(true);
    boost::shared_ptr<traffic::TrafficDriver> first = Traffic(L"first");
    // The car hit is the middle one of three, so keeping simply the first or the last car would
    // fail.
    boost::shared_ptr<traffic::TrafficDriver> hit = Traffic(L"hit");
    boost::shared_ptr<traffic::TrafficDriver> last = Traffic(L"last");
    Hit(hit);
    chase.rig.state->Activate();
    // An outro sets the state of the whole race in one call, which is why no single car's state is
    // set as well.
    ASSERT_EQ(1u, chase.recorder.driverStates.size());
    EXPECT_EQ(0x58A, chase.recorder.driverStates[0].local);
    EXPECT_EQ(0x58A, chase.recorder.driverStates[0].others);
    EXPECT_EQ(3, chase.recorder.driverStates[0].traffic);
    EXPECT_TRUE(chase.rig.cinematic.carStates.empty());
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_TRUE(hit->IsEnabled());
    EXPECT_FALSE(last->IsEnabled());
    EXPECT_FLOAT_EQ(ExplodeCarCinematicComponent::kOutroTriggerSeconds,
                    chase.rig.state->GetCinematicComponents()[0]->GetDurationSecs());
}

TEST_F(Explosion, AnOutroExplosionThatHitNoTrafficLeavesNoneOnTheRoad)
{
    Add(true);
    boost::shared_ptr<traffic::TrafficDriver> first = Traffic(L"first");
    boost::shared_ptr<traffic::TrafficDriver> second = Traffic(L"second");
    chase.rig.state->Activate();
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_FALSE(second->IsEnabled());
}

TEST_F(Explosion, TheWreckIsNotPutBackOnItsWheelsAndItsCrashRuns)
{
    // Both flags are on at first; activation has to clear the reset flag and leave the damage
    // flag, so the mask cannot simply be overwritten with 0.
    chase.racer->SetFlipResponse(car::RaycastDriver::FlipDamage | car::RaycastDriver::FlipResetAllowed);
    ExplodeCarCinematicComponent* explode = Add(false);
    chase.rig.state->Activate();
    EXPECT_EQ(static_cast<uint32_t>(car::RaycastDriver::FlipDamage), chase.racer->GetFlipResponse());
    EXPECT_TRUE(explode->GetCrashManager().IsRunning());
}

// Where the road camera starts for a car moving along the path, against
// it, or standing still.
struct CameraCase {
    const char* name;
    float velocityZ;
    float distance;
    float alongSpeed;
};

// Explosion already derives from the test base class, so the parameter comes in through the
// interface; TestWithParam would bring in a second copy of that base.
class ExplosionCamera : public Explosion, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(ExplosionCamera, StandsFiftyMetresAheadInTheDirectionOfTravelAndFourAside)
{
    const CameraCase& c = GetParam();
    chase.racer->SetCarVelocity(Vector3(0.0f, 0.0f, c.velocityZ));
    ExplodeCarCinematicComponent* explode = Add(false);
    chase.rig.state->Activate();
    const boost::shared_ptr<cameras::TrackPositionCameraController>& camera = explode->GetRoadCamera();
    ASSERT_TRUE(camera);
    // The car is at 100. When it travels forwards the camera starts at 100 + 50 = 150 and drifts
    // at -10; backwards it starts at 100 - 50 = 50 and drifts at +10, so either way it moves back
    // towards that point. At rest there is no direction, hence no lead and no drift.
    EXPECT_FLOAT_EQ(c.distance, camera->coordinate.distance);
    EXPECT_FLOAT_EQ(-4.0f, camera->coordinate.offset);
    EXPECT_FLOAT_EQ(c.alongSpeed, camera->alongSpeed);
    EXPECT_FLOAT_EQ(0.1f, camera->lateralSpeed);
    EXPECT_FLOAT_EQ(0.5f, camera->heightAboveTrack);
    EXPECT_TRUE(camera->zoomByDistance);
    EXPECT_TRUE(camera->avoidCars);
    ASSERT_TRUE(chase.recorder.cameras->GetActiveState());
    EXPECT_EQ(camera, chase.recorder.cameras->GetActiveState()->GetController()) << "snapped to";
}

const CameraCase kCameraCases[] = {
    {"Forwards", 20.0f, 150.0f, -10.0f},
    {"Backwards", -20.0f, 50.0f, 10.0f},
    {"AtRest", 0.0f, 100.0f, 0.0f},
};

INSTANTIATE_TEST_SUITE_P(Travel, ExplosionCamera, ::testing::ValuesIn(kCameraCases),
                         [](const ::testing::TestParamInfo<CameraCase>& param) { return std::string(param.param.name); });

TEST(ExplodeCarCinematicComponentTest, ReadsItsTriggerAndWhetherItIsAnOutro)
{
    qx::serialization::Database db;
    qx::serialization::Object record = db.CreateObject();
    record.Set<float>(L"TriggerTime", 0.75f);
    record.Set<bool>(L"IsOutro", true);
    ExplodeCarCinematicComponent explode;
    cinematictest::NoLookup lookup;
    explode.LoadData(lookup, record);
    EXPECT_FLOAT_EQ(0.75f, explode.GetDurationSecs());
    EXPECT_TRUE(explode.IsOutro());

    ExplodeCarCinematicComponent bare;
    bare.LoadData(lookup, db.CreateObject());
    // Fields missing from the data load as 0 and false, so the trigger is 0 here and not the one
    // second that a step made in code starts with.
    EXPECT_EQ(0.0f, bare.GetDurationSecs());
    EXPECT_FALSE(bare.IsOutro());
    EXPECT_TRUE(ExplodeCarCinematicComponent::Type()->IsOfType(FixedUpdateTimedCallbackComponent::Type()));
}

TEST(ExplodeCarCinematicComponentTest, WithoutATargetCarOnlyTheClocksRun)
{
    cinematictest::StateRig rig;
    rig.state->SetTarget(kCinematicTargetOwn);
    ExplodeCarCinematicComponent* explode = rig.Add(new ExplodeCarCinematicComponent());
    rig.state->Activate();
    EXPECT_FALSE(explode->GetRoadCamera());
    // Twelve steps of 100 ms make 1.2 s, past the default trigger of one second. The step finishes
    // on its clock alone, with no car or camera.
    rig.Run(12, 100);
    EXPECT_TRUE(explode->IsFinished());
    EXPECT_EQ(1, rig.completes);
}

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn
