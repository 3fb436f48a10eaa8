// The query machine's chains against the loopback services: the login
// chain end to end, the silent login's refusals, the error dialogs by
// error name, personas, full friend lists, the time-out on the fed clock,
// the cancel and a connection cut in the middle of a chain.

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>
#include <string>
#include <vector>

#include "DuelnetQueryRig.h"
#include "general/http/duelnet/DuelnetUtilities.h"
#include "qx/NetworkReachability.h"

namespace duelnettest {
namespace {

using namespace zarn::ui;
using general::http::HTTPQuery;
using zarn::gamedata::CareerType::Cop;
using zarn::gamedata::CareerType::Racer;

// SetUp registers these credentials and LogInFromRecommends types them, so the two ends agree
// without a scripted answer. The token has a second use: TieDevice stores it on the device for the
// silent login tests.
constexpr const char* kEmail = "a@b.c";
constexpr const char* kPassword = "x";
constexpr const char* kToken = "TOKEN";

// Adds one account with the persona Ann to the shared rig. Table tests here call TearDown and
// SetUp by hand between rows, so both must stay repeatable within one test.
class DuelnetChainTest : public DuelnetQueryTest {
protected:
    // The id in m_Ann is assigned anew with each call, so a row that rebuilds the rig must call
    // SetUp before it passes m_Ann to TieDevice, LogIn or FillFriendList.
    void SetUp() override
    {
        DuelnetQueryTest::SetUp();
        m_Ann = m_Account.AddUser(kEmail, kPassword, kToken, "Ann");
    }
    // Types the login and presses OK on 62 after 64 sent the player there.
    void LogInFromRecommends()
    {
        // The device is untied here, so this starts no query; it moves to the login screen and
        // leaves 64 as the target that the later login works towards. A failed ASSERT in this
        // helper returns from the helper alone, and the calling test runs on.
        ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kRecommendsScreen, true));
        // Has to come before OnLoginPressed, which starts the login request that the key is meant
        // for.
        m_Account.SetNextSessionKey(kLiveSession);
        m_Machine->SetEmail(Wide(kEmail));
        m_Machine->SetPassword(Wide(kPassword));
        ASSERT_TRUE(m_Machine->OnLoginPressed());
    }
    int64_t m_Ann = 0;
};

// GenerateQuery returns true although nothing is sent: without a stored login there is nothing to
// try silently, so the machine asks for the login screen and stays idle.
TEST_F(DuelnetChainTest, FromRecommendsUntiedTheLoginScreenFollowsWithoutAQuery)
{
    EXPECT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kRecommendsScreen, true));
    EXPECT_EQ(m_Screen.screens, std::vector<int>{DuelnetQueryMachine::kLoginScreen});
    EXPECT_EQ(m_Screen.pendings, std::vector<bool>{true});
    EXPECT_EQ(m_Screen.connectingOpened, 0);
    EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);
    // The wanted screen must survive the detour to 62, because the login chain reads its
    // destination from it once the player has typed the login.
    EXPECT_EQ(m_Machine->GetTargetScreen(), DuelnetQueryMachine::kRecommendsScreen);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(DuelnetChainTest, LoginSendsTheWholeChainInOrderAndEndsOnRecommendsWithTheBonusOncePerSave)
{
    // With an empty friend list the chain would turn to the friends screen, so two friends are
    // needed for it to reach 64. The two waiting results account for the two equal report commands
    // below.
    m_Account.FillFriendList(m_Ann, 2);
    WaitingResults(2);
    LogInFromRecommends();
    EXPECT_EQ(m_Machine->GetQueryState(), QueryLogin);
    EXPECT_FALSE(m_Screen.lastDeferred);
    ASSERT_TRUE(Poll());

    // Three commands log in, one counts the friends, one report goes out for each of the two
    // waiting results, then the profile is uploaded, the feed rebuilt and at last fetched. The
    // order matters: results and points reach the service before the feed is rebuilt.
    const std::vector<std::string> expected = {
        "authentication/expressLogin", "authentication/listPersonas", "authentication/loginPersona",
        "associationlists/getLists",   "gamereporting/submitOfflineGameReport",
        "gamereporting/submitOfflineGameReport", CommandOf(support::ComparisonRoute::ProfileUpload),
        CommandOf(support::ComparisonRoute::Refresh), CommandOf(support::ComparisonRoute::Recommends)};
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(m_Screen.connectingOpened, 1);
    EXPECT_TRUE(m_Screen.dialogs.empty()) << m_Screen.LastDialog();
    EXPECT_EQ(m_Screen.LastScreen(), DuelnetQueryMachine::kRecommendsScreen);
    EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);
    EXPECT_EQ(m_Machine->GetQueryResult(QueryRecommends), ResultSucceeded);
    EXPECT_TRUE(Account().IsLoggedIn());
    EXPECT_TRUE(Account().IsTiedToAccount());
    EXPECT_EQ(Account().GetPersonaID(), m_Ann);
    EXPECT_EQ(Account().GetFriendCount(), 2);
    EXPECT_EQ(m_Machine->GetPersonaName(), L"Ann");
    EXPECT_FALSE(m_Machine->GetStories().empty());

    // The bonus, the reports marked and the save written for each.
    EXPECT_EQ(m_Progression->GetCareerPoints(Cop), DuelnetQueryMachine::kBonusCareerPoints);
    EXPECT_EQ(m_Progression->GetCareerPoints(Racer), DuelnetQueryMachine::kBonusCareerPoints);
    EXPECT_TRUE(m_Progression->HasDuelnetBonusBeenAwarded());
    EXPECT_TRUE(m_Machine->IsRewardJustAwarded());
    EXPECT_EQ(m_Account.Reports().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const auto details = m_Duelnet.GetEventDetailsFromDatabase(
            general::http::duelnet::DuelnetUtilities::GetEventIDFromIndex(i));
        EXPECT_TRUE(details->m_Uploaded);
        EXPECT_EQ(details->m_Attempts, 0);
    }
    // One save for the bonus and one for each of the two reports make 3. A chain with the same two
    // reports but no bonus, as in the waiting-results test further down, saves twice.
    EXPECT_EQ(m_Saves, 3);
    EXPECT_EQ(m_ProgressionUpdates, 1);
    EXPECT_EQ(Count("1392 15 Menu Login Successful"), 1);

    // Signed out and in again (another account would do the same): no
    // second bonus.
    ASSERT_TRUE(m_Machine->OnDuelnetSignOut());
    // The first login left this flag set. It is cleared by hand so that the EXPECT_FALSE after the
    // second login shows that no new award was made, not just that the old one was forgotten.
    m_Machine->ClearRewardJustAwarded();
    ClearCommands();
    m_Account.SetNextSessionKey(kLiveSession);
    m_Machine->SetEmail(Wide(kEmail));
    m_Machine->SetPassword(Wide(kPassword));
    ASSERT_TRUE(m_Machine->OnLoginPressed());
    ASSERT_TRUE(Poll());
    EXPECT_EQ(m_Screen.LastScreen(), DuelnetQueryMachine::kRecommendsScreen);
    EXPECT_EQ(m_Progression->GetCareerPoints(Cop), DuelnetQueryMachine::kBonusCareerPoints);
    EXPECT_EQ(m_Progression->GetCareerPoints(Racer), DuelnetQueryMachine::kBonusCareerPoints);
    EXPECT_FALSE(m_Machine->IsRewardJustAwarded());
    // The feed was rebuilt a moment ago: only fetched now.
    EXPECT_EQ(Commands().back(), CommandOf(support::ComparisonRoute::Recommends));
    // The login commands come before the feed, so there are at least two entries and size() - 2
    // does not wrap. It points at the command just before the fetch, where a rebuild would stand.
    EXPECT_NE(Commands()[Commands().size() - 2], CommandOf(support::ComparisonRoute::Refresh));
}

