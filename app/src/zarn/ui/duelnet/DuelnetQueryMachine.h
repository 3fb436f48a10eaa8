#pragma once
// The friends-comparison screens' web queries: one chain of queries at a
// time, each on a thread of its own, behind a connecting dialog that polls
// the running query once per frame. A chain starts for a sub-screen
// (GenerateQuery) or from a button; each success applies the query's result
// and enters the next state; a failure shows the error dialog chosen by the
// error; the player's cancel and the time-out (when the network is gone)
// stop the running query. The login, registration, persona and sign-out
// handlers of the login screens live here too (DuelnetQueryMachineAccount).
//
// The machine draws nothing and moves no screen itself: it tells its screen
// (IDuelnetQueryScreen) to open a dialog, to open the connecting dialog, to
// go to a sub-screen or to continue the post-race flow. What it needs of
// the game comes in Services, so that it runs against a test server.
//
// The time-out runs on the clock the screen feeds (Update with each frame's
// step); nothing here reads a wall clock.
//
// Threads: everything on the game thread; the queries run on their own
// threads and are read only once they report success or failure. A cancel
// asks the running query to stop and lets it go without waiting for its
// thread (the query keeps itself alive until its thread ends); a query
// started while a cancelled one is still winding down first waits for it
// (bounded, about 0.1 s), since only one transfer may run at a time.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "general/http/HTTPQuery.h"
#include "general/http/HTTPRequestError.h"
#include "general/http/corvid/FriendDetails.h"
#include "general/http/corvid/PersonaDetails.h"
#include "general/http/duelnet/DriverDetails.h"
#include "general/http/duelnet/DuelnetIDs.h"
#include "general/http/duelnet/EventDetails.h"
#include "general/http/duelnet/StoryDetails.h"
#include "general/http/duelnet/TimeboardDetails.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "zarn/ui/duelnet/DuelnetQueryState.h"

namespace general {
namespace http {
namespace corvid {
class Corvid;
}
namespace duelnet {
class Duelnet;
}
}  // namespace http
}  // namespace general

namespace qx {
class IView;
class IViewWebView;
}  // namespace qx

namespace zarn {
namespace gamedata {
class ProgressionManager;
}

namespace ui {

// A dialog the machine asks its screen to open: the string-table id of its
// text, whose first "{0}" the screen replaces by the argument when there is
// one; a confirm callback (none: a dialog that only closes) and, for a
// question, a decline callback. Callbacks return true when handled.
struct DuelnetDialog {
    qx::String m_TextID;
    bool m_HasArgument = false;
    qx::String m_Argument;
    boost::function<bool()> m_OnConfirm;
    boost::function<bool()> m_OnDecline;
    // Expires with the machine that opened the dialog: a dialog that
    // outlives it runs nothing.
    std::weak_ptr<const int> m_Owner;
};

// What the machine asks of the screen that owns it.
class IDuelnetQueryScreen {
public:
    virtual ~IDuelnetQueryScreen() = default;
    // The sub-screen shown (62 to 68).
    virtual int GetCurrentScreen() const = 0;
    // Go to a screen: a sub-screen of the service or any other screen.
    // Pending: at the next screen update (a query's dialog may be going).
    virtual void TransitionToScreen(int screen, bool pending) = 0;
    // Open the connecting dialog ("UI_CONNECT_DUELNET", a cancel button):
    // now, or at the next screen update when deferred. While it is shown
    // it calls OnUpdateCurrentQuery once per frame and closes when that
    // returns true; its cancel calls OnCancelQuery.
    virtual void OpenConnectingDialog(bool deferred) = 0;
    virtual void OpenDialog(const DuelnetDialog& dialog) = 0;
    // After a race: leave the service for what the progress calls for.
    virtual void ContinuePostRace() = 0;
    // A wall query started in the background: show that it runs.
    virtual void OnTimeboardQueryStarted() {}
};

class DuelnetQueryMachine {
public:
    static constexpr int kLoginScreen = 62;
    static constexpr int kPersonaScreen = 63;
    static constexpr int kRecommendsScreen = 64;
    static constexpr int kTimeboardScreen = 65;
    static constexpr int kFriendsScreen = 66;
    static constexpr int kAddFriendScreen = 67;
    static constexpr int kResultsScreen = 68;

    // The one-time bonus per career, and the analytics codes.
    static constexpr uint32_t kBonusCareerPoints = 100000;
    static constexpr int32_t kLoginEventCode = 1392;
    static constexpr int32_t kLogoutEventCode = 1393;
    static constexpr int32_t kEventKey = 15;
    static constexpr float kInitialRecommendsCacheTimer = 9999.0f;

