/*
 * Runs the corvid account queries (logins, personas, friends, friend requests, game reports) on
 * their own threads against a loopback server and compares what they sent with what they read
 * back. Two fixtures divide the work. One puts AccountRoutes behind the server, so users,
 * sessions, friend lists and reports last from one query to the next and a test can walk through a
 * whole exchange. The other serves fixed bodies at fixed paths to see how an answer is parsed.
 * Either way a query is built, run to its end and then examined through its result, error code and
 * result fields, while the server's log shows the targets and bodies sent.
 */
#include "general/http/corvid/CorvidAccountQueries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "general/http/duelnet/DriverDetails.h"
#include "general/http/duelnet/EventDetails.h"
#include "support/AccountRoutes.h"
#include "support/OnlineAnswers.h"
#include "AccountTestRig.h"

namespace {

using accounttest::Narrow;
using accounttest::RunToEnd;
using accounttest::Wide;
using general::http::HTTPQuery;
using namespace general::http::corvid;
using general::http::duelnet::DuelnetUtilities;
using support::AccountRoutes;
using support::HttpFields;
using support::HttpsReply;
namespace HTTPRequestError = general::http::HTTPRequestError;

// The address has an @ and the password a space, so a test can tell whether both are
// percent-encoded: they travel as a%40b.c and p%20w.
const char kEmail[] = "a@b.c";
const char kPassword[] = "p w";
const char kToken[] = "TOKEN-SECRET-1";

// Tests against a service that remembers. SetUp leaves one user, Ann, with a persona but adds no
// session, so a test that needs one either logs in or calls Session().
class AccountQueriesTest : public accounttest::AccountServerTest {
protected:
    void SetUp() override
    {
        // The base goes first because it points the service address at the loopback server; the
        // user and the routes are then in place before a test body starts its first query.
        accounttest::AccountServerTest::SetUp();
        m_PersonaID = m_Routes.AddUser(kEmail, kPassword, kToken, "Ann");
        m_Routes.Install(m_Server);
    }

    // A session on the user's persona, as the login chain leaves it.
    qx::String Session(const std::string& key = "SESSION-K")
    {
        // The session is registered directly with the routes, so no login request enters the
        // server's log and the key is known in advance. That is what lets a test spell out a whole
        // target such as createPersona/SESSION-K.
        m_Routes.AddSession(key, kEmail, m_PersonaID);
        return Wide(key);
    }

    // Keeps the concrete query type and hands the same pointer back, so a caller can run a query
    // in one expression and then read fields such as m_Personas or m_Found from it.
    template <class Query>
    std::shared_ptr<Query> Run(std::shared_ptr<Query> query)
    {
        // This checks only that the run ended: RunToEnd is true for kFailed as well as kSucceeded,
        // so the caller still has to look at the result or the error code. The check is non-fatal
        // because gtest's ASSERT macros need a function returning void, and this one returns the
        // query.
        EXPECT_TRUE(RunToEnd(query));
        return query;
    }

