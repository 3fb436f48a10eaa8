// The car lighting of the sample content: the box car's shadow, lights and
// brake lights read from its prefab on the sample oval, and the four
// environment maps of the menus.

#include <gtest/gtest.h>

#include "DriveHarness.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "zarn/car/effects/BrakelightComponent.h"
#include "zarn/car/effects/HemisphereMapDatabase.h"
#include "zarn/car/effects/LightsComponent.h"
#include "zarn/car/effects/ShadowComponent.h"
#include "zarn/track/TrackComponent.h"

namespace {

namespace cs = qx::componentsold;
using cartest::DriveHarness;
using cartest::Inputs;
using cartest::On;
using zarn::car::BrakelightComponent;
using zarn::car::LightsComponent;
using zarn::car::ShadowComponent;

// Loads the box car with its shadow, lights and brake light components, and lends the shadow
// component a way to reach the harness's track.
class SampleCarLighting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before Load reads the prefab that holds components of these types.
        for (const cs::ComponentType* type :
             {ShadowComponent::Type(), LightsComponent::Type(), BrakelightComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        // The source is static and captures this fixture. It asks the harness for the track when
        // it is called, so it can be set before the track is loaded.
        ShadowComponent::SetTrackSource([this] { return m_Drive.Track(); });
        ASSERT_TRUE(m_Drive.Load(m_Dir));
    }
    // An empty source replaces the one that captured the fixture, which would otherwise be called
    // on a dead object by a later test.
    void TearDown() override { ShadowComponent::SetTrackSource(ShadowComponent::TrackSource()); }

    qx::testsupport::TempDir m_Dir;
    DriveHarness m_Drive;
};

TEST_F(SampleCarLighting, TheBoxCarsShadowLiesOnTheOval)
{
    const cs::Actor::ActorPtr actor = m_Drive.CarActor()->FindChild(L"shadow");
    ASSERT_TRUE(actor);
    ShadowComponent* shadow = On<ShadowComponent>(actor).get();
    ASSERT_TRUE(shadow);
    EXPECT_EQ(qx::String(L"ShadowComponent"), shadow->GetLayerName());
    ASSERT_TRUE(shadow->GetShadowMesh()) << "car_shadow.m3g holds a mesh below its group";
    EXPECT_EQ(&m_Drive.Car(), shadow->GetCar().get());
    // The track is checked after Activate, not straight after loading.
    shadow->Activate();
    ASSERT_TRUE(shadow->GetTrack());
    m_Drive.Run({{1.0f, Inputs()}});
    shadow->Update(qx::Timestep(33));
    // Room for the mesh's positions; the test reads five vertices of three floats from it, x, y
    // and z in turn, so vertex i starts at 3 * i.
    float xyz[ShadowComponent::kPositionFloats] = {};
    // No scale and bias are asked for: the stored values are compared directly with track
    // coordinates.
    ASSERT_TRUE(shadow->GetShadowMesh()->GetVertexBuffer()->GetPositions(nullptr)->Get(0, 5, xyz));
    for (int i = 0; i < 5; ++i) {
        // Starts far below the road, so a height query that reported success without writing a
        // result would fail the comparison.
        float road = -100.0f;
        ASSERT_TRUE(m_Drive.Track()->GetHeight(Vectormath::Aos::Vector3(xyz[3 * i], 0.0f, xyz[3 * i + 2]), road));
        // Each vertex is held 3 cm above the road under that very vertex, not under the car's
        // centre, so the shadow bends with the surface.
        EXPECT_NEAR(road + 0.03f, xyz[3 * i + 1], 1e-4f) << "vertex " << i;
    }
    // The box is 4.4 m long: the rim spans 1.125 times that along the road.
    EXPECT_NEAR(4.95f, std::fabs(xyz[3 * 1] - xyz[3 * 3]) + std::fabs(xyz[3 * 1] - xyz[3 * 2]), 0.05f);
}

TEST_F(SampleCarLighting, TheBoxCarsLightsStartOffAndItsBrakeLightsFollowTheBrake)
{
    const cs::Actor::ActorPtr lightsActor = m_Drive.CarActor()->FindChild(L"Chassis");
    ASSERT_TRUE(lightsActor);
    LightsComponent* lights = On<LightsComponent>(lightsActor).get();
    ASSERT_TRUE(lights);
    // The two headlights and the beams ahead of them.
    ASSERT_EQ(3u, lights->GetLightActors().size());
    // The beams come last in the list. Their actor has the plain name mesh, so the parent's name
    // is what tells them apart.
    EXPECT_EQ(qx::String(L"mesh"), lights->GetLightActors()[2].lock()->GetName());
    EXPECT_EQ(qx::String(L"mesh_lightfx"), lights->GetLightActors()[2].lock()->GetParent()->GetName());
    // The list holds weak references, so a light has to be locked before use and could be gone if
    // its actor were removed.
    for (const auto& light : lights->GetLightActors()) {
        ASSERT_TRUE(light.lock());
        EXPECT_FALSE(light.lock()->IsEnabled());
        EXPECT_TRUE(light.lock()->GetMeshComponent());
    }
    ASSERT_EQ(2u, lights->GetBrakelights().size());
    for (const auto& brake : lights->GetBrakelights()) {
        EXPECT_EQ(qx::String(L"BrakelightComponent"), brake->GetLayerName());
        ASSERT_TRUE(brake->GetMesh());
        ASSERT_TRUE(brake->GetInputState());
        // The input alone changes nothing that is checked: the mesh is looked at after an Update,
        // first with the brake full on and then released.
        m_Drive.InputState().SetInput(zarn::car::VehicleInputStateComponent::kBrake, 1.0f);
        brake->Update(qx::Timestep(33));
        EXPECT_TRUE(brake->GetMesh()->IsVisible());
        m_Drive.InputState().SetInput(zarn::car::VehicleInputStateComponent::kBrake, 0.0f);
        brake->Update(qx::Timestep(33));
        EXPECT_FALSE(brake->GetMesh()->IsVisible());
    }
    // The brake was released in the loop above, so what lights the brake lights below is this
    // call, and no Update comes between.
    lights->EnableLights(true);
    for (const auto& light : lights->GetLightActors())
        EXPECT_TRUE(light.lock()->IsEnabled());
    EXPECT_TRUE(lights->GetBrakelights()[0]->GetMesh()->IsVisible());
}

TEST_F(SampleCarLighting, TheFourEnvironmentMapsLoad)
{
    for (bool cop : {true, false}) {
        // Two getters for each of the two values of the flag give the four maps. Both take the
        // flag and return a counted pointer, so one loop can call them through function pointers.
        for (auto get : {&zarn::car::HemisphereMapDatabase::GetFrontEndTexture,
                         &zarn::car::HemisphereMapDatabase::GetShowroomTexture}) {
            const midp::ReferenceCountedPointer<m3g::Texture2D> texture = get(cop);
            ASSERT_TRUE(texture);
            EXPECT_TRUE(texture->GetImage());
        }
    }
}

}  // namespace
