/*
 * Drives a DuelnetLayoutLayer through its screens and query chains against servers inside the test
 * process. SetUp wires the process-wide pieces (string table, view stack, service addresses,
 * services provider) and ends in NewPlayer; a test then calls Show to build the layer and Settle
 * or RunQueries to advance it. Requests reach the server's handler, which notes them under m_Lock
 * before m_Account handles them, while the layer's calls to the game land in FriendsRecord.
 * TearDown takes the global hooks back, because they would otherwise point into a fixture that is
 * gone.
 */
#pragma once
// The friends screens (64, 66) and the comparison after a race (68) over
// the loopback HTTPS server: the account routes (under "wal/", every
// command recorded in order) and the comparison routes (live session "K"),
// the account singleton logged in on "K", the query machine's services
// with a comparison record and a progression of the test's, and layouts
// holding what these screens name (a row with "PLAYER", "RANK", "CAR",
// "BTN_OK_GREEN" and "BTN_CANCEL"). Every text is its string id, with the
// places of the texts that take arguments kept.
//
// Dialogs are not opened: a test reads the one asked for and presses its
// buttons itself; a query is polled as the connecting dialog would.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../microedition/WebTestRig.h"
#include "ScreenTestKit.h"
#include "general/http/corvid/Corvid.h"
#include "general/http/duelnet/Duelnet.h"
#include "general/http/duelnet/DuelnetUtilities.h"
#include "platform/linux/qx/DeviceOrientation.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "platform/linux/qx/NativeViewStack.h"
#include "platform/linux/qx/ViewFixtures.h"
#include "qx/Platform.h"
#include "qx/layout/Layout.h"
#include "qx/layout/text/TextManager.h"
#include "qx/serialization/Database.h"
#include "support/AccountRoutes.h"
#include "support/ComparisonRoutes.h"
#include "support/LayoutBuilder.h"
#include "support/LoopbackHttpsServer.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "support/TempDir.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/DuelnetLayoutLayer.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {
namespace duelnetfriendstest {

using general::http::corvid::Corvid;
using support::At;
using support::LayoutBuilder;
typedef DuelnetLayoutLayer D;
typedef std::vector<std::string> Lines;

// Widens byte by byte, so only ASCII comes through unchanged; a character of several UTF-8 bytes
// would be split into several.
inline qx::String FriendsWide(const std::string& ascii)
{
    return qx::String(ascii.begin(), ascii.end());
}

// The account singleton's credential store in a folder of ours, set before
// the singleton is first made.
inline void FriendsDataHome()
{
    // A local static is initialised once, so the first rig makes the folder and every later one in
    // the process shares it. The folder object is static too and lasts until the process ends.
    static const bool set = [] {
        static qx::testsupport::TempDir dir;
        // The last argument makes setenv replace a value already present, which keeps the tests
        // out of the user's own data folder.
        setenv("XDG_DATA_HOME", dir.Path("data").c_str(), 1);
        return true;
    }();
    (void)set;
}

// Lays the fills in a row, each 40 wide with a gap of 10: the first spans x 0 to 40, the second 50
// to 90.
inline boost::shared_ptr<qx::layout::Layout> FriendsBox(const wchar_t* id, std::initializer_list<const wchar_t*> fills)
{
    LayoutBuilder b(id);
    float x = 0.0f;
    for (const wchar_t* fill : fills) {
        b.Fill(fill, At(x, 0), At(x + 40, 40));
        x += 50.0f;
    }
    return b.Build();
}

// One list row: the texts of both lists and the two buttons of a friend's.
inline boost::shared_ptr<qx::layout::Layout> FriendsRow()
{
    return LayoutBuilder(L"ROW")
        .Text(L"PLAYER", At(0, 0), At(300, 30), L"")
        .Text(L"RANK", At(0, 40), At(300, 70), L"")
        .Text(L"CAR", At(320, 0), At(500, 30), L"")
        .Sub(L"BTN_OK_GREEN", FriendsBox(L"OK_GREEN", {L"FILL"}), At(600, 10), At(660, 70))
        .Sub(L"BTN_CANCEL", FriendsBox(L"CANCEL", {L"FILL"}), At(700, 10), At(760, 70))
        .Build();
}

// Builds the layout for one screen id. Background and title are common to all; the branches add
// what the particular screen needs, so 62 ends up with just those two and the back button.
inline boost::shared_ptr<qx::layout::Layout> FriendsScreenLayout(int id)
{
    LayoutBuilder b(L"SCREEN");
    b.Sub(L"BG", LayoutBuilder(L"UI_BACKGROUND").Fill(L"BACK", At(0, 0), At(1024, 768)).Build(), At(0, 0),
          At(1024, 768));
    b.Text(L"UI_TITLE", At(300, 0), At(700, 40), L"");
    // Screen 68 gets a restart button in place of the back button, so a test cannot look for
    // "UI_BUTTON_BACK" there.
    if (id == 68)
        b.Sub(L"UI_BUTTON_DUELNET_RESTART", FriendsBox(L"RESTART", {L"BTN_RESTART", L"BTN_OK"}), At(824, 700),
              At(1024, 760));
    else
        b.Sub(L"UI_BUTTON_BACK", FriendsBox(L"BACK", {L"BTN_BACK"}), At(0, 700), At(200, 760));
    if (id == 66)
        b.Sub(L"UI_BUTTON_ADD", FriendsBox(L"ADD", {L"BTN_ADD"}), At(824, 700), At(1024, 760));
    if (id == 63 || id == 67)
        b.Sub(L"UI_BUTTON_DUELNET_TEXT", FriendsBox(L"UI_TEXT_FIELD", {L"BG", L"TEXT"}), At(350, 200),
              At(650, 240));
    // Of the ids that Show registers, this leaves 64, 65, 66 and 68 as the screens with a list.
    if (id >= 64 && id != 67) {
        b.Text(L"NO_RESULTS", At(300, 300), At(700, 340), L"");
        b.Text(L"LOGGED_IN_AS", At(0, 640), At(400, 680), L"");
        b.Fill(L"LIST_CLIP", At(100, 150), At(900, 650));
        b.Fill(L"ARROW_UP", At(910, 150), At(940, 180));
        b.Fill(L"ARROW_DOWN", At(910, 620), At(940, 650));
        // One row only, 80 high, at the top of a clip area 500 high (y 150 to 650).
        b.Sub(L"UI_LIST_BUTTON_1", FriendsRow(), At(100, 150), At(900, 230));
    }
    return b.Build();
}

// What the screens asked of the game.
struct FriendsRecord {
    // These flags are read when the layer asks, not when Services() is called, so a test may
    // change them after Show.
    bool raceLayer = true;
    int rating = D::kRatingNone;
    bool tutorial = false;
    bool newUnlocks = false;
    bool multiplayer = false;
    // One line per call, the words and arguments joined by single spaces: m_LoadMenus(2) leaves
    // "menus 2".
    Lines calls;

