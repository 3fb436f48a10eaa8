// The friends-comparison screens over the sample content: the screen
// built on the tool's six layouts finds every button, text field and
// animated entity it binds, its list screens have their row template, the
// texts it shows are their ids with their placeholders, the host's
// keyboard types into its login fields in a headless run, and the login
// script opens the screens untied and types into the login fields.

#include "zarn/ui/DuelnetLayoutLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "platform/linux/qx/HostScript.h"
#include "qx/EngineEvents.h"
#include "qx/ITextInputView.h"
#include "qx/Timestep.h"
#include "qx/VFS.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "support/HeadlessLayerRun.h"
#include "support/TempDir.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"

#include "LayoutEntityPath.h"
#include "SampleContentTool.h"

namespace {

using zarn::ui::DuelnetLayoutLayer;
typedef boost::shared_ptr<qx::layout::Layout> LayoutPtr;

// Maps a screen id to the name of its layout. The seven ids from 62 to 68 share six layouts, as 63
// and 67 give the same name. Any id without a case gets the results layout; in this file that is
// 68.
const wchar_t* LayoutOf(int id)
{
    switch (id) {
    case 62: return L"UI_DUELNET_LOGIN";
    case 63:
    case 67: return L"UI_DUELNET_PERSONA";
    case 64: return L"UI_DUELNET_RECOMMENDS";
    case 65: return L"UI_DUELNET_MAIN_MENU";
    case 66: return L"UI_DUELNET_FRIENDS";
    default: return L"UI_DUELNET_RESULTS";
    }
}

// The entity at "SUB/NAME" or "NAME" of the layout.
boost::shared_ptr<qx::layout::Entity> Find(const LayoutPtr& layout, const std::wstring& path)
{
    return zarntest::FindEntityAtPath(layout, path);
}

// The login screen as the player edits it: it begins editing the e-mail
// field once the fields are up and the password field once the keyboard
// has gone from the first, as the player's taps would.
class EditingLogin : public DuelnetLayoutLayer {
public:
    // The default-constructed services leave the callbacks unset, so the screen runs without a
    // host behind it.
    EditingLogin() : DuelnetLayoutLayer(kLoginScreen, DuelnetLayoutLayer::Services()) {}
    // Moves the focus on by at most one step in each update: from 0 to 1 when the e-mail field is
    // focused, then from 1 to 2 when the password field is. The base class updates first, so the
    // fields it has just pushed are seen in the same frame.
    void UpdateCurrentScreen(const qx::Timestep& step) override
    {
        DuelnetLayoutLayer::UpdateCurrentScreen(step);
        // The login screen has two text fields, so anything other than two pushed views means that
        // they are not both up, or have already been taken down.
        if (GetPushedViews().size() != 2)
            return;
        if (m_Focused == 0 && GetEmailInput()) {
            GetEmailInput()->Focus();
            m_Focused = 1;
        } else if (m_Focused == 1 && m_Dismissed && GetPasswordInput()) {
            // The password field waits for the dismissal of the first keyboard. Focusing it
            // earlier would take the focus from the e-mail field while the script is still typing
            // there.
            GetPasswordInput()->Focus();
            m_Focused = 2;
        }
    }
    // Only takes note of the dismissal and passes the event on, so the base class handles it as
    // usual and its answer is returned unchanged. The flag is not reset, because only the first
    // dismissal moves the focus.
    bool OnLayoutEvent(const qx::Event& event) override
    {
        if (event.GetEventId() == qx::kTextDismissEventId)
            m_Dismissed = true;
        return DuelnetLayoutLayer::OnLayoutEvent(event);
    }

private:
    // 0 means that no field has been focused, 1 that the e-mail field has been, and 2 that the
    // password field has been and nothing more is to be done.
    int m_Focused = 0;
    bool m_Dismissed = false;
};

// Holds the mounted content, the layouts read from it and the screen under test. The layouts are
// loaded straight into m_Data and not through the shared factory, so each test has its own set.
class SampleDuelnetScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        ASSERT_TRUE(m_Data.Load(L"/published/layoutdata/layouts.xml.sb", L"/published/fonts"));
    }
    void TearDown() override
    {
        // The screen is released first, while the VFS and the factory are still as it knew them.
        // Only then are the mounts, the event listeners and the screen stack cleared.
        m_Screen.reset();
        qx::VFS::GetVFS()->Clear();
        // The factory may not exist in this test, hence the check for null.
        if (zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance()) {
            factory->ClearEventListeners();
            factory->ClearScreenStack();
        }
    }
    // The screen on the tool's layouts as the factory gives them (67 its
    // own copy of 63's); logged out and untied.
    DuelnetLayoutLayer& Build(const boost::shared_ptr<DuelnetLayoutLayer>& screen = nullptr)
    {
        // A caller may pass a subclass of the screen, such as EditingLogin; without one a plain
        // screen starting at 62 is made. The returned reference is good until the next Build or
        // TearDown replaces m_Screen.
        m_Screen = screen ? screen : boost::make_shared<DuelnetLayoutLayer>(62, DuelnetLayoutLayer::Services());
        for (int id : {62, 63, 64, 68, 67, 66, 65}) {
            LayoutPtr layout = m_Data.GetLayout(LayoutOf(id));
            // Screens 63 and 67 use the same named layout. Without the copy they would share its
            // entities, and the persona name field and the search name field could not be told
            // apart.
            if (layout && id == 67)
                layout = layout->Duplicate();
            m_Screen->AddLayout(id, boost::make_shared<zarn::ui::LayoutContainer>(
                                        boost::shared_ptr<qx::TexturePack>(), layout, 0, 0, 1024, 768,
                                        qx::Color::WHITE));
        }
        // The layouts are all added before construction, because the bindings that the tests look
        // for are made from the entities in them.
        m_Screen->OnConstruction();
        return *m_Screen;
    }

    qx::testsupport::TempDir m_Dir;
    qx::layout::LayoutData m_Data;
    boost::shared_ptr<DuelnetLayoutLayer> m_Screen;
};