    // What the machine needs of the game. Left empty: the account and
    // comparison singletons, the tuning table's two times, the platform's
    // reachability test, the service module's analytics and web view;
    // without a progression no bonus, without a save nothing is written,
    // without a return screen 0, kilometres and language 0.
    struct Services {
        general::http::corvid::Corvid* corvid = nullptr;
        general::http::duelnet::Duelnet* duelnet = nullptr;
        gamedata::ProgressionManager* progression = nullptr;
        float queryTimeout = -1.0f;               // seconds; < 0: the tuning table's
        float recommendsCacheRefreshTime = -1.0f;  // seconds; < 0: the tuning table's
        boost::function<bool()> isReachable;
        // A cheat ran in this session (empty: the cheats' own mark): no
        // game report and no points are uploaded.
        boost::function<bool()> isSessionCheated;
        // The account's state as the screen sees it (empty: the account
        // singleton's IsLoggedIn and IsTiedToAccount).
        boost::function<bool()> isLoggedIn;
        boost::function<bool()> isTiedToAccount;
        // Writes the save database; false when it did not.
        boost::function<bool()> save;
        // The progression re-evaluated after a persona login.
        boost::function<void()> updateProgression;
        boost::function<void(int32_t code, int32_t key, const qx::String& value)> logAnalytics;
        boost::function<bool()> useKPH;
        // The screen that opened the service (0: none).
        boost::function<int()> returnScreen;
        // The chosen language (LocaleUtilities::Locale).
        boost::function<int()> locale;
        // The title id of the rank a career's points reach (career 1 cop,
        // 2 racer); empty without one.
        boost::function<qx::String(int career, int32_t points)> rankTitle;
        boost::function<boost::shared_ptr<qx::IViewWebView>()> createWebView;
        boost::function<bool(const boost::shared_ptr<qx::IView>& view)> pushView;
    };
    // The game's services, asked for by each machine made without its own.
    using ServicesProvider = boost::function<Services()>;
    static void SetServicesProvider(const ServicesProvider& provider);
    // The provider's services (the defaults without one).
    static Services GetProvidedServices();

    // The screen must outlive the machine.
    explicit DuelnetQueryMachine(IDuelnetQueryScreen& screen);
    DuelnetQueryMachine(IDuelnetQueryScreen& screen, const Services& services);
    // Lets every running query go (asked to stop, not waited for).
    ~DuelnetQueryMachine();
    DuelnetQueryMachine(const DuelnetQueryMachine&) = delete;
    DuelnetQueryMachine& operator=(const DuelnetQueryMachine&) = delete;

    // ---------------------------------------------------------- the chains
    // Starts the chain the sub-screen needs (deferred: the connecting
    // dialog opens at the next screen update). False only when logged in
    // and the screen is not one of 62 to 68.
    bool GenerateQuery(int screen, bool deferred);
    // Makes the state current; from QueryNone a chain begins: the
    // connecting dialog is opened and the time-out armed.
    void TransitionToQueryState(DuelnetQueryState state, bool deferred);
    // Builds the state's query into its slot and starts it. False for
    // QueryNone and when there is nothing to send.
    bool InitializeQuery(DuelnetQueryState state);
    // The connecting dialog's per-frame poll; true closes the dialog.
    bool OnUpdateCurrentQuery();
    // The connecting dialog's cancel: the running query is stopped and the
    // screen left (to the return screen, or 62 when there is none).
    bool OnCancelQuery();
    // The error dialog of a code; its confirm is `confirm` when given, else
    // OnHTTPQueryError.
    void DisplayErrorDialog(general::http::HTTPRequestError::HTTPRequestError code,
                            const boost::function<bool()>* confirm);
    // The network is gone: the chain is cancelled and "UI_NO_INTERNET"
    // shown; its OK leaves the screen as a cancel does.
    void DisplayTimeOutDialog();
    bool OnHTTPQueryError();
    bool OnSilentLoginQueryError();
    bool OnDummyDecline() { return true; }
    bool OnFriendRequestSent();
    // The first persona login of a save: 100000 points per career.
    void AwardBountyReward();
    // A wall query without dialog, for the selectors: nothing unless the
    // event differs from the last asked (or forced), nothing while one
    // runs. cop: the wall's side.
    void InitializeTimeboardQuery(general::http::duelnet::DuelnetEventID eventID, bool cop, bool force);
    // The background wall query's outcome, once: kPending while it runs
    // (or none runs); on success the wall is taken (GetTimeboardDetails).
    enum class BackgroundResult { kNone, kPending, kSucceeded, kFailed };
    BackgroundResult PollTimeboardQuery();

    // Each frame: the time-out counts down by the step (seconds).
    void Update(float seconds);
    // Each frame of the game, whether or not a screen exists: the time
    // since the recommendations feed was last rebuilt.
    static void UpdateRecommendsQueryCacheTimer(const qx::Timestep& step);
    static float GetRecommendsQueryCacheTimer();
    static void SetRecommendsQueryCacheTimer(float seconds);

