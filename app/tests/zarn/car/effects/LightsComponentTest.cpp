// The car's lights and brake lights on a car built in code:
//
//   car         VehicleInputState, LightsComponent, BrakelightComponent
//     body
//       brake_l   BrakelightComponent
//         mesh      MeshComponent
//       brake_r   BrakelightComponent
//         mesh      MeshComponent
//       headlight MeshComponent
//       taillight MeshComponent
//       plain     (no mesh)

#include "zarn/car/effects/LightsComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "CarEffectsRig.h"
#include "CarRig.h"
#include "RootRecordLoader.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneLookup.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/SbObjectBuilder.h"
#include "support/SceneRecord.h"
#include "zarn/car/effects/BrakelightComponent.h"
#include "zarn/car/input/VehicleInputStateComponent.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;
using cartest::ActorPtr;
using cartest::BrakelightActor;
using cartest::MeshActor;
using cartest::NamedActor;
using midp::ReferenceCountedPointer;
using qx::testsupport::CapturedStderr;
using Vectormath::Aos::Vector3;

// Follows a car's lights from the prefab record to what is visible on the meshes. LoadData
// resolves the listed paths to actors and switches them off, OnActorAddedToScene gathers the brake
// lights of the whole car, and EnableLights then drives both groups. A brake light reads the brake
// input from a component further up the car and shows, hides or tints its mesh on Update. The
// fixture builds the actors in SetUp, but a test must call Load before it uses the lights, and
// must run Update by hand after changing the brake.
constexpr int kOpaqueWhite = static_cast<int>(0xFFFFFFFFu);
// A quarter of 255 in each colour channel, opaque.
constexpr int kQuarterTint = static_cast<int>(0xFF3F3F3Fu);

class LightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Car = NamedActor(L"car", Vector3(0.0f));
        m_Inputs = cartest::Add<VehicleInputStateComponent>(m_Car);
        m_Lights = cartest::Add<LightsComponent>(m_Car);
        m_RootLight = cartest::Add<BrakelightComponent>(m_Car);
        m_Body = NamedActor(L"body", Vector3(0.0f));
        m_Body->AddChild(BrakelightActor(L"brake_l", Vector3(-0.6f, 0.0f, 2.2f)));
        m_Body->AddChild(BrakelightActor(L"brake_r", Vector3(0.6f, 0.0f, 2.2f)));
        m_Body->AddChild(MeshActor(L"headlight"));
        m_Body->AddChild(MeshActor(L"taillight"));
        m_Body->AddChild(NamedActor(L"plain", Vector3(0.0f)));
        m_Car->AddChild(m_Body);
        // The car joins the scene complete with its children, because the paths given to Load are
        // looked up through this scene.
        m_Scene.AddRootActor(m_Car);
    }

    // Reads "LightMeshArray" with the paths through the scene's lookup,
    // then enters the scene as a car prefab does (the lights look for the
    // brake lights when the car is added).
    std::string Load(const std::vector<std::string>& paths)
    {
        std::vector<support::SceneRecord> entries;
        // An empty string becomes a record with no path field at all, which the component reports
        // as entry ("").
        for (const std::string& path : paths)
            entries.push_back(path.empty() ? support::SceneRecord() : support::SceneRecord().String("path", path));
        support::SbObjectBuilder db;
        const int record = support::SceneRecord("LightsComponent").Objects("LightMeshArray", entries).Write(db);
        const std::string bytes = db.BuildString();
        EXPECT_TRUE(m_Database.LoadFromMemory(bytes.data(), bytes.size()));
        cs::SceneLookup lookup(&m_Scene);
        // Only the reading of the record is captured, so the log holds no lines from gathering the
        // brake lights.
        const std::string log = CapturedStderr([&] { m_Lights->LoadData(lookup, m_Database.GetObject(record)); });
        // Called by hand because the car was already put in the scene by SetUp, before there was a
        // record to read.
        m_Lights->OnActorAddedToScene(&m_Scene);
        return log;
    }

    // The result is dereferenced unchecked, so the name must be a child of the body that carries a
    // brake light: brake_l or brake_r.
    BrakelightComponent& Brakelight(const wchar_t* name)
    {
        return *cartest::On<BrakelightComponent>(m_Body->FindChild(name));
    }

    // The mesh is on a child actor called "mesh" and not on the brake light's own actor.
    cs::m3g::MeshComponent& BrakeMesh(const wchar_t* name)
    {
        return *m_Body->FindChild(name)->FindChild(L"mesh")->GetMeshComponent();
    }

    // Sets the input and nothing more; a mesh changes when its brake light next updates or is
    // activated.
    void Brake(float value) { m_Inputs->SetInput(VehicleInputStateComponent::kBrake, value); }

    ActorPtr m_Car;
    ActorPtr m_Body;
    cs::component_ptr<VehicleInputStateComponent> m_Inputs;
    cs::component_ptr<LightsComponent> m_Lights;
    cs::component_ptr<BrakelightComponent> m_RootLight;
    qx::serialization::Database m_Database;
    cs::Scene m_Scene;
};

