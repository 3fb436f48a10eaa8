// Every state of the query machine against the loopback services: the
// command its query sends, the state (or screen) a success leads to, and
// what a failure of that command does.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DuelnetQueryRig.h"
#include "general/http/corvid/CorvidAccountQueries.h"
#include "general/http/duelnet/DuelnetUtilities.h"

namespace duelnettest {
namespace {

using namespace zarn::ui;

// Checks the query machine one state at a time against a table. Rows gives, for a state, how to
// prepare it, the command it should send first and where a success should lead; the test runs a
// row twice, once answered normally and once with a scripted HTTP 500. StateTableRows::Run starts
// the machine directly in the row's state and stops watching once it leaves that state, so the
// rest of the chain is not followed. The account singleton outlives a run, so Begin and End must
// bracket Run.
class DuelnetStateTableTest : public DuelnetQueryTest {
public:
    void SetUp() override
    {
        DuelnetQueryTest::SetUp();
        m_Ann = m_Account.AddUser("a@b.c", "x", "TOKEN", "Ann");
        m_Bob = m_Account.AddUser("bob@b.c", "y", "BOBTOKEN", "Bob");
        m_Account.AddPersona("cy@b.c", "Cy");
        // The row that removes a friend takes the first entry of the fetched list, so Ann's list
        // must not be empty.
        m_Account.FillFriendList(m_Ann, 1);
    }
    // Bob's friend request waiting in Ann's inbox.
    void BobAsksAnn()
    {
        m_Account.AddSession("B", "bob@b.c", m_Bob);
        // Sent on Bob's own session "B" and past the machine, so neither Ann's session "K" nor the
        // machine's query state is involved.
        const auto send = std::make_shared<general::http::corvid::CorvidQuerySendFriendRequest>(L"B", m_Ann, m_Bob,
                                                                                                  L"Bob");
        ASSERT_TRUE(send->Start());
        ASSERT_TRUE(send->WaitForRunEnd(20.0f));
        ASSERT_EQ(send->GetResult(), general::http::HTTPQuery::kSucceeded);
        ClearCommands();
    }
    // The friends chain run once, for its lists.
    void FetchFriends()
    {
        ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kFriendsScreen, false));
        ASSERT_TRUE(Poll());
        // Assigned in place, because the machine was made with this very object. Without the
        // reset, the friends chain's screens and its opened connecting dialog would still be
        // recorded when Run expects exactly one opening.
        m_Screen = FakeScreen();
        ClearCommands();
    }
    boost::shared_ptr<general::http::corvid::FriendDetails> Entry(const std::string& name, int64_t id)
    {
        return boost::make_shared<general::http::corvid::FriendDetails>(
            boost::make_shared<general::http::corvid::PersonaDetails>(Wide(name), id),
            general::http::corvid::FriendState(1));
    }
    // Both ids are 0 until SetUp has added the users, so the table's functions read them when a
    // row runs, not when the table is built.
    int64_t m_Ann = 0;
    int64_t m_Bob = 0;
};

struct Row {
    DuelnetQueryState state;
    bool loggedIn;
    // Runs after the login and the default target screen, and before the command log is cleared,
    // so it may send requests of its own and override the target.
    std::function<void(DuelnetStateTableTest&, DuelnetQueryMachine&)> prepare;
    // Both the first command expected and the one scripted to fail in the failing run.
    std::string command;
    DuelnetQueryState next;  // QueryNone: the chain ends ...
    int screen;              // ... on this screen (0: none)
    const char* dialog;      // ... with this dialog (nullptr: none)
};

void Nothing(DuelnetStateTableTest&, DuelnetQueryMachine&) {}

// A fixture the test can make by hand, one for each run. gtest calls SetUp and TearDown only on
// fixtures it creates itself, so Begin and End stand in for that.
class StateTableRows : public DuelnetStateTableTest {
public:
    void Run(const Row& row, bool fail);
    int64_t Ann() const { return m_Ann; }
    int64_t Bob() const { return m_Bob; }
    // Pure virtual in testing::Test; the empty body is what lets the class be instantiated.
    void TestBody() override {}
    void Begin() { SetUp(); }
    void End() { TearDown(); }
};

