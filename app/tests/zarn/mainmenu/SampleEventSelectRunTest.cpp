// The menus run's steps through the event maps, as make-sample-content
// writes them: from the main menu to the police map of the first tier, a
// snapshot once it is shown and its first-visit tips are tapped away, the second marker and its details, another
// snapshot there, and home again; every step before the run's end, each tap on
// an entity of the screen then shown.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../SampleContentTool.h"
#include "platform/linux/qx/HostScript.h"
#include "qx/VFS.h"
#include "support/TempDir.h"

namespace {

using qx::HostScriptCommand;

class SampleEventSelectRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(zarntest::MountSampleContent(m_Dir)); }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    qx::testsupport::TempDir m_Dir;
};

TEST_F(SampleEventSelectRunTest, TheScriptGoesThroughTheMapAndTheDetailsAndHome)
{
    qx::HostScript script;
    ASSERT_TRUE(script.Load(m_Dir.Path("content/scripts/menus.script")));
    std::vector<std::string> steps;
    for (const HostScriptCommand& command : script.GetCommands()) {
        switch (command.kind) {
        case HostScriptCommand::kScreen:
            steps.push_back("screen " + std::to_string(command.screenId));
            break;
        case HostScriptCommand::kWaitScreen:
            steps.push_back("wait " + std::to_string(command.screenId) + " " + std::to_string(command.screenState));
            break;
        case HostScriptCommand::kTap:
            steps.push_back("tap " + command.text);
            break;
        case HostScriptCommand::kSnapshot:
            if (command.text == "menu_map" || command.text == "menu_details")
                steps.push_back("snapshot " + command.text);
            break;
        default:
            break;
        }
        EXPECT_LT(command.frame, script.GetFrames()) << command.text;
    }
    // From the main menu screen, after its own steps.
    const auto first = std::find(steps.begin(), steps.end(), "screen 8");
    ASSERT_NE(first, steps.end());
    steps.erase(steps.begin(), first);
    const std::vector<std::string> expected = {
        "screen 8",
        "wait 8 2",
        "tap 512 384",
        "tap 512 384",
        "snapshot menu_map",
        "tap UI_EVENT_SELECT_COP_1/EVENT_02",
        "tap UI_EVENT_SELECT_COP_1/UI_BUTTON_EVENT_SELECT/BTN_OK",
        "wait 7 2",
        "snapshot menu_details",
        "tap UI_EVENT_DETAILS/UI_BUTTON_BACK_HOME/BTN_HOME",
        "wait 16 2",
    };
    // Later screens' steps may follow.
    ASSERT_GE(steps.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::string>(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(expected.size())));
}

}  // namespace