TEST_F(LightsTest, LightMeshesAreRecordedInOrderAndSwitchedOffAtOnce)
{
    // The five entries mix two good paths with an actor lacking a mesh, an unknown path and an
    // empty one. The tail light is listed first although the body holds it second, so the order
    // checked below is that of the data.
    const std::string log =
        Load({"/car/body/taillight", "/car/body/plain", "/car/body/missing", "", "/car/body/headlight"});
    ASSERT_EQ(2u, m_Lights->GetLightActors().size());
    EXPECT_EQ(m_Body->FindChild(L"taillight"), m_Lights->GetLightActors()[0].lock());
    EXPECT_EQ(m_Body->FindChild(L"headlight"), m_Lights->GetLightActors()[1].lock());
    EXPECT_FALSE(m_Body->FindChild(L"taillight")->IsEnabled());
    EXPECT_FALSE(m_Body->FindChild(L"headlight")->IsEnabled());
    EXPECT_TRUE(m_Body->FindChild(L"plain")->IsEnabled()) << "an entry naming no mesh touches nothing";
    // The numbers in the messages count all entries of the array, including the ones skipped
    // before.
    for (const char* line : {"entry 1 (\"/car/body/plain\") names no mesh", "entry 2 (\"/car/body/missing\")",
                             "entry 3 (\"\")"})
        EXPECT_NE(std::string::npos, log.find(line)) << line << " in " << log;
}

TEST_F(LightsTest, TheBrakeLightsOfTheWholeCarAreCollectedRootFirst)
{
    // No light meshes are listed, which shows that gathering the brake lights does not depend on
    // that array.
    Load({});
    const LightsComponent::BrakelightList& lights = m_Lights->GetBrakelights();
    ASSERT_EQ(3u, lights.size());
    EXPECT_EQ(m_RootLight.get(), lights[0].get());
    EXPECT_EQ(&Brakelight(L"brake_l"), lights[1].get());
    EXPECT_EQ(&Brakelight(L"brake_r"), lights[2].get());
    // The brake lights have no inputs of their own and find the component on the car, two levels
    // up.
    EXPECT_EQ(m_Inputs.get(), Brakelight(L"brake_l").GetInputState().get()) << "found on an ancestor";
}

TEST_F(LightsTest, UnswitchedTheBrakeMeshShowsOnlyWhileBraking)
{
    Load({"/car/body/headlight"});
    BrakelightComponent& light = Brakelight(L"brake_l");
    // The tint is noted before any update, as braking with the lights unswitched should change
    // visibility alone.
    const int tint = BrakeMesh(L"brake_l").GetMesh()->GetColor();
    struct Case {
        float brake;
        bool shown;
    };
    // Anything above zero counts as braking: 0.01 already shows the mesh, while 0 and -0.5 leave
    // it hidden.
    for (const Case& c : {Case{0.0f, false}, Case{0.01f, true}, Case{1.0f, true}, Case{-0.5f, false}}) {
        Brake(c.brake);
        light.Update(qx::Timestep(33));
        EXPECT_EQ(c.shown, BrakeMesh(L"brake_l").IsVisible()) << "brake " << c.brake;
        EXPECT_EQ(tint, BrakeMesh(L"brake_l").GetMesh()->GetColor()) << "the tint is not touched";
    }
    EXPECT_FALSE(m_Body->FindChild(L"headlight")->IsEnabled()) << "never switched: the lights stay off";
}

