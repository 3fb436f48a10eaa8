// The overdrive on a car built in code: a root actor at (0, 1, 5) with
// brake lights (a stand-in component under the brake lights' type name) on
// child actors, and the four effect models with the effect clips (see
// CarEffectFiles.h).

#include "zarn/car/effects/OverdriveComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "CarEffectFiles.h"
#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "zarn/cameras/CameraSpaceEffect.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;
using cartest::Ascii;
using qx::testsupport::CapturedStderr;
using Vectormath::Aos::Vector3;

// Stands in for the car's brake light: only its type name counts here.
class Brakelight : public cs::Component {
public:
    static const cs::ComponentType* Type()
    {
        return cs::DefineComponentType<Brakelight>(OverdriveComponent::kBrakelightTypeName, Component::Type(),
                                                   nullptr, nullptr);
    }
    const cs::ComponentType* GetType() const override { return Type(); }
};

boost::shared_ptr<cs::Actor> PlacedActor(const wchar_t* name, const Vector3& position)
{
    boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(name);
    actor->AddComponent(cs::transforms::TransformComponent::Create());
    actor->GetTransformComponent()->SetLocalPosition(position);
    return actor;
}

class OverdriveComponentTest : public cartest::CarEffectTest {
protected:
    void SetUp() override
    {
        CarEffectTest::SetUp();
        AddEffectModel(OverdriveComponent::kCarModelFile);
        AddEffectModel(OverdriveComponent::kLightModelFile);
        AddEffectModel(OverdriveComponent::kCameraSpaceModelFile);
        m_Car = PlacedActor(L"car", Vector3(0.0f, 1.0f, 5.0f));
        PutInHostedScene(m_Car);
    }
    void TearDown() override
    {
        m_Overdrive.reset();
        m_Car.reset();
        CarEffectTest::TearDown();
    }

    // A child "light<n>" at x = n + 1 with a brake light, below the parent
    // (the car when null).
    boost::shared_ptr<cs::Actor> AddBrakelight(int n, const boost::shared_ptr<cs::Actor>& parent = nullptr)
    {
        const std::wstring name = L"light" + std::to_wstring(n);
        boost::shared_ptr<cs::Actor> light =
            PlacedActor(name.c_str(), Vector3(1.0f + static_cast<float>(n), 0.0f, 0.0f));
        light->AddComponent(cs::component_ptr<cs::Component>(new Brakelight()));
        (parent ? parent : m_Car)->AddChild(light);
        return light;
    }
    void Make(bool isPlayer) { m_Overdrive.reset(new OverdriveComponent(m_Car.get(), isPlayer)); }
    Model& ModelAt(int index) { return *m_Overdrive->GetModel(index); }
    static bool Shown(const Model& model) { return model.rootGroup->IsRenderingEnabled(); }

    boost::shared_ptr<cs::Actor> m_Car;
    std::unique_ptr<OverdriveComponent> m_Overdrive;
};

TEST_F(OverdriveComponentTest, ModelsForTheCarItsFirstTwoBrakeLightsAndThePlayersCamera)
{
    const struct {
        const char* name;
        int brakelights;
        bool isPlayer;
        bool models[4];
        const char* line;
    } cases[] = {
        {"two lights, the player", 2, true, {true, true, true, true}, nullptr},
        {"two lights, another car", 2, false, {true, true, true, false}, nullptr},
        {"three lights: two flares", 3, false, {true, true, true, false}, nullptr},
        {"one light: no second flare", 1, false, {true, true, false, false}, "brake light 1 of car missing"},
        {"no lights: no flares", 0, true, {true, false, false, true}, "brake light 0 of car missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Car = PlacedActor(L"car", Vector3(0.0f, 1.0f, 5.0f));
        for (int n = 0; n < c.brakelights; ++n)
            AddBrakelight(n);
        const std::string log = CapturedStderr([&] { Make(c.isPlayer); });
        for (int i = 0; i < OverdriveComponent::kModelCount; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(static_cast<bool>(m_Overdrive->GetModel(i)), c.models[i]);
            if (!c.models[i])
                continue;
            EXPECT_FALSE(Shown(ModelAt(i)));
            EXPECT_EQ(ModelAt(i).animPlayer->triggerListener, m_Overdrive.get());
        }
        EXPECT_EQ(static_cast<bool>(m_Overdrive->GetCameraSpaceEffect()), c.isPlayer);
        if (c.line)
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
    }
    EXPECT_FALSE(m_Overdrive->GetModel(4));
}

TEST_F(OverdriveComponentTest, TheBrakeLightsAreTakenFromTheCarFirstThenItsDescendants)
{
    const boost::shared_ptr<cs::Actor> rear = PlacedActor(L"rear", Vector3(0.0f, 0.0f, 2.0f));
    m_Car->AddChild(rear);
    AddBrakelight(0, rear);  // at (1, 0, 2) from the car
    m_Car->AddComponent(cs::component_ptr<cs::Component>(new Brakelight()));
    AddBrakelight(5);
    Make(false);
    m_Overdrive->EnableOverdrive();
    m_Overdrive->Update(33);
    const Vector3 first = cartest::NodeTranslation(*ModelAt(1).rootGroup);
    const Vector3 second = cartest::NodeTranslation(*ModelAt(2).rootGroup);
    EXPECT_FLOAT_EQ(first.getX(), 0.0f);
    EXPECT_FLOAT_EQ(first.getZ(), 5.0f);
    EXPECT_FLOAT_EQ(second.getX(), 1.0f);
    EXPECT_FLOAT_EQ(second.getY(), 1.0f);
    EXPECT_FLOAT_EQ(second.getZ(), 7.0f);
}

TEST_F(OverdriveComponentTest, EnablingShowsEveryModelWhereItsAnchorIs)
{
    AddBrakelight(0);
    AddBrakelight(1);
    Make(true);
    m_Overdrive->EnableOverdrive();
    for (int i = 0; i < OverdriveComponent::kModelCount; ++i) {
        EXPECT_TRUE(Shown(ModelAt(i))) << i;
        EXPECT_EQ(Ascii(ModelAt(i).animPlayer->currentAnimId), "ACTIVATE") << i;
    }
    EXPECT_TRUE(m_Overdrive->GetCameraSpaceEffect()->visible);
    EXPECT_EQ(m_Stage.world->GetChildCount(), 0) << "joined at the next update";

    m_Overdrive->Update(33);
    EXPECT_EQ(m_Stage.world->GetChildCount(), 4);
    ASSERT_EQ(m_Stage.cameraSpaceEffects.size(), 1u);
    EXPECT_EQ(m_Stage.cameraSpaceEffects[0], m_Overdrive->GetCameraSpaceEffect());
    const struct {
        int model;
        float x, y, z;
    } places[] = {{0, 0.0f, 1.0f, 5.0f}, {1, 1.0f, 1.0f, 5.0f}, {2, 2.0f, 1.0f, 5.0f}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.model);
        const Vector3 at = cartest::NodeTranslation(*ModelAt(p.model).rootGroup);
        EXPECT_FLOAT_EQ(at.getX(), p.x);
        EXPECT_FLOAT_EQ(at.getY(), p.y);
        EXPECT_FLOAT_EQ(at.getZ(), p.z);
        EXPECT_EQ(ModelAt(p.model).animPlayer->GetAnimTime(), 33);
    }

    // The models follow the car as it moves; registered once.
    m_Car->GetTransformComponent()->SetLocalPosition(Vector3(10.0f, 1.0f, 5.0f));
    m_Overdrive->Update(33);
    EXPECT_FLOAT_EQ(cartest::NodeTranslation(*ModelAt(0).rootGroup).getX(), 10.0f);
    EXPECT_FLOAT_EQ(cartest::NodeTranslation(*ModelAt(2).rootGroup).getX(), 12.0f);
    EXPECT_EQ(m_Stage.cameraSpaceEffects.size(), 1u);
    EXPECT_EQ(m_Stage.world->GetChildCount(), 4);
}

