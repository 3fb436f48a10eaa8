// The friends-comparison screens (62 to 68) over recording services and
// layouts holding the entities the screens name: where Back, OK, the tabs
// and the exits lead from each sub-screen, an untied and a tied entry, the
// tab bar's selection, the text fields on a view stack of our own (what is
// typed reaches the screen, the password never reaches the log), the views
// a removed layer leaves behind, the unbinding of its buttons, and the
// entities' animations on a fed clock.

#include "zarn/ui/DuelnetLayoutLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../microedition/WebTestRig.h"
#include "ScreenTestKit.h"
#include "general/http/corvid/Corvid.h"
#include "general/http/duelnet/Duelnet.h"
#include "qx/layout/AbstractText.h"
#include "support/AccountRoutes.h"
#include "support/ComparisonRoutes.h"
#include "support/LoopbackHttpsServer.h"
#include "support/TempDir.h"
#include "general/views/IViewWebView.h"
#include "platform/linux/qx/DeviceOrientation.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "platform/linux/qx/NativeView.h"
#include "platform/linux/qx/NativeViewStack.h"
#include "platform/linux/qx/TextInput.h"
#include "platform/linux/qx/TextInputViewBridge.h"
#include "platform/linux/qx/ViewFixtures.h"
#include "qx/EngineEvents.h"
#include "qx/ITextInputView.h"
#include "qx/LayerStack.h"
#include "qx/PointerEvent.h"
#include "qx/Platform.h"
#include "qx/TextInputEvent.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "support/Captured.h"
#include "support/LayoutBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/List.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {
namespace duelnettest {

using support::At;
using support::LayoutBuilder;
// Drives DuelnetLayoutLayer with answers the test chooses and checks what it asks for in return.
// Record holds the answers and logs the calls, and its Services() hands both to the layer. Show
// puts a layer together with a layout for each sub-screen and by default waits until it is shown;
// a test then calls a handler, taps or types, and compares the screen changes in m_Events, the
// views on m_Stack and the logged calls. Work the text fields hand to the main thread runs only
// when the test pumps m_MainThread. The second fixture does the same with the queries switched on.
typedef boost::shared_ptr<qx::layout::Layout> LayoutPtr;
typedef std::vector<std::string> Lines;
typedef DuelnetLayoutLayer D;

// What the screens asked of the game, and what the game answers.
struct Record {
    // Logged in by default, so that a hub screen shown by a test is reached directly and not by
    // way of the login.
    bool loggedIn = true;
    bool tied = false;
    bool raceLayer = false;
    bool credits = false;
    bool careerComplete = false;
    bool newCars = false;
    bool newEvents = false;
    bool fromWall = false;
    // False stands for the development loop, where leaving after a race restarts it and loads no
    // menus.
    bool returnEnabled = true;
    bool multiplayer = false;
    // The answer to a queued tip. True makes the login screen put its text fields off until the
    // frame after it is shown.
    bool tipPending = false;
    // Where Back leads from the hub and the login; 0 means there is none.
    int returnScreen = kMainMenuScreen;
    // The map screen put into the rebuilt menu history; 0 leaves the map out of it.
    int eventMap = 9;
    qx::String persona = L"Racer7";
    // One line of text for each logged call, in the order they came, with its arguments after a
    // space, as in "menus 3".
    Lines calls;