    // ------------------------------------------- login, personas, sign-out
    // The last texts of the four fields (the screen routes each field's
    // text event here).
    void SetEmail(const qx::String& text) { m_Email = text; }
    void SetPassword(const qx::String& text);
    void SetPersonaName(const qx::String& text) { m_PersonaName = text; }
    void SetSearchName(const qx::String& text) { m_SearchName = text; }
    const qx::String& GetEmail() const { return m_Email; }
    const qx::String& GetPersonaName() const { return m_PersonaName; }
    const qx::String& GetSearchName() const { return m_SearchName; }
    bool HasPassword() const { return !m_Password.empty(); }
    // Overwrites and empties the password (leaving the login screen).
    void ClearPassword();

    // The e-mail rules of the login screen.
    static bool IsEmailAccepted(const qx::String& email);
    // Same length, and equal characters with those up to 255 folded to
    // lower case.
    static bool IsSameName(const qx::String& a, const qx::String& b);

    // Login (62): the login chain, or "UI_INVALID_LOGIN".
    bool OnLoginPressed();
    // The account provider's sign-up and password pages in a web view.
    bool OnRegisterPressed();
    bool OnForgotPasswordPressed();
    // The web page opened last; the screen drops it when it fails to load.
    const boost::shared_ptr<qx::IViewWebView>& GetWebView() const { return m_WebView; }
    void DropWebView() { m_WebView.reset(); }
    // OK on 63: create the persona, or "UI_NO_PERSONA_ENTERED".
    bool OnCreatePersonaPressed();
    // OK on 67: search and request, or the dialog that says why not.
    bool OnAddFriendPressed();
    // Quit on 64: the question "UI_SIGN_OUT".
    bool OnSignOutPressed();
    // Its confirm: the stored account, the comparison statistics and the
    // cached results go; the save is written; the login screen follows.
    bool OnDuelnetSignOut();

    // ------------------------------------------------------------- state
    DuelnetQueryState GetQueryState() const { return m_QueryState; }
    DuelnetQueryResultState GetQueryResult(DuelnetQueryState state) const;
    void SetQueryResult(DuelnetQueryState state, DuelnetQueryResultState result);
    void ResetAllQueryResults();
    int GetTargetScreen() const { return m_TargetScreen; }
    void SetTargetScreen(int screen) { m_TargetScreen = screen; }
    float GetQueryTimer() const { return m_QueryTimer; }
    void SetQueryTimer(float seconds) { m_QueryTimer = seconds; }
    // Expires when the machine goes (for dialogs that may outlive it).
    std::weak_ptr<const int> GetLifeToken() const { return m_Alive; }
    // The query in a state's slot (the two friend-list states share one).
    std::shared_ptr<general::http::HTTPQuery> GetQuery(DuelnetQueryState state) const;

