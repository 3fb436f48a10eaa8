/*
 * Feeds hand-written server answers into the backend's SocialResponse_CallBack and checks what
 * comes out: fields of the social record, events and newly queued requests. A test plays the
 * server by answering a request type with a text of its own. The fixture signs a user in and then
 * empties the collected events and requests, so the counts in a test cover its own steps. How
 * requests are built is checked apart, through Describe, and renewal times follow the rig's clock,
 * which the tests move by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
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

const char* const kUnauthorised = "<Errors><error type=\"auth\" field=\"\" code=\"401\" reason=\"expired\" "
                                  "severity=\"high\"/></Errors>";

class SocialBackendTest : public ::testing::Test {
protected:
    SocialBackendTest() : rig(toolkit)
    {
        // The row must be set before the sign-in, as the toolkit answers the user query during
        // that call. The id then turns up in request addresses, bodies and the login event.
        toolkit.myInfo = {SocialRow{{"uid", "100200300"}, {"name", "Ann"}}};
        rig.social->mSocialnetAgent->socialnetLogin();
        rig.queued.clear();
        rig.events.clear();
    }

    // The address goes in unescaped, so a case with & or < would change the XML itself.
    std::string Lookup(const std::string& uri) { return "<Resources><URI>" + uri + "</URI></Resources>"; }
    std::string Token(const std::string& expiration)
    {
        return "<Token><sessionKey>key-1</sessionKey><expirationDate>" + expiration + "</expirationDate></Token>";
    }

    // Declared before rig, which is built over a reference to it and has to be destroyed first.
    ScriptedSocialToolkit toolkit;
    SocialRig rig;
};

// One character after "/users/" is enough for an id, as "/users/x" shows. An empty id, a missing
// slash or a path that goes on is refused, and the error carries the request id of the answer.
TEST_F(SocialBackendTest, AUserAddressTooShortForAnIdTakesTheMinus1001Path)
{
    struct Case {
        const char* uri;
        const char* id;  // "" when refused
    };
    const Case cases[] = {
        {"/users/u81", "u81"}, {"/users/x", "x"},  {"/users/", ""},
        {"/users", ""},        {"", ""},           {"/users/../../admin?x=1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        rig.events.clear();
        rig.queued.clear();
        rig.backend->SocialResponse_CallBack(kSocialUserLookup, Lookup(c.uri), 4);
        if (*c.id) {
            EXPECT_EQ(c.id, rig.social->mUser->havrokUserId);
            // 99 is the userId of the rig's backend settings, not something read from the answer.
            EXPECT_EQ(99, rig.social->mUser->orvoUserId);
            EXPECT_TRUE(rig.social->m_IsConnected);
            // The backend id is what the token request needs, so a success queues just that one.
            EXPECT_EQ((std::vector<int32_t>{kSocialToken}), rig.QueuedTypes());
            EXPECT_EQ(0u, rig.CountEvents(MTX_EVENT_SOCIAL_LOGIN_ERROR));
        } else {
            const testing::SeenSocialEvent* error = rig.LastEvent(MTX_EVENT_SOCIAL_LOGIN_ERROR);
            ASSERT_NE(nullptr, error);
            EXPECT_EQ(4, error->requestId);
            EXPECT_EQ("-1001", error->payload.error.at("errorCode"));
            EXPECT_EQ("", error->payload.error.at("errorReason"));
            EXPECT_TRUE(rig.queued.empty());
            // The agent signed out without a report of its own.
            EXPECT_EQ(0u, rig.CountEvents(MTX_EVENT_SOCIAL_LOGGED_OUT));
            // The refusal ended the session, so the next case needs a signed-in user again. What
            // this sign-in queues is dropped at the top of the loop.
            rig.social->mSocialnetAgent->socialnetLogin();
        }
    }
    // No user address at all: the same path.
    rig.events.clear();
    rig.backend->SocialResponse_CallBack(kSocialUserLookup, "<Resources/>", 5);
    EXPECT_EQ("-1001", rig.LastEvent(MTX_EVENT_SOCIAL_LOGIN_ERROR)->payload.error.at("errorCode"));
}

TEST_F(SocialBackendTest, TokenLifetimesAreReadOnlyWhenWellFormed)
{
    struct Case {
        const char* text;
        bool read;
        double seconds;
    };
    // 0d1h05m00s is 3600 + 300 = 3900 s, and 1d0h00m30s is 86400 + 30 = 86430 s. The final s may
    // be missing, as in 0d0h01m05, but minutes and seconds need two digits, and a sign or trailing
    // text makes the whole value unreadable.
    const Case cases[] = {
        {"0d1h05m00s", true, 3900.0}, {"1d0h00m30s", true, 86430.0}, {"0d0h00m00s", true, 0.0},
        {"0d0h01m05", true, 65.0},    {"zzzzzzzzzz", false, 0.0},    {"0d1h5m00s0", false, 0.0},
        {"0d1h05m0", false, 0.0},     {"0d1h05m00s99", false, 0.0},  {"-d1h05m00s", false, 0.0},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a true result that leaves it unset fails even
        // where 0 is expected.
        double seconds = -1.0;
        EXPECT_EQ(c.read, SocialBackend::ReadLifetime(c.text, seconds)) << c.text;
        if (c.read) {
            EXPECT_DOUBLE_EQ(c.seconds, seconds) << c.text;
        }
    }
    // An answer's lifetime arms the renewal 60 s before it ends, never
    // sooner than the minimum spacing; a bad one arms nothing.
    struct Answer {
        const char* expiration;
        bool armed;
        double delay;
    };
    // 3900 - 60 = 3840. A lifetime of zero would give -60, so the minimum spacing takes its place.
    const Answer answers[] = {
        {"0d1h05m00s", true, 3840.0},
        {"0d0h00m00s", true, Social_Info::kMinRenewalSeconds},
        {"zzzzzzzzzz", false, 0.0},
    };
    for (const Answer& a : answers) {
        // Without this, a timer armed by the answer before would make the unreadable lifetime look
        // armed.
        rig.social->stopRenewTimer();
        rig.backend->SocialResponse_CallBack(kSocialToken, Token(a.expiration), 3);
        EXPECT_EQ(a.armed, rig.social->RenewalArmed()) << a.expiration;
        if (a.armed) {
            // RenewalAt is a moment on the rig's clock, not a delay: with the clock at 1000, the
            // first case expects 4840.
            EXPECT_DOUBLE_EQ(rig.clock + a.delay, rig.social->RenewalAt()) << a.expiration;
        }
        EXPECT_EQ("key-1", rig.social->hvSessionKey);
    }
    // One for each answer, so an unreadable lifetime does not fail the login.
    EXPECT_EQ(3u, rig.CountEvents(MTX_EVENT_SOCIAL_LOGIN_DONE));
    EXPECT_EQ("100200300", rig.LastEvent(MTX_EVENT_SOCIAL_LOGIN_DONE)->payload.user.socialnetUserId);
}

TEST_F(SocialBackendTest, AnUnauthorisedAnswerEverywhereGivesAtMostOneTokenRequestAMinute)
{
    // A token request needs a backend id, which this answer supplies. The request it queues is
    // dropped, so that the count covers renewals alone.
    rig.backend->SocialResponse_CallBack(kSocialUserLookup, Lookup("/users/u81"), 1);
    rig.queued.clear();
    // Ten minutes of every answer refused with 401: each second the
    // client's requests come back refused, and so does each token request.
    for (int second = 0; second < 600; ++second) {
        rig.clock += 1.0;
        rig.social->Update();
        std::vector<testing::QueuedSocialRequest> waiting;
        // The list is moved out first, because a callback may add to rig.queued while the loop
        // walks over the earlier entries.
        waiting.swap(rig.queued);
        rig.backend->SocialResponse_CallBack(kSocialFriends, kUnauthorised, 2);
        for (const testing::QueuedSocialRequest& request : waiting) {
            if (request.type >= kSocialUserLookup && request.type <= kSocialToken)
                rig.backend->SocialResponse_CallBack(request.type, kUnauthorised, request.requestId);
            // Kept for the count at the end. It also means that the same request is refused again
            // in each later second, and the limit must hold under that too.
            rig.queued.push_back(request);
        }
    }
    std::vector<double> tokenRequests;
    for (const testing::QueuedSocialRequest& request : rig.queued) {
        if (request.type == kSocialToken)
            tokenRequests.push_back(request.at);
    }
    // Without this check, a record that never renews would pass the limits below.
    ASSERT_FALSE(tokenRequests.empty());
    // 600 s at one request per 60 s gives 10.
    EXPECT_LE(tokenRequests.size(), 10u);
    for (size_t i = 1; i < tokenRequests.size(); ++i)
        EXPECT_GE(tokenRequests[i] - tokenRequests[i - 1], Social_Info::kMinRenewalSeconds) << i;
    // Backed off: the spacing grew.
    if (tokenRequests.size() >= 3) {
        // Growth needs two gaps and so three requests; a strong back-off may give fewer in ten
        // minutes.
        EXPECT_GT(tokenRequests[2] - tokenRequests[1], tokenRequests[1] - tokenRequests[0]);
    }
}

TEST_F(SocialBackendTest, TheTokenRequestsOwnRefusalRenewsNothing)
{
    // If this refusal armed a renewal, each refused token request would bring about the next one.
    rig.backend->SocialResponse_CallBack(kSocialToken, kUnauthorised, 6);
    EXPECT_TRUE(rig.queued.empty());
    EXPECT_FALSE(rig.social->RenewalArmed());
    EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_LOGIN_ERROR));
    // During a sign-out the refusal is a token error instead.
    rig.social->isLoggingOut = true;
    rig.backend->SocialResponse_CallBack(kSocialToken, kUnauthorised, 6);
    EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_TOKEN_ERROR));
}

TEST_F(SocialBackendTest, HostileAnswersFailAtOnce)
{
    // Nine levels each repeat the one below ten times, so expanding lol9 would give 10^9 copies of
    // three letters, about 3 GB, from a text of less than 1 KB.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&lol" + (i > 1 ? std::to_string(i - 1) : std::string()) + ";";
        laughs += "\">";
    }
    laughs += "]><Resources><URI>&lol9;</URI></Resources>";
    // After the nested entities come an outside DTD under a lower-case doctype, an unclosed
    // element, plain text, nothing, and an answer whose tags push it 23 bytes past
    // kMaxAnswerBytes.
    const std::string cases[] = {
        laughs,
        "<!doctype x SYSTEM \"https://127.0.0.1:1/x.dtd\"><Resources><URI>/users/u1</URI></Resources>",
        "<Resources><URI>/users/u1</URI>",
        "not xml at all",
        "",
        "<Resources>" + std::string(SocialBackend::kMaxAnswerBytes, ' ') + "</Resources>",
    };
    for (const std::string& answer : cases) {
        rig.events.clear();
        rig.queued.clear();
        // Real time is measured here, as the rig's clock stands still during the call.
        const auto started = std::chrono::steady_clock::now();
        rig.backend->SocialResponse_CallBack(kSocialUserLookup, answer, 8);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_LT(took, 0.1) << answer.substr(0, 40);
        // An answer that cannot be accepted as XML is a request error without payload, unlike a
        // parsed one without a user address, which gives -1001. The assert also guards the index
        // below.
        ASSERT_EQ(1u, rig.events.size()) << answer.substr(0, 40);
        EXPECT_EQ(MTX_EVENT_SOCIAL_REQUEST_ERROR, rig.events[0].event);
        EXPECT_FALSE(rig.events[0].hasPayload);
        EXPECT_TRUE(rig.queued.empty());
    }
}

TEST_F(SocialBackendTest, RequestsCarryCheckedIdsAndEncodedBodies)
{
    SocialRequest request;
    // Describe fills the request and returns true, or returns false when there is nothing fit to
    // send.
    ASSERT_TRUE(rig.backend->Describe(kSocialUserLookup, request));
    EXPECT_EQ("GET", request.method);
    EXPECT_EQ("https://social.example/users?application=socialnet&applicationUserId=100200300", request.url);
    // Platform, game code and game version from the rig's settings, joined by underscores.
    EXPECT_EQ("linux_pc_zarn_1.2", request.headers["hv_client_version"]);
    EXPECT_EQ("application/json", request.headers["Content-Type"]);
    ASSERT_TRUE(rig.backend->Describe(kSocialUserCreate, request));
    EXPECT_EQ("game=zarn&application=socialnet&applicationUserId=100200300&", request.body);
    EXPECT_EQ("socialnet_oauth", request.headers["hv_auth_method"]);
    EXPECT_EQ("token-abc", request.headers["hv_auth_params"]);
    rig.social->friendsList = "11,13";
    ASSERT_TRUE(rig.backend->Describe(kSocialFriends, request));
    // The comma of the friends list becomes %2C, and an ampersand follows the last pair as well.
    EXPECT_EQ("game=zarn&application=socialnet&applicationUserIds=11%2C13&", request.body);
    // No backend id yet: no token request.
    EXPECT_FALSE(rig.backend->Describe(kSocialToken, request));
    rig.backend->SocialResponse_CallBack(kSocialUserLookup, Lookup("/users/u81"), 1);
    ASSERT_TRUE(rig.backend->Describe(kSocialToken, request));
    EXPECT_EQ("https://social.example/users/u81/token?game=zarn&sellId=12", request.url);
    EXPECT_EQ("install-1", request.headers["iphone_udid"]);
    EXPECT_EQ("99", request.headers["tessar_uid"]);
    // A user id that is not one, or a plain-http base: nothing is made.
    rig.social->socialnetuid = "1) OR (1=1";
    EXPECT_FALSE(rig.backend->Describe(kSocialUserLookup, request));
    SocialBackendSettings plain;
    plain.serverAddress = "http://social.example";
    rig.backend->SetSettings(plain);
    // A valid id is put back first, so that the refusal cannot be put down to the id.
    rig.social->socialnetuid = "100200300";
    EXPECT_FALSE(rig.backend->Describe(kSocialUserLookup, request));
}

TEST_F(SocialBackendTest, FriendsAnswersGiveBackendIdsAndErrorsEmptyTheList)
{
    toolkit.friends = {SocialRow{{"uid", "11"}, {"is_app_user", "1"}}, SocialRow{{"uid", "12"}, {"is_app_user", "1"}}};
    rig.social->mSocialnetAgent->getFriends();
    // The first user carries its fields as child elements and the second as attributes; both forms
    // are read. The x in tessarUserId is not a number and gives 0.
    rig.backend->SocialResponse_CallBack(
        kSocialFriends,
        "<UserList><User><havrokUserId>h11</havrokUserId><applicationUserId>11</applicationUserId>"
        "<tessarUserId>501</tessarUserId></User><User havrokUserId=\"h12\" applicationUserId=\"12\" "
        "tessarUserId=\"x\"/></UserList>",
        9);
    // Points into rig.events, so it is not used after the next answer, which adds events and may
    // move the vector's contents.
    const testing::SeenSocialEvent* done = rig.LastEvent(MTX_EVENT_SOCIAL_FRIENDS_DONE);
    ASSERT_NE(nullptr, done);
    ASSERT_EQ(2u, done->payload.users.size());
    EXPECT_EQ("h11", done->payload.users[0].havrokUserId);
    EXPECT_EQ(501, done->payload.users[0].orvoUserId);
    EXPECT_EQ("h12", done->payload.users[1].havrokUserId);
    EXPECT_EQ(0, done->payload.users[1].orvoUserId);
    rig.backend->SocialResponse_CallBack(kSocialFriends, "<error code=\"500\"/>", 9);
    EXPECT_TRUE(rig.social->friendsArray.empty());
    EXPECT_EQ("500", rig.LastEvent(MTX_EVENT_SOCIAL_FRIENDS_ERROR)->payload.error.at("errorCode"));
}

}  // namespace
}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