    // The lambdas hold this Record's address and read it when they are called. A test can
    // therefore change an answer after the layer is made, and assigning a new Record over the old
    // one resets the answers in place. The Record must outlive each layer made with these
    // services.
    D::Services Services()
    {
        D::Services s;
        // The screens' navigation, without online queries.
        s.m_WithoutQueries = true;
        s.m_IsLoggedIn = [this] { return loggedIn; };
        s.m_IsTiedToAccount = [this] { return tied; };
        s.m_LoginIgnored = [this] { calls.push_back("login ignored"); };
        s.m_GetPersonaName = [this] { return persona; };
        s.m_GetReturnScreen = [this] { return returnScreen; };
        s.m_HasRaceLayer = [this] { return raceLayer; };
        s.m_ShouldShowCredits = [this] { return credits; };
        s.m_ShouldShowCareerComplete = [this] { return careerComplete; };
        s.m_HasNewCarUnlocks = [this] { return newCars; };
        s.m_HasNewEventUnlocks = [this] { return newEvents; };
        s.m_IsRaceFromTimeboard = [this] { return fromWall; };
        s.m_IsReturnToMenuEnabled = [this] { return returnEnabled; };
        s.m_HasMultiplayer = [this] { return multiplayer; };
        s.m_SetMultiplayerState = [this](int state) { calls.push_back("multiplayer " + std::to_string(state)); };
        s.m_GetSelectedEventMapScreen = [this] { return eventMap; };
        s.m_LoadMenus = [this](int mode) { calls.push_back("menus " + std::to_string(mode)); };
        s.m_ReturnToShowroom = [this] { calls.push_back("showroom"); };
        s.m_RestartRace = [this] { calls.push_back("restart"); };
        // The tip is logged whatever the answer, so a test can check the key even when no tip is
        // pending.
        s.m_QueueTip = [this](const qx::String& key) {
            calls.push_back("tip " + qx::StringToStdString(key));
            return tipPending;
        };
        s.m_PlaySound = [this](const qx::String& id) { calls.push_back("sound " + qx::StringToStdString(id)); };
        // Logged as type, key and value, so leaving by Back reads "usage 1392 15 back".
        s.m_LogUsage = [this](int32_t type, int32_t key, const qx::String& value) {
            calls.push_back("usage " + std::to_string(type) + " " + std::to_string(key) + " " +
                            qx::StringToStdString(value));
        };
        // The address ends in an open locale parameter, as the next one does; the page test
        // expects the code from m_GetLocaleCode to be appended to it.
        s.m_GetRegisterURL = [] { return qx::String(L"https://accounts.example/acctcreate.do?locale="); };
        s.m_GetForgotPasswordURL = [] { return qx::String(L"https://accounts.example/forgotpassword.do?locale="); };
        s.m_GetLocaleCode = [] { return qx::String(L"en_GB"); };
        return s;
    }
    // Compares whole lines, so "menus 3" does not match "menus 30" and a line has to be given with
    // all its arguments.
    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

// The screens' layouts: every entity and sub-layout they name, in boxes
// that do not overlap.
LayoutPtr Box(const wchar_t* id, std::initializer_list<const wchar_t*> fills)
{
    LayoutBuilder b(id);
    float x = 0.0f;
    for (const wchar_t* fill : fills) {
        // Boxes 40 wide with 10 between them: the first fill lies at x 0 to 40, the second at 50
        // to 90. A tap on one cannot reach its neighbour.
        b.Fill(fill, At(x, 0), At(x + 40, 40));
        x += 50.0f;
    }
    return b.Build();
}

// A left, a middle and a right part, 10 + 180 + 10 = 200 wide and 40 high. ScreenLayout places it
// in boxes of just that size, so nothing is scaled.
LayoutPtr TextButton()
{
    return LayoutBuilder(L"TEXT_BUTTON")
        .Fill(L"BTN_FILL_L", At(0, 0), At(10, 40))
        .Fill(L"BTN_FILL_M", At(10, 0), At(190, 40))
        .Fill(L"BTN_FILL_R", At(190, 0), At(200, 40))
        .Text(L"BTN_TEXT", At(10, 5), At(190, 35), L"")
        .Build();
}

// The typed text belongs in the inner "TEXT" box, 10 in from the left and 280 wide. The field test
// relies on these numbers: placed at x 350, the native field has to start at 360.
LayoutPtr Field()
{
    return LayoutBuilder(L"UI_TEXT_FIELD").Fill(L"BG", At(0, 0), At(300, 40)).Fill(L"TEXT", At(10, 5), At(290, 35)).Build();
}

// The glow's visibility tells whether a tab is lit, and the colours of the fill and the icon tell
// whether it is selected. The icon has a different name in each tab, so the caller gives it.
LayoutPtr TabButton(const wchar_t* icon)
{
    return LayoutBuilder(L"TAB")
        .Fill(L"BTN_WHITE_FILL", At(0, 0), At(100, 60))
        .Fill(L"BTN_WHITE_GLOW", At(0, 0), At(100, 60))
        .Fill(icon, At(30, 10), At(70, 50))
        .Build();
}

LayoutPtr Tabs()
{
    return LayoutBuilder(L"UI_BUTTON_DUELNET")
        .Fill(L"LINE", At(0, 60), At(400, 64))
        .Sub(L"BTN_DUELNET_RECOMMENDS", TabButton(L"ICON_DUELNET_RECOMMENDS"), At(0, 0), At(100, 60))
        .Sub(L"BTN_DUELNET_FRIENDS", TabButton(L"ICON_DUELNET_FRIENDS"), At(150, 0), At(250, 60))
        .Sub(L"BTN_DUELNET_TIMEBOARDS", TabButton(L"ICON_DUELNET_TIMEBOARDS"), At(300, 0), At(400, 60))
        .Build();
}

// Gives each sub-screen its own entities on top of a common background and title. A new entity
// that a screen looks up by name has to be added under its id here before a test can tap it or
// read it.
LayoutPtr ScreenLayout(int id)
{
    LayoutBuilder b(L"SCREEN");
    // The common background, whose unrolling the screen's own entities wait for.
    b.Sub(L"BG", LayoutBuilder(L"UI_BACKGROUND").Fill(L"BACK", At(0, 0), At(1024, 768)).Build(), At(0, 0),
          At(1024, 768));
    b.Text(L"UI_TITLE", At(300, 0), At(700, 40), L"");
    switch (id) {
    case 62:
        b.Sub(L"UI_BUTTON_BACK", Box(L"BACK", {L"BTN_BACK"}), At(0, 700), At(200, 760));
        b.Sub(L"BTN_LOGIN", TextButton(), At(400, 500), At(600, 540));
        b.Sub(L"BTN_REGISTER", TextButton(), At(400, 560), At(600, 600));
        b.Sub(L"BTN_FORGOT_PASSWORD", TextButton(), At(400, 620), At(600, 660));
        b.Text(L"INFO_TEXT", At(100, 100), At(900, 140), L"");
        b.Text(L"HEADING_EMAIL", At(100, 200), At(300, 240), L"");
        b.Text(L"HEADING_PASSWORD", At(100, 300), At(300, 340), L"");
        b.Sub(L"INPUT_EMAIL", Field(), At(350, 200), At(650, 240));
        b.Sub(L"INPUT_PASSWORD", Field(), At(350, 300), At(650, 340));
        break;
    // The two name screens share one layout: both have Back, OK and a single text field. The layer
    // still keeps a field object for each.
    case 63:
    case 67:
        b.Sub(L"UI_BUTTON_BACK", Box(L"BACK", {L"BTN_BACK"}), At(0, 700), At(200, 760));
        b.Sub(L"UI_BUTTON_OK", Box(L"OK", {L"BTN_OK"}), At(824, 700), At(1024, 760));
        b.Sub(L"UI_BUTTON_DUELNET_TEXT", Field(), At(350, 200), At(650, 240));
        b.Text(L"HEADING_PERSONA", At(100, 200), At(300, 240), L"");
        b.Text(L"LEGAL_TEXT", At(100, 400), At(900, 500), L"");
        break;
    case 64:
        b.Sub(L"UI_BUTTON_BACK_QUIT", Box(L"BACK_QUIT", {L"BTN_BACK", L"BTN_QUIT"}), At(0, 700), At(200, 760));
        b.Sub(L"UI_BUTTON_DUELNET", Tabs(), At(300, 60), At(700, 124));
        b.Fill(L"ICON_REFRESH", At(900, 60), At(960, 120));
        b.Fill(L"LOGGED_IN_AS_BG", At(0, 640), At(400, 680));
        b.Text(L"LOGGED_IN_AS", At(0, 640), At(400, 680), L"");
        b.Text(L"NO_RESULTS", At(300, 300), At(700, 340), L"");
        break;
    case 65:
        b.Sub(L"UI_BUTTON_BACK", Box(L"BACK", {L"BTN_BACK"}), At(0, 700), At(200, 760));
        b.Sub(L"UI_BUTTON_OK_CAR_SELECT", Box(L"OK_CAR", {L"BTN_CAR", L"BTN_OK"}), At(824, 700), At(1024, 760));
        b.Sub(L"UI_BUTTON_DUELNET", Tabs(), At(300, 60), At(700, 124));
        b.Fill(L"ICON_REFRESH", At(900, 60), At(960, 120));
        b.Text(L"NO_RESULTS", At(300, 300), At(700, 340), L"");
        // Three filter rows, each 40 high, at y 190, 240 and 290, for example 140 + 50 * 1 = 190
        // for the first. Each has a background and a pair of arrows in the same box.
        for (int k = 1; k <= 3; ++k) {
            const float y = 140.0f + 50.0f * static_cast<float>(k);
            b.Fill(k == 1 ? L"BG_BTN_1" : k == 2 ? L"BG_BTN_2" : L"BG_BTN_3", At(0, y), At(250, y + 40));
            b.Sub(k == 1 ? L"UI_BUTTON_LEFT_RIGHT_1" : k == 2 ? L"UI_BUTTON_LEFT_RIGHT_2" : L"UI_BUTTON_LEFT_RIGHT_3",
                  Box(L"ARROWS", {L"ARROW_LEFT", L"ARROW_RIGHT"}), At(0, y), At(250, y + 40));
        }
        break;
    case 66:
        b.Sub(L"UI_BUTTON_BACK", Box(L"BACK", {L"BTN_BACK"}), At(0, 700), At(200, 760));
        b.Sub(L"UI_BUTTON_ADD", Box(L"ADD", {L"BTN_ADD"}), At(824, 700), At(1024, 760));
        b.Sub(L"UI_BUTTON_DUELNET", Tabs(), At(300, 60), At(700, 124));
        b.Fill(L"ICON_REFRESH", At(900, 60), At(960, 120));
        b.Text(L"NO_RESULTS", At(300, 300), At(700, 340), L"");
        break;
    // The results have neither a Back button, nor tabs, nor a refresh icon, only the pair for
    // restart and OK.
    case 68:
        b.Sub(L"UI_BUTTON_DUELNET_RESTART", Box(L"RESTART", {L"BTN_RESTART", L"BTN_OK"}), At(824, 700),
              At(1024, 760));
        break;
    default:
        break;
    }
    // Of the ids a test shows, 64, 65, 66 and 68 get the parts of a list; 62, 63 and 67 do not.
    if (id >= 64 && id != 67) {
        b.Fill(L"LIST_CLIP", At(100, 150), At(900, 650));
        b.Fill(L"ARROW_UP", At(910, 150), At(940, 180));
        b.Fill(L"ARROW_DOWN", At(910, 620), At(940, 650));
        // The template row, 800 by 80, in the top left corner of the clip. The list takes the
        // place and size of its rows from it and hides it, which the list test checks.
        b.Sub(L"UI_LIST_BUTTON_1", Box(L"ROW", {L"PLAYER", L"CAR"}), At(100, 150), At(900, 230));
    }
    return b.Build();
}

// A page whose load failure the test decides; a view of another part of
// the game.
class FakePage : public qx::IViewWebView {
public:
    // The handle points into this object, so it is good only while the page lives.
    qx::ViewHandle GetViewHandle() override
    {
        qx::ViewHandle h;
        h.view = &m_Native;
        return h;
    }
    int GetUntransformedWidth() override { return 1024; }
    int GetUntransformedHeight() override { return 768; }
    void ClearInput() override {}
    const boost::shared_ptr<qx::Orientation>& GetOrientation() override { return m_Orientation; }
    bool SetOrientation(const boost::shared_ptr<qx::Orientation>& o) override
    {
        m_Orientation = o;
        return false;
    }
    qx::IEventListener* GetListener() override { return nullptr; }
    // Records the address and loads nothing; whether the load failed is up to the test through the
    // flag below.
    void LoadURL(const qx::String& address) override { loaded.push_back(qx::StringToStdString(address)); }
    bool DidFailToLoad() override { return failed; }