TEST_F(DuelnetChainTest, AnAccountWithoutFriendsEndsOnTheFriendsScreenUnlessItCameFromTheResults)
{
    // No friend list is filled for Ann, so the count fetched after the login is 0 and the chain
    // leaves its target 64 for the friends screen, whose own queries end with the friend data.
    LogInFromRecommends();
    ASSERT_TRUE(Poll());
    EXPECT_EQ(m_Screen.LastScreen(), DuelnetQueryMachine::kFriendsScreen);
    EXPECT_EQ(Commands().back(), CommandOf(support::ComparisonRoute::FriendData));
    EXPECT_EQ(m_Machine->GetQueryResult(QueryFriendList), ResultSucceeded);
}

TEST_F(DuelnetChainTest, TheBonusSaturatesAtTheLargestCount)
{
    // The largest count is 4294967295, so Cop starts at 4294967290 with room for 5 more points. A
    // plain 32-bit addition of a larger bonus would wrap round to a small number; the award has to
    // stop at the top.
    const uint32_t top = std::numeric_limits<uint32_t>::max();
    m_Progression->SetCareerPoints(top - 5, Cop);
    m_Progression->SetCareerPoints(7, Racer);
    m_Machine->AwardBountyReward();
    EXPECT_EQ(m_Progression->GetCareerPoints(Cop), top);
    EXPECT_EQ(m_Progression->GetCareerPoints(Racer), 7u + DuelnetQueryMachine::kBonusCareerPoints);
    // The second award must change nothing. Racer is the one to check, because Cop already stands
    // at the maximum and would look the same after another award.
    m_Machine->AwardBountyReward();
    EXPECT_EQ(m_Progression->GetCareerPoints(Racer), 7u + DuelnetQueryMachine::kBonusCareerPoints);
}

// A silent login's failures: a refused login unties the device and sends
// the player to the login screen; a service fault, an empty answer or the
// transport keep the stored login and leave to the return screen.
TEST_F(DuelnetChainTest, ASilentLoginRefusedUntiesTheDeviceOtherFailuresKeepIt)
{
    // The field erased says whether the refusal removes the stored login; afterOK is the screen
    // reached once the dialog is confirmed, where 62 is the login screen.
    struct Case {
        const char* what;
        support::HttpsReply reply;
        bool erased;
        const char* dialog;
        int afterOK;
    };
    // Just the first two rows say that the stored login itself is wrong, and they untie the
    // device. The other failures say nothing about the login, so erasing it there would force the
    // player to type it again after a passing fault.
    const std::vector<Case> cases = {
        {"wrong password", AccountError("AUTH_ERR_INVALID_PASSWORD"), true, "UI_INCORRECT_LOGIN", 62},
        {"unknown user", AccountError("AUTH_ERR_INVALID_USER"), true, "UI_INCORRECT_LOGIN", 62},
        {"other error name", AccountError("AUTH_ERR_SERVICE_BUSY"), false, "UI_CONNECTION_ERROR", kMainMenuScreen},
        {"error without a name", AccountError(""), false, "UI_SERVER_ERROR", kMainMenuScreen},
        {"empty answer", support::HttpsReply::Ok(""), false, "UI_SERVER_ERROR", kMainMenuScreen},
        {"transport", support::HttpsReply::Hostile(support::HttpsReply::Mode::ResetMidBody, "<a>"), false,
         "UI_CONNECTION_ERROR", kMainMenuScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh rig, since the previous one may have untied the device and left
        // dialogs, commands and log entries that the exact comparisons below would count. The
        // framework's own TearDown then closes the last row.
        TearDown();
        SetUp();
        TieDevice(kToken, m_Ann, "Ann");
        // The answer must be in place before GenerateQuery, because on a tied device that call
        // starts the silent login at once.
        Script("authentication/silentLogin", c.reply);
        ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kRecommendsScreen, true));
        EXPECT_EQ(m_Machine->GetQueryState(), QuerySilentLogin);
        // A silent login is started deferred, whereas the login typed by the player in the chain
        // test above is not.
        EXPECT_TRUE(m_Screen.lastDeferred);
        ASSERT_TRUE(Poll());
        EXPECT_EQ(Commands(), std::vector<std::string>{"authentication/silentLogin"});
        EXPECT_EQ(m_Screen.LastDialog(), c.dialog);
        EXPECT_EQ(Account().IsTiedToAccount(), !c.erased);
        EXPECT_EQ(Account().GetPersistentPCLoginToken().empty(), c.erased);
        EXPECT_FALSE(Account().IsLoggedIn());
        EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);
        EXPECT_EQ(m_Machine->GetQueryResult(QuerySilentLogin), ResultFailed);
        EXPECT_EQ(Count("1392 15 Auto Login Unsuccessful"), 1);
        // A failure alone moves the player nowhere. The change of screen waits for the dialog's
        // OK, so the message is not lost behind a new screen.
        EXPECT_TRUE(m_Screen.screens.empty());
        EXPECT_TRUE(m_Screen.ConfirmLast());
        EXPECT_EQ(m_Screen.LastScreen(), c.afterOK);
    }
}

