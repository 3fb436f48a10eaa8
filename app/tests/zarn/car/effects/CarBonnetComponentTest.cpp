// The rocking bonnet on the box car of CarRig.h: a "Bonnet" group actor
// below the car holding the bonnet mesh actor with the component. Speeds
// come from the car's own step: the body is given a velocity along the
// car's forward axis and stepped once.

#include "zarn/car/effects/CarBonnetComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <boost/make_shared.hpp>

#include "CarRig.h"
#include "general/math/PerlinNoise.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// Checks a component that rocks a bonnet mesh with noise, whose clock runs at the car's share of
// its top speed. Look picks how much of the mesh's appearance exists before scene entry, which
// must end in the same drawing state for each value. Build makes the rig, hangs the group and mesh
// actors below its car and reports the scene entry last. That entry hides the group, so tests that
// expect motion call ShowBonnet afterwards. Drive sets the speed, steps the car once, runs one
// bonnet update and returns how far the noise clock moved.
enum class Look { kNoAppearance, kNoCompositingMode, kDepthTested };

// Makes a single triangle. For kNoAppearance the appearance pointer stays null and the mesh is
// built with it, while kNoCompositingMode gives an appearance without a mode.
midp::ReferenceCountedPointer<m3g::Mesh> BonnetMesh(Look look)
{
    midp::array<int> indices(3);
    for (int i = 0; i < 3; ++i)
        indices[i] = i;
    midp::ReferenceCountedPointer<m3g::IndexBuffer> triangle(
        new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 1, indices));
    midp::ReferenceCountedPointer<m3g::Appearance> appearance;
    if (look != Look::kNoAppearance)
        appearance = new m3g::Appearance();
    if (look == Look::kDepthTested) {
        midp::ReferenceCountedPointer<m3g::CompositingMode> mode(new m3g::CompositingMode());
        // Both flags are the opposite of what scene entry must leave, so the test fails if either
        // one is not changed.
        mode->SetDepthTestEnable(true);
        mode->SetDepthWriteEnable(false);
        appearance->SetCompositingMode(mode.get());
    }
    return midp::ReferenceCountedPointer<m3g::Mesh>(new m3g::Mesh(
        cartest::GroundPositions({0, 0, 0, 1, 0, 0, 0, 0, 1}).get(), triangle.get(), appearance.get()));
}

class CarBonnetTest : public ::testing::Test {
protected:
    CarBonnetTest() : m_Tweaks(3) {}

    void Build(Look look = Look::kNoCompositingMode, bool engine = true)
    {
        cartest::BoxCarOptions options;
        options.engine = engine;
        m_Rig.reset(new cartest::CarRig(options));
        m_Rig->Step(30);
        const boost::shared_ptr<cs::Actor>& car = m_Rig->CarActor();
        m_BonnetGroup = cartest::NamedActor(L"Bonnet", Vector3(0.0f, 0.5f, -1.0f));
        m_BonnetGroup->AddComponent(cs::m3g::GroupComponent::Create());
        m_BonnetActor = cartest::NamedActor(L"bonnet_mesh", Vector3(0.0f));
        // m_Mesh and m_Bonnet are plain pointers to components handed to m_BonnetActor. They are
        // good while that actor lives, and the next Build points them at new ones.
        m_Mesh = new cs::m3g::MeshComponent(BonnetMesh(look));
        m_BonnetActor->AddComponent(cs::component_ptr<cs::Component>(m_Mesh));
        m_Bonnet = new CarBonnetComponent();
        // The component works from this object and not from a copy, so a value changed after Build
        // counts at the next update.
        m_Bonnet->SetTweaks(&m_Tweaks);
        m_BonnetActor->AddComponent(cs::component_ptr<cs::Component>(m_Bonnet));
        m_BonnetGroup->AddChild(m_BonnetActor);
        car->AddChild(m_BonnetGroup);
        // Comes after both AddChild calls: the component looks for its car and hides its group on
        // entry, and needs the finished tree for that.
        m_BonnetGroup->OnAddedToScene(car->GetScene());
    }
    // The driver's bonnet view.
    void ShowBonnet() { m_BonnetGroup->GetNodeComponent()->SetVisible(true); }

