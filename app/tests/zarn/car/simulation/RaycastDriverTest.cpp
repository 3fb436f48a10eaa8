/*
 * Checks how a driver takes over a car actor, drives its visibility, grip and gadget state from
 * its update, and keeps the car upright and inside the track. The first fixture uses a box car and
 * a bare track without height or pieces; the second loads a real oval, where one update finds the
 * car's place on the path before a test begins. In both the physics world stands still, so a body
 * moves only when a test or the driver places it. Flip handling is a timer: it runs while the car
 * lies on its roof on the track, and past a limit the response bits decide what happens.
 */
#include "zarn/car/simulation/RaycastDriver.h"

#include <gtest/gtest.h>

#include "CarRig.h"
#include "DriveHarness.h"
#include "DriverDoubles.h"
#include "NitroEffectDouble.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "zarn/car/control/Controller.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/ids/PowerUpID.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace cartest {
namespace {

using zarn::car::RaycastDriver;
namespace powerups = zarn::powerups;

// The box car on flat ground with a bonnet, a nitro effect and a driver
// that holds car and track. The rig's world is not stepped: the tests call
// the driver's update themselves.
struct RaycastDriverFixture : public ::testing::Test {
    RaycastDriverFixture()
        : trackActor(NamedActor(L"track", Vectormath::Aos::Vector3(0.0f))),
          track(Add<zarn::track::TrackComponent>(trackActor)),
          nitro(new RecordingNitroEffect()),
          driver(boost::make_shared<RaycastDriver>(L"player", false))
    {
        const ActorPtr car = rig.CarActor();
        // The actor takes the effect as a component, and the bare pointer is kept to read the
        // recorded calls.
        car->AddComponent(cs::component_ptr<cs::Component>(nitro));
        chassis = car->FindChild(L"Chassis");
        // The group serves as the actor's node, whose visibility Shown reads; the bonnet needs one
        // for the same reason.
        chassis->AddComponent(cs::m3g::GroupComponent::Create());
        bonnet = NamedActor(L"Bonnet", Vectormath::Aos::Vector3(0.0f));
        bonnet->AddComponent(cs::m3g::GroupComponent::Create());
        car->AddChild(bonnet);
        // Comes after the parts are added, because the driver looks up chassis, bonnet and nitro
        // effect when it takes the car.
        driver->SetVehicleActor(car);
        driver->SetTrackComponent(track);
    }

    bool Shown(const ActorPtr& actor) const { return actor->GetNodeComponent()->IsVisible(); }

    CarRig rig;
    ActorPtr trackActor;
    cs::component_ptr<zarn::track::TrackComponent> track;
    RecordingNitroEffect* nitro;
    ActorPtr chassis;
    ActorPtr bonnet;
    boost::shared_ptr<RaycastDriver> driver;
};

TEST_F(RaycastDriverFixture, TakingTheCarFindsItsPartsAndHearsItsBody)
{
    EXPECT_EQ(&rig.Car(), driver->GetCar().get());
    EXPECT_EQ(chassis, driver->GetChassis());
    EXPECT_EQ(bonnet, driver->GetBonnet());
    const cs::component_ptr<general::components::EventsComponent> events =
        On<general::components::EventsComponent>(rig.CarActor());
    ASSERT_EQ(1u, events->GetListeners().size());
    // Converting to the listener base can shift the address, so both pointers are compared as that
    // type.
    EXPECT_EQ(static_cast<qx::IEventListener*>(driver.get()), events->GetListeners().front());
}

TEST_F(RaycastDriverFixture, ANewDriverOwnsAGadgetManagerThatItsControllerGets)
{
    ASSERT_TRUE(driver->GetPowerUpManager());
    EXPECT_EQ(driver.get(), driver->GetPowerUpManager()->GetOwner());
    EXPECT_EQ(L"player", driver->GetName());
    EXPECT_FALSE(driver->IsCop());
    EXPECT_TRUE(RaycastDriver(L"cop", true).IsCop());

    // The driver hands its own gadget manager and car to the controller it makes, so car and
    // manager must be in place before this call.
    driver->CreateCutsceneControllerAndSetCurrent();
    EXPECT_EQ(driver->GetPowerUpManager(), driver->GetController()->GetPowerUpManager());
    EXPECT_EQ(rig.CarActor(), driver->GetController()->GetVehicle());
}

TEST_F(RaycastDriverFixture, TheBodysCollisionsAreAnsweredHandledAndNothingElse)
{
    struct Case {
        int id;
        bool handled;
    };
    const Case cases[] = {{1075, true}, {1076, true}, {1077, false}, {1001, false}};
    const cs::component_ptr<general::components::EventsComponent> events =
        On<general::components::EventsComponent>(rig.CarActor());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The driver is the one listener on this car, so the returned value is its own answer. An
        // unhandled id has to give false.
        EXPECT_EQ(c.handled, events->OnEvent(qx::Event(c.id)));
    }
}

