/*
 * Checks how a RaycastDriver acts on a car it is given and what it reports back, with gadgets,
 * grip, visibility and pose as the main subjects. The fixture builds the car with its parts, hands
 * it to a driver and leaves the stepping to the tests, which set state, call the driver and then
 * read the rig's car, body or nitro log. The interpolator's curves are also tested alone, without
 * a car. Table-driven tests on the fixture reuse one driver, so state carries over from case to
 * case.
 */
#include "zarn/car/RaycastDriver.h"

#include <gtest/gtest.h>

#include "CarRig.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "zarn/powerups/PowerUpID.h"
#include "zarn/track/TrackComponent.h"

namespace cartest {
namespace {

using zarn::car::RaycastDriver;
namespace powerups = zarn::powerups;

// The nitro on and off calls are dropped here, so the log holds visibility changes alone and a
// test can compare the whole list.
class RecordingNitroEffect : public cs::Component, public zarn::car::INitroEffect {
public:
    const cs::ComponentType* GetType() const override { return cs::Component::Type(); }
    void EnableEffect(bool enable) override { calls.push_back(enable ? "show" : "hide"); }
    void EnableNitro() override {}
    void DisableNitro() override {}

    std::vector<std::string> calls;
};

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
        // The nitro effect, chassis group and bonnet go onto the car before SetVehicleActor, since
        // the driver is expected to have found its parts once that call returns.
        const ActorPtr car = rig.CarActor();
        car->AddComponent(cs::component_ptr<cs::Component>(nitro));
        chassis = car->FindChild(L"Chassis");
        chassis->AddComponent(cs::m3g::GroupComponent::Create());
        bonnet = NamedActor(L"Bonnet", Vectormath::Aos::Vector3(0.0f));
        bonnet->AddComponent(cs::m3g::GroupComponent::Create());
        car->AddChild(bonnet);
        driver->SetVehicleActor(car);
        driver->SetTrackComponent(track);
    }

    bool Shown(const ActorPtr& actor) const { return actor->GetNodeComponent()->IsVisible(); }

    // Members are destroyed in reverse order, so the driver goes before the actors and the rig.
    // Keep rig first and driver last: the driver is registered as a listener on the rig's car. The
    // order also matters at construction, where track is added to trackActor.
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
    // Asserted, not expected, because front() on an empty list below would be undefined.
    ASSERT_EQ(1u, events->GetListeners().size());
    EXPECT_EQ(static_cast<qx::IEventListener*>(driver.get()), events->GetListeners().front());
}

// The car actor outlives its driver: the driver must no longer be called.
TEST_F(RaycastDriverFixture, ADestroyedDriverNoLongerListensToItsCar)
{
    driver.reset();
    const cs::component_ptr<general::components::EventsComponent> events =
        On<general::components::EventsComponent>(rig.CarActor());
    EXPECT_TRUE(events->GetListeners().empty());
}

