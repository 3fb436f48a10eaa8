// The two-player screens over the sample content: the screen built on the
// tool's three layouts finds every button, row and lobby entity it binds or
// animates, the dialogs it opens have their layouts, the texts it shows are
// their ids with their placeholders, and the tool's scripts open the mode
// screen and then the join list, and bring a host and a joiner to the lobby.

#include "zarn/ui/MultiplayerLayoutLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "platform/linux/qx/HostScript.h"
#include "qx/VFS.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "support/TempDir.h"
#include "support/multiplayer/ManagerRig.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/MultiplayerButton.h"

#include "LayoutEntityPath.h"
#include "SampleContentTool.h"

namespace {

using zarn::ui::MultiplayerLayoutLayer;
typedef boost::shared_ptr<qx::layout::Layout> MpLayoutPtr;

// The entity at "SUB/NAME" or "NAME" of the layout.
boost::shared_ptr<qx::layout::Entity> FindOnScreen(const MpLayoutPtr& layout, const std::wstring& path)
{
    return zarntest::FindEntityAtPath(layout, path);
}

// Each test gets its own temporary sample content, the layouts read from it, and a manager rig
// whose manager the screen is given. No screen exists until a test calls Build, so the string and
// script tests run without one.
class SampleMultiplayerScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mount comes first because the layouts are then read through the virtual file system.
        // Both are fatal assertions, and GoogleTest skips a test's body when SetUp fails fatally,
        // so no test runs against half-loaded layouts. TearDown still runs in that case, with
        // m_Screen empty.
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        ASSERT_TRUE(m_Data.Load(L"/published/layoutdata/layouts.xml.sb", L"/published/fonts"));
    }
    void TearDown() override
    {
        // The screen is let go before the file system and the factory's listeners are cleared.
        // Those are reached through static getters and outlive the fixture, so listeners, stacked
        // screens or mounts left here would carry over into the next test.
        m_Screen.reset();
        qx::VFS::GetVFS()->Clear();
        if (zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance()) {
            factory->ClearEventListeners();
            factory->ClearScreenStack();
        }
    }
    // The screen on the tool's layouts, as the factory adds them.
    MultiplayerLayoutLayer& Build()
    {
        // Only the manager is set; the other services keep their defaults. The returned reference
        // points into m_Screen, so a second Build in one test would leave the first reference
        // dangling.
        MultiplayerLayoutLayer::Services services;
        services.m_Manager = m_Rig.manager;
        m_Screen = boost::make_shared<MultiplayerLayoutLayer>(38, services);
        // Position gives the screen id: entry k is added as screen 38 + k, so UI_MULTIPLAYER is
        // 38, UI_MULTIPLAYER_JOIN 39 and UI_MULTIPLAYER_HOST 40. Reordering the names would put
        // layouts under the wrong ids.
        const wchar_t* const layouts[] = {L"UI_MULTIPLAYER", L"UI_MULTIPLAYER_JOIN", L"UI_MULTIPLAYER_HOST"};
        for (int k = 0; k < 3; ++k)
            m_Screen->AddLayout(38 + k, boost::make_shared<zarn::ui::LayoutContainer>(
                                            boost::shared_ptr<qx::TexturePack>(), m_Data.GetLayout(layouts[k]), 0, 0,
                                            1024, 768, qx::Color::WHITE));
        // Construction runs after all three layouts are added, since the screen looks up the
        // buttons and rows it binds in them.
        m_Screen->OnConstruction();
        return *m_Screen;
    }

    qx::testsupport::TempDir m_Dir;
    qx::layout::LayoutData m_Data;
    mptest::ManagerRig m_Rig;
    boost::shared_ptr<MultiplayerLayoutLayer> m_Screen;
};

