// The debug editors a loaded race attaches, on the generated box car's race
// on the oval: the physics world under "Physics", the player's car under
// "Cars/" + its driver's name with its body and grip curves, the in-game
// cameras under "Camera"; what they show and do, and that the car's
// leaving and the registry's clearing take every item away.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../EventLoaderRig.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/DebugMenuManager.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/PhysicsWorld.h"

namespace {

using qx::debug::DebugMenuConsole;
using zarn::debug::DebugMenuManager;

std::vector<std::string> RaceItemsUnder(const std::string& path)
{
    std::vector<std::string> found;
    for (const qx::debug::NamedAction& entry : qx::debug::ActionList::GetActionList()->GetEntries()) {
        const std::string name = qx::StringToStdString(entry.name);
        if (entry.action && entry.action->Actionable() && name.compare(0, path.size(), path) == 0)
            found.push_back(name);
    }
    return found;
}

bool RaceHasItem(const std::string& path)
{
    qx::String annotation;
    return DebugMenuConsole::Read(qx::StringFromStdString(path), annotation);
}

class RaceEditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qx::debug::ActionList::GetActionList()) {
            qx::debug::ActionList::Init();
            m_OwnTree = true;
        }
        DebugMenuManager::GetDebugMenuManager()->Clear();
        ASSERT_TRUE(m_Rig.SetUp());
    }
    void TearDown() override
    {
        // As the application does before it lets the race's layers go.
        DebugMenuManager::GetDebugMenuManager()->Clear();
        if (m_OwnTree)
            qx::debug::ActionList::Shutdown();
    }

    eventtest::EventLoaderRig m_Rig;
    bool m_OwnTree = false;
};

TEST_F(RaceEditorsTest, ALoadedRaceAttachesItsEditorsAndTheyGoWithTheCarAndTheRegistry)
{
    const auto race = eventtest::MakeRace(eventtest::kOvalTrack, eventtest::kDuskVariant);
    m_Rig.AttachCareer(*race, false);
    std::unique_ptr<zarn::event::EventLoaderTask> task = m_Rig.Load(*race);
    const boost::shared_ptr<zarn::layers::ZARNScene> scene = task->GetRaceScene();
    ASSERT_TRUE(scene);
    const boost::shared_ptr<zarn::car::RaycastDriver> player = scene->GetPlayer();
    ASSERT_TRUE(player && player->GetCarActor());
    const std::string driverPath = "Cars/" + qx::StringToStdString(player->GetName());
    const std::string prefix = driverPath + qx::StringToStdString(player->GetCarActor()->GetName());

    std::vector<std::string> paths;
    for (const DebugMenuManager::EditorPointer& editor : DebugMenuManager::GetDebugMenuManager()->GetEditors())
        paths.push_back(qx::StringToStdString(editor->GetMenuPath()));
    for (const std::string& expected : {std::string("Physics"), std::string("Camera"), driverPath, prefix})
        EXPECT_EQ(1, std::count(paths.begin(), paths.end(), expected)) << expected;

    // The generated box car: six gears, two axles with grip curves and a
    // body; health only where the race mode gives the car some.
    EXPECT_EQ(12u, RaceItemsUnder(prefix + "/Engine/Gears/").size());
    EXPECT_TRUE(RaceHasItem(prefix + "/Engine/Gears/5 gear/acceleration"));
    EXPECT_EQ(static_cast<bool>(player->GetCarActor()->FindComponent<zarn::car::HealthComponent>()),
              RaceHasItem(prefix + "/Health"));
    EXPECT_TRUE(RaceHasItem(prefix + "/Position/X"));
    EXPECT_FALSE(RaceItemsUnder(prefix + "/Suspension/").empty());
    size_t axleGrips = 0;
    size_t nodes = 0;
    for (const std::string& path : RaceItemsUnder(prefix + "/Grip Curve/")) {
        if (path != prefix + "/Grip Curve/Global Grip Factor" && path.find("/Grip Factor") != std::string::npos)
            ++axleGrips;
        if (path.find("/Node 0/X") != std::string::npos)
            ++nodes;
    }
    EXPECT_EQ(2u, axleGrips);
    EXPECT_EQ(2u, nodes) << "a curve editor per axle";

    // The physics world's rate, and the commands of the camera editor.
    const zarn::physics::PhysicsWorld& world = *scene->GetPhysicsWorld();
    qx::String rate;
    ASSERT_TRUE(DebugMenuConsole::Read(L"Physics/Timestep (ms)", rate));
    EXPECT_EQ(std::to_string(static_cast<int>(1.0f / world.GetFixedTimeStep() + 1e-3f)) + ".00",
              qx::StringToStdString(rate));
    const zarn::cameras::CameraControllerManager& cameras = *scene->GetCameraControllerManager();
    const struct {
        const wchar_t* path;
        zarn::cameras::CameraType type;
    } views[] = {
        {L"Camera/Chase Camera", zarn::cameras::kCameraTypeChase},
        {L"Camera/Bumper Camera", zarn::cameras::kCameraTypeBumper},
        {L"Camera/Bonnet Camera", zarn::cameras::kCameraTypeBonnet},
    };
    for (const auto& view : views) {
        EXPECT_TRUE(DebugMenuConsole::Press(view.path));
        EXPECT_EQ(view.type, cameras.GetInGameCameraType()) << qx::StringToStdString(view.path);
        EXPECT_EQ(cameras.GetInGameCameraType() == zarn::cameras::kCameraTypeChase ? cameras.GetChaseCamera()
                  : cameras.GetInGameCameraType() == zarn::cameras::kCameraTypeBumper ? cameras.GetBumperCamera()
                                                                                      : cameras.GetBonnetCamera(),
                  cameras.GetCurrentInGameCamera());
    }

    // The car leaves the race: nothing in the menu refers to it any more.
    player->ReleaseDebug();
    EXPECT_TRUE(RaceItemsUnder("Cars/").empty());
    EXPECT_TRUE(RaceHasItem("Physics/Gravity"));
    // And the application's clearing takes the rest.
    DebugMenuManager::GetDebugMenuManager()->Clear();
    EXPECT_TRUE(RaceItemsUnder("Physics").empty());
    EXPECT_TRUE(RaceItemsUnder("Camera").empty());
}

}  // namespace