TEST_F(DuelnetChainTest, ASilentLoginGoesOnWithTheFriendCountWithoutBonusOrSave)
{
    m_Account.FillFriendList(m_Ann, 1);
    TieDevice(kToken, m_Ann, "Ann");
    m_Account.SetNextSessionKey(kLiveSession);
    ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kFriendsScreen, true));
    ASSERT_TRUE(Poll());
    // The stored login needs no persona list or persona login. The friend list is fetched twice:
    // first for the count that follows a login, then as the first step of the friends screen's own
    // chain.
    const std::vector<std::string> expected = {
        "authentication/silentLogin", "associationlists/getLists", CommandOf(support::ComparisonRoute::ProfileUpload),
        "associationlists/getLists",  "messaging/getMessages",     CommandOf(support::ComparisonRoute::FriendUpload),
        CommandOf(support::ComparisonRoute::FriendData)};
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(m_Screen.LastScreen(), DuelnetQueryMachine::kFriendsScreen);
    EXPECT_EQ(Count("1392 15 Auto Login Successful"), 1);
    // Nothing calls for a save here: there are no waiting results to mark as sent, and the silent
    // login awards no bonus.
    EXPECT_EQ(m_Saves, 0);
    EXPECT_FALSE(m_Progression->HasDuelnetBonusBeenAwarded());
    EXPECT_EQ(m_Machine->GetFriendListEntries().size(), 1u);
}

// The dialog of a failed command is chosen by the service's error name.
TEST_F(DuelnetChainTest, ErrorDialogsFollowTheErrorNameAndResetTheSessionOnlyForFaults)
{
    struct Case {
        const char* errorName;
        const char* dialog;
        bool sessionReset;
    };
    // All rows fail the same command, createPersona, so the dialog can depend on the error name
    // alone; even a password error gets its usual text there. Mistakes the player can correct keep
    // the session, while an unknown name such as SOMETHING_NEW drops it.
    const std::vector<Case> cases = {
        {"AUTH_ERR_EXISTS", "UI_PERSONA_ALREADY_EXISTS", false},
        {"AUTH_ERR_FIELD_TOO_LONG", "UI_PERSONA_TOO_LONG", false},
        {"AUTH_ERR_FIELD_TOO_SHORT", "UI_PERSONA_TOO_SHORT", false},
        {"AUTH_ERR_FIELD_NOT_ALLOWED", "UI_PERSONA_INVALID", false},
        {"AUTH_ERR_INVALID_PASSWORD", "UI_INCORRECT_LOGIN", false},
        {"SOMETHING_NEW", "UI_CONNECTION_ERROR", true},
        {"", "UI_SERVER_ERROR", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorName);
        TearDown();
        SetUp();
        // LogIn sets up the session directly and leaves no commands in the record. A live session
        // is needed here, or the check for a dropped one would hold in any case.
        LogIn(kEmail, m_Ann, "Ann");
        m_Screen.current = DuelnetQueryMachine::kPersonaScreen;
        Script("authentication/createPersona", AccountError(c.errorName));
        m_Machine->SetPersonaName(L"Newbie");
        ASSERT_TRUE(m_Machine->OnCreatePersonaPressed());
        ASSERT_TRUE(Poll());
        EXPECT_EQ(m_Screen.LastDialog(), c.dialog);
        EXPECT_EQ(Account().IsLoggedIn(), !c.sessionReset);
        // The player stays on 63 to change the name.
        EXPECT_TRUE(m_Screen.ConfirmLast());
        EXPECT_TRUE(m_Screen.screens.empty());
    }
}

TEST_F(DuelnetChainTest, TheServiceItselfRefusesBadPersonaNamesWithTheirOwnDialogs)
{
    struct Case {
        const char* name;
        const char* dialog;
    };
    // No answer is scripted, so the loopback service judges the names itself. SetUp already
    // registered Ann, the second name has 2 characters, the third 17, and the last has a permitted
    // length but contains a space and an exclamation mark.
    const std::vector<Case> cases = {
        {"Ann", "UI_PERSONA_ALREADY_EXISTS"},
        {"ab", "UI_PERSONA_TOO_SHORT"},
        {"abcdefghijklmnopq", "UI_PERSONA_TOO_LONG"},
        {"a b!", "UI_PERSONA_INVALID"},
    };
    // One login serves all rows. That works because these refusals keep the session, so the next
    // name can be tried at once.
    LogIn(kEmail, m_Ann, "Ann");
    m_Screen.current = DuelnetQueryMachine::kPersonaScreen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Machine->SetPersonaName(Wide(c.name));
        ASSERT_TRUE(m_Machine->OnCreatePersonaPressed());
        ASSERT_TRUE(Poll());
        EXPECT_EQ(m_Screen.LastDialog(), c.dialog);
        EXPECT_EQ(m_Machine->GetQueryResult(QueryCreatePersona), ResultFailed);
    }
}

TEST_F(DuelnetChainTest, AnAccountWithoutPersonaGetsTheCreateScreenAndLogsInWithTheNewOne)
{
    m_Account.AddUser("new@b.c", "pw", "NEWTOKEN");
    // The steps of LogInFromRecommends are written out because that helper types Ann's login, and
    // this test needs an account added without a persona.
    ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kRecommendsScreen, true));
    m_Account.SetNextSessionKey(kLiveSession);
    m_Machine->SetEmail(L"new@b.c");
    m_Machine->SetPassword(L"pw");
    ASSERT_TRUE(m_Machine->OnLoginPressed());
    ASSERT_TRUE(Poll());
    EXPECT_EQ(Commands(), (std::vector<std::string>{"authentication/expressLogin", "authentication/listPersonas"}));
    EXPECT_EQ(m_Screen.LastScreen(), DuelnetQueryMachine::kPersonaScreen);
    EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);
    // The account's password was accepted, yet the player does not count as logged in until a
    // persona is. The chain rests on 63 with no query running, waiting for a name.
    EXPECT_FALSE(Account().IsLoggedIn());

    m_Machine->SetPersonaName(L"Newbie");
    ASSERT_TRUE(m_Machine->OnCreatePersonaPressed());
    ASSERT_TRUE(Poll());
    const std::vector<std::string> commands = Commands();
    // Ends the test before the index reads below if the chain stopped early. The record was not
    // cleared, so entries 0 and 1 are the first half's login and persona list, and creating the
    // persona continues at 2.
    ASSERT_GE(commands.size(), 5u);
    EXPECT_EQ(commands[2], "authentication/createPersona");
    EXPECT_EQ(commands[3], "authentication/loginPersona");
    EXPECT_TRUE(Account().IsLoggedIn());
    EXPECT_EQ(Narrow(Account().GetPersonaDetails()->m_DisplayName), "Newbie");
    EXPECT_TRUE(m_Progression->HasDuelnetBonusBeenAwarded());
    // No friends yet: the chain ends on the friends screen.
    EXPECT_EQ(m_Screen.LastScreen(), DuelnetQueryMachine::kFriendsScreen);
}

