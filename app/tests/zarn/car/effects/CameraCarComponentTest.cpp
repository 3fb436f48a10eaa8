// The player's car as its views read it: found among the car actor's own
// components, answering from the box car's simulation, its inputs as the
// input state numbers them, nothing from a car or driver that is not there.

#include "zarn/car/effects/CameraCarComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "CarRig.h"
#include "zarn/cameras/CarComponents.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/powerups/ids/PowerUpID.h"

namespace cartest {
namespace {

using zarn::cameras::ICameraCar;
using zarn::car::CameraCarComponent;
using zarn::car::VehicleInputStateComponent;

// Checks a component that answers the views' questions from a car component and a weakly held
// driver. SetUp puts it on the rig's car actor and fetches it back through the cameras' own
// lookup, so the fixture's tests ask through the interface the views use. They change the rig's
// inputs, step the simulation or drop the driver, then compare the answers with their source. The
// last test builds the component from empty pointers, without a rig.
class CameraCarComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture holds the strong reference, as the component is handed just a weak one and
        // would find no driver once this pointer is reset.
        m_Driver = boost::make_shared<zarn::car::RaycastDriver>(m_Rig.CarActor());
        m_Rig.CarActor()->AddComponent(cs::component_ptr<cs::Component>(new CameraCarComponent(
            On<zarn::car::RaycastCarComponent>(m_Rig.CarActor()),
            boost::weak_ptr<const zarn::car::RaycastDriver>(m_Driver))));
        m_Camera = zarn::cameras::CarComponents::Find(m_Rig.CarActor()).car;
    }

    CarRig m_Rig;
    boost::shared_ptr<zarn::car::RaycastDriver> m_Driver;
    cs::component_ptr<ICameraCar> m_Camera;
};

TEST_F(CameraCarComponentTest, TheViewsFindItAndReadTheInputsAsTheInputStateNumbersThem)
{
    ASSERT_TRUE(m_Camera) << "the views do not find the car's camera component";
    const struct {
        const char* name;
        ICameraCar::Input input;
        VehicleInputStateComponent::InputType state;
        float value;
    } cases[] = {
        {"throttle", ICameraCar::kInputThrottle, VehicleInputStateComponent::kThrottle, 0.7f},
        {"brake", ICameraCar::kInputBrake, VehicleInputStateComponent::kBrake, 0.2f},
        {"handbrake", ICameraCar::kInputHandbrake, VehicleInputStateComponent::kHandbrake, 1.0f},
        {"reverse", ICameraCar::kInputReverse, VehicleInputStateComponent::kReverse, 0.5f},
    };
    // All four are set before the first is read, and their values differ, so an answer taken from
    // the wrong slot shows: the brake read as the throttle would give 0.7 instead of 0.2.
    for (const auto& c : cases)
        m_Rig.SetInput(c.state, c.value);
    m_Rig.SetInput(VehicleInputStateComponent::kSteeringAngle, 12.0f);
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.value, m_Camera->GetInput(c.input)) << c.name;
    // The steering angle is no input of the views.
    EXPECT_FLOAT_EQ(0.0f, m_Camera->GetInput(static_cast<ICameraCar::Input>(VehicleInputStateComponent::kSteeringAngle)));
    // A number below the range is answered with 0 as well.
    EXPECT_FLOAT_EQ(0.0f, m_Camera->GetInput(static_cast<ICameraCar::Input>(-1)));
}

TEST_F(CameraCarComponentTest, SpeedsAndTheEngineComeFromTheCarAsItDrives)
{
    ASSERT_TRUE(m_Camera);
    m_Rig.SetInput(VehicleInputStateComponent::kThrottle, 1.0f);
    m_Rig.Step(2 * kStepsPerSecond);
    zarn::car::RaycastCarComponent& car = m_Rig.Car();
    // The lower bounds here and on the top speed keep the comparisons after them from passing as 0
    // against 0, which a standing car would allow.
    EXPECT_GT(m_Camera->GetForwardSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(car.GetForwardSpeed(), m_Camera->GetForwardSpeed());
    EXPECT_GT(m_Camera->GetScaledMaxSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(car.GetMaxSpeed(), m_Camera->GetScaledMaxSpeed());
    EXPECT_EQ(car.GetEngine()->IsChangingGear(), m_Camera->IsChangingGear());
    EXPECT_FALSE(m_Camera->IsNitroActive());
    EXPECT_FALSE(m_Camera->IsOverdriveActive());
    EXPECT_FALSE(m_Camera->IsOffroad()) << "the rig's ground is asphalt road";
}

TEST_F(CameraCarComponentTest, ASpikeStripCountsWhileTheDriverSuffersItAndLives)
{
    ASSERT_TRUE(m_Camera);
    EXPECT_FALSE(m_Camera->IsDriverAffectedBySpikeStrip());
    m_Driver->SetPowerUpEffectActive(zarn::powerups::SpikeStrip, true);
    EXPECT_TRUE(m_Camera->IsDriverAffectedBySpikeStrip());
    // The effect is still switched on when the driver goes, so the false answer comes from the
    // expired weak pointer and not from the effect ending.
    m_Driver.reset();
    EXPECT_FALSE(m_Camera->IsDriverAffectedBySpikeStrip());
}

TEST(CameraCarComponentNoCarTest, WithoutACarEveryAnswerIsNothing)
{
    // The component sits on no actor and both its sources are empty.
    const CameraCarComponent camera{cs::component_ptr<zarn::car::RaycastCarComponent>(),
                                    boost::weak_ptr<const zarn::car::RaycastDriver>()};
    EXPECT_FLOAT_EQ(0.0f, camera.GetForwardSpeed());
    EXPECT_FLOAT_EQ(0.0f, camera.GetScaledMaxSpeed());
    EXPECT_FALSE(camera.IsChangingGear());
    EXPECT_FALSE(camera.IsNitroActive());
    EXPECT_FALSE(camera.IsOverdriveActive());
    EXPECT_FLOAT_EQ(0.0f, camera.GetInput(ICameraCar::kInputThrottle));
    EXPECT_FALSE(camera.IsOffroad());
    EXPECT_FALSE(camera.IsDriverAffectedBySpikeStrip());
}

}  // namespace
}  // namespace cartest