    // Moves the car at the fraction of its top speed for one step, then
    // runs the bonnet for the milliseconds; the noise time gained.
    float Drive(float fraction, int milliseconds)
    {
        const float top = m_Rig->Car().GetMaxSpeed() > 0.0f ? m_Rig->Car().GetMaxSpeed() : 50.0f;
        m_Rig->Body().SetLinearVelocity(Vector3(0.0f, 0.0f, -fraction * top));
        m_Rig->Step(1);
        // Read after the step and just before the update, so the difference is the gain of that
        // one update even when earlier calls have already moved the clock.
        const float before = m_Bonnet->GetNoiseTime();
        m_Bonnet->Update(milliseconds);
        return m_Bonnet->GetNoiseTime() - before;
    }
    Quat Rotation() const { return m_BonnetActor->GetTransformComponent()->GetLocalRotation(); }

    debug::Tweaks m_Tweaks;
    std::unique_ptr<cartest::CarRig> m_Rig;
    boost::shared_ptr<cs::Actor> m_BonnetGroup;
    boost::shared_ptr<cs::Actor> m_BonnetActor;
    cs::m3g::MeshComponent* m_Mesh = nullptr;
    CarBonnetComponent* m_Bonnet = nullptr;
};

TEST_F(CarBonnetTest, SceneEntryDrawsTheBonnetOverTheWorldAndHidesItsGroup)
{
    const struct {
        const char* name;
        Look look;
    } cases[] = {{"no appearance: one is made", Look::kNoAppearance},
                 {"no compositing mode: one is made", Look::kNoCompositingMode},
                 {"a depth-tested look is changed", Look::kDepthTested}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.look);
        const m3g::AppearanceBase* appearance = m_Mesh->GetMesh()->GetAppearance(0);
        ASSERT_NE(appearance, nullptr);
        EXPECT_EQ(appearance->GetLayer(), 51);
        ASSERT_NE(appearance->GetCompositingMode(), nullptr);
        // The mode is the reverse of the kDepthTested one: no depth test, but depth is written.
        EXPECT_FALSE(appearance->GetCompositingMode()->IsDepthTestEnabled());
        EXPECT_TRUE(appearance->GetCompositingMode()->IsDepthWriteEnabled());
        EXPECT_FALSE(m_BonnetGroup->GetNodeComponent()->IsVisible());
        EXPECT_FALSE(m_Mesh->IsParentVisible());
        // Build does not hand the component its car, so it has to find it from its place in the
        // tree.
        EXPECT_EQ(m_Bonnet->GetCar().get(), &m_Rig->Car());
    }
}

TEST_F(CarBonnetTest, TheNoiseRunsWithTheCarsSpeed)
{
    const struct {
        const char* name;
        float fraction;
        float perSecond;
    } cases[] = {{"full speed", 1.0f, 2.85f},
                 {"half speed", 0.5f, 1.425f},
                 {"at rest", 0.0f, 0.0f},
                 {"reversing runs it backwards", -0.25f, -0.7125f}};
    Build();
    ShowBonnet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One second at half speed gains 0.5 * 2.85 = 1.425. The clock is not reset between the
        // cases, which is why gains are compared and not totals.
        const float gained = Drive(c.fraction, 1000);
        // The step's drag and grip leave the speed a little off the one set.
        EXPECT_NEAR(gained, c.perSecond, 0.03f);
        // Using the speed the car really has after the step removes the drag from the comparison,
        // so this tolerance can be 300 times tighter.
        EXPECT_NEAR(gained, 2.85f * m_Rig->Car().GetForwardSpeed() / m_Rig->Car().GetMaxSpeed(), 1e-4f);
    }
}

