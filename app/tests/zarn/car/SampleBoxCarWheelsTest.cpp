// The sample box car's wheels as the raycast car moves them: loaded from
// the prefab make-sample-content writes and driven on the sample oval, each
// wheel's pivot (the mesh the car turns) hangs at its suspension length,
// spins with the road going by and, on the front axle, steers.

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "DriveHarness.h"
#include "qx/componentsold/transforms/TransformComponent.h"

namespace {

using cartest::DriveHarness;
using cartest::Inputs;
using zarn::car::RaycastWheelComponent;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

constexpr float kDegrees = 0.017453294f;

class SampleBoxCarWheels : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Drive.Load(m_Dir)); }

    // The wheel whose actor has the name (names are kept in lower case).
    RaycastWheelComponent* Wheel(const wchar_t* name)
    {
        for (const auto& wheel : m_Drive.Car().GetWheels()) {
            if (wheel->GetActorPointer() && wheel->GetActorPointer()->GetName() == qx::String(name))
                return wheel.get();
        }
        return nullptr;
    }

    qx::testsupport::TempDir m_Dir;
    DriveHarness m_Drive;
};

TEST_F(SampleBoxCarWheels, TheWheelsSpinWithTheRoadHangOnTheirSpringsAndTheFrontOnesSteer)
{
    m_Drive.Run({{1.0f, Inputs()}, {2.0f, Inputs().Throttle(1.0f)}});
    const float steering = 12.0f;
    m_Drive.Run({{0.2f, Inputs().Throttle(0.5f).Steering(steering)}});
    ASSERT_GT(m_Drive.Car().GetForwardSpeed(), 5.0f);

    struct Case {
        const wchar_t* wheel;
        bool front;
        float mirror;  // the left pivots mirror the one wheel mesh
    };
    const Case cases[] = {
        {L"locator_suspension_front_left", true, -1.0f},
        {L"locator_suspension_front_right", true, 1.0f},
        {L"locator_suspension_rear_left", false, -1.0f},
        {L"locator_suspension_rear_right", false, 1.0f},
    };
    for (const Case& c : cases) {
        const std::string name(c.wheel, c.wheel + std::wcslen(c.wheel));
        RaycastWheelComponent* wheel = Wheel(c.wheel);
        ASSERT_NE(nullptr, wheel) << name;
        ASSERT_TRUE(wheel->IsInContact()) << name;
        const auto pivot = wheel->GetMeshActor();
        ASSERT_TRUE(pivot && pivot->GetTransformComponent()) << name;
        qx::componentsold::transforms::TransformComponent& t = *pivot->GetTransformComponent();

        // Driving forward turns the tread back under the car: a negative
        // spin about the axle, and not a whole turn's worth of nothing.
        const float spin = wheel->GetSpinAngle();
        EXPECT_NE(0.0f, spin) << name;
        const Quat expected = c.front ? Quat::rotationY(steering * kDegrees) * Quat::rotationX(spin)
                                      : Quat::rotationX(spin);
        const Quat actual = t.GetLocalRotation();
        EXPECT_NEAR(1.0f, std::fabs(Vectormath::Aos::dot(expected, actual)), 1e-4f) << name;
        EXPECT_FLOAT_EQ(c.mirror, t.GetLocalScale().getX()) << name;

        // The pivot hangs at the suspension length, so the tyre meets the
        // road where the wheel's ray does.
        const Vector3 at = t.GetLocalPosition();
        EXPECT_FLOAT_EQ(0.0f, at.getX()) << name;
        EXPECT_NEAR(-wheel->GetSuspensionLength(), at.getY(), 1e-5f) << name;
        EXPECT_LT(at.getY(), 0.0f) << name;
        EXPECT_GE(at.getY(), -wheel->GetRestLength()) << name;
        const float bottom = t.GetWorldPosition().getY() - wheel->GetRadius();
        EXPECT_NEAR(wheel->GetCollisionInfo().collisionPoint.getY(), bottom, 0.02f) << name;
    }
}

TEST_F(SampleBoxCarWheels, TheSpinFollowsTheDistanceDriven)
{
    m_Drive.Run({{1.0f, Inputs()}});
    RaycastWheelComponent* wheel = Wheel(L"locator_suspension_rear_right");
    ASSERT_NE(nullptr, wheel);
    // The spin wraps at a whole turn: sum it step by step.
    float turned = 0.0f;
    float distance = 0.0f;
    float last = wheel->GetSpinAngle();
    for (int i = 0; i < 60; ++i) {
        const auto samples = m_Drive.Run({{cartest::kStepSeconds, Inputs().Throttle(1.0f)}});
        float step = wheel->GetSpinAngle() - last;
        if (step > 3.14159265f)
            step -= 6.2831853f;
        if (step < -3.14159265f)
            step += 6.2831853f;
        turned += step;
        last = wheel->GetSpinAngle();
        distance += samples.back().forwardSpeed * cartest::kStepSeconds;
    }
    ASSERT_GT(distance, 1.0f);
    // One radian per circumference travelled, backwards.
    EXPECT_NEAR(-distance / wheel->GetCircumference(), turned, 0.05f * distance / wheel->GetCircumference());
}

}  // namespace