TEST_F(OverdriveComponentTest, TheHeldClipIsForcedToLoop)
{
    AddBrakelight(0);
    AddBrakelight(1);
    Make(true);
    m_Overdrive->EnableOverdrive();
    m_Overdrive->Update(static_cast<int>(10 * cartest::kEffectFrameMs));  // "EndActivate"
    for (int i = 0; i < OverdriveComponent::kModelCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Ascii(ModelAt(i).animPlayer->currentAnimId), "ACTIVE");
        // The file's held clip does not loop; the overdrive makes it.
        EXPECT_NE(ModelAt(i).animPlayer->flags & AnimPlayer3D::kLooping, 0u);
    }
    m_Overdrive->Update(static_cast<int>(25 * cartest::kEffectFrameMs));
    EXPECT_EQ(Ascii(ModelAt(0).animPlayer->currentAnimId), "ACTIVE");
    EXPECT_TRUE(Shown(ModelAt(0)));
}

TEST_F(OverdriveComponentTest, DisablingDuringTheStartClipEndsAtOnceAndHidesAtTheEnd)
{
    AddBrakelight(0);
    AddBrakelight(1);
    Make(true);
    m_Overdrive->EnableOverdrive();
    m_Overdrive->Update(100);
    m_Overdrive->DisableOverdrive();
    EXPECT_FALSE(m_Overdrive->GetCameraSpaceEffect()->visible);
    for (int i = 0; i < OverdriveComponent::kModelCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Ascii(ModelAt(i).animPlayer->currentAnimId), "DEACTIVATE");
        EXPECT_EQ(ModelAt(i).animPlayer->GetAnimTime(), 0);
        EXPECT_TRUE(Shown(ModelAt(i))) << "until the end clip says so";
    }
    m_Overdrive->Update(static_cast<int>(10 * cartest::kEffectFrameMs));  // "EndDeactivate"
    for (int i = 0; i < OverdriveComponent::kModelCount; ++i)
        EXPECT_FALSE(Shown(ModelAt(i))) << i;
    EXPECT_EQ(m_Stage.world->GetChildCount(), 4) << "attached for good";
}

TEST_F(OverdriveComponentTest, WithoutThePlayerFlagOnlyTheCarAndLightModelsRun)
{
    AddBrakelight(0);
    AddBrakelight(1);
    Make(false);
    m_Overdrive->EnableOverdrive();
    m_Overdrive->Update(33);
    m_Overdrive->DisableOverdrive();
    m_Overdrive->Update(33);
    EXPECT_EQ(m_Stage.world->GetChildCount(), 3);
    EXPECT_TRUE(m_Stage.cameraSpaceEffects.empty());
    EXPECT_EQ(Ascii(ModelAt(2).animPlayer->currentAnimId), "DEACTIVATE");
}

TEST_F(OverdriveComponentTest, TheTypeOnlyNamesTheComponent)
{
    const cs::ComponentType* type = OverdriveComponent::Type();
    EXPECT_EQ(type->GetName(), L"OverdriveComponent");
    EXPECT_EQ(type->GetParent(), general::components::UpdateComponent::Type());
    EXPECT_FALSE(type->Create());
}

}  // namespace
}  // namespace car
}  // namespace zarn
