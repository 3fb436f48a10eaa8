/*
 * Drives a whole car on ray-cast wheels and checks the motion, contacts, events and tuning that
 * come out. Some tests let the rig step the world for seconds and look at broad behaviour such as
 * settling, speeding up or yawing. Those built on OneStep put the body in a known state, set the
 * inputs and call the car's Update once, so that the change in velocity or the wheel impulses can
 * be compared with a sum done by hand. InTheAir leaves out the ground to single out the forces on
 * the body, while OnTheGround loads all four wheels alike. The last tests cover refused values and
 * reading from records. Forward is -Z throughout.
 */
#include "zarn/car/simulation/RaycastCarComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CarRig.h"
#include "RootRecordLoader.h"
#include "qx/IEventListener.h"
#include "support/Captured.h"
#include "zarn/driveractions/events/DriverGroundEvents.h"

namespace {

using cartest::BoxCarOptions;
using cartest::CarRig;
using cartest::kStepsPerSecond;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using zarn::car::RaycastAxleComponent;
using zarn::car::RaycastCarComponent;
using Input = zarn::car::VehicleInputStateComponent;

// The sums below use this step as 0.033 s, so the two have to change together.
constexpr int kStepMilliseconds = 33;

// The ids the car actor's events component hands out, in order.
class EventLog : public qx::IEventListener {
public:
    // Keeps the id and not the event, so the log can be compared after the step is over.
    bool OnEvent(const qx::Event& event) override
    {
        ids.push_back(event.GetEventId());
        return false;
    }
    std::vector<int> ids;
};

// A car placed at a height with a velocity, stepped once by hand (the world
// itself does not step, so gravity and the solver play no part).
class OneStep : public ::testing::Test {
protected:
    explicit OneStep(const BoxCarOptions& options = BoxCarOptions(), bool ground = true)
        : m_Rig(options, ground)
    {
    }

    // Sets the pose and both velocities, because tests call it repeatedly and anything left from
    // the last step would spoil the next result. Inputs are not reset: they stay as last set until
    // a test or the car changes them.
    void Place(float height, const Vector3& velocity, const Quat& rotation = Quat::identity())
    {
        m_Rig.Body().SetTransform(Matrix4(rotation, Vector3(0.0f, height, 0.0f)));
        m_Rig.Body().SetLinearVelocity(velocity);
        m_Rig.Body().SetAngularVelocity(Vector3(0.0f));
    }

    void StepCar() { m_Rig.Car().Update(kStepMilliseconds); }

    // Index 0 is the steered front axle and index 1 the driven rear axle.
    const RaycastAxleComponent& Axle(int index) { return *m_Rig.Car().GetAxles()[static_cast<size_t>(index)]; }

