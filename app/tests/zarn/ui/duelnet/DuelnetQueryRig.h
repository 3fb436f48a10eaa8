#pragma once
// The query machine's rig: the loopback HTTPS server with the account
// routes (under "wal/") and the comparison routes (live session "K")
// behind a script that records every command in order and can answer any
// command otherwise (an error name, a held or cut answer); a screen that
// records what the machine asks of it; the machine with services that
// count saves and record analytics; and a frame loop that polls the
// running query as the connecting dialog does, on a clock the test feeds.
//
// The account singleton is the game's (the queries report to it); its
// credential store is put in a folder of the test's before first use.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../../microedition/WebTestRig.h"
#include "general/http/corvid/Corvid.h"
#include "general/http/duelnet/Duelnet.h"
#include "general/http/duelnet/DuelnetUtilities.h"
#include "qx/serialization/Database.h"
#include "support/AccountRoutes.h"
#include "support/ComparisonRoutes.h"
#include "support/LoopbackHttpsServer.h"
#include "support/OnlineAnswers.h"
#include "support/TempDir.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/ui/duelnet/DuelnetQueryMachine.h"

namespace duelnettest {

using general::http::corvid::Corvid;
using zarn::ui::DuelnetDialog;
using zarn::ui::DuelnetQueryMachine;
using zarn::ui::DuelnetQueryState;

constexpr const char* kLiveSession = "K";
constexpr int kMainMenuScreen = 16;

inline qx::String Wide(const std::string& ascii)
{
    return qx::String(ascii.begin(), ascii.end());
}

inline std::string Narrow(const qx::String& text)
{
    return qx::StringToStdString(text);
}

// The credential store of the account singleton in a folder of ours: set
// before the singleton is first made, once per process.
inline const std::string& TestDataHome()
{
    static const std::string* folder = [] {
        static qx::testsupport::TempDir dir;
        setenv("XDG_DATA_HOME", dir.Path("data").c_str(), 1);
        return new std::string(dir.Path("data"));
    }();
    return *folder;
}

// The command a request carries: the account command without its session
// key ("authentication/listPersonas"), the portal's component and action
// ("timeboard/locationTimeboards") or the upload script
// ("game/friend_upload.php").
inline std::string CommandOf(const support::LoggedRequest& request)
{
    const std::string wal = "/wal/";
    if (request.path.compare(0, wal.size(), wal) == 0) {
        std::string route = request.path.substr(wal.size());
        const std::size_t first = route.find('/');
        const std::size_t second = first == std::string::npos ? first : route.find('/', first + 1);
        if (second != std::string::npos)
            route = route.substr(0, second);
        return route;
    }
    if (request.path == std::string("/") + support::OnlineAnswers::kPortalPath) {
        std::string component, action;
        for (const auto& p : request.parameters) {
            if (p.first == "getComponent" && component.empty())
                component = p.second;
            if (p.first == "action" && action.empty())
                action = p.second;
        }
        return component + "/" + action;
    }
    return request.path.substr(1);
}

inline std::string CommandOf(support::ComparisonRoute route)
{
    const auto selector = support::ComparisonRoutes::Selector(route);
    return selector.second.empty() ? "game/" + selector.first : selector.first + "/" + selector.second;
}

// An account-service error answer naming `name` ("" for one without a name).
inline support::HttpsReply AccountError(const std::string& name)
{
    const std::string inner = name.empty() ? std::string() : "<errorName>" + name + "</errorName>";
    support::HttpsReply reply = support::HttpsReply::Ok("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<error>" + inner +
                                                        "<errorCode>400</errorCode></error>");
    reply.headers.push_back({"Content-Type", "text/xml; charset=utf-8"});
    return reply;
}

class FakeScreen : public zarn::ui::IDuelnetQueryScreen {
public:
    int GetCurrentScreen() const override { return current; }
    void TransitionToScreen(int screen, bool pending) override
    {
        screens.push_back(screen);
        pendings.push_back(pending);
        if (screen >= DuelnetQueryMachine::kLoginScreen && screen <= DuelnetQueryMachine::kResultsScreen)
            current = screen;
    }
    void OpenConnectingDialog(bool deferred) override
    {
        connecting = true;
        ++connectingOpened;
        lastDeferred = deferred;
    }
    void OpenDialog(const DuelnetDialog& dialog) override { dialogs.push_back(dialog); }
    void ContinuePostRace() override { ++postRace; }
    void OnTimeboardQueryStarted() override { ++timeboardStarted; }

    std::string LastDialog() const { return dialogs.empty() ? std::string() : Narrow(dialogs.back().m_TextID); }
    int LastScreen() const { return screens.empty() ? 0 : screens.back(); }
    // Presses the last dialog's OK.
    bool ConfirmLast()
    {
        if (dialogs.empty() || !dialogs.back().m_OnConfirm)
            return false;
        const boost::function<bool()> confirm = dialogs.back().m_OnConfirm;
        return confirm();
    }

