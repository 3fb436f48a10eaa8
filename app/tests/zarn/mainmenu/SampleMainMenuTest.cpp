// The generated main-menu backdrop as the menu reads it: the scene loads as
// a front-end scene with its three road pieces one behind the other, and
// the menu camera gives both car marks and plays every camera path, the two
// loops on and on, the others once, each moving the eye.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "general/animation/AnimData3D.h"
#include "general/animation/AnimPlayer3D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/TempDir.h"
#include "zarn/cameras/Anim3dCameraController.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/track/TrackLoaderSB.h"

namespace {

namespace cs = qx::componentsold;

// Loads the generated front-end scene and the menu camera's clips from the mounted sample content
// and checks them without drawing a frame. The fixture registers the component types, mounts the
// content and empties the shared clip cache around each test. One test goes from deserializer to
// track loader to actors; the other drives a single cutscene player through the paths listed here,
// with time passed in by hand. A name's ending decides what is expected of it: "_LOOP" has to keep
// playing, anything else has to end within three seconds.
const char* const kPaths[] = {
    "CAMERA_MAINMENU_LOOP",
    "CAMERA_MAINMENU_CAREERSELECT_LOOP",
    "CAMERA_MAINMENU_TRANSITION_MAINMENU_TO_CAREERSELECT",
    "CAMERA_MAINMENU_TRANSITION_MAINMENU_TO_CAREERSELECT_ZOOM",
    "CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_MAINMENU",
    "CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_MAINMENU_ZOOM",
    "CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_COP",
    "CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_RACER",
    "CAMERA_MAINMENU_TRANSITION_COP_TO_CAREERSELECT",
    "CAMERA_MAINMENU_TRANSITION_RACER_TO_CAREERSELECT",
    "CAMERA_MAINMENU_TRANSITION_COP_TO_CARSELECT",
    "CAMERA_MAINMENU_TRANSITION_RACER_TO_CARSELECT",
    "CAMERA_MAINMENU_TRANSITION_CARSELECT_TO_COP",
    "CAMERA_MAINMENU_TRANSITION_CARSELECT_TO_RACER",
};

class SampleMainMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Transform and mesh are the component types the scene test reads from the road actors,
        // and they are registered before any scene is deserialized.
        for (const cs::ComponentType* type : {cs::transforms::TransformComponent::Type(), cs::m3g::MeshComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        // The clip cache outlives a test, so it is emptied before the first load; otherwise clips
        // read from an earlier test's content could be served here.
        AnimData3D::ClearCache();
    }
    // This runs before the fixture's members are destroyed, so the mounts are gone before m_Dir
    // is.
    void TearDown() override
    {
        AnimData3D::ClearCache();
        qx::VFS::GetVFS()->Clear();
    }

    boost::shared_ptr<zarn::rendering::CutscenePlayer> Camera()
    {
        return zarn::rendering::CutscenePlayer::CreateCutscenePlayer(
            L"/published/models/cameras/camera_intro.m3g", L"/published/models/cameras/camera_intro.bin", L"Look_at",
            L"Look_from");
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(SampleMainMenuTest, TheSceneHoldsThreeRoadPiecesOneBehindTheOther)
{
    // The deserializer comes back as a raw pointer and is owned here. It loads through m_Cache, a
    // fixture member that outlives both it and the loaded scene.
    std::unique_ptr<cs::SceneDeserializer> deserializer(
        cs::SceneDeserializer::NewInstance(L"/published/scenes/main_menu.scene.sb", m_Cache));
    ASSERT_TRUE(deserializer);
    const zarn::track::TrackLoader::Result result = zarn::track::TrackLoaderSB().LoadFrontEndScene(*deserializer);
    ASSERT_TRUE(result.scene);
    const wchar_t* const roads[] = {L"road_1", L"road_2", L"road_3"};
    for (int i = 0; i < 3; ++i) {
        const boost::shared_ptr<cs::Actor> road = result.scene->GetActor(roads[i]);
        ASSERT_TRUE(road) << i;
        ASSERT_TRUE(road->GetTransformComponent());
        // The pieces stand 256 apart along z, at 0, 256 and 512, with x at 0 so that they form one
        // straight road.
        EXPECT_FLOAT_EQ(256.0f * static_cast<float>(i), road->GetTransformComponent()->GetLocalPosition().getZ());
        EXPECT_FLOAT_EQ(0.0f, road->GetTransformComponent()->GetLocalPosition().getX());
        const cs::m3g::MeshComponent* mesh = road->GetMeshComponent();
        ASSERT_TRUE(mesh) << i;
        // The component can be there without a mesh in it, so the mesh itself is checked as well.
        EXPECT_TRUE(mesh->GetMesh()) << i;
    }
}

TEST_F(SampleMainMenuTest, TheCameraHasBothCarMarksAndPlaysEveryPath)
{
    const boost::shared_ptr<zarn::rendering::CutscenePlayer> player = Camera();
    ASSERT_TRUE(player);
    const struct {
        const wchar_t* name;
        float x;
    } marks[] = {{L"J_car_cop_root", -3.0f}, {L"J_car_racer_root", 3.0f}};
    for (const auto& mark : marks) {
        const m3g::Transformable* node = player->GetLocatorNode(mark.name);
        ASSERT_TRUE(node);
        // In M3G a Transformable may also be a texture; the cast makes sure that the mark is a
        // node of the scene graph.
        EXPECT_TRUE(dynamic_cast<const m3g::Node*>(node));
        player->StartCutscene(L"CAMERA_MAINMENU_LOOP");
        // An update of 0 ms applies the clip's first pose without moving time on, so the mark is
        // read at the very start of the loop.
        player->Update(qx::Timestep(0));
        EXPECT_FLOAT_EQ(mark.x, node->GetXTranslation());
        EXPECT_FLOAT_EQ(0.0f, node->GetZTranslation());
    }
    for (const char* path : kPaths) {
        SCOPED_TRACE(path);
        const std::string name(path);
        // The length test keeps size() - 5 from wrapping on a short name. "CAMERA_MAINMENU_LOOP"
        // has 20 characters, so the five from position 15 are compared.
        const bool loops = name.size() > 5 && name.compare(name.size() - 5, 5, "_LOOP") == 0;
        ASSERT_TRUE(player->ActualStartCutscene(qx::StringFromStdString(name), 0));
        // The first pose is applied before start is copied, so the distance is measured from this
        // path's own beginning and not from where the previous path left the eye.
        player->Update(qx::Timestep(0));
        const Vectormath::Aos::Vector3 start = player->GetCameraController()->position;
        float farthest = 0.0f;
        for (int step = 0; step < 30; ++step) {
            player->Update(qx::Timestep(100));
            // The greatest distance over the 30 steps of 100 ms is kept, not the last one, because
            // a loop may be back near its start when the 3 s are up.
            farthest = std::max(farthest, Vectormath::Aos::length(player->GetCameraController()->position - start));
        }
        EXPECT_GT(farthest, 0.5f) << "the eye moves along the path";
        // A transition that takes 3 s or longer would still be animating here and fail, so this
        // also limits how long the generated ones may be.
        EXPECT_EQ(loops, player->GetAnimPlayer()->IsAnimating()) << "3 s on, only the loops still play";
    }
}

}  // namespace