// The log has no entry for the first call, so a new driver already counts as visible. Only changes
// reach the effect: of four calls, the second gives "hide" and the third "show".
TEST_F(RaycastDriverFixture, ShowingTwiceAllowsTheNitroEffectOnce)
{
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
    // The chosen part is remembered apart from the visible flag: hiding in bonnet mode hides both
    // parts, and showing again brings back the bonnet, not the chassis.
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
    // Under an oil slick traction follows grip but does not drop below 0.5: grip 0.2 gives 0.5,
    // grip 0.7 gives 0.7. Without the slick traction stays at 1.0 even though sideways grip is
    // still 0.2.
    const Case cases[] = {
        {"oil slick, low grip", 0.2f, true, 0.2f, 0.5f},
        {"oil slick, grip coming back", 0.7f, true, 0.7f, 0.7f},
        {"no oil slick", 0.2f, false, 0.2f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zarn::car::GripInterpolator& grip = driver->GetGripInterpolator();
        // Equal start and target hold the value constant, so the 33 ms step cannot shift the
        // expected grip.
        grip.start = grip.target = c.value;
        grip.elapsed = 0;
        grip.duration = 1000;
        driver->SetPowerUpEffectActive(powerups::OilSlick, c.oilSlick);

        driver->Update(qx::Timestep(33));

        EXPECT_FLOAT_EQ(c.grip, rig.Car().GetSidewaysGripScale());
        EXPECT_FLOAT_EQ(c.traction, rig.Car().GetTractionScale());
    }
}

TEST(GripInterpolatorTest, EasesFromStartToTargetAndStopsAtTheEnd)
{
    struct Case {
        const char* name;
        int type;
        int32_t advance;
        float value;
    };
    // With start 0.2 and target 1.0 the value is 0.2 + 0.8 * progress. Ease in at a quarter has
    // progress 0.25 * 0.25 = 0.0625, giving 0.25; ease out has 1 - 0.75 * 0.75 = 0.4375, giving
    // 0.55. The cosine curve is already half way at a quarter of the time, and 1500 of 1000 ms
    // stops at the target.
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
    // An interpolator that was never set up yields full grip.
    zarn::car::GripInterpolator idle;
    EXPECT_FLOAT_EQ(1.0f, idle.Advance(33));
}

TEST_F(RaycastDriverFixture, ADisabledDriverStepsNothing)
{
    driver->GetGripInterpolator().duration = 1000;
    driver->SetTimeSinceContact(2.0f);
    driver->SetEnabled(false);

    driver->Update(qx::Timestep(33));

    EXPECT_FALSE(driver->IsEnabled());
    EXPECT_EQ(0, rig.Body().GetCollisionGroup());
    EXPECT_EQ(0, driver->GetGripInterpolator().elapsed);
    EXPECT_FLOAT_EQ(2.0f, driver->GetTimeSinceContact());

    // The same step now takes effect, which shows that the disabled flag alone held it back.
    // Contact time is in seconds while the step is in milliseconds: 2.0 + 0.033.
    driver->SetEnabled(true);
    driver->Update(qx::Timestep(33));
    EXPECT_EQ(2, rig.Body().GetCollisionGroup());
    EXPECT_EQ(33, driver->GetGripInterpolator().elapsed);
    EXPECT_FLOAT_EQ(2.033f, driver->GetTimeSinceContact());
}

TEST_F(RaycastDriverFixture, AGadgetEffectCountsAsContact)
{
    driver->SetPowerUpEffectActive(powerups::EMP, true);
    driver->Update(qx::Timestep(33));
    // Exactly zero, not 0.033: an active effect resets the timer in the same update.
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
    // The flip response is not part of what Reset clears, so the 6 set above survives.
    EXPECT_EQ(6u, driver->GetFlipResponse());
}

TEST_F(RaycastDriverFixture, SpeedIsTheCarsForwardSpeedAndTheScaledOneUndoesTheGlobalScale)
{
    rig.Body().SetLinearVelocity(Vectormath::Aos::Vector3(0.0f, 0.0f, -7.9f));
    rig.Car().Update(qx::Timestep(33));
    EXPECT_NEAR(rig.Car().GetForwardSpeed(), driver->GetSpeed(), 1e-6f);
    // The scale is divided out, so a forward speed of 7.9 would read as 10.
    EXPECT_NEAR(driver->GetSpeed() / 0.79f, driver->GetScaledSpeed(), 1e-4f);
}

TEST_F(RaycastDriverFixture, FacingDownADirectionTurnsTheCarAboutTheVertical)
{
    // The 0.3 of height must not pitch the car. Flattened, the direction is +X, so the back axis,
    // opposite to forward, comes out as (-1, 0, 0).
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
    // Columns 0 to 2 hold the rotation and column 3 the position; the bottom row is the same for
    // every rigid transform, so it is not compared.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(wanted.getElem(c, r), pose.getElem(c, r), 1e-4f) << c << "," << r;
}

}  // namespace
}  // namespace cartest