// Error 13 on accepting a request: whose list is full decides the text.
TEST_F(DuelnetChainTest, AFullFriendListNamesWhoseListIsFull)
{
    struct Case {
        int ownFriends;
        const char* dialog;
        bool named;
    };
    // A list holds 100 friends. With 100 of their own the player's list is the full one; with 99
    // there is still one place, so it must be the other player's, and the dialog names that
    // player.
    const std::vector<Case> cases = {
        {100, "UI_DUELNET_ERROR_TOO_MANY_FRIENDS", false},
        {99, "UI_DUELNET_ERROR_TOO_MANY_FRIENDS_THEM", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownFriends);
        TearDown();
        SetUp();
        LogIn(kEmail, m_Ann, "Ann");
        m_Account.FillFriendList(m_Ann, c.ownFriends);
        m_Screen.current = DuelnetQueryMachine::kFriendsScreen;
        // This first chain loads the list, and with it the friend count. The service sends the
        // same error in both rows, so the count is what tells them apart.
        ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kFriendsScreen, true));
        ASSERT_TRUE(Poll());
        EXPECT_EQ(Account().GetFriendCount(), c.ownFriends);
        EXPECT_EQ(m_Machine->GetFriends().size(), static_cast<std::size_t>(c.ownFriends));

        // Bob exists just on this side. The scripted error answers the request, so the service
        // needs no persona with the id 77.
        const auto bob = boost::make_shared<general::http::corvid::FriendDetails>(
            boost::make_shared<general::http::corvid::PersonaDetails>(L"Bob", 77),
            general::http::corvid::FriendState(1));
        m_Machine->SetSelectedRequest(bob);
        // Request and pending query must both be set before GenerateQuery, which then starts with
        // QueryAddFriend instead of fetching the list.
        m_Machine->SetPendingFriendsQuery(QueryAddFriend);
        Script("associationlists/addUsersToList", AccountError("ASSOCIATIONLIST_ERR_LIST_IS_FULL_OR_TOO_MANY_USERS"));
        ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kFriendsScreen, false));
        EXPECT_EQ(m_Machine->GetQueryState(), QueryAddFriend);
        ASSERT_TRUE(Poll());
        EXPECT_EQ(m_Screen.LastDialog(), c.dialog);
        EXPECT_EQ(m_Screen.dialogs.back().m_HasArgument, c.named);
        if (c.named) {
            EXPECT_EQ(m_Screen.dialogs.back().m_Argument, L"Bob");
        }
        EXPECT_TRUE(Account().IsLoggedIn());
    }
}

// The network goes while a query is held: a reachable network only
// re-arms the time-out; within one time-out of losing it "UI_NO_INTERNET"
// shows, the held query is stopped, and the dialog's OK leaves the screen.
TEST_F(DuelnetChainTest, LostReachabilityShowsNoInternetWithinOneTimeOutAndItsOKLeaves)
{
    // A returnScreen of 0 means there is none to go back to, and the login screen takes its place.
    struct Case {
        int returnScreen;
        int afterOK;
    };
    for (const Case& c : {Case{kMainMenuScreen, kMainMenuScreen}, Case{0, DuelnetQueryMachine::kLoginScreen}}) {
        SCOPED_TRACE(c.returnScreen);
        TearDown();
        SetUp();
        m_ReturnScreen = c.returnScreen;
        LogIn(kEmail, m_Ann, "Ann");
        m_Screen.current = DuelnetQueryMachine::kFriendsScreen;
        // The service takes this command and never answers, which keeps the query running for as
        // long as the test needs it.
        Script("associationlists/getLists", support::HttpsReply::Hostile(support::HttpsReply::Mode::Silent));
        ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kFriendsScreen, true));
        ASSERT_TRUE(WaitForCommands(1));
        // The test keeps its own reference, because the machine gives up its query when it stops
        // it. Without this one the end of the request's thread could not be watched afterwards.
        const auto held = m_Machine->GetQuery(QueryListFriends);
        ASSERT_TRUE(held);
        // Whole seconds: the timer lands on exactly 0 before it runs out.
        EXPECT_FALSE(Poll(1.0f, 95));
        EXPECT_TRUE(m_Screen.dialogs.empty());
        EXPECT_EQ(m_Machine->GetQueryState(), QueryListFriends);
        // A value above 0 shows that the timer was armed again each time it ran out, and that it
        // is not left standing at zero after 95 seconds on the fed clock.
        EXPECT_GT(m_Machine->GetQueryTimer(), 0.0f);

        m_Reachable = false;
        // The timer may stand anywhere in its run when the network goes. Steps of one second, 32
        // at most, are enough to reach its next end, and Poll returns true as soon as the chain
        // has stopped.
        EXPECT_TRUE(Poll(1.0f, 32));
        EXPECT_EQ(m_Screen.LastDialog(), "UI_NO_INTERNET");
        EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);
        // A stopped query counts as never finished in the machine's record, so the result is
        // ResultNone and not ResultFailed. The request object, seen through the reference kept
        // above, reports a failure of its own.
        EXPECT_EQ(m_Machine->GetQueryResult(QueryListFriends), ResultNone);
        EXPECT_FALSE(m_Machine->GetQuery(QueryListFriends));
        // The screen stays until the dialog is seen and confirmed.
        EXPECT_TRUE(m_Screen.screens.empty());
        EXPECT_TRUE(m_Screen.ConfirmLast());
        EXPECT_EQ(m_Screen.LastScreen(), c.afterOK);
        // The held request was stopped: its thread ends long before the
        // transfer's own time-out.
        EXPECT_TRUE(held->WaitForRunEnd(5.0f));
        EXPECT_EQ(held->GetResult(), HTTPQuery::kFailed);
    }
}