    Lines loaded;
    bool failed = false;

private:
    qx::NativeView m_Native;
    boost::shared_ptr<qx::Orientation> m_Orientation;
};

// Sets up what the layer reaches through globals: the screen factory, the string table and the
// platform's view stack. A FakePage lies at the bottom as the game's own view, so a test that
// counts views starts from one.
class DuelnetLayoutLayerTest : public ::testing::Test {
protected:
    DuelnetLayoutLayerTest() : m_Device(768.0f, 1024.0f), m_Stack(m_Window, m_MainThread, m_Device)
    {
        // The device measures 768 by 1024 upright; turned to landscape it fits the 1024 by 768 of
        // the layouts.
        m_Device.SetOrientation(qx::DeviceOrientation::kLandscapeRight);
    }
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        m_Events.reset(new zarntest::RecordingUIListener());
        // Each text is its id.
        support::StringTableBuilder strings;
        // Texts equal to their ids let a test compare a dialog's message with the id itself.
        for (const char* id : {"UI_LOGIN", "UI_REGISTER", "UI_FORGOT_PASSWORD", "UI_INVALID_LOGIN", "UI_PERSONA_IS_SELF",
                               "UI_NO_PERSONA_ENTERED", "UI_CONNECTION_ERROR", "UI_SIGN_OUT", "UI_RESTART_RACE",
                               "UI_NO_RECOMMENDS", "UI_NO_FRIENDS"})
            strings.Pair(id, id);
        // The persona name takes the place of {0}, so the hub's line reads
        // "UI_DUELNET_LOGGED_IN_AS Racer7" for the default Record.
        strings.Pair("UI_DUELNET_LOGGED_IN_AS", "UI_DUELNET_LOGGED_IN_AS {0}");
        m_Files.Files().AddFile(L"/duelnet_strings.bin", strings.Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/duelnet_strings.bin");
        // Has to come before the first push: the layer puts its fields on whatever stack the
        // platform holds.
        qx::Platform::GetPlatform().SetViewStack(&m_Stack);
        // The game's own view at the bottom, as the application frame has it.
        m_GameView = boost::make_shared<FakePage>();
        ASSERT_TRUE(m_Stack.PushView(m_GameView));
    }
    // The layer goes first, while the stack its fields lie on and the listener that hears its
    // events are still there. The platform is global and outlives the fixture, so it must let go
    // of m_Stack before that member is destroyed.
    void TearDown() override
    {
        m_Screen.reset();
        m_Events.reset();
        m_Stack.PopAllViews();
        qx::Platform::GetPlatform().SetViewStack(nullptr);
        m_Factory->ClearEventListeners();
        m_Factory->ClearScreenStack();
    }
    // The layer entered at the screen from the one before, with every
    // sub-screen's layout, until it is shown.
    D& Show(int screen, int previous = kMainMenuScreen, bool wait = true)
    {
        return ShowWith(m_Record.Services(), screen, previous, wait);
    }
    // Makes the layer in the order the screens need: the old layer is let go with its views, the
    // history is emptied and given the previous screen, each sub-screen gets its layout, and only
    // then does OnConstruction enter the screen. With wait false the caller gets the layer before
    // its way in has played, to watch it frame by frame or to see what the entry started.
    D& ShowWith(const D::Services& services, int screen, int previous = kMainMenuScreen, bool wait = true)
    {
        m_Screen.reset();
        m_Factory->ClearScreenStack();
        // Back from the persona, add-friend and similar screens reads this history, so it is
        // written before the layer is made.
        m_Factory->ChangedToScreen(previous);
        m_Screen = boost::make_shared<D>(screen, services);
        // The layer moves between sub-screens within one object, so even a test of a single screen
        // gives it all seven layouts. The colour passed here is the screen colour that the tab
        // test expects on the chosen tab.
        for (int id : {62, 63, 64, 68, 67, 66, 65})
            m_Screen->AddLayout(id, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(),
                                                                       ScreenLayout(id), 0, 0, 1024, 768,
                                                                       qx::Color(0x40, 0x48, 0x50, 0xFF)));
        m_Screen->OnConstruction();
        if (wait)
            EXPECT_TRUE(zarntest::WaitForScreenState(*m_Screen, kScreenActive));
        return *m_Screen;
    }
    void Frames(int count)
    {
        // The update comes first and the main-thread work after it, so what the layer hands over
        // in a frame is done by the end of that frame.
        for (int k = 0; k < count; ++k) {
            m_Screen->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
            m_MainThread.RunPending();
        }
    }
    // The fields' work handed to the main thread (the test's own) runs.
    void Pump() { m_MainThread.RunPending(); }
    // The "to" of every screen change asked for.
    std::vector<int> Targets() const
    {
        std::vector<int> to;
        // The target is the number after the last space of the event's text. The order of the
        // requests is kept, so a test can also see a second, unwanted one.
        for (const std::string& text : m_Events->TextsOf(1095))
            to.push_back(std::stoi(text.substr(text.rfind(' ') + 1)));
        return to;
    }
    // The topmost view comes first: index 0 is the one pushed last and the game's view is the last
    // entry.
    std::vector<boost::shared_ptr<qx::IView>> Views() const { return m_Stack.GetViewsTopFirst(); }
    // Null when the field is null or is not backed by the native bridge; callers that need the
    // view assert on it.
    static qx::TextInput* Native(const boost::shared_ptr<qx::ITextInputView>& field)
    {
        const auto* bridge = dynamic_cast<const qx::TextInputViewBridge*>(field.get());
        return bridge ? bridge->GetNativeView() : nullptr;
    }
    // Typed into the field, a character at a time, as the keyboard does.
    void Type(const boost::shared_ptr<qx::ITextInputView>& field, const std::string& text)
    {
        qx::TextInput* native = Native(field);
        // A failed assertion leaves only this helper and not the test that called it, whose next
        // checks then fail as well.
        ASSERT_NE(nullptr, native);
        // The field's pending work on the main thread runs before the focus is set, so that the
        // typing meets a field that is already set up.
        Pump();
        native->Focus();
        for (char c : text)
            native->InsertText(std::string(1, c));
    }