TEST_F(SampleMultiplayerScreensTest, EveryBindingFindsItsButtonAndEveryRowItsEntities)
{
    MultiplayerLayoutLayer& screen = Build();
    // The same path can occur on two screens, as UI_BUTTON_BACK_HOME/BTN_BACK does on 39 and 40,
    // so a row needs the screen id as well as the path.
    const struct {
        int screen;
        const wchar_t* path;
    } buttons[] = {
        {38, L"UI_BUTTON_BACK/BTN_BACK"},         {39, L"UI_BUTTON_BACK_HOME/BTN_BACK"},
        {39, L"UI_BUTTON_BACK_HOME/BTN_HOME"},    {39, L"UI_BUTTON_OK/BTN_OK"},
        {40, L"UI_BUTTON_BACK_HOME/BTN_BACK"},    {40, L"UI_BUTTON_BACK_HOME/BTN_HOME"},
        {40, L"UI_BUTTON_MULTIPLAYER/BTN_RANDOM"}, {40, L"UI_BUTTON_MULTIPLAYER/BTN_OK"},
    };
    for (const auto& row : buttons) {
        SCOPED_TRACE(std::to_string(row.screen) + " " + qx::StringToStdString(row.path));
        const boost::shared_ptr<qx::layout::Entity> entity = FindOnScreen(screen.GetLayout(row.screen), row.path);
        // Fatal, because the next line looks the button up by this entity. The first missing
        // entity therefore ends the test, and the trace above names its screen and path.
        ASSERT_TRUE(entity);
        EXPECT_TRUE(screen.GetLayoutButton(entity));
    }
    // The rows above show that each listed entity has a button; the equal count shows there are no
    // further ones. A new button in GetButtons needs a row in the table. The host and join buttons
    // and the five list rows have getters of their own and are checked through those.
    EXPECT_EQ(sizeof buttons / sizeof buttons[0], screen.GetButtons().size());
    EXPECT_TRUE(screen.GetHostButton() && screen.GetJoinButton());
    ASSERT_EQ(5u, screen.GetHostListButtons().size());
    for (int k = 0; k < 5; ++k) {
        const auto& row = screen.GetHostListButtons()[k];
        // The highlights are numbered against the list and the texts along it: row 0 pairs
        // BTN_SELECTED_5 with HOST_1, and row 4 pairs BTN_SELECTED_1 with HOST_5. Renumbering one
        // set in the layout without the other breaks this pairing.
        EXPECT_EQ("BTN_SELECTED_" + std::to_string(5 - k), qx::StringToStdString(row->GetHighlight()->GetId()));
        EXPECT_EQ("HOST_" + std::to_string(k + 1), qx::StringToStdString(row->GetTextEntity()->GetId()));
    }
    // The OK line of the join list's bar.
    EXPECT_TRUE(FindOnScreen(screen.GetLayout(39), L"UI_BUTTON_OK/LINE"));
}

TEST_F(SampleMultiplayerScreensTest, EveryEntityTheScreensNameIsThere)
{
    MultiplayerLayoutLayer& screen = Build();
    const struct {
        int screen;
        std::vector<const wchar_t*> paths;
    } rows[] = {
        {38, {L"BTN_HOST/BTN_TEXT", L"BTN_JOIN/BTN_TEXT", L"TEXT_NOTIFICATION", L"BG_BTN_1", L"BG_BTN_2",
              L"UI_TITLE/UI_TITLE"}},
        {39, {L"TXT_SELECT_OPPONENT", L"BG_BTN_1", L"BG_BTN_2", L"BG_BTN_3", L"BG_BTN_4", L"BG_BTN_5",
              L"UI_TITLE/UI_TITLE"}},
        {40, {L"UI_BUTTON_LEFT_RIGHT_1/TEXT_LEFT_RIGHT", L"UI_BUTTON_LEFT_RIGHT_2/ARROW_LEFT_B",
              L"UI_BUTTON_LEFT_RIGHT_3/ARROW_RIGHT_B", L"UI_BUTTON_LEFT_RIGHT_3/BTN_SWIPE", L"BG_BTN_1", L"BG_BTN_2",
              L"BG_BTN_3", L"TXT_STATUS", L"TXT_PLAYERS", L"TXT_CONNECTION", L"UI_MULTIPLAYER_HOST_PLAYER1/HOST",
              L"UI_MULTIPLAYER_HOST_PLAYER1/HOST_STATUS", L"UI_MULTIPLAYER_HOST_PLAYER1/HOST_STATUS_BAD",
              L"UI_MULTIPLAYER_HOST_PLAYER1/HOST_CONNECTION", L"UI_MULTIPLAYER_HOST_PLAYER1/HOST_CONNECTION_BAD",
              L"UI_MULTIPLAYER_HOST_PLAYER2/CLIENT", L"UI_MULTIPLAYER_HOST_PLAYER2/CLIENT_STATUS",
              L"UI_MULTIPLAYER_HOST_PLAYER2/CLIENT_STATUS_BAD", L"UI_MULTIPLAYER_HOST_PLAYER2/CLIENT_CONNECTION",
              L"UI_MULTIPLAYER_HOST_PLAYER2/CLIENT_CONNECTION_BAD", L"UI_BUTTON_MULTIPLAYER/LINE",
              L"UI_TITLE/UI_TITLE"}},
    };
    // These checks are not fatal, so one run reports every missing path, each with its screen id.
    for (const auto& row : rows) {
        for (const wchar_t* path : row.paths)
            EXPECT_TRUE(FindOnScreen(screen.GetLayout(row.screen), path))
                << row.screen << " " << qx::StringToStdString(path);
    }
    // The dialogs the screens open: 51, 53 and 55.
    for (const wchar_t* dialog : {L"UI_NOTIFICATION", L"UI_CONFIRMATION", L"UI_NOTIFICATION_CANCEL"})
        EXPECT_TRUE(m_Data.GetLayout(dialog)) << qx::StringToStdString(dialog);
}