// The car actor outlives its driver: the driver must no longer be called.
TEST_F(RaycastDriverFixture, ADestroyedDriverNoLongerListensToItsCar)
{
    driver.reset();
    const cs::component_ptr<general::components::EventsComponent> events =
        On<general::components::EventsComponent>(rig.CarActor());
    EXPECT_TRUE(events->GetListeners().empty());
}

TEST_F(RaycastDriverFixture, ShowingTwiceAllowsTheNitroEffectOnce)
{
    // A new driver is already visible, so this call does not reach the nitro effect; neither does
    // the repeated one at the end.
    driver->SetVisibility(true);
    driver->SetVisibility(false);
    driver->SetVisibility(true);
    driver->SetVisibility(true);

    EXPECT_EQ((std::vector<std::string>{"hide", "show"}), nitro->calls);
}

TEST_F(RaycastDriverFixture, VisibilityModesShowTheirPartOnlyWhileVisible)
{
    struct Case {
        const char* name;
        std::function<void(RaycastDriver&)> act;
        bool chassis;
        bool bonnet;
    };
    // Mode and visibility are kept apart: hiding the car in bonnet mode hides both parts, and
    // showing it again brings back the bonnet rather than the chassis.
    const Case cases[] = {
        {"bonnet mode", [](RaycastDriver& d) { d.SetVisibilityBonnet(); }, false, true},
        {"hidden", [](RaycastDriver& d) { d.SetVisibility(false); }, false, false},
        {"shown again", [](RaycastDriver& d) { d.SetVisibility(true); }, false, true},
        {"chassis mode", [](RaycastDriver& d) { d.SetVisibilityChassis(); }, true, false},
        {"neither", [](RaycastDriver& d) { d.SetVisibilityNone(); }, false, false},
    };
    // The cases run in order: each starts where the one before left off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(*driver);
        EXPECT_EQ(c.chassis, Shown(chassis));
        EXPECT_EQ(c.bonnet, Shown(bonnet));
    }
}