    viewfixtures::TestWindow m_Window;
    qx::MainThreadQueue m_MainThread;
    qx::DeviceOrientation m_Device;
    // Built from the window, the queue and the device above, so these must stay declared before
    // it: members are made in this order and destroyed in reverse.
    qx::NativeViewStack m_Stack;
    boost::shared_ptr<FakePage> m_GameView;
    // Not owned. It is the factory that ResetScreenFactory hands out, and TearDown leaves it
    // without listeners and history for the next test.
    LayoutLayerFactory* m_Factory = nullptr;
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    std::unique_ptr<zarntest::RecordingUIListener> m_Events;
    Record m_Record;
    // Declared last so that it is destroyed before the Record its services point to, even when
    // TearDown has not run.
    boost::shared_ptr<D> m_Screen;
};

// Navigation ----------------------------------------------------------------

TEST_F(DuelnetLayoutLayerTest, BackFromEachSubScreenLeadsWhereTheScreensSay)
{
    // Each row sets up one sub-screen with its history and names the one thing Back may do there:
    // nothing, a screen change, or a call to the game.
    struct Case {
        const char* name;
        int screen;
        int previous;
        bool raceLayer;
        bool wallQuery;
        int returnScreen;
        // What OnBackPressed has to return. It can be true with no change asked for, as when the
        // login is skipped after a race.
        bool handled;
        int to;  // 0: no change asked for
        const char* call;
    };
    // The last row tells the return screen from the history: the hub was entered from 16, yet with
    // no return screen Back stays. The wall, the friends, the persona and the add-friend screens
    // go to the screen before them, although the return screen is 16.
    const Case cases[] = {
        {"results refuse it", 68, 44, false, false, 16, false, 0, nullptr},
        {"a running wall query refuses it", 65, 64, false, true, 16, false, 0, nullptr},
        {"login after a race skips the login", 62, 44, true, false, 16, true, 0, "login ignored"},
        {"persona back to the screen before", 63, 64, false, false, 16, true, 64, nullptr},
        {"add friend back to the friends", 67, 66, false, false, 16, true, 66, nullptr},
        {"wall back to the hub", 65, 64, false, false, 16, true, 64, nullptr},
        {"friends back to the hub", 66, 64, false, false, 16, true, 64, nullptr},
        {"hub out to the return screen", 64, 16, false, false, 16, true, 16, "usage 1392 15 back"},
        {"login out to the return screen", 62, 7, false, false, 7, true, 7, "usage 1392 15 back"},
        {"hub without a return screen stays", 64, 16, false, false, 0, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh answers for each row, so that a call logged by an earlier row cannot satisfy this
        // one.
        m_Record = Record();
        m_Record.raceLayer = c.raceLayer;
        m_Record.returnScreen = c.returnScreen;
        D& again = Show(c.screen, c.previous);
        // Set by hand, since the queries are off; it is the state in which Back has to be refused.
        again.SetTimeboardQueryRunning(c.wallQuery);
        // The events of the entry are dropped, so Targets() holds only what Back asked for.
        m_Events->Clear();
        EXPECT_EQ(c.handled, again.OnBackPressed());
        EXPECT_EQ(Targets(), c.to ? std::vector<int>{c.to} : std::vector<int>{});
        if (c.call)
            EXPECT_TRUE(m_Record.Called(c.call)) << ::testing::PrintToString(m_Record.calls);
    }
}

TEST_F(DuelnetLayoutLayerTest, OKTabsAndExitsOfEachSubScreenLeadWhereTheScreensSay)
{
    struct Case {
        const char* name;
        int screen;
        // A pointer to the member, so that one loop can press tabs, OK and the add button alike.
        bool (D::*handler)();
        bool handled;
        int to;
        // Only zero or not is compared: a notice has to be open or there must be none.
        int dialogs;
    };
    const Case cases[] = {
        {"recommends tab from the wall", 65, &D::OnRecommendsPressed, true, 64, 0},
        {"friends tab from the hub", 64, &D::OnFriendsPressed, true, 66, 0},
        {"timeboard tab from the friends", 66, &D::OnTimeboardPressed, true, 65, 0},
        {"recommends tab on the hub fetches it again", 64, &D::OnRecommendsPressed, true, 64, 0},
        {"add friend", 66, &D::OnAddFriendPressed, true, 67, 0},
        {"OK on an empty persona name asks for one", 63, &D::OnOKPressed, true, 0, 1},
        {"OK on 67 with no name asks for one", 67, &D::OnOKPressed, true, 0, 1},
        {"OK where there is none", 64, &D::OnOKPressed, false, 0, 0},
        {"OK on the wall during its query", 65, &D::OnOKPressed, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D& screen = Show(c.screen, 64);
        // The wall's query runs only in the row that presses OK there. The row that leaves the
        // wall by a tab runs without it.
        screen.SetTimeboardQueryRunning(c.screen == 65 && c.handler == &D::OnOKPressed);
        m_Events->Clear();
        EXPECT_EQ(c.handled, (screen.*c.handler)());
        EXPECT_EQ(Targets(), c.to ? std::vector<int>{c.to} : std::vector<int>{});
        EXPECT_EQ(c.dialogs != 0, screen.GetDialogOptions() != nullptr);
        if (c.to) {
            // The move is followed to its end, so a request for a screen that never comes up fails
            // here too.
            ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive, c.to));
        }
    }
}

TEST_F(DuelnetLayoutLayerTest, OKOnAddFriendTellsTheOwnNameInAnyCaseFromAnotherThatOnlyStartsWithIt)
{
    m_Record.persona = L"Racer7";
    struct Case {
        const wchar_t* typed;
        const char* notice;  // null: the search starts
    };
    // Racer77 begins with the whole own name, so comparing only the first six letters would turn
    // it away, while rACER7 differs from it in case alone.
    const Case cases[] = {{L"rACER7", "UI_PERSONA_IS_SELF"}, {L"Racer77", nullptr}, {L"", "UI_NO_PERSONA_ENTERED"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(qx::StringToStdString(c.typed));
        m_Record.calls.clear();
        D& screen = Show(67, 66);
        // The event names the search field as its source, and the layer takes the text from the
        // event. This stands in for typing into the native field.
        qx::TextInputEvent typed(screen.GetSearchNameInput().get(), c.typed);
        screen.OnEvent(typed);
        EXPECT_TRUE(screen.OnOKPressed());
        if (c.notice) {
            ASSERT_TRUE(screen.GetDialogOptions());
            EXPECT_EQ(c.notice, qx::StringToStdString(screen.GetDialogOptions()->message));
        } else {
            EXPECT_FALSE(screen.GetDialogOptions());
            // With the queries off, this usage line is the sign that OK went past the checks and
            // on to the search.
            EXPECT_TRUE(m_Record.Called("usage 1395 15 Request Sent"));
        }
    }
}

TEST_F(DuelnetLayoutLayerTest, LeavingAfterARaceGoesToTheFirstOfCreditsCareerCompleteShowroomAndTheMenus)
{
    struct Case {
        const char* name;
        bool credits, careerComplete, newCars, newEvents, fromWall, returnEnabled;
        int to;
        const char* call;
    };
    // Several flags are set at once to show which wins. Credits and career complete both beat new
    // cars, new cars beat new events and the wall, and new events beat the wall: that row loads
    // menus 3, where the wall alone loads menus 8.
    const Case cases[] = {
        {"credits even with new cars", true, false, true, false, false, true, 56, nullptr},
        {"career complete", false, true, true, false, false, true, 57, nullptr},
        {"new cars", false, false, true, true, true, true, 0, "showroom"},
        {"new events", false, false, false, true, true, true, 0, "menus 3"},
        {"a race from the wall", false, false, false, false, true, true, 0, "menus 8"},
        {"any other", false, false, false, false, false, true, 0, "menus 3"},
        {"the development loop restarts instead", false, false, false, false, false, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Record = Record();
        // The results screen is left as after a race; the fixture's default has no race layer.
        m_Record.raceLayer = true;
        m_Record.credits = c.credits;
        m_Record.careerComplete = c.careerComplete;
        m_Record.newCars = c.newCars;
        m_Record.newEvents = c.newEvents;
        m_Record.fromWall = c.fromWall;
        m_Record.returnEnabled = c.returnEnabled;
        D& screen = Show(68, 44);
        m_Events->Clear();
        EXPECT_TRUE(screen.OnOKPressed());
        EXPECT_EQ(Targets(), c.to ? std::vector<int>{c.to} : std::vector<int>{});
        if (c.call) {
            EXPECT_TRUE(m_Record.Called(c.call)) << ::testing::PrintToString(m_Record.calls);
            // The sound goes with the rows that load the menus, picked by the first five letters;
            // the showroom row is not checked for it.
            if (std::string(c.call).compare(0, 5, "menus") == 0)
                EXPECT_TRUE(m_Record.Called("sound ui/unique/back_to_menu"));
        }
        if (!c.returnEnabled) {
            EXPECT_TRUE(screen.IsRestartChosen());
            // Leaving normally with no other flag set would load menus 3, so its absence shows
            // that the restart took its place.
            EXPECT_FALSE(m_Record.Called("menus 3"));
            // Removed at the end of its transition out, and then the race runs again.
            ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenOff));
            EXPECT_TRUE(m_Record.Called("restart"));
        }
    }
}

TEST_F(DuelnetLayoutLayerTest, ReturningToCarSelectRebuildsTheMenuHistoryAndLeavesTheTwoPlayerFlow)
{
    struct Case {
        // The number passed to ReturnToMenu and on to the menus; it also decides the screen on
        // top, 25 for 4 and 26 for 5.
        int mode;
        int eventMap;
        std::vector<int> history;  // bottom first, by what Back would walk
    };
    const Case cases[] = {
        {4, 9, {16, 17, 9, 25}},
        {5, 13, {16, 17, 13, 26}},
        // No race for the selected event: the map is left out.
        {5, 0, {16, 17, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_Record = Record();
        m_Record.multiplayer = true;
        m_Record.eventMap = c.eventMap;
        D& screen = Show(68, 44);
        screen.ReturnToMenu(c.mode);
        // State 7 is set because the Record says there is a multiplayer flow to leave.
        EXPECT_TRUE(m_Record.Called("multiplayer 7"));
        EXPECT_TRUE(m_Record.Called("menus " + std::to_string(c.mode)));
        // The top two, and the menus below them.
        EXPECT_EQ(c.history[c.history.size() - 1], m_Factory->GetCurrentScreenOnStack());
        // For {16, 17, 9, 25} the top is 25 with 9 below it. Without a map, {16, 17, 26} puts 17
        // directly below 26, so Back skips the map.
        EXPECT_EQ(c.history[c.history.size() - 2], m_Factory->GetPreviousScreenOnStack());
        EXPECT_TRUE(m_Factory->ScreenStackContainsScreen(kMainMenuScreen));
        EXPECT_TRUE(m_Factory->ScreenStackContainsScreen(kCareerSelectScreen));
        // The results must not stay in the history, or Back in the menus would lead to a race that
        // is over.
        EXPECT_FALSE(m_Factory->ScreenStackContainsScreen(68));
        EXPECT_EQ(kTransitionAndRemove, screen.GetPendingTransition());
    }
}

TEST_F(DuelnetLayoutLayerTest, AnUntiedEntryGoesToTheLoginAndATiedOneStaysOnTheHub)
{
    struct Case {
        const char* name;
        bool tied;
        int screen;
        int shown;
    };
    // All the rows are logged out; only the tie to an account differs. Untied, each hub screen
    // gives way to the login, whichever one was asked for.
    const Case cases[] = {
        {"untied to the hub", false, 64, 62},
        {"untied to the friends", false, 66, 62},
        {"untied to the wall", false, 65, 62},
        {"tied to the hub", true, 64, 64},
        {"tied to the wall", true, 65, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Record = Record();
        m_Record.loggedIn = false;
        m_Record.tied = c.tied;
        D& screen = Show(c.screen, kMainMenuScreen, false);
        ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive));
        EXPECT_EQ(c.shown, screen.GetCurrentScreen());
        // The screen asked for is where the login leads.
        EXPECT_EQ(c.screen, screen.GetQueryTargetScreen());
    }
}

TEST_F(DuelnetLayoutLayerTest, AListScreenWithItsDataShowsNoResultsAndNoArrowsWithoutRowsAndTheLoginName)
{
    struct Case {
        int screen;
        D::DuelnetQueryState query;
        const char* noResults;
    };
    const Case cases[] = {{64, QueryRecommends, "UI_NO_RECOMMENDS"}, {66, QueryListFriends, "UI_NO_FRIENDS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        D& screen = Show(c.screen, 16);
        EXPECT_FALSE(screen.GetList()) << "no data yet: no list";
        // The result is set by hand, as no query runs here. Entering the same screen again is what
        // builds the list, from data that is there but empty.
        screen.SetQueryResult(c.query, ResultSucceeded);
        screen.TransitionToScreen(c.screen);
        ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive, c.screen));
        ASSERT_TRUE(screen.GetList());
        // A row where the template lies (the list keeps a point between rows).
        const qx::BaseRectangle<float> row = screen.GetList()->GetItemRect();
        EXPECT_EQ(100.0f, row.x);
        EXPECT_EQ(150.0f, row.y);
        EXPECT_EQ(800.0f, row.width);
        EXPECT_NEAR(80.0f, row.height, 1.0f);
        const LayoutPtr layout = screen.GetCurrentLayout();
        // The template only gave the list its row; left visible it would be drawn under the real
        // rows.
        EXPECT_FALSE(layout->GetEntity(L"UI_LIST_BUTTON_1")->visible);
        EXPECT_EQ(c.noResults, qx::StringToStdString(layout->GetTextEntity(L"NO_RESULTS")->GetString()));
        EXPECT_FALSE(layout->GetEntity(L"ARROW_UP")->visible);
        EXPECT_FALSE(layout->GetEntity(L"ARROW_DOWN")->visible);
        if (c.screen == 64)
            EXPECT_EQ("UI_DUELNET_LOGGED_IN_AS Racer7",
                      qx::StringToStdString(layout->GetTextEntity(L"LOGGED_IN_AS")->GetString()));
        // One row: no text, both arrows.
        screen.FinishList(1, L"UI_NO_FRIENDS");
        EXPECT_EQ("", qx::StringToStdString(layout->GetTextEntity(L"NO_RESULTS")->GetString()));
        EXPECT_TRUE(layout->GetEntity(L"ARROW_UP")->visible);
        EXPECT_TRUE(layout->GetEntity(L"ARROW_DOWN")->visible);
    }
}

TEST_F(DuelnetLayoutLayerTest, TheRefreshIconTurnsOnceASecondWhileAWallQueryRunsAndTheQueryTimerCountsDown)
{
    for (int screenId : {65, 68}) {
        SCOPED_TRACE(screenId);
        D& screen = Show(screenId, 64);
        // Only 65's layout has the refresh icon, so for 68 there is nothing to turn and only the
        // timer and the refused Back are checked.
        const auto icon = screen.GetCurrentContainer()->GetAnimatedEntity(
            screen.GetCurrentLayout() ? screen.GetCurrentLayout()->GetEntity(L"ICON_REFRESH") : nullptr);
        screen.SetQueryTimer(1.0f);
        screen.SetTimeboardQueryRunning(true);
        // Back is refused meanwhile.
        EXPECT_FALSE(screen.OnBackPressed());
        // 25 updates of 10 ms are 250 ms: the timer goes from 1.0 to 0.75 seconds, and the icon
        // turns a quarter of its one-second round.
        for (int k = 0; k < 25; ++k)
            screen.OnUpdate(qx::Timestep(10));
        EXPECT_NEAR(0.75f, screen.GetQueryTimer(), 1e-4f);
        if (screenId == 65) {
            ASSERT_TRUE(icon);
            // A quarter turn after 250 ms, clockwise.
            EXPECT_NEAR(-1.5707963f, icon->GetAngle(), 1e-4f);
            // Another 1000 ms, a whole round, brings the angle back to the same value. An angle
            // that only grew would stand at five quarter turns.
            for (int k = 0; k < 100; ++k)
                screen.OnUpdate(qx::Timestep(10));
            EXPECT_NEAR(-1.5707963f, icon->GetAngle(), 1e-4f) << "one turn a second, then again";
            screen.SetTimeboardQueryRunning(false);
            // When the query ends the icon goes back upright and does not stop where it was.
            EXPECT_EQ(0.0f, icon->GetAngle());
        }
    }
}

TEST_F(DuelnetLayoutLayerTest, APressOnTheScreenPutsAwayTheKeyboardOfItsFields)
{
    struct Case {
        int screen;
        int previous;
    };
    for (const Case& c : {Case{62, 16}, Case{63, 64}, Case{67, 66}}) {
        SCOPED_TRACE(c.screen);
        D& screen = Show(c.screen, c.previous);
        // Each of these screens has its own field; on the login the e-mail field stands for both.
        const boost::shared_ptr<qx::ITextInputView> field =
            c.screen == 62 ? screen.GetEmailInput()
                           : c.screen == 63 ? screen.GetPersonaNameInput() : screen.GetSearchNameInput();
        Pump();
        Native(field)->Focus();
        ASSERT_TRUE(Native(field)->IsFirstResponder());
        // A point near the corner, well away from the field's box at x 350 to 650, so the press
        // cannot count as a tap into the field.
        screen.OnEvent(qx::PointerPressEvent(5, 5, 0));
        // The check waits for the main-thread work that the press handed over, as the keyboard is
        // the native field's.
        Pump();
        EXPECT_FALSE(Native(field)->IsFirstResponder());
    }
}

// Tabs ------------------------------------------------------------------------

TEST_F(DuelnetLayoutLayerTest, EachTabSelectsItsScreenAndLightsUpOnTheWayThereAndAPressDuringTheMoveDoesNothing)
{
    // Reads the bar of the layout that is current at the call. Each hub screen has its own bar, so
    // after a move the same call tells about the new one.
    const auto lit = [this](const wchar_t* tab) {
        const LayoutPtr bar = m_Screen->GetCurrentLayout()->GetSubLayout(L"UI_BUTTON_DUELNET")->referencedLayout();
        const LayoutPtr own = bar->GetSubLayout(tab)->referencedLayout();
        return own->GetEntity(L"BTN_WHITE_GLOW")->visible;
    };
    struct Case {
        int from;
        const wchar_t* tab;
        int to;
    };
    // The rows go round the three tabs, hub to friends, friends to wall and wall to hub, so each
    // is once the tab left and once the tab chosen.
    const Case cases[] = {{64, L"BTN_DUELNET_FRIENDS", 66},
                          {66, L"BTN_DUELNET_TIMEBOARDS", 65},
                          {65, L"BTN_DUELNET_RECOMMENDS", 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        D& screen = Show(c.from, 64);
        const wchar_t* own = c.from == 64 ? L"BTN_DUELNET_RECOMMENDS"
                             : c.from == 66 ? L"BTN_DUELNET_FRIENDS"
                                            : L"BTN_DUELNET_TIMEBOARDS";
        EXPECT_TRUE(lit(own));
        EXPECT_FALSE(lit(c.tab));
        // The chosen tab's fill takes the screen's colour and its icon white;
        // the others' fill is black and their icon takes the colour.
        const LayoutPtr bar = screen.GetCurrentLayout()->GetSubLayout(L"UI_BUTTON_DUELNET")->referencedLayout();
        const auto colourOf = [&bar](const wchar_t* tab, const wchar_t* entity) {
            return bar->GetSubLayout(tab)->referencedLayout()->GetEntityRef<qx::layout::FillRect>(entity)->color;
        };
        // The same value that ShowWith gives to each layout container.
        const qx::Color screenColour(0x40, 0x48, 0x50, 0xFF);
        EXPECT_EQ(screenColour, colourOf(own, L"BTN_WHITE_FILL"));
        EXPECT_EQ(qx::Color::BLACK, colourOf(c.tab, L"BTN_WHITE_FILL"));
        // Drops the four letters of BTN_ and puts ICON_ before the rest, so BTN_DUELNET_FRIENDS
        // gives ICON_DUELNET_FRIENDS.
        const auto iconOf = [](const wchar_t* tab) {
            const std::wstring name(tab);
            return qx::String(L"ICON_") + qx::String(name.substr(4));
        };
        EXPECT_EQ(qx::Color::WHITE, colourOf(own, iconOf(own).c_str()));
        EXPECT_EQ(screenColour, colourOf(c.tab, iconOf(c.tab).c_str()));
        m_Events->Clear();
        // The slash leads from the bar's sub-layout to the tab inside it.
        const std::wstring path = std::wstring(L"UI_BUTTON_DUELNET/") + c.tab;
        ASSERT_TRUE(zarntest::TapEntity(screen, path.c_str()));
        // The press plays out, then the move starts.
        for (int k = 0; k < 40 && screen.GetCurrentScreenState() == kScreenActive; ++k)
            Frames(1);
        ASSERT_EQ(kScreenTransitioningOut, screen.GetCurrentScreenState());
        EXPECT_EQ(Targets(), std::vector<int>{c.to});
        // The destination's tab is lit while the old screen leaves.
        Frames(1);
        EXPECT_TRUE(lit(c.tab));
        EXPECT_FALSE(lit(own));
        // A second press while leaving does nothing.
        zarntest::TapEntity(screen, path.c_str());
        // Events sent straight to the handler get false as well while the screen leaves, whichever
        // field they name.
        EXPECT_FALSE(screen.OnLayoutEvent(qx::TextInputEvent(nullptr, L"")));
        ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive, c.to));
        // Long enough for a press taken by mistake to play out and ask for its move, which would
        // show up as a second target.
        Frames(40);
        EXPECT_EQ(Targets(), std::vector<int>{c.to});
        EXPECT_TRUE(lit(c.tab));
    }
}

