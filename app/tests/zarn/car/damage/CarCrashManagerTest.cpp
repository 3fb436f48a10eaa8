/*
 * Wrecks a car on the sample oval and checks what the crash manager does to its body, driver and
 * sounds. Initialize takes the driver, marks it wrecked, launches a slow car and, for a roll,
 * kicks it; Update then counts time and, for a roll, limits the velocities. CalculateRollImpulse
 * is also called directly, to see its lean and the corner it strikes. The world is never stepped,
 * so a test reads exactly the velocities the manager left.
 */
#include "zarn/car/damage/CarCrashManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CarRig.h"
#include "DriveHarness.h"
#include "DriverDoubles.h"
#include "PowerUpDoubles.h"
#include "support/Captured.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/control/IStoppableController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace cartest {
namespace {

using zarn::car::CarCrashManager;
using zarn::car::RaycastDriver;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// The kind that kicks the car at the start and limits its velocities on each update.
const CarCrashManager::CarCrashType kRoll = CarCrashManager::CrashTypeRoll;
// Any other kind only counts time.
const CarCrashManager::CarCrashType kOther = static_cast<CarCrashManager::CarCrashType>(1);

// Has both interfaces, so it can be set as a driver's controller and also be told to stop. It
// keeps each value it is given, which shows the number of calls as well.
class RecordingStoppableController : public zarn::car::Controller, public zarn::car::IStoppableController {
public:
    void SetStop(bool stop) override { stops.push_back(stop); }
    std::vector<bool> stops;

protected:
    void OnUpdate(const qx::Timestep&) override {}
    void OnSetVehicle() override {}
    void OnSetTrackComponent() override {}
};

// The box car on the sample oval with a seeded driver; the world is not
// stepped, so velocities stay as the crash leaves them.
class CarCrashManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Drive.Load(m_Dir));
        m_Driver = boost::make_shared<RaycastDriver>(L"ai", false);
        m_Driver->SetRandom(&m_Random);
        m_Driver->SetVehicleActor(m_Drive.CarActor());
        m_Driver->SetTrackComponent(m_Drive.Track());
        // One update puts the driver on the track. This is asserted because the helpers below read
        // its track position and current path without checking them.
        m_Driver->Update(qx::Timestep(33));
        ASSERT_TRUE(m_Driver->IsOnTrack());
        // Sounds are only written down, in order, so no sound system is needed.
        m_Crash.SetSoundPlayer([this](const qx::String& event) { m_Sounds.push_back(Narrow(event)); });
    }

    zarn::track::TrackPositionComponent& Position() { return *m_Driver->GetTrackPositionComponent(); }
    zarn::physics::RigidBodyComponent& Body() { return m_Drive.Body(); }
    // Keeps the car's present distance along the path and changes only the sideways offset.
    Vector3 AtOffset(float offset)
    {
        const zarn::track::TrackSplineCoordinate at(Position().pathCoordinate.distance, offset);
        return Position().currentPath->GetSplinePointInfo(at).position;
    }
    // The body at a sideways offset on the road, unturned, with the track
    // position brought up to date.
    void PlaceAtOffset(float offset)
    {
        const Vector3 at = AtOffset(offset);
        Body().SetTransform(Matrix4(Quat::identity(), Vector3(at.getX(), 1.0f, at.getZ())));
        // Moving the body does not move the track position. Without this the offset and road
        // widths would still be those of the old place.
        Position().UpdateFromTransformComponent();
    }
    Vector3 Forward() { return normalize(Position().pointInfo.tangent); }

    qx::testsupport::TempDir m_Dir;
    DriveHarness m_Drive;
    Orvo::StdC::RandomLinearCongruential m_Random{4242u};
    boost::shared_ptr<RaycastDriver> m_Driver;
    CarCrashManager m_Crash;
    std::vector<std::string> m_Sounds;
};

