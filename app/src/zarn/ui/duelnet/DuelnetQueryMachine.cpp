/*
 * Runs the online service's requests as chains of one query at a time for a screen that shows a
 * connecting dialog. GenerateQuery picks the first state for a wanted screen, InitializeQuery
 * starts that state's query in its slot, and TransitionToQueryState makes it current.
 * OnUpdateCurrentQuery has to be polled until it returns true, with Update counting down the
 * timeout; success stores the answer and enters the next state, failure opens a dialog and ends
 * the chain. m_TargetScreen carries the wanted screen across a login. A timeboard can also be
 * fetched beside the chain, using the same slot as QueryTimeboard.
 */
#include "zarn/ui/duelnet/DuelnetQueryMachine.h"

#include <algorithm>
#include <limits>

#include <boost/bind/bind.hpp>

#include "general/http/corvid/CorvidAccountQueries.h"
#include "general/http/corvid/Corvid.h"
#include "general/http/duelnet/Duelnet.h"
#include "general/http/duelnet/DuelnetQueryFriendList.h"
#include "general/http/duelnet/DuelnetQueryRecommends.h"
#include "general/http/duelnet/DuelnetQueryRefreshRecommends.h"
#include "general/http/duelnet/DuelnetQuerySyncFriends.h"
#include "general/http/duelnet/DuelnetQuerySyncProfile.h"
#include "general/http/duelnet/DuelnetQueryTimeboard.h"
#include "general/http/duelnet/DuelnetUtilities.h"
#include "multiplayer/wifi/Interface.h"
#include "qx/log/LogBuffer.h"
#include "qx/pelio/PELIO.h"
#include "zarn/debug/Cheats.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/gamedata/ProgressionManager.h"