TEST_F(RaycastDriverFixture, GripAndTractionFollowTheInterpolator)
{
    struct Case {
        const char* name;
        float value;
        bool oilSlick;
        float grip;
        float traction;
    };
    // On an oil slick the traction follows the grip but does not fall below 0.5: a grip of 0.2
    // gives 0.5 and one of 0.7 gives 0.7. Without the slick the traction is 1 even at low grip.
    const Case cases[] = {
        {"oil slick, low grip", 0.2f, true, 0.2f, 0.5f},
        {"oil slick, grip coming back", 0.7f, true, 0.7f, 0.7f},
        {"no oil slick", 0.2f, false, 0.2f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zarn::car::GripInterpolator& grip = driver->GetGripInterpolator();
        // Equal ends hold the value still while the update moves the interpolator on by 33 ms.
        grip.start = grip.target = c.value;
        grip.elapsed = 0;
        grip.duration = 1000;
        driver->SetPowerUpEffectActive(powerups::OilSlick, c.oilSlick);

        driver->Update(qx::Timestep(33));

        EXPECT_FLOAT_EQ(c.grip, rig.Car().GetSidewaysGripScale());
        EXPECT_FLOAT_EQ(c.traction, rig.Car().GetTractionScale());
    }
}

// A track without pieces places nobody: the car is off the track.
TEST_F(RaycastDriverFixture, ACarInTheAirOffTheTrackIsNeverFlipped)
{
    // The component is added after the fixture handed over the car, so car and track are set again
    // for the driver to find it.
    rig.CarActor()->AddComponent(zarn::track::TrackPositionComponent::Create());
    driver->SetVehicleActor(rig.CarActor());
    driver->SetTrackComponent(track);
    driver->SetFlipResponse(RaycastDriver::FlipReset | RaycastDriver::FlipResetAllowed);
    rig.Body().SetTransform(Vectormath::Aos::Matrix4(Vectormath::Aos::Quat::rotationZ(3.14159265f),
                                                     Vectormath::Aos::Vector3(0.0f, 40.0f, 0.0f)));
    // 200 steps of 33 ms are 6.6 s, well past the 4 s after which a flipped car on the track is
    // righted. The body does not fall meanwhile, since the world is not stepped.
    for (int step = 0; step < 200; ++step)
        driver->Update(qx::Timestep(33));

    ASSERT_TRUE(driver->GetTrackPositionComponent());
    EXPECT_FALSE(driver->IsOnTrack());
    EXPECT_FALSE(rig.Car().IsOnGround());
    EXPECT_EQ(0.0f, driver->GetFlipTime());
    // Even 5 s more in one go must not count, because the flip timer does not run off the track.
    EXPECT_FALSE(driver->IsFlipped(qx::Timestep(5000)));
    EXPECT_LT(rig.Body().GetWorldTransform().getCol(1).getY(), -0.99f);
}

// A bare track has no height anywhere: the car keeps its own rather than
// dropping to y = 0 under a raised road.
TEST_F(RaycastDriverFixture, RightingWhereTheTrackHasNoHeightKeepsTheBodysHeight)
{
    rig.CarActor()->AddComponent(zarn::track::TrackPositionComponent::Create());
    driver->SetVehicleActor(rig.CarActor());
    driver->SetTrackComponent(track);
    zarn::track::TrackPositionComponent& position = *driver->GetTrackPositionComponent();
    // A track without pieces supplies no direction, so the test writes one: along -Z, the car's
    // own forward, which makes the expected rotation the identity.
    position.pointInfo.tangent = Vectormath::Aos::Vector3(0.0f, 0.0f, -1.0f);
    position.pointInfo.normal = Vectormath::Aos::Vector3(1.0f, 0.0f, 0.0f);
    rig.Body().SetTransform(Vectormath::Aos::Matrix4(Vectormath::Aos::Quat::rotationZ(3.14159265f),
                                                     Vectormath::Aos::Vector3(2.0f, 7.5f, -3.0f)));
    // A velocity in all three axes, so that the last check shows that righting stops the car.
    rig.Body().SetLinearVelocity(Vectormath::Aos::Vector3(1.0f, 2.0f, 3.0f));

    driver->resetOrientation();

    const Vectormath::Aos::Matrix4 pose = rig.Body().GetWorldTransform();
    // The body's own 7.5 stands in for the missing road height, and the chassis rest height is
    // added just as it is on a real road.
    EXPECT_NEAR(7.5f + rig.Car().GetChassisRestHeight(), pose.getTranslation().getY(), 1e-4f);
    EXPECT_NEAR(2.0f, pose.getTranslation().getX(), 1e-4f);
    // Upright and facing along the tangent (forward is -Z): the identity.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(c == r ? 1.0f : 0.0f, pose.getElem(c, r), 1e-4f) << c << "," << r;
    EXPECT_NEAR(0.0f, length(rig.Body().GetLinearVelocity()), 1e-6f);
}

TEST(GripInterpolatorTest, EasesFromStartToTargetAndStopsAtTheEnd)
{
    struct Case {
        const char* name;
        int type;
        int32_t advance;
        float value;
    };
    // The value is 0.2 + 0.8 * eased time. Ease in at a quarter squares it: 0.2 + 0.8 * 0.0625 =
    // 0.25. Ease out mirrors that: 0.2 + 0.8 * (1 - 0.5625) = 0.55. The cosine is already halfway
    // after a quarter of the time, and a time past the end is held at the target.
    const Case cases[] = {
        {"linear halfway", 0, 500, 0.6f},        {"smooth step halfway", 1, 500, 0.6f},
        {"ease in quarter", 2, 250, 0.25f},      {"ease out quarter", 4, 250, 0.55f},
        {"past the end", 0, 1500, 1.0f},         {"cosine a quarter in", 6, 250, 0.6f},
        {"unknown type is linear", 9, 500, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zarn::car::GripInterpolator grip;
        grip.type = c.type;
        grip.duration = 1000;
        grip.start = 0.2f;
        grip.target = 1.0f;
        EXPECT_NEAR(c.value, grip.Advance(c.advance), 1e-5f);
    }
    // An interpolator that was never set up stands for full grip and stays there when advanced.
    zarn::car::GripInterpolator idle;
    EXPECT_FLOAT_EQ(1.0f, idle.Advance(33));
}

TEST_F(RaycastDriverFixture, ADisabledDriverStepsNothing)
{
    // With a duration set, a step would move the elapsed time, so the 0 below shows that the
    // update did not run.
    driver->GetGripInterpolator().duration = 1000;
    driver->SetTimeSinceContact(2.0f);
    driver->SetEnabled(false);

    driver->Update(qx::Timestep(33));

    EXPECT_FALSE(driver->IsEnabled());
    // While disabled the body is in collision group 0; after the driver is enabled and updated
    // again it is back in group 2.
    EXPECT_EQ(0, rig.Body().GetCollisionGroup());
    EXPECT_EQ(0, driver->GetGripInterpolator().elapsed);
    EXPECT_FLOAT_EQ(2.0f, driver->GetTimeSinceContact());

    driver->SetEnabled(true);
    driver->Update(qx::Timestep(33));
    EXPECT_EQ(2, rig.Body().GetCollisionGroup());
    EXPECT_EQ(33, driver->GetGripInterpolator().elapsed);
    // Time since contact is kept in seconds while steps are in milliseconds: 2 s + 33 ms = 2.033
    // s.
    EXPECT_FLOAT_EQ(2.033f, driver->GetTimeSinceContact());
}

TEST_F(RaycastDriverFixture, AGadgetEffectCountsAsContact)
{
    driver->SetPowerUpEffectActive(powerups::EMP, true);
    driver->Update(qx::Timestep(33));
    // Without an active effect this step would have added 0.033 s.
    EXPECT_EQ(0.0f, driver->GetTimeSinceContact());
    EXPECT_TRUE(driver->IsAffectedByPowerUp(powerups::EMP));
    EXPECT_FALSE(driver->IsAffectedByPowerUp(powerups::Nitro));
    EXPECT_FALSE(driver->IsAffectedByPowerUp(7));
}

TEST_F(RaycastDriverFixture, ResetClearsGadgetsAndGripAndShowsTheCar)
{
    driver->SetVisibility(false);
    driver->SetPowerUpEffectActive(powerups::OilSlick, true);
    driver->GetGripInterpolator().start = 0.2f;
    driver->GetGripInterpolator().duration = 500;
    driver->SetFlipResponse(6);
    rig.Engine()->SetEMPActive(true);

    driver->Reset();

    EXPECT_FALSE(driver->IsPowerUpEffectActive(powerups::OilSlick));
    EXPECT_FLOAT_EQ(1.0f, driver->GetGripInterpolator().GetValue());
    EXPECT_TRUE(driver->GetVisibility() & RaycastDriver::VisibilityVisible);
    EXPECT_FALSE(rig.Engine()->IsEMPActive());
    // Reset clears the state of the gadgets, grip and engine but leaves the chosen flip response
    // in place.
    EXPECT_EQ(6u, driver->GetFlipResponse());
}

TEST_F(RaycastDriverFixture, SpeedIsTheCarsForwardSpeedAndTheScaledOneUndoesTheGlobalScale)
{
    rig.Body().SetLinearVelocity(Vectormath::Aos::Vector3(0.0f, 0.0f, -7.9f));
    // The driver reports the speed the car model measured, so the new velocity shows up only after
    // this update.
    rig.Car().Update(qx::Timestep(33));
    EXPECT_NEAR(rig.Car().GetForwardSpeed(), driver->GetSpeed(), 1e-6f);
    // At a forward speed of 7.9 the scaled speed is 7.9 / 0.79 = 10.
    EXPECT_NEAR(driver->GetSpeed() / 0.79f, driver->GetScaledSpeed(), 1e-4f);
}

TEST_F(RaycastDriverFixture, FacingDownADirectionTurnsTheCarAboutTheVertical)
{
    // The upward part of 0.3 has to be ignored: the car turns towards +X but stays level, so its
    // back axis is (-1, 0, 0).
    driver->SetCarToFaceDown(Vectormath::Aos::Vector3(1.0f, 0.3f, 0.0f));
    const Vectormath::Aos::Matrix4 pose = rig.Body().GetWorldTransform();
    // Forward is -Z.
    const Vectormath::Aos::Vector4 back = pose.getCol(2);
    EXPECT_NEAR(-1.0f, back.getX(), 1e-5f);
    EXPECT_NEAR(0.0f, back.getY(), 1e-5f);
    EXPECT_NEAR(0.0f, back.getZ(), 1e-5f);
}

TEST_F(RaycastDriverFixture, SetCarTransformTakesPositionAndRotation)
{
    const Vectormath::Aos::Matrix4 wanted(Vectormath::Aos::Quat::rotationY(2.5f),
                                          Vectormath::Aos::Vector3(3.0f, 1.0f, -4.0f));
    driver->SetCarTransform(wanted);
    const Vectormath::Aos::Matrix4 pose = rig.Body().GetWorldTransform();
    // Columns 0 to 2 hold the rotation and column 3 the position; the fixed bottom row is left
    // out.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(wanted.getElem(c, r), pose.getElem(c, r), 1e-4f) << c << "," << r;
}

// The sample box car on the sample oval, held by a driver. The world is not
// stepped: the driver's update steps the car model, and the tests place the
// body themselves.
class RaycastDriverOnTheOval : public ::testing::Test {
protected:
    // The checks use ASSERT, which returns from the function and so cannot stand in a constructor.
    void SetUp() override
    {
        ASSERT_TRUE(m_Drive.Load(m_Dir));
        m_Driver = boost::make_shared<RaycastDriver>(L"player", false);
        m_Driver->SetRace(m_Race);
        m_Driver->SetVehicleActor(m_Drive.CarActor());
        m_Driver->SetTrackComponent(m_Drive.Track());
        // This first update finds the car's place on the path. Position() and AtOffset read that
        // place, so they need it done before the test body.
        m_Driver->Update(qx::Timestep(33));
        ASSERT_TRUE(m_Driver->IsOnTrack());
    }

    zarn::track::TrackPositionComponent& Position() { return *m_Driver->GetTrackPositionComponent(); }

    // The world position at a sideways offset from the car's current place.
    Vectormath::Aos::Vector3 AtOffset(float offset)
    {
        // Uses the distance along the path found by the last update, so after the car is moved an
        // update must run before the result fits its new place.
        const zarn::track::TrackSplineCoordinate at(Position().pathCoordinate.distance, offset);
        return Position().currentPath->GetSplinePointInfo(at).position;
    }

    void PlaceBody(const Vectormath::Aos::Vector3& position, float height)
    {
        // Takes X and Z from the path point and the height from the caller, so a test can tell
        // whether the driver changes the height.
        m_Drive.Body().SetPosition(Vectormath::Aos::Vector3(position.getX(), height, position.getZ()));
    }

    // On its roof at the start line, where the wheels' rays see no road.
    void PlaceUpsideDown()
    {
        m_Drive.Body().SetTransform(Vectormath::Aos::Matrix4(Vectormath::Aos::Quat::rotationZ(3.14159265f),
                                                             Vectormath::Aos::Vector3(-30.0f, 0.6f, 30.0f)));
    }

    // Declared before the drive loaded from it, so the directory is still there when the drive is
    // destroyed.
    qx::testsupport::TempDir m_Dir;
    DriveHarness m_Drive;
    boost::shared_ptr<FakeRace> m_Race = boost::make_shared<FakeRace>();
    boost::shared_ptr<RaycastDriver> m_Driver;
};

TEST_F(RaycastDriverOnTheOval, TheCarIsKeptInsideTheTrackLimits)
{
    struct Case {
        const char* name;
        // Distance inwards from the track's minimum offset. The driver keeps the car 0.75 inside,
        // so 0.70 is moved to 0.75, 0.75 stays, and a kinematic body is not moved at all.
        float fromLimit;
        bool kinematic;
        float expectedFromLimit;
    };
    const Case cases[] = {
        {"just outside the margin", 0.70f, false, 0.75f},
        {"on the margin", 0.75f, false, 0.75f},
        {"well inside", 2.0f, false, 2.0f},
        {"kinematic, outside", 0.70f, true, 0.70f},
    };
    const float lo = Position().pointInfo.minimumTrackWidth;
    ASSERT_LT(lo, -1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one body, so each has to set or clear the kinematic state itself.
        if (c.kinematic)
            m_Drive.Body().EnableKinematic();
        else
            m_Drive.Body().DisableKinematic();
        PlaceBody(AtOffset(lo + c.fromLimit), 1.25f);

        m_Driver->Update(qx::Timestep(33));

        EXPECT_NEAR(lo + c.expectedFromLimit, Position().pathCoordinate.offset, 1e-3f);
        const Vectormath::Aos::Vector3 body = m_Drive.Body().GetWorldTransform().getTranslation();
        const Vectormath::Aos::Vector3 expected = AtOffset(lo + c.expectedFromLimit);
        EXPECT_NEAR(expected.getX(), body.getX(), 1e-2f);
        EXPECT_NEAR(expected.getZ(), body.getZ(), 1e-2f);
        // Keeping the car inside the limits moves it sideways; its height stays as placed.
        EXPECT_NEAR(1.25f, body.getY(), 1e-4f);
    }
}

TEST_F(RaycastDriverOnTheOval, TheOuterLimitOnTheOtherSideHoldsToo)
{
    const float hi = Position().pointInfo.maximumTrackWidth;
    // Half a unit inside the limit is still within the 0.75 margin, so the car is pushed back by
    // 0.25.
    PlaceBody(AtOffset(hi - 0.5f), 1.0f);
    m_Driver->Update(qx::Timestep(33));
    EXPECT_NEAR(hi - 0.75f, Position().pathCoordinate.offset, 1e-3f);
}

// Upside down on the road: the wheels' rays see no ground.
TEST_F(RaycastDriverOnTheOval, AFlippedCarIsRightedAfterTheLimitFacingTheWayTheRaceRuns)
{
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "path backwards" : "path forwards");
        // The same driver serves both passes. The first ends with the car righted and the flip
        // time at 0, so the second starts afresh.
        m_Race->pathBackwards = backwards;
        m_Driver->SetFlipResponse(RaycastDriver::FlipReset | RaycastDriver::FlipResetAllowed);
        PlaceUpsideDown();

        // 4 s of 33 ms steps end on the 122nd.
        for (int step = 0; step < 121; ++step)
            m_Driver->Update(qx::Timestep(33));
        EXPECT_LT(m_Drive.Body().GetWorldTransform().getCol(1).getY(), -0.99f);
        // 121 steps make 3.993 s, just short of the limit; the next one reaches 4.026 s.
        EXPECT_GT(m_Driver->GetFlipTime(), 3.9f);

        m_Driver->Update(qx::Timestep(33));

        const Vectormath::Aos::Matrix4 pose = m_Drive.Body().GetWorldTransform();
        EXPECT_GT(pose.getCol(1).getY(), 0.99f);
        EXPECT_EQ(0.0f, m_Driver->GetFlipTime());
        const Vectormath::Aos::Vector3 forward = -pose.getCol(2).getXYZ();
        const Vectormath::Aos::Vector3 tangent = Position().pointInfo.tangent;
        // When the race runs against the path, the car has to face against the tangent, which
        // gives a dot product of -1.
        EXPECT_NEAR(backwards ? -1.0f : 1.0f, dot(forward, tangent), 1e-3f);
        // On the road: its height there plus the chassis rest height.
        float road = 0.0f;
        ASSERT_TRUE(m_Drive.Track()->GetHeight(pose.getTranslation(), road));
        EXPECT_NEAR(road + m_Drive.Car().GetChassisRestHeight(), pose.getTranslation().getY(), 1e-3f);
        EXPECT_NEAR(0.0f, length(m_Drive.Body().GetLinearVelocity()), 1e-5f);
    }
}