TEST_F(SampleDuelnetScreensTest, EveryBindingFindsItsButtonOrField)
{
    // All seven ids are checked before Build, which would otherwise put a missing layout into a
    // container unnoticed.
    for (int id = 62; id <= 68; ++id)
        ASSERT_TRUE(m_Data.GetLayout(LayoutOf(id))) << id;
    DuelnetLayoutLayer& screen = Build();
    struct Row {
        int screen;
        const wchar_t* path;
    };
    // One row for each plain button binding, given as its screen and the path through the
    // sub-layout that contains it. The tabs and the refresh icon come back for 64, 65 and 66,
    // since each of these screens has its own.
    const Row rows[] = {
        {62, L"UI_BUTTON_BACK/BTN_BACK"},
        {63, L"UI_BUTTON_BACK/BTN_BACK"},
        {63, L"UI_BUTTON_OK/BTN_OK"},
        {67, L"UI_BUTTON_BACK/BTN_BACK"},
        {67, L"UI_BUTTON_OK/BTN_OK"},
        {66, L"UI_BUTTON_BACK/BTN_BACK"},
        {66, L"UI_BUTTON_ADD/BTN_ADD"},
        {66, L"UI_BUTTON_DUELNET/BTN_DUELNET_RECOMMENDS"},
        {66, L"UI_BUTTON_DUELNET/BTN_DUELNET_FRIENDS"},
        {66, L"UI_BUTTON_DUELNET/BTN_DUELNET_TIMEBOARDS"},
        {66, L"ICON_REFRESH"},
        {68, L"UI_BUTTON_DUELNET_RESTART/BTN_OK"},
        {68, L"UI_BUTTON_DUELNET_RESTART/BTN_RESTART"},
        {65, L"UI_BUTTON_BACK/BTN_BACK"},
        {65, L"UI_BUTTON_OK_CAR_SELECT/BTN_OK"},
        {65, L"UI_BUTTON_OK_CAR_SELECT/BTN_CAR"},
        {65, L"UI_BUTTON_DUELNET/BTN_DUELNET_RECOMMENDS"},
        {65, L"UI_BUTTON_DUELNET/BTN_DUELNET_FRIENDS"},
        {65, L"UI_BUTTON_DUELNET/BTN_DUELNET_TIMEBOARDS"},
        {65, L"ICON_REFRESH"},
        {64, L"UI_BUTTON_BACK_QUIT/BTN_BACK"},
        {64, L"UI_BUTTON_BACK_QUIT/BTN_QUIT"},
        {64, L"UI_BUTTON_DUELNET/BTN_DUELNET_RECOMMENDS"},
        {64, L"UI_BUTTON_DUELNET/BTN_DUELNET_FRIENDS"},
        {64, L"UI_BUTTON_DUELNET/BTN_DUELNET_TIMEBOARDS"},
        {64, L"ICON_REFRESH"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.screen) + " " + qx::StringToStdString(row.path));
        // Looking up the entity and then its button separates two failures: a path absent from the
        // layout, and an entity that the screen did not bind.
        const boost::shared_ptr<qx::layout::Entity> entity = Find(screen.GetLayout(row.screen), row.path);
        ASSERT_TRUE(entity);
        EXPECT_TRUE(screen.GetLayoutButton(entity));
    }
    // The equal count makes the table complete in both directions. It has 26 rows, so a 27th
    // button bound by the screen fails here until it gets a row of its own.
    EXPECT_EQ(sizeof rows / sizeof rows[0], screen.GetButtons().size());
    // These buttons and fields are reached through getters of their own and have no row in the
    // table above.
    EXPECT_TRUE(screen.GetLoginButton() && screen.GetRegisterButton() && screen.GetForgotPasswordButton());
    EXPECT_TRUE(screen.GetEmailInput() && screen.GetPasswordInput());
    EXPECT_TRUE(screen.GetPersonaNameInput() && screen.GetSearchNameInput());
    // Holds only because 67 was given its own copy of the layout of 63.
    EXPECT_NE(screen.GetPersonaNameInput(), screen.GetSearchNameInput());
    EXPECT_TRUE(screen.GetRaceButton() && screen.GetCarButton() && screen.GetAddFriendButton());
}