TEST_F(SampleMultiplayerScreensTest, TheTextsAreTheirIdsWithTheirPlaceholders)
{
    qx::TextManager english;
    english.LoadStringTable(L"/published/stringdata/ENG_US/zarn_sirenrun_iphone.bin");
    // A sample text is its id, followed by a space and numbered placeholders where it has any.
    // MULTI_INFO takes four, parted by bars, so the expected text is "MULTI_INFO {0}|{1}|{2}|{3}".
    const struct {
        const char* id;
        const char* text;
    } cases[] = {
        {"MULTI_TITLE", "MULTI_TITLE"},
        {"MULTI_JOIN", "MULTI_JOIN"},
        {"UI_HOST_GAME", "UI_HOST_GAME"},
        {"UI_JOIN_GAME", "UI_JOIN_GAME"},
        {"MULTI_NONE", "MULTI_NONE"},
        {"MULTI_WIFI", "MULTI_WIFI"},
        {"MULTI_BLUETOOTH", "MULTI_BLUETOOTH"},
        {"MULTI_HOST_REQUEST", "MULTI_HOST_REQUEST {0}"},
        {"MULTI_HOST_CANCELLED", "MULTI_HOST_CANCELLED {0}"},
        {"MULTI_INFO", "MULTI_INFO {0}|{1}|{2}|{3}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, qx::StringToStdString(english.GetString(c.id))) << c.id;
}

// A script's screens, taps on the two-player screens' entities and
// snapshots, in order.
std::vector<std::string> MultiplayerScriptSteps(const std::string& path)
{
    qx::HostScript script;
    // GoogleTest's fatal assertions need a function returning void, so a failed load is recorded
    // here without stopping the function.
    EXPECT_TRUE(script.Load(path)) << path;
    std::vector<std::string> steps;
    for (const qx::HostScriptCommand& command : script.GetCommands()) {
        switch (command.kind) {
        case qx::HostScriptCommand::kScreen:
            steps.push_back("screen " + std::to_string(command.screenId));
            break;
        case qx::HostScriptCommand::kTap:
            // The search matches "UI_" anywhere in the tap's text, not just at its start. Other
            // taps are dropped without a step, so they can be added to a script without changing
            // the expected lists.
            if (command.text.find("UI_") != std::string::npos)
                steps.push_back("tap " + command.text);
            break;
        case qx::HostScriptCommand::kSnapshot:
            steps.push_back("snapshot " + command.text);
            // Frames count from zero, so the snapshot's frame must be strictly below the script's
            // length: with 100 frames, 99 passes and 100 fails.
            EXPECT_LT(command.frame, script.GetFrames());
            break;
        default:
            break;
        }
    }
    return steps;
}

TEST_F(SampleMultiplayerScreensTest, TheScriptsOpenTheScreensTheirSnapshotsShow)
{
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments. The exact list also fixes the order: the mode screen is captured before the tap
    // that leaves it.
    EXPECT_EQ((std::vector<std::string>{"screen 38", "snapshot multiplayer_mode", "tap UI_MULTIPLAYER/BTN_JOIN",
                                         "snapshot multiplayer_join"}),
              MultiplayerScriptSteps(m_Dir.Path("content/scripts/multiplayer.script")));
    // Hosting goes through a confirmation, so the tap on its green OK has to come before the
    // lobby's snapshot.
    EXPECT_EQ((std::vector<std::string>{"screen 38", "tap UI_MULTIPLAYER/BTN_HOST", "tap UI_CONFIRMATION/BTN_OK_GREEN",
                                         "snapshot lobby_host"}),
              MultiplayerScriptSteps(m_Dir.Path("content/scripts/multiplayer_host.script")));
    // BTN_SELECTED_5 is the highlight of the list's first row, the one showing HOST_1, so the
    // script picks the first host and then confirms with the bar's OK.
    EXPECT_EQ((std::vector<std::string>{"screen 38", "tap UI_MULTIPLAYER/BTN_JOIN",
                                         "tap UI_MULTIPLAYER_JOIN/BTN_SELECTED_5",
                                         "tap UI_MULTIPLAYER_JOIN/UI_BUTTON_OK/BTN_OK", "snapshot lobby_join"}),
              MultiplayerScriptSteps(m_Dir.Path("content/scripts/multiplayer_join.script")));
}

}  // namespace