// A slow answer (held over three time-outs of the fed clock) is waited for
// while the network is reachable, and the chain then goes on.
TEST_F(DuelnetChainTest, ASlowAnswerIsWaitedForWhileTheNetworkIsReachable)
{
    m_Account.FillFriendList(m_Ann, 1);
    // Hold delays the real answer until Release, unlike the silent reply used for lost networks,
    // which never comes. So this chain can still finish properly.
    Hold("associationlists/getLists");
    LogInFromRecommends();
    // The chain runs (no time passing) up to the held command.
    for (int i = 0; i < 20000 && Commands().size() < 4; ++i)
        ASSERT_FALSE(Poll(0.0f, 1));
    // The four are login, persona list, persona login and friend list. Polling with zero time up
    // to here keeps the fed clock still, so the 95 seconds that follow all fall on the held
    // command. The loop's limit ends the test if the chain stalls.
    ASSERT_EQ(Commands().size(), 4u);
    EXPECT_EQ(Commands().back(), "associationlists/getLists");
    EXPECT_FALSE(Poll(1.0f, 95));
    EXPECT_EQ(m_Machine->GetQueryState(), QueryListFriendsAfterLogin);
    EXPECT_TRUE(m_Screen.dialogs.empty());
    Release();
    ASSERT_TRUE(Poll(1.0f));
    EXPECT_TRUE(m_Screen.dialogs.empty()) << m_Screen.LastDialog();
    EXPECT_EQ(m_Screen.LastScreen(), DuelnetQueryMachine::kRecommendsScreen);
    EXPECT_EQ(m_Machine->GetQueryResult(QueryRecommends), ResultSucceeded);
}

TEST_F(DuelnetChainTest, CancelLeavesByTheScreenAndAMidChainCancelStopsTheRunningQuery)
{
    struct Case {
        int screen;
        int returnScreen;
        int leadsTo;  // 0: the post-race flow
    };
    // Friends and recommends leave to the return screen, or to the login without one. Adding a
    // friend leads back to its own input screen, and the results carry on with the post-race flow
    // even though a return screen is set.
    const std::vector<Case> cases = {
        {DuelnetQueryMachine::kFriendsScreen, 0, DuelnetQueryMachine::kLoginScreen},
        {DuelnetQueryMachine::kFriendsScreen, kMainMenuScreen, kMainMenuScreen},
        {DuelnetQueryMachine::kRecommendsScreen, 0, DuelnetQueryMachine::kLoginScreen},
        {DuelnetQueryMachine::kAddFriendScreen, kMainMenuScreen, DuelnetQueryMachine::kAddFriendScreen},
        {DuelnetQueryMachine::kResultsScreen, kMainMenuScreen, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        TearDown();
        SetUp();
        m_ReturnScreen = c.returnScreen;
        LogIn(kEmail, m_Ann, "Ann");
        m_Screen.current = c.screen;
        Script("associationlists/getLists", support::HttpsReply::Hostile(support::HttpsReply::Mode::Silent));
        m_Machine->SetPendingFriendsQuery(QueryNone);
        // Friends chain, held at its first query, whatever the screen.
        m_Machine->InitializeQuery(QueryListFriends);
        // InitializeQuery followed by TransitionToQueryState enters the chain at a chosen state.
        // GenerateQuery is avoided because it works from a wanted screen, and here the same query
        // has to run under different current screens.
        m_Machine->TransitionToQueryState(QueryListFriends, false);
        ASSERT_TRUE(WaitForCommands(1));
        // Taken before the cancel, which makes the machine drop its query. The copy lets the test
        // see that the request really ends and is not merely forgotten.
        const auto held = m_Machine->GetQuery(QueryListFriends);
        ASSERT_TRUE(held);
        ASSERT_FALSE(Poll(0.0f, 5));

        EXPECT_TRUE(m_Machine->OnCancelQuery());
        // The recorded connecting dialog is marked as closed by hand, so the follow-up chain
        // starts without one on the screen.
        m_Screen.connecting = false;
        EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);
        EXPECT_FALSE(m_Machine->GetQuery(QueryListFriends));
        if (c.leadsTo == 0) {
            EXPECT_EQ(m_Screen.postRace, 1);
        } else {
            EXPECT_EQ(m_Screen.LastScreen(), c.leadsTo);
        }
        EXPECT_TRUE(held->WaitForRunEnd(5.0f));
        EXPECT_EQ(held->GetResult(), HTTPQuery::kFailed);

        // The next chain runs at once.
        Unscript("associationlists/getLists");
        // With the script removed the service answers normally again. The chain has to run to its
        // end, which shows that the cancelled query left behind nothing that blocks or stops the
        // next one.
        m_Screen.current = DuelnetQueryMachine::kFriendsScreen;
        ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kFriendsScreen, false));
        ASSERT_TRUE(Poll());
        EXPECT_EQ(m_Machine->GetQueryResult(QueryFriendList), ResultSucceeded);
    }
}

TEST_F(DuelnetChainTest, AConnectionCutMidChainShowsTheConnectionErrorAndKeepsWhatWasFetched)
{
    m_Account.FillFriendList(m_Ann, 3);
    // The reply breaks off in its body, at the fourth command of the chain. The three login steps
    // before it keep their own successful results, and just the state that failed is marked as
    // such.
    Script("associationlists/getLists", support::HttpsReply::Hostile(support::HttpsReply::Mode::ResetMidBody, "<x>"));
    LogInFromRecommends();
    ASSERT_TRUE(Poll());
    EXPECT_EQ(Commands().back(), "associationlists/getLists");
    EXPECT_EQ(m_Screen.LastDialog(), "UI_CONNECTION_ERROR");
    EXPECT_EQ(m_Machine->GetQueryResult(QueryLogin), ResultSucceeded);
    EXPECT_EQ(m_Machine->GetQueryResult(QueryListPersonas), ResultSucceeded);
    EXPECT_EQ(m_Machine->GetQueryResult(QueryLoginPersona), ResultSucceeded);
    EXPECT_EQ(m_Machine->GetQueryResult(QueryListFriendsAfterLogin), ResultFailed);
    // The session is dropped, the device stays tied: the next entry logs in
    // silently.
    EXPECT_FALSE(Account().IsLoggedIn());
    EXPECT_TRUE(Account().IsTiedToAccount());
    // On the login screen an error's OK keeps the player where they are, so the list of moves
    // below stays at one entry. Under another current screen the OK could add a second.
    m_Screen.current = DuelnetQueryMachine::kLoginScreen;
    EXPECT_TRUE(m_Screen.ConfirmLast());
    EXPECT_TRUE(m_Screen.screens.size() == 1u);  // only the first move to 62
    ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kRecommendsScreen, true));
    EXPECT_EQ(m_Machine->GetQueryState(), QuerySilentLogin);
}