    CarRig m_Rig;
};

TEST(RaycastCarComponent, FindsItsAxlesAndWheelsOnceAndMeasuresTheWheelbase)
{
    CarRig rig;
    RaycastCarComponent& car = rig.Car();
    ASSERT_EQ(2u, car.GetAxles().size());
    EXPECT_TRUE(car.GetAxles()[0]->IsFrontAxle());
    EXPECT_EQ(car.GetAxles()[0], car.GetFrontAxle());
    EXPECT_EQ(4u, car.GetWheels().size());
    EXPECT_EQ(2, car.GetDrivenWheelCount());
    EXPECT_FLOAT_EQ(2.6f, car.GetWheelbase());
    // A second search must leave the lists as they are; appending again would give 8 wheels and 4
    // driven ones.
    car.FindRaycastWheelComponents();
    EXPECT_EQ(4u, car.GetWheels().size());
    EXPECT_EQ(2, car.GetDrivenWheelCount());
    EXPECT_TRUE(car.GetStatsCalculator());
    EXPECT_FLOAT_EQ(1200.0f, car.GetStatsCalculator()->mass);
}

TEST(RaycastCarComponent, ACarLeftStandingSettlesOnItsSprings)
{
    CarRig rig;
    rig.Step(4 * kStepsPerSecond + 1);
    for (const auto& wheel : rig.Car().GetWheels()) {
        SCOPED_TRACE(std::string(wheel->GetActor()->GetName().begin(), wheel->GetActor()->GetName().end()));
        EXPECT_TRUE(wheel->IsInContact());
        // The weight of 1200 kg is 3000 N per wheel. At a stiffness of 55, which gives 55 N per
        // millimetre, the spring carries that at 3000 / 55 = 54.5 mm.
        EXPECT_NEAR(0.0545f, wheel->GetSuspensionCompression(), 0.002f);
    }
    // Between steps a resting car carries the velocity the next step's
    // gravity takes away again.
    const Vector3 v = rig.Body().GetLinearVelocity();
    EXPECT_LT(std::fabs(v.getX()), 0.01f);
    EXPECT_LT(std::fabs(v.getZ()), 0.01f);
    // Gravity of 10 m/s2 over a step of 0.033 s is 0.33 m/s.
    EXPECT_NEAR(0.33f, v.getY(), 0.02f);
    EXPECT_TRUE(rig.Car().IsOnGround());
    EXPECT_FALSE(rig.Car().IsOffroad());
}

TEST(RaycastCarComponent, ThrottleDrivesTheCarForwardUpright)
{
    CarRig rig;
    // The first second lets the car settle on its springs before the throttle opens.
    rig.Step(kStepsPerSecond);
    rig.SetInput(Input::kThrottle, 1.0f);
    float previous = rig.Car().GetForwardSpeed();
    for (int second = 0; second < 3; ++second) {
        rig.Step(kStepsPerSecond);
        SCOPED_TRACE(second);
        EXPECT_GT(rig.Car().GetForwardSpeed(), previous + 1.0f);
        previous = rig.Car().GetForwardSpeed();
        // Column 1 is the body's up axis, and its Y is the cosine of the tilt: 0.99 allows about 8
        // degrees.
        EXPECT_GT(rig.Body().GetWorldTransform().getCol(1).getY(), 0.99f);
    }
    EXPECT_LT(rig.Body().GetWorldTransform().getTranslation().getZ(), -5.0f);
    EXPECT_GT(rig.Engine()->GetSpeed(), 0.0f);
    // The average trails the current speed while the car gathers pace, so the bound is wide: from
    // zero to twice the current speed.
    EXPECT_NEAR(rig.Car().GetAverageSpeed(), previous, previous);
}

TEST(RaycastCarComponent, SteeringLeftYawsTheCarLeft)
{
    CarRig rig;
    rig.Step(kStepsPerSecond);
    rig.SetInput(Input::kThrottle, 1.0f);
    rig.Step(2 * kStepsPerSecond);
    rig.SetInput(Input::kSteeringAngle, 10.0f);
    rig.Step(kStepsPerSecond / 2);
    // A positive steering angle is a left turn, which is a positive rotation about Y when forward
    // is -Z.
    EXPECT_GT(rig.Body().GetAngularVelocity().getY(), 0.0f);
    // The front meshes show the steering.
    const auto& front = rig.Car().GetFrontAxle()->GetWheelAttachments().front().wheel;
    const Quat turn = front->GetMeshActor()->GetTransformComponent()->GetLocalRotation();
    const Vector3 axle = Matrix4::rotation(turn).getCol(0).getXYZ();
    // Column 0 is the mesh's X axis. Turning about that axis does not move it, so it shows the
    // steering whatever the wheel's spin. A left turn of 10 degrees takes it to (0.985, 0,
    // -0.174).
    EXPECT_NEAR(std::cos(10.0f * 0.017453294f), axle.getX(), 1e-4f);
    EXPECT_NEAR(-std::sin(10.0f * 0.017453294f), axle.getZ(), 1e-4f);
}

TEST(RaycastCarComponent, AHandbrakeSlideMakesTheRearSlip)
{
    CarRig rig;
    rig.Step(kStepsPerSecond);
    rig.SetInput(Input::kThrottle, 1.0f);
    rig.Step(3 * kStepsPerSecond);
    // The slide has to start well above 3 m/s, because below that speed the car lets go of the
    // handbrake by itself.
    ASSERT_GT(rig.Car().GetForwardSpeed(), 10.0f);
    rig.SetInput(Input::kThrottle, 0.0f);
    rig.SetInput(Input::kHandbrake, 1.0f);
    rig.SetInput(Input::kSteeringAngle, 20.0f);
    rig.Step(kStepsPerSecond / 3);
    EXPECT_NE(0.0f, rig.Car().GetRearSlipAngle());
    EXPECT_GT(rig.Body().GetAngularVelocity().getY(), 0.0f);
}

TEST(RaycastCarComponent, EveryStepPostsWhetherTheWheelsTouchedTheGround)
{
    struct Case {
        const char* name;
        bool ground;
        int id;
    } cases[] = {{"on the ground", true, zarn::driveractions::DriverOnGroundEvent::kEventId},
                 {"without a ground collider", false, zarn::driveractions::DriverInAirEvent::kEventId}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarRig rig(BoxCarOptions(), c.ground);
        EventLog log;
        // The component is given a pointer to a local log. The log is destroyed before the rig, so
        // it has to be unregistered at the end of each pass.
        rig.CarActor()->FindComponent<general::components::EventsComponent>()->RegisterEvent(&log);
        rig.Step(3);
        // Exactly one event per step: three steps must give three equal ids, with no event of the
        // other kind among them.
        EXPECT_EQ(std::vector<int>(3, c.id), log.ids);
        EXPECT_EQ(c.ground, rig.Car().IsOnGround());
        for (const auto& wheel : rig.Car().GetWheels())
            EXPECT_EQ(c.ground, wheel->IsInContact());
        rig.CarActor()->FindComponent<general::components::EventsComponent>()->UnregisterEvent(&log);
    }
}

class InTheAir : public OneStep {
protected:
    InTheAir() : OneStep(BoxCarOptions(), false) {}
};

// Steering and drift are both set, yet the yaw rate has to stay exactly zero because no wheel
// touches anything. A brake impulse of 700 on 1200 kg is already 0.58 m/s, more than the 0.5 asked
// for below.
TEST_F(InTheAir, NoWheelNoTurningTorqueButTheBrakeAndTheSlideStillAct)
{
    Place(5.0f, Vector3(0.0f, 0.0f, -10.0f));
    m_Rig.SetInput(Input::kSteeringAngle, 27.0f);
    m_Rig.SetInput(Input::kDriftFactor, 1.0f);
    m_Rig.SetInput(Input::kHandbrake, 0.5f);
    m_Rig.SetInput(Input::kBrake, 1.0f);
    StepCar();
    EXPECT_FALSE(m_Rig.Car().IsOnGround());
    EXPECT_EQ(Vector3(0.0f).getY(), m_Rig.Body().GetAngularVelocity().getY());
    EXPECT_LT(m_Rig.Body().GetLinearVelocity().getY(), 0.0f);           // downforce
    EXPECT_GT(m_Rig.Body().GetLinearVelocity().getZ(), -10.0f + 0.5f);  // brake, drag, slide
}

TEST_F(InTheAir, TheLaunchThrottleFadesOutBy15MetresASecond)
{
    // The values fit 1 - speed / 15 held between 0 and 1: 7.5 m/s gives 0.5, and -4 m/s would give
    // 1.27 but stays at 1. The engine has to be handed the same value.
    const struct {
        float speed, launch;
    } cases[] = {{0.0f, 1.0f}, {7.5f, 0.5f}, {15.0f, 0.0f}, {20.0f, 0.0f}, {-4.0f, 1.0f}};
    m_Rig.SetInput(Input::kThrottle, 1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        Place(5.0f, Vector3(0.0f, 0.0f, -c.speed));
        StepCar();
        // Drag takes about 0.008 m/s off at 20 m/s within this step, so the exact match holds only
        // because the forward speed is measured before the forces act.
        EXPECT_FLOAT_EQ(c.speed, m_Rig.Car().GetForwardSpeed());
        EXPECT_NEAR(c.launch, m_Rig.Car().GetLaunchThrottle(), 1e-6f);
        EXPECT_NEAR(c.launch, m_Rig.Engine()->GetLaunchThrottle(), 1e-6f);
    }
}

// One step of braking takes at most 700 of forward momentum. At 0.5 m/s the car has 1200 x 0.5 =
// 600 and stops dead, without being pushed backward. At 2 m/s it has 2400 and keeps 1700, which is
// 1.417 m/s. The brake amount does not scale this, and a car rolling backward is stopped too.
TEST_F(InTheAir, BrakingStopsSlowForwardMotionInOneStepAndLeavesSidewaysAlone)
{
    const struct {
        const char* name;
        float speed, brake, left;
    } cases[] = {
        {"0.5 m/s: 600 of momentum", 0.5f, 1.0f, 0.0f},
        {"0.5 m/s, a touch of brake does as much", 0.5f, 0.1f, 0.0f},
        {"2 m/s: 700 of 2400 taken", 2.0f, 1.0f, 2.0f - 700.0f / 1200.0f},
        {"reversing", -0.5f, 1.0f, 0.0f},
    };
    m_Rig.SetInput(Input::kThrottle, 1.0f);  // the lighter drag
    // Ordinary drag would take about 0.0001 m/s at 2 m/s, more than the tolerance below, and would
    // slow the sideways motion as well.
    m_Rig.Car().SetDragCoefficient(0.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Rig.SetInput(Input::kBrake, c.brake);
        Place(5.0f, Vector3(1.0f, 0.0f, -c.speed));
        StepCar();
        const Vector3 v = m_Rig.Body().GetLinearVelocity();
        EXPECT_NEAR(c.left, -v.getZ(), 1e-5f);
        EXPECT_FLOAT_EQ(1.0f, v.getX());
    }
}

TEST_F(InTheAir, DownforceNeverLiftsEvenUpsideDown)
{
    const struct {
        const char* name;
        Quat rotation;
    } cases[] = {{"upright", Quat::identity()},
                 {"on its roof", Quat::rotationZ(3.14159265f)},
                 {"on its side", Quat::rotationZ(1.5707963f)}};
    m_Rig.SetInput(Input::kThrottle, 1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(5.0f, Vector3(0.0f, 0.0f, -20.0f), c.rotation);
        StepCar();
        EXPECT_LE(m_Rig.Body().GetLinearVelocity().getY(), 0.0f);
    }
    // The loop only rules out lift; here the size is checked too. On its roof the car's own down
    // axis points at the sky, yet the push is downward at full strength: 0.15 x 20 x 20 = 60 N for
    // 0.033 s on 1200 kg is 0.00165 m/s.
    Place(5.0f, Vector3(0.0f, 0.0f, -20.0f), Quat::rotationZ(3.14159265f));
    StepCar();
    EXPECT_NEAR(-0.15f * 400.0f * 0.033f / 1200.0f, m_Rig.Body().GetLinearVelocity().getY(), 1e-6f);
}

TEST_F(InTheAir, ReleasingTheThrottleTriplesTheDrag)
{
    // Index 0 is the throttle released, index 1 held open.
    float lost[2];
    for (int throttle = 0; throttle < 2; ++throttle) {
        m_Rig.SetInput(Input::kThrottle, static_cast<float>(throttle));
        Place(5.0f, Vector3(0.0f, 0.0f, -20.0f));
        StepCar();
        lost[throttle] = 20.0f + m_Rig.Body().GetLinearVelocity().getZ();
    }
    // Drag grows with the square of the speed: 0.74 x 400 = 296 N for 0.033 s on 1200 kg takes
    // 0.00814 m/s with the throttle open, and three times that, 0.0244 m/s, with it released.
    EXPECT_NEAR(0.74f * 400.0f * 0.033f / 1200.0f, lost[1], 1e-6f);
    EXPECT_NEAR(3.0f * lost[1], lost[0], 1e-4f * lost[0]);
}

TEST_F(InTheAir, WheelsSpinOneRadianPerCircumference)
{
    Place(5.0f, Vector3(0.0f, 0.0f, -10.0f));
    m_Rig.SetInput(Input::kThrottle, 1.0f);
    StepCar();
    for (const auto& wheel : m_Rig.Car().GetWheels()) {
        // With a radius of 0.33 the circumference is 2.073 m, so the angle after one step is 10 /
        // 2.073 x 0.033 = 0.159, negative for forward travel.
        EXPECT_NEAR(-10.0f / (2.0f * 3.14159265f * 0.33f) * 0.033f, wheel->GetSpinAngle(), 1e-5f);
        // Hanging at full length.
        EXPECT_FLOAT_EQ(-0.3f, wheel->GetMeshActor()->GetTransformComponent()->GetLocalPosition().getY());
    }
}

TEST(RaycastCarComponent, AWheelWithoutCircumferenceDoesNotSpin)
{
    BoxCarOptions options;
    // A radius of 0 makes the circumference 0, and dividing the speed by it would give an infinite
    // angle that later steps could never bring back.
    options.radius = 0.0f;
    CarRig rig(options, false);
    rig.Body().SetLinearVelocity(Vector3(0.0f, 0.0f, -10.0f));
    rig.Car().Update(kStepMilliseconds);
    for (const auto& wheel : rig.Car().GetWheels())
        EXPECT_EQ(0.0f, wheel->GetSpinAngle());
}

// Impulses are divided by the mass, so a car without any is left out of the step entirely: no
// event, no launch throttle, no wheel contact. The throttle is open to show that it has no effect.
TEST(RaycastCarComponent, ACarOfNoMassIsNotSteppedAndSaysSoOnce)
{
    BoxCarOptions options;
    options.mass = 0.0f;
    CarRig rig(options);
    EventLog log;
    rig.CarActor()->FindComponent<general::components::EventsComponent>()->RegisterEvent(&log);
    rig.SetInput(Input::kThrottle, 1.0f);
    const std::string captured = qx::testsupport::CapturedStderr([&] {
        for (int i = 0; i < 3; ++i)
            rig.Car().Update(kStepMilliseconds);
    });
    EXPECT_NE(std::string::npos, captured.find("not stepped")) << captured;
    EXPECT_NE(std::string::npos, captured.find("mass 0")) << captured;
    // The first and the last match are at the same place, so three updates wrote the message once.
    // The check before it rules out that both searches found nothing.
    EXPECT_EQ(captured.find("mass 0"), captured.rfind("mass 0")) << captured;
    EXPECT_TRUE(log.ids.empty());
    EXPECT_EQ(0.0f, rig.Car().GetLaunchThrottle());
    EXPECT_FALSE(rig.Car().GetWheels()[0]->IsInContact());
    rig.CarActor()->FindComponent<general::components::EventsComponent>()->UnregisterEvent(&log);
}

TEST(RaycastCarComponent, ACarOutsideAWorldKeepsItsState)
{
    CarRig rig;
    // With the body out of the world, Update has to return before it changes anything. The open
    // throttle therefore gives no launch throttle, and the car still reports the ground contact it
    // had before the call.
    rig.World().RemoveRigidBodies();
    rig.SetInput(Input::kThrottle, 1.0f);
    rig.Car().Update(kStepMilliseconds);
    EXPECT_EQ(0.0f, rig.Car().GetLaunchThrottle());
    EXPECT_TRUE(rig.Car().IsOnGround());
}

// Standing on its wheels at a known height, sliding: every wheel in contact
// with compression 0.08 m.
class OnTheGround : public OneStep {
protected:
    // Radius 0.33 plus rest length 0.3 less this height leaves the compression of 0.08. The loads
    // worked out in the tests below depend on it.
    static constexpr float kHeight = 0.55f;

