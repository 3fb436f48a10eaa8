/*
 * Runs the library against fake HTTPS services and checks what two parts built on it do: the
 * social sign-in and the more-games page. ModulesRig lays out the page's files and settings, a
 * test scripts the service answers and starts the library, then ticks until an event is heard or
 * nothing is left to do. After that it reads the logged requests and the live objects. Page tests
 * mostly tick through Pump, which also moves the page's own clock, while the social tests tick the
 * library alone. The tests touch the social record only under the library lock, and let go of it
 * before they tick again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LibraryRig.h"
#include "fake-services/MoreGamesRoutes.h"
#include "mgp/MgpRig.h"
#include "qx/pelio/MTXLibrary.h"
#include "qx/pelio/mgp/HeadlessMgpWebView.h"
#include "qx/pelio/mgp/MGPController.h"
#include "qx/pelio/social/Social_Info.h"

namespace qx {
namespace pelio {
namespace {

using testing::LibraryRig;
using testing::Parameter;

// The header of a logged request, "" when absent.
std::string ModulesHeader(const support::LoggedRequest& request, const std::string& name)
{
    // Names are compared exactly, case included, and the first match wins. An empty header and an
    // absent one give the same result, so this cannot prove that a header was left out.
    for (const auto& entry : request.headers) {
        if (entry.first == name)
            return entry.second;
    }
    return std::string();
}

// AnswerRegistration hands this code out, and the sign-in test expects it back in the client
// version header and in the token request's game parameter.
const char* const kModulesGameCode = "ZRN";
// Given to the social record at sign-in and expected back as the lookup's applicationUserId.
const char* const kModulesSocialUid = "100200300";

// The library with its more-games page (bundle, temporary folder, the page
// and registration routes of the fake services) and social backend.
class ModulesRig {
public:
    // The page is configured here because the library has to find it in its settings at Start.
    // With false, moreGames stays unset and MTX_GetMoreGames gives null after the start.
    explicit ModulesRig(bool withMoreGames = true) : routes(library.service.services)
    {
        TempDirFiles();
        if (withMoreGames) {
            // The lambdas stored below capture the rig's address, so a rig must stay where it was
            // built and must not be copied or moved.
            auto page = std::make_shared<MgpSettings>();
            page->bundleFolder = library.service.dir.Path("bundle");
            page->tempFolder = library.service.dir.Path("mgp") + "/";
            page->serverAddress = library.service.services.Address("/mgp");
            page->caFile = library.service.dir.Path("ca.pem");
            page->installId = "install-7f3a";
            // Read anew at each call, so the time the page sees moves just when Pump adds to
            // pageClock.
            page->clock = [this] { return pageClock; };
            page->openLink = [this](const std::string& link) { opened.push_back(link); };
            library.settings.moreGames = page;
        }
    }

    void TempDirFiles()
    {
        qx::testsupport::TempDir& dir = library.service.dir;
        dir.MakeDirectory("bundle");
        dir.MakeDirectory("mgp");
        // The three files form a chain: the plist names mgpstrings.json, and its English entry
        // names mgpstatic.html. Renaming one file means changing the text of the file that points
        // to it.
        dir.WriteFile("bundle/mgpconfig.plist",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>StringsFile</key><string>mgpstrings.json</string></dict></plist>\n");
        // Unlike the plist and the static page, the strings are written as UTF-16, through the
        // helper.
        dir.WriteFile("bundle/mgpstrings.json",
                      mgptesting::Utf16("{\"strings\":[{\"en\":[{\"AlertButStr\":\"OK\",\"AlertMsgStr\":\"No network\","
                      "\"StaticPage\":\"mgpstatic.html\",\"MoreStr\":\"More\",\"GamesStr\":\"Games\"}]}]}"));
        dir.WriteFile("bundle/mgpstatic.html", "<html><body>static games</body></html>");
    }

    // The registration of a known device, with the social backend's game
    // code and application id.
    void AnswerRegistration()
    {
        // The ids all differ (4711, 12, 77, 5, and 9001 below), so a test that finds one in the
        // wrong field or parameter fails instead of passing by chance.
        library.service.services.Answer("/main/director/api/iphone/getIdByBundle", 0,
                                        "\"hwId\":4711,\"sellId\":12,\"productId\":77,\"MGPId\":5,"
                                        "\"havrokGameCode\":\"" +
                                            std::string(kModulesGameCode) + "\",\"socialnetAppId\":\"4242\"");
        library.service.services.Answer("/main/user/api/iphone/getUid", 0, "\"uid\":9001");
    }

    // Ticks the library and its modules (the page's clock moving 50 ms a
    // tick) until `done` or `seconds` of real time.
    template <class Done>
    bool Pump(Done done, double seconds = 10.0)
    {
        // Gives false when the time runs out first. Page time and real time are separate: 4 s of
        // page time takes about 80 ticks of 0.05, however long those ticks really last.
        return library.TickUntil(
            [&] {
                // The clock moves before the modules are updated, and `done` is asked last, so it
                // judges the state that belongs to the new time.
                pageClock += 0.05;
                MTX_UpdateModules();
                return done();
            },
            seconds);
    }

    // Signs a social user in as the toolkit would have: the backend lookup
    // (type 32) is queued.
    void SignIn()
    {
        // Held while the record is fetched and changed, and released on return, before the caller
        // ticks.
        ThreadLockGuard guard(MTX_GetLibraryLock());
        socialnet::Social_Info* social = MTX_GetSocialInfo();
        // A failed ASSERT leaves SignIn only; the calling test carries on and would then fail at
        // its wait for the event.
        ASSERT_NE(nullptr, social);
        social->userLoggedIn({{"uid", kModulesSocialUid}, {"name", "Ada"}}, "access-token-1");
    }

    // Must stay declared before `routes`, which is built from this member's services; members are
    // constructed in declaration order.
    LibraryRig library;
    support::MoreGamesRoutes routes;
    double pageClock = 100.0;
    // Links the page asked to have opened, in order. A test takes an empty list as proof that a
    // tap has not left the page.
    std::vector<std::string> opened;
};

// Follows the whole chain: registration and user id, then the lookup by social uid, then the token
// of the backend user the lookup named. The first wait for idle matters, since the later requests
// are expected to carry the ids learnt there.
TEST(MTXLibraryModulesTest, ASignInLooksTheBackendUserUpAndItsAnswerReachesTheSocialRecord)
{
    ModulesRig rig(false);
    // Serve takes the body as it stands, which the social backend's XML needs; Answer takes a
    // result code and JSON members.
    rig.library.service.services.Server().Serve(
        "/social/users", support::HttpsReply::Ok("<Resources><URI>/users/hv-77</URI></Resources>"));
    // The path repeats the hv-77 of the lookup's answer, so this route is reached only if that URI
    // was read correctly. The lifetime, 0d1h05m00s, comes to 3900 s.
    rig.library.service.services.Server().Serve(
        "/social/users/hv-77/token",
        support::HttpsReply::Ok("<Token><sessionKey>sk-1</sessionKey><expirationDate>0d1h05m00s</expirationDate>"
                                "</Token>"));
    rig.AnswerRegistration();
    rig.library.Start();
    ASSERT_TRUE(rig.library.TickUntilIdle());
    rig.SignIn();
    ASSERT_TRUE(rig.library.TickUntil([&] { return rig.library.FindHeard(MTX_EVENT_SOCIAL_LOGIN_DONE); }));
    // Lets follow-up requests finish before they are counted; a second lookup or token request
    // would show up in the sizes below.
    ASSERT_TRUE(rig.library.TickUntilIdle());

    const std::vector<support::LoggedRequest> lookups = rig.library.RequestsTo("/social/users");
    ASSERT_EQ(1u, lookups.size());
    EXPECT_EQ("GET", lookups[0].method);
    EXPECT_EQ(kModulesSocialUid, Parameter(lookups[0], "applicationUserId"));
    // Platform, game code and game version joined by underscores: "ipad2,1", "ZRN" and "1.0.2".
    EXPECT_EQ("ipad2,1_ZRN_1.0.2", ModulesHeader(lookups[0], "hv_client_version"));
    EXPECT_EQ("12", ModulesHeader(lookups[0], "ORVO-SELL-ID"));

    // The lookup's answer named the backend user: its token is asked for
    // with the ids the library learnt.
    const std::vector<support::LoggedRequest> tokens = rig.library.RequestsTo("/social/users/hv-77/token");
    ASSERT_EQ(1u, tokens.size());
    EXPECT_EQ(kModulesGameCode, Parameter(tokens[0], "game"));
    EXPECT_EQ("12", Parameter(tokens[0], "sellId"));
    EXPECT_EQ("9001", ModulesHeader(tokens[0], "tessar_uid"));
    EXPECT_EQ("access-token-1", ModulesHeader(tokens[0], "hv_auth_params"));
    EXPECT_EQ(LibraryRig::kDeviceId, ModulesHeader(tokens[0], "iphone_udid"));
    // A user new on this device: the feeds of the one before are cleared.
    EXPECT_EQ(1u, rig.library.RequestsTo("/main/m2u/api/core/clearFeeds").size());

    // The payload joins the backend's user and the library's own uid with a slash: hv-77 from the
    // lookup, 9001 from the registration's follow-up.
    EXPECT_EQ("hv-77/9001", rig.library.FindHeard(MTX_EVENT_SOCIAL_LOGIN_DONE)->payload);
    EXPECT_EQ(0u, rig.library.CountHeard(MTX_EVENT_SOCIAL_REQUEST_ERROR));
    // Taken once the ticking is over, for the reads of the shared record that follow.
    ThreadLockGuard guard(MTX_GetLibraryLock());
    socialnet::Social_Info* social = MTX_GetSocialInfo();
    ASSERT_NE(nullptr, social);
    EXPECT_EQ("sk-1", social->hvSessionKey);
    EXPECT_TRUE(social->m_IsConnected);
    // The token's lifetime (1 h 5 min) less a minute arms its renewal.
    EXPECT_TRUE(social->RenewalArmed());
    EXPECT_TRUE(rig.library.service.services.AllAskedForJson());
}

// getToken raises renewToken for the request it starts. If a cancelled renewal left the flag up,
// the record would still count as renewing, so the test wants it down again and a later getToken
// answered.
TEST(MTXLibraryModulesTest, ATokenRenewalCutOffByACancelLetsTheNextOneGo)
{
    ModulesRig rig(false);
    support::FakeServices& services = rig.library.service.services;
    services.Server().Serve("/social/users",
                            support::HttpsReply::Ok("<Resources><URI>/users/hv-77</URI></Resources>"));
    services.Server().Serve("/social/users/hv-77/token",
                            support::HttpsReply::Ok("<Token><sessionKey>sk-1</sessionKey></Token>"));
    rig.AnswerRegistration();
    rig.library.Start();
    ASSERT_TRUE(rig.library.TickUntilIdle());
    rig.SignIn();
    ASSERT_TRUE(rig.library.TickUntil([&] { return rig.library.FindHeard(MTX_EVENT_SOCIAL_LOGIN_DONE); }));
    ASSERT_TRUE(rig.library.TickUntilIdle());

    // A renewal whose answer never comes, cut off by going to the background.
    services.Make("/social/users/hv-77/token", support::FakeServices::Hostile::Silence);
    {
        // The inner block ends the lock before the tick loop below starts.
        ThreadLockGuard guard(MTX_GetLibraryLock());
        MTX_GetSocialInfo()->getToken();
        ASSERT_TRUE(MTX_GetSocialInfo()->renewToken);
    }
    // Waits until the renewal has left the queue and is in flight, so that going to the background
    // cuts off a request already sent and not one still waiting.
    ASSERT_TRUE(rig.library.TickUntil([] { return MTX_GetController()->GetInFlightCount() == 1; }));
    MTX_EnterBackground();
    // No tick runs in between, so the error has to be heard by the time MTX_EnterBackground
    // returns.
    const testing::HeardEvent* cancelled = rig.library.FindHeard(MTX_EVENT_SOCIAL_REQUEST_ERROR);
    ASSERT_NE(nullptr, cancelled);
    EXPECT_EQ("-1111", cancelled->payload);
    MTX_EnterForeground();

    // The next renewal, once its spacing allows, goes out.
    services.Server().Serve("/social/users/hv-77/token",
                            support::HttpsReply::Ok("<Token><sessionKey>sk-2</sessionKey></Token>"));
    // Steps the fed clock by the longest spacing instead of waiting in real time. Without the step
    // the next getToken could still be held back.
    rig.library.service.clock += socialnet::Social_Info::kMaxRenewalSeconds;
    {
        ThreadLockGuard guard(MTX_GetLibraryLock());
        EXPECT_FALSE(MTX_GetSocialInfo()->renewToken);
        MTX_GetSocialInfo()->getToken();
    }
    // The first token was sk-1, so seeing sk-2 proves that the second answer arrived and was
    // stored. Each check takes the lock for itself and frees it between ticks.
    ASSERT_TRUE(rig.library.TickUntil([] {
        ThreadLockGuard guard(MTX_GetLibraryLock());
        return MTX_GetSocialInfo()->hvSessionKey == "sk-2";
    }));
}

// Two runs share one record folder. The first starts without ids and has no agent; once it has
// learnt them it is shut down, and the second must have its agent straight after Start.
TEST(MTXLibraryModulesTest, TheSocialRecordStartsItsAgentWhenTheSavedRecordHoldsTheBackendsIds)
{
    ModulesRig rig(false);
    // Has to be set before the first Start. It points into the rig's temporary folder, which lasts
    // through both runs.
    rig.library.settings.controller.recordFolder = rig.library.service.dir.Path();
    rig.library.Start();
    {
        ThreadLockGuard guard(MTX_GetLibraryLock());
        ASSERT_NE(nullptr, MTX_GetSocialInfo());
        EXPECT_EQ(nullptr, MTX_GetSocialInfo()->mSocialnetAgent);
        EXPECT_EQ("ipad2,1", MTX_GetSocialInfo()->platform);
        EXPECT_EQ("1.0.2", MTX_GetSocialInfo()->gameVersion);
    }
    rig.AnswerRegistration();
    ASSERT_TRUE(rig.library.TickUntilIdle());
    MTX_CleanUp();
    // No tick follows this Start, so the agent has to come from the saved record and not from a
    // new registration answer.
    rig.library.Start();
    ThreadLockGuard guard(MTX_GetLibraryLock());
    ASSERT_NE(nullptr, MTX_GetSocialInfo());
    EXPECT_NE(nullptr, MTX_GetSocialInfo()->mSocialnetAgent);
}

// Whatever goes wrong with the lookup, the sign-in must end with one error event, no login-done
// event, an unconnected record and its request ids given back.
TEST(MTXLibraryModulesTest, ALookupThatFailsCannotBeMadeOrNamesNoUserEndsTheSignIn)
{
    enum class Failure { Reset, Status500, Portal, PlainHttpBackend };
    struct Case {
        const char* name;
        Failure failure;
        // Requests the fake services should have logged. It is 0 for the plain-http backend,
        // because that lookup must be refused before anything is sent.
        size_t lookupsSent;
        MTX_EventID heard;
        const char* payload;  // null: none
    };
    const Case cases[] = {
        // Failures on the network, or a request never made: a request error.
        {"reset", Failure::Reset, 1, MTX_EVENT_SOCIAL_REQUEST_ERROR, nullptr},
        {"status 500", Failure::Status500, 1, MTX_EVENT_SOCIAL_REQUEST_ERROR, nullptr},
        {"a backend without https", Failure::PlainHttpBackend, 0, MTX_EVENT_SOCIAL_REQUEST_ERROR, nullptr},
        // A document without the user's address: the sign-in's own error.
        {"a portal's page", Failure::Portal, 1, MTX_EVENT_SOCIAL_LOGIN_ERROR, "-1001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so that one failure's routes and settings do not reach the
        // next.
        ModulesRig rig(false);
        support::FakeServices& services = rig.library.service.services;
        // The failure is put in place before Start, since the plain-http case changes an address
        // in the settings the library starts with.
        switch (c.failure) {
        case Failure::Reset: services.Make("/social/users", support::FakeServices::Hostile::Reset); break;
        case Failure::Status500: services.Make("/social/users", support::FakeServices::Hostile::Status500); break;
        case Failure::Portal: services.Make("/social/users", support::FakeServices::Hostile::Portal); break;
        case Failure::PlainHttpBackend:
            // Points at the fake server's real port, so it is the scheme that stops the lookup and
            // not an address where nobody listens.
            rig.library.settings.given.social = "http://127.0.0.1:" +
                                                std::to_string(services.Server().Port()) + "/social";
            break;
        }
        rig.AnswerRegistration();
        rig.library.Start();
        ASSERT_TRUE(rig.library.TickUntilIdle());
        rig.SignIn();
        ASSERT_TRUE(rig.library.TickUntil([&] { return rig.library.FindHeard(c.heard); }));
        // Ticks on after the event, so that a repeated error or a late login-done would be caught
        // by the counts below.
        ASSERT_TRUE(rig.library.TickUntilIdle());
        EXPECT_EQ(1u, rig.library.CountHeard(c.heard));
        // Whether a payload came is checked apart from its text, because an absent payload and an
        // empty one are different results.
        EXPECT_EQ(c.payload != nullptr, rig.library.FindHeard(c.heard)->hasPayload);
        if (c.payload) {
            EXPECT_EQ(c.payload, rig.library.FindHeard(c.heard)->payload);
        }
        EXPECT_EQ(c.lookupsSent, rig.library.RequestsTo("/social/users").size());
        EXPECT_EQ(0u, rig.library.CountHeard(MTX_EVENT_SOCIAL_LOGIN_DONE));
        ThreadLockGuard guard(MTX_GetLibraryLock());
        EXPECT_FALSE(MTX_GetSocialInfo()->m_IsConnected);
        // Every id the sign-in took is free again.
        OrvoMTX_Controller* controller = MTX_GetController();
        // Takes ids until the controller has none left. A single id kept by the failed sign-in
        // would make this list one shorter than kRequestIdCount.
        std::vector<int32_t> taken;
        for (int i = 0; i < OrvoMTX_Controller::kRequestIdCount; ++i) {
            const int32_t id = controller->getNextRequestId();
            // A negative id means that none is free.
            if (id < 0)
                break;
            taken.push_back(id);
        }
        EXPECT_EQ(static_cast<size_t>(OrvoMTX_Controller::kRequestIdCount), taken.size());
        // Gives the ids back, so that the rig is torn down with the pool as the test found it.
        for (const int32_t id : taken)
            controller->ReleaseRequestId(id);
    }
}

TEST(MTXLibraryModulesTest, ShowingMoreGamesOpensThePageWithTheRegistrationsIds)
{
    ModulesRig rig;
    rig.library.Start();
    // Asked before the registration is answered: the page opens with the
    // ids unknown, and is entered again once they arrive.
    MTX_ShowMoreGames("en", "menu");
    MGPModule* page = MTX_GetMoreGames();
    ASSERT_NE(nullptr, page);
    ASSERT_TRUE(page->bShowingMoreGames);
    ASSERT_NE(nullptr, page->Controller());
    // 0 stands for an id not yet known; the page has opened all the same.
    EXPECT_EQ(0, page->Controller()->mHardwareID);
    EXPECT_EQ("en", page->Controller()->mLangCode);
    EXPECT_EQ("menu", page->Controller()->mContext);

    // The answers are set only now, after the page was shown, which is what puts the opening ahead
    // of the ids.
    rig.AnswerRegistration();
    // Waits for the login to end as well as for the id, since the logged logins are counted right
    // after.
    ASSERT_TRUE(rig.Pump([&] { return page->Controller()->mHardwareID == 4711 && !page->LoginRunning(); }));
    EXPECT_EQ(77, page->Controller()->mProductID);
    EXPECT_EQ(12, page->Controller()->mApplicationSellID);
    EXPECT_EQ(5, page->Controller()->mGameId);
    EXPECT_EQ("1.0.2", page->Controller()->mApplicationVersion);
    // The registration with the more-games server, once, for the page id.
    const std::vector<support::LoggedRequest> logins =
        rig.library.RequestsTo(support::MoreGamesRoutes::kLoginPath);
    ASSERT_EQ(1u, logins.size());
    // The 5 is the registration's MGPId, the same value checked in mGameId above.
    EXPECT_NE(std::string::npos, logins[0].body.find("gameid=5"));

    // The page's own close link: its host hears of it through the library.
    auto& view = static_cast<HeadlessMgpWebView&>(*page->Controller()->View().WebView());
    EXPECT_FALSE(view.Tap("javascript:back()"));
    EXPECT_FALSE(page->bShowingMoreGames);
    ASSERT_EQ(1u, rig.library.CountHeard(MTX_EVENT_MORE_GAMES_EXIT));
    EXPECT_EQ(0, rig.library.FindHeard(MTX_EVENT_MORE_GAMES_EXIT)->requestId);
    // The controller must be gone after this update, so `view`, which belongs to it, may not be
    // used past this line.
    MTX_UpdateModules();
    EXPECT_EQ(nullptr, page->Controller());
}

// With moreGames unset there is no module at all. Showing the page and updating the modules must
// both get by without one, and no exit event may be sent for a page that never opened.
TEST(MTXLibraryModulesTest, WithoutAPageShowingMoreGamesOnlyLogs)
{
    ModulesRig rig(false);
    rig.library.Start();
    MTX_ShowMoreGames("en", "menu");
    EXPECT_EQ(nullptr, MTX_GetMoreGames());
    EXPECT_EQ(0u, rig.library.CountHeard(MTX_EVENT_MORE_GAMES_EXIT));
    MTX_UpdateModules();
}

// A tap on a game link holds the link back and forces an upload of the logged events. Code 0
// accepts that upload and -3 refuses it, and the link must open in both cases, so a failing
// tracking service cannot swallow a tap.
TEST(MTXLibraryModulesTest, ATappedLinkOpensWhenTheUploadItForcedIsAnsweredEitherWay)
{
    struct Case {
        int uploadCode;
        MTX_EventID heard;
    };
    const Case cases[] = {{0, MTX_EVENT_POST_EVENTS_DONE}, {-3, MTX_EVENT_POST_EVENTS_ERROR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uploadCode);
        ModulesRig rig;
        rig.AnswerRegistration();
        rig.library.service.services.Answer("/tracking/tracking/api/core/logEvent", c.uploadCode);
        rig.library.Start();
        // With the queue empty before the tap, the upload event awaited later is the one the tap
        // caused.
        ASSERT_TRUE(rig.library.TickUntilIdle());
        MTX_ShowMoreGames("en", "menu");
        MGPModule* page = MTX_GetMoreGames();
        ASSERT_NE(nullptr, page);
        ASSERT_TRUE(rig.Pump([&] { return page->HasCachedPage(); }, 30.0));
        const std::string link = rig.library.service.services.Address("/mgp/game?p=42");
        auto& view = static_cast<HeadlessMgpWebView&>(*page->Controller()->View().WebView());
        EXPECT_FALSE(view.Tap(link));
        // The link is now pending: openingBrowser stays up until the link is handed over.
        ASSERT_TRUE(page->Controller()->openingBrowser);
        // The page's clock stands still: only the upload's answer can open
        // the link, not the page's timer. The page hears of it in its step.
        ASSERT_TRUE(rig.library.TickUntil([&] { return rig.library.FindHeard(c.heard); }));
        EXPECT_TRUE(rig.opened.empty());
        // The answer alone opens nothing. This one update passes it on to the page, and the link
        // must open exactly once.
        MTX_UpdateModules();
        ASSERT_EQ(1u, rig.opened.size());
        EXPECT_EQ(link, rig.opened[0]);
        EXPECT_EQ(1u, rig.library.CountHeard(c.heard));
        EXPECT_FALSE(page->Controller()->openingBrowser);
        // The tap's event went out with the upload.
        const std::vector<support::LoggedRequest> uploads =
            rig.library.RequestsTo("/tracking/tracking/api/core/logEvent");
        ASSERT_FALSE(uploads.empty());
        // Looks in the last upload, because earlier ones may have carried other events.
        EXPECT_NE(std::string::npos, uploads.back().body.find("30002"));
    }
}

// The tap leaves a link waiting for its upload, and closing the page must drop that link. The page
// is then shown again, so that anything left over from the first showing would have a live page to
// act on.
TEST(MTXLibraryModulesTest, AnUploadAnsweredAfterThePageClosedOpensNothingLater)
{
    ModulesRig rig;
    rig.AnswerRegistration();
    rig.library.Start();
    ASSERT_TRUE(rig.library.TickUntilIdle());
    MTX_ShowMoreGames("en", "menu");
    MGPModule* page = MTX_GetMoreGames();
    ASSERT_TRUE(rig.Pump([&] { return page->HasCachedPage(); }, 30.0));
    auto* view = static_cast<HeadlessMgpWebView*>(page->Controller()->View().WebView());
    view->Tap(rig.library.service.services.Address("/mgp/game?p=7"));
    // Closed before the forced upload is answered.
    view->Tap("javascript:back()");
    ASSERT_FALSE(page->bShowingMoreGames);
    ASSERT_TRUE(rig.library.TickUntil([&] { return rig.library.FindHeard(MTX_EVENT_POST_EVENTS_DONE); }));
    MTX_ShowMoreGames("en", "menu");
    ASSERT_TRUE(page->bShowingMoreGames);
    const double start = rig.pageClock;
    // Moves the page's clock by just over 4 s, about 80 ticks, to give a leftover answer or timer
    // its chance. The result is not needed, as the checks below judge the outcome.
    rig.Pump([&] { return rig.pageClock - start > 4.0; });
    EXPECT_TRUE(rig.opened.empty());
    EXPECT_FALSE(page->Controller()->openingBrowser);
}

// The copy lives in memory until the library goes to the background, when it is written to the
// temporary folder. A second start in the same folder must then have it without loading the page.
TEST(MTXLibraryModulesTest, ThePagesCopyIsSavedInTheBackgroundAndReadAtTheNextStart)
{
    ModulesRig rig;
    rig.AnswerRegistration();
    rig.library.Start();
    ASSERT_TRUE(rig.library.TickUntilIdle());
    EXPECT_FALSE(MTX_GetMoreGames()->HasCachedPage());
    MTX_ShowMoreGames("en", "menu");
    MGPModule* page = MTX_GetMoreGames();
    // Waits for the images as well as the page, so the copy is complete before it is saved.
    ASSERT_TRUE(rig.Pump([&] {
        return page->HasCachedPage() && page->ImageLoader() && page->ImageLoader()->imgLoadingFinished();
    }, 30.0));
    // Having the copy in memory does not put it on disk yet; this makes sure the file seen below
    // was written by MTX_EnterBackground.
    EXPECT_FALSE(rig.library.service.dir.Exists("mgp/cachedPage"));
    MTX_EnterBackground();
    EXPECT_TRUE(rig.library.service.dir.Exists("mgp/cachedPage"));
    MTX_EnterForeground();
    MTX_Resume();
    EXPECT_TRUE(page->bShowingMoreGames);

    MTX_CleanUp();
    // Nothing ticks after this Start, so the copy has to come from the file. That the page was
    // showing is not carried over.
    rig.library.Start();
    ASSERT_NE(nullptr, MTX_GetMoreGames());
    EXPECT_TRUE(MTX_GetMoreGames()->HasCachedPage());
    EXPECT_FALSE(MTX_GetMoreGames()->bShowingMoreGames);
}

}  // namespace
}  // namespace pelio
}  // namespace qx