// A chain state that started no query ends the chain instead of waiting.
TEST_F(DuelnetChainTest, AStateWithoutAQueryEndsTheChain)
{
    LogIn(kEmail, m_Ann, "Ann");
    m_Machine->SetTargetScreen(DuelnetQueryMachine::kFriendsScreen);
    // Accepting with no request selected: nothing to send.
    m_Machine->SetPendingFriendsQuery(QueryAddFriend);
    // The chain is entered at the profile upload, which does run. The state after it is the
    // pending friend request, and with no request selected that one has nothing to send.
    m_Machine->InitializeQuery(QuerySyncProfile);
    m_Machine->TransitionToQueryState(QuerySyncProfile, false);
    // The clock moves here, with a limit of 200 polls. A chain waiting for a query that was never
    // started would use them all up and make Poll return false.
    ASSERT_TRUE(Poll(1.0f, 200));
    EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);
    EXPECT_EQ(m_Screen.LastScreen(), DuelnetQueryMachine::kFriendsScreen);
    EXPECT_TRUE(m_Screen.dialogs.empty());

    // After a login with no screen wanted: the service's hub.
    m_Machine->SetTargetScreen(0);
    // The target was just set to 0, so there is no screen to end on, and the machine falls back to
    // recommends.
    m_Machine->InitializeQuery(QuerySyncProfile);
    m_Machine->TransitionToQueryState(QuerySyncProfile, false);
    ASSERT_TRUE(Poll(1.0f, 200));
    EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);
    EXPECT_EQ(m_Screen.LastScreen(), DuelnetQueryMachine::kRecommendsScreen);
}

TEST_F(DuelnetChainTest, TheFeedIsRebuiltAtMostOncePerRefreshTime)
{
    LogIn(kEmail, m_Ann, "Ann");
    struct Case {
        int advanceMs;
        bool rebuilt;
    };
    // The steps add up across the rows. After the first rebuild 59000 and 999 make 59999 ms, still
    // too early; 1 more makes 60000 and allows the next rebuild, which starts the count again, so
    // 1000 is too early once more.
    const std::vector<Case> cases = {{0, true}, {59000, false}, {999, false}, {1, true}, {1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advanceMs);
        // The timer is static and so belongs to no single machine; the first row relies on it
        // having run out before the test. The border of one millisecond holds only as long as
        // polling does not move this timer as well.
        DuelnetQueryMachine::UpdateRecommendsQueryCacheTimer(qx::Timestep(c.advanceMs));
        ClearCommands();
        ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kRecommendsScreen, false));
        ASSERT_TRUE(Poll());
        std::vector<std::string> expected;
        if (c.rebuilt)
            expected.push_back(CommandOf(support::ComparisonRoute::Refresh));
        expected.push_back(CommandOf(support::ComparisonRoute::Recommends));
        EXPECT_EQ(Commands(), expected);
    }
}

TEST_F(DuelnetChainTest, SearchingAFriendAlreadyListedOrUnknownKeepsThePlayerOnTheAddScreen)
{
    const int64_t cy = m_Account.AddPersona("cy@b.c", "Cy");
    LogIn(kEmail, m_Ann, "Ann");
    m_Account.FillFriendList(m_Ann, 1);  // "filler0"
    m_Screen.current = DuelnetQueryMachine::kFriendsScreen;
    // The friends are loaded first, because a name can be recognised as already listed only once
    // the machine holds the list. The search rows below never fetch it.
    ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kFriendsScreen, false));
    ASSERT_TRUE(Poll());
    ASSERT_EQ(m_Machine->GetFriendListEntries().size(), 1u);
    m_Screen.current = DuelnetQueryMachine::kAddFriendScreen;

    struct Case {
        const char* name;
        const char* dialog;
        const char* argument;  // nullptr: none
    };
    // The first name is unknown to the service, the second is in Ann's list and the third is a
    // persona who is not yet a friend. Just the last one leads to a message.
    const std::vector<Case> cases = {
        {"Nobody", "UI_PERSONA_NOT_FOUND", nullptr},
        {"filler0", "UI_PERSONA_ALREADY_FRIENDS", "filler0"},
        {"Cy", "UI_FRIEND_REQUEST_SENT", "Cy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Machine->SetSearchName(Wide(c.name));
        ASSERT_TRUE(m_Machine->OnAddFriendPressed());
        ASSERT_TRUE(Poll());
        EXPECT_EQ(m_Screen.LastDialog(), c.dialog);
        EXPECT_EQ(m_Screen.dialogs.back().m_HasArgument, c.argument != nullptr);
        if (c.argument) {
            EXPECT_EQ(m_Screen.dialogs.back().m_Argument, Wide(c.argument));
        }
        // In all three rows the player is still on the add screen while the dialog shows. After
        // the sent request it is the OK, confirmed at the end of the test, that leads to the
        // friends screen.
        EXPECT_EQ(m_Screen.current, DuelnetQueryMachine::kAddFriendScreen);
        EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);
    }
    EXPECT_EQ(m_Machine->GetQueryResult(QuerySearchPersona), ResultSucceeded);
    ASSERT_EQ(m_Account.Messages(cy).size(), 1u);
    EXPECT_EQ(m_Account.Messages(cy)[0].second, "Ann");
    // The entry is logged for each press, not for each request that was delivered: three names
    // were tried, but Cy's mailbox holds one message.
    EXPECT_EQ(Count("1395 15 Request Sent"), 3);
    EXPECT_TRUE(m_Screen.ConfirmLast());
    EXPECT_EQ(m_Screen.LastScreen(), DuelnetQueryMachine::kFriendsScreen);
}