    // The sideways impulse of an axle's first wheel after one step.
    Vector3 Sideways(int axle) { return Axle(axle).GetWheelAttachments().front().sidewaysImpulse; }
};

TEST_F(OnTheGround, HoldingTheHandbrakeBelowThreeMetresASecondLetsItGo)
{
    const struct {
        float speed, left;
    } cases[] = {{0.0f, 0.0f}, {2.9f, 0.0f}, {10.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        // Set again for each case because the step may have cleared it. The car changes the input
        // itself, so the handbrake stays off until someone pulls it again.
        m_Rig.SetInput(Input::kHandbrake, 1.0f);
        Place(kHeight, Vector3(0.0f, 0.0f, -c.speed));
        StepCar();
        EXPECT_EQ(c.left, m_Rig.Inputs().GetInput(Input::kHandbrake));
    }
}

// The limit belongs to the slow side: at exactly 3 m/s a wheel reports no slip angle, while at
// 3.01 m/s the purely sideways motion reads as 90 degrees with the sign of its direction. The
// sideways impulse opposes the slide in both branches.
TEST_F(OnTheGround, ATangentialSpeedOfThreeTakesTheSlowBranch)
{
    const struct {
        const char* name;
        float sideways, slip;
    } cases[] = {{"exactly 3 m/s", 3.0f, 0.0f}, {"a little faster", 3.01f, 90.0f}, {"the other way", -3.01f, -90.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(kHeight, Vector3(c.sideways, 0.0f, 0.0f));
        StepCar();
        for (const auto& wheel : m_Rig.Car().GetWheels()) {
            ASSERT_TRUE(wheel->IsInContact());
            EXPECT_NEAR(c.slip, wheel->GetSlipAngle(), 1e-3f);
            EXPECT_NEAR(std::fabs(c.sideways), wheel->GetContactSpeed(), 1e-5f);
        }
        // Against the slide either way.
        EXPECT_LT(Sideways(0).getX() * c.sideways, 0.0f);
        // The car's own rear slip angle does not follow the wheels' figure: it is 90 in the slow
        // case too, where the wheels report 0, and it carries no sign.
        EXPECT_NEAR(90.0f, m_Rig.Car().GetRearSlipAngle(), 1e-3f);
    }
}

TEST_F(OnTheGround, ASlipAngleOfZeroGivesNoSidewaysForce)
{
    // At 10 m/s the wheels are past the slow branch, so the zero comes from the curve, which
    // starts at 0 for a slip of 0.
    Place(kHeight, Vector3(0.0f, 0.0f, -10.0f));
    StepCar();
    for (int axle = 0; axle < 2; ++axle)
        EXPECT_EQ(0.0f, length(Sideways(axle)));
}

TEST_F(OnTheGround, GripGrowsWithTheLogarithmOfTheLoad)
{
    // Weight per wheel 3000 N; a spring of k gives 80 k N at 0.08 m. A grip
    // factor this small keeps the curve's grip below the sliding limit.
    const struct {
        const char* name;
        // The share is the base-2 logarithm of 1 + load ratio. A stiffness of 112.5 gives 9000 N,
        // three times the wheel's weight, and log2(4) = 2. Without any load there is no grip.
        float stiffness, gripShare;
    } cases[] = {{"load ratio 0", 0.0f, 0.0f}, {"load ratio 1", 37.5f, 1.0f}, {"load ratio 3", 112.5f, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& axle : m_Rig.Car().GetAxles()) {
            const_cast<RaycastAxleComponent&>(*axle).SetSuspensionStiffness(c.stiffness);
            // Without dampening the load comes from the spring alone, so the ratios in the table
            // are exact.
            const_cast<RaycastAxleComponent&>(*axle).SetSuspensionDampening(0.0f);
            const_cast<RaycastAxleComponent&>(*axle).SetGripFactor(0.001f);
        }
        Place(kHeight, Vector3(10.0f, 0.0f, 0.0f));
        StepCar();
        // 3000 N x curve(90) 100 x grip 0.001 at load ratio 1, for 33 ms.
        EXPECT_NEAR(c.gripShare * 300.0f * 0.033f, length(Sideways(1)), 1e-3f);
    }
}

TEST_F(OnTheGround, SteeringBeyondHalfATurnStopsAtHalfATurn)
{
    // The speed of about 10.8 m/s keeps the wheels out of the slow branch, where the slip angle
    // would be 0 for any steering.
    auto frontSlip = [this](float steering) {
        m_Rig.SetInput(Input::kSteeringAngle, steering);
        Place(kHeight, Vector3(4.0f, 0.0f, -10.0f));
        StepCar();
        return Axle(0).GetWheelAttachments().front().wheel->GetSlipAngle();
    };
    const float straight = frontSlip(0.0f);
    // The drag of the step has already slowed the car a little.
    EXPECT_NEAR(std::atan2(4.0f, 10.0f) * 57.29578f, straight, 0.02f);
    EXPECT_FLOAT_EQ(frontSlip(180.0f), frontSlip(200.0f));
    EXPECT_FLOAT_EQ(frontSlip(-180.0f), frontSlip(-200.0f));
    // Shows that steering still matters just below the limit. Without this, the two equalities
    // above would also hold if the input were ignored.
    EXPECT_NE(frontSlip(160.0f), frontSlip(200.0f));
    // Full drift: the wheels stay straight.
    m_Rig.SetInput(Input::kDriftFactor, 1.0f);
    EXPECT_FLOAT_EQ(straight, frontSlip(25.0f));
}

TEST_F(OnTheGround, ARolledCarSteersItsWheelsAboutTheWorldSpaceDownVector)
{
    // Rolled 30 degrees onto its left side, only the left wheels reach the
    // ground. The steering turn takes the wheel's world-space down vector
    // as an axis of the wheel's own frame, as the handling was tuned with;
    // about the wheel's own down axis the slip would come out otherwise.
    const float roll = 30.0f * 0.017453294f;
    const float steering = 20.0f;
    m_Rig.SetInput(Input::kSteeringAngle, steering);
    Place(0.7f, Vector3(0.0f, 0.0f, -10.0f), Quat::rotationZ(roll));
    StepCar();
    const auto& wheel = Axle(0).GetWheelAttachments().front().wheel;
    ASSERT_TRUE(wheel->IsInContact());

    const Quat body = Quat::rotationZ(roll);
    // The body's up axis negated: at 30 degrees of roll, down is (0.5, -0.866, 0).
    const Vector3 down = Matrix4::rotation(body).getCol(1).getXYZ() * -1.0f;
    // The sign is turned round because the axis points down: -20 degrees about down is +20 about
    // up, a left turn.
    const float turn = -steering * 0.017453294f;
    // Splits the direction of travel over the frame's X and Z axes; the angle between the two
    // parts is the slip.
    auto slipOf = [](const Quat& frame) {
        const Matrix4 m = Matrix4::rotation(frame);
        // Sliding straight along -Z over flat ground.
        return std::atan2(-m.getCol(0).getZ(), std::fabs(m.getCol(2).getZ())) * 57.29578f;
    };
    const float kept = slipOf(body * Quat::rotation(turn, down));
    const float ownAxis = slipOf(body * Quat::rotation(turn, Vector3(0.0f, -1.0f, 0.0f)));
    // The two readings must lie far enough apart to be told from each other. About the wheel's own
    // axis the slip is the full 20 degrees; about the world-space vector it is about 17.5, since
    // only 0.866 of that axis lies along the wheel's Y.
    ASSERT_GT(std::fabs(kept - ownAxis), 1.0f);
    EXPECT_NEAR(kept, wheel->GetSlipAngle(), 0.05f);
}

// The free step runs first, while the handbrake input is still 0, and serves as the measure for
// the second. At 11.2 m/s the car is too fast to let go of the handbrake, so both factors act in
// full: 0.9 in front and 0.2 at the rear.
TEST_F(OnTheGround, AFullHandbrakeKeepsAFifthOfTheRearGripAndMostOfTheFront)
{
    Vector3 free[2];
    Place(kHeight, Vector3(5.0f, 0.0f, -10.0f));
    StepCar();
    free[0] = Sideways(0);
    free[1] = Sideways(1);
    m_Rig.SetInput(Input::kHandbrake, 1.0f);
    Place(kHeight, Vector3(5.0f, 0.0f, -10.0f));
    StepCar();
    ASSERT_GT(length(free[0]), 0.0f);
    EXPECT_NEAR(0.9f * length(free[0]), length(Sideways(0)), 1e-4f * length(free[0]));
    EXPECT_NEAR(0.2f * length(free[1]), length(Sideways(1)), 1e-4f * length(free[1]));
}

TEST_F(OnTheGround, NoDriftInputNoDriftTorque)
{
    // The same step with and without a drift torque to give: only a drift
    // input lets it act.
    auto yawRate = [this](float drift, float handbrake, float torque) {
        m_Rig.Car().SetDriftModeMaxTurningTorque(torque);
        m_Rig.SetInput(Input::kSteeringAngle, 20.0f);
        m_Rig.SetInput(Input::kDriftFactor, drift);
        m_Rig.SetInput(Input::kHandbrake, handbrake);
        Place(kHeight, Vector3(0.0f, 0.0f, -10.0f));
        StepCar();
        return m_Rig.Body().GetAngularVelocity().getY();
    };
    EXPECT_FLOAT_EQ(yawRate(0.0f, 0.0f, 0.0f), yawRate(0.0f, 0.0f, 4400.0f));
    // A full handbrake cancels the drift torque even at full drift input, so the size of the
    // torque makes no difference here.
    EXPECT_FLOAT_EQ(yawRate(1.0f, 1.0f, 0.0f), yawRate(1.0f, 1.0f, 4400.0f));
    EXPECT_GT(yawRate(1.0f, 0.0f, 4400.0f), yawRate(1.0f, 0.0f, 0.0f));
}

TEST_F(OnTheGround, TheBrakeAmountIsNotUsed)
{
    float left[2];
    // The brake acts as a switch: a touch of 0.05 slows the car exactly as much as 1.0 does.
    const float brakes[2] = {0.05f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        m_Rig.SetInput(Input::kBrake, brakes[i]);
        Place(kHeight, Vector3(0.0f, 0.0f, -10.0f));
        StepCar();
        left[i] = m_Rig.Body().GetLinearVelocity().getZ();
    }
    EXPECT_FLOAT_EQ(left[0], left[1]);
}

TEST_F(OnTheGround, ReverseWinsOverThrottleOnTheDrivenAxleOnly)
{
    // The clutch starts pushed in: let it out first.
    m_Rig.Step(cartest::kStepsPerSecond);
    const struct {
        const char* name;
        // The sign is that of the impulse along Z, so -1 is forward.
        float throttle, reverse, sign;
    } cases[] = {{"throttle drives forward", 1.0f, 0.0f, -1.0f},
                 {"reverse drives backward", 0.0f, 1.0f, 1.0f},
                 {"reverse wins", 1.0f, 1.0f, 1.0f},
                 {"neither", 0.0f, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Rig.SetInput(Input::kThrottle, c.throttle);
        m_Rig.SetInput(Input::kReverse, c.reverse);
        Place(kHeight, Vector3(0.0f, 0.0f, 0.0f));
        StepCar();
        const Vector3 drive = Axle(1).GetWheelAttachments().front().driveImpulse;
        // Reduces the impulse to its sign, since its size depends on the engine. With neither
        // pedal it has to be exactly zero.
        EXPECT_EQ(c.sign, drive.getZ() > 0.0f ? 1.0f : (drive.getZ() < 0.0f ? -1.0f : 0.0f));
        EXPECT_EQ(0.0f, length(Axle(0).GetWheelAttachments().front().driveImpulse));
    }
}

TEST(RaycastCarComponent, KnowsWhenItStandsOffTheRoad)
{
    const struct {
        // Both names contain "road", yet only the second counts as off the road.
        const wchar_t* material;
        bool offroad;
    } cases[] = {{L"t_road_asphalt", false}, {L"t_offroad_grass", true}};
    for (const auto& c : cases) {
        CarRig rig(BoxCarOptions(), true, c.material);
        rig.Step(3);
        EXPECT_EQ(c.offroad, rig.Car().IsOffroad());
        EXPECT_TRUE(rig.Car().IsOnGround());
    }
}

TEST(RaycastCarComponent, AverageSpeedCoversTheLastTwoSeconds)
{
    CarRig rig(BoxCarOptions(), false);
    RaycastCarComponent& car = rig.Car();
    // 90 steps at speeds 1, 2, ... : the last 61 samples are within 2 s.
    for (int i = 1; i <= 90; ++i) {
        rig.Body().SetLinearVelocity(Vector3(0.0f, 0.0f, -static_cast<float>(i)));
        car.Update(kStepMilliseconds);
    }
    const float average = car.GetAverageSpeed();
    // Steps of 33 ms put 61 samples into two seconds, here the speeds 30 to 90 with a mean of 60.
    // An average over all 90 steps would be 45.5 and fall outside the bounds.
    EXPECT_GT(average, 55.0f);
    EXPECT_LT(average, 65.0f);
    // Asking twice gives the same answer: reading does not use up the samples.
    EXPECT_EQ(average, car.GetAverageSpeed());
    car.EnableAverageSpeedSampling(false);
    // With sampling off, the current speed stands in for the average.
    EXPECT_FLOAT_EQ(90.0f, car.GetAverageSpeed());
    car.EnableAverageSpeedSampling(true);
    rig.Body().SetLinearVelocity(Vector3(0.0f, 0.0f, -4.0f));
    car.Update(kStepMilliseconds);
    rig.Body().SetLinearVelocity(Vector3(0.0f, 0.0f, -6.0f));
    car.Update(kStepMilliseconds);
    // Switching sampling back on starts from nothing: only 4 and 6 count. Any of the earlier, much
    // higher speeds would lift the result far above 5.
    EXPECT_NEAR(5.0f, car.GetAverageSpeed(), 0.02f);
}

TEST(RaycastCarComponent, TyreFiguresComeFromTheFrontAxle)
{
    CarRig rig;
    // The curve gives 90 at 2 degrees, and the sign of the angle carries over to the force.
    EXPECT_FLOAT_EQ(90.0f * 30.0f, rig.Car().GetMaxTyreForce(2.0f));
    EXPECT_FLOAT_EQ(-90.0f * 30.0f, rig.Car().GetMaxTyreForce(-2.0f));
    // The peak of the curve is at 12 degrees, but this figure is in radians: 0.209.
    EXPECT_FLOAT_EQ(12.0f * 0.017453294f, rig.Car().GetMaxTyreForceSteeringAngle());
    // The engine's top speed under "Cars/Speed Scale".
    EXPECT_FLOAT_EQ(55.0f * 0.79f, rig.Car().GetMaxSpeed());
}

// A refused value leaves the one before it in place, here the defaults 0.6, 0.74 and 1. This
// matters because a single NaN would spread through every later step.
TEST(RaycastCarComponent, TuningSettersRefuseWhatIsNotANumber)
{
    CarRig rig;
    RaycastCarComponent& car = rig.Car();
    const std::string captured = qx::testsupport::CapturedStderr([&] {
        car.SetRollDamping(NAN);
        car.SetDragCoefficient(INFINITY);
        car.SetGripFactor(-INFINITY);
    });
    EXPECT_FLOAT_EQ(0.6f, car.GetRollDamping());
    EXPECT_FLOAT_EQ(0.74f, car.GetDragCoefficient());
    EXPECT_FLOAT_EQ(1.0f, car.GetGripFactor());
    for (const char* refusal : {"SetRollDamping: refused", "SetDragCoefficient: refused", "SetGripFactor: refused"})
        EXPECT_NE(std::string::npos, captured.find(refusal)) << refusal << "\n" << captured;
}

TEST(RaycastCarComponent, ReadsItsKeysAndTakesTheEngineBesideIt)
{
    cartest::RootRecordLoader loader({zarn::car::EngineComponent::Type(), RaycastCarComponent::Type()});
    ASSERT_TRUE(loader.Load({support::SceneRecord("EngineComponent").Float("MaxRPM", 7000.0f),
                             support::SceneRecord("RaycastCarComponent")
                                 .Float("GlobalGripFactor", 1.25f)
                                 .Float("DriftModeMaxTurningTorque", 3000.0f)
                                 .Float("ChassisRollDamping", 0.5f)
                                 .Float("DownForceCoefficient", 0.2f)
                                 .Float("ChassisRestHeight", 0.6f)}));
    const RaycastCarComponent* car = loader.Get<RaycastCarComponent>();
    ASSERT_NE(nullptr, car);
    EXPECT_FLOAT_EQ(1.25f, car->GetGripFactor());
    EXPECT_FLOAT_EQ(3000.0f, car->GetDriftModeMaxTurningTorque());
    EXPECT_FLOAT_EQ(0.5f, car->GetRollDamping());
    EXPECT_FLOAT_EQ(0.2f, car->GetDownForceCoefficient());
    EXPECT_FLOAT_EQ(0.6f, car->GetChassisRestHeight());
    // Compares addresses: the car must hold the very engine loaded beside it, not one of its own.
    EXPECT_EQ(loader.Get<zarn::car::EngineComponent>(), car->GetEngine().get());
    // No keys for these: the defaults stay.
    EXPECT_FLOAT_EQ(0.74f, car->GetDragCoefficient());
    EXPECT_FLOAT_EQ(0.8f, car->GetAngularDamping());
}

TEST(RaycastCarComponent, MissingKeysReadAsZeroAndBadNumbersAreRefused)
{
    cartest::RootRecordLoader loader({RaycastCarComponent::Type(), zarn::car::RaycastWheelComponent::Type()});
    ASSERT_TRUE(loader.Load({support::SceneRecord("RaycastCarComponent"), support::SceneRecord("RaycastWheelComponent")}));
    ASSERT_NE(nullptr, loader.Get<RaycastCarComponent>());
    // A key that is missing overwrites the default with 0: the grip factor is 1 and the roll
    // damping 0.6 in a car made in code.
    EXPECT_EQ(0.0f, loader.Get<RaycastCarComponent>()->GetGripFactor());
    EXPECT_EQ(0.0f, loader.Get<RaycastCarComponent>()->GetRollDamping());
    EXPECT_EQ(0.0f, loader.Get<RaycastCarComponent>()->GetDriftModeMaxTurningTorque());
    ASSERT_NE(nullptr, loader.Get<zarn::car::RaycastWheelComponent>());
    EXPECT_EQ(0.0f, loader.Get<zarn::car::RaycastWheelComponent>()->GetRadius());

    const std::string captured = qx::testsupport::CapturedStderr([&] {
        // The radius of -0.3 is a finite number and is still refused, while the rest length in the
        // same record is read. One bad key does not discard the others.
        ASSERT_TRUE(loader.Load({support::SceneRecord("RaycastCarComponent")
                                     .Float("GlobalGripFactor", NAN)
                                     .Float("ChassisRestHeight", INFINITY),
                                 support::SceneRecord("RaycastWheelComponent").Float("Radius", -0.3f).Float("RestLength", 0.3f)}));
    });
    // The components are fetched again after the second Load instead of keeping pointers from the
    // first.
    EXPECT_EQ(0.0f, loader.Get<RaycastCarComponent>()->GetGripFactor());
    EXPECT_EQ(0.0f, loader.Get<RaycastCarComponent>()->GetChassisRestHeight());
    EXPECT_EQ(0.0f, loader.Get<zarn::car::RaycastWheelComponent>()->GetRadius());
    EXPECT_FLOAT_EQ(0.3f, loader.Get<zarn::car::RaycastWheelComponent>()->GetRestLength());
    for (const char* refusal : {"SetGripFactor: refused", "LoadData", "SetRadius: refused"})
        EXPECT_NE(std::string::npos, captured.find(refusal)) << refusal << "\n" << captured;
}

}  // namespace