// Text fields ---------------------------------------------------------------

TEST_F(DuelnetLayoutLayerTest, TheFieldsAreWhiteUncorrectedAndStyledForWhatTheyHold)
{
    // The layer holds all four fields from the start, so the persona and the friend field can be
    // checked while the login is shown.
    D& screen = Show(62);
    struct Case {
        const char* name;
        boost::shared_ptr<qx::ITextInputView> field;
        int keyboard;
        bool secure;
    };
    const Case cases[] = {
        {"e-mail", screen.GetEmailInput(), qx::TextInput::kKeyboardEmailAddress, false},
        {"password", screen.GetPasswordInput(), qx::TextInput::kKeyboardDefault, true},
        {"persona", screen.GetPersonaNameInput(), qx::TextInput::kKeyboardDefault, false},
        {"friend", screen.GetSearchNameInput(), qx::TextInput::kKeyboardDefault, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs what the fields have handed to the main thread before the native properties are
        // read.
        Pump();
        qx::TextInput* native = Native(c.field);
        ASSERT_NE(nullptr, native);
        EXPECT_EQ(c.keyboard, native->GetKeyboardType());
        EXPECT_EQ(c.secure, native->IsSecureTextEntry());
        EXPECT_EQ(qx::TextInput::kAutocorrectionNo, native->GetAutocorrectionType());
        EXPECT_EQ(qx::TextInput::kAutocapitalizationNone, native->GetAutocapitalizationType());
        EXPECT_EQ(qx::Color::WHITE, c.field->GetTextColor());
        EXPECT_TRUE(c.field->GetFont());
        EXPECT_TRUE(c.field->GetPrompt().empty());
        // In the field's box of its sub-layout: "TEXT" 10 points in.
        const qx::BaseRectangle<int> bounds = c.field->GetBounds();
        // The four fields all lie in boxes at x 350, with "TEXT" from 10 to 290 inside: 350 + 10 =
        // 360, and 290 - 10 = 280 wide.
        EXPECT_EQ(360, bounds.x);
        EXPECT_EQ(280, bounds.width);
    }
}

TEST_F(DuelnetLayoutLayerTest, TypedTextReachesItsMemberAndThePasswordReachesNoLogAndNoTextForm)
{
    // The whole session runs inside the capture, so whatever it writes to the error stream lands
    // in log. A failed assertion in the lambda ends only the lambda, and the search at the end
    // still runs.
    std::string log = qx::testsupport::CapturedStderr([&] {
        D& screen = Show(62);
        // The login fields lie on the game's view, e-mail below password.
        const auto views = Views();
        // The game's view and the two login fields. The e-mail field is pushed first, which is why
        // the password field is found at index 0.
        ASSERT_EQ(3u, views.size());
        EXPECT_EQ(views[0], screen.GetPasswordInput());
        EXPECT_EQ(views[1], screen.GetEmailInput());
        Type(screen.GetEmailInput(), "ann@example.com");
        Type(screen.GetPasswordInput(), "hunter2x");
        EXPECT_EQ(L"ann@example.com", screen.GetEmail());
        // The layer tells only the length of the password; eight characters were typed.
        EXPECT_EQ(8u, screen.GetPasswordLength());
        // A field's event names its field: another view's changes nothing.
        screen.OnEvent(qx::TextInputEvent(screen.GetPersonaNameInput().get(), L"p"));
        screen.OnEvent(qx::TextInputEvent(nullptr, L"stray"));
        EXPECT_EQ(L"ann@example.com", screen.GetEmail());
        EXPECT_EQ(8u, screen.GetPasswordLength());
        // An event's text form could end up in a log, so the one that carries the password has to
        // come out empty.
        EXPECT_EQ(qx::String(), qx::TextInputEvent(screen.GetPasswordInput().get(), L"hunter2x").ToString());
        // Leaving for the persona screen takes off the two fields, and the
        // password with them; the persona field comes up.
        screen.TransitionToScreen(63);
        ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive, 63));
        // Checked in the member here and in the native field after the pump: each keeps its own
        // copy of the password.
        EXPECT_EQ(0u, screen.GetPasswordLength());
        Pump();
        EXPECT_TRUE(Native(screen.GetPasswordInput())->GetText().empty());
        const auto after = Views();
        // One field has come up and two have gone: the game's view and the persona field are left.
        ASSERT_EQ(2u, after.size());
        EXPECT_EQ(after[0], screen.GetPersonaNameInput());
        Type(screen.GetPersonaNameInput(), "Nova");
        EXPECT_EQ(L"Nova", screen.GetPersonaName());
    });
    // Looks for the typed password itself, anywhere in what was written.
    EXPECT_EQ(std::string::npos, log.find("hunter2x")) << log;
}