// Puts the machine into the row's state, polls until it has left it and compares the outcome with
// the row. A failed ASSERT returns from here only, and the caller goes on to End.
void StateTableRows::Run(const Row& row, bool fail)
{
    if (row.loggedIn)
        LogIn("a@b.c", m_Ann, "Ann");
    // Set before prepare, so that the timeboard row can replace it with its own screen.
    m_Machine->SetTargetScreen(DuelnetQueryMachine::kRecommendsScreen);
    row.prepare(*this, *m_Machine);
    // Scripted only after prepare, so that requests made there still get the routes' normal
    // answers.
    if (fail)
        Script(row.command, support::HttpsReply::Status(500, "down"));
    // Drops what prepare sent; otherwise the first command checked below could be one of its own.
    ClearCommands();
    m_Machine->InitializeQuery(row.state);
    m_Machine->TransitionToQueryState(row.state, false);
    ASSERT_TRUE(m_Machine->GetQuery(row.state)) << "no query built";
    // Also returns true when the connecting dialog closes; false means the state was not left
    // within 20 seconds.
    ASSERT_TRUE(PollWhileIn(row.state));
    ASSERT_FALSE(Commands().empty());
    // Only the first command is compared: after a success the next state's query may already have
    // reached the server.
    EXPECT_EQ(Commands().front(), row.command);
    if (fail) {
        // A failure looks the same for all rows: the chain stops, the connecting dialog closes,
        // the error dialog opens and no screen change is asked for.
        EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);
        EXPECT_EQ(m_Machine->GetQueryResult(row.state), ResultFailed);
        EXPECT_FALSE(m_Screen.connecting);
        EXPECT_EQ(m_Screen.LastDialog(), "UI_CONNECTION_ERROR");
        EXPECT_TRUE(m_Screen.screens.empty());
        return;
    }
    EXPECT_EQ(m_Machine->GetQueryResult(row.state), row.next == row.state ? ResultNone : ResultSucceeded);
    EXPECT_EQ(m_Machine->GetQueryState(), row.next) << GetDuelnetQueryStateName(m_Machine->GetQueryState());
    if (row.next == QueryNone) {
        EXPECT_FALSE(m_Screen.connecting);
        // LastScreen gives 0 when no transition was recorded, which matches a row's 0. The friend
        // request row, for one, ends with screen 0 and only its dialog.
        EXPECT_EQ(m_Screen.LastScreen(), row.screen);
        EXPECT_EQ(m_Screen.LastDialog(), row.dialog ? row.dialog : "");
    } else {
        EXPECT_TRUE(m_Screen.connecting);
        // Still one opening: the dialog stays up from one state to the next rather than being
        // opened again.
        EXPECT_EQ(m_Screen.connectingOpened, 1);
        EXPECT_TRUE(m_Machine->GetQuery(row.next)) << "the next state's query runs";
        EXPECT_TRUE(m_Screen.dialogs.empty()) << m_Screen.LastDialog();
    }
}

