/*
 * Checks how an axle keeps its tuning, turns a slip angle into a sideways force and passes its
 * radius and rest length on to its wheels. The tests reach an axle in two ways: built directly in
 * code, where the tuned defaults apply, or read from a scene record through the AxleData fixture,
 * where a missing key reads as zero instead. The force tests all rest on one rule: the curve is
 * looked up by the size of the slip, scaled by the grip factor and given the sign of the slip.
 */
#include "zarn/car/simulation/RaycastAxleComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CarRig.h"
#include "RootRecordLoader.h"
#include "support/Captured.h"

namespace {

using cartest::ActorPtr;
using cartest::Add;
using cartest::NamedActor;
using qx::componentsold::component_ptr;
using support::SceneRecord;
using Vectormath::Aos::Vector2;
using Vectormath::Aos::Vector3;
using zarn::car::RaycastAxleComponent;
using zarn::car::RaycastWheelComponent;

TEST(RaycastAxleComponent, AnAxleMadeInCodeHasTheTunedDefaults)
{
    RaycastAxleComponent axle;
    EXPECT_FALSE(axle.GetDriven());
    EXPECT_FALSE(axle.GetSteerable());
    EXPECT_TRUE(axle.IsFrontAxle());
    EXPECT_FLOAT_EQ(55.0f, axle.GetSuspensionStiffness());
    EXPECT_FLOAT_EQ(4.5f, axle.GetSuspensionDampening());
    EXPECT_FLOAT_EQ(1.0f, axle.GetGripFactor());
    EXPECT_FLOAT_EQ(12.0f, axle.GetMaxFrictionSlipAngle());
    EXPECT_EQ(0.0f, axle.GetRestLength());
    EXPECT_EQ(0.0f, axle.GetRadius());
}

TEST(RaycastAxleComponent, SidewaysFrictionFollowsTheCurveWithTheSignOfTheSlip)
{
    RaycastAxleComponent axle;
    // Halving the grip makes the expected forces half the curve's values: 45 at 2 degrees is a
    // curve value of 90, 30 at 10 degrees is 60, and 50 at 12 degrees is 100. The curve holds that
    // last value for larger slips, so 400 degrees still gives 50.
    axle.SetGripFactor(0.5f);
    const struct {
        float slip, force;
    } cases[] = {{0.0f, 0.0f},      {2.0f, 45.0f},  {-2.0f, -45.0f}, {10.0f, 30.0f},
                 {-12.0f, -50.0f}, {90.0f, 50.0f}, {400.0f, 50.0f}, {-1000.0f, -50.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slip);
        EXPECT_NEAR(c.force, axle.GetSidewaysFrictionForce(c.slip), 1e-4f);
    }
}

// The slip of 20 degrees lies beyond the last node of each curve, so the value expected is the one
// held at the curve's end. With the default grip factor of 1 the force equals that value.
TEST(RaycastAxleComponent, ACurveOfTooFewNodesStillAnswers)
{
    const struct {
        const char* name;
        std::vector<Vector2> nodes;
        float force, maxAngle;
    } cases[] = {{"no node: no grip", {}, 0.0f, 0.0f},
                 {"one node: its y everywhere", {Vector2(5.0f, 70.0f)}, 70.0f, 5.0f},
                 {"the first of equal peaks", {Vector2(0, 0), Vector2(4, 80), Vector2(8, 80)}, 80.0f, 4.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastAxleComponent axle;
        // This shared pointer keeps the default curve alive. SetFrictionCurve has to put a new
        // spline in place, since changing the old one would also change it for other holders.
        const boost::shared_ptr<general::math::Spline2D> old = axle.GetFrictionCurve();
        axle.SetFrictionCurve(c.nodes);
        EXPECT_NE(old, axle.GetFrictionCurve());
        EXPECT_FLOAT_EQ(c.force, axle.GetSidewaysFrictionForce(20.0f));
        EXPECT_FLOAT_EQ(-c.force, axle.GetSidewaysFrictionForce(-20.0f));
        EXPECT_FLOAT_EQ(c.maxAngle, axle.GetMaxFrictionSlipAngle());
        // The old curve lives on for whoever still holds it.
        EXPECT_FLOAT_EQ(90.0f, old->GetYValueAt(2.0f));
    }
}

// Wheels attach in child order, a child without a wheel component is skipped and the third wheel
// is left out. The second search must not attach the same wheels again. Radius and rest length
// reach attached wheels only, so wheel_c keeps a radius of 0.
TEST(RaycastAxleComponent, KeepsTheFirstTwoWheelChildrenOnly)
{
    ActorPtr axleActor = NamedActor(L"axle", Vector3(0.0f));
    const component_ptr<RaycastAxleComponent> axle = Add<RaycastAxleComponent>(axleActor);
    std::vector<component_ptr<RaycastWheelComponent>> wheels;
    axleActor->AddChild(NamedActor(L"no_wheel", Vector3(0.0f)));
    for (const wchar_t* name : {L"wheel_a", L"wheel_b", L"wheel_c"}) {
        ActorPtr wheelActor = NamedActor(name, Vector3(0.0f));
        wheels.push_back(Add<RaycastWheelComponent>(wheelActor));
        axleActor->AddChild(wheelActor);
    }
    axle->FindRaycastWheelComponents();
    axle->FindRaycastWheelComponents();
    ASSERT_EQ(2u, axle->GetWheelAttachments().size());
    EXPECT_EQ(wheels[0], axle->GetWheelAttachments()[0].wheel);
    EXPECT_EQ(wheels[1], axle->GetWheelAttachments()[1].wheel);
    axle->SetRadius(0.4f);
    axle->SetRestLength(0.25f);
    EXPECT_FLOAT_EQ(0.4f, wheels[1]->GetRadius());
    EXPECT_FLOAT_EQ(0.25f, wheels[1]->GetRestLength());
    EXPECT_EQ(0.0f, wheels[2]->GetRadius());
    EXPECT_FLOAT_EQ(0.4f, axle->GetRadius());
    EXPECT_FLOAT_EQ(0.25f, axle->GetRestLength());
}

// One axle read from a prefab's root record.
class AxleData : public ::testing::Test {
protected:
    // Gives null when the record does not load, so a test has to assert on the result before using
    // it.
    const RaycastAxleComponent* Load(const SceneRecord& record)
    {
        return m_Loader.Load({record}) ? m_Loader.Get<RaycastAxleComponent>() : nullptr;
    }

    static SceneRecord Node(float x, float y) { return SceneRecord().Float("X", x).Float("Y", y); }

    cartest::RootRecordLoader m_Loader{{RaycastAxleComponent::Type()}};
};

TEST_F(AxleData, EveryKeyIsRead)
{
    // Each value differs from the default of an axle made in code, so a default left in place
    // would show.
    const RaycastAxleComponent* axle = Load(SceneRecord("RaycastAxleComponent")
                                                .Int("FrontAxle", 0)
                                                .Int("Driven", 1)
                                                .Int("Steerable", 1)
                                                .Float("GripFactor", 1.5f)
                                                .Float("Dampening", 3.0f)
                                                .Float("Stiffness", 40.0f)
                                                .Objects("FrictionCurve", {Node(0, 0), Node(5, 80), Node(20, 60)}));
    ASSERT_NE(nullptr, axle);
    EXPECT_FALSE(axle->IsFrontAxle());
    EXPECT_TRUE(axle->GetDriven());
    EXPECT_TRUE(axle->GetSteerable());
    EXPECT_FLOAT_EQ(1.5f, axle->GetGripFactor());
    EXPECT_FLOAT_EQ(3.0f, axle->GetSuspensionDampening());
    EXPECT_FLOAT_EQ(40.0f, axle->GetSuspensionStiffness());
    EXPECT_FLOAT_EQ(5.0f, axle->GetMaxFrictionSlipAngle());
    // The peak is 80 at 5 degrees, so the force is 80 x 1.5 = 120. A slip of -30 lies past the
    // last node, which holds 60, and gives -90.
    EXPECT_FLOAT_EQ(80.0f * 1.5f, axle->GetSidewaysFrictionForce(5.0f));
    EXPECT_FLOAT_EQ(-60.0f * 1.5f, axle->GetSidewaysFrictionForce(-30.0f));
}

TEST_F(AxleData, MissingKeysReadAsZeroAndBadNumbersAreRefused)
{
    const RaycastAxleComponent* bare = Load(SceneRecord("RaycastAxleComponent"));
    ASSERT_NE(nullptr, bare);
    EXPECT_FALSE(bare->IsFrontAxle());
    EXPECT_EQ(0.0f, bare->GetSuspensionStiffness());
    EXPECT_EQ(0.0f, bare->GetGripFactor());
    // A grip factor of 0 is enough to make this force zero, whatever the curve holds.
    EXPECT_EQ(0.0f, bare->GetSidewaysFrictionForce(10.0f));

    std::string captured = qx::testsupport::CapturedStderr([&] {
        // A refused stiffness stays at 0 and does not fall back to the 55 of an axle made in code.
        // The grip factor is 1 here so that the zero force below must come from the refused curve.
        // Nodes are counted from 0 in the message, so the infinite one is node 1.
        const RaycastAxleComponent* bad =
            Load(SceneRecord("RaycastAxleComponent")
                     .Float("Stiffness", NAN)
                     .Float("GripFactor", 1.0f)
                     .Objects("FrictionCurve", {Node(0, 0), Node(5, INFINITY), Node(20, 60)}));
        // A failed ASSERT leaves only this lambda; the checks on the captured text still run.
        ASSERT_NE(nullptr, bad);
        EXPECT_EQ(0.0f, bad->GetSuspensionStiffness());
        EXPECT_EQ(0.0f, bad->GetSidewaysFrictionForce(5.0f));
    });
    EXPECT_NE(std::string::npos, captured.find("SetSuspensionStiffness")) << captured;
    EXPECT_NE(std::string::npos, captured.find("friction curve node 1")) << captured;
}

}  // namespace