// A race's and a speed trap's results go out with their own report type,
// the game type id sign-extended from its 32-bit constant.
TEST_F(DuelnetChainTest, EachWaitingResultIsReportedWithItsKindsTypeAndMarkedSent)
{
    using general::http::duelnet::DuelnetUtilities;
    LogIn(kEmail, m_Ann, "Ann");
    WaitingResults(2);
    // Turns the second of two like results into a speed trap, so that one chain has to send both
    // kinds.
    m_Duelnet.GetEventDetailsFromDatabase(DuelnetUtilities::GetEventIDFromIndex(1))->m_IsSpeedtrap = true;
    m_Machine->SetTargetScreen(DuelnetQueryMachine::kResultsScreen);
    // The event for the wall is set before the chain starts, because fetching that wall is its
    // last step, after the results and the profile have gone out.
    m_Machine->SetTimeboardRequest(DuelnetUtilities::GetEventIDFromIndex(0), false);
    ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kResultsScreen, false));
    ASSERT_TRUE(Poll());
    const std::vector<std::string> expected = {
        "gamereporting/submitOfflineGameReport", "gamereporting/submitOfflineGameReport",
        CommandOf(support::ComparisonRoute::ProfileUpload), CommandOf(support::ComparisonRoute::Timeboard)};
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(m_Screen.LastScreen(), DuelnetQueryMachine::kResultsScreen);
    EXPECT_TRUE(m_Machine->GetTimeboardDetails());
    const auto reports = m_Account.Reports();
    ASSERT_EQ(reports.size(), 2u);
    struct Case {
        std::string name;
        std::string type;
    };
    // The second constant has its top bit set. Read as unsigned it is 2931954320; extended with
    // its sign to 64 bits it becomes 2931954320 - 4294967296 = -1363012976, and that is the text
    // the report must carry.
    const std::vector<Case> cases = {
        {Narrow(DuelnetUtilities::s_RaceReportID), std::to_string(static_cast<int64_t>(DuelnetUtilities::s_RaceTDFID))},
        {Narrow(DuelnetUtilities::s_SpeedtrapReportID), "-1363012976"},  // 0xAEC21290 - 2^32
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Both start empty for each report, so a missing field fails the comparison instead of
        // passing with the previous report's value. The field gtyp carries the report's name and
        // game the number.
        std::string name, type;
        for (const auto& field : reports[i]) {
            if (field.first == "rprt|gtyp")
                name = field.second;
            if (field.first == "rprt|game")
                type = field.second;
        }
        EXPECT_EQ(name, cases[i].name) << i;
        EXPECT_EQ(type, cases[i].type) << i;
        EXPECT_TRUE(m_Duelnet.GetEventDetailsFromDatabase(DuelnetUtilities::GetEventIDFromIndex(static_cast<int>(i)))
                        ->m_Uploaded);
    }
    // One save for each report. LogIn bypasses the login chain, so no bonus adds a third.
    EXPECT_EQ(m_Saves, 2);
}

// After a cheat the results wait, unsent, and the career points stay
// home: the chain goes straight to the wall, whether it came from the
// results or from the wall's tab.
TEST_F(DuelnetChainTest, ACheatedSessionUploadsNeitherResultsNorPoints)
{
    using general::http::duelnet::DuelnetUtilities;
    m_Cheated = true;
    // The machine made by SetUp is replaced after the flag is set, so that the one under test is
    // built for a cheated session.
    MakeMachine();
    LogIn(kEmail, m_Ann, "Ann");
    WaitingResults(2);
    for (const int screen : {DuelnetQueryMachine::kResultsScreen, DuelnetQueryMachine::kTimeboardScreen}) {
        SCOPED_TRACE(screen);
        // Cleared in each pass, because the comparison below expects the wall's command and
        // nothing else.
        ClearCommands();
        m_Machine->SetTargetScreen(screen);
        m_Machine->SetTimeboardRequest(DuelnetUtilities::GetEventIDFromIndex(0), false);
        ASSERT_TRUE(m_Machine->GenerateQuery(screen, false));
        ASSERT_TRUE(Poll());
        EXPECT_EQ(Commands(), std::vector<std::string>{CommandOf(support::ComparisonRoute::Timeboard)});
        EXPECT_EQ(m_Screen.LastScreen(), screen);
        EXPECT_TRUE(m_Machine->GetTimeboardDetails());
    }
    EXPECT_TRUE(m_Account.Reports().empty());
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(m_Duelnet.GetEventDetailsFromDatabase(DuelnetUtilities::GetEventIDFromIndex(i))->m_Uploaded) << i;
    // No report was marked as sent and no bonus awarded, so there was nothing to write.
    EXPECT_EQ(m_Saves, 0);
}