TEST_F(CarCrashManagerTest, AnIdleManagerDoesNothing)
{
    // Faster than a roll allows (40 sideways, 4 upwards), so an unchanged 50 shows that an idle
    // manager limits nothing.
    Body().SetLinearVelocity(Vector3(100.0f, 50.0f, 0.0f));
    m_Crash.Update(qx::Timestep(33));
    EXPECT_FALSE(m_Crash.IsRunning());
    EXPECT_EQ(0.0f, m_Crash.GetElapsed());
    EXPECT_FLOAT_EQ(50.0f, Body().GetLinearVelocity().getY());

    // A missing driver is logged and the manager stays idle, so the update after it must not count
    // time either.
    const std::string log =
        qx::testsupport::CapturedStderr([&] { m_Crash.Initialize(boost::shared_ptr<RaycastDriver>(), kRoll); });
    EXPECT_NE(std::string::npos, log.find("no driver to wreck")) << log;
    EXPECT_FALSE(m_Crash.IsRunning());
    m_Crash.Update(qx::Timestep(33));
    EXPECT_EQ(0.0f, m_Crash.GetElapsed());
}

TEST_F(CarCrashManagerTest, ASlowCarIsLaunchedAlongTheRoadAndAFastOneKeepsItsVelocity)
{
    struct Case {
        const char* name;
        float alongRoad;  // m/s along the road's direction
        float expected;
    };
    // Below 20 m/s the car is brought up to 20 in the direction it already moves, so -5 becomes
    // -20. A standing car has no direction and goes forward along the road. At 30 it is left as it
    // is.
    const Case cases[] = {
        {"5 m/s forward", 5.0f, 20.0f},
        {"5 m/s against the road", -5.0f, -20.0f},
        {"30 m/s", 30.0f, 30.0f},
        {"standing", 0.0f, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarCrashManager crash;
        crash.SetSoundPlayer([](const qx::String&) {});
        Body().SetAngularVelocity(Vector3(0.0f));
        Body().SetLinearVelocity(Forward() * c.alongRoad);
        // The other kind gives no kick, so the velocity read next is the launch alone.
        crash.Initialize(m_Driver, kOther);
        const Vector3 velocity = Body().GetLinearVelocity();
        EXPECT_NEAR(c.expected, dot(velocity, Forward()), 1e-3f);
        // The full length equals the part along the road, so the launch adds nothing sideways or
        // upwards.
        EXPECT_NEAR(std::fabs(c.expected), length(velocity), 1e-3f);
    }
}

TEST_F(CarCrashManagerTest, StartingWrecksTheCarStopsTheAIAndPlaysTheBustedSounds)
{
    const auto ai = boost::make_shared<RecordingStoppableController>();
    // It has to be both the AI controller and the one in charge to be stopped; the race controller
    // test below covers the other case.
    m_Driver->SetAIController(ai);
    m_Driver->SetController(ai);
    Body().SetLinearVelocity(Forward() * 30.0f);

    m_Crash.Initialize(m_Driver, kRoll);

    EXPECT_TRUE(m_Crash.IsRunning());
    EXPECT_TRUE(m_Driver->IsWrecked());
    EXPECT_EQ(4, m_Driver->GetDeathSparkBurstsLeft());
    // A single true: told to stop once and not released again.
    EXPECT_EQ(std::vector<bool>{true}, ai->stops);
    EXPECT_EQ(0.0f, m_Drive.Car().GetAngularDamping());
    EXPECT_EQ((std::vector<std::string>{"effects/eventeffects/busted_camera", "effects/eventeffects/busted_sfx"}),
              m_Sounds);
    // The kick lifts the car by 3.5 to 8 m/s, whatever its mass.
    const float lift = Body().GetLinearVelocity().getY();
    EXPECT_GE(lift, 3.5f);
    EXPECT_LT(lift, 8.0f);
}

// Nothing would free a fire-and-forget sound without a sound system (the
// leak check of the sanitizer build would say so).
TEST_F(CarCrashManagerTest, WithoutASoundSystemTheBustedSoundsAreSkipped)
{
    CarCrashManager crash;
    crash.Initialize(m_Driver, kRoll);
    EXPECT_TRUE(crash.IsRunning());
}

TEST_F(CarCrashManagerTest, AStoppableControllerThatIsNotTheAIOneIsLeftAlone)
{
    const auto race = boost::make_shared<RecordingStoppableController>();
    m_Driver->SetRaceController(race);
    // This one is in charge and could be stopped, but it is the race controller, so no call may
    // reach it.
    m_Driver->SetController(race);
    m_Crash.Initialize(m_Driver, kRoll);
    EXPECT_TRUE(race->stops.empty());
}

TEST_F(CarCrashManagerTest, TheSameSeedKicksTheSameWay)
{
    std::vector<Vector3> kicks;
    for (int run = 0; run < 2; ++run) {
        // The first kick uses up random numbers, so the generator needs the same seed again before
        // the second.
        m_Random.Seed(99u);
        Body().SetLinearVelocity(Forward() * 30.0f);
        // The spin from the first kick would otherwise add to the second and make them differ.
        Body().SetAngularVelocity(Vector3(0.0f));
        CarCrashManager crash;
        crash.SetSoundPlayer([](const qx::String&) {});
        crash.Initialize(m_Driver, kRoll);
        kicks.push_back(Body().GetAngularVelocity());
    }
    EXPECT_FLOAT_EQ(kicks[0].getX(), kicks[1].getX());
    EXPECT_FLOAT_EQ(kicks[0].getY(), kicks[1].getY());
    EXPECT_FLOAT_EQ(kicks[0].getZ(), kicks[1].getZ());
}

TEST_F(CarCrashManagerTest, TheRollKeepsVelocitiesWithinLimitsAndOtherKindsOnlyCountTime)
{
    struct Case {
        const char* name;
        CarCrashManager::CarCrashType type;
        Vector3 linear;
        Vector3 angular;
        Vector3 expectedLinear;
        Vector3 expectedAngular;
    };
    // Linear and angular velocity share the limits: 40 on x and z, 4 on y, each axis by itself and
    // with its sign kept. So (-60, -9, 41) becomes (-40, -4, 40), and values inside pass
    // unchanged.
    const Case cases[] = {
        {"roll", kRoll, Vector3(100.0f, 50.0f, -100.0f), Vector3(-60.0f, -9.0f, 41.0f), Vector3(40.0f, 4.0f, -40.0f),
         Vector3(-40.0f, -4.0f, 40.0f)},
        {"roll, inside the limits", kRoll, Vector3(39.0f, -3.5f, 0.0f), Vector3(1.0f, 2.0f, 3.0f),
         Vector3(39.0f, -3.5f, 0.0f), Vector3(1.0f, 2.0f, 3.0f)},
        {"other kind", kOther, Vector3(100.0f, 50.0f, -100.0f), Vector3(-60.0f, -9.0f, 41.0f),
         Vector3(100.0f, 50.0f, -100.0f), Vector3(-60.0f, -9.0f, 41.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarCrashManager crash;
        crash.SetSoundPlayer([](const qx::String&) {});
        crash.Initialize(m_Driver, c.type);
        // Set after Initialize, which would otherwise change them by its launch and kick. What is
        // read later is due to Update alone.
        Body().SetLinearVelocity(c.linear);
        Body().SetAngularVelocity(c.angular);
        crash.Update(qx::Timestep(33));
        // Two updates of 33 ms add up to 0.066 s, and limiting a second time changes nothing more.
        crash.Update(qx::Timestep(33));
        EXPECT_NEAR(0.066f, crash.GetElapsed(), 1e-6f);
        const Vector3 linear = Body().GetLinearVelocity();
        const Vector3 angular = Body().GetAngularVelocity();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FLOAT_EQ(c.expectedLinear.getElem(axis), linear.getElem(axis)) << axis;
            EXPECT_FLOAT_EQ(c.expectedAngular.getElem(axis), angular.getElem(axis)) << axis;
        }
    }
}

TEST_F(CarCrashManagerTest, TheKickLeansTowardTheMiddleOnlyNearTheRoadsEdge)
{
    const float right = Position().pointInfo.maximumRoadWidth;
    // Offsets to the left are negative, so the sign is turned to get a width.
    const float left = -Position().pointInfo.minimumRoadWidth;
    ASSERT_GT(right, 1.0f);
    ASSERT_GT(left, 1.0f);
    struct Case {
        const char* name;
        float offset;  // share of the road width on that side, signed
        float lean;    // the lean per unit of upward impulse, toward the middle
    };
    // The lean is zero out to half the width and then grows in a line to 0.25 at the edge: (0.75 -
    // 0.5) * 0.5 = 0.125. An upward impulse of 10 at the edge thus gets 2.5 towards the middle.
    const Case cases[] = {
        {"middle", 0.0f, 0.0f},
        {"right, inside the middle half", 0.45f, 0.0f},
        {"left, inside the middle half", -0.45f, 0.0f},
        {"right, three quarters out", 0.75f, 0.125f},
        {"left, three quarters out", -0.75f, 0.125f},
        {"right edge", 1.0f, 0.25f},
        {"left edge", -1.0f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both widths are positive, so the sign of the share picks the side.
        PlaceAtOffset(c.offset * (c.offset >= 0.0f ? right : left));
        CarCrashManager crash;
        Vector4 impulse(0.0f, 10.0f, 0.0f, 0.0f);
        Vector4 point(0.0f, 0.0f, 0.0f, 1.0f);
        crash.Initialize(m_Driver, kOther);  // sets up the driver, kicks nothing
        crash.CalculateRollImpulse(impulse, point);
        const Vector3 side = Position().pointInfo.normal;
        // The normal points towards growing offsets, so from the right side the middle lies
        // against it.
        const float towardMiddle = c.offset >= 0.0f ? -1.0f : 1.0f;
        // The lean is added to the upward part, not taken out of it.
        EXPECT_NEAR(10.0f, impulse.getY(), 1e-4f);
        EXPECT_NEAR(c.lean * 10.0f, towardMiddle * dot(impulse.getXYZ(), side), 1e-2f);
        if (c.lean > 0.0f) {
            // The struck corner is on the outer side of the car's line.
            const float o = Position().pathCoordinate.offset;
            // The struck point is turned into a road offset to compare it with the car's own.
            // Multiplying by -towardMiddle makes outward positive on both sides, with a centimetre
            // of slack.
            const float p = m_Drive.Track()->GetSplineCoordinate(point.getXYZ()).offset;
            EXPECT_GE(-towardMiddle * p, std::fabs(o) - 1e-2f);
        }
    }
}

TEST_F(CarCrashManagerTest, TheKickStrikesTheBodyCornerNearestTheCrash)
{
    // The car is placed unturned, so the crash offsets below can be read along its own axes.
    PlaceAtOffset(0.0f);
    const Matrix4 world = Body().GetWorldTransform();
    const Vector3 origin = world.getTranslation();
    struct Case {
        const char* name;
        bool health;
        Vector3 crashAt;  // relative to the car
        int corner;
    };
    // Forward is -z, so a positive z is behind the car. The row without health must come first,
    // because the component stays on the car once a later row has added it.
    const Case cases[] = {
        {"no health: beside (1, 0, 1)", false, Vector3(0.0f), 0},
        {"crash behind on the left", true, Vector3(-1.2f, 0.0f, 1.4f), 1},
        {"crash ahead on the left", true, Vector3(-3.0f, 0.0f, -2.0f), 2},
        {"crash on the right side", true, Vector3(2.0f, 0.0f, 0.1f), 4},
        {"crash on the left side", true, Vector3(-2.0f, 0.3f, 0.0f), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ActorPtr car = m_Drive.CarActor();
        if (c.health) {
            // Added in the first row that needs it and found again by the rest.
            cs::component_ptr<zarn::car::HealthComponent> health = car->FindComponent<zarn::car::HealthComponent>();
            if (!health) {
                car->AddComponent(zarn::car::HealthComponent::Create());
                health = car->FindComponent<zarn::car::HealthComponent>();
            }
            ASSERT_TRUE(health);
            health->SetMaxHealth(100.0f);
            zarn::physics::CollisionInfo info;
            info.numContactPoints = 1;
            info.contactPoints[0] = origin + c.crashAt;
            // The contact and the average are the same point, so the expected corner does not
            // depend on which of them is used.
            info.averagePosition = origin + c.crashAt;
            // One point of damage out of 100 is enough to leave a recorded collision.
            health->ApplyDamage(1.0f, info, true);
        }
        CarCrashManager crash;
        crash.SetSoundPlayer([](const qx::String&) {});
        crash.Initialize(m_Driver, kOther);
        // A crash point is known only when the car has a health component to take it from.
        EXPECT_EQ(c.health, crash.HasCrashCollision());
        Vector4 impulse(0.0f, 10.0f, 0.0f, 0.0f);
        Vector4 point(0.0f, 0.0f, 0.0f, 1.0f);
        crash.CalculateRollImpulse(impulse, point);
        const float* corner = CarCrashManager::kBodyCorners[c.corner];
        // The corners are in the body's own space. The 1 in the last place makes the matrix apply
        // the car's position as well as its rotation.
        const Vector3 expected = (world * Vector4(corner[0], corner[1], corner[2], 1.0f)).getXYZ();
        EXPECT_NEAR(0.0f, length(point.getXYZ() - expected), 1e-3f);
    }
}

}  // namespace
}  // namespace cartest
