// The sample environment variant, made by the real tool and read back
// through the scene deserializer as an event load takes it: the variant
// with its fog replacement, and a sky dome that follows the camera.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "SampleContentTool.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/TempDir.h"
#include "zarn/track/EnvironmentVariantComponent.h"
#include "zarn/track/FogComponent.h"
#include "zarn/track/SkydomeComponent.h"

namespace {

namespace cs = qx::componentsold;
using zarn::track::EnvironmentVariantComponent;
using zarn::track::FogComponent;
using zarn::track::SkydomeComponent;

// Loads the dusk variant for each test through the same prefab path that the last test uses for
// the three variants. The scene and cache are members, so they last as long as the actors read
// into them.
class SampleEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The types are registered before any prefab is read, because the deserializer has to know
        // a component's type to build it.
        for (const cs::ComponentType* type :
             {EnvironmentVariantComponent::Type(), FogComponent::Type(), SkydomeComponent::Type(),
              cs::m3g::MeshComponent::Type(), cs::transforms::TransformComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        m_Root = cs::SceneDeserializer::DeserializePrefab(L"/published/environments/dusk.prefabs.sb", L"root",
                                                          m_Scene, m_Cache, cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(m_Root);
    }
    void TearDown() override
    {
        // The actors go before their scene, and both before the VFS that their files came from is
        // emptied.
        m_Root.reset();
        m_Scene.reset();
        qx::VFS::GetVFS()->Clear();
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
    boost::shared_ptr<cs::Scene> m_Scene{new cs::Scene()};
    boost::shared_ptr<cs::Actor> m_Root;
};

TEST_F(SampleEnvironmentTest, TheVariantCarriesItsLookAndAFogReplacement)
{
    const cs::component_ptr<EnvironmentVariantComponent> variant =
        cs::component_ptr_cast<EnvironmentVariantComponent>(m_Root->GetComponent(EnvironmentVariantComponent::Type()));
    ASSERT_TRUE(variant);
    EXPECT_EQ(variant->visibilityTag, qx::String(L"dusk"));
    EXPECT_EQ(variant->timeOfDay, qx::String(L"Dusk"));
    EXPECT_TRUE(variant->enableRaycastCarLights);
    EXPECT_TRUE(variant->enableTrafficCarLights);
    EXPECT_TRUE(variant->enableChopperSpotlights);
    EXPECT_EQ(variant->ambientLightColour, qx::Color(200, 150, 120, 255));
    // The filter changes the string in place: "road_day" within the path becomes "road_dusk",
    // while the directory and the extension stay as they are.
    qx::String texture = L"/published/textures/road_day.m3g";
    variant->FilterTextureFilename(texture);
    EXPECT_EQ(texture, qx::String(L"/published/textures/road_dusk.m3g"));

    ASSERT_TRUE(variant->fogReplacement);
    // A separate fog component takes the place of the track's. The values are read from it after
    // the copy, so the test covers CopyFrom as well as the stored replacement.
    FogComponent trackFog;
    trackFog.CopyFrom(variant->fogReplacement);
    EXPECT_FLOAT_EQ(trackFog.fog->GetNearDistance(), 40.0f);
    EXPECT_FLOAT_EQ(trackFog.fog->GetFarDistance(), 300.0f);
    EXPECT_EQ(static_cast<uint32_t>(trackFog.fog->GetColor()), 0xFFAA7064u);
}

TEST_F(SampleEnvironmentTest, TheSkyDomeIsDrawnFirstAndFollowsTheCamera)
{
    const boost::shared_ptr<cs::Actor> sky = m_Root->FindChild(L"skydome");
    ASSERT_TRUE(sky);
    const cs::component_ptr<SkydomeComponent> dome =
        cs::component_ptr_cast<SkydomeComponent>(sky->GetComponent(SkydomeComponent::Type()));
    ASSERT_TRUE(dome);
    // The size is asserted because the lines below index the first mesh.
    ASSERT_EQ(dome->meshes.size(), 1u);
    const m3g::Mesh* mesh = dome->meshes[0]->GetMesh().get();
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->GetVertexBuffer(), nullptr);
    ASSERT_EQ(mesh->GetSubmeshCount(), 1);
    ASSERT_NE(mesh->GetAppearance(0), nullptr);
    // M3G draws appearances in ascending order of their layer, so the layer is what places the sky
    // relative to the rest of the scene.
    EXPECT_EQ(mesh->GetAppearance(0)->GetLayer(), SkydomeComponent::kSkyLayer);

    // The dome follows the camera over the ground only. A camera at (100, 50, -20) puts it at
    // (100, 0, -20): x and z are taken over, and the height of 50 is not.
    dome->SetCameraPosition(Vectormath::Aos::Vector3(100.0f, 50.0f, -20.0f));
    const Vectormath::Aos::Vector3 placed =
        dome->meshes[0]->GetActorPointer()->GetTransformComponent()->GetWorldPosition();
    EXPECT_FLOAT_EQ(placed.getX(), 100.0f);
    EXPECT_FLOAT_EQ(placed.getY(), 0.0f);
    EXPECT_FLOAT_EQ(placed.getZ(), -20.0f);
}

// Every variant the content offers, each read as an event load takes it:
// its tag and time of day, which lights it switches on, its fog and a dome
// of its own with a sky gradient texture.
TEST_F(SampleEnvironmentTest, EachVariantHasItsLightsFogAndDome)
{
    // A single `lights` value stands for three switches, the raycast cars, the traffic cars and
    // the chopper spotlights, which go on and off together: off by day, on at dusk and at night.
    const struct {
        const wchar_t* file;
        const wchar_t* tag;
        const wchar_t* timeOfDay;
        bool lights;
        float nearDistance, farDistance;
        uint32_t fogColour;
        const wchar_t* replaced;  // "road_day" becomes
    } cases[] = {
        {L"/published/environments/day.prefabs.sb", L"day", L"Day", false, 80.0f, 450.0f, 0xFFB9C8D7u,
         L"road_day"},
        {L"/published/environments/dusk.prefabs.sb", L"dusk", L"Dusk", true, 40.0f, 300.0f, 0xFFAA7064u,
         L"road_dusk"},
        {L"/published/environments/night.prefabs.sb", L"night", L"Night", true, 20.0f, 180.0f, 0xFF161A2Cu,
         L"road_night"},
    };
    // Null before the first case, so the day variant's image passes the comparison; after that
    // each image is compared with the one from the case before.
    const m3g::Image2D* previousSky = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(qx::String(c.file));
        // Each case gets a new scene, but the fixture's cache is shared by them all and by the
        // dusk variant that SetUp has already loaded.
        const boost::shared_ptr<cs::Scene> scene(new cs::Scene());
        const boost::shared_ptr<cs::Actor> root =
            cs::SceneDeserializer::DeserializePrefab(c.file, L"root", scene, m_Cache, cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(root);
        const cs::component_ptr<EnvironmentVariantComponent> variant = cs::component_ptr_cast<EnvironmentVariantComponent>(
            root->GetComponent(EnvironmentVariantComponent::Type()));
        ASSERT_TRUE(variant);
        EXPECT_EQ(variant->visibilityTag, qx::String(c.tag));
        EXPECT_EQ(variant->timeOfDay, qx::String(c.timeOfDay));
        EXPECT_EQ(c.lights, variant->enableRaycastCarLights);
        EXPECT_EQ(c.lights, variant->enableTrafficCarLights);
        EXPECT_EQ(c.lights, variant->enableChopperSpotlights);
        // Here the filter gets the bare name without a directory or extension. For the day variant
        // the result is the same as the input, so its filter must leave the name alone.
        qx::String texture = L"road_day";
        variant->FilterTextureFilename(texture);
        EXPECT_EQ(texture, qx::String(c.replaced));

        ASSERT_TRUE(variant->fogReplacement);
        FogComponent trackFog;
        trackFog.CopyFrom(variant->fogReplacement);
        EXPECT_FLOAT_EQ(c.nearDistance, trackFog.fog->GetNearDistance());
        EXPECT_FLOAT_EQ(c.farDistance, trackFog.fog->GetFarDistance());
        EXPECT_EQ(c.fogColour, static_cast<uint32_t>(trackFog.fog->GetColor()));

        const boost::shared_ptr<cs::Actor> sky = root->FindChild(L"skydome");
        ASSERT_TRUE(sky);
        const cs::component_ptr<SkydomeComponent> dome =
            cs::component_ptr_cast<SkydomeComponent>(sky->GetComponent(SkydomeComponent::Type()));
        ASSERT_TRUE(dome);
        ASSERT_EQ(1u, dome->meshes.size());
        const m3g::Mesh* mesh = dome->meshes[0]->GetMesh().get();
        // The mesh and its appearance are checked together, the mesh first, so the second test is
        // not made on a null pointer.
        ASSERT_TRUE(mesh && mesh->GetAppearance(0));
        // The texture is reached through the concrete Appearance type. The cast gives null for any
        // other kind, and the next line then ends the test.
        const m3g::Appearance* look = dynamic_cast<const m3g::Appearance*>(mesh->GetAppearance(0));
        ASSERT_TRUE(look && look->GetTexture(0) && look->GetTexture(0)->GetImage());
        const m3g::Image2D* image = look->GetTexture(0)->GetImage();
        // The sky texture is twice as high as it is wide, 64 x 128, with the longer side for the
        // gradient.
        EXPECT_EQ(64, image->GetWidth());
        EXPECT_EQ(128, image->GetHeight());
        EXPECT_NE(previousSky, image) << "each variant its own sky";
        previousSky = image;

        // The race's hemisphere maps, one for each side: the 64 x 64 images
        // that light the cars' bodies from above.
        for (const auto& map : {variant->copEnvironmentMap, variant->racerEnvironmentMap}) {
            // Both pointers are asserted because a variant lacking either map, or a map without an
            // image, would otherwise be dereferenced in the size checks.
            ASSERT_TRUE(map && map->GetImage());
            EXPECT_EQ(64, map->GetImage()->GetWidth());
            EXPECT_EQ(64, map->GetImage()->GetHeight());
        }
        // The cop and racer sides must have separate images; the size checks alone would also pass
        // if both maps used the same one.
        EXPECT_NE(variant->copEnvironmentMap->GetImage(), variant->racerEnvironmentMap->GetImage());
    }
}

}  // namespace