// Flip response 1: the car stays on its roof and loses a quarter of its
// health after 5 s, 6 s, 7 s, ...; without a health component, nothing.
TEST_F(RaycastDriverOnTheOval, AFlippedCarTakesDamageEverySecondPastTheLimit)
{
    const boost::shared_ptr<RecordingHealth> health = boost::make_shared<RecordingHealth>();
    m_Driver->SetFlipResponse(RaycastDriver::FlipDamage);
    m_Driver->SetHealthComponent(health);
    PlaceUpsideDown();

    // 100 ms steps: the limit at 4 s, damage at 5, 6 and 7 s.
    std::vector<int> hitAtStep;
    // 75 steps of 100 ms run to 7.5 s, so the hits at 5, 6 and 7 s fall in steps 50, 60 and 70,
    // and the eighth second is not reached.
    for (int step = 1; step <= 75; ++step) {
        const size_t before = health->hits.size();
        m_Driver->Update(qx::Timestep(100));
        if (health->hits.size() != before)
            hitAtStep.push_back(step);
    }

    EXPECT_EQ((std::vector<int>{50, 60, 70}), hitAtStep);
    for (const RecordingHealth::Hit& hit : health->hits) {
        EXPECT_FLOAT_EQ(50.0f, hit.amount);
        EXPECT_TRUE(hit.forced);
    }
    EXPECT_LT(m_Drive.Body().GetWorldTransform().getCol(1).getY(), -0.99f);

    // A long step still takes a single second's damage.
    health->hits.clear();
    m_Driver->Update(qx::Timestep(5000));
    EXPECT_EQ(1u, health->hits.size());

    m_Driver->SetHealthComponent(boost::shared_ptr<zarn::car::IDriverHealth>());
    // Damage would be due in this step as well; without a health component it has to pass without
    // touching one.
    m_Driver->Update(qx::Timestep(5000));
}