    AccountRoutes m_Routes;
    // Ann's persona id, as handed out by AddUser. It is 0 until SetUp has run, and 0 is an id the
    // list queries refuse to read.
    int64_t m_PersonaID = 0;
};

// No target the server saw holds a secret.
void ExpectNoSecretInTargets(const std::vector<support::LoggedRequest>& requests)
{
    // The address is looked for both raw and encoded, and "pass=" catches the parameter whatever
    // its value is. Bodies are not searched, since the login posts carry these texts there by
    // design. "OLD" is the token of the second user some tests add, so a test that calls this must
    // not use these texts in a name or key it sends in a target.
    for (const auto& request : requests) {
        for (const std::string& secret : {std::string("a%40b.c"), std::string("a@b.c"), std::string("p%20w"),
                                         std::string(kToken), std::string("OLD"), std::string("pass=")})
            EXPECT_EQ(std::string::npos, request.target.find(secret)) << request.target;
    }
}

TEST_F(AccountQueriesTest, TheLoginChainPostsCredentialsAndNamesTheSessionInThePath)
{
    // The steps depend on each other: the login yields the session key, the key opens the persona
    // list, and logging in a persona comes before its friend list is asked for.
    auto login = Run(std::make_shared<CorvidQueryLogin>(Wide(kEmail), Wide(kPassword)));
    ASSERT_EQ(HTTPQuery::kSucceeded, login->GetResult());
    ASSERT_TRUE(login->m_SessionDetails);
    EXPECT_EQ(kToken, Narrow(login->m_SessionDetails->m_PCLoginToken));
    EXPECT_EQ(kEmail, Narrow(login->m_SessionDetails->m_Email));
    // The key is taken from the answer and not from a constant, so the targets compared below
    // prove that the later queries pass on what the server gave out.
    const qx::String key = login->m_SessionDetails->m_SessionKey;

    auto personas = Run(std::make_shared<CorvidQueryListPersonas>(key));
    ASSERT_EQ(HTTPQuery::kSucceeded, personas->GetResult());
    ASSERT_EQ(1u, personas->m_Personas.size());
    EXPECT_EQ("Ann", Narrow(personas->m_Personas[0]->m_DisplayName));

    // The token is given to this query and is found again in its session details, yet the target
    // checked below carries only the persona's name.
    auto persona = Run(std::make_shared<CorvidQueryLoginPersona>(Wide(kToken), key, L"Ann"));
    ASSERT_EQ(HTTPQuery::kSucceeded, persona->GetResult());
    ASSERT_TRUE(persona->m_SessionDetails && persona->m_PersonaDetails);
    EXPECT_EQ(m_PersonaID, persona->m_PersonaDetails->m_PersonaID);
    EXPECT_EQ(kToken, Narrow(persona->m_SessionDetails->m_PCLoginToken));

    auto friends = Run(std::make_shared<CorvidQueryListFriends>(key, m_PersonaID));
    ASSERT_EQ(HTTPQuery::kSucceeded, friends->GetResult());
    EXPECT_TRUE(friends->m_Friends.empty());

    // The log is copied once, after the fourth query has ended. The fatal count check that follows
    // guards the indexing of requests[0] to requests[3].
    const auto requests = m_Server.Requests();
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    // The target ends in a bare "?" because the login's parameters travel in the body. The body
    // shows the encoding: @ becomes %40, and a space becomes %20, not a plus sign.
    EXPECT_EQ("/wal/authentication/expressLogin?", requests[0].target);
    EXPECT_EQ("mail=a%40b.c&pass=p%20w", requests[0].body);
    const std::string k = Narrow(key);
    EXPECT_EQ("/wal/authentication/listPersonas/" + k + "?", requests[1].target);
    EXPECT_EQ("/wal/authentication/loginPersona/" + k + "?pnam=Ann", requests[2].target);
    // %7C is the encoded bar, so the parameter names read alst| and alst|0|lid|lnm before
    // encoding. The names are encoded as well as the values.
    EXPECT_EQ("/wal/associationlists/getLists/" + k + "?alst%7C=1&alst%7C0%7Clid%7Clnm=friendList&mxrc=100&ofrc=0",
              requests[3].target);
    for (const auto& request : requests) {
        int clientHeaders = 0;
        for (const auto& header : request.headers)
            clientHeaders += header.first == "X-CORVID-ID" ? 1 : 0;
        // The header must be there exactly once: a count of 0 means it was left out, and 2 would
        // mean it was added again on top of an earlier one.
        EXPECT_EQ(1, clientHeaders) << request.target;
        if (request.method == "GET") {
            EXPECT_EQ("", request.body);
        }
    }
    ExpectNoSecretInTargets(requests);
}

TEST_F(AccountQueriesTest, LoginsAreRefusedByTheServicesReasons)
{
    m_Routes.AddUser("old@b.c", "x", "OLD", "Olga");
    struct Case {
        const char* name;
        std::shared_ptr<HTTPQuery> query;
        HTTPRequestError::HTTPRequestError code;
    };
    // Each query is built with the table but started only in the loop, one at a time. "P W"
    // differs from the stored "p w" in case alone, so the second row also shows that passwords are
    // compared exactly. The last row sends a valid token with a persona id that is not its user's,
    // and gets the general service error, not kInvalidUser.
    const Case cases[] = {
        {"unknown user", std::make_shared<CorvidQueryLogin>(L"nobody@b.c", L"p"), HTTPRequestError::kInvalidUser},
        {"wrong password", std::make_shared<CorvidQueryLogin>(Wide(kEmail), L"P W"),
         HTTPRequestError::kInvalidPassword},
        {"silent with a stale token", std::make_shared<CorvidQuerySilentLogin>(L"STALE", m_PersonaID),
         HTTPRequestError::kInvalidUser},
        {"silent with another's persona", std::make_shared<CorvidQuerySilentLogin>(Wide(kToken), 12345),
         HTTPRequestError::kOtherServiceError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fatal check, as a query that has not ended has no settled result or error code to
        // compare.
        ASSERT_TRUE(RunToEnd(c.query));
        EXPECT_EQ(HTTPQuery::kFailed, c.query->GetResult());
        EXPECT_EQ(c.code, c.query->GetErrorCode());
    }
    ExpectNoSecretInTargets(m_Server.Requests());
}

TEST_F(AccountQueriesTest, ASilentLoginPostsTheStoredTokenAndGetsTheSessionAndPersona)
{
    // A second user is added so that the token and the persona id both differ from Ann's; an
    // answer built from the fixture's default user would fail the name and id checks.
    const int64_t olga = m_Routes.AddUser("old@b.c", "x", "OLD", "Olga");
    auto query = Run(std::make_shared<CorvidQuerySilentLogin>(L"OLD", olga));
    ASSERT_EQ(HTTPQuery::kSucceeded, query->GetResult());
    ASSERT_TRUE(query->m_SessionDetails && query->m_PersonaDetails);
    EXPECT_EQ("Olga", Narrow(query->m_PersonaDetails->m_DisplayName));
    EXPECT_EQ(olga, query->m_PersonaDetails->m_PersonaID);
    const auto requests = m_Server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("/wal/authentication/silentLogin?", requests[0].target);
    // The stored token goes in the body as auth, next to the persona id, which keeps it out of the
    // target that the last check searches.
    EXPECT_EQ("auth=OLD&pid=" + std::to_string(olga) + "&type=2", requests[0].body);
    ExpectNoSecretInTargets(requests);
}

TEST_F(AccountQueriesTest, PersonaCreationReportsTheServicesRefusals)
{
    const qx::String key = Session();
    // The name is taken by a persona of another address, so the kNameExists row shows that names
    // are unique across users and not just within one account.
    m_Routes.AddPersona("z@b.c", "Taken");
    struct Case {
        const wchar_t* name;
        HTTPRequestError::HTTPRequestError code;
    };
    // The lengths sit outside the accepted range on either side: "ab" has 2 characters and
    // "abcdefghijklmnopq" has 17, while "New_One" with 7 passes. The row with the space and the
    // ampersand must stay last, because the check after the loop reads the last logged request.
    const Case cases[] = {
        {L"New_One", HTTPRequestError::kNone},
        {L"Taken", HTTPRequestError::kNameExists},
        {L"ab", HTTPRequestError::kFieldTooShort},
        {L"abcdefghijklmnopq", HTTPRequestError::kFieldTooLong},
        {L"a b&c", HTTPRequestError::kFieldNotAllowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        auto query = Run(std::make_shared<CorvidQueryCreatePersona>(key, c.name));
        EXPECT_EQ(c.code, query->GetErrorCode());
        // Persona details exist exactly when the creation succeeded, so a refusal leaves the
        // pointer null. The cast is there because a smart pointer converts to bool only
        // explicitly.
        EXPECT_EQ(c.code == HTTPRequestError::kNone, static_cast<bool>(query->m_PersonaDetails));
    }
    // The refused name did reach the server, so the refusal is the service's and not a check made
    // before sending. Its & went out as %26; left raw it would have ended the pnam value after "a
    // b".
    EXPECT_EQ("/wal/authentication/createPersona/SESSION-K?pnam=a%20b%26c", m_Server.Requests().back().target);
}

TEST_F(AccountQueriesTest, FriendsAreSearchedRequestedAcceptedAndRemoved)
{
    const qx::String key = Session();
    // The name holds a space and a "<", so it has to survive percent-encoding on the way out and
    // XML escaping on the way back. The final friend list compares it whole.
    const int64_t bob = m_Routes.AddUser("bob@b.c", "x", "BOBTOKEN", "Bob <3");
    m_Routes.AddSession("SESSION-B", "bob@b.c", bob);

    auto missing = Run(std::make_shared<CorvidQuerySearchPersona>(key, L"Nobody"));
    // Finding nobody is a success with m_Found false and no details. A caller that looks only at
    // the result cannot tell a hit from a miss.
    EXPECT_EQ(HTTPQuery::kSucceeded, missing->GetResult());
    EXPECT_FALSE(missing->m_Found);
    EXPECT_FALSE(missing->m_PersonaDetails);

    auto search = Run(std::make_shared<CorvidQuerySearchPersona>(key, L"Bob <3"));
    ASSERT_EQ(HTTPQuery::kSucceeded, search->GetResult());
    ASSERT_TRUE(search->m_Found && search->m_PersonaDetails);
    EXPECT_EQ(bob, search->m_PersonaDetails->m_PersonaID);

    auto send = Run(std::make_shared<CorvidQuerySendFriendRequest>(key, bob, m_PersonaID, L"Ann"));
    ASSERT_EQ(HTTPQuery::kSucceeded, send->GetResult());
    // The receiver is named in targ, with its slashes encoded as %2F, and the sender's id and name
    // travel as the attributes 0xB0000 and 0xB0001. The inbox read next must turn those two back
    // into a persona.
    EXPECT_EQ("/wal/messaging/sendMessage/SESSION-K?targ=usersessions%2Fuser%2F" + std::to_string(bob) +
                  "&flag=1&type=1&attr%7C0xB0000=" + std::to_string(m_PersonaID) + "&attr%7C0xB0001=Ann",
              m_Server.Requests().back().target);

    // From here Bob acts, through his own session key. The same two personas now swap roles: Ann
    // is the one being read, added and purged.
    auto inbox = Run(std::make_shared<CorvidQueryReceiveFriendRequest>(L"SESSION-B"));
    ASSERT_EQ(HTTPQuery::kSucceeded, inbox->GetResult());
    ASSERT_EQ(1u, inbox->m_Requests.size());
    EXPECT_EQ(FRIEND_STATE_REQUEST, inbox->m_Requests[0]->m_FriendState);
    EXPECT_EQ(m_PersonaID, inbox->m_Requests[0]->m_PersonaDetails->m_PersonaID);
    EXPECT_EQ("Ann", Narrow(inbox->m_Requests[0]->m_PersonaDetails->m_DisplayName));

    auto add = Run(std::make_shared<CorvidQueryAddFriend>(L"SESSION-B", m_PersonaID, L"Ann"));
    ASSERT_EQ(HTTPQuery::kSucceeded, add->GetResult());
    EXPECT_EQ("/wal/associationlists/addUsersToList/SESSION-B?lid%7Clnm=friendList&bidl%7C=1&bidl%7C0%7Cblid=" +
                  std::to_string(m_PersonaID) + "&bidl%7C0%7Cpnam=Ann&muta=1",
              m_Server.Requests().back().target);
    // Deleting the request, and deleting it again: nothing left is no error.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto purge = Run(std::make_shared<CorvidQueryPurgeFriendRequest>(L"SESSION-B", m_PersonaID));
        EXPECT_EQ(HTTPQuery::kSucceeded, purge->GetResult());
    }
    // The routes' own store is checked before the inbox query, so an empty answer cannot be
    // mistaken for a request that is still kept on the server. Adding the friend is a separate
    // query from deleting the request.
    EXPECT_TRUE(m_Routes.Messages(bob).empty());
    auto empty = Run(std::make_shared<CorvidQueryReceiveFriendRequest>(L"SESSION-B"));
    EXPECT_EQ(HTTPQuery::kSucceeded, empty->GetResult());
    EXPECT_TRUE(empty->m_Requests.empty());

    // This reads Ann's list, though only Bob made an add: one accepted request puts the friendship
    // in the other user's list too.
    auto friends = Run(std::make_shared<CorvidQueryListFriends>(key, m_PersonaID));
    ASSERT_EQ(HTTPQuery::kSucceeded, friends->GetResult());
    ASSERT_EQ(1u, friends->m_Friends.size());
    EXPECT_EQ(FRIEND_STATE_FRIEND, friends->m_Friends[0]->m_FriendState);
    EXPECT_EQ("Bob <3", Narrow(friends->m_Friends[0]->m_PersonaDetails->m_DisplayName));

    auto remove = Run(std::make_shared<CorvidQueryRemoveFriend>(key, bob, L"Bob <3"));
    ASSERT_EQ(HTTPQuery::kSucceeded, remove->GetResult());
    EXPECT_TRUE(m_Routes.Friends(m_PersonaID).empty());
    // Unlike the purge above, removing a friend twice is an error the second time, so a caller
    // that repeats a removal has to expect kOtherServiceError.
    auto again = Run(std::make_shared<CorvidQueryRemoveFriend>(key, bob, L"Bob <3"));
    EXPECT_EQ(HTTPRequestError::kOtherServiceError, again->GetErrorCode());
}

TEST_F(AccountQueriesTest, AFullFriendListRefusesAnotherFriend)
{
    const qx::String key = Session();
    const int64_t bob = m_Routes.AddPersona("bob@b.c", "Bob");
    // The list is filled to exactly the limit, so the next add is the first one too many. Reading
    // it back afterwards shows that a list of kMaxFriends entries is still accepted and that the
    // refused add did not change it.
    m_Routes.FillFriendList(m_PersonaID, AccountRoutes::kMaxFriends);
    auto add = Run(std::make_shared<CorvidQueryAddFriend>(key, bob, L"Bob"));
    EXPECT_EQ(HTTPRequestError::kFriendListFull, add->GetErrorCode());
    auto friends = Run(std::make_shared<CorvidQueryListFriends>(key, m_PersonaID));
    ASSERT_EQ(HTTPQuery::kSucceeded, friends->GetResult());
    EXPECT_EQ(static_cast<size_t>(AccountRoutes::kMaxFriends), friends->m_Friends.size());
}

TEST_F(AccountQueriesTest, GameReportsSendTheirEntriesInKeyOrderAndAnErrorKeepsThemPending)
{
    const qx::String key = Session();
    // One event and one driver feed both reports, so what differs between them comes from the
    // report builders and the ids passed along with them.
    const boost::shared_ptr<general::http::duelnet::EventDetails> event(
        new general::http::duelnet::EventDetails(static_cast<general::http::duelnet::DuelnetEventID>(2000005),
                                                 static_cast<general::http::duelnet::DuelnetVehicleID>(118530),
                                                 835, 3, -1, false));
    const boost::shared_ptr<general::http::duelnet::DriverDetails> driver(new general::http::duelnet::DriverDetails);
    driver->m_CopRank = 2;
    driver->m_RacerRank = 4;
    auto race = Run(std::make_shared<CorvidQuerySubmitGameReport>(
        key, DuelnetUtilities::GetGameReportFromRaceEvent(event, driver, 42), DuelnetUtilities::s_RaceTDFID,
        DuelnetUtilities::s_RaceReportID));
    ASSERT_EQ(HTTPQuery::kSucceeded, race->GetResult());
    // The first four entries are fixed and not sorted; the report's own entries follow in key
    // order, driv before res. The 42 given to the builder becomes part of each of those keys. The
    // ranks 2 and 4 come from the driver, and the event's time of 835 is reported as 840, so the
    // raw figure is not what is sent.
    const HttpFields expected = {
        {"fnsh", "1"}, {"rprt|grid", "0"}, {"rprt|gtyp", "race_single"}, {"rprt|game", "505107183"},
        {"rprt|game|driv|42|crnk", "2"}, {"rprt|game|driv|42|rrnk", "4"}, {"rprt|game|driv|42|vers", "1"},
        {"rprt|game|res|42|atmp", "3"}, {"rprt|game|res|42|frst", "1"}, {"rprt|game|res|42|pbst", "1"},
        {"rprt|game|res|42|race", "2000005"}, {"rprt|game|res|42|time", "840"}, {"rprt|game|res|42|vehi", "118530"},
        {"rprt|game|res|42|win", "1"},
    };
    ASSERT_EQ(1u, m_Routes.Reports().size());
    EXPECT_EQ(expected, m_Routes.Reports()[0]);

    auto trap = Run(std::make_shared<CorvidQuerySubmitGameReport>(
        key, DuelnetUtilities::GetGameReportFromSpeedtrapEvent(event, driver, 42), DuelnetUtilities::s_SpeedTrapTDFID,
        DuelnetUtilities::s_SpeedtrapReportID));
    ASSERT_EQ(HTTPQuery::kSucceeded, trap->GetResult());
    ASSERT_EQ(2u, m_Routes.Reports().size());
    // The fields are compared by position: index 3 is rprt|game, the last of the four fixed
    // entries, as in the race report above. The id is sent as a signed number, minus sign
    // included.
    EXPECT_EQ("-1363012976", m_Routes.Reports()[1][3].second);

    // A refused report fails: the caller keeps it to send again.
    auto refused = Run(std::make_shared<CorvidQuerySubmitGameReport>(
        L"NO-SUCH-SESSION", general::http::duelnet::GameReport(), DuelnetUtilities::s_RaceTDFID,
        DuelnetUtilities::s_RaceReportID));
    EXPECT_EQ(HTTPQuery::kFailed, refused->GetResult());
    EXPECT_EQ(HTTPRequestError::kOtherServiceError, refused->GetErrorCode());
    // The count is still 2, so the refused report was not recorded and sending it again later
    // would not double it.
    EXPECT_EQ(2u, m_Routes.Reports().size());
}

TEST_F(AccountQueriesTest, HostileAnswersFailCleanly)
{
    const qx::String key = Session();
    struct Case {
        const char* name;
        AccountRoutes::Hostile mode;
        HTTPRequestError::HTTPRequestError code;
    };
    // The code is the one expected from whichever query the mode touches. An unknown error name is
    // still a readable refusal and gives kOtherServiceError, while an empty name or XML that
    // cannot be accepted gives kUnreadableAnswer.
    const Case cases[] = {
        {"lower-case error name", AccountRoutes::Hostile::LowerCaseErrorName, HTTPRequestError::kOtherServiceError},
        {"empty error name", AccountRoutes::Hostile::EmptyErrorName, HTTPRequestError::kUnreadableAnswer},
        {"truncated", AccountRoutes::Hostile::Truncated, HTTPRequestError::kUnreadableAnswer},
        {"deep nesting", AccountRoutes::Hostile::DeepNesting, HTTPRequestError::kUnreadableAnswer},
        {"external entity", AccountRoutes::Hostile::ExternalEntity, HTTPRequestError::kUnreadableAnswer},
        {"billion laughs", AccountRoutes::Hostile::BillionLaughs, HTTPRequestError::kUnreadableAnswer},
        {"more friends than the cap", AccountRoutes::Hostile::TooManyFriends, HTTPRequestError::kUnreadableAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode replaces the one of the pass before and must be set before both queries run.
        m_Routes.SetHostile(c.mode);
        // A refused login, then the friend list.
        auto login = Run(std::make_shared<CorvidQueryLogin>(Wide(kEmail), L"wrong"));
        auto friends = Run(std::make_shared<CorvidQueryListFriends>(key, m_PersonaID));
        // The two error name modes change only refusals, so the friend list still succeeds.
        // TooManyFriends changes only the list, so the login gets its ordinary kInvalidPassword.
        // The remaining modes spoil both answers.
        if (c.mode == AccountRoutes::Hostile::LowerCaseErrorName || c.mode == AccountRoutes::Hostile::EmptyErrorName) {
            EXPECT_EQ(c.code, login->GetErrorCode());
            EXPECT_EQ(HTTPQuery::kSucceeded, friends->GetResult());
        } else if (c.mode == AccountRoutes::Hostile::TooManyFriends) {
            EXPECT_EQ(HTTPRequestError::kInvalidPassword, login->GetErrorCode());
            EXPECT_EQ(c.code, friends->GetErrorCode());
        } else {
            EXPECT_EQ(c.code, login->GetErrorCode());
            EXPECT_EQ(c.code, friends->GetErrorCode());
        }
        EXPECT_FALSE(login->m_SessionDetails);
        // Even when the list is refused for its size, the entries already read stay within the
        // cap; reading stops there and does not first collect the whole answer.
        EXPECT_LE(friends->m_Friends.size(), static_cast<size_t>(AccountRoutes::kMaxFriends));
    }
}

TEST_F(AccountQueriesTest, HostileSessionKeysReachTheServerWhole)
{
    // Each key would change the request if sent raw: a slash or question mark splits the path, #
    // starts a fragment, and CR LF ends the request line. "%2F" looks encoded already and must
    // arrive as those three characters, not as a slash.
    const std::string keys[] = {"a/../b?c", "x#y", "k\r\nX-Evil: 1", "%2F"};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        m_Routes.AddSession(key, kEmail, m_PersonaID);
        auto query = Run(std::make_shared<CorvidQueryListPersonas>(Wide(key)));
        EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult());
        EXPECT_EQ(key, m_Routes.LastSessionKey());
        EXPECT_EQ(1u, query->m_Personas.size());
    }
    // Only the reserved characters are encoded; the dots stay. With its slashes written as %2F,
    // the ".." is part of one path segment and does not climb.
    EXPECT_EQ("/wal/authentication/listPersonas/a%2F..%2Fb%3Fc?", m_Server.Requests()[0].target);
}

TEST_F(AccountQueriesTest, KeysTheServerHandsOutAreSentBackEncodedOrRefusedByTheLimit)
{
    struct Case {
        const char* name;
        std::string key;
        // Whether the request is expected to leave the client at all.
        bool sent;
    };
    const Case cases[] = {
        {"a key that climbs the path", "a/../b?c", true},
        {"a key with a fragment mark", "x#y&z=1", true},
        {"a key of 100 KB", std::string(100 * 1024, 'k'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Routes.SetNextSessionKey(c.key);
        auto login = Run(std::make_shared<CorvidQueryLogin>(Wide(kEmail), Wide(kPassword)));
        ASSERT_EQ(HTTPQuery::kSucceeded, login->GetResult());
        ASSERT_TRUE(login->m_SessionDetails);
        EXPECT_EQ(c.key, Narrow(login->m_SessionDetails->m_SessionKey));
        // Counted after the login, so that the difference below belongs to the persona list alone.
        const size_t before = m_Server.Requests().size();
        auto personas = Run(std::make_shared<CorvidQueryListPersonas>(login->m_SessionDetails->m_SessionKey));
        if (c.sent) {
            EXPECT_EQ(HTTPQuery::kSucceeded, personas->GetResult());
            EXPECT_EQ(c.key, m_Routes.LastSessionKey());
            ASSERT_EQ(before + 1, m_Server.Requests().size());
            EXPECT_EQ(std::string::npos, m_Server.Requests().back().target.find('#'));
        } else {
            // The login accepted and kept the key of 102400 characters; it is the next query that
            // fails, with kRequestFailed and with no new request in the server's log. The limit
            // therefore applies when a request is sent, not when the key is read.
            EXPECT_EQ(HTTPRequestError::kRequestFailed, personas->GetErrorCode());
            EXPECT_EQ(before, m_Server.Requests().size());
        }
    }
}

// The sample answer of that name ("account.messaging/getMessages").
std::string SampleBody(const std::string& name)
{
    for (const support::OnlineAnswer& answer : support::OnlineAnswers::Xml()) {
        if (answer.name == name)
            return answer.body;
    }
    // The failure has to be recorded here, because an empty body counts as a success for these
    // queries and a mistyped sample name could otherwise go unnoticed.
    ADD_FAILURE() << "no sample " << name;
    return std::string();
}

// Answer shapes the routes never give, served as they stand.
class AccountAnswersTest : public accounttest::AccountServerTest {};

TEST_F(AccountAnswersTest, ListsKeepWhatWasReadBeforeABadEntry)
{
    const std::string persona = "<persona><displayname>P</displayname><personaid>7</personaid></persona>";
    struct Case {
        const char* name;
        std::string body;
        int result;
        size_t personas;
    };
    // An empty root means a user without personas, but a root with other content and no list is a
    // failure. In the last row the entry with id 0 stops the reading: the first persona is kept,
    // the valid third is not reached, and the result is kFailed. A filled m_Personas is therefore
    // no sign of success.
    const Case cases[] = {
        {"no persona yet", "<personas/>", HTTPQuery::kSucceeded, 0},
        {"two personas", "<personas><list>" + persona + persona + "</list></personas>", HTTPQuery::kSucceeded, 2},
        {"no list", "<personas><other/></personas>", HTTPQuery::kFailed, 0},
        {"a bad entry ends the reading",
         "<personas><list>" + persona + "<persona><displayname>Q</displayname><personaid>0</personaid></persona>" +
             persona + "</list></personas>",
         HTTPQuery::kFailed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass serves the same path again with the next body. The path is given without the
        // "?" that ends the query's target.
        m_Server.Serve("/wal/authentication/listPersonas/K", HttpsReply::Ok(c.body));
        auto query = std::make_shared<CorvidQueryListPersonas>(L"K");
        ASSERT_TRUE(RunToEnd(query));
        EXPECT_EQ(c.result, query->GetResult());
        EXPECT_EQ(c.personas, query->m_Personas.size());
    }
}

TEST_F(AccountAnswersTest, FriendListsNeedTheirMembersWhole)
{
    const auto member = [](const std::string& name, const std::string& id) {
        return "<listmemberinfo><listmemberid><personaname>" + name + "</personaname><corvidid>" + id +
               "</corvidid></listmemberid></listmemberinfo>";
    };
    const auto lists = [](const std::string& members) {
        return "<lists><listmembersvector><listmembers><listmemberinfovector>" + members +
               "</listmemberinfovector></listmembers></listmembersvector></lists>";
    };
    struct Case {
        const char* name;
        std::string body;
        HTTPRequestError::HTTPRequestError code;
        size_t friends;
    };
    // An empty root is unreadable here, unlike in the persona list, while listmembers without a
    // vector is simply a user with no friends. The row with id 0 fails and still leaves one friend
    // in m_Friends, so the error code has to be read before the list.
    const Case cases[] = {
        {"two members", lists(member("a", "1") + member("b", "2")), HTTPRequestError::kNone, 2},
        {"members without a vector", "<lists><listmembersvector><listmembers/></listmembersvector></lists>",
         HTTPRequestError::kNone, 0},
        {"an empty vector", lists(""), HTTPRequestError::kNone, 0},
        {"an empty root", "<lists/>", HTTPRequestError::kUnreadableAnswer, 0},
        {"neither members nor an error", "<lists><other/></lists>", HTTPRequestError::kUnreadableAnswer, 0},
        {"a second member with id 0 keeps the first", lists(member("a", "1") + member("b", "0")),
         HTTPRequestError::kUnreadableAnswer, 1},
        {"a named error", support::OnlineAnswers::ErrorXml("ASSOCIATIONLIST_ERR_LIST_IS_FULL_OR_TOO_MANY_USERS"),
         HTTPRequestError::kFriendListFull, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Server.Serve("/wal/associationlists/getLists/K", HttpsReply::Ok(c.body));
        auto query = std::make_shared<CorvidQueryListFriends>(L"K", 1);
        ASSERT_TRUE(RunToEnd(query));
        EXPECT_EQ(c.code, query->GetErrorCode());
        EXPECT_EQ(c.friends, query->m_Friends.size());
    }
}

TEST_F(AccountAnswersTest, ReportEntriesFollowTheFixedFourInKeyOrder)
{
    m_Server.Serve("/wal/gamereporting/submitOfflineGameReport/K", HttpsReply::Ok("<ok/>"));
    general::http::duelnet::GameReport report;
    // The entries are put in as b, then a, and must come out as a, then b. The query itself adds
    // the rprt|game| prefix: the key "a" is sent as rprt%7Cgame%7Ca.
    report[L"b"] = L"2";
    report[L"a"] = L"1";
    auto query = std::make_shared<CorvidQuerySubmitGameReport>(L"K", report, DuelnetUtilities::s_SpeedTrapTDFID,
                                                               DuelnetUtilities::s_SpeedtrapReportID);
    ASSERT_TRUE(RunToEnd(query));
    EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult());
    EXPECT_EQ("/wal/gamereporting/submitOfflineGameReport/K?fnsh=1&rprt%7Cgrid=0&rprt%7Cgtyp=speedtrap_single"
              "&rprt%7Cgame=-1363012976&rprt%7Cgame%7Ca=1&rprt%7Cgame%7Cb=2",
              m_Server.Requests().back().target);
}

TEST_F(AccountAnswersTest, IncomingRequestsNeedBothAttributes)
{
    const auto message = [](const std::string& entries) {
        return "<message><payload><attrmap>" + entries + "</attrmap></payload></message>";
    };
    struct Case {
        const char* name;
        std::string body;
        HTTPRequestError::HTTPRequestError code;
        size_t requests;
    };
    // The keys 720896 and 720897 are 0xB0000 and 0xB0001 in decimal, the attributes a friend
    // request is sent with. A message lacking the name is skipped without an error, but a name
    // that is present and empty counts. An id that is no number fails the whole answer.
    // MESSAGING_ERR_MATCH_NOT_FOUND is read as an empty inbox, while other error names stay
    // errors.
    const Case cases[] = {
        {"the sample inbox", SampleBody("account.messaging/getMessages"), HTTPRequestError::kNone, 1},
        {"an id without a name is skipped",
         "<inbox><messages>" + message("<e key=\"720896\">5</e>") + "</messages></inbox>", HTTPRequestError::kNone, 0},
        {"an empty name still counts",
         "<inbox><messages>" + message("<e key=\"720896\">5</e><e key=\"720897\"/>") + "</messages></inbox>",
         HTTPRequestError::kNone, 1},
        {"an id that is no number",
         "<inbox><messages>" + message("<e key=\"720896\">five</e><e key=\"720897\">n</e>") + "</messages></inbox>",
         HTTPRequestError::kUnreadableAnswer, 0},
        {"nothing to fetch", support::OnlineAnswers::ErrorXml("MESSAGING_ERR_MATCH_NOT_FOUND"),
         HTTPRequestError::kNone, 0},
        {"an empty root", "<inbox/>", HTTPRequestError::kUnreadableAnswer, 0},
        {"another error", support::OnlineAnswers::ErrorXml("MESSAGING_ERR_OTHER"),
         HTTPRequestError::kOtherServiceError, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Server.Serve("/wal/messaging/getMessages/K", HttpsReply::Ok(c.body));
        auto query = std::make_shared<CorvidQueryReceiveFriendRequest>(L"K");
        ASSERT_TRUE(RunToEnd(query));
        EXPECT_EQ(c.code, query->GetErrorCode());
        EXPECT_EQ(c.requests, query->m_Requests.size());
    }
}

TEST_F(AccountAnswersTest, EverySampleAnswerIsReadByItsCommand)
{
    for (const support::OnlineAnswer& answer : support::OnlineAnswers::Xml())
        m_Server.Serve("/" + answer.path + "/K", HttpsReply::Ok(answer.body));
    // The two logins run before there is a session key, so their paths have no /K at the end and
    // are served separately.
    for (const char* login : {"expressLogin", "silentLogin"})
        m_Server.Serve(std::string("/wal/authentication/") + login,
                       HttpsReply::Ok(SampleBody(std::string("account.authentication/") + login)));
    // The order matters: the checks at the end pick the friend list by index 5 and the search by
    // index 6, and static_pointer_cast does not verify the type. A query added to this list
    // belongs at the end.
    const std::vector<std::shared_ptr<HTTPQuery>> queries = {
        std::make_shared<CorvidQueryLogin>(L"e", L"p"),
        std::make_shared<CorvidQuerySilentLogin>(L"t", 1),
        std::make_shared<CorvidQueryLoginPersona>(L"t", L"K", L"n"),
        std::make_shared<CorvidQueryCreatePersona>(L"K", L"n"),
        std::make_shared<CorvidQueryListPersonas>(L"K"),
        std::make_shared<CorvidQueryListFriends>(L"K", 1),
        std::make_shared<CorvidQuerySearchPersona>(L"K", L"n"),
        std::make_shared<CorvidQueryAddFriend>(L"K", 1, L"n"),
        std::make_shared<CorvidQueryRemoveFriend>(L"K", 1, L"n"),
        std::make_shared<CorvidQuerySendFriendRequest>(L"K", 1, 2, L"n"),
        std::make_shared<CorvidQueryReceiveFriendRequest>(L"K"),
        std::make_shared<CorvidQueryPurgeFriendRequest>(L"K", 1),
        std::make_shared<CorvidQuerySubmitGameReport>(L"K", general::http::duelnet::GameReport(), 1, L"race_single"),
    };
    for (const auto& query : queries) {
        ASSERT_TRUE(RunToEnd(query));
        EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult()) << m_Server.Requests().back().target;
    }
    EXPECT_EQ(5u, std::static_pointer_cast<CorvidQueryListFriends>(queries[5])->m_Friends.size());
    EXPECT_TRUE(std::static_pointer_cast<CorvidQuerySearchPersona>(queries[6])->m_Found);
}

TEST_F(AccountAnswersTest, AnEmptyBodySucceedsWithEmptyResults)
{
    for (const support::OnlineAnswer& answer : support::OnlineAnswers::Xml())
        m_Server.Serve("/" + answer.path + "/K", HttpsReply::Ok(""));
    m_Server.Serve("/wal/authentication/expressLogin", HttpsReply::Ok(""));
    m_Server.Serve("/wal/authentication/silentLogin", HttpsReply::Ok(""));
    auto login = std::make_shared<CorvidQueryLogin>(L"e", L"p");
    auto silent = std::make_shared<CorvidQuerySilentLogin>(L"t", 1);
    auto persona = std::make_shared<CorvidQueryLoginPersona>(L"t", L"K", L"n");
    auto create = std::make_shared<CorvidQueryCreatePersona>(L"K", L"n");
    auto personas = std::make_shared<CorvidQueryListPersonas>(L"K");
    auto friends = std::make_shared<CorvidQueryListFriends>(L"K", 1);
    auto search = std::make_shared<CorvidQuerySearchPersona>(L"K", L"n");
    auto inbox = std::make_shared<CorvidQueryReceiveFriendRequest>(L"K");
    // The named pointers share their queries with this vector, so the loop can run them as plain
    // HTTPQuery objects and the checks below can still read each type's own fields.
    const std::vector<std::shared_ptr<HTTPQuery>> queries = {
        login, silent, persona, create, personas, friends, search, inbox,
        std::make_shared<CorvidQueryPurgeFriendRequest>(L"K", 1),
        std::make_shared<CorvidQuerySubmitGameReport>(L"K", general::http::duelnet::GameReport(), 1, L"race_single"),
    };
    for (const auto& query : queries) {
        ASSERT_TRUE(RunToEnd(query));
        EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult()) << m_Server.Requests().back().target;
    }
    // A success with an empty body leaves the details null and the lists empty. Code that uses
    // m_SessionDetails or m_PersonaDetails has to test the pointer even after kSucceeded.
    EXPECT_FALSE(login->m_SessionDetails);
    EXPECT_FALSE(silent->m_SessionDetails || silent->m_PersonaDetails);
    EXPECT_FALSE(persona->m_SessionDetails || persona->m_PersonaDetails);
    EXPECT_FALSE(create->m_PersonaDetails);
    EXPECT_TRUE(personas->m_Personas.empty() && friends->m_Friends.empty() && inbox->m_Requests.empty());
    EXPECT_FALSE(search->m_Found || search->m_PersonaDetails);
}

}  // namespace