    int current = DuelnetQueryMachine::kRecommendsScreen;
    std::vector<int> screens;
    std::vector<bool> pendings;
    std::vector<DuelnetDialog> dialogs;
    bool connecting = false;
    bool lastDeferred = false;
    int connectingOpened = 0;
    int postRace = 0;
    int timeboardStarted = 0;
};

class DuelnetQueryTest : public ::testing::Test {
public:
    DuelnetQueryTest() : m_DataHome(TestDataHome()), m_Comparison(m_Server, kLiveSession) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_Server.IsListening());
        // A table's rows run SetUp again: everything starts afresh.
        m_Screen = FakeScreen();
        m_Reachable = true;
        m_Saves = 0;
        m_ProgressionUpdates = 0;
        m_ReturnScreen = kMainMenuScreen;
        m_Locale = 0;
        m_Analytics.clear();
        {
            std::lock_guard<std::mutex> hold(m_ScriptLock);
            m_Commands.clear();
            m_Scripted.clear();
            m_Held.clear();
        }
        m_Server.SetHandler([this](const support::LoggedRequest& request, support::HttpsReply& reply) {
            const std::string command = CommandOf(request);
            {
                std::lock_guard<std::mutex> hold(m_ScriptLock);
                m_Commands.push_back(command);
            }
            // A held command waits (at most 5 s, within the transfer's own
            // time-out) for the test to let it go.
            for (int i = 0; i < 5000 && command == Held() && !m_Released.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            {
                std::lock_guard<std::mutex> hold(m_ScriptLock);
                const auto scripted = m_Scripted.find(command);
                if (scripted != m_Scripted.end()) {
                    reply = scripted->second;
                    return true;
                }
            }
            return m_Account.Handle(request, reply);
        });
        Corvid::SetServiceAddresses(Wide(m_Server.BaseAddress() + "wal/"), Wide(m_Server.BaseAddress() + "p/"),
                                    L"zarn-test");
        general::http::duelnet::Duelnet::SetServiceAddress(Wide(m_Server.BaseAddress()));
        general::http::duelnet::Duelnet::SetLocale(L"en");
        Account().ErasePersistentData();
        Account().SetFriendCount(0);
        m_StatsSave = boost::make_shared<qx::serialization::Database>();
        m_Duelnet.LoadEventStats(m_StatsSave);
        m_Progression.reset(new zarn::gamedata::ProgressionManager(nullptr, &m_Save));
        DuelnetQueryMachine::SetRecommendsQueryCacheTimer(DuelnetQueryMachine::kInitialRecommendsCacheTimer);
        MakeMachine();
    }

    void TearDown() override
    {
        Release();
        DropMachine();
        Account().ErasePersistentData();
        Account().SetFriendCount(0);
        Corvid::SetServiceAddresses(qx::String(), qx::String(), qx::String());
        general::http::duelnet::Duelnet::SetServiceAddress(qx::String());
    }

    DuelnetQueryMachine::Services MakeServices()
    {
        DuelnetQueryMachine::Services s;
        s.duelnet = &m_Duelnet;
        s.progression = m_Progression.get();
        s.queryTimeout = 30.0f;
        s.recommendsCacheRefreshTime = 60.0f;
        s.isReachable = [this] { return m_Reachable; };
        s.isSessionCheated = [this] { return m_Cheated; };
        // As the game's save: the account record with it (the token into
        // the credential store).
        s.save = [this] {
            ++m_Saves;
            Account().SavePersistentData(m_AccountSave);
            return true;
        };
        s.updateProgression = [this] { ++m_ProgressionUpdates; };
        s.logAnalytics = [this](int32_t code, int32_t key, const qx::String& value) {
            m_Analytics.push_back(std::to_string(code) + " " + std::to_string(key) + " " + Narrow(value));
        };
        s.useKPH = [] { return true; };
        s.returnScreen = [this] { return m_ReturnScreen; };
        s.locale = [this] { return m_Locale; };
        return s;
    }

    void MakeMachine() { m_Machine.reset(new DuelnetQueryMachine(m_Screen, MakeServices())); }

    // Lets the machine go and waits (bounded) for the queries it held.
    void DropMachine()
    {
        std::vector<std::shared_ptr<general::http::HTTPQuery>> held;
        if (m_Machine) {
            for (int s = 1; s < zarn::ui::kDuelnetQueryStateCount; ++s)
                if (const auto q = m_Machine->GetQuery(static_cast<DuelnetQueryState>(s)))
                    held.push_back(q);
        }
        m_Machine.reset();
        for (const auto& q : held)
            EXPECT_TRUE(q->WaitForRunEnd(20.0f));
    }

    static Corvid& Account() { return *Corvid::GetInstance(); }

