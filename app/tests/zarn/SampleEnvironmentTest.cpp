// The sample environment variant, made by the real tool and read back
// through the scene deserializer as an event load takes it: the variant
// with its fog replacement, and a sky dome that follows the camera.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "SampleContentTool.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Mesh.h"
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

class SampleEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    qx::String texture = L"/published/textures/road_day.m3g";
    variant->FilterTextureFilename(texture);
    EXPECT_EQ(texture, qx::String(L"/published/textures/road_dusk.m3g"));

    ASSERT_TRUE(variant->fogReplacement);
    FogComponent trackFog;
    trackFog.CopyFrom(variant->fogReplacement);
    EXPECT_FLOAT_EQ(trackFog.fog->GetNearDistance(), 40.0f);
    EXPECT_FLOAT_EQ(trackFog.fog->GetFarDistance(), 300.0f);
    EXPECT_EQ(static_cast<uint32_t>(trackFog.fog->GetColor()), 0xFF5A4650u);
}

TEST_F(SampleEnvironmentTest, TheSkyDomeIsDrawnFirstAndFollowsTheCamera)
{
    const boost::shared_ptr<cs::Actor> sky = m_Root->FindChild(L"skydome");
    ASSERT_TRUE(sky);
    const cs::component_ptr<SkydomeComponent> dome =
        cs::component_ptr_cast<SkydomeComponent>(sky->GetComponent(SkydomeComponent::Type()));
    ASSERT_TRUE(dome);
    ASSERT_EQ(dome->meshes.size(), 1u);
    const m3g::Mesh* mesh = dome->meshes[0]->GetMesh().get();
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->GetVertexBuffer(), nullptr);
    ASSERT_EQ(mesh->GetSubmeshCount(), 1);
    ASSERT_NE(mesh->GetAppearance(0), nullptr);
    EXPECT_EQ(mesh->GetAppearance(0)->GetLayer(), SkydomeComponent::kSkyLayer);

    dome->SetCameraPosition(Vectormath::Aos::Vector3(100.0f, 50.0f, -20.0f));
    const Vectormath::Aos::Vector3 placed =
        dome->meshes[0]->GetActorPointer()->GetTransformComponent()->GetWorldPosition();
    EXPECT_FLOAT_EQ(placed.getX(), 100.0f);
    EXPECT_FLOAT_EQ(placed.getY(), 0.0f);
    EXPECT_FLOAT_EQ(placed.getZ(), -20.0f);
}

}  // namespace