    // The callbacks hold a pointer to this record, so it must stay at its address for as long as a
    // layer keeps them. Assigning a fresh record over the old one is fine, as the address does not
    // change.
    D::Services Services()
    {
        D::Services s;
        // Login state comes from the real account singleton, so a test alters it there and not in
        // this record.
        s.m_IsLoggedIn = [] { return Corvid::GetInstance()->IsLoggedIn(); };
        s.m_IsTiedToAccount = [] { return Corvid::GetInstance()->IsTiedToAccount(); };
        s.m_GetPersonaName = [] { return qx::String(L"Ann"); };
        s.m_GetReturnScreen = [] { return kMainMenuScreen; };
        s.m_HasRaceLayer = [this] { return raceLayer; };
        s.m_HasMultiplayer = [this] { return multiplayer; };
        s.m_SetMultiplayerState = [this](int state) { calls.push_back("multiplayer " + std::to_string(state)); };
        s.m_LoadMenus = [this](int mode) { calls.push_back("menus " + std::to_string(mode)); };
        s.m_ReturnToShowroom = [this] { calls.push_back("showroom"); };
        s.m_RestartRace = [this] { calls.push_back("restart"); };
        // Type 3, key 4 and value "x" are noted as "usage 3 4 x"; the pair form below adds its
        // second key and value to the same line.
        s.m_LogUsage = [this](int32_t type, int32_t key, const qx::String& value) {
            calls.push_back("usage " + std::to_string(type) + " " + std::to_string(key) + " " +
                            qx::StringToStdString(value));
        };
        s.m_LogUsagePair = [this](int32_t type, int32_t k1, const qx::String& v1, int32_t k2, const qx::String& v2) {
            calls.push_back("usage " + std::to_string(type) + " " + std::to_string(k1) + " " +
                            qx::StringToStdString(v1) + " " + std::to_string(k2) + " " + qx::StringToStdString(v2));
        };
        s.m_GetLocalRating = [this] { return rating; };
        s.m_HasTutorialState = [this] { return tutorial; };
        // The question is noted as well as answered, and the answer is the same flag whichever
        // types are asked about.
        s.m_HasNewUnlocks = [this](int types) {
            calls.push_back("has unlocks " + std::to_string(types));
            return newUnlocks;
        };
        s.m_ResetNewUnlocks = [this](int types) { calls.push_back("reset unlocks " + std::to_string(types)); };
        return s;
    }
    // Matches whole lines, so a count of "usage 3" does not include "usage 3 4 x".
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
};

class DuelnetFriendsRig : public ::testing::Test {
protected:
    DuelnetFriendsRig()
        : m_Device(768.0f, 1024.0f), m_Stack(m_Window, m_MainThread, m_Device), m_Comparison(m_Server, "K")
    {
        // Must come before SetUp and NewPlayer, which reach for the account singleton.
        FriendsDataHome();
        m_Device.SetOrientation(qx::DeviceOrientation::kLandscapeRight);
    }
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        support::StringTableBuilder strings;
        // Each of these texts equals its own id, so a test can compare what is shown with the id
        // directly.
        for (const char* id : {"UI_FRIEND_REQUEST", "UI_NO_FRIENDS", "UI_NO_RECOMMENDS", "UI_RESTART_RACE", "RANK_LOW",
                               "RANK_HIGH"})
            strings.Pair(id, id);
        for (const char* id : {"UI_ADD_PERSONA", "UI_REMOVE_PERSONA", "UI_DECLINE_REQUEST", "UI_DUELNET_LOGGED_IN_AS"})
            strings.Pair(id, std::string(id) + " {0}");
        strings.Pair("UI_COP_RACER_RANK", "cop {0} racer {1}");
        strings.Pair("UI_DUELNET_ERROR_TOO_MANY_FRIENDS", "UI_DUELNET_ERROR_TOO_MANY_FRIENDS");
        strings.Pair("UI_DUELNET_ERROR_TOO_MANY_FRIENDS_THEM", "UI_DUELNET_ERROR_TOO_MANY_FRIENDS_THEM {0}");
        // The file has to be in the memory file system before the text manager is told to load it
        // by path.
        m_Files.Files().AddFile(L"/friends_strings.bin", strings.Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/friends_strings.bin");
        qx::Platform::GetPlatform().SetViewStack(&m_Stack);

        ASSERT_TRUE(m_Server.IsListening());
        m_Server.SetHandler([this](const support::LoggedRequest& request, support::HttpsReply& reply) {
            // Held until the handler returns, m_Account's work included, so requests are handled
            // one at a time and the lists show the order in which that happened.
            std::lock_guard<std::mutex> hold(m_Lock);
            if (request.path.compare(0, 5, "/wal/") == 0) {
                std::string command = request.path.substr(5);
                // Keeps the first two path segments: "a/b/7" becomes "a/b". A command with one
                // slash is kept whole, and so is one with none, because npos + 1 wraps to 0 and
                // the outer search finds nothing either.
                command = command.substr(0, command.find('/', command.find('/') + 1));
                m_Commands.push_back(command);
                m_Requests.push_back(command);
            } else {
                // The comparison service: the portal's component, or the
                // upload script.
                std::string component, action, wall;
                // The first component and the first action win if a name is repeated, while the
                // wall parts are appended in the order the request gives them.
                for (const auto& p : request.parameters) {
                    if (p.first == "getComponent" && component.empty())
                        component = p.second;
                    if (p.first == "action" && action.empty())
                        action = p.second;
                    // A wall's event and side.
                    if (p.first == "locationId" || p.first == "isCop")
                        wall += " " + p.first + "=" + p.second;
                }
                // Without a component the last path segment is noted. With one, component "C",
                // action "A" and a locationId of 3 give "C/A locationId=3".
                m_Requests.push_back(component.empty() ? request.path.substr(request.path.rfind('/') + 1)
                                                       : component + "/" + action + wall);
            }
            return m_Account.Handle(request, reply);
        });
        // The "wal/" put into the address here is the prefix by which the handler tells account
        // commands from comparison requests, so the two must change together.
        Corvid::SetServiceAddresses(FriendsWide(m_Server.BaseAddress() + "wal/"), qx::String(), qx::String());
        general::http::duelnet::Duelnet::SetServiceAddress(FriendsWide(m_Server.BaseAddress()));
        general::http::duelnet::Duelnet::SetLocale(L"en");
        m_StatsSave = boost::make_shared<qx::serialization::Database>();
        m_Duelnet.LoadEventStats(m_StatsSave);
        m_Progression.reset(new gamedata::ProgressionManager(nullptr, &m_Save));
        DuelnetQueryMachine::SetRecommendsQueryCacheTimer(0.0f);
        // Captures the rig, so TearDown has to replace it before the fixture goes. The struct is
        // filled anew on each call and picks up the progression held at that moment.
        DuelnetQueryMachine::SetServicesProvider([this] {
            DuelnetQueryMachine::Services s;
            s.duelnet = &m_Duelnet;
            s.progression = m_Progression.get();
            s.queryTimeout = 30.0f;
            // The feed's rebuild time is the tuning table's.
            s.isReachable = [] { return true; };
            s.useKPH = [] { return true; };
            // The rank of a career's points: one title below 200000, one from it.
            s.rankTitle = [](int, int32_t points) { return qx::String(points < 200000 ? L"RANK_LOW" : L"RANK_HIGH"); };
            return s;
        });
        NewPlayer();
    }
    // A fresh player "Ann" (a user of her own), logged in on "K", with two
    // friends; a persona "Bob" to send her requests; nothing recorded yet.
    void NewPlayer()
    {
        // The old layer goes first, so nothing it does while being destroyed lands in the new
        // player's record.
        m_Screen.reset();
        m_Record = FriendsRecord();
        ClearCommands();
        // m_Account keeps its users for the whole test, so a second call needs a new name: "ann1"
        // is followed by "ann2", and Bob takes the same number.
        const std::string email = "ann" + std::to_string(++m_Players) + "@example.com";
        m_Ann = m_Account.AddUser(email, "p", "TOKEN", "Ann");
        m_Account.FillFriendList(m_Ann, 2);
        m_Bob = m_Account.AddPersona("bob" + std::to_string(m_Players) + "@example.com", "Bob");
        m_Account.AddSession("K", email, m_Ann);
        Corvid& account = *Corvid::GetInstance();
        // Clears what the previous player left in the singleton, which outlives both the player
        // and the test.
        account.ErasePersistentData();
        account.SetFriendCount(0);
        // "TOKEN" and "K" must match what AddUser and AddSession were given above, or the client
        // and the server would disagree about the login.
        account.SetSessionDetails(
            boost::make_shared<general::http::corvid::SessionDetails>(L"TOKEN", L"K", FriendsWide(email), 1, 2));
        account.SetPersonaDetails(boost::make_shared<general::http::corvid::PersonaDetails>(L"Ann", m_Ann));
        account.OnCorvidQuerySuccessful();
        // The timer is set through the class and not on one machine, so it is zeroed again for
        // each player.
        DuelnetQueryMachine::SetRecommendsQueryCacheTimer(0.0f);
    }
    void TearDown() override
    {
        // The layer is destroyed while the provider, the account and the view stack it may use are
        // still in place.
        m_Screen.reset();
        DuelnetQueryMachine::SetServicesProvider(DuelnetQueryMachine::ServicesProvider());
        Corvid::GetInstance()->ErasePersistentData();
        Corvid::GetInstance()->SetFriendCount(0);
        // The addresses are static and name this fixture's own server, so they are emptied before
        // that server goes away.
        Corvid::SetServiceAddresses(qx::String(), qx::String(), qx::String());
        general::http::duelnet::Duelnet::SetServiceAddress(qx::String());
        // Views are popped before the platform forgets the stack, and the platform must forget it
        // because m_Stack dies with the fixture.
        m_Stack.PopAllViews();
        qx::Platform::GetPlatform().SetViewStack(nullptr);
        m_Factory->ClearEventListeners();
        m_Factory->ClearScreenStack();
    }
    // The layer entered at the screen, its queries on unless told.
    D& Show(int screen, int previous = kMainMenuScreen, bool queries = true)
    {
        m_Screen.reset();
        m_Factory->ClearScreenStack();
        // The previous screen goes onto the freshly cleared factory stack before the layer exists,
        // so each Show starts from a known history.
        m_Factory->ChangedToScreen(previous);
        D::Services services = m_Record.Services();
        services.m_WithoutQueries = !queries;
        services.m_GetProgression = [this] { return m_Progression.get(); };
        m_Screen = boost::make_shared<D>(screen, services);
        // Every screen's layout is registered, not just the one entered, because the layer may
        // move on to another during a test. This comes before OnConstruction, so the layouts are
        // there when it runs.
        for (int id : {62, 63, 64, 68, 67, 66, 65})
            m_Screen->AddLayout(id, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(),
                                                                       FriendsScreenLayout(id), 0, 0, 1024, 768,
                                                                       qx::Color(0x40, 0x48, 0x50, 0xFF)));
        m_Screen->OnConstruction();
        return *m_Screen;
    }
    // Frames (and the running query's poll, as its dialog does) until no
    // query runs and the screen is shown; false after 20 s.
    bool Settle()
    {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            // While a query runs only its poll is made: no frame passes and the main thread queue
            // is not run. The short sleep gives the server time to answer.
            if (m_Screen->GetQueryState() != QueryNone) {
                m_Screen->GetQueryMachine().OnUpdateCurrentQuery();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // A dialog asked for is taken as shown and closed.
            if (m_Screen->GetCurrentScreenState() == kScreenOff &&
                m_Screen->GetPendingTransition() == kNoScreenTransition)
                m_Screen->ReturnFromDialog();
            // An active screen is not enough: a transition may still be waiting or a follow-up for
            // the friends queued, and either would start more work on a later frame.
            if (m_Screen->GetCurrentScreenState() == kScreenActive && !m_Screen->IsTransitionPending() &&
                m_Screen->GetPendingTransition() == kNoScreenTransition && !m_Screen->IsFriendsFollowUpQueued())
                return true;
            // One frame, then whatever was posted to the main thread, so posted work takes effect
            // before the next pass looks at the state.
            m_Screen->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
            m_MainThread.RunPending();
        }
        return false;
    }
    Lines Commands() const
    {
        // The list is copied under the lock, so the caller can walk it while the server goes on
        // recording.
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Commands;
    }
    // Every request of either service, in order.
    Lines Requests() const
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Requests;
    }
    int CountCommand(const std::string& command) const
    {
        const Lines all = Commands();
        // Compares whole commands as the handler trimmed them, so the argument must be in the
        // two-segment form, such as "a/b".
        return static_cast<int>(std::count(all.begin(), all.end(), command));
    }
    void ClearCommands()
    {
        // Both lists are emptied under one lock, so no request can end up in one and not the
        // other.
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Commands.clear();
        m_Requests.clear();
    }
    // Polls the running query (as its dialog does, no frames) until the
    // chain ends; false after 20 s.
    bool RunQueries()
    {
        // Unlike Settle this gives the layer no frames and closes no dialog, so a test can look at
        // the state just as the chain left it. With no query running it returns true at once.
        const auto start = std::chrono::steady_clock::now();
        while (m_Screen->GetQueryState() != QueryNone) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20))
                return false;
            m_Screen->GetQueryMachine().OnUpdateCurrentQuery();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The dialog asked for last, its text.
    std::string DialogText() const
    {
        const boost::shared_ptr<DialogOptions>& dialog = m_Screen->GetDialogOptions();
        // Gives an empty string when there is no dialog, which looks the same as a dialog with an
        // empty message.
        return dialog ? qx::StringToStdString(dialog->message) : std::string();
    }
    // Presses the dialog's confirm or decline.
    void Answer(bool confirm)
    {
        // Holds its own reference, because the action may make the layer replace its dialog while
        // the callback is still running.
        const boost::shared_ptr<DialogOptions> dialog = m_Screen->GetDialogOptions();
        // A failed assertion leaves only this function; the test that called it runs on with the
        // failure recorded.
        ASSERT_TRUE(dialog);
        const DialogOptions::ActionCallback action = confirm ? dialog->confirmCallback : dialog->declineCallback;
        ASSERT_TRUE(action);
        action();
    }

    // Members are built in this order and destroyed in reverse, and several depend on it: m_Stack
    // takes the three above it, and m_Comparison takes m_Server.
    viewfixtures::TestWindow m_Window;
    qx::MainThreadQueue m_MainThread;
    qx::DeviceOrientation m_Device;
    qx::NativeViewStack m_Stack;
    LayoutLayerFactory* m_Factory = nullptr;
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    webtest::WebTestRig m_Web;
    // Mutable so that the const readers can lock it. The lock, the two lists and m_Account stand
    // before m_Server because its handler uses them, and so they outlive it.
    mutable std::mutex m_Lock;
    Lines m_Commands;
    Lines m_Requests;
    support::AccountRoutes m_Account;
    support::LoopbackHttpsServer m_Server;
    support::ComparisonRoutes m_Comparison;
    // Declared before m_Progression, which keeps a pointer to it.
    qx::serialization::Database m_Save;
    boost::shared_ptr<qx::serialization::Database> m_StatsSave;
    general::http::duelnet::Duelnet m_Duelnet;
    std::unique_ptr<gamedata::ProgressionManager> m_Progression;
    int64_t m_Ann = 0;
    int64_t m_Bob = 0;
    int m_Players = 0;
    FriendsRecord m_Record;
    // Last, so that it is the first to go if TearDown has not already released it.
    boost::shared_ptr<D> m_Screen;
};

}  // namespace duelnetfriendstest
}  // namespace ui
}  // namespace zarn