TEST_F(LightsTest, SwitchedOnTheTailLightsGlowAQuarterAndBrightenWhileBraking)
{
    Load({"/car/body/headlight"});
    m_Lights->EnableLights(true);
    EXPECT_TRUE(m_Body->FindChild(L"headlight")->IsEnabled());
    for (const wchar_t* name : {L"brake_l", L"brake_r"}) {
        EXPECT_TRUE(Brakelight(name).IsTailLightsEnabled());
        // Applied at once, before any frame.
        EXPECT_TRUE(BrakeMesh(name).IsVisible());
        // A quarter of 255 is 63.75, cut to 63 or 0x3F in each colour channel, while alpha stays
        // at 255.
        EXPECT_EQ(kQuarterTint, BrakeMesh(name).GetMesh()->GetColor());
    }
    struct Case {
        float brake;
        int tint;
    };
    // The tint has two steps and does not grow with the pedal: 0.4 gives the same full white as
    // 1.0.
    for (const Case& c : {Case{1.0f, kOpaqueWhite}, Case{0.0f, kQuarterTint}, Case{0.4f, kOpaqueWhite}}) {
        Brake(c.brake);
        Brakelight(L"brake_r").Update(qx::Timestep(33));
        EXPECT_TRUE(BrakeMesh(L"brake_r").IsVisible()) << "brake " << c.brake;
        EXPECT_EQ(c.tint, BrakeMesh(L"brake_r").GetMesh()->GetColor()) << "brake " << c.brake;
    }
    m_Lights->EnableLights(false);
    // The last case left the brake at 0.4, which would keep the mesh visible even with the lights
    // off, so it is released first.
    Brake(0.0f);
    Brakelight(L"brake_r").Update(qx::Timestep(33));
    EXPECT_FALSE(BrakeMesh(L"brake_r").IsVisible()) << "switched off again: hidden while released";
    EXPECT_FALSE(m_Body->FindChild(L"headlight")->IsEnabled());
}

TEST_F(LightsTest, ADisabledBrakeLightGoesOut)
{
    Load({});
    Brake(1.0f);
    BrakelightComponent& light = Brakelight(L"brake_l");
    // No update runs before the check, so activation by itself must apply the brake that is
    // already pressed.
    light.Activate();
    EXPECT_TRUE(BrakeMesh(L"brake_l").IsVisible());
    // Switching off the actor, not the component, has to reach the component and take the mesh
    // away with no further frame.
    m_Body->FindChild(L"brake_l")->SetEnabled(false);
    EXPECT_FALSE(light.IsActive());
    EXPECT_FALSE(BrakeMesh(L"brake_l").IsVisible());
}

TEST(BrakelightTest, WithoutAMeshChildItNeverLooksForTheInputs)
{
    ActorPtr car = NamedActor(L"car", Vector3(0.0f));
    const cs::component_ptr<VehicleInputStateComponent> inputs = cartest::Add<VehicleInputStateComponent>(car);
    // The last argument leaves out the "mesh" child.
    ActorPtr bare = BrakelightActor(L"bare", Vector3(0.0f), false);
    car->AddChild(bare);
    cs::Scene scene;
    scene.AddRootActor(car);
    BrakelightComponent& light = *cartest::On<BrakelightComponent>(bare);
    EXPECT_FALSE(light.GetMesh());
    // The car above does carry inputs, so the null pointer means that the search was skipped and
    // not that it failed.
    EXPECT_FALSE(light.GetInputState());
    inputs->SetInput(VehicleInputStateComponent::kBrake, 1.0f);
    // Each of these three calls would reach for the mesh, so they must all cope without one; the
    // switch is still remembered.
    light.SetTailLightsEnabled(true);
    light.Update(qx::Timestep(33));
    light.OnDeactivated();
    EXPECT_TRUE(light.IsTailLightsEnabled());
}

TEST(BrakelightTest, TheLayerComesFromThePrefabAndIsEmptyWithout)
{
    // A component made directly has an empty layer name, so the name checked further down can only
    // come from the record.
    EXPECT_EQ(qx::String(), BrakelightComponent().GetLayerName());
    cartest::RootRecordLoader loader({BrakelightComponent::Type(), LightsComponent::Type()});
    // The second record leaves out "LightMeshArray", and a missing array has to read as an empty
    // list.
    ASSERT_TRUE(loader.Load({support::SceneRecord("BrakelightComponent").String("LayerName", "BrakelightComponent"),
                             support::SceneRecord("LightsComponent")}));
    ASSERT_TRUE(loader.Get<BrakelightComponent>());
    EXPECT_EQ(qx::String(L"BrakelightComponent"), loader.Get<BrakelightComponent>()->GetLayerName());
    ASSERT_TRUE(loader.Get<LightsComponent>());
    EXPECT_TRUE(loader.Get<LightsComponent>()->GetLightActors().empty());
}

}  // namespace
}  // namespace car
}  // namespace zarn
