/*
 * Checks a wheel that finds the ground by ray cast: its suspension length and contact, the choice
 * of its mesh child, its spin angle and its refusal of bad sizes. The fixture tests build a flat
 * ground and a wheel, move the wheel to a height, cast, and then read the result back from the
 * wheel. That order matters, since a cast works from the position the wheel has at that moment.
 * The plain tests need no ground and drive the component directly.
 */
#include "zarn/car/simulation/RaycastWheelComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CarRig.h"
#include "qx/componentsold/Scene.h"
#include "support/Captured.h"

namespace {

using cartest::ActorPtr;
using cartest::Add;
using cartest::NamedActor;
using cartest::On;
using qx::componentsold::component_ptr;
using Vectormath::Aos::Vector3;
using zarn::car::RaycastWheelComponent;
using zarn::physics::GroundColliderComponent;

constexpr float kTwoPi = 6.28318530717958647692f;

// A wheel of radius 0.3 and rest length 0.5 held at a height above a
// ground of one material.
class WheelOverGround : public ::testing::Test {
protected:
    // Has to run before At and Cast, which use the ground, the wheel actor and the wheel created
    // here. The material name decides whether the ground counts as road or off-road.
    void Build(const wchar_t* material)
    {
        m_Ground = cartest::MakeFlatGround(10.0f, material);
        m_Scene.AddRootActor(m_Ground);
        m_WheelActor = NamedActor(L"Locator_suspension_fl", Vector3(0.0f, 1.0f, 0.0f));
        m_Wheel = Add<RaycastWheelComponent>(m_WheelActor);
        m_Wheel->SetRadius(0.3f);
        m_Wheel->SetRestLength(0.5f);
    }

    void At(float height) { m_WheelActor->GetTransformComponent()->SetLocalPosition(Vector3(1.0f, height, 1.0f)); }

    void Cast() { m_Wheel->UpdateCollisionInfo(On<GroundColliderComponent>(m_Ground).get(), 33); }