TEST_F(SampleDuelnetScreensTest, EveryAnimatedEntityAndListTemplateIsThere)
{
    DuelnetLayoutLayer& screen = Build();
    struct Row {
        int screen;
        std::vector<const wchar_t*> paths;
    };
    // The tab strip's four paths are the same on 64, 65 and 66, so they are written once and
    // appended to those rows below.
    const std::vector<const wchar_t*> tabs = {L"UI_BUTTON_DUELNET/LINE", L"UI_BUTTON_DUELNET/BTN_DUELNET_RECOMMENDS",
                                              L"UI_BUTTON_DUELNET/BTN_DUELNET_TIMEBOARDS",
                                              L"UI_BUTTON_DUELNET/BTN_DUELNET_FRIENDS"};
    // The table is not const because the tab paths are added to it. The row for 66, for example,
    // starts with three paths and ends with seven.
    std::vector<Row> rows = {
        {62, {L"BTN_LOGIN", L"BTN_REGISTER", L"BTN_FORGOT_PASSWORD", L"INFO_TEXT", L"HEADING_EMAIL",
              L"HEADING_PASSWORD", L"INPUT_EMAIL", L"INPUT_PASSWORD"}},
        {63, {L"UI_BUTTON_DUELNET_TEXT", L"HEADING_PERSONA", L"LEGAL_TEXT", L"UI_BUTTON_OK/BTN_OK"}},
        {67, {L"UI_BUTTON_DUELNET_TEXT", L"HEADING_PERSONA", L"LEGAL_TEXT", L"UI_BUTTON_OK/BTN_OK"}},
        {64, {L"ICON_REFRESH", L"LOGGED_IN_AS_BG", L"LOGGED_IN_AS", L"NO_RESULTS", L"UI_BUTTON_BACK_QUIT/BTN_QUIT",
              L"UI_BUTTON_BACK_QUIT/BTN_BACK"}},
        {65, {L"ICON_REFRESH", L"NO_RESULTS", L"UI_BUTTON_LEFT_RIGHT_1", L"UI_BUTTON_LEFT_RIGHT_2",
              L"UI_BUTTON_LEFT_RIGHT_3", L"BG_BTN_1", L"BG_BTN_2", L"BG_BTN_3", L"UI_BUTTON_OK_CAR_SELECT/BTN_CAR",
              L"UI_BUTTON_OK_CAR_SELECT/BTN_OK"}},
        {66, {L"ICON_REFRESH", L"NO_RESULTS", L"UI_BUTTON_ADD/BTN_ADD"}},
        {68, {L"UI_BUTTON_DUELNET_RESTART/BTN_RESTART", L"UI_BUTTON_DUELNET_RESTART/BTN_OK"}},
    };
    for (Row& row : rows)
        if (row.screen >= 64 && row.screen <= 66)
            row.paths.insert(row.paths.end(), tabs.begin(), tabs.end());
    for (const Row& row : rows) {
        const LayoutPtr layout = screen.GetLayout(row.screen);
        for (const wchar_t* path : row.paths) {
            SCOPED_TRACE(std::to_string(row.screen) + " " + qx::StringToStdString(path));
            const boost::shared_ptr<qx::layout::Entity> entity = Find(layout, path);
            ASSERT_TRUE(entity);
            // The entity being in the layout is not enough: the screen's container must also give
            // an animated entity for it.
            EXPECT_TRUE(screen.GetContainer(row.screen)->GetAnimatedEntity(entity));
        }
    }
    // The rows' templates with the texts each row kind fills.
    struct Template {
        int screen;
        std::vector<const wchar_t*> names;
    };
    // The rows differ by screen: the time lists on 65 and 68 need five texts, the story list on 64
    // two, and the friends list on 66 two texts and two buttons.
    const Template templates[] = {
        {64, {L"PLAYER", L"CAR"}},
        {65, {L"PLAYER", L"CAR", L"TIME", L"ATTEMPTS", L"POSITION"}},
        {68, {L"PLAYER", L"CAR", L"TIME", L"ATTEMPTS", L"POSITION"}},
        {66, {L"PLAYER", L"RANK", L"BTN_OK_GREEN", L"BTN_CANCEL"}},
    };
    for (const Template& t : templates) {
        const LayoutPtr layout = screen.GetLayout(t.screen);
        // The parts around the rows belong to the screen's layout itself: the clip area, the
        // scroll arrows and the notice for an empty list.
        for (const wchar_t* name : {L"LIST_CLIP", L"ARROW_UP", L"ARROW_DOWN", L"NO_RESULTS"})
            EXPECT_TRUE(layout->GetEntity(name)) << t.screen << " " << qx::StringToStdString(name);
        // A list has a single template row, placed as a sub-layout. The names filled for each row
        // are therefore looked up in the layout it refers to.
        const boost::shared_ptr<qx::layout::SubLayout> row = layout->GetSubLayout(L"UI_LIST_BUTTON_1");
        ASSERT_TRUE(row && row->referencedLayout()) << t.screen;
        for (const wchar_t* name : t.names)
            EXPECT_TRUE(row->referencedLayout()->GetEntity(name)) << t.screen << " " << qx::StringToStdString(name);
    }
    // The story and friend rows' texts are texts; the friend row's buttons
    // are parts of their own, so that a friend's accept can be hidden.
    const boost::shared_ptr<qx::layout::Layout> story =
        screen.GetLayout(64)->GetSubLayout(L"UI_LIST_BUTTON_1")->referencedLayout();
    // These chains are dereferenced without checks of their own. They rely on the loop above,
    // whose ASSERT has already ended the test if the row template of 64 or 66 is missing.
    const boost::shared_ptr<qx::layout::Layout> friendRow =
        screen.GetLayout(66)->GetSubLayout(L"UI_LIST_BUTTON_1")->referencedLayout();
    // The typed lookup is stricter than GetEntity above: an entity of that name that is not a text
    // would pass there and fail here.
    for (const wchar_t* name : {L"PLAYER", L"CAR"})
        EXPECT_TRUE(story->GetTextEntity(name)) << qx::StringToStdString(name);
    for (const wchar_t* name : {L"PLAYER", L"RANK"})
        EXPECT_TRUE(friendRow->GetTextEntity(name)) << qx::StringToStdString(name);
    for (const wchar_t* name : {L"BTN_OK_GREEN", L"BTN_CANCEL"})
        EXPECT_TRUE(friendRow->GetSubLayout(name)) << qx::StringToStdString(name);
}

