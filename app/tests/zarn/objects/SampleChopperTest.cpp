// The sample helicopter that make-sample-content writes, loaded as the event
// loader takes it: a helicopter whose rotors spin from their clip and whose
// searchlight is there to switch; and the oval's one piece that keeps it high.

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <memory>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "../SampleContentTool.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/TempDir.h"
#include "zarn/objects/ChopperComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace objects {
namespace {

namespace cs = qx::componentsold;

// Gives each test a freshly mounted set of sample content, a scene and room for one helicopter.
// m_Root is the actor the tests resolve their relative paths from, and also the sign that
// something has to be taken out of the scene at the end.
class SampleChopperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs once per test, so in a run of the whole suite the same types are registered
        // again and again; registering a type twice has to stay harmless. It comes before any
        // prefab or scene is read.
        for (const cs::ComponentType* type :
             {ChopperComponent::Type(), track::TrackPositionComponent::Type(), track::TrackPieceComponent::Type(),
              cs::transforms::TransformComponent::Type(), cs::m3g::MeshComponent::Type(),
              cs::m3g::GroupComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        // A fatal failure here makes gtest skip the test body but still call TearDown, which
        // therefore can't count on a loaded helicopter.
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
    }
    void TearDown() override
    {
        // Null in the oval test, which loads no helicopter, and after a prefab that failed to
        // load.
        if (m_Root)
            m_Scene->RemoveRootActor(m_Root);
        // The VFS is reached through a shared accessor and outlives the fixture. Without the Clear
        // its mounts would still be there for the next test, after this test's directory object is
        // gone.
        m_Root.reset();
        qx::VFS::GetVFS()->Clear();
    }

    // Returns a bare pointer into the actor that m_Root holds, so it is good only until TearDown.
    // Null means that the prefab or its helicopter component was missing, and callers must assert
    // on it before use.
    ChopperComponent* LoadChopper(bool searchlight)
    {
        // As the loader does it: the prefab first, the switch before the
        // actor joins the scene.
        m_Root = cs::SceneDeserializer::DeserializePrefab(L"/published/objects/chopper.sb", L"root", m_Cache,
                                                          cs::AssetCollection::AssetFilter());
        if (!m_Root)
            return nullptr;
        ChopperComponent* chopper =
            cs::component_ptr_cast<ChopperComponent>(m_Root->GetComponent(ChopperComponent::Type())).get();
        if (!chopper)
            return nullptr;
        // Default-made services are enough here: the tests drive the helicopter by hand and look
        // only at its actors.
        chopper->SetServices(ChopperComponent::Services());
        chopper->SetSpotlightEnabled(searchlight);
        m_Scene->AddRootActor(m_Root);
        return chopper;
    }

    // Members are destroyed in reverse order, so the directory outlives the cache, the scene and
    // the actor loaded from it.
    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
    boost::shared_ptr<cs::Scene> m_Scene = boost::make_shared<cs::Scene>();
    boost::shared_ptr<cs::Actor> m_Root;
};

// Checks the parts that the component finds by path. Each rotor has two paths: one to the actor
// whose group is checked first, and one to the actor that carries its mesh.
TEST_F(SampleChopperTest, TheHelicopterLoadsWithItsTrackPositionAndLayer)
{
    ChopperComponent* chopper = LoadChopper(true);
    ASSERT_TRUE(chopper);
    EXPECT_EQ(qx::String(L"ChopperComponent"), chopper->GetLayerName());
    EXPECT_TRUE(chopper->GetTrackPosition());
    const boost::shared_ptr<cs::Actor> light = m_Root->FindRelativeActor(ChopperComponent::kSearchlightPath);
    ASSERT_TRUE(light);
    EXPECT_TRUE(light->IsEnabled());
    for (const wchar_t* path : {ChopperComponent::kMainRotorPath, ChopperComponent::kRearRotorPath}) {
        const boost::shared_ptr<cs::Actor> rotor = m_Root->FindRelativeActor(path);
        ASSERT_TRUE(rotor);
        const cs::component_ptr<cs::m3g::GroupComponent> group =
            cs::component_ptr_cast<cs::m3g::GroupComponent>(rotor->GetComponent(cs::m3g::GroupComponent::Type()));
        ASSERT_TRUE(group);
        EXPECT_TRUE(group->GetGroup()) << qx::StringToStdString(path);
    }
    for (const wchar_t* path : {ChopperComponent::kMainRotorMeshPath, ChopperComponent::kRearRotorMeshPath,
                                ChopperComponent::kSearchlightPath, L"chopper/MESH_body/mesh"}) {
        const boost::shared_ptr<cs::Actor> actor = m_Root->FindRelativeActor(path);
        ASSERT_TRUE(actor) << qx::StringToStdString(path);
        const cs::component_ptr<cs::m3g::MeshComponent> mesh =
            cs::component_ptr_cast<cs::m3g::MeshComponent>(actor->GetComponent(cs::m3g::MeshComponent::Type()));
        ASSERT_TRUE(mesh);
        // A mesh object alone is not enough; without a vertex buffer it would load and have
        // nothing to draw. The path is printed because the loop covers four meshes.
        EXPECT_TRUE(mesh->GetMesh() && mesh->GetMesh()->GetVertexBuffer()) << qx::StringToStdString(path);
    }
}

// The light is off here, so the spin is shown not to depend on it.
TEST_F(SampleChopperTest, TheRotorsSpinFromTheirClip)
{
    ChopperComponent* chopper = LoadChopper(false);
    ASSERT_TRUE(chopper);
    const boost::shared_ptr<cs::Actor> main = m_Root->FindRelativeActor(ChopperComponent::kMainRotorMeshPath);
    const boost::shared_ptr<cs::Actor> rear = m_Root->FindRelativeActor(ChopperComponent::kRearRotorMeshPath);
    ASSERT_TRUE(main && rear);
    // A tenth of a turn's period in: a quarter turn of the main rotor
    // (400 ms a turn) about Y, half a turn of the rear one (200 ms) about X.
    chopper->Update(100);
    const Vectormath::Aos::Quat m = main->GetTransformComponent()->GetLocalRotation();
    const Vectormath::Aos::Quat r = rear->GetTransformComponent()->GetLocalRotation();
    // A quaternion holds the sine and cosine of half the angle. A quarter turn gives sin 45 = cos
    // 45 = 0.7071 in y and w; a half turn gives sin 90 = 1 in x. The signs are dropped because q
    // and -q are the same rotation.
    EXPECT_NEAR(0.7071f, std::fabs(m.getY()), 1e-3f);
    EXPECT_NEAR(0.7071f, std::fabs(m.getW()), 1e-3f);
    EXPECT_NEAR(1.0f, std::fabs(r.getX()), 1e-3f);
}

// Switching the light off shows in two places: the actor is disabled, and the first appearance of
// its mesh carries a fog of zero density.
TEST_F(SampleChopperTest, TheSearchlightOffGetsAFoglessLook)
{
    ASSERT_TRUE(LoadChopper(false));
    const boost::shared_ptr<cs::Actor> light = m_Root->FindRelativeActor(ChopperComponent::kSearchlightPath);
    ASSERT_TRUE(light);
    EXPECT_FALSE(light->IsEnabled());
    const cs::component_ptr<cs::m3g::MeshComponent> mesh =
        cs::component_ptr_cast<cs::m3g::MeshComponent>(light->GetComponent(cs::m3g::MeshComponent::Type()));
    ASSERT_TRUE(mesh && mesh->GetMesh());
    // The cast gives null for a missing appearance or one of another class, and the assertion
    // below stops before the fog is read through it.
    const ::m3g::Appearance* look = dynamic_cast<::m3g::Appearance*>(mesh->GetMesh()->GetAppearance(0));
    ASSERT_TRUE(look && look->GetFog());
    EXPECT_FLOAT_EQ(0.0f, look->GetFog()->GetDensity());
}

TEST_F(SampleChopperTest, OneOvalPieceKeepsTheHelicopterHigh)
{
    // NewInstance hands back a bare pointer, which the unique_ptr takes over.
    std::unique_ptr<cs::SceneDeserializer> oval(
        cs::SceneDeserializer::NewInstance(L"/published/tracks/oval.scene.sb", m_Cache));
    ASSERT_TRUE(oval);
    ASSERT_TRUE(oval->Deserialize());
    int flagged = 0;
    int pieces = 0;
    // Probes every number from 0 to 63 instead of stopping at the first gap, so pieces beyond the
    // twelve expected would be counted too and fail the test.
    for (int i = 0; i < 64; ++i) {
        wchar_t path[32];
        // The longest path is 14 characters, as in /track/piece63, plus the terminator, so 32
        // leaves room.
        swprintf(path, 32, L"/track/piece%02d", i);
        const cs::component_ptr<track::TrackPieceComponent> piece = cs::component_ptr_cast<track::TrackPieceComponent>(
            oval->FindComponent(path, track::TrackPieceComponent::Type()));
        if (!piece)
            continue;
        ++pieces;
        flagged += piece->noChopper ? 1 : 0;
    }
    EXPECT_EQ(12, pieces);
    EXPECT_EQ(1, flagged);
}

}  // namespace
}  // namespace objects
}  // namespace zarn
