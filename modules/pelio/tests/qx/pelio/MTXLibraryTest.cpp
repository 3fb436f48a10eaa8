/*
 * Exercises the library's public calls against fake HTTPS services, from the first registration
 * through banners, tickers, messages, push tokens and links to the choice of server. A LibraryRig
 * supplies the services, the settings and the clocks, and records the events the library sends.
 * Most tests script the answers, start the library, make a call and tick until its event is heard,
 * then compare payloads, request ids and the requests logged. Ordering matters throughout:
 * registration brings the hardware and sell ids, the user id follows, and requests made earlier
 * wait and are completed with what was learnt. Tests that feed bad answers also check that nothing
 * from them stays in the record or the cache.
 */
#include "qx/pelio/MTXLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LibraryRig.h"
#include "platform/linux/qx/PlatformConfig.h"
#include "support/Captured.h"

namespace {

using qx::pelio::MTX_EVENT_BANNER_DONE;
using qx::pelio::MTX_EVENT_BANNER_ERROR;
using qx::pelio::MTX_EVENT_OPEN_APP_URL;
using qx::pelio::MTX_EVENT_SERVER_ERROR;
using qx::pelio::MTX_EVENT_TICKERS_DONE;
using qx::pelio::MTX_EVENT_UID_DONE;
using qx::pelio::MTX_EVENT_UID_ERROR;
using qx::pelio::MTX_EventID;
using qx::pelio::MTX_GetController;
using qx::pelio::OrvoMTX_Controller;
using qx::pelio::testing::Heard;
using qx::pelio::testing::HearEvent;
using qx::pelio::testing::LibraryRig;
using qx::pelio::testing::Parameter;
using support::LoggedRequest;

namespace pelio = qx::pelio;

// These paths include the /main prefix under which the rig's services answer; with another server
// set the same call starts at /director.
const char* const kLibRegisterPath = "/main/director/api/iphone/getIdByBundle";
const char* const kLibUidPath = "/main/user/api/iphone/getUid";
const char* const kLibBannerPath = "/main/m2u/api/core/getBanner";
const char* const kLibTickersPath = "/main/m2u/api/core/getTickers";

// The service's paths in the order the fake services saw them, without
// the analytics ones.
std::vector<std::string> MainPaths(const LibraryRig& rig)
{
    // Keeps repeats and order, so comparing the result with a list also shows a request sent twice
    // or too early.
    std::vector<std::string> paths;
    for (const LoggedRequest& request : rig.service.services.Requests()) {
        // Compares the first six characters with "/main/", so tracking paths, which begin with
        // /tracking/, drop out.
        if (request.path.compare(0, 6, "/main/") == 0)
            paths.push_back(request.path);
    }
    return paths;
}

// The banner is asked for when no id is known, yet it has to go out third, with all the ids filled
// in and under the request id the caller was given at the start.
TEST(MTXLibraryTest, RegistrationGoesFirstThenTheUserIdAndQueuedRequestsGetTheIdsLearnt)
{
    LibraryRig rig;
    rig.AnswerRegistration();
    rig.service.services.Answer(kLibBannerPath, 0, "\"bannerId\":31,\"title\":\"Sale\",\"url\":\"orvo12://shop\"");
    rig.Start();
    // Asked before the user id is known: the user-id request goes in its
    // place and the banner follows its answer under the same request id.
    const int32_t id = pelio::MTX_GetBanner("en", 2);
    ASSERT_TRUE(rig.TickUntil([&] { return rig.CountHeard(MTX_EVENT_BANNER_DONE) == 1; }));
    // Lets anything still queued go out, so that the exact list of paths below would show an extra
    // request.
    rig.TickUntilIdle();

    const std::vector<std::string> expected = {kLibRegisterPath, kLibUidPath, kLibBannerPath};
    EXPECT_EQ(MainPaths(rig), expected);
    // at(0) throws on an empty list, which ends the test with an error instead of reading past the
    // end.
    const LoggedRequest registration = rig.RequestsTo(kLibRegisterPath).at(0);
    EXPECT_EQ(registration.target.substr(0, registration.target.find('?') + 1),
              std::string(kLibRegisterPath) + "?");
    // The whole query is compared, order included, so adding, dropping or moving a parameter in
    // the library means changing this list too.
    const std::vector<std::pair<std::string, std::string>> registrationQuery = {
        {"apiVer", "1.1.3"}, {"deviceString", "iPad2,1"}, {"bundleId", "com.example.zarn"},
        {"sdkVer", "3.5.0"}, {"sdkCfg", "DL"}};
    EXPECT_EQ(registration.parameters, registrationQuery);
    // The sell id is learnt from the registration's answer, so the registration itself cannot name
    // it; the requests after it do.
    EXPECT_FALSE(registration.HasHeader("ORVO-SELL-ID"));

    const LoggedRequest uid = rig.RequestsTo(kLibUidPath).at(0);
    const std::vector<std::pair<std::string, std::string>> uidQuery = {
        {"hwId", "4711"}, {"apiVer", "1.0.0"}, {"udid", LibraryRig::kDeviceId}};
    EXPECT_EQ(uid.parameters, uidQuery);
    EXPECT_EQ(uid.Header("ORVO-SELL-ID"), "12");

    const LoggedRequest banner = rig.RequestsTo(kLibBannerPath).at(0);
    EXPECT_EQ(Parameter(banner, "uid"), "9001");
    EXPECT_EQ(Parameter(banner, "hwId"), "4711");
    EXPECT_EQ(Parameter(banner, "sellId"), "12");
    EXPECT_EQ(Parameter(banner, "type"), "2");
    EXPECT_EQ(banner.Header("ORVO-SELL-ID"), "12");
    EXPECT_EQ(banner.Header("Content-Type"), "application/json");
    EXPECT_TRUE(rig.service.services.AllAskedForJson());

    const pelio::testing::HeardEvent* done = rig.FindHeard(MTX_EVENT_BANNER_DONE);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->requestId, id);
    // The payload is the bannerId of the answer as text.
    EXPECT_EQ(done->payload, "31");
    // The user id arrived on behalf of the banner: no user-id event.
    EXPECT_EQ(rig.CountHeard(MTX_EVENT_UID_DONE), 0u);
}