    using Friends = std::vector<boost::shared_ptr<general::http::corvid::FriendDetails>>;
    const Friends& GetFriends() const { return m_Friends; }
    const Friends& GetFriendListEntries() const { return m_FriendListEntries; }
    const Friends& GetRequestsToPurge() const { return m_RequestsToPurge; }
    const boost::shared_ptr<general::http::corvid::PersonaDetails>& GetFoundPersona() const { return m_FoundPersona; }
    void SetFoundPersona(const boost::shared_ptr<general::http::corvid::PersonaDetails>& persona)
    {
        m_FoundPersona = persona;
    }
    void SetSelectedRequest(const boost::shared_ptr<general::http::corvid::FriendDetails>& entry)
    {
        m_SelectedRequest = entry;
    }
    void AddRequestToPurge(const boost::shared_ptr<general::http::corvid::FriendDetails>& entry)
    {
        m_RequestsToPurge.push_back(entry);
    }
    void SetPendingFriendsQuery(DuelnetQueryState state) { m_PendingFriendsQuery = state; }
    DuelnetQueryState GetPendingFriendsQuery() const { return m_PendingFriendsQuery; }
    const boost::shared_ptr<general::http::corvid::FriendDetails>& GetSelectedRequest() const
    {
        return m_SelectedRequest;
    }
    const std::vector<boost::shared_ptr<general::http::duelnet::StoryDetails>>& GetStories() const
    {
        return m_Stories;
    }
    const boost::shared_ptr<general::http::duelnet::TimeboardDetails>& GetTimeboardDetails() const
    {
        return m_TimeboardDetails;
    }
    // The wall shown without a query (a story's).
    void SetTimeboardDetails(const boost::shared_ptr<general::http::duelnet::TimeboardDetails>& details)
    {
        m_TimeboardDetails = details;
    }
    void SetTimeboardRequest(general::http::duelnet::DuelnetEventID eventID, bool cop)
    {
        m_TimeboardEventID = eventID;
        m_TimeboardCop = cop;
    }
    general::http::duelnet::DuelnetEventID GetTimeboardEventID() const { return m_TimeboardEventID; }
    bool IsTimeboardQueryRunning() const { return m_TimeboardQueryRunning; }
    bool IsRewardJustAwarded() const { return m_RewardJustAwarded; }
    void ClearRewardJustAwarded() { m_RewardJustAwarded = false; }
    // The comparison data of the friends merged into the rows by name.
    void AddDuelnetFriendsDataToFriendsList(
        const std::vector<boost::shared_ptr<general::http::duelnet::DriverDetails>>& drivers);

private:
    struct Slot;
    general::http::corvid::Corvid& InternalCorvid() const;
    general::http::duelnet::Duelnet& InternalDuelnet() const;
    float InternalQueryTimeout() const;
    float InternalRefreshTime() const;
    bool InternalUseKPH() const;
    bool InternalIsLoggedIn() const;
    bool InternalIsTied() const;
    int InternalReturnScreen() const;
    void InternalLog(int32_t code, const qx::String& value) const;
    void InternalSave() const;
    // The slot index of a state (the two friend-list states share one).
    static int InternalSlotOf(DuelnetQueryState state);
    std::shared_ptr<general::http::HTTPQuery>& InternalSlot(DuelnetQueryState state);
    void InternalReleaseSlot(DuelnetQueryState state);
    // Stops a query without waiting; kept until its thread has ended.
    void InternalLetGo(const std::shared_ptr<general::http::HTTPQuery>& query);
    void InternalWaitForLetGo();
    bool InternalStart(DuelnetQueryState state, const std::shared_ptr<general::http::HTTPQuery>& query);
    // Build and enter (the result of InitializeQuery is not looked at).
    void InternalEnter(DuelnetQueryState state, bool deferred);
    // The profile upload on the way to screen; a cheated session goes on
    // as if it had been sent.
    void InternalEnterSyncProfile(int screen, bool deferred);
    bool InternalIsSessionCheated() const;
    bool InternalChooseReport();
    // Success of the current state; true closes the dialog.
    bool InternalOnSuccess(DuelnetQueryState state);
    bool InternalOnFailure(DuelnetQueryState state, general::http::HTTPRequestError::HTTPRequestError code);
    // The chain ends on a screen; true.
    bool InternalEndOn(int screen);
    // A chain state without a query (nothing was started): the chain ends.
    bool InternalEndWithoutQuery();
    // Leaves as a cancel does (by the current screen).
    void InternalLeaveAfterCancel();
    void InternalStopCurrent();
    bool InternalOpenPage(const qx::String& address, const char* what);
    void InternalDialog(const qx::String& textID, const boost::function<bool()>& confirm);
    void InternalOpenDialog(DuelnetDialog dialog);

    IDuelnetQueryScreen& m_Screen;
    Services m_Services;

    DuelnetQueryState m_QueryState = QueryNone;
    std::map<DuelnetQueryState, DuelnetQueryResultState> m_QueryResults;
    std::vector<std::shared_ptr<general::http::HTTPQuery>> m_Slots;
    std::vector<std::shared_ptr<general::http::HTTPQuery>> m_LetGo;
    int m_TargetScreen = 0;
    float m_QueryTimer = 0.0f;

    qx::String m_Email;
    qx::String m_Password;
    qx::String m_PersonaName;
    qx::String m_SearchName;

    Friends m_Friends;
    Friends m_FriendListEntries;
    Friends m_RequestsToPurge;
    boost::shared_ptr<general::http::corvid::PersonaDetails> m_FoundPersona;
    boost::shared_ptr<general::http::corvid::FriendDetails> m_SelectedRequest;
    DuelnetQueryState m_PendingFriendsQuery = QueryNone;
    std::vector<boost::shared_ptr<general::http::duelnet::StoryDetails>> m_Stories;
    boost::shared_ptr<general::http::duelnet::TimeboardDetails> m_TimeboardDetails;
    general::http::duelnet::DuelnetEventID m_TimeboardEventID{};
    bool m_TimeboardCop = false;
    bool m_TimeboardQueryRunning = false;
    boost::shared_ptr<general::http::duelnet::EventDetails> m_ReportEvent;
    bool m_RewardJustAwarded = false;
    boost::shared_ptr<qx::IViewWebView> m_WebView;

    std::shared_ptr<const int> m_Alive = std::make_shared<const int>(0);

    static float s_RecommendsQueryCacheTimer;
};

}  // namespace ui
}  // namespace zarn