TEST_F(SampleDuelnetScreensTest, TheTextsAreTheirIdsWithTheirPlaceholders)
{
    qx::TextManager english;
    english.LoadStringTable(L"/published/stringdata/ENG_US/zarn_sirenrun_iphone.bin");
    struct Case {
        const char* id;
        const char* text;
    };
    // The first six texts are the bare ids; the last three add the numbered placeholders that take
    // values. UI_COP_RACER_RANK takes two, {0} and {1}, so dropping or swapping one changes the
    // string and fails the exact comparison.
    const Case cases[] = {
        {"UI_LOGIN", "UI_LOGIN"},
        {"UI_CREATE_ORVOID", "UI_CREATE_ORVOID"},
        {"UI_ADD_FRIENDS_EXPLANATION", "UI_ADD_FRIENDS_EXPLANATION"},
        {"UI_TIME_BOARD", "UI_TIME_BOARD"},
        {"UI_NO_PERSONA_ENTERED", "UI_NO_PERSONA_ENTERED"},
        {"UI_INVALID_LOGIN", "UI_INVALID_LOGIN"},
        {"UI_ADD_PERSONA", "UI_ADD_PERSONA {0}"},
        {"UI_COP_RACER_RANK", "UI_COP_RACER_RANK {0} {1}"},
        {"UI_DUELNET_LOGGED_IN_AS", "UI_DUELNET_LOGGED_IN_AS {0}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, qx::StringToStdString(english.GetString(c.id))) << c.id;
}

TEST_F(SampleDuelnetScreensTest, TheHostsKeyboardTypesIntoTheLoginFieldsAndThePasswordStaysOutOfTheLog)
{
    // The test keeps its own pointer to the subclass, so it can still read the e-mail, the
    // password length and the views after the run has let go of the layer.
    const boost::shared_ptr<EditingLogin> screen = boost::make_shared<EditingLogin>();
    Build(screen);
    support::HeadlessLayerRun run;
    run.Run(screen, "frames 120\n"
                    "at 60 text \"ann@example.comm\"\n"
                    "at 61 backspace\n"
                    "at 62 dismiss\n"
                    "at 70 text \"s3cr3tpw\"\n"
                    "at 71 return\n");
    ASSERT_EQ(0, run.result) << run.log;
    EXPECT_EQ(L"ann@example.com", screen->GetEmail());
    // Only the length is compared: the eight characters typed at frame 70. The return at 71 must
    // not add one.
    EXPECT_EQ(8u, screen->GetPasswordLength());
    // The typed password is searched for in the whole log of the run, so a line that echoes the
    // text command would fail too.
    EXPECT_EQ(std::string::npos, run.log.find("s3cr3tpw")) << run.log;
    // The run's end took the layer off its stack, and its fields with it.
    EXPECT_TRUE(screen->GetPushedViews().empty());
}

TEST_F(SampleDuelnetScreensTest, TheLoginScriptOpensTheHubUntiedAndTypesIntoBothFields)
{
    qx::HostScript script;
    ASSERT_TRUE(script.Load(m_Dir.Path("content/scripts/friends_login.script")));
    // The script is reduced to the steps that matter here, so its other commands and its exact
    // frames can change without breaking the comparison below.
    std::vector<std::string> steps;
    for (const qx::HostScriptCommand& command : script.GetCommands()) {
        switch (command.kind) {
        case qx::HostScriptCommand::kScreen:
            steps.push_back("screen " + std::to_string(command.screenId));
            break;
        case qx::HostScriptCommand::kTap:
            // Taps on anything but an input field are left out of the list.
            if (command.text.find("INPUT_") != std::string::npos)
                steps.push_back("tap " + command.text);
            break;
        case qx::HostScriptCommand::kText:
            // The typed text is not recorded, only that typing follows the tap on each field.
            steps.push_back("text");
            break;
        case qx::HostScriptCommand::kSnapshot:
            steps.push_back("snapshot " + command.text);
            // A snapshot has to fall before the script's frame count: in a script of 120 frames,
            // 119 is the last that passes.
            EXPECT_LT(command.frame, script.GetFrames());
            break;
        default:
            break;
        }
    }
    // Comparing the complete list checks the order as well: each text must come after the tap on
    // its field, and the snapshot after both.
    EXPECT_EQ((std::vector<std::string>{"screen 64", "tap UI_DUELNET_LOGIN/INPUT_EMAIL/TEXT", "text",
                                         "tap UI_DUELNET_LOGIN/INPUT_PASSWORD/TEXT", "text",
                                         "snapshot friends_login"}),
              steps);
}

}  // namespace