TEST_F(DuelnetLayoutLayerTest, AFailedLoginEmptiesThePasswordAndReEnteringEmptiesBothTexts)
{
    D& screen = Show(62);
    // No at sign, so the address is refused before any login is tried.
    Type(screen.GetEmailInput(), "ann.example.com");
    Type(screen.GetPasswordInput(), "pw");
    // Not an address: the notice, and the password goes.
    EXPECT_FALSE(screen.OnLoginPressed());
    ASSERT_TRUE(screen.GetDialogOptions());
    EXPECT_EQ("UI_INVALID_LOGIN", qx::StringToStdString(screen.GetDialogOptions()->message));
    // The password is emptied at the notice already, before the screen is entered again.
    EXPECT_EQ(0u, screen.GetPasswordLength());
    // Back from the notice the screen comes in again: both texts empty,
    // in the members and in the fields alike.
    screen.TransitionToScreen(62);
    ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive, 62));
    EXPECT_TRUE(screen.GetEmail().empty());
    Pump();
    EXPECT_TRUE(Native(screen.GetEmailInput())->GetText().empty());
    // The game's view and two fields: entering the screen a second time must not push the fields
    // twice.
    EXPECT_EQ(3u, Views().size());
}

TEST_F(DuelnetLayoutLayerTest, WithTheWelcomeTipDueTheFieldsComeUpAtTheFirstShownFrameEMailFirst)
{
    m_Record.tipPending = true;
    // Not waited for, because the frame in which the screen becomes active is the one to look at.
    D& screen = Show(62, kMainMenuScreen, false);
    // At most 200 frames, so a screen that never becomes active ends the loop and fails the checks
    // below.
    for (int k = 0; k < 200 && screen.GetCurrentScreenState() != kScreenActive; ++k) {
        Frames(1);
        if (screen.GetCurrentScreenState() == kScreenActive) {
            // Entered the shown state this frame: the hook put the fields off.
            EXPECT_EQ(1u, Views().size());
        }
    }
    EXPECT_TRUE(m_Record.Called("tip UI_DUELNET_WELCOME_1"));
    Frames(1);
    const auto views = Views();
    ASSERT_EQ(3u, views.size());
    // The same order as without the tip: the e-mail field goes on first and so lies below the
    // password field.
    EXPECT_EQ(views[1], screen.GetEmailInput());
    EXPECT_EQ(views[0], screen.GetPasswordInput());
}

// Views -----------------------------------------------------------------------