// The wall asked for from the selectors runs without the dialog and only
// for another event (or when forced); its failure shows the error.
TEST_F(DuelnetChainTest, TheBackgroundWallQueryRunsOncePerEventWithoutTheDialog)
{
    using general::http::duelnet::DuelnetUtilities;
    LogIn(kEmail, m_Ann, "Ann");
    m_Screen.current = DuelnetQueryMachine::kTimeboardScreen;
    const auto first = DuelnetUtilities::GetEventIDFromIndex(3);
    // The last argument forces the query. It is false here, and a first request for an event runs
    // without it.
    m_Machine->InitializeTimeboardQuery(first, true, false);
    EXPECT_TRUE(m_Machine->IsTimeboardQueryRunning());
    EXPECT_EQ(m_Screen.timeboardStarted, 1);
    // The background query lives beside the chain: it signals its start through its own callback,
    // opens no connecting dialog and leaves the chain state at QueryNone. PollTimeboardQuery has
    // to be called to collect it.
    EXPECT_EQ(m_Screen.connectingOpened, 0);
    EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);
    // While it runs a second ask is refused.
    m_Machine->InitializeTimeboardQuery(DuelnetUtilities::GetEventIDFromIndex(4), true, true);
    // The second request was for another event and was forced as well, yet it must not replace the
    // running query.
    EXPECT_EQ(m_Screen.timeboardStarted, 1);
    DuelnetQueryMachine::BackgroundResult result = DuelnetQueryMachine::BackgroundResult::kPending;
    for (int i = 0; i < 20000 && result == DuelnetQueryMachine::BackgroundResult::kPending; ++i) {
        result = m_Machine->PollTimeboardQuery();
        // The request runs in real time on its own thread, so the loop has to give it some. The
        // limit of 20000 rounds keeps a lost answer from hanging the test.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(result, DuelnetQueryMachine::BackgroundResult::kSucceeded);
    EXPECT_FALSE(m_Machine->IsTimeboardQueryRunning());
    EXPECT_TRUE(m_Machine->GetTimeboardDetails());
    // A result is handed out once. After that the poll reports kNone, so a caller does not handle
    // the same end twice.
    EXPECT_EQ(m_Machine->PollTimeboardQuery(), DuelnetQueryMachine::BackgroundResult::kNone);

    // The same event again: nothing, unless forced.
    m_Machine->InitializeTimeboardQuery(first, true, false);
    EXPECT_FALSE(m_Machine->IsTimeboardQueryRunning());
    Script(CommandOf(support::ComparisonRoute::Timeboard), support::HttpsReply::Status(500, "down"));
    m_Machine->InitializeTimeboardQuery(first, true, true);
    EXPECT_TRUE(m_Machine->IsTimeboardQueryRunning());
    // Starting a query drops the wall fetched before, so after a failure the old one cannot be
    // taken for the new answer.
    EXPECT_FALSE(m_Machine->GetTimeboardDetails());
    result = DuelnetQueryMachine::BackgroundResult::kPending;
    for (int i = 0; i < 20000 && result == DuelnetQueryMachine::BackgroundResult::kPending; ++i) {
        result = m_Machine->PollTimeboardQuery();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(result, DuelnetQueryMachine::BackgroundResult::kFailed);
    EXPECT_EQ(m_Screen.LastDialog(), "UI_CONNECTION_ERROR");
    // The failure is filed under QueryNone, the state the chain is in while a background query
    // runs, so no result of a chain state is overwritten.
    EXPECT_EQ(m_Machine->GetQueryResult(QueryNone), ResultFailed);
    EXPECT_TRUE(m_Screen.screens.empty());
}

// Without a test's own answer the machine asks the platform's link test,
// whose machine setting says online or offline here.
TEST_F(DuelnetChainTest, ThePlatformsReachabilityDecidesBetweenWaitingAndNoInternet)
{
    struct Case {
        qx::NetworkReachability::Setting setting;
        bool timesOut;
    };
    for (const Case& c : {Case{qx::NetworkReachability::kOnline, false}, Case{qx::NetworkReachability::kOffline, true}}) {
        SCOPED_TRACE(static_cast<int>(c.setting));
        TearDown();
        SetUp();
        DuelnetQueryMachine::Services services = MakeServices();
        // With the rig's own answer removed, the new machine has to fall back on the platform's
        // link test. The machine made by SetUp still has that answer and is therefore replaced.
        services.isReachable.clear();
        m_Machine.reset(new DuelnetQueryMachine(m_Screen, services));
        qx::NetworkReachability::SetSetting(c.setting);
        LogIn(kEmail, m_Ann, "Ann");
        m_Screen.current = DuelnetQueryMachine::kFriendsScreen;
        Hold("associationlists/getLists");
        ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kFriendsScreen, false));
        // 40 seconds are longer than one time-out. Offline, the chain ends within them and Poll
        // returns true; online, the timer is armed again and the query is still held at the end.
        EXPECT_EQ(Poll(1.0f, 40), c.timesOut);
        // The setting is static and would outlive this test, so it goes back to automatic before
        // the next row or test can see it.
        qx::NetworkReachability::SetSetting(qx::NetworkReachability::kAuto);
        EXPECT_EQ(m_Screen.LastDialog(), c.timesOut ? "UI_NO_INTERNET" : "");
        EXPECT_EQ(m_Machine->GetQueryState(), c.timesOut ? QueryNone : QueryListFriends);
        // Lets the held answer go before the rig is torn down for the next row.
        Release();
    }
}

// The OK of an error dialog: input screens keep the player, the results
// go on with the post-race flow, the others leave to the return screen or,
// without one, to the login.
TEST_F(DuelnetChainTest, AnErrorsOKLeavesByTheScreenAndWithoutAReturnScreenToTheLogin)
{
    struct Case {
        int screen;
        int returnScreen;
        int leadsTo;  // 0: no move; -1: the post-race flow
    };
    const std::vector<Case> cases = {
        {DuelnetQueryMachine::kRecommendsScreen, 0, DuelnetQueryMachine::kLoginScreen},
        {DuelnetQueryMachine::kRecommendsScreen, kMainMenuScreen, kMainMenuScreen},
        {DuelnetQueryMachine::kFriendsScreen, 0, DuelnetQueryMachine::kLoginScreen},
        {DuelnetQueryMachine::kAddFriendScreen, kMainMenuScreen, 0},
        {DuelnetQueryMachine::kLoginScreen, kMainMenuScreen, 0},
        {DuelnetQueryMachine::kResultsScreen, kMainMenuScreen, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        TearDown();
        SetUp();
        m_ReturnScreen = c.returnScreen;
        // The current screen decides where the OK leads, so it has to be in place before the query
        // fails.
        m_Screen.current = c.screen;
        LogIn(kEmail, m_Ann, "Ann");
        Script(CommandOf(support::ComparisonRoute::Recommends), support::HttpsReply::Status(500, "down"));
        // The same failing query is entered directly for each row, so the differences in what the
        // OK does come from the screen and the return screen alone.
        m_Machine->InitializeQuery(QueryRecommends);
        m_Machine->TransitionToQueryState(QueryRecommends, false);
        ASSERT_TRUE(Poll());
        EXPECT_EQ(m_Screen.LastDialog(), "UI_CONNECTION_ERROR");
        EXPECT_TRUE(m_Screen.ConfirmLast());
        if (c.leadsTo > 0) {
            // The whole list is compared, not just its last entry, so an extra move on the way
            // would show up too.
            EXPECT_EQ(m_Screen.screens, std::vector<int>{c.leadsTo});
        } else {
            EXPECT_TRUE(m_Screen.screens.empty());
        }
        // The post-race flow must start once for the results and not at all for the other screens,
        // including the input screens, where the player simply stays.
        EXPECT_EQ(m_Screen.postRace, c.leadsTo < 0 ? 1 : 0);
    }
}

}  // namespace
}  // namespace duelnettest