// The address is built when the request is queued, but the user id arrives only later. The library
// therefore has to replace the placeholder in the stored address just before sending.
TEST(MTXLibraryTest, AQueuedUidZeroGoesOutWithTheIdLearnt)
{
    LibraryRig rig;
    rig.AnswerRegistration();
    rig.Start();
    // The first event queues the user-id request; a banner asked now waits
    // behind it with "uid=0" in its address.
    pelio::MTX_LogOrvoServer(30024, 0, "", 0, "", rig.wallClock);
    pelio::MTX_GetBanner("en", 1);
    ASSERT_TRUE(rig.TickUntil([&] { return rig.RequestsTo(kLibBannerPath).size() == 1; }));
    EXPECT_EQ(Parameter(rig.RequestsTo(kLibBannerPath)[0], "uid"), "9001");
    // Looks at the raw target, with the `&` included, so that a longer number beginning with 9001
    // would not pass.
    EXPECT_NE(rig.RequestsTo(kLibBannerPath)[0].target.find("uid=9001&"), std::string::npos);
}

// Completion must change a parameter only when its full name and full value match a placeholder;
// anything else in the address is left as it was.
TEST(MTXLibraryTest, CompletingAnAddressReplacesOnlyWholePlaceholders)
{
    // The three ids are those known when the address is completed. 0, -1 and the hardware id 9879
    // count as unknown and replace nothing, as the fifth row shows.
    struct Case {
        const char* url;
        int32_t uid;
        int32_t hwid;
        int32_t sell;
        const char* expected;
    };
    // The values 0 and -1 are placeholders, and so is 9879 for hwId. In the third row hwId=-1
    // becomes hwId=3, while uid=05 and sellId=01 stay, because only their first digit looks like a
    // placeholder.
    const Case cases[] = {
        {"https://h/p?hwId=0&apiVer=1&uid=0&sellId=0", 9001, 4711, 12, "https://h/p?hwId=4711&apiVer=1&uid=9001&sellId=12"},
        {"https://h/p?hwId=9879&uid=-1", 5, 4711, 0, "https://h/p?hwId=4711&uid=5"},
        {"https://h/p?hwId=-1&uid=05&sellId=01", 7, 3, 4, "https://h/p?hwId=3&uid=05&sellId=01"},
        {"https://h/p?xuid=0&masterSellId=0", 7, 0, 4, "https://h/p?xuid=0&masterSellId=4"},
        // Unknown ids leave the placeholders.
        {"https://h/p?hwId=0&uid=0&sellId=0", 0, 9879, -1, "https://h/p?hwId=0&uid=0&sellId=0"},
        {"https://h/uid=0?a=1", 8, 0, 0, "https://h/uid=0?a=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The rows on names: masterSellId=0 takes the sell id 4, while xuid=0 stays although it
        // ends in uid=0. A uid=0 in the path, before the question mark, is no parameter and stays
        // as well.
        EXPECT_EQ(OrvoMTX_Controller::CompleteURL(c.url, c.uid, c.hwid, c.sell), c.expected);
    }
}

TEST(MTXLibraryTest, ValuesAreEscapedAsTheyAreInserted)
{
    LibraryRig rig;
    rig.AnswerRegistration();
    rig.Start();
    // Waits for the user id first, so the tickers request is built with 9001 and not with a
    // placeholder.
    rig.TickUntil([&] { return rig.RequestsTo(kLibUidPath).size() == 1; });
    rig.TickUntilIdle();
    // Inserted raw, this language would add a second uid at its `&` and cut the address off at its
    // `#`.
    pelio::MTX_GetTickers("en&uid=1/../x#", 3, 5);
    ASSERT_TRUE(rig.TickUntil([&] { return rig.RequestsTo(kLibTickersPath).size() == 1; }));
    const LoggedRequest tickers = rig.RequestsTo(kLibTickersPath)[0];
    EXPECT_EQ(Parameter(tickers, "language"), "en&uid=1/../x#");
    EXPECT_EQ(Parameter(tickers, "uid"), "9001");
    EXPECT_EQ(Parameter(tickers, "maxTickers"), "5");
    // An `&` let through unescaped would split the language value and change this count.
    EXPECT_EQ(tickers.parameters.size(), 7u);
}

// A handler may unregister itself or others while an event is being sent. That is possible because
// the sender walks a copy of the list: a handler removed during the walk still gets the current
// event, but none after it.
TEST(MTXLibraryTest, HandlersAreRegisteredOnceAndTheListIsWalkedAsACopy)
{
    LibraryRig rig;
    // Static because handlers are plain function pointers and cannot capture; a static local is
    // within reach of the local struct's functions.
    static int s_Second = 0;
    struct Handlers {
        // Takes itself and the second off the list while it is walked.
        static void First(MTX_EventID, int32_t, void*)
        {
            pelio::MTX_UnregisterHandler(&First);
            pelio::MTX_UnregisterHandler(&Second);
        }
        static void Second(MTX_EventID, int32_t, void*) { ++s_Second; }
    };
    // Set again on each run, since a static keeps its value when the tests are repeated in one
    // process.
    s_Second = 0;
    qx::testsupport::CapturedStderr([&] {
        pelio::MTX_Events_Send(MTX_EVENT_SERVER_ERROR, 0, nullptr);  // no list yet: a logged no-op
        // Registering returns 1 when the handler was added, and 0 for a duplicate or a null
        // pointer.
        EXPECT_EQ(pelio::MTX_RegisterHandler(&Handlers::First), 1);
        EXPECT_EQ(pelio::MTX_RegisterHandler(&Handlers::First), 0);
        EXPECT_EQ(pelio::MTX_RegisterHandler(nullptr), 0);
        EXPECT_EQ(pelio::MTX_RegisterHandler(&Handlers::Second), 1);
        // First runs before Second and takes both off the list. Second is still called once, from
        // the copy, which gives the count of 1.
        pelio::MTX_Events_Send(MTX_EVENT_SERVER_ERROR, 3, nullptr);
        EXPECT_EQ(s_Second, 1);
        // Both are off the list by now, so the count stays at 1.
        pelio::MTX_Events_Send(MTX_EVENT_SERVER_ERROR, 3, nullptr);
        EXPECT_EQ(s_Second, 1);
        // Returns 0, because First has already removed this handler.
        EXPECT_EQ(pelio::MTX_UnregisterHandler(&Handlers::Second), 0);
    });
}

TEST(MTXLibraryTest, LinksIntoTheApplicationBecomeEventsAndOthersOpenOutside)
{
    struct Case {
        const char* link;
        bool event;
        const char* payload;
        bool opened;
    };
    const Case cases[] = {
        {"orvo12://shop", true, "/shop", false},
        {"orvo12://x", true, "/x", false},
        {"shop", true, "shop", false},
        {"", false, "", false},
        {"orvo13://shop", false, "", true},
        {"https://example.com/a", false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        LibraryRig rig;
        rig.Start();
        // Set by hand, because no registration answer is scripted here to bring the sell id.
        qx::pelio::MTX_GetController()->GetUserInfo().m_iAppSellId = 12;
        // Drops the events of the start, so that only the link's own event is counted.
        Heard().clear();
        // The call returns true for each row, even the empty link, so the result does not tell
        // whether anything happened.
        EXPECT_TRUE(pelio::MTX_OpenURL(c.link));
        ASSERT_EQ(rig.CountHeard(MTX_EVENT_OPEN_APP_URL), c.event ? 1u : 0u);
        if (c.event) {
            EXPECT_EQ(rig.FindHeard(MTX_EVENT_OPEN_APP_URL)->payload, c.payload);
            EXPECT_EQ(rig.FindHeard(MTX_EVENT_OPEN_APP_URL)->requestId, 0);
        }
        EXPECT_EQ(rig.opened.size(), c.opened ? 1u : 0u);
    }
}

// The cache holds a banner for one language and type, for less than 3600 s. Changing either the
// language or the type asks the service again.
TEST(MTXLibraryTest, ABannerAskedAgainWithinTheCacheTimeComesFromTheCache)
{
    LibraryRig rig;
    rig.AnswerRegistration();
    rig.service.services.Answer(kLibBannerPath, 0, "\"bannerId\":4,\"title\":\"t\"");
    rig.Start();
    pelio::MTX_GetBanner("en", 1);
    ASSERT_TRUE(rig.TickUntil([&] { return rig.CountHeard(MTX_EVENT_BANNER_DONE) == 1; }));
    rig.TickUntilIdle();

    struct Step {
        const char* language;
        int32_t type;
        double later;  // seconds of the fed clock
        bool fromCache;
    };
    // The clock moves by 10 and then 3589 s, 3599 in all since the first banner, and the cache
    // still serves. The last step adds a full 3600 s for the same language and type, and that is
    // too old.
    const Step steps[] = {{"en", 1, 10, true}, {"en", 1, 3589, true}, {"fr", 1, 0, false},
                          {"fr", 2, 0, false}, {"fr", 2, 3600, false}};
    // Starts at 1 for the banner fetched above, which filled the cache.
    size_t asked = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.language) + " " + std::to_string(step.type));
        rig.service.clock += step.later;
        const size_t heard = rig.CountHeard(MTX_EVENT_BANNER_DONE);
        pelio::MTX_GetBanner(step.language, step.type);
        if (step.fromCache) {
            // A cached banner is reported before MTX_GetBanner returns: the event is there without
            // a tick, and nothing has been queued.
            EXPECT_EQ(rig.CountHeard(MTX_EVENT_BANNER_DONE), heard + 1);
            EXPECT_EQ(MTX_GetController()->GetQueuedRequestCount(), 0u);
        } else {
            // Checked before any tick, while the new request is still waiting in the queue.
            EXPECT_EQ(MTX_GetController()->GetQueuedRequestCount(), 1u);
            ++asked;
            ASSERT_TRUE(rig.TickUntil([&] { return rig.CountHeard(MTX_EVENT_BANNER_DONE) == heard + 1; }));
            rig.TickUntilIdle();
        }
        EXPECT_EQ(rig.RequestsTo(kLibBannerPath).size(), asked);
    }
}