TEST_F(DuelnetLayoutLayerTest, ARemovedLayerTakesOffOnlyItsOwnViewsWhereverTheyLie)
{
    struct Case {
        const char* name;
        bool foreignAbove;  // a view of another part pushed after the fields
        bool viaStack;      // removed from a layer stack (else destroyed)
    };
    // The view pushed above the fields covers them, so taking views off from the top would remove
    // the wrong one; the layer has to find its own.
    const Case cases[] = {
        {"alone, removed", false, true},
        {"under another view, removed", true, true},
        {"under another view, destroyed", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = Views();
        qx::LayerStack layers;
        D& screen = Show(62);
        layers.Push(m_Screen);
        // The two login fields on top of what was there before.
        ASSERT_EQ(before.size() + 2, Views().size());
        boost::shared_ptr<FakePage> tip;
        if (c.foreignAbove) {
            tip = boost::make_shared<FakePage>();
            ASSERT_TRUE(qx::Platform::GetPlatform().PushView(tip));
        }
        if (c.viaStack) {
            layers.Remove(screen);
            // The fixture still holds the layer here, so its state can be read after the removal.
            EXPECT_FALSE(screen.AreHandlersBound());
        } else {
            layers.Remove(screen);
            // Drops the fixture's reference as well, so that in this row the views are compared
            // after the layer's destruction. The reference named screen must not be used from here
            // on.
            m_Screen.reset();
        }
        std::vector<boost::shared_ptr<qx::IView>> expected = before;
        // The list starts at the top, so the foreign view is expected at its front with everything
        // below unchanged.
        if (tip)
            expected.insert(expected.begin(), tip);
        EXPECT_EQ(expected, Views());
        if (tip)
            qx::Platform::GetPlatform().PopView(tip);
        // For a layer that was only removed, the fixture's reference goes now. The views are then
        // compared again, to show that its end takes off nothing more.
        m_Screen.reset();
        EXPECT_EQ(before, Views());
    }
}

TEST_F(DuelnetLayoutLayerTest, AFailedPageGoesAloneAndAPageForTheRegisterAndThePasswordCarriesTheLocale)
{
    // Keeps each page the layer asks for, so the first can still be looked at after the second has
    // replaced it.
    std::vector<boost::shared_ptr<FakePage>> pages;
    D::Services services = m_Record.Services();
    // Stands in for the platform's web view; the layer gets the same object that the test keeps.
    services.m_CreateWebView = [&pages]() -> boost::shared_ptr<qx::IViewWebView> {
        pages.push_back(boost::make_shared<FakePage>());
        return pages.back();
    };
    ShowWith(services, 62);
    EXPECT_TRUE(m_Screen->OnRegisterPressed());
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ(Lines{"https://accounts.example/acctcreate.do?locale=en_GB"}, pages[0]->loaded);
    EXPECT_TRUE(m_Record.Called("usage 1392 15 Register"));
    // A second page replaces the first.
    EXPECT_TRUE(m_Screen->OnForgotPasswordPressed());
    ASSERT_EQ(2u, pages.size());
    EXPECT_EQ(Lines{"https://accounts.example/forgotpassword.do?locale=en_GB"}, pages[1]->loaded);
    EXPECT_FALSE(qx::Platform::GetPlatform().IsViewShown(pages[0]));
    // Another view on top when the page fails: only the page goes.
    const auto tip = boost::make_shared<FakePage>();
    ASSERT_TRUE(qx::Platform::GetPlatform().PushView(tip));
    // The layer notices a failed load on its next update, so the flag needs a frame to take
    // effect.
    pages[1]->failed = true;
    Frames(1);
    EXPECT_FALSE(m_Screen->GetWebView());
    EXPECT_FALSE(qx::Platform::GetPlatform().IsViewShown(pages[1]));
    EXPECT_TRUE(qx::Platform::GetPlatform().IsViewShown(tip));
    EXPECT_EQ(tip, Views()[0]);
    // The page lay between the fields and the foreign view. Taking it off has to leave both its
    // neighbours in place.
    EXPECT_TRUE(qx::Platform::GetPlatform().IsViewShown(m_Screen->GetPasswordInput()));
    qx::Platform::GetPlatform().PopView(tip);
}

TEST_F(DuelnetLayoutLayerTest, OnceRemovedItsButtonsRunNothing)
{
    qx::LayerStack layers;
    D& screen = Show(64, 16);
    layers.Push(m_Screen);
    layers.Remove(screen);
    // The layer is held elsewhere: the buttons' taps still reach their
    // layouts, and nothing bound runs.
    m_Events->Clear();
    // Removal leaves the container with the layer, so its buttons can still be tapped through the
    // layout, without going through the layer's own event handling.
    const auto container = screen.GetCurrentContainer();
    const qx::BaseRectangle<float> area(0, 0, 1024, 768);
    zarntest::TapEntity(*container->GetLayout(), area, L"UI_BUTTON_DUELNET/BTN_DUELNET_FRIENDS");
    zarntest::TapEntity(*container->GetLayout(), area, L"UI_BUTTON_BACK_QUIT/BTN_BACK");
    // As many frames as the tab test allows for a press to play out, so a handler that was still
    // bound would have run by now.
    Frames(40);
    EXPECT_TRUE(Targets().empty());
    EXPECT_FALSE(screen.AreHandlersBound());
}

// Animations ----------------------------------------------------------------

TEST_F(DuelnetLayoutLayerTest, EachEntityGetsItsMotionFadeAndDelayAndStandsInPlaceAfterThem)
{
    struct Case {
        int screen;
        const wchar_t* path;  // in the screen's layout, or TABS/name in the bar
        TransitionType type;
        TransitionFlags flags;
        int delayMs;  // at the default 500 ms a unit; common delay 0.3
    };
    // Delays count in units of 500 ms: 0.3 of a unit is 150 ms and 1.2 units are 600. On the way
    // in the line leads the bar, and friends, timeboards and recommends follow 150 ms apart.
    const Case in[] = {
        {64, L"TABS/LINE", kSlideInFromLeft, kTransitionFadeIn, 150},
        {64, L"TABS/BTN_DUELNET_FRIENDS", kSlideInFromLeft, kTransitionFadeIn, 300},
        {64, L"TABS/BTN_DUELNET_TIMEBOARDS", kSlideInFromLeft, kTransitionFadeIn, 450},
        {64, L"TABS/BTN_DUELNET_RECOMMENDS", kSlideInFromLeft, kTransitionFadeIn, 600},
        {64, L"ICON_REFRESH", kSlideInFromRight, kTransitionFadeIn, 0},
        {64, L"LOGGED_IN_AS", kSlideInFromRight, kTransitionFadeIn, 150},
        {64, L"NO_RESULTS", kNoSlide, kTransitionFadeIn, 150},
        {65, L"UI_BUTTON_LEFT_RIGHT_2", kSlideInFromBelow, kTransitionFadeIn, 150},
        {65, L"BG_BTN_3", kSlideInFromBelow, kTransitionFadeIn, 150},
        {62, L"INPUT_PASSWORD", kNoSlide, kTransitionFadeIn, 150},
        {67, L"LEGAL_TEXT", kNoSlide, kTransitionFadeIn, 150},
    };
    // Finds the animation by its entity. The parts of the bar belong to the bar's own layout, so
    // they are looked up there and not in the screen's layout.
    const auto animated = [this](const wchar_t* path) -> boost::shared_ptr<AnimatedEntity> {
        const LayoutPtr layout = m_Screen->GetCurrentLayout();
        const std::wstring name(path);
        boost::shared_ptr<qx::layout::Entity> entity;
        // The five letters of "TABS/" mark a part of the bar, and the rest is its name:
        // "TABS/LINE" looks up LINE.
        if (name.compare(0, 5, L"TABS/") == 0)
            entity = layout->GetSubLayout(L"UI_BUTTON_DUELNET")->referencedLayout()->GetEntity(qx::String(name.substr(5)));
        else
            entity = layout->GetEntity(path);
        return m_Screen->GetCurrentContainer()->GetAnimatedEntity(entity);
    };
    for (const Case& c : in) {
        SCOPED_TRACE(qx::StringToStdString(c.path) + " of " + std::to_string(c.screen));
        // Not waited for, as the delays and the motion have to be read from the start of the way
        // in.
        Show(c.screen, kMainMenuScreen, false);
        const boost::shared_ptr<AnimatedEntity> entity = animated(c.path);
        ASSERT_TRUE(entity);
        EXPECT_EQ(c.type, entity->GetTransitionType());
        EXPECT_EQ(c.flags, entity->GetTransitionFlags());
        EXPECT_EQ(c.delayMs, entity->GetDelay().duration);
        // On a clock of 10 ms frames: still moving just before its delay and
        // transition are over, in place with full alpha after them.
        int elapsed = 0;
        // Stops just short of the end. With a delay of 150 the motion ends at 650 ms; 64 updates
        // bring the clock to 640, and the three further ones below to 670.
        for (; elapsed + 10 < c.delayMs + 500; elapsed += 10)
            m_Screen->OnUpdate(qx::Timestep(10));
        // A slide moves along one axis, so the sum is not zero while it lasts, whichever axis that
        // is. Entries without a slide only fade.
        if (c.type != kNoSlide)
            EXPECT_NE(0.0f, entity->GetOffsetX().GetValue() + entity->GetOffsetY().GetValue());
        EXPECT_LT(entity->GetAlpha().GetValue(), 1.0f);
        for (int k = 0; k < 3; ++k)
            m_Screen->OnUpdate(qx::Timestep(10));
        EXPECT_EQ(0.0f, entity->GetOffsetX().GetValue());
        EXPECT_EQ(0.0f, entity->GetOffsetY().GetValue());
        EXPECT_EQ(1.0f, entity->GetAlpha().GetValue());
    }
}

TEST_F(DuelnetLayoutLayerTest, TheTabBarStandsStillBetweenHubScreensWithDataAndMovesOtherwise)
{
    // Looks the tab up anew in the current layout. After the move the bar is that of screen 66,
    // with animations of its own.
    const auto tab = [this](const wchar_t* name) {
        const LayoutPtr bar = m_Screen->GetCurrentLayout()->GetSubLayout(L"UI_BUTTON_DUELNET")->referencedLayout();
        return m_Screen->GetCurrentContainer()->GetAnimatedEntity(bar->GetEntity(name));
    };
    struct Case {
        const char* name;
        bool friendsFetched;
        bool dialog;
        bool still;
    };
    const Case cases[] = {
        {"friends fetched", true, false, true},
        {"friends not fetched", false, false, false},
        {"a dialog over the hub", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D& screen = Show(64, 16);
        // It is the data of the screen ahead that counts: with the friends fetched, 66 can come up
        // at once and the same bar appears to stay. The result is set by hand, as the queries are
        // off.
        screen.SetQueryResult(QueryListFriends, c.friendsFetched ? ResultSucceeded : ResultNone);
        if (c.dialog)
            screen.TransitionToDialog(boost::make_shared<DialogOptions>(L"dialog", false));
        else
            screen.TransitionToScreen(66);
        // Leaving 64: the recommends tab leaves first, the line 300 ms later.
        const auto recommends = tab(L"BTN_DUELNET_RECOMMENDS");
        const auto line = tab(L"LINE");
        ASSERT_TRUE(recommends && line);
        if (c.still) {
            EXPECT_EQ(kNoSlide, recommends->GetTransitionType());
            // No flags means no fade either, so the bar neither moves nor dims.
            EXPECT_EQ(0, recommends->GetTransitionFlags());
        } else {
            EXPECT_EQ(kSlideOutToLeft, recommends->GetTransitionType());
            EXPECT_EQ(kTransitionFadeOut, recommends->GetTransitionFlags());
            EXPECT_EQ(0, recommends->GetDelay().duration);
            EXPECT_EQ(300, line->GetDelay().duration);
        }
        // A dialog brings no new hub screen in, so there is no way in to check.
        if (c.dialog)
            continue;
        // Caught while 66 is still coming in, when its transition type is the one chosen for this
        // move.
        ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenTransitioningIn, 66));
        const auto friends = tab(L"BTN_DUELNET_FRIENDS");
        ASSERT_TRUE(friends);
        EXPECT_EQ(c.still ? kNoSlide : kSlideInFromLeft, friends->GetTransitionType());
    }
}