TEST_F(CarBonnetTest, TheRotationIsTheRollAfterThePitchFromTheNoise)
{
    Build();
    ShowBonnet();
    // At full speed 120 ms moves the clock by about 0.12 * 2.85 = 0.342.
    Drive(1.0f, 120);
    const float t = m_Bonnet->GetNoiseTime();
    ASSERT_NE(t, 0.0f);
    // A quaternion takes half angles, and 0.008726647 is half a degree in radians, so a noise
    // value of 1 means a roll of 0.86 degrees and a pitch of 0.56. The offset of 2000 reads the
    // pitch from another stretch of the noise, so that the two do not move together.
    const float r = 0.86f * general::math::PerlinNoise::Noise1(t) * 0.008726647f;
    const float p = 0.56f * general::math::PerlinNoise::Noise1(t + 2000.0f) * 0.008726647f;
    const Quat q = Rotation();
    // The product of a turn by 2r about Z and one by 2p about X, the X turn acting first. The Y
    // part, sin(p) * sin(r), has its sign from this order and would be negative in the other.
    EXPECT_NEAR(q.getX(), std::sin(p) * std::cos(r), 1e-6f);
    EXPECT_NEAR(q.getY(), std::sin(p) * std::sin(r), 1e-6f);
    EXPECT_NEAR(q.getZ(), std::cos(p) * std::sin(r), 1e-6f);
    EXPECT_NEAR(q.getW(), std::cos(p) * std::cos(r), 1e-6f);
    const Vector3 at = m_BonnetActor->GetTransformComponent()->GetLocalPosition();
    EXPECT_EQ(at.getX(), 0.0f) << "translation left alone";

    // At rest it keeps its last rotation.
    m_Rig->Body().SetLinearVelocity(Vector3(0.0f));
    Drive(0.0f, 1000);
    EXPECT_NEAR(Rotation().getZ(), q.getZ(), 1e-5f);
}

TEST_F(CarBonnetTest, HiddenItNeverRocks)
{
    Build();
    // The group is still hidden from scene entry. If shown, this drive would gain about 2.85.
    Drive(1.0f, 1000);
    EXPECT_EQ(m_Bonnet->GetNoiseTime(), 0.0f);
    EXPECT_EQ(Rotation().getW(), 1.0f);
    ShowBonnet();
    m_BonnetActor->SetEnabled(false);
    Drive(1.0f, 1000);
    EXPECT_EQ(m_Bonnet->GetNoiseTime(), 0.0f);
    // Enabled again, so that the hidden mesh alone has to stop the clock in the last drive.
    m_BonnetActor->SetEnabled(true);
    m_Mesh->SetVisible(false);
    Drive(1.0f, 1000);
    EXPECT_EQ(m_Bonnet->GetNoiseTime(), 0.0f);
}

TEST_F(CarBonnetTest, TheTuningIsReadAtEveryUpdate)
{
    Build();
    ShowBonnet();
    m_Tweaks.m_CameraBonnetSpeed = 5.7f;
    // Twice the usual 2.85 at half the speed gives 0.5 * 5.7 = 2.85 again. The tolerance doubles
    // with the rate.
    EXPECT_NEAR(Drive(0.5f, 1000), 2.85f, 0.06f);
}

TEST_F(CarBonnetTest, ACarWithNoTopSpeedNeverRocksItsBonnet)
{
    Build(Look::kNoCompositingMode, false);
    ShowBonnet();
    ASSERT_EQ(m_Rig->Car().GetMaxSpeed(), 0.0f);
    // The car does move here, at Drive's 50, so the clock stands still because there is no top
    // speed to measure against and not because the car is at rest.
    Drive(1.0f, 1000);
    EXPECT_EQ(m_Bonnet->GetNoiseTime(), 0.0f);
}

TEST_F(CarBonnetTest, TheTypeIsMadeByNameFromSceneData)
{
    const cs::ComponentType* type = CarBonnetComponent::Type();
    EXPECT_EQ(type->GetName(), L"CarBonnetComponent");
    EXPECT_EQ(type->GetParent(), general::components::UpdateComponent::Type());
    const cs::component_ptr<cs::Component> made = type->Create();
    const CarBonnetComponent* bonnet = dynamic_cast<const CarBonnetComponent*>(made.get());
    ASSERT_NE(bonnet, nullptr);
    EXPECT_EQ(bonnet->GetNoiseTime(), 0.0f);
    EXPECT_EQ(bonnet->GetLayerName(), L"Default");
    delete made.get();  // never attached
}

}  // namespace
}  // namespace car
}  // namespace zarn