// Answers that cannot be read are no acceptance: the banner request ends
// as a failed one (event 36), never as a banner.
TEST(MTXLibraryTest, UnreadableAnswersTakeTheFailurePath)
{
    // Three kinds of bad body: those that are not a JSON object, those whose result code is absent
    // or unusable, and those with code 0 but a member of the wrong type. A code of 0 alone is
    // therefore not enough to accept a banner.
    const char* const bodies[] = {
        "{\"resultCode\":0,\"bannerId\":",           // truncated JSON
        "<html>portal</html>",                       // not JSON
        "[1,2]",                                     // not an object
        "{\"bannerId\":3}",                          // no result code
        "{\"resultCode\":\"zero\",\"bannerId\":3}",  // not a number
        "{\"resultCode\":1e40,\"bannerId\":3}",      // out of range
        "{\"resultCode\":0,\"bannerId\":\"x\"}",     // an id that is no number
        "{\"resultCode\":0,\"bannerId\":1,\"title\":7}",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        LibraryRig rig;
        rig.AnswerRegistration();
        // Served raw, because Answer would supply a proper result code.
        rig.service.services.Server().Serve(kLibBannerPath, support::HttpsReply::Ok(body));
        rig.Start();
        qx::testsupport::CapturedStderr([&] {
            pelio::MTX_GetBanner("en", 1);
            EXPECT_TRUE(rig.TickUntil([&] { return rig.CountHeard(MTX_EVENT_SERVER_ERROR) == 1; }));
        });
        EXPECT_EQ(rig.CountHeard(MTX_EVENT_BANNER_DONE), 0u);
        // A banner that was refused must not stay in the cache either, where a later request could
        // be given it.
        pelio::OrvoMTX_Banner cached;
        EXPECT_FALSE(pelio::MTX_GetCachedBanner(cached));
    }
}

