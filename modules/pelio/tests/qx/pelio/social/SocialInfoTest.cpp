/*
 * Drives the agent and the social record through the scripted toolkit and checks the calls made,
 * the requests queued for the backend and the events sent. A call such as socialnetLogin runs its
 * whole chain before it returns, because the toolkit answers at once, so a test can look at the
 * outcome on the next line. The fixture prepares the user row but does not sign in; tests that
 * need a session do so themselves. The last two tests build their own toolkit and rig and cover
 * the log output and the challenge lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedSocialToolkit.h"
#include "SocialRig.h"

namespace qx {
namespace pelio {
namespace socialnet {
namespace {

using testing::ScriptedSocialToolkit;
using testing::SocialRig;

// The name serves as first name too, and the picture address is built from the id. appUser becomes
// the text 1 or 0, which decides whether getFriends puts the user into friendsList.
SocialRow UserRow(const std::string& uid, const std::string& name, int appUser = 1)
{
    return SocialRow{{"uid", uid}, {"name", name}, {"first_name", name}, {"is_app_user", std::to_string(appUser)},
                     {"sex", "female"}, {"pic_square", "https://pics.example/" + uid + ".jpg"}};
}

class SocialInfoTest : public ::testing::Test {
protected:
    SocialInfoTest() : rig(toolkit) { toolkit.myInfo = {UserRow("100200300", "Ann")}; }

    // Declared first, because rig refers to it from its construction until it is destroyed.
    ScriptedSocialToolkit toolkit;
    SocialRig rig;
};

TEST_F(SocialInfoTest, ANewUserQueuesTheFeedClearingBeforeTheLookupAKnownUserOnlyTheLookup)
{
    rig.social->mSocialnetAgent->socialnetLogin();
    // The sign-in chain: both permission checks, then the user.
    ASSERT_EQ(4u, toolkit.calls.size());
    // The chain fixes the order, so the calls are checked by index; the size is asserted
    // beforehand to keep these indexes valid.
    EXPECT_EQ("Authorize read_stream,offline_access,publish_stream", toolkit.calls[0]);
    EXPECT_EQ(std::string("Request fql.query POST ") + SocialnetAgent::kOfflineQuery, toolkit.calls[1]);
    EXPECT_EQ(std::string("Request fql.query POST ") + SocialnetAgent::kPublishQuery, toolkit.calls[2]);
    EXPECT_EQ(std::string("Request fql.query POST ") + SocialnetAgent::kMyInfoQuery, toolkit.calls[3]);
    EXPECT_EQ((std::vector<int32_t>{kSocialClearFeeds, kSocialUserLookup}), rig.QueuedTypes());
    ASSERT_NE(nullptr, rig.social->mUser);
    EXPECT_EQ("100200300", rig.social->socialnetuid);
    EXPECT_EQ("token-abc", rig.social->socialnetAccessToken);
    // The row's sex, female, is stored as 1.
    EXPECT_EQ(1, rig.social->mUser->gender);
    EXPECT_TRUE(rig.social->mSocialnetAgent->hasOfflinePermission);

    // The same user again: only the lookup.
    rig.queued.clear();
    // Signs out on the toolkit itself with the agent as delegate, so the agent learns of it
    // through DidLogout alone. What that queues is dropped below.
    toolkit.Logout(rig.social->mSocialnetAgent.get());
    rig.queued.clear();
    rig.social->mSocialnetAgent->socialnetLogin();
    // The last user is still remembered after the sign-out, so 100200300 is not new.
    EXPECT_EQ((std::vector<int32_t>{kSocialUserLookup}), rig.QueuedTypes());

    // Another user: the feeds are cleared again.
    toolkit.myInfo = {UserRow("555", "Bob")};
    toolkit.Logout(rig.social->mSocialnetAgent.get());
    rig.queued.clear();
    rig.social->mSocialnetAgent->socialnetLogin();
    // 555 differs from the remembered 100200300, so it counts as new.
    EXPECT_EQ((std::vector<int32_t>{kSocialClearFeeds, kSocialUserLookup}), rig.QueuedTypes());
}

TEST_F(SocialInfoTest, IdsThatAreNotDigitsNeverReachAQuery)
{
    // Each text is tried as the second item of a list and as a single id. The empty one gives
    // "100,", 1,,2 has an empty item in the middle, and the long one has 21 digits, where 20 are
    // still accepted below.
    const char* const hostile[] = {"1) OR (1=1", "", "12a", "123456789012345678901", "-1", "1 ", "1;2", "1,,2"};
    for (const char* id : hostile) {
        SCOPED_TRACE(id);
        toolkit.calls.clear();
        rig.events.clear();
        // One bad item refuses the whole list, although 100 would pass by itself.
        EXPECT_FALSE(rig.social->mSocialnetAgent->getUsersInfo(std::string("100,") + id));
        EXPECT_FALSE(rig.social->mSocialnetAgent->getLikeResult(id));
        EXPECT_EQ(0u, toolkit.CountCalls("Request"));
        // A refusal returns false and also sends its error event once, so a listener that waits
        // for the result is not left without one.
        EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_LEADERBOARD_ERROR));
        EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_LIKE_ERROR));
    }
    EXPECT_TRUE(rig.social->mSocialnetAgent->getUsersInfo("1,22,12345678901234567890"));
    // The query is the fixed start, the ids as given and a closing bracket.
    EXPECT_EQ(1u, toolkit.CountCalls(std::string("Request fql.query POST ") + SocialnetAgent::kUsersQueryStart +
                                     "1,22,12345678901234567890)"));

    // A signed-in user whose id is not an id: the sign-in fails.
    toolkit.myInfo = {UserRow("1) OR (1=1", "Eve")};
    rig.events.clear();
    rig.queued.clear();
    rig.social->mSocialnetAgent->socialnetLogin();
    // This id comes from the toolkit's own answer and is held to the same digits rule. Neither the
    // feed clearing nor the lookup is queued.
    EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_LOGIN_ERROR));
    EXPECT_TRUE(rig.queued.empty());
    EXPECT_EQ(nullptr, rig.social->mUser);
}

TEST_F(SocialInfoTest, FriendsLeaderboardsAndTheLikeCheck)
{
    toolkit.friends = {UserRow("11", "A", 1), UserRow("12", "B", 0), UserRow("13", "C", 1)};
    rig.social->mSocialnetAgent->getFriends();
    // friendsList holds the app users alone, 11 and 13, while friendsArray keeps all three.
    EXPECT_EQ("11,13", rig.social->friendsList);
    EXPECT_EQ(3u, rig.social->friendsArray.size());
    EXPECT_EQ((std::vector<int32_t>{kSocialFriends}), rig.QueuedTypes());
    toolkit.friends = {UserRow("12", "B", 0)};
    rig.social->mSocialnetAgent->getFriends();
    // A new answer replaces the old one: with no app user in it the list is empty, not still
    // 11,13.
    EXPECT_EQ("", rig.social->friendsList);

    // A leaderboard answer: only the users in the board, by rank; the
    // board of the request is removed in every case.
    rig.social->requestId = 7;
    // The users answer finds its board by the record's requestId, so the id given here must equal
    // the 7 set above.
    rig.social->setLeaderboard({{"11", {{"havrokUserId", "h11"}, {"value", "50"}, {"rank", "2"}}},
                                {"13", {{"havrokUserId", "h13"}, {"value", "90"}, {"rank", "1"}, {"metadata", "m"}}}},
                               7);
    // User 99 is not on the board and is left out. User 13 has rank 1 and comes first, although
    // the answer lists 11 before it.
    toolkit.users = {UserRow("11", "A"), UserRow("13", "C"), UserRow("99", "X")};
    ASSERT_TRUE(rig.social->mSocialnetAgent->getUsersInfo("11,13,99"));
    const testing::SeenSocialEvent* board = rig.LastEvent(MTX_EVENT_SOCIAL_LEADERBOARD_DONE);
    ASSERT_NE(nullptr, board);
    EXPECT_EQ(7, board->requestId);
    ASSERT_EQ(2u, board->payload.users.size());
    EXPECT_EQ("h13", board->payload.users[0].havrokUserId);
    EXPECT_EQ(90, board->payload.users[0].score);
    EXPECT_EQ("m", board->payload.users[0].metaData);
    // The answer uses the board up, and the same id 7 can be given a new one below.
    EXPECT_EQ(nullptr, rig.social->getLeaderboard(7));
    rig.social->setLeaderboard({{"11", {{"rank", "1"}}}}, 7);
    // Nobody in this answer is on the board. That is still a success, with an empty list.
    toolkit.users = {UserRow("99", "X")};
    ASSERT_TRUE(rig.social->mSocialnetAgent->getUsersInfo("99"));
    EXPECT_TRUE(rig.LastEvent(MTX_EVENT_SOCIAL_LEADERBOARD_DONE)->payload.users.empty());
    EXPECT_EQ(nullptr, rig.social->getLeaderboard(7));
    // Two leaderboard answers have come in, with one clearing for each.
    EXPECT_EQ(2, rig.pendingCleared);

    // The like check: an empty answer is "0"; the page's row "1".
    ASSERT_TRUE(rig.social->mSocialnetAgent->getLikeResult("4242"));
    EXPECT_EQ("0", rig.LastEvent(MTX_EVENT_SOCIAL_LIKE_DONE)->payload.text);
    toolkit.pageFan = {{{"page_id", "4242"}}};
    ASSERT_TRUE(rig.social->mSocialnetAgent->getLikeResult("4242"));
    EXPECT_EQ("1", rig.LastEvent(MTX_EVENT_SOCIAL_LIKE_DONE)->payload.text);
}

TEST_F(SocialInfoTest, DialogOutcomesBySignOutAndPermissionState)
{
    struct Case {
        ScriptedSocialToolkit::DialogOutcome outcome;
        int state;  // 0 a post, 1 a permission, 2 another dialog
        int32_t event;
    };
    // The same outcome gives a different event by what the agent was busy with when the dialog
    // closed. NotComplete, for instance, cancels a post, a permission or a plain dialog.
    const Case cases[] = {
        {ScriptedSocialToolkit::DialogOutcome::NotComplete, 0, MTX_EVENT_SOCIAL_POST_CANCELLED},
        {ScriptedSocialToolkit::DialogOutcome::NotComplete, 1, MTX_EVENT_SOCIAL_PERMISSION_CANCELLED},
        {ScriptedSocialToolkit::DialogOutcome::NotComplete, 2, MTX_EVENT_SOCIAL_DIALOG_CANCELLED},
        {ScriptedSocialToolkit::DialogOutcome::Fail, 0, MTX_EVENT_SOCIAL_POST_ERROR},
        {ScriptedSocialToolkit::DialogOutcome::Fail, 1, MTX_EVENT_SOCIAL_PERMISSION_ERROR},
        {ScriptedSocialToolkit::DialogOutcome::Fail, 2, MTX_EVENT_SOCIAL_DIALOG_FAILED},
        {ScriptedSocialToolkit::DialogOutcome::Complete, 0, MTX_EVENT_SOCIAL_POST_DONE},
    };
    for (const Case& c : cases) {
        rig.events.clear();
        toolkit.dialogOutcome = c.outcome;
        SocialnetAgent& agent = *rig.social->mSocialnetAgent;
        if (c.state == 0) {
            // publishFeed sets up the posting state and opens the dialog itself. For the other two
            // the state is set by hand and the dialog is started on the toolkit.
            agent.publishFeed("{}", "", "777");
        } else {
            agent.socialnetRequestState = c.state == 1 ? SocialnetAgent::kAskOffline : SocialnetAgent::kIdle;
            toolkit.Dialog("oauth", SocialParams(), &agent);
        }
        EXPECT_EQ(1u, rig.CountEvents(c.event)) << c.event;
        EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_DIALOG_WILL_APPEAR));
        // The agent must be idle again after each outcome, or the next dialog would be judged by
        // the state of the last one.
        EXPECT_EQ(SocialnetAgent::kIdle, agent.socialnetRequestState);
        if (c.event == MTX_EVENT_SOCIAL_PERMISSION_CANCELLED) {
            EXPECT_EQ("1", rig.LastEvent(c.event)->payload.text);
        }
    }
    // Shows that the posts went through the toolkit's dialog and were not settled by the agent
    // alone.
    EXPECT_GT(toolkit.CountCalls("Dialog stream.publish"), 0u);
    // A post to a wall that is not an id is refused.
    rig.events.clear();
    // 777 passed as a wall id above; this text breaks the digits rule and ends in a single post
    // error.
    rig.social->mSocialnetAgent->publishFeed("{}", "", "1) OR (1=1");
    EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_POST_ERROR));
}

TEST_F(SocialInfoTest, ASignOutIgnoredLeavesTheUserAndASignOutReportedClearsIt)
{
    rig.social->mSocialnetAgent->socialnetLogin();
    rig.events.clear();
    rig.queued.clear();
    // With true the sign-out is silent: no event is sent, and the record keeps its user and its
    // copy of the token.
    rig.social->mSocialnetAgent->socialnetLogout(true);
    EXPECT_EQ(0u, rig.CountEvents(MTX_EVENT_SOCIAL_LOGGED_OUT));
    EXPECT_NE(nullptr, rig.social->mUser);
    EXPECT_EQ("token-abc", rig.social->socialnetAccessToken);
    // Signs in afresh, so that the second sign-out starts from a live session as the first did.
    rig.social->mSocialnetAgent->socialnetLogin();
    rig.queued.clear();
    rig.social->mSocialnetAgent->socialnetLogout(false);
    EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_LOGGED_OUT));
    EXPECT_EQ((std::vector<int32_t>{kSocialToken}), rig.QueuedTypes());
    EXPECT_EQ(nullptr, rig.social->mUser);
    EXPECT_EQ("", rig.social->socialnetAccessToken);
    // Still set when the sign-out returns. While it is, a refused token request counts as a token
    // error and not as a login error.
    EXPECT_TRUE(rig.social->isLoggingOut);
}

TEST_F(SocialInfoTest, FormBodiesArePercentEncodedAndKeepTheirLastAmpersand)
{
    rig.social->setPostParams({{"game", "a&b=c"}, {"application", "socialnet"}, {"ids", "1,2"}});
    // In the values, & becomes %26, = becomes %3D and the comma %2C. The pairs keep the order they
    // were given in; sorted by name, application would come first.
    EXPECT_EQ("game=a%26b%3Dc&application=socialnet&ids=1%2C2&", rig.social->getParamsData());
    // An empty list is not a reset: the body made before stays.
    rig.social->setPostParams({});
    EXPECT_EQ("game=a%26b%3Dc&application=socialnet&ids=1%2C2&", rig.social->getParamsData());
}

TEST_F(SocialInfoTest, TheTokenExpiryTimerReportsOnce)
{
    // A moment on the rig's clock, which starts at 1000, so the session has 500 s left at the
    // sign-in.
    toolkit.expiration = 1500.0;
    rig.social->mSocialnetAgent->socialnetLogin();
    rig.clock = 1499.0;
    rig.social->Update();
    EXPECT_EQ(0u, rig.CountEvents(MTX_EVENT_SOCIAL_TOKEN_EXPIRED));
    // The expiry moment itself already counts as expired; one second earlier did not.
    rig.clock = 1500.0;
    rig.social->Update();
    // A second Update at the same time must stay silent, as the first has used the timer up.
    rig.social->Update();
    EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_TOKEN_EXPIRED));
}

}  // namespace
}  // namespace socialnet
}  // namespace pelio
}  // namespace qx

#include "support/Captured.h"
#include "support/LogChannelSwitch.h"

namespace qx {
namespace pelio {
namespace socialnet {
namespace {

TEST(SocialInfoLog, FriendsRowsStayOutOfTheLog)
{
    testing::ScriptedSocialToolkit toolkit;
    testing::SocialRig rig(toolkit);
    toolkit.friends = {SocialRow{{"uid", "31337"}, {"name", "Zelda Quill"}, {"pic_square", "https://p.example/z"}}};
    // The trace channel is switched on so that its lines are part of what is checked.
    qx::testsupport::LogChannelSwitch trace(L"PELIO/trace");
    const std::string log = qx::testsupport::CapturedStderr([&] { rig.social->mSocialnetAgent->getFriends(); });
    // This line has to be found: it proves that logging was on and captured, so that the missing
    // name, id and picture host mean something.
    EXPECT_NE(std::string::npos, log.find("No Of Friends: 1"));
    EXPECT_EQ(std::string::npos, log.find("Zelda"));
    EXPECT_EQ(std::string::npos, log.find("31337"));
    EXPECT_EQ(std::string::npos, log.find("p.example"));
}

}  // namespace
}  // namespace socialnet
}  // namespace pelio
}  // namespace qx

namespace qx {
namespace pelio {
namespace socialnet {
namespace {

TEST(SocialInfoChallenges, UsersOfTheChallengesAreListedOncePerChallenge)
{
    testing::ScriptedSocialToolkit toolkit;
    testing::SocialRig rig(toolkit);
    Social_Info& social = *rig.social;
    // c1 has all the fields checked below, c2 names the same user again with an address that lacks
    // the marker, and c3 names user 77, who is not in the users answer.
    social.pendingChallenges = {
        {"c1", {{"applicationUserId", "11"}, {"havrokUserId", "h11"}, {"value", "300"},
                {"challengeURI", "https://b.example/challenges/abc"}, {"usrValue", "120"}, {"gameData", "g"}}},
        {"c2", {{"applicationUserId", "11"}, {"challengeURI", "no-marker"}}},
        {"c3", {{"applicationUserId", "77"}}},
    };
    social.completedChallenges = {{"d1", {{"applicationUserId", "12"}, {"value", "x"}}}};
    // This flag makes the next users answer be joined with the challenges and not with a
    // leaderboard.
    social.gettingChallenges = true;
    social.requestId = 4;
    toolkit.users = {SocialRow{{"uid", "11"}}, SocialRow{{"uid", "12"}}};
    ASSERT_TRUE(social.mSocialnetAgent->getUsersInfo("11,12"));
    const testing::SeenSocialEvent* done = rig.LastEvent(MTX_EVENT_SOCIAL_CHALLENGES_DONE);
    ASSERT_NE(nullptr, done);
    EXPECT_EQ(4, done->requestId);
    ASSERT_EQ(2u, done->payload.users.size());  // pending: user 11 twice, 77 not asked
    // The id is what follows challenges/ in challengeURI. An address without that part is taken
    // whole, as c2 shows.
    EXPECT_EQ("abc", done->payload.users[0].challengeId);
    EXPECT_EQ(300, done->payload.users[0].score);
    EXPECT_EQ(120, done->payload.users[0].usrScore);
    EXPECT_EQ("g", done->payload.users[0].metaData);
    EXPECT_EQ("no-marker", done->payload.users[1].challengeId);
    ASSERT_EQ(1u, done->payload.completed.size());
    EXPECT_EQ("12", done->payload.completed[0].socialnetUserId);
    EXPECT_EQ(0, done->payload.completed[0].score);  // "x" is no number
    // Cleared once answered, or a later leaderboard answer would be taken for challenges.
    EXPECT_FALSE(social.gettingChallenges);
    EXPECT_EQ(1, rig.pendingCleared);
    // A failed users query during a challenges query reports that error.
    social.gettingChallenges = true;
    toolkit.failing.insert(SocialnetAgent::kUsersQueryStart);
    // Still true, because the result says that the ids were accepted and the query was made, not
    // that the query succeeded.
    ASSERT_TRUE(social.mSocialnetAgent->getUsersInfo("11"));
    EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_CHALLENGES_ERROR));
    EXPECT_EQ(0u, rig.CountEvents(MTX_EVENT_SOCIAL_LEADERBOARD_ERROR));
    // A failure clears the flag too, so the next users query starts without it.
    EXPECT_FALSE(social.gettingChallenges);
}

}  // namespace
}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