TEST_F(RaycastDriverOnTheOval, WithoutTheResetBitsAFlippedCarStaysFlipped)
{
    // Each bit stands alone here: a car is righted when FlipReset and FlipResetAllowed are both
    // set, and neither suffices by itself.
    const uint32_t responses[] = {0, RaycastDriver::FlipDamage, RaycastDriver::FlipReset,
                                  RaycastDriver::FlipResetAllowed};
    for (uint32_t response : responses) {
        SCOPED_TRACE(response);
        m_Driver->SetFlipResponse(response);
        PlaceUpsideDown();
        // 160 steps are 5.28 s, past the 4 s limit, so the car would have been righted by now if a
        // single bit were enough.
        for (int step = 0; step < 160; ++step)
            m_Driver->Update(qx::Timestep(33));
        EXPECT_LT(m_Drive.Body().GetWorldTransform().getCol(1).getY(), -0.99f);
        // A step of 0 asks without adding time to the flip timer.
        EXPECT_TRUE(m_Driver->IsFlipped(qx::Timestep(0)));
    }
}

// The query advances the timer on top of the fixed-step update.
TEST_F(RaycastDriverOnTheOval, IsFlippedAdvancesTheFlipTimerAgain)
{
    PlaceUpsideDown();
    m_Driver->Update(qx::Timestep(1000));
    EXPECT_FALSE(m_Driver->IsFlipped(qx::Timestep(1000)));
    EXPECT_FLOAT_EQ(2.0f, m_Driver->GetFlipTime());
    // The timer goes from 1 s to 2 s with the first query and to 4 s with this one; reaching the
    // limit exactly already counts as flipped.
    EXPECT_TRUE(m_Driver->IsFlipped(qx::Timestep(2000)));
}

TEST_F(RaycastDriverOnTheOval, ACarOnItsWheelsIsNotFlipped)
{
    m_Driver->Update(qx::Timestep(33));
    ASSERT_TRUE(m_Drive.Car().IsOnGround());
    // Ten seconds in one query would exceed the limit, but wheels on the ground keep the timer at
    // 0.
    EXPECT_FALSE(m_Driver->IsFlipped(qx::Timestep(10000)));
    EXPECT_EQ(0.0f, m_Driver->GetFlipTime());
}

}  // namespace
}  // namespace cartest