// Hostile registration and user-id answers: nothing they carry that is not
// an id of ours reaches the record or a later request.
TEST(MTXLibraryTest, ServerIdsThatAreNotIdsAreRefused)
{
    // The last three fields are what the user record should hold afterwards; 0 and empty text mean
    // that the value was refused.
    struct Case {
        const char* name;
        const char* registration;
        const char* uid;
        int32_t hwid;
        int32_t userId;
        const char* bundleId;
    };
    // Each field is judged on its own: in the first row the bundle id is refused while hwId 4711
    // from the same answer is kept. 2147483648 is refused because the largest value an int32_t
    // holds is 2147483647.
    const Case cases[] = {
        {"bundle id with query characters", "\"hwId\":4711,\"bundleId\":\"a&auid=x#\"", "\"uid\":9001", 4711, 9001, ""},
        {"game code with a path", "\"hwId\":4711,\"havrokGameCode\":\"../x\"", "\"uid\":9001", 4711, 9001, ""},
        {"unassigned hardware id", "\"hwId\":9879", "\"uid\":9001", 0, 9001, ""},
        {"negative hardware id", "\"hwId\":-4", "\"uid\":9001", 0, 9001, ""},
        {"user id -1", "\"hwId\":4711", "\"uid\":-1", 4711, 0, ""},
        {"user id 2^31", "\"hwId\":4711", "\"uid\":2147483648", 4711, 0, ""},
        {"user id as text", "\"hwId\":4711", "\"uid\":\"9001&x=1\"", 4711, 0, ""},
        {"good ids", "\"hwId\":4711,\"bundleId\":\"com-example_1\"", "\"uid\":9001", 4711, 9001, "com-example_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRig rig;
        rig.service.services.Answer(kLibRegisterPath, 0, c.registration);
        rig.service.services.Answer(kLibUidPath, 0, c.uid);
        rig.Start();
        qx::testsupport::CapturedStderr([&] {
            pelio::MTX_GetBanner("en", 1);
            // The user id is asked for even when the hardware id was refused, which is why those
            // rows still expect 9001.
            rig.TickUntil([&] { return rig.RequestsTo(kLibUidPath).size() == 1; });
            rig.TickUntilIdle();
        });
        const pelio::OrvoMTX_UserInfo& info = MTX_GetController()->GetUserInfo();
        EXPECT_EQ(info.m_iHWID, c.hwid);
        EXPECT_EQ(info.m_iOrvoUID, c.userId);
        EXPECT_EQ(info.m_BundleId, c.bundleId);
        // Holds for each row: the only game code served is the one with a path in it, and that
        // must be refused.
        EXPECT_TRUE(info.m_HavrokGameCode.empty());
        for (const LoggedRequest& request : rig.service.services.Requests()) {
            // Had the first row's bundle id been copied into an address, it would show here as an
            // extra auid parameter or as a raw "x#".
            EXPECT_EQ(Parameter(request, "auid"), "");
            EXPECT_EQ(request.target.find("x#"), std::string::npos);
        }
    }
}

// The tickers member must be an array of objects, and one bad element refuses the whole list. An
// empty array is a valid answer, and a long one is cut to the number asked for.
TEST(MTXLibraryTest, TickersGivenAsAnObjectOrTooManyAreRefusedOrBounded)
{
    struct Case {
        const char* members;
        bool done;
        const char* count;
    };
    // Declared outside the table because a row keeps its c_str(); the string must outlive the loop
    // and stay unchanged once the table is built.
    std::string many = "\"tickers\":[";
    for (int i = 0; i < 150; ++i)
        many += std::string(i ? "," : "") + "{\"tickerId\":" + std::to_string(i) + ",\"message\":\"m\"}";
    many += "]";
    // The 150 tickers come back as 5, the maximum passed to MTX_GetTickers below, while the empty
    // list is still reported as done with a count of 0.
    const Case cases[] = {
        {"\"tickers\":{\"tickerId\":1}", false, ""},
        {"\"tickers\":\"x\"", false, ""},
        {"", false, ""},
        {"\"tickers\":[{\"tickerId\":1},7]", false, ""},
        {"\"tickers\":[]", true, "0"},
        {many.c_str(), true, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        LibraryRig rig;
        rig.AnswerRegistration();
        rig.service.services.Answer(kLibTickersPath, 0, c.members);
        rig.Start();
        qx::testsupport::CapturedStderr([&] {
            pelio::MTX_GetTickers("en", 1, 5);
            EXPECT_TRUE(rig.TickUntil([&] {
                // Ends the wait on either outcome, so that a wrong one fails at the check below
                // and does not run into the time limit.
                return rig.CountHeard(MTX_EVENT_TICKERS_DONE) + rig.CountHeard(MTX_EVENT_SERVER_ERROR) == 1;
            }));
        });
        ASSERT_EQ(rig.CountHeard(MTX_EVENT_TICKERS_DONE), c.done ? 1u : 0u);
        if (c.done) {
            EXPECT_EQ(rig.FindHeard(MTX_EVENT_TICKERS_DONE)->payload, c.count);
        }
    }
}

// The code decides which event is sent. Down to -9999 a refusal is a server error carrying its
// code, while -10000 is a user-id error with payload "0".
TEST(MTXLibraryTest, AUserIdRefusalIsReportedByItsCode)
{
    struct Case {
        int code;
        int32_t event;
        const char* payload;
    };
    const Case cases[] = {{-5, MTX_EVENT_SERVER_ERROR, "-5"},
                          {-9999, MTX_EVENT_SERVER_ERROR, "-9999"},
                          {-10000, MTX_EVENT_UID_ERROR, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        LibraryRig rig;
        rig.AnswerRegistration();
        rig.service.services.Answer(kLibUidPath, c.code);
        rig.Start();
        // The registration's follow-up is its own; a bare user-id request
        // waits for nothing.
        rig.TickUntil([&] { return rig.RequestsTo(kLibUidPath).size() == 1; });
        rig.TickUntilIdle();
        // The registration's own user-id request has already been refused with the same code;
        // without this its event would be counted for the one queued below.
        Heard().clear();
        OrvoMTX_Controller* controller = MTX_GetController();
        controller->iReturnState = 0;
        // Queues the user-id request directly, as type 3 and with an id from the controller's
        // pool, so that no banner or other call stands behind it.
        controller->addState(3, controller->getNextRequestId());
        ASSERT_TRUE(rig.TickUntil([&] { return rig.CountHeard(c.event) == 1; }));
        EXPECT_EQ(rig.FindHeard(c.event)->payload, c.payload);
    }
}

// Each request refused by the service reports its own error event with the
// code; a refused push token is forgotten.
TEST(MTXLibraryTest, RefusalsAreReportedByTheirRequestsEventWithTheCode)
{
    // No request type is stored in the table: the expected event decides below which call is made.
    struct Case {
        const char* path;
        int code;
        int32_t event;
    };
    const Case cases[] = {
        {kLibBannerPath, -3, MTX_EVENT_BANNER_ERROR},
        {kLibTickersPath, -4, pelio::MTX_EVENT_TICKERS_ERROR},
        {"/main/m2u/api/core/getMessage", -6, pelio::MTX_EVENT_MESSAGE_ERROR},
        {"/main/m2u/api/iphone/storePushToken", -7, pelio::MTX_EVENT_DEVICE_TOKEN_ERROR},
        {"/main/m2u/api/iphone/storePushToken", 0, pelio::MTX_EVENT_DEVICE_TOKEN_DONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.code));
        LibraryRig rig;
        rig.AnswerRegistration();
        rig.service.services.Answer(c.path, c.code);
        rig.Start();
        int32_t id = -1;
        // Both push-token events, the refusal and the success, fall through to the last branch.
        if (c.event == MTX_EVENT_BANNER_ERROR)
            id = pelio::MTX_GetBanner("en", 1);
        else if (c.event == pelio::MTX_EVENT_TICKERS_ERROR)
            id = pelio::MTX_GetTickers("en", 1, 3);
        else if (c.event == pelio::MTX_EVENT_MESSAGE_ERROR)
            id = pelio::MTX_GetMessage("en", 1, false);
        else
            id = pelio::MTX_RegisterDeviceToken(std::string("\x01\xab <>", 5), "en");
        ASSERT_TRUE(rig.TickUntil([&] { return rig.CountHeard(c.event) == 1; }));
        const pelio::testing::HeardEvent* heard = rig.FindHeard(c.event);
        // The event must carry the id the call returned, since that is how a caller matches an
        // answer to its request.
        EXPECT_EQ(heard->requestId, id);
        if (c.code < 0) {
            EXPECT_EQ(heard->payload, std::to_string(c.code));
        } else {
            // A stored token is reported with no payload at all, not with the code 0.
            EXPECT_FALSE(heard->hasPayload);
        }
        if (c.event == pelio::MTX_EVENT_DEVICE_TOKEN_ERROR || c.event == pelio::MTX_EVENT_DEVICE_TOKEN_DONE) {
            const std::vector<LoggedRequest> sent = rig.RequestsTo(c.path);
            ASSERT_EQ(sent.size(), 1u);
            // The token's five raw bytes are written as two lower-case hex digits each: 01, ab, 20
            // for the space, 3c for `<` and 3e for `>`.
            EXPECT_EQ(Parameter(sent[0], "token"), "01ab203c3e");
            EXPECT_EQ(Parameter(sent[0], "apiVer"), "1.0.1");
            // The token stays in the record after code 0 and is emptied after -7.
            EXPECT_EQ(MTX_GetController()->GetUserInfo().m_DeviceToken, c.code < 0 ? "" : "01ab203c3e");
        }
    }
}

// Cancelling an id that belongs to no request must neither send an event nor take anything out of
// the queue.
TEST(MTXLibraryTest, CancellingAnUnknownRequestChangesNothing)
{
    LibraryRig rig;
    rig.Start();
    // Start has queued the registration already, so the count is compared with its earlier value
    // and not with 0.
    const size_t queued = MTX_GetController()->GetQueuedRequestCount();
    Heard().clear();
    pelio::MTX_CancelNetworkRequest(57);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(MTX_GetController()->GetQueuedRequestCount(), queued);
}

// Four names select their own server set. Any other name falls back to live without a word, and
// only a setting that is absent altogether logs the warning.
TEST(MTXLibraryTest, TheServerSetFollowsTheEnvironmentAndLiveWarns)
{
    struct Case {
        const char* environment;
        bool set;
        const char* server;
        bool warns;
    };
    const Case cases[] = {{"test", true, "https://test", false},   {"dev", true, "https://dev", false},
                          {"int", true, "https://int", false},     {"stage", true, "https://stage", false},
                          {"other", true, "https://live", false},  {"", false, "https://live", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        LibraryRig rig;
        // Makes the library choose among the sets below instead of using the addresses the rig
        // gives it.
        rig.settings.addressesGiven = false;
        rig.settings.test.server = "https://test";
        rig.settings.dev.server = "https://dev";
        rig.settings.integration.server = "https://int";
        rig.settings.stage.server = "https://stage";
        rig.settings.live.server = "https://live";
        // The last row adds no entry at all, which is not the same as an entry with an empty
        // value.
        if (c.set)
            rig.info.push_back({"ServerEnvironment", c.environment});
        const std::string log = qx::testsupport::CapturedStderr([&] { rig.Start(); });
        EXPECT_EQ(log.find("ServerEnvironment is not specified") != std::string::npos, c.warns);
        // The queued registration names the chosen server.
        OrvoMTX_Controller* controller = MTX_GetController();
        ASSERT_NE(controller, nullptr);
        const std::vector<pelio::QueuedRequest> queued = controller->GetQueuedRequests();
        // Nothing has ticked since Start, so the registration is still in the queue and its
        // address can be read without any of these hosts existing.
        ASSERT_EQ(queued.size(), 1u);
        // rfind with position 0 looks only at the start of the address, so this checks that it
        // begins with the chosen server.
        EXPECT_EQ(queued[0].fields.at("url").rfind(std::string(c.server) + "/director/api/iphone/getIdByBundle?", 0), 0u);
    }
}

TEST(MTXLibraryTest, TheDefaultTestSetIsLoopbackAndLiveIsEmpty)
{
    // Reads the defaults directly, with no rig and no library started, so none of the rig's
    // replacements are involved.
    const pelio::LibrarySettings settings = pelio::LibrarySettings::FromPlatform();
    EXPECT_EQ(settings.test.server, "https://127.0.0.1");
    EXPECT_EQ(settings.test.tracking, "https://127.0.0.1");
    EXPECT_TRUE(settings.live.server.empty());
    EXPECT_TRUE(settings.live.tracking.empty());
    EXPECT_EQ(settings.deviceName, "linux");
    EXPECT_EQ(settings.systemName, "linux");
    EXPECT_TRUE(settings.conversionHost.empty());
    // Compares addresses: the settings must point at the very presenter that
    // HeadlessAlertPresenter returns.
    EXPECT_EQ(settings.alerts, &pelio::HeadlessAlertPresenter());
    // The device facts are the machine settings.
    const qx::PlatformConfig machine = qx::PlatformConfig::InUse();
    // Compared with the configuration in use and not with fixed text, so the test holds on
    // whatever machine runs it.
    EXPECT_EQ(settings.machine, machine.machine);
    EXPECT_EQ(settings.systemVersion, machine.systemVersion);
}

TEST(MTXLibraryTest, ReachabilityIsWiFiOrNothing)
{
    LibraryRig rig;
    rig.Start();
    for (const bool reachable : {true, false}) {
        // Changed while the library is running, so the connection has to be asked for at each call
        // and not remembered from the start.
        rig.reachable = reachable;
        EXPECT_EQ(pelio::MTX_GetNetworkConnectionType(), reachable ? "W" : "N");
        EXPECT_EQ(pelio::MTX_ConnectedToNetwork(), reachable);
    }
}

}  // namespace