// Screens over the query machine ---------------------------------------------

// The screens with their queries on: what the machine asks of the screen
// reaches the screen (its moves, its dialog's cancel, the typed texts).
class DuelnetScreenQueriesTest : public DuelnetLayoutLayerTest {
protected:
    // The usual services with the queries on. It does not wait, since entering a screen may start
    // a query at once and some tests look at that state.
    D& ShowOnline(int screen, int previous = kMainMenuScreen)
    {
        D::Services services = m_Record.Services();
        services.m_WithoutQueries = false;
        return ShowWith(services, screen, previous, false);
    }
};

TEST_F(DuelnetScreenQueriesTest, FromTheHubUntiedTheLoginFollowsAndTheHubIsWhereItLeads)
{
    m_Record.loggedIn = false;
    m_Record.tied = false;
    D& screen = ShowOnline(64);
    ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive));
    EXPECT_EQ(screen.GetCurrentScreen(), 62);
    EXPECT_EQ(screen.GetQueryTargetScreen(), 64);
    // The entry without a login must not start a query; the login waits for what the player types.
    EXPECT_EQ(screen.GetQueryState(), QueryNone);
}

// The connecting dialog's cancel on a hub screen leaves to the return
// screen, or to the login when there is none.
TEST_F(DuelnetScreenQueriesTest, CancelOnTheFriendsScreenLeavesToTheReturnScreenOrTheLogin)
{
    struct Case {
        int returnScreen;
        int to;
    };
    // With no return screen, cancelling leads to the login, 62; otherwise the return screen wins.
    for (const Case& c : {Case{0, 62}, Case{kMainMenuScreen, kMainMenuScreen}}) {
        SCOPED_TRACE(c.returnScreen);
        m_Record = Record();
        m_Record.returnScreen = c.returnScreen;
        D& screen = ShowOnline(66);
        // Logged in without the friends fetched: the friends chain runs.
        EXPECT_EQ(screen.GetQueryState(), QueryListFriends);
        m_Events->Clear();
        // Called on the machine, as the connecting dialog does it. The move that follows shows
        // that the machine reaches the screen.
        EXPECT_TRUE(screen.GetQueryMachine().OnCancelQuery());
        EXPECT_EQ(screen.GetQueryState(), QueryNone);
        // A cancelled query leaves no result, neither success nor failure, so the friends still
        // count as not fetched.
        EXPECT_EQ(screen.GetQueryResult(QueryListFriends), ResultNone);
        EXPECT_EQ(Targets(), std::vector<int>{c.to});
    }
}

// What is typed on 62 reaches the machine, whose login starts at once; the
// password goes from both when 62 goes out.
TEST_F(DuelnetScreenQueriesTest, TheLoginSendsWhatWasTypedAndThePasswordGoesWithTheLoginScreen)
{
    m_Record.loggedIn = false;
    D& screen = ShowOnline(62);
    ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive));
    Type(screen.GetEmailInput(), "a@b.c");
    Type(screen.GetPasswordInput(), "p");
    Pump();
    // The typed text goes from the native field by way of the screen to the machine; the pump and
    // these two frames give it time to get there.
    Frames(2);
    EXPECT_EQ(screen.GetQueryMachine().GetEmail(), L"a@b.c");
    EXPECT_TRUE(screen.GetQueryMachine().HasPassword());
    EXPECT_TRUE(screen.OnLoginPressed());
    EXPECT_EQ(screen.GetQueryState(), QueryLogin);
    // The login must not be left running: the next step is about the password alone.
    EXPECT_TRUE(screen.GetQueryMachine().OnCancelQuery());

    screen.TransitionToScreen(64);
    // Enough frames for 62 to go out, which is when the password is dropped.
    Frames(60);
    EXPECT_FALSE(screen.GetQueryMachine().HasPassword());
    // The screen keeps its own copy beside the machine's, and both have to be gone.
    EXPECT_EQ(screen.GetPasswordLength(), 0u);
}

// The login typed on the screen runs the whole chain against the loopback
// services and ends on the hub, as the screen's own account sees it.
TEST_F(DuelnetScreenQueriesTest, ALoginTypedOnTheScreenRunsTheChainAndEndsOnTheHub)
{
    // The account's credential store in a folder of the test's (before the
    // account is first made in this process).
    qx::testsupport::TempDir data;
    // The 1 makes setenv replace a value that is already set; with 0 the old folder would stay in
    // use.
    setenv("XDG_DATA_HOME", data.Path("data").c_str(), 1);
    webtest::WebTestRig web;
    support::AccountRoutes account;
    support::LoopbackHttpsServer server;
    // Given the same "K" that the account is told below to hand out as its next session key. Keep
    // the two equal.
    support::ComparisonRoutes comparison(server, "K");
    // The handler refers to account, which is declared before the server and so outlives it.
    server.SetHandler([&account](const support::LoggedRequest& request, support::HttpsReply& reply) {
        return account.Handle(request, reply);
    });
    // The same address and password are typed into the fields further down.
    const int64_t ann = account.AddUser("a@b.c", "p", "TOKEN", "Ann");
    account.FillFriendList(ann, 1);
    account.SetNextSessionKey("K");
    // One loopback server answers for both services: the account service under "wal/" and the
    // comparison service at the root.
    const std::string base = server.BaseAddress();
    general::http::corvid::Corvid::SetServiceAddresses(qx::String(base.begin(), base.end()) + L"wal/", qx::String(),
                                                      qx::String());
    general::http::duelnet::Duelnet::SetServiceAddress(qx::String(base.begin(), base.end()));
    general::http::duelnet::Duelnet::SetLocale(L"en");
    general::http::corvid::Corvid& corvid = *general::http::corvid::Corvid::GetInstance();
    // The account object is shared by the whole process. A session left over from another test
    // would make the entry go straight to the hub and skip the login.
    corvid.ResetCurrentSession();

    D::Services services = m_Record.Services();
    services.m_WithoutQueries = false;
    // Asks the real account in place of the Record, so the answer turns from false to true when
    // the login on the server succeeds.
    services.m_IsLoggedIn = [&corvid] { return corvid.IsLoggedIn(); };
    services.m_IsTiedToAccount = [] { return false; };
    D& screen = ShowWith(services, 64, kMainMenuScreen, false);
    ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive));
    // The hub was asked for, and without a session the login came up. The chain has to end on 64
    // and not here.
    ASSERT_EQ(screen.GetCurrentScreen(), 62);
    Type(screen.GetEmailInput(), "a@b.c");
    Type(screen.GetPasswordInput(), "p");
    Pump();
    Frames(2);
    // Drops the events of the detour, so the one target checked at the end comes from the login
    // chain.
    m_Events->Clear();
    ASSERT_TRUE(screen.OnLoginPressed());
    // The connecting dialog's poll, once a frame (bounded).
    bool ended = false;
    // At most 20000 polls with a pause of at least 1 ms each, so an answer that never comes ends
    // in a failed check after some 20 seconds or more.
    for (int k = 0; k < 20000 && !ended; ++k) {
        ended = screen.GetQueryMachine().OnUpdateCurrentQuery();
        // The requests are answered outside this loop; the pause lets that work get on between two
        // polls.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(screen.GetQueryState(), QueryNone);
    // The chain goes on from the login to the recommendations, since the hub is where the entry
    // was headed.
    EXPECT_EQ(screen.GetQueryResult(QueryRecommends), ResultSucceeded);
    EXPECT_TRUE(corvid.IsLoggedIn());
    EXPECT_EQ(Targets(), std::vector<int>{64});
    EXPECT_TRUE(m_Record.Called("usage 1392 15 Menu Login Successful")) << ::testing::PrintToString(m_Record.calls);

    // The account and the comparison service outlive this test, but its server does not. The
    // session and the addresses are taken out again so that later tests do not use them.
    corvid.ResetCurrentSession();
    general::http::corvid::Corvid::SetServiceAddresses(qx::String(), qx::String(), qx::String());
    general::http::duelnet::Duelnet::SetServiceAddress(qx::String());
}

}  // namespace duelnettest
}  // namespace ui
}  // namespace zarn