    // Polls the running query once per frame while the connecting dialog
    // is shown, feeding `step` seconds a frame, for at most `frames` frames
    // and 20 s of real time; true when the dialog closed.
    bool Poll(float step = 0.0f, int frames = 100000)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames && m_Screen.connecting; ++i) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20))
                break;
            m_Machine->Update(step);
            if (m_Machine->OnUpdateCurrentQuery())
                m_Screen.connecting = false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !m_Screen.connecting;
    }

    // Polls until the machine leaves `state` (or the dialog closes).
    bool PollWhileIn(DuelnetQueryState state)
    {
        const auto start = std::chrono::steady_clock::now();
        while (m_Screen.connecting && m_Machine->GetQueryState() == state) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20))
                return false;
            if (m_Machine->OnUpdateCurrentQuery())
                m_Screen.connecting = false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Waits (bounded) until the server has seen `count` commands.
    bool WaitForCommands(std::size_t count)
    {
        for (int i = 0; i < 20000 && Commands().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Commands().size() >= count;
    }

    std::vector<std::string> Commands() const
    {
        std::lock_guard<std::mutex> hold(m_ScriptLock);
        return m_Commands;
    }
    void ClearCommands()
    {
        std::lock_guard<std::mutex> hold(m_ScriptLock);
        m_Commands.clear();
    }
    void Script(const std::string& command, const support::HttpsReply& reply)
    {
        std::lock_guard<std::mutex> hold(m_ScriptLock);
        m_Scripted[command] = reply;
    }
    // The command's answer waits until Release.
    void Hold(const std::string& command)
    {
        std::lock_guard<std::mutex> hold(m_ScriptLock);
        m_Held = command;
        m_Released.store(false);
    }
    void Release() { m_Released.store(true); }
    std::string Held() const
    {
        std::lock_guard<std::mutex> hold(m_ScriptLock);
        return m_Held;
    }
    void Unscript(const std::string& command)
    {
        std::lock_guard<std::mutex> hold(m_ScriptLock);
        m_Scripted.erase(command);
    }

    // The device tied to the user's persona (a login of an earlier run):
    // token and persona id stored, no session.
    void TieDevice(const std::string& token, int64_t personaID, const std::string& name)
    {
        Account().SetSessionDetails(
            boost::make_shared<general::http::corvid::SessionDetails>(Wide(token), L"OLD", L"x", 1, 2));
        Account().SetPersonaDetails(boost::make_shared<general::http::corvid::PersonaDetails>(Wide(name), personaID));
        Account().ResetCurrentSession();
    }
    // Logged in on session "K" with the persona, as a login chain leaves it.
    void LogIn(const std::string& email, int64_t personaID, const std::string& name)
    {
        m_Account.AddSession(kLiveSession, email, personaID);
        Account().SetSessionDetails(
            boost::make_shared<general::http::corvid::SessionDetails>(L"TOKEN", Wide(kLiveSession), Wide(email), 1, 2));
        Account().SetPersonaDetails(boost::make_shared<general::http::corvid::PersonaDetails>(Wide(name), personaID));
        Account().OnCorvidQuerySuccessful();
    }
    // Event results waiting to be reported: the first `count` events.
    void WaitingResults(int count)
    {
        for (int i = 0; i < count; ++i) {
            const auto details = m_Duelnet.GetEventDetailsFromDatabase(
                general::http::duelnet::DuelnetUtilities::GetEventIDFromIndex(i));
            ASSERT_TRUE(details);
            details->m_Uploaded = false;
            details->m_Attempts = 3;
            details->m_RaceValue = 1000 + i;
        }
    }
    int Count(const std::string& analytics) const
    {
        int n = 0;
        for (const std::string& line : m_Analytics)
            n += line == analytics ? 1 : 0;
        return n;
    }

    std::string m_DataHome;
    webtest::WebTestRig m_Web;
    // What the server's threads use goes after the server.
    mutable std::mutex m_ScriptLock;
    std::vector<std::string> m_Commands;
    std::map<std::string, support::HttpsReply> m_Scripted;
    std::string m_Held;
    std::atomic<bool> m_Released{false};
    support::AccountRoutes m_Account;
    support::LoopbackHttpsServer m_Server;
    support::ComparisonRoutes m_Comparison;

    qx::serialization::Database m_Save;
    boost::shared_ptr<qx::serialization::Database> m_StatsSave;
    boost::shared_ptr<qx::serialization::Database> m_AccountSave = boost::make_shared<qx::serialization::Database>();
    general::http::duelnet::Duelnet m_Duelnet;
    std::unique_ptr<zarn::gamedata::ProgressionManager> m_Progression;
    bool m_Reachable = true;
    bool m_Cheated = false;
    int m_Saves = 0;
    int m_ProgressionUpdates = 0;
    int m_ReturnScreen = kMainMenuScreen;
    int m_Locale = 0;
    std::vector<std::string> m_Analytics;
    FakeScreen m_Screen;
    std::unique_ptr<DuelnetQueryMachine> m_Machine;
};

}  // namespace duelnettest