namespace zarn {
namespace ui {

using general::http::HTTPQuery;
using general::http::HTTPRequestError::HTTPRequestError;
namespace corvid = general::http::corvid;
namespace duelnet = general::http::duelnet;
namespace error = general::http::HTTPRequestError;

qx::log::LogBuffer g_DuelnetQueryLog("UI/DuelnetQuery", &qx::log::info, true, false);

namespace {

DuelnetQueryMachine::ServicesProvider& Provider()
{
    // A function-local static is built on first use, so the provider can be set even from another
    // file's static initialisation.
    static DuelnetQueryMachine::ServicesProvider provider;
    return provider;
}

constexpr int kSlotCount = kDuelnetQueryStateCount;

bool IsServiceScreen(int screen)
{
    // Tests a range, so it relies on the service's screens being numbered together, with the login
    // screen first and the results screen last.
    return screen >= DuelnetQueryMachine::kLoginScreen && screen <= DuelnetQueryMachine::kResultsScreen;
}

template <class T>
std::shared_ptr<T> As(const std::shared_ptr<HTTPQuery>& query)
{
    // Gives null for a null query as well as for one of another type, so it doubles as a type test
    // where passwords are wiped.
    return std::dynamic_pointer_cast<T>(query);
}

void Wipe(qx::String& text)
{
    // The characters have to be overwritten before the clear: afterwards the range is empty and
    // the fill would touch nothing. Copies of the text held elsewhere are not affected.
    std::fill(text.begin(), text.end(), L'\0');
    text.clear();
}

qx::String NameOf(const boost::shared_ptr<corvid::FriendDetails>& entry)
{
    // A null entry, or one without persona details, gives an empty name, so the searches by name
    // need no null checks of their own.
    return entry && entry->m_PersonaDetails ? entry->m_PersonaDetails->m_DisplayName : qx::String();
}

bool HasEntryNamed(const DuelnetQueryMachine::Friends& list, const qx::String& name)
{
    return std::any_of(list.begin(), list.end(),
                       [&name](const boost::shared_ptr<corvid::FriendDetails>& e) { return NameOf(e) == name; });
}

uint32_t WithBonus(uint32_t points)
{
    // The distance to the maximum is found by subtraction, which cannot wrap, whereas adding first
    // could. With points 5 below the maximum the room is 5, so a larger bonus gives the maximum
    // instead of wrapping round to a small number.
    const uint32_t room = std::numeric_limits<uint32_t>::max() - points;
    return room < DuelnetQueryMachine::kBonusCareerPoints ? std::numeric_limits<uint32_t>::max()
                                                          : points + DuelnetQueryMachine::kBonusCareerPoints;
}

}  // namespace

const char* GetDuelnetQueryStateName(DuelnetQueryState state)
{
    // Indexed by the value of the state, so the order has to follow the enum. A state added to the
    // enum but not here would leave a null pointer at the end of the table.
    static const char* const kNames[kDuelnetQueryStateCount] = {
        "QueryNone",          "QuerySilentLogin",     "QueryLogin",          "QueryListPersonas",
        "QueryLoginPersona",  "QueryCreatePersona",   "QueryRefreshRecommends", "QueryRecommends",
        "QuerySubmitGameReport", "QueryTimeboard",    "QueryListFriends",    "QueryListFriendsAfterLogin",
        "QueryReceiveFriendRequests", "QuerySearchPersona", "QuerySendFriendRequest", "QueryAddFriend",
        "QueryRemoveFriend",  "QueryPurgeFriendRequest", "QuerySyncFriends",  "QuerySyncProfile",
        "QueryFriendList",
    };
    const int index = static_cast<int>(state);
    return index >= 0 && index < kDuelnetQueryStateCount ? kNames[index] : "?";
}

float DuelnetQueryMachine::s_RecommendsQueryCacheTimer = DuelnetQueryMachine::kInitialRecommendsCacheTimer;

void DuelnetQueryMachine::SetServicesProvider(const ServicesProvider& provider)
{
    // The provider is asked when a machine is constructed, so a new one reaches only the machines
    // made afterwards.
    Provider() = provider;
}

DuelnetQueryMachine::Services DuelnetQueryMachine::GetProvidedServices()
{
    // Without a provider the machine gets default services; whatever is unset there is replaced by
    // the fallbacks of the accessors below.
    return Provider() ? Provider()() : Services();
}

DuelnetQueryMachine::DuelnetQueryMachine(IDuelnetQueryScreen& screen)
    : DuelnetQueryMachine(screen, GetProvidedServices())
{
}

DuelnetQueryMachine::DuelnetQueryMachine(IDuelnetQueryScreen& screen, const Services& services)
    : m_Screen(screen), m_Services(services), m_Slots(kSlotCount)
{
    // Gives each state an entry from the start, because ResetAllQueryResults walks the existing
    // entries only.
    for (int i = 0; i < kDuelnetQueryStateCount; ++i)
        m_QueryResults[static_cast<DuelnetQueryState>(i)] = ResultNone;
}

DuelnetQueryMachine::~DuelnetQueryMachine()
{
    for (std::shared_ptr<HTTPQuery>& query : m_Slots) {
        // A finished query needs no cancel; a pending one is asked to stop before the slot drops
        // its reference.
        if (query && query->GetResult() == HTTPQuery::kPending)
            query->RequestCancel();
        if (const auto login = As<corvid::CorvidQueryLogin>(query))
            Wipe(login->m_Password);
        query.reset();
    }
    m_LetGo.clear();
    Wipe(m_Password);
}

// ------------------------------------------------------------ services

corvid::Corvid& DuelnetQueryMachine::InternalCorvid() const
{
    // A service handed to the constructor wins, and the singleton is not touched then.
    // InternalDuelnet follows the same rule.
    return m_Services.corvid ? *m_Services.corvid : *corvid::Corvid::GetInstance();
}

duelnet::Duelnet& DuelnetQueryMachine::InternalDuelnet() const
{
    return m_Services.duelnet ? *m_Services.duelnet : *duelnet::Duelnet::GetInstance();
}

float DuelnetQueryMachine::InternalQueryTimeout() const
{
    // A negative value means that none was given, so a timeout of 0 is a real setting and is not
    // replaced by the tweak. The refresh time below is read the same way.
    return m_Services.queryTimeout >= 0.0f ? m_Services.queryTimeout
                                           : debug::Tweaks::GetInstance()->m_DuelnetQueryTimeout;
}

float DuelnetQueryMachine::InternalRefreshTime() const
{
    return m_Services.recommendsCacheRefreshTime >= 0.0f
               ? m_Services.recommendsCacheRefreshTime
               : debug::Tweaks::GetInstance()->m_DuelnetRecommendsCacheRefreshTime;
}

bool DuelnetQueryMachine::InternalUseKPH() const
{
    return m_Services.useKPH ? m_Services.useKPH() : true;
}

bool DuelnetQueryMachine::InternalIsLoggedIn() const
{
    return m_Services.isLoggedIn ? m_Services.isLoggedIn() : InternalCorvid().IsLoggedIn();
}

bool DuelnetQueryMachine::InternalIsTied() const
{
    return m_Services.isTiedToAccount ? m_Services.isTiedToAccount() : InternalCorvid().IsTiedToAccount();
}

int DuelnetQueryMachine::InternalReturnScreen() const
{
    // 0 means that there is no screen to return to; both callers then use the login screen.
    return m_Services.returnScreen ? m_Services.returnScreen() : 0;
}

void DuelnetQueryMachine::InternalLog(int32_t code, const qx::String& value) const
{
    if (m_Services.logAnalytics)
        m_Services.logAnalytics(code, kEventKey, value);
    else
        qx::pelio::PELIO::GetPELIO().LogOrvoServer(code, kEventKey, value);
}

void DuelnetQueryMachine::InternalSave() const
{
    // A missing save callback is passed over silently; one that returns false is logged. The chain
    // goes on in either case.
    if (m_Services.save && !m_Services.save())
        QX_LOG(g_DuelnetQueryLog) << "DuelnetQueryMachine: the save database was not written\n";
}

// --------------------------------------------------------------- slots

int DuelnetQueryMachine::InternalSlotOf(DuelnetQueryState state)
{
    // The two friend list states run the same query and differ only in what follows it, so they
    // share a slot. QueryNone and values out of range map to slot 0, which never holds a query and
    // which GetQuery reports as null.
    const int index = state == QueryListFriendsAfterLogin ? static_cast<int>(QueryListFriends) : static_cast<int>(state);
    return index > 0 && index < kSlotCount ? index : 0;
}

std::shared_ptr<HTTPQuery>& DuelnetQueryMachine::InternalSlot(DuelnetQueryState state)
{
    return m_Slots[InternalSlotOf(state)];
}

std::shared_ptr<HTTPQuery> DuelnetQueryMachine::GetQuery(DuelnetQueryState state) const
{
    const int index = InternalSlotOf(state);
    return index > 0 ? m_Slots[index] : std::shared_ptr<HTTPQuery>();
}

// Drops the machine's own reference only. A caller that holds the shared pointer can go on reading
// the answer, which is what InternalOnSuccess relies on.
void DuelnetQueryMachine::InternalReleaseSlot(DuelnetQueryState state)
{
    std::shared_ptr<HTTPQuery>& slot = InternalSlot(state);
    // The query's copy of the password goes with it.
    if (const auto login = As<corvid::CorvidQueryLogin>(slot)) {
        // A login that is still pending keeps its password, since the request may yet need it.
        if (login->GetResult() != HTTPQuery::kPending)
            Wipe(login->m_Password);
    }
    slot.reset();
}

// Parks a query that is no longer wanted instead of dropping it. The request to cancel does not
// wait, so the caller is not held up; the wait is made in InternalWaitForLetGo, just before the
// next query starts.
void DuelnetQueryMachine::InternalLetGo(const std::shared_ptr<HTTPQuery>& query)
{
    if (!query)
        return;
    query->RequestCancel();
    m_LetGo.push_back(query);
}

void DuelnetQueryMachine::InternalWaitForLetGo()
{
    for (const std::shared_ptr<HTTPQuery>& query : m_LetGo) {
        // Only one transfer at a time: one still winding down is waited for.
        if (query->GetState() == HTTPQuery::kRunning)
            query->Cancel();
        // Wiped after the wait, so that a login still running is not reading the password while it
        // is overwritten.
        if (const auto login = As<corvid::CorvidQueryLogin>(query))
            Wipe(login->m_Password);
    }
    m_LetGo.clear();
}

// Puts a query in the slot of its state and starts it. The order matters: queries let go earlier
// are waited for, the slot's old query is released, and only then does the new one take its place.
// The return value is true even when the start fails, because the caller must still enter the
// state for the poll to find the failure.
bool DuelnetQueryMachine::InternalStart(DuelnetQueryState state, const std::shared_ptr<HTTPQuery>& query)
{
    InternalWaitForLetGo();
    InternalReleaseSlot(state);
    InternalSlot(state) = query;
    // A query whose thread does not start ends as failed (code 1), which
    // the poll reports like any other failure.
    if (!query->Start())
        QX_LOG(g_DuelnetQueryLog) << "DuelnetQueryMachine: " << GetDuelnetQueryStateName(state)
                                  << " did not start\n";
    return true;
}

// -------------------------------------------------------------- chains

DuelnetQueryResultState DuelnetQueryMachine::GetQueryResult(DuelnetQueryState state) const
{
    const auto found = m_QueryResults.find(state);
    return found != m_QueryResults.end() ? found->second : ResultNone;
}

void DuelnetQueryMachine::SetQueryResult(DuelnetQueryState state, DuelnetQueryResultState result)
{
    m_QueryResults[state] = result;
}

void DuelnetQueryMachine::ResetAllQueryResults()
{
    for (auto& entry : m_QueryResults)
        entry.second = ResultNone;
}

// Starts the query, then makes its state current. The result of InitializeQuery is not looked at:
// when no query was made, the poll finds the slot empty and ends the chain through
// InternalEndWithoutQuery.
void DuelnetQueryMachine::InternalEnter(DuelnetQueryState state, bool deferred)
{
    InitializeQuery(state);
    TransitionToQueryState(state, deferred);
}

// Chooses the first query for a screen. The login and persona screens come before the session
// check, since their queries are what leads to a session. False is returned in one case, logged in
// and asked for a screen outside the service; otherwise the result is true, also when the player
// is sent to the login screen instead.
bool DuelnetQueryMachine::GenerateQuery(int screen, bool deferred)
{
    if (screen == kLoginScreen) {
        InternalEnter(QueryLogin, deferred);
        return true;
    }
    if (screen == kPersonaScreen) {
        InternalEnter(QueryCreatePersona, deferred);
        return true;
    }
    if (InternalIsLoggedIn()) {
        if (!IsServiceScreen(screen))
            return false;
        DuelnetQueryState state = QueryNone;
        switch (screen) {
        case kRecommendsScreen:
            // A refresh takes two queries, QueryRefreshRecommends and then QueryRecommends; before
            // the refresh time only the second runs. With a refresh time of 300 s, a timer at 299
            // just fetches the list, and one at 300 refreshes first.
            state = s_RecommendsQueryCacheTimer >= InternalRefreshTime() ? QueryRefreshRecommends : QueryRecommends;
            break;
        // Both screens send unsent event reports first. When there are none, InitializeQuery
        // returns false and the code after the switch chooses the step that would have followed.
        case kTimeboardScreen:
        case kResultsScreen:
            state = QuerySubmitGameReport;
            break;
        case kFriendsScreen:
            // The pending query is taken once: it is cleared as soon as it is read, so the next
            // request for this screen lists the friends again.
            state = m_PendingFriendsQuery != QueryNone ? m_PendingFriendsQuery : QueryListFriends;
            m_PendingFriendsQuery = QueryNone;
            break;
        case kAddFriendScreen:
            state = QuerySearchPersona;
            break;
        default:
            break;
        }
        if (InitializeQuery(state)) {
            TransitionToQueryState(state, deferred);
            return true;
        }
        // With no report to send, the results screen still uploads the profile before its
        // timeboard, while the timeboard screen asks for its data at once.
        if (screen == kResultsScreen)
            InternalEnterSyncProfile(screen, deferred);
        else if (screen == kTimeboardScreen)
            InternalEnter(QueryTimeboard, deferred);
        return true;
    }
    // Kept for the end of the login chain, where the profile sync hands it back to GenerateQuery.
    m_TargetScreen = screen;
    if (InternalIsTied()) {
        InternalEnter(QuerySilentLogin, deferred);
        return true;
    }
    // Asked from inside a chain (the session ran out): the chain ends here.
    if (m_QueryState != QueryNone) {
        InternalReleaseSlot(m_QueryState);
        TransitionToQueryState(QueryNone, false);
    }
    m_Screen.TransitionToScreen(kLoginScreen, true);
    return true;
}

// Makes a state current. The timer and the connecting dialog start only when the chain leaves
// QueryNone, so one dialog covers the whole chain and moving from one query to the next does not
// restart the timeout. Only the state being entered loses its result; the outcome recorded for the
// one being left can still be read after the chain has ended.
void DuelnetQueryMachine::TransitionToQueryState(DuelnetQueryState state, bool deferred)
{
    if (m_QueryState == QueryNone && state != QueryNone) {
        m_QueryTimer = InternalQueryTimeout();
        m_Screen.OpenConnectingDialog(deferred);
    }
    m_QueryResults[state] = ResultNone;
    m_QueryState = state;
}

bool DuelnetQueryMachine::InternalIsSessionCheated() const
{
    if (m_Services.isSessionCheated)
        return m_Services.isSessionCheated();
    return debug::Cheats::GetInstance()->IsSessionCheated();
}

// The chains reach the profile upload through here and not directly, so that the cheat check is
// made before any points are sent. The screen matters only when the upload is left out: results
// and timeboard go on to QueryTimeboard, other screens go through GenerateQuery again, and one
// that it refuses ends the chain.
void DuelnetQueryMachine::InternalEnterSyncProfile(int screen, bool deferred)
{
    if (!InternalIsSessionCheated()) {
        InternalEnter(QuerySyncProfile, deferred);
        return;
    }
    QX_LOG(g_DuelnetQueryLog) << "DuelnetQueryMachine: a cheat ran in this session; its points are not uploaded\n";
    // What follows the upload.
    if (screen == kResultsScreen || screen == kTimeboardScreen)
        InternalEnter(QueryTimeboard, deferred);
    else if (!GenerateQuery(screen, deferred))
        InternalEndWithoutQuery();
}

// Chooses the first event, in index order, that has details and is not yet uploaded. A successful
// upload marks its event, so repeated calls work through the rest: with events 2 and 5 unsent it
// gives 2, then 5, then false. After a cheat there is nothing to send, whatever the database
// holds.
bool DuelnetQueryMachine::InternalChooseReport()
{
    if (InternalIsSessionCheated()) {
        m_ReportEvent.reset();
        return false;
    }
    duelnet::Duelnet& comparison = InternalDuelnet();
    for (int index = 0; index < duelnet::DuelnetUtilities::kEventCount; ++index) {
        const boost::shared_ptr<duelnet::EventDetails> details =
            comparison.GetEventDetailsFromDatabase(duelnet::DuelnetUtilities::GetEventIDFromIndex(index));
        if (!details || details->m_Uploaded)
            continue;
        m_ReportEvent = details;
        return true;
    }
    // While a submit query still sits in its slot the event is kept, because the success of that
    // query marks m_ReportEvent as uploaded.
    if (!InternalSlot(QuerySubmitGameReport))
        m_ReportEvent.reset();
    return false;
}

// Builds the query of a state from the inputs held at this moment and starts it. Returns false,
// with nothing started and the slot left as it was, when the state lacks its input: no unsent
// report, no found persona, no selected request with persona details, or nothing to purge. It does
// not change m_QueryState; the caller does that, or leaves it alone for a fetch beside the chain.
bool DuelnetQueryMachine::InitializeQuery(DuelnetQueryState state)
{
    corvid::Corvid& account = InternalCorvid();
    const qx::String session = account.GetSessionKey();
    const int64_t ownID = account.GetPersonaID();
    std::shared_ptr<HTTPQuery> query;
    switch (state) {
    case QueryNone:
        return false;
    case QuerySilentLogin:
        query = std::make_shared<corvid::CorvidQuerySilentLogin>(account.GetPersistentPCLoginToken(), ownID);
        break;
    case QueryLogin:
        query = std::make_shared<corvid::CorvidQueryLogin>(m_Email, m_Password);
        break;
    case QueryListPersonas:
        query = std::make_shared<corvid::CorvidQueryListPersonas>(session);
        break;
    case QueryLoginPersona:
        query = std::make_shared<corvid::CorvidQueryLoginPersona>(account.GetPersistentPCLoginToken(), session,
                                                                  m_PersonaName);
        break;
    case QueryCreatePersona:
        query = std::make_shared<corvid::CorvidQueryCreatePersona>(session, m_PersonaName);
        break;
    case QueryRefreshRecommends:
        // Set back when the refresh starts, not when it succeeds, so a failed refresh is not tried
        // again until the full time has passed.
        s_RecommendsQueryCacheTimer = 0.0f;
        query = std::make_shared<duelnet::DuelnetQueryRefreshRecommends>(session, InternalUseKPH());
        break;
    case QueryRecommends:
        query = std::make_shared<duelnet::DuelnetQueryRecommends>(session, InternalUseKPH());
        break;
    case QuerySubmitGameReport: {
        // Also sets m_ReportEvent, which the lines below read, so it has to come first.
        if (!InternalChooseReport())
            return false;
        const boost::shared_ptr<duelnet::DriverDetails>& driver = InternalDuelnet().GetDriverDetails();
        // Speedtrap and race reports differ in their builder and in both ids, so the three have to
        // be switched together.
        if (m_ReportEvent->m_IsSpeedtrap)
            query = std::make_shared<corvid::CorvidQuerySubmitGameReport>(
                session, duelnet::DuelnetUtilities::GetGameReportFromSpeedtrapEvent(m_ReportEvent, driver, ownID),
                static_cast<int64_t>(duelnet::DuelnetUtilities::s_SpeedTrapTDFID),
                duelnet::DuelnetUtilities::s_SpeedtrapReportID);
        else
            query = std::make_shared<corvid::CorvidQuerySubmitGameReport>(
                session, duelnet::DuelnetUtilities::GetGameReportFromRaceEvent(m_ReportEvent, driver, ownID),
                static_cast<int64_t>(duelnet::DuelnetUtilities::s_RaceTDFID),
                duelnet::DuelnetUtilities::s_RaceReportID);
        break;
    }
    case QueryTimeboard:
        query = std::make_shared<duelnet::DuelnetQueryTimeboard>(session, m_TimeboardEventID, m_TimeboardCop,
                                                                 InternalUseKPH());
        break;
    case QueryListFriends:
    case QueryListFriendsAfterLogin:
        query = std::make_shared<corvid::CorvidQueryListFriends>(session, ownID);
        break;
    case QueryReceiveFriendRequests:
        query = std::make_shared<corvid::CorvidQueryReceiveFriendRequest>(session);
        break;
    case QuerySearchPersona:
        query = std::make_shared<corvid::CorvidQuerySearchPersona>(session, m_SearchName);
        break;
    case QuerySendFriendRequest: {
        if (!m_FoundPersona)
            return false;
        // The player's own name goes with the request; without persona details it is sent empty
        // and the request still goes out.
        const boost::shared_ptr<corvid::PersonaDetails>& own = account.GetPersonaDetails();
        query = std::make_shared<corvid::CorvidQuerySendFriendRequest>(
            session, m_FoundPersona->m_PersonaID, ownID, own ? own->m_DisplayName : qx::String());
        break;
    }
    case QueryAddFriend:
    case QueryRemoveFriend: {
        if (!m_SelectedRequest || !m_SelectedRequest->m_PersonaDetails)
            return false;
        const corvid::PersonaDetails& persona = *m_SelectedRequest->m_PersonaDetails;
        if (state == QueryAddFriend)
            query = std::make_shared<corvid::CorvidQueryAddFriend>(session, persona.m_PersonaID, persona.m_DisplayName);
        else
            query = std::make_shared<corvid::CorvidQueryRemoveFriend>(session, persona.m_PersonaID,
                                                                      persona.m_DisplayName);
        break;
    }
    case QueryPurgeFriendRequest:
        // Handles the front request only. InternalOnSuccess removes it and enters this state again
        // until the list is empty.
        if (m_RequestsToPurge.empty() || !m_RequestsToPurge.front() || !m_RequestsToPurge.front()->m_PersonaDetails)
            return false;
        query = std::make_shared<corvid::CorvidQueryPurgeFriendRequest>(
            session, m_RequestsToPurge.front()->m_PersonaDetails->m_PersonaID);
        break;
    case QuerySyncFriends: {
        // Sends m_Friends and not m_FriendListEntries, because the latter also holds people who
        // have only asked to be friends.
        std::vector<boost::shared_ptr<corvid::FriendDetails>> friends(m_Friends.begin(), m_Friends.end());
        query = std::make_shared<duelnet::DuelnetQuerySyncFriends>(session, friends);
        break;
    }
    case QuerySyncProfile: {
        gamedata::ProgressionManager* progression = m_Services.progression;
        // Without a progression manager both counts are sent as 0.
        const uint32_t cop = progression ? progression->GetCareerPoints(gamedata::CareerType::Cop) : 0;
        const uint32_t racer = progression ? progression->GetCareerPoints(gamedata::CareerType::Racer) : 0;
        // The service takes signed counts: a count past its range is sent
        // as the largest it takes.
        const auto clamp = [](uint32_t p) {
            // With a 32-bit int, 3000000000 points are sent as 2147483647, where a plain cast
            // would give a negative count.
            return static_cast<int>(std::min<uint32_t>(p, static_cast<uint32_t>(std::numeric_limits<int>::max())));
        };
        query = std::make_shared<duelnet::DuelnetQuerySyncProfile>(session, clamp(cop), clamp(racer));
        break;
    }
    case QueryFriendList:
        query = std::make_shared<duelnet::DuelnetQueryFriendList>(session);
        break;
    }
    if (!query)
        return false;
    return InternalStart(state, query);
}

// One poll of the chain: true when the connecting dialog may close, false while there is a query
// to wait for. The state is copied first because the success handler moves m_QueryState on to the
// next one.
bool DuelnetQueryMachine::OnUpdateCurrentQuery()
{
    const DuelnetQueryState state = m_QueryState;
    if (state == QueryNone)
        return true;  // no chain: nothing keeps the dialog
    // An own reference, since handling the result releases the slot while the query is still in
    // use here.
    const std::shared_ptr<HTTPQuery> query = InternalSlot(state);
    if (!query)
        return InternalEndWithoutQuery();
    const int result = query->GetResult();
    if (result == HTTPQuery::kSucceeded) {
        const bool close = InternalOnSuccess(state);
        if (close)
            return true;
        // The handler can return false although the chain has ended or has entered a state that
        // got no query, since it may go through GenerateQuery. Without these two checks the dialog
        // would stay open with nothing to wait for.
        if (m_QueryState == QueryNone)
            return true;
        if (!InternalSlot(m_QueryState))
            return InternalEndWithoutQuery();
        return false;
    }
    if (result == HTTPQuery::kFailed)
        return InternalOnFailure(state, query->GetErrorCode());
    // Looked at only while the query is still pending, so an answer that arrives late still
    // counts. A timeout ends the chain only when the network cannot be reached; with a connection
    // a slow service gets another full period.
    if (m_QueryTimer < 0.0f) {
        const bool reachable =
            m_Services.isReachable ? m_Services.isReachable() : multiplayer::wifi::Interface::TestWifi3g();
        if (reachable) {
            m_QueryTimer = InternalQueryTimeout();
            return false;
        }
        DisplayTimeOutDialog();
        return true;
    }
    return false;
}

// The chain is closed before the screen changes, so a query that the new screen may ask for at
// once begins a chain of its own, with a new timer and dialog.
bool DuelnetQueryMachine::InternalEndOn(int screen)
{
    TransitionToQueryState(QueryNone, false);
    m_Screen.TransitionToScreen(screen, false);
    return true;
}

bool DuelnetQueryMachine::InternalEndWithoutQuery()
{
    QX_LOG(g_DuelnetQueryLog) << "DuelnetQueryMachine: " << GetDuelnetQueryStateName(m_QueryState)
                              << " has no query to wait for; the chain ends\n";
    // Done while m_QueryState still names the state that got no query; the transition below
    // overwrites it.
    m_QueryResults[m_QueryState] = ResultNone;
    const int target = m_TargetScreen;
    TransitionToQueryState(QueryNone, false);
    // The service's hub when the wanted screen is none of the data screens.
    m_Screen.TransitionToScreen(target >= kRecommendsScreen && target <= kResultsScreen ? target : kRecommendsScreen,
                                false);
    return true;
}

// Handles a finished query in three steps: it checks that a login or persona answer has its
// records, frees the slot, then stores the answer and enters the next state. True means that the
// chain is over and the dialog can close; false means that the chain should go on, which the poll
// verifies.
bool DuelnetQueryMachine::InternalOnSuccess(DuelnetQueryState state)
{
    corvid::Corvid& account = InternalCorvid();
    // Taken before the slot is released, because the cases below read the answer from it.
    const std::shared_ptr<HTTPQuery> query = InternalSlot(state);

    // A login or persona answer that succeeded without its records (an
    // empty body) is an unreadable answer, not a login.
    bool complete = true;
    switch (state) {
    case QuerySilentLogin: {
        const auto q = As<corvid::CorvidQuerySilentLogin>(query);
        complete = q && q->m_SessionDetails && q->m_PersonaDetails;
        break;
    }
    case QueryLogin: {
        const auto q = As<corvid::CorvidQueryLogin>(query);
        complete = q && q->m_SessionDetails;
        break;
    }
    case QueryLoginPersona: {
        const auto q = As<corvid::CorvidQueryLoginPersona>(query);
        complete = q && q->m_SessionDetails && q->m_PersonaDetails;
        break;
    }
    case QueryCreatePersona: {
        const auto q = As<corvid::CorvidQueryCreatePersona>(query);
        complete = q && q->m_PersonaDetails;
        break;
    }
    default:
        break;
    }
    // Comes before any record is stored, so the login and persona cases below can use the records
    // without testing them again. An incomplete answer takes the same way out as a failed query.
    if (!complete)
        return InternalOnFailure(state, error::kUnreadableAnswer);

    // The slot has to be free before the cases run, because they may start a new query in it: a
    // report upload can be followed by another, and so can a purge.
    InternalReleaseSlot(state);
    m_QueryResults[state] = ResultSucceeded;

    switch (state) {
    case QueryNone:
        return true;
    case QuerySilentLogin: {
        const auto q = As<corvid::CorvidQuerySilentLogin>(query);
        account.SetSessionDetails(q->m_SessionDetails);
        account.SetPersonaDetails(q->m_PersonaDetails);
        InternalLog(kLoginEventCode, L"Auto Login Successful");
        // The silent login brings both session and persona, so the chain skips the persona steps
        // and goes straight to the friends.
        InternalEnter(QueryListFriendsAfterLogin, false);
        return false;
    }
    case QueryLogin: {
        const auto q = As<corvid::CorvidQueryLogin>(query);
        // The menu login brings a session but no persona, hence the way round through
        // QueryListPersonas and QueryLoginPersona.
        account.SetSessionDetails(q->m_SessionDetails);
        InternalLog(kLoginEventCode, L"Menu Login Successful");
        InternalEnter(QueryListPersonas, false);
        return false;
    }
    case QueryListPersonas: {
        const auto q = As<corvid::CorvidQueryListPersonas>(query);
        // The first persona of the account is used without asking. An empty list, or a first entry
        // without a name, leaves the name empty; the chain then ends on the persona screen, where
        // one can be created.
        m_PersonaName.clear();
        if (q && !q->m_Personas.empty() && q->m_Personas.front())
            m_PersonaName = q->m_Personas.front()->m_DisplayName;
        if (!m_PersonaName.empty()) {
            InternalEnter(QueryLoginPersona, false);
            return false;
        }
        m_Screen.TransitionToScreen(kPersonaScreen, false);
        TransitionToQueryState(QueryNone, false);
        return true;
    }
    case QueryLoginPersona: {
        const auto q = As<corvid::CorvidQueryLoginPersona>(query);
        account.SetSessionDetails(q->m_SessionDetails);
        account.SetPersonaDetails(q->m_PersonaDetails);
        // The reward comes before the progression update and the save, so that both work with the
        // raised points.
        AwardBountyReward();
        if (m_Services.updateProgression)
            m_Services.updateProgression();
        InternalSave();
        InternalEnter(QueryListFriendsAfterLogin, false);
        return false;
    }
    case QueryCreatePersona: {
        const auto q = As<corvid::CorvidQueryCreatePersona>(query);
        // Creating a persona does not log it in. The name it was created with is still in
        // m_PersonaName, which the next query uses.
        account.SetPersonaDetails(q->m_PersonaDetails);
        InternalEnter(QueryLoginPersona, false);
        return false;
    }
    case QueryRefreshRecommends:
        if (InitializeQuery(QueryRecommends))
            TransitionToQueryState(QueryRecommends, false);
        return false;
    case QueryRecommends: {
        const auto q = As<duelnet::DuelnetQueryRecommends>(query);
        m_Stories.assign(q->GetStories().begin(), q->GetStories().end());
        return InternalEndOn(kRecommendsScreen);
    }
    case QuerySubmitGameReport:
        // The event has to be marked before InitializeQuery below looks for the next one, or the
        // same event would be chosen again. Saving after each upload keeps the mark even when a
        // later step of the chain fails.
        if (m_ReportEvent) {
            m_ReportEvent->m_Attempts = 0;
            m_ReportEvent->m_Uploaded = true;
            m_ReportEvent.reset();
            InternalSave();
        }
        if (InitializeQuery(QuerySubmitGameReport))
            TransitionToQueryState(QuerySubmitGameReport, false);
        else
            InternalEnterSyncProfile(m_TargetScreen, false);
        return false;
    case QueryTimeboard: {
        const auto q = As<duelnet::DuelnetQueryTimeboard>(query);
        m_TimeboardDetails = q->GetTimeboardDetails();
        return InternalEndOn(m_TargetScreen);
    }
    case QueryListFriends: {
        const auto q = As<corvid::CorvidQueryListFriends>(query);
        m_Friends.assign(q->m_Friends.begin(), q->m_Friends.end());
        account.SetFriendCount(static_cast<int32_t>(m_Friends.size()));
        // Begins as a copy of the friends. The next step adds the open requests to this copy,
        // while m_Friends stays the plain list that is sent to the service.
        m_FriendListEntries = m_Friends;
        InternalEnter(QueryReceiveFriendRequests, false);
        return false;
    }
    case QueryListFriendsAfterLogin: {
        const auto q = As<corvid::CorvidQueryListFriends>(query);
        // Only the number of friends is used after a login; the lists themselves are loaded when
        // the friends screen is asked for.
        const int32_t count = static_cast<int32_t>(q->m_Friends.size());
        account.SetFriendCount(count);
        // A player without friends is led to the friends screen instead of the wanted one, except
        // on the way to the results.
        if (count <= 0 && m_TargetScreen != kResultsScreen)
            m_TargetScreen = kFriendsScreen;
        // From here each unsent report is uploaded in turn, and the profile follows when none is
        // left.
        if (InitializeQuery(QuerySubmitGameReport))
            TransitionToQueryState(QuerySubmitGameReport, false);
        else
            InternalEnterSyncProfile(m_TargetScreen, false);
        return false;
    }
    case QueryReceiveFriendRequests: {
        const auto q = As<corvid::CorvidQueryReceiveFriendRequest>(query);
        for (const boost::shared_ptr<corvid::FriendDetails>& request : q->m_Requests) {
            if (!request || !request->m_PersonaDetails)
                continue;
            // People are matched by display name. A request from someone who is already a friend
            // is queued for purging, a new name joins the shown list, and a name already shown is
            // skipped. Two requests from one stranger therefore give one entry.
            const qx::String name = NameOf(request);
            if (HasEntryNamed(m_Friends, name))
                m_RequestsToPurge.push_back(request);
            else if (!HasEntryNamed(m_FriendListEntries, name))
                m_FriendListEntries.push_back(request);
        }
        InternalEnter(QuerySyncFriends, false);
        return false;
    }
    case QuerySearchPersona: {
        const auto q = As<corvid::CorvidQuerySearchPersona>(query);
        // Finding nobody is a successful query, so the error dialog has to be opened here. The
        // result goes back to ResultNone so that the search does not read as a success.
        if (!q->m_Found || !q->m_PersonaDetails) {
            DisplayErrorDialog(error::kPersonaNotFound, nullptr);
            m_QueryResults[state] = ResultNone;
            TransitionToQueryState(QueryNone, false);
            return true;
        }
        // Set before the check because the dialog for kAlreadyFriends shows this persona's name.
        // The check covers open requests as well as friends, since the entries hold both.
        m_FoundPersona = q->m_PersonaDetails;
        if (HasEntryNamed(m_FriendListEntries, m_FoundPersona->m_DisplayName)) {
            DisplayErrorDialog(error::kAlreadyFriends, nullptr);
            m_QueryResults[state] = ResultNone;
            TransitionToQueryState(QueryNone, false);
            return true;
        }
        InternalEnter(QuerySendFriendRequest, false);
        return false;
    }
    case QuerySendFriendRequest: {
        // The chain ends here, but the move to the friends screen waits for the dialog's OK, so
        // that the message is seen.
        TransitionToQueryState(QueryNone, false);
        DuelnetDialog dialog;
        dialog.m_TextID = L"UI_FRIEND_REQUEST_SENT";
        dialog.m_HasArgument = true;
        dialog.m_Argument = m_FoundPersona ? m_FoundPersona->m_DisplayName : qx::String();
        dialog.m_OnConfirm = boost::bind(&DuelnetQueryMachine::OnFriendRequestSent, this);
        InternalOpenDialog(dialog);
        return true;
    }
    case QueryAddFriend:
        // Accepting does not remove the request itself, so it joins the queue and the chain goes
        // on to purge it.
        m_RequestsToPurge.push_back(m_SelectedRequest);
        InternalEnter(QueryPurgeFriendRequest, false);
        return false;
    case QueryRemoveFriend:
        // The success is written after the reset, which would otherwise wipe it. The state is
        // still QueryRemoveFriend at this point, so the reload of the friends joins the running
        // chain and opens no second dialog.
        ResetAllQueryResults();
        m_QueryResults[state] = ResultSucceeded;
        GenerateQuery(kFriendsScreen, true);
        return false;
    case QueryPurgeFriendRequest:
        m_QueryResults[QueryListFriends] = ResultNone;
        m_QueryResults[QueryReceiveFriendRequests] = ResultNone;
        // The front entry is the request just purged. With three in the queue this case runs three
        // times, and the friends are loaded again after the last.
        if (!m_RequestsToPurge.empty())
            m_RequestsToPurge.erase(m_RequestsToPurge.begin());
        if (!m_RequestsToPurge.empty()) {
            InternalEnter(QueryPurgeFriendRequest, false);
            return false;
        }
        GenerateQuery(kFriendsScreen, true);
        return false;
    case QuerySyncFriends:
        InternalEnter(QueryFriendList, false);
        return false;
    case QuerySyncProfile:
        // The results screen must not go back through GenerateQuery: with no report left that
        // would enter the profile sync again, and the chain would go round without end.
        if (m_TargetScreen == kResultsScreen) {
            InternalEnter(QueryTimeboard, false);
            return false;
        }
        // A wanted screen that needs no data (or none of the service's)
        // ends the chain rather than leaving it without a query.
        if (!GenerateQuery(m_TargetScreen, true))
            return InternalEndWithoutQuery();
        return false;
    case QueryFriendList: {
        const auto q = As<duelnet::DuelnetQueryFriendList>(query);
        // The bounties come last, when friends and requests are both in the list. Requests marked
        // for purging are dealt with before the screen is shown, and the purge then loads the
        // friends once more.
        AddDuelnetFriendsDataToFriendsList(q->GetFriendsData());
        if (!m_RequestsToPurge.empty()) {
            InternalEnter(QueryPurgeFriendRequest, false);
            return false;
        }
        return InternalEndOn(kFriendsScreen);
    }
    }
    return true;
}

// Ends the chain on any failed query, without a retry, and returns true so that the connecting
// dialog closes. The failure is recorded under the state that failed, where it outlasts the return
// to QueryNone.
bool DuelnetQueryMachine::InternalOnFailure(DuelnetQueryState state, HTTPRequestError code)
{
    QX_LOG(g_DuelnetQueryLog) << "DuelnetQueryMachine: " << GetDuelnetQueryStateName(state) << " failed with code "
                              << static_cast<int>(code) << "\n";
    // A refused login (unknown user, wrong password) unties the device; a
    // service fault (any other error name) or the transport does not.
    if (state == QuerySilentLogin && (code == error::kInvalidUser || code == error::kInvalidPassword)) {
        InternalCorvid().ErasePersistentData();
        // This confirm goes to the login screen from wherever the player is; the default one
        // depends on the current screen.
        const boost::function<bool()> confirm = boost::bind(&DuelnetQueryMachine::OnSilentLoginQueryError, this);
        DisplayErrorDialog(code, &confirm);
    } else {
        DisplayErrorDialog(code, nullptr);
    }
    m_QueryResults[state] = ResultFailed;
    InternalReleaseSlot(state);
    TransitionToQueryState(QueryNone, false);
    if (state == QuerySilentLogin)
        InternalLog(kLoginEventCode, L"Auto Login Unsuccessful");
    else if (state == QueryLogin)
        InternalLog(kLoginEventCode, L"Menu Login Unsuccessful");
    return true;
}

// Turns an error code into the text of a dialog. Errors about what the player typed leave the
// session alone, so that another try is possible, while an unreadable answer or a connection error
// resets it. Without a usable confirm the OK button runs OnHTTPQueryError.
void DuelnetQueryMachine::DisplayErrorDialog(HTTPRequestError code, const boost::function<bool()>* confirm)
{
    DuelnetDialog dialog;
    bool reset = false;
    switch (code) {
    case error::kInvalidUser:
    case error::kInvalidPassword:
        dialog.m_TextID = L"UI_INCORRECT_LOGIN";
        break;
    case error::kNameExists:
        dialog.m_TextID = L"UI_PERSONA_ALREADY_EXISTS";
        break;
    case error::kFieldTooLong:
        dialog.m_TextID = L"UI_PERSONA_TOO_LONG";
        break;
    case error::kFieldTooShort:
        dialog.m_TextID = L"UI_PERSONA_TOO_SHORT";
        break;
    case error::kFieldNotAllowed:
        dialog.m_TextID = L"UI_PERSONA_INVALID";
        break;
    case error::kUnreadableAnswer:
    case error::kNotJson:
        dialog.m_TextID = L"UI_SERVER_ERROR";
        reset = true;
        break;
    case error::kPersonaNotFound:
        dialog.m_TextID = L"UI_PERSONA_NOT_FOUND";
        break;
    case error::kAlreadyFriends:
        dialog.m_TextID = L"UI_PERSONA_ALREADY_FRIENDS";
        dialog.m_HasArgument = true;
        dialog.m_Argument = m_FoundPersona ? m_FoundPersona->m_DisplayName : qx::String();
        break;
    case error::kFriendListFull:
        // The code does not say whose list is full. When the player's own count is below the limit
        // it must be the other person's, so the text names that person.
        if (InternalCorvid().GetFriendCount() < corvid::Corvid::CORVID_MAX_FRIENDS) {
            dialog.m_TextID = L"UI_DUELNET_ERROR_TOO_MANY_FRIENDS_THEM";
            dialog.m_HasArgument = true;
            dialog.m_Argument = NameOf(m_SelectedRequest);
        } else {
            dialog.m_TextID = L"UI_DUELNET_ERROR_TOO_MANY_FRIENDS";
        }
        break;
    default:  // the transport, any other error name, any other code
        dialog.m_TextID = L"UI_CONNECTION_ERROR";
        reset = true;
        break;
    }
    if (reset)
        InternalCorvid().ResetCurrentSession();
    if (confirm && *confirm)
        dialog.m_OnConfirm = *confirm;
    else
        dialog.m_OnConfirm = boost::bind(&DuelnetQueryMachine::OnHTTPQueryError, this);
    InternalOpenDialog(dialog);
}

void DuelnetQueryMachine::InternalOpenDialog(DuelnetDialog dialog)
{
    // Dialogs are opened through here so that each one carries m_Alive: their confirm callbacks
    // are bound to this machine and must not run once it is gone.
    dialog.m_Owner = m_Alive;
    m_Screen.OpenDialog(dialog);
}

void DuelnetQueryMachine::InternalDialog(const qx::String& textID, const boost::function<bool()>& confirm)
{
    DuelnetDialog dialog;
    dialog.m_TextID = textID;
    dialog.m_OnConfirm = confirm;
    InternalOpenDialog(dialog);
}

// The default OK of an error dialog. The login, persona and add-friend screens stay open so that
// the entry can be corrected, the results screen goes on with what follows the race, and any other
// screen is left for the return screen, or for the login screen when there is none.
bool DuelnetQueryMachine::OnHTTPQueryError()
{
    const int screen = m_Screen.GetCurrentScreen();
    if (screen == kLoginScreen || screen == kPersonaScreen || screen == kAddFriendScreen)
        return true;
    if (screen == kResultsScreen) {
        m_Screen.ContinuePostRace();
        return true;
    }
    const int back = InternalReturnScreen();
    m_Screen.TransitionToScreen(back != 0 ? back : kLoginScreen, false);
    return true;
}

bool DuelnetQueryMachine::OnSilentLoginQueryError()
{
    m_Screen.TransitionToScreen(kLoginScreen, false);
    return true;
}

bool DuelnetQueryMachine::OnFriendRequestSent()
{
    m_Screen.TransitionToScreen(kFriendsScreen, false);
    return true;
}

// Stops the chain without a failure: the state ends as ResultNone. The slot is a reference into
// the array, so the query has to be handed to InternalLetGo before the slot is reset.
void DuelnetQueryMachine::InternalStopCurrent()
{
    std::shared_ptr<HTTPQuery>& slot = InternalSlot(m_QueryState);
    if (m_QueryState != QueryNone && slot) {
        InternalLetGo(slot);
        slot.reset();
    }
    m_QueryResults[m_QueryState] = ResultNone;
    TransitionToQueryState(QueryNone, false);
}

// The recommends, timeboard and friends screens depend on the answer that was given up, so they
// are left. The results screen goes on after the race, and any other screen is entered again.
void DuelnetQueryMachine::InternalLeaveAfterCancel()
{
    const int screen = m_Screen.GetCurrentScreen();
    if (screen == kResultsScreen) {
        m_Screen.ContinuePostRace();
    } else if (screen == kRecommendsScreen || screen == kTimeboardScreen || screen == kFriendsScreen) {
        const int back = InternalReturnScreen();
        m_Screen.TransitionToScreen(back != 0 ? back : kLoginScreen, false);
    } else {
        m_Screen.TransitionToScreen(screen, false);
    }
}

bool DuelnetQueryMachine::OnCancelQuery()
{
    InternalStopCurrent();
    InternalLeaveAfterCancel();
    return true;
}

void DuelnetQueryMachine::DisplayTimeOutDialog()
{
    // The chain stops now; the screen is left from the dialog's OK, so
    // that the dialog is seen.
    InternalStopCurrent();
    InternalDialog(L"UI_NO_INTERNET", [this] {
        InternalLeaveAfterCancel();
        return true;
    });
}

// Gives the bonus to both careers once. The flag is set along with the points, so a later persona
// login finds it and adds nothing; the caller saves both together.
void DuelnetQueryMachine::AwardBountyReward()
{
    gamedata::ProgressionManager* progression = m_Services.progression;
    if (!progression || progression->HasDuelnetBonusBeenAwarded())
        return;
    progression->SetDuelnetBonusAwarded(true);
    m_RewardJustAwarded = true;
    for (const gamedata::CareerType::CareerType career : {gamedata::CareerType::Cop, gamedata::CareerType::Racer})
        progression->SetCareerPoints(WithBonus(progression->GetCareerPoints(career)), career);
}

// Fetches a timeboard beside the chain, without the connecting dialog or a change of m_QueryState,
// so PollTimeboardQuery has to be called for the answer. A call made while a fetch is running is
// dropped, not queued. The repeat check compares the event alone, so asking for the other side of
// the same event needs force.
void DuelnetQueryMachine::InitializeTimeboardQuery(duelnet::DuelnetEventID eventID, bool cop, bool force)
{
    if ((eventID == m_TimeboardEventID && !force) || m_TimeboardQueryRunning)
        return;
    // Cleared first, so that the details of the previous event are not taken for those of the new
    // one while the fetch runs.
    m_TimeboardDetails.reset();
    m_TimeboardEventID = eventID;
    m_TimeboardCop = cop;
    InitializeQuery(QueryTimeboard);
    m_TimeboardQueryRunning = true;
    m_Screen.OnTimeboardQueryStarted();
}

// Reports the end of a background fetch once: success and failure both release the slot and clear
// the running flag, so the next call gives kNone. Until then the flag makes
// InitializeTimeboardQuery refuse a new fetch.
DuelnetQueryMachine::BackgroundResult DuelnetQueryMachine::PollTimeboardQuery()
{
    if (!m_TimeboardQueryRunning)
        return BackgroundResult::kNone;
    const auto query = As<duelnet::DuelnetQueryTimeboard>(InternalSlot(QueryTimeboard));
    // The chain uses the same slot and may have emptied it. The flag is then dropped, or it would
    // block every later fetch.
    if (!query) {
        m_TimeboardQueryRunning = false;
        return BackgroundResult::kNone;
    }
    switch (query->GetResult()) {
    case HTTPQuery::kSucceeded:
        m_TimeboardDetails = query->GetTimeboardDetails();
        InternalReleaseSlot(QueryTimeboard);
        m_TimeboardQueryRunning = false;
        return BackgroundResult::kSucceeded;
    case HTTPQuery::kFailed:
        DisplayErrorDialog(query->GetErrorCode(), nullptr);
        m_QueryResults[m_QueryState] = ResultFailed;
        InternalReleaseSlot(QueryTimeboard);
        m_TimeboardQueryRunning = false;
        return BackgroundResult::kFailed;
    default:
        return BackgroundResult::kPending;
    }
}

void DuelnetQueryMachine::Update(float seconds)
{
    // Counted down while at or above zero: a timer that lands on exactly 0
    // still runs out at the next step.
    if (m_QueryTimer >= 0.0f)
        m_QueryTimer -= seconds;
}

// The timer belongs to the class and not to a machine, so the age of the recommends carries over
// from one machine to the next as long as this is called for each step.
void DuelnetQueryMachine::UpdateRecommendsQueryCacheTimer(const qx::Timestep& step)
{
    s_RecommendsQueryCacheTimer += static_cast<float>(step.GetMilliseconds()) * 0.001f;
}

float DuelnetQueryMachine::GetRecommendsQueryCacheTimer()
{
    return s_RecommendsQueryCacheTimer;
}

void DuelnetQueryMachine::SetRecommendsQueryCacheTimer(float seconds)
{
    s_RecommendsQueryCacheTimer = seconds;
}

// Joins the service's drivers to the shown list by name. A driver without an entry is ignored, and
// an entry without a driver keeps the values it had. The entries are shared with m_Friends, so the
// friends there show the new bounties too.
void DuelnetQueryMachine::AddDuelnetFriendsDataToFriendsList(
    const std::vector<boost::shared_ptr<duelnet::DriverDetails>>& drivers)
{
    for (const boost::shared_ptr<duelnet::DriverDetails>& driver : drivers) {
        if (!driver)
            continue;
        for (const boost::shared_ptr<corvid::FriendDetails>& entry : m_FriendListEntries) {
            if (!entry || NameOf(entry) != driver->m_Name)
                continue;
            entry->m_CopBounty = driver->m_CopBounty;
            entry->m_RacerBounty = driver->m_RacerBounty;
            // Without a rank callback the bounties are still set and the rank names stay as they
            // were.
            if (m_Services.rankTitle) {
                entry->m_CopRankName = m_Services.rankTitle(gamedata::CareerType::Cop, driver->m_CopBounty);
                entry->m_RacerRankName = m_Services.rankTitle(gamedata::CareerType::Racer, driver->m_RacerBounty);
            }
        }
    }
}

}  // namespace ui
}  // namespace zarn