    qx::componentsold::Scene m_Scene;
    ActorPtr m_Ground;
    ActorPtr m_WheelActor;
    component_ptr<RaycastWheelComponent> m_Wheel;
};

// The wheel reaches radius plus rest length, 0.3 + 0.5 = 0.8, below its centre. At 0.7 the length
// is 0.7 - 0.3 = 0.4 and the compression 0.5 - 0.4 = 0.1. At 0.9 the ground is out of reach, so
// the length returns to the rest length with no compression.
TEST_F(WheelOverGround, OnRoadTheSuspensionLengthIsTheHitDistanceLessTheRadius)
{
    Build(L"t_road_asphalt");
    const struct {
        float height;
        bool contact;
        float length, compression;
    } cases[] = {{0.7f, true, 0.4f, 0.1f},
                 {0.79f, true, 0.49f, 0.01f},
                 {0.2f, true, -0.1f, 0.6f},  // closer than the radius: not clamped on road
                 {0.9f, false, 0.5f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        At(c.height);
        Cast();
        EXPECT_EQ(c.contact, m_Wheel->IsInContact());
        EXPECT_NEAR(c.length, m_Wheel->GetSuspensionLength(), 1e-5f);
        EXPECT_NEAR(c.compression, m_Wheel->GetSuspensionCompression(), 1e-5f);
    }
    // The last hit stays on record while airborne.
    const zarn::car::WheelCollisionInfo& info = m_Wheel->GetCollisionInfo();
    // The final case was airborne, so these values come from the cast before it, at height 0.2.
    EXPECT_NEAR(0.0f, info.collisionPoint.getY(), 1e-5f);
    EXPECT_NEAR(1.0f, info.collisionNormal.getY(), 1e-5f);
    EXPECT_FLOAT_EQ(0.5f, info.restLength);
    EXPECT_EQ(zarn::physics::kGroundRoad, info.groundMaterialType);
    EXPECT_EQ(zarn::physics::kGroundAsphalt, info.groundMaterial);
}

// The same heights as on road, but the length must stay within 0 to 0.5. At 0.2 the plain
// difference would be -0.1, which road ground lets through. Repeated casts at a high contact speed
// check that the limits hold over successive updates too.
TEST_F(WheelOverGround, OffRoadTheSuspensionStaysWithinItsTravel)
{
    Build(L"t_offroad_grass");
    for (float height : {0.2f, 0.5f, 0.7f, 0.79f}) {
        SCOPED_TRACE(height);
        At(height);
        for (int i = 0; i < 20; ++i) {
            m_Wheel->SetContactSpeed(30.0f);
            Cast();
            ASSERT_TRUE(m_Wheel->IsInContact());
            EXPECT_GE(m_Wheel->GetSuspensionLength(), 0.0f);
            EXPECT_LE(m_Wheel->GetSuspensionLength(), 0.5f);
        }
        EXPECT_EQ(zarn::physics::kGroundOffroad, m_Wheel->GetCollisionInfo().groundMaterialType);
    }
}

TEST_F(WheelOverGround, WithoutAGroundColliderTheWheelIsAirborne)
{
    Build(L"t_road_asphalt");
    At(0.7f);
    Cast();
    ASSERT_TRUE(m_Wheel->IsInContact());
    // The cast before this one made contact, so the checks below prove that a null collider resets
    // the wheel rather than leaving the old contact standing.
    m_Wheel->UpdateCollisionInfo(nullptr, 33);
    EXPECT_FALSE(m_Wheel->IsInContact());
    EXPECT_FLOAT_EQ(0.5f, m_Wheel->GetSuspensionLength());
    EXPECT_EQ(0.0f, m_Wheel->GetSuspensionCompression());
}

TEST(RaycastWheelComponent, TheMeshIsTheFirstChildNamedMesh)
{
    ActorPtr wheelActor = NamedActor(L"wheel", Vector3(0.0f));
    const component_ptr<RaycastWheelComponent> wheel = Add<RaycastWheelComponent>(wheelActor);
    EXPECT_EQ(RaycastWheelComponent::kNoMeshChild, wheel->GetMeshActorChildIndex());
    // Found once: a later child is not seen until the parent changes.
    wheelActor->AddChild(NamedActor(L"brake_disc", Vector3(0.0f)));
    wheelActor->AddChild(NamedActor(L"MESH_wheel_fl", Vector3(0.0f)));
    wheelActor->AddChild(NamedActor(L"mesh", Vector3(0.0f)));
    EXPECT_EQ(RaycastWheelComponent::kNoMeshChild, wheel->GetMeshActorChildIndex());
    // The parent change makes the wheel search again. Index 1 wins over the later exact "mesh" at
    // index 2, so the match ignores case and accepts a longer name.
    wheel->OnActorParentChanged();
    EXPECT_EQ(1, wheel->GetMeshActorChildIndex());
    EXPECT_EQ(wheelActor->GetChildren()[1], wheel->GetMeshActor());
}

TEST(RaycastWheelComponent, SpinStaysWithinOneTurnWithTheSignOfTheSum)
{
    ActorPtr wheelActor = NamedActor(L"wheel", Vector3(0.0f));
    wheelActor->AddChild(NamedActor(L"mesh", Vector3(0.0f)));
    const component_ptr<RaycastWheelComponent> wheel = Add<RaycastWheelComponent>(wheelActor);
    // The cases add up on one wheel, so their order matters: 1, then 7 - 2pi = 0.717, then -1.283,
    // then -9.283 + 2pi = -3. A negative sum keeps its sign instead of wrapping to a positive
    // angle.
    const struct {
        float add, total;
    } cases[] = {{1.0f, 1.0f}, {6.0f, 7.0f - kTwoPi}, {-2.0f, 5.0f - kTwoPi}, {-8.0f, 5.0f - kTwoPi - 8.0f + kTwoPi}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.add);
        wheel->RotateWheelAroundAxle(c.add);
        EXPECT_NEAR(c.total, wheel->GetSpinAngle(), 1e-5f);
        EXPECT_LT(std::fabs(wheel->GetSpinAngle()), kTwoPi);
    }
    // A turn by an angle about the x axis has sin(angle / 2) as its quaternion's x part, so this
    // shows that the spin reached the mesh's transform.
    const Vectormath::Aos::Quat spin = wheel->GetMeshActor()->GetTransformComponent()->GetLocalRotation();
    EXPECT_NEAR(std::sin(wheel->GetSpinAngle() / 2.0f), spin.getX(), 1e-5f);
}

TEST(RaycastWheelComponent, ABadSizeIsRefusedWithALogLine)
{
    RaycastWheelComponent wheel;
    wheel.SetRadius(0.3f);
    const std::string captured = qx::testsupport::CapturedStderr([&] {
        wheel.SetRadius(-1.0f);
        wheel.SetRadius(NAN);
        wheel.SetRestLength(INFINITY);
    });
    // The refused radii leave the earlier 0.3 in place, while the rest length, which was never set
    // successfully, is still 0.
    EXPECT_FLOAT_EQ(0.3f, wheel.GetRadius());
    EXPECT_EQ(0.0f, wheel.GetRestLength());
    EXPECT_FLOAT_EQ(kTwoPi * 0.3f, wheel.GetCircumference());
    for (const char* refusal : {"SetRadius: refused", "SetRestLength"})
        EXPECT_NE(std::string::npos, captured.find(refusal)) << refusal << "\n" << captured;
}

}  // namespace