std::vector<Row> Rows()
{
    using support::ComparisonRoute;
    using T = DuelnetStateTableTest;
    using M = DuelnetQueryMachine;
    return {
        {QuerySilentLogin, false,
         [](T& t, M&) {
             // The cast holds because Run passes its own object, which is a StateTableRows;
             // handing these functions a plain DuelnetStateTableTest would be undefined behaviour.
             auto& s = static_cast<StateTableRows&>(t);
             s.TieDevice("TOKEN", s.Ann(), "Ann");
         },
         "authentication/silentLogin", QueryListFriendsAfterLogin, 0, nullptr},
        {QueryLogin, false,
         [](T&, M& m) {
             m.SetEmail(L"a@b.c");
             m.SetPassword(L"x");
         },
         "authentication/expressLogin", QueryListPersonas, 0, nullptr},
        {QueryListPersonas, true, Nothing, "authentication/listPersonas", QueryLoginPersona, 0, nullptr},
        {QueryLoginPersona, true, [](T&, M& m) { m.SetPersonaName(L"Ann"); }, "authentication/loginPersona",
         QueryListFriendsAfterLogin, 0, nullptr},
        {QueryCreatePersona, true, [](T&, M& m) { m.SetPersonaName(L"Newbie"); }, "authentication/createPersona",
         QueryLoginPersona, 0, nullptr},
        {QueryRefreshRecommends, true, Nothing, CommandOf(ComparisonRoute::Refresh), QueryRecommends, 0, nullptr},
        {QueryRecommends, true, Nothing, CommandOf(ComparisonRoute::Recommends), QueryNone, M::kRecommendsScreen,
         nullptr},
        {QuerySubmitGameReport, true, [](T& t, M&) { static_cast<StateTableRows&>(t).WaitingResults(1); },
         "gamereporting/submitOfflineGameReport", QuerySyncProfile, 0, nullptr},
        {QueryTimeboard, true,
         [](T&, M& m) {
             m.SetTargetScreen(M::kTimeboardScreen);
             m.SetTimeboardRequest(general::http::duelnet::DuelnetUtilities::GetEventIDFromIndex(0), true);
         },
         CommandOf(ComparisonRoute::Timeboard), QueryNone, M::kTimeboardScreen, nullptr},
        {QueryListFriends, true, Nothing, "associationlists/getLists", QueryReceiveFriendRequests, 0, nullptr},
        {QueryListFriendsAfterLogin, true, Nothing, "associationlists/getLists", QuerySyncProfile, 0, nullptr},
        {QueryReceiveFriendRequests, true, [](T& t, M&) { static_cast<StateTableRows&>(t).BobAsksAnn(); },
         "messaging/getMessages", QuerySyncFriends, 0, nullptr},
        {QuerySearchPersona, true, [](T&, M& m) { m.SetSearchName(L"Cy"); }, "usersessions/lookupUser",
         QuerySendFriendRequest, 0, nullptr},
        {QuerySendFriendRequest, true,
         [](T& t, M& m) {
             // Stands in for the search state, which this row skips; only the persona part of the
             // entry is used.
             m.SetFoundPersona(static_cast<StateTableRows&>(t).Entry("Bob", static_cast<StateTableRows&>(t).Bob())
                                   ->m_PersonaDetails);
         },
         "messaging/sendMessage", QueryNone, 0, "UI_FRIEND_REQUEST_SENT"},
        {QueryAddFriend, true,
         [](T& t, M& m) {
             auto& s = static_cast<StateTableRows&>(t);
             // The request has to be waiting on the server as well as selected in the machine,
             // since the chain goes on to purge it.
             s.BobAsksAnn();
             m.SetSelectedRequest(s.Entry("Bob", s.Bob()));
         },
         "associationlists/addUsersToList", QueryPurgeFriendRequest, 0, nullptr},
        {QueryRemoveFriend, true,
         [](T& t, M& m) {
             auto& s = static_cast<StateTableRows&>(t);
             // The machine's friend list is filled by the chain, so it has to run before an entry
             // can be picked from it.
             s.FetchFriends();
             m.SetSelectedRequest(m.GetFriends().at(0));
         },
         "associationlists/removeUsersFromList", QueryListFriends, 0, nullptr},
        {QueryPurgeFriendRequest, true,
         [](T& t, M& m) {
             auto& s = static_cast<StateTableRows&>(t);
             s.BobAsksAnn();
             m.AddRequestToPurge(s.Entry("Bob", s.Bob()));
         },
         "messaging/purgeMessages", QueryListFriends, 0, nullptr},
        {QuerySyncFriends, true, Nothing, CommandOf(ComparisonRoute::FriendUpload), QueryFriendList, 0, nullptr},
        {QuerySyncProfile, true, Nothing, CommandOf(ComparisonRoute::ProfileUpload), QueryRefreshRecommends, 0,
         nullptr},
        {QueryFriendList, true, Nothing, CommandOf(ComparisonRoute::FriendData), QueryNone, M::kFriendsScreen, nullptr},
    };
}

TEST(DuelnetStateTable, EveryStateSendsItsCommandAndGoesOnOrStopsAsItsTableSays)
{
    const std::vector<Row> rows = Rows();
    // The count includes QueryNone, which has no query and so no row. A state added to the enum
    // without a row here stops the test before the loop.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kDuelnetQueryStateCount - 1));
    for (const Row& row : rows) {
        for (const bool fail : {false, true}) {
            // The runs share the same assertion lines, so only this trace tells which state and
            // which outcome failed.
            SCOPED_TRACE(std::string(GetDuelnetQueryStateName(row.state)) + (fail ? " failing" : " succeeding"));
            StateTableRows rig;
            rig.Begin();
            rig.Run(row, fail);
            rig.End();
        }
    }
}

}  // namespace
}  // namespace duelnettest
