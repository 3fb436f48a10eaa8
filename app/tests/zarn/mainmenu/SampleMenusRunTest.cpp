// The program's menus run as make-sample-content writes it: its save starts
// the game past the tutorial with nothing left unfinished, its script
// snapshots the backdrop once it has faded in and again with the camera
// elsewhere on its loop, and the menu's own texts are in both languages.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "general/animation/AnimData3D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/linux/qx/HostScript.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Database.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/cameras/Anim3dCameraController.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/rendering/CutscenePlayer.h"

namespace {

namespace cs = qx::componentsold;
using qx::HostScriptCommand;

// The headless run's frames a second.
constexpr int kFramesPerSecond = 60;
// Start-up (the intro movie, the notice, the menus' load) and the
// backdrop's fade-in are over by then.
constexpr int kBackdropShownFrame = 540;

class SampleMenusRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zarn::RegisterComponentTypes();
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        AnimData3D::ClearCache();
    }
    void TearDown() override
    {
        AnimData3D::ClearCache();
        qx::VFS::GetVFS()->Clear();
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(SampleMenusRunTest, TheSaveHasTheTutorialDoneAndTheFirstRunsOptions)
{
    qx::VFS* vfs = qx::VFS::GetVFS();
    vfs->Mount(boost::make_shared<qx::PosixFileSystem>(), m_Dir.WidePath("content/saves/menus"), L"/menus",
               qx::VFS::ReadOnly);
    qx::serialization::Database save;
    {
        const qx::InputStreamPtr stream = vfs->OpenInputStream(L"/menus/zarn_save.sb");
        ASSERT_TRUE(stream);
        ASSERT_TRUE(save.Load(*stream));
    }
    const boost::shared_ptr<cs::Actor> gameRoot = cs::SceneDeserializer::DeserializePrefab(
        L"/published/game/game.prefabs.sb", L"root", m_Cache, cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(gameRoot);
    const auto game = cs::component_ptr_cast<zarn::gamedata::GameDescriptionComponent>(
        gameRoot->GetComponent(zarn::gamedata::GameDescriptionComponent::Type()));
    ASSERT_TRUE(game);
    zarn::gamedata::ProgressionManager progression(game.get(), &save);
    progression.LoadProgression();
    EXPECT_TRUE(progression.IsTutorialComplete());
    EXPECT_FALSE(progression.HasUnfinishedEvent()) << "no continue prompt stands before the backdrop";

    // The options as the default save has them (its test pins all nine).
    const qx::serialization::Object root = save.GetRoot();
    EXPECT_EQ(2, root.Get<int32_t>(L"CameraMode", -1));
    EXPECT_TRUE(root.Get<bool>(L"AutoAccelerate", false));
    EXPECT_FLOAT_EQ(0.75f, root.Get<float>(L"MusicVolume", -1.0f));
}

TEST_F(SampleMenusRunTest, TheScriptSnapshotsTheBackdropThenTheCameraElsewhereOnItsLoop)
{
    qx::HostScript script;
    ASSERT_TRUE(script.Load(m_Dir.Path("content/scripts/menus.script")));
    std::vector<std::pair<std::string, int>> snapshots;
    for (const HostScriptCommand& command : script.GetCommands()) {
        // The backdrop's two snapshots come before the menu screen's steps.
        if (snapshots.size() >= 2)
            break;
        EXPECT_EQ(HostScriptCommand::kSnapshot, command.kind) << "no input: the backdrop runs by itself";
        if (command.kind == HostScriptCommand::kSnapshot)
            snapshots.emplace_back(command.text, command.frame);
    }
    ASSERT_EQ(2u, snapshots.size());
    EXPECT_EQ("menu", snapshots[0].first);
    EXPECT_EQ("menu_loop", snapshots[1].first);
    const int shown = snapshots[0].second;
    const int later = snapshots[1].second;
    EXPECT_GE(shown, kBackdropShownFrame);
    EXPECT_GE(later - shown, 2 * kFramesPerSecond) << "seconds apart: the road has moved on";
    EXPECT_LT(later, script.GetFrames());

    // The main-menu loop's eye between the two snapshots: moved, so the
    // gap is no whole number of loops.
    const boost::shared_ptr<zarn::rendering::CutscenePlayer> camera =
        zarn::rendering::CutscenePlayer::CreateCutscenePlayer(L"/published/models/cameras/camera_intro.m3g",
                                                              L"/published/models/cameras/camera_intro.bin",
                                                              L"Look_at", L"Look_from");
    ASSERT_TRUE(camera);
    camera->StartLoopingCutscene(L"CAMERA_MAINMENU_LOOP");
    camera->Update(qx::Timestep(0));
    const Vectormath::Aos::Vector3 first = camera->GetCameraController()->position;
    for (int frame = shown; frame < later; ++frame)
        camera->Update(qx::Timestep(1000 * (frame + 1) / kFramesPerSecond - 1000 * frame / kFramesPerSecond));
    EXPECT_GT(Vectormath::Aos::length(camera->GetCameraController()->position - first), 0.5f);
}

TEST_F(SampleMenusRunTest, AfterTheBackdropTheMenuScreenIsSpunAndItsFriendsButtonTriedOffline)
{
    qx::HostScript script;
    ASSERT_TRUE(script.Load(m_Dir.Path("content/scripts/menus.script")));
    std::vector<std::string> steps;
    int lastFrame = 0;
    for (const HostScriptCommand& command : script.GetCommands()) {
        lastFrame = command.frame;
        switch (command.kind) {
        case HostScriptCommand::kSnapshot:
            steps.push_back("snapshot " + command.text);
            break;
        case HostScriptCommand::kWaitScreen:
            steps.push_back("wait " + std::to_string(command.screenId) + " " + std::to_string(command.screenState));
            break;
        case HostScriptCommand::kTap:
            steps.push_back("tap " + command.text);
            break;
        case HostScriptCommand::kDebug:
            steps.push_back("debug " + command.text);
            break;
        case HostScriptCommand::kWaitLoaded:
            steps.push_back("wait loaded");
            break;
        default:
            steps.push_back("other");
        }
    }
    // The main menu screen's steps come first; other screens' follow.
    const std::vector<std::string> menu = {"snapshot menu", "snapshot menu_loop", "wait 16 2", "snapshot menu_main",
                                           "tap 852 215", "snapshot menu_radial", "tap UI_MAIN_MENU/BTN_DUELNET",
                                           "wait 51 2", "snapshot menu_offline", "tap 512 384"};
    ASSERT_GE(steps.size(), menu.size());
    EXPECT_EQ(menu, std::vector<std::string>(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(menu.size())));
    EXPECT_LT(lastFrame, script.GetFrames());
}

TEST_F(SampleMenusRunTest, TheDebugMenusShowroomItemIsPressedOnceThenTheRoomIsSnapshotTwiceASecondApart)
{
    qx::HostScript script;
    ASSERT_TRUE(script.Load(m_Dir.Path("content/scripts/menus.script")));
    int asked = -1, room = -1, orbit = -1, offline = -1;
    for (const HostScriptCommand& command : script.GetCommands()) {
        if (command.kind == HostScriptCommand::kDebug) {
            EXPECT_EQ("press Cheats/Showroom", command.text);
            EXPECT_EQ(-1, asked) << "asked once";
            asked = command.frame;
        } else if (command.kind == HostScriptCommand::kSnapshot) {
            if (command.text == "menu_offline")
                offline = command.frame;
            else if (command.text == "menu_showroom")
                room = command.frame;
            else if (command.text == "menu_showroom_orbit")
                orbit = command.frame;
        }
    }
    // After the main menu's steps, the room, then the camera moved on.
    EXPECT_GT(asked, offline);
    EXPECT_GT(room, asked);
    EXPECT_EQ(kFramesPerSecond, orbit - room);
    EXPECT_LT(orbit, script.GetFrames());
}

TEST_F(SampleMenusRunTest, ThenAQuickRaceIsSetUpDrivenAndItsResultsCountedAndLeft)
{
    qx::HostScript script;
    ASSERT_TRUE(script.Load(m_Dir.Path("content/scripts/menus.script")));
    // The quick race's block: from the main menu's return before its set-up
    // screen (35) up to the next block's screen command or the showroom's
    // turn.
    const std::vector<HostScriptCommand>& commands = script.GetCommands();
    size_t begin = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (commands[i].kind == HostScriptCommand::kScreen)
            begin = i;
        if (commands[i].kind == HostScriptCommand::kWaitScreen && commands[i].screenId == 35)
            break;
    }
    ASSERT_EQ(HostScriptCommand::kScreen, commands[begin].kind);
    ASSERT_EQ(16, commands[begin].screenId);
    ASSERT_LT(begin + 1, commands.size());
    ASSERT_EQ(HostScriptCommand::kWaitScreen, commands[begin + 1].kind);
    std::vector<std::string> steps;
    int continued = -1;
    int resultsWait = -1;
    for (size_t i = begin + 2; i < commands.size(); ++i) {
        const HostScriptCommand& command = commands[i];
        if (command.kind == HostScriptCommand::kDebug || command.kind == HostScriptCommand::kScreen)
            break;
        switch (command.kind) {
        case HostScriptCommand::kSnapshot:
            steps.push_back("snapshot " + command.text);
            break;
        case HostScriptCommand::kWaitScreen:
            steps.push_back("wait " + std::to_string(command.screenId) + " " + std::to_string(command.screenState));
            if (command.screenId == 47)
                resultsWait = command.frame;
            break;
        case HostScriptCommand::kTap:
            steps.push_back("tap " + command.text);
            if (steps.size() >= 2 && steps[steps.size() - 2] == "wait loaded")
                continued = command.frame;
            break;
        case HostScriptCommand::kWaitLoaded:
            steps.push_back("wait loaded");
            break;
        default:
            steps.push_back("other");
        }
    }
    const std::string row = "tap UI_QUICKRACE/UI_BUTTON_LEFT_RIGHT_";
    EXPECT_EQ(steps, (std::vector<std::string>{
                         // One spin brings the quick race in front; the centre opens it.
                         "tap 852 215", "tap 800 384", "wait 35 2", "wait 58 2", "snapshot menu_quickrace_tip", "tap 512 384",
                         "snapshot menu_quickrace", row + "3/BTN_RIGHT", "snapshot menu_quickrace_desert",
                         // Racer, the mountains, the first of its two road races.
                         row + "1/BTN_RIGHT", row + "3/BTN_LEFT", row + "2/BTN_LEFT",
                         "tap UI_QUICKRACE/UI_BUTTON_QUICKRACE/BTN_OK", "wait loaded", "tap 512 384", "wait 47 2",
                         "snapshot menu_results", "tap 512 384", "snapshot menu_results_stars", "tap 512 384",
                         // The career results counting up, the rank's tip away, at
                         // rest; OK back to the menus at the quick-race screen the
                         // race was chosen on, and home.
                         "wait 44 2", "snapshot menu_career_results", "wait 58 2", "tap 512 384", "wait 44 2",
                         "snapshot menu_career_results_rest", "tap UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK",
                         "wait 35 2", "snapshot menu_back", "tap UI_QUICKRACE/UI_BUTTON_BACK/BTN_BACK",
                         "wait 16 2"}));
    // The career results' steps keep to their window of the run, after the
    // results' last tap at 5040.
    for (size_t i = begin + 2; i < commands.size(); ++i) {
        if (commands[i].kind == HostScriptCommand::kDebug || commands[i].kind == HostScriptCommand::kScreen)
            break;
        if (commands[i].frame > 5040) {
            EXPECT_GE(commands[i].frame, 5050);
            EXPECT_LE(commands[i].frame, 5800);
        }
    }
    // The race takes about 23 s from the continuing tap, and a wait gives
    // up after 10 s: begun sooner, it would run out before the results.
    ASSERT_GE(continued, 0);
    EXPECT_GT(resultsWait - continued, (23 - 10) * kFramesPerSecond);

    // The menus save has not seen the quick race's tip, so it comes.
    std::ifstream file(m_Dir.Path("content/saves/menus/zarn_save.sb"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    qx::serialization::Database save;
    ASSERT_TRUE(save.LoadFromMemory(bytes.data(), bytes.size()));
    const qx::serialization::Object tipsRecord = save.GetRoot().Get<qx::serialization::Object>(L"Tips");
    EXPECT_TRUE(tipsRecord.IsNull() || !tipsRecord.Get<bool>(L"TUTORIAL_QUICKRACE", false));
}

TEST_F(SampleMenusRunTest, TheMenusTextsAreInBothLanguages)
{
    zarntest::ExpectTextInBothLanguages(
        {L"STRING_LOWMEMORYSAVE", L"UI_CONTINUE_PREVIOUS_EVENT_COP", L"UI_CONTINUE_PREVIOUS_EVENT_RACER"});
}

}  // namespace
