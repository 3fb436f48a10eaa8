/*
 * Drives the controller's network code against a test HTTPS server and checks what comes out at
 * three places: the answer hook, the list of raised events and the server's own log of requests. A
 * typical test tells the rig's server how to behave for kBannerPath, queues a GET and then calls
 * Run until something happens. Two clocks are in play: rig.clock is moved by hand, so the
 * forty-second watchdog is tested without waiting, while transfer limits run in real time. The
 * tests for default limits, body checking and address escaping need no server and use the types
 * directly.
 */
#include "qx/pelio/OrvoMTX_Network.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ServiceRig.h"
#include "support/Captured.h"
#include "support/LogChannelSwitch.h"

namespace {

using qx::pelio::Dictionary;
using qx::pelio::MTX_EVENT_BANNER_ERROR;
using qx::pelio::MTX_EVENT_SERVER_ERROR;
using qx::pelio::NetworkLimits;
using qx::pelio::OrvoMTX_Controller;
using qx::pelio::OrvoMTX_Network;
using qx::pelio::QueuedRequest;
using qx::pelio::testing::ServiceRig;
using support::FakeServices;

// The server's behaviour is set per path, so the path given to the rig and the one in the
// requested address must be the same.
const char* const kBannerPath = "/main/m2u/api/core/getBanner";

// The answer dictionary of one exchange, caught by the controller's
// answer hook.
struct Exchange {
    // Holds nothing until the hook has run, so the tests assert answered before they look up a
    // key.
    Dictionary answer;
    bool answered = false;
};

// Installs the hook before the controller is made, queues one GET and pumps until the hook fires
// or the seconds run out. A timeout is not reported here: answered simply stays false and the
// caller has to check it. The controller is declared after the exchange and is therefore destroyed
// before it, so the hook's reference holds for the controller's whole life. The hook itself stays
// in rig.settings, so another controller made from the same rig needs its own.
Exchange RunExchange(ServiceRig& rig, const std::string& url, double seconds = 20)
{
    Exchange exchange;
    rig.settings.handleAnswer = [&exchange](OrvoMTX_Controller&, const Dictionary& answer, const qx::pelio::JsonValue*) {
        exchange.answer = answer;
        exchange.answered = true;
    };
    std::unique_ptr<OrvoMTX_Controller> controller = rig.MakeController();
    EXPECT_TRUE(controller->QueueRequest(ServiceRig::Get(*controller, url, 28)));
    ServiceRig::RunUntil(*controller, [&] { return exchange.answered; }, seconds);
    return exchange;
}

// The 28 given to ServiceRig::Get comes back as the state, and a new controller's first request id
// is 0. Spaces, tabs and line breaks are cut from both ends of the body, leaving the bare object.
TEST(OrvoMTX_Network, AnAnswerCarriesTheRequestsIdentityAndItsTrimmedBody)
{
    ServiceRig rig;
    rig.services.Server().Serve(kBannerPath, support::HttpsReply::Ok("  \r\n{\"resultCode\":0}\n\t "));
    const Exchange exchange = RunExchange(rig, rig.services.Address("") + kBannerPath + "?uid=1&language=en");
    ASSERT_TRUE(exchange.answered);
    EXPECT_EQ("28", exchange.answer.at("state"));
    EXPECT_EQ("0", exchange.answer.at("requestId"));
    EXPECT_EQ("0", exchange.answer.at("moduleId"));
    EXPECT_EQ("{\"resultCode\":0}", exchange.answer.at("response"));
    // Success shows by the key being absent, not by a zero in it; a failure carries "1".
    EXPECT_EQ(0u, exchange.answer.count("error"));
    EXPECT_TRUE(rig.services.AllAskedForJson());
    const std::vector<support::LoggedRequest> requests = rig.services.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_FALSE(requests[0].HasHeader("Accept-Encoding"));
}

// Error statuses, redirects and broken transfers give error "1" and no response key. A complete
// 200 is handed on whatever it holds, so an empty body and a sign-in page in HTML both count as
// answers: this layer does not judge content.
TEST(OrvoMTX_Network, HostileAnswersEndAsFailuresOrAsWhatTheyAre)
{
    struct Case {
        FakeServices::Hostile hostile;
        bool failure;
        const char* response;  // when no failure
    };
    const Case cases[] = {
        {FakeServices::Hostile::Status500, true, ""},
        {FakeServices::Hostile::Status404, true, ""},
        {FakeServices::Hostile::RedirectToHttp, true, ""},
        {FakeServices::Hostile::RedirectOtherHost, true, ""},
        {FakeServices::Hostile::LyingLength, true, ""},
        {FakeServices::Hostile::Reset, true, ""},
        {FakeServices::Hostile::Huge, true, ""},
        {FakeServices::Hostile::Empty200, false, ""},
        {FakeServices::Hostile::Portal, false,
         "<html><head><title>Sign in to the network</title></head><body>Log in</body></html>"},
    };
    for (const Case& c : cases) {
        // A new rig for each case lets the request count at the end of the loop start from zero.
        ServiceRig rig;
        rig.services.Make(kBannerPath, c.hostile);
        const Exchange exchange = RunExchange(rig, rig.services.Address("") + kBannerPath);
        SCOPED_TRACE(static_cast<int>(c.hostile));
        ASSERT_TRUE(exchange.answered);
        if (c.failure) {
            EXPECT_EQ("1", exchange.answer.at("error"));
            EXPECT_EQ(0u, exchange.answer.count("response"));
        } else {
            EXPECT_EQ(c.response, exchange.answer.at("response"));
        }
        // Never followed anywhere: one request reached the server.
        EXPECT_EQ(1u, rig.services.Requests().size());
    }
}

// The certificate is checked during the TLS handshake, before any HTTP is sent. That is why the
// server's log stays empty while the caller still gets an ordinary error answer.
TEST(OrvoMTX_Network, ServersThatFailVerificationAreNeverTalkedTo)
{
    for (const support::ServerCertificate certificate :
         {support::ServerCertificate::UnknownCA, support::ServerCertificate::WrongHost,
          support::ServerCertificate::Expired}) {
        ServiceRig rig(certificate);
        const Exchange exchange = RunExchange(rig, rig.services.Address("") + kBannerPath);
        SCOPED_TRACE(static_cast<int>(certificate));
        ASSERT_TRUE(exchange.answered);
        EXPECT_EQ("1", exchange.answer.at("error"));
        EXPECT_TRUE(rig.services.Requests().empty());
    }
}

// QueueRequest accepts the address; the refusal comes in Run, as a log line with nothing put in
// flight. The host hears of it only later, when the watchdog finds that no answer came.
TEST(OrvoMTX_Network, AnHttpAddressIsRefusedAndTheWatchdogReportsTheSilence)
{
    ServiceRig rig;
    std::unique_ptr<OrvoMTX_Controller> controller = rig.MakeController();
    // The port is the real server's, so the empty request log at the end shows a refusal and not a
    // server that could not be found.
    const std::string url = "http://127.0.0.1:" + std::to_string(rig.services.Server().Port()) + kBannerPath;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        // A failed ASSERT leaves only the lambda, not the test; the checks after the capture would
        // still run.
        ASSERT_TRUE(controller->QueueRequest(ServiceRig::Get(*controller, url, 28)));
        controller->Run();
    });
    EXPECT_NE(std::string::npos, log.find("only https")) << log;
    EXPECT_EQ(0u, controller->GetInFlight().size());
    // The id went back: the next request gets 0 again.
    EXPECT_EQ(0, controller->getNextRequestId());
    // One second more than the forty the watchdog waits.
    rig.clock += 41;
    controller->Run();
    EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SERVER_ERROR));
    EXPECT_TRUE(rig.services.Requests().empty());
}

TEST(OrvoMTX_Network, ATrickleEndsAtTheTotalLimit)
{
    ServiceRig rig;
    // The limits shrunk so that the test takes seconds: the trickle sends
    // 5 bytes a second, above the low-speed floor, forever.
    rig.settings.limits.totalTimeoutMs = 1500;
    rig.services.Make(kBannerPath, FakeServices::Hostile::Trickle);
    // Real time is measured, because the total limit applies to the transfer and not to rig.clock.
    // If the shortened limit were ignored, RunExchange would give up after its 20 seconds with
    // answered still false.
    const auto start = std::chrono::steady_clock::now();
    const Exchange exchange = RunExchange(rig, rig.services.Address("") + kBannerPath);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(exchange.answered);
    EXPECT_EQ("1", exchange.answer.at("error"));
    EXPECT_GE(took, 1.4);
    EXPECT_LT(took, 10.0);
}

// Pins the defaults, so whoever changes one has to change it here as well. The body cap works out
// at 4194304 bytes.
TEST(OrvoMTX_Network, OurLimitsAreTheDefaults)
{
    const NetworkLimits limits;
    EXPECT_EQ(15000, limits.connectTimeoutMs);
    EXPECT_EQ(60000, limits.totalTimeoutMs);
    EXPECT_EQ(1, limits.lowSpeedBytesPerSecond);
    EXPECT_EQ(30, limits.lowSpeedSeconds);
    EXPECT_EQ(4u * 1024u * 1024u, limits.maxBodyBytes);
}

TEST(OrvoMTX_Network, ASilentServerGivesOneServerErrorAfterFortySeconds)
{
    ServiceRig rig;
    rig.services.Make(kBannerPath, FakeServices::Hostile::Silence);
    std::unique_ptr<OrvoMTX_Controller> controller = rig.MakeController();
    ASSERT_TRUE(controller->QueueRequest(ServiceRig::Get(*controller, rig.services.Address("") + kBannerPath, 28)));
    controller->Run();
    ASSERT_EQ(1u, controller->GetInFlight().size());
    // Read after the Run that put the request in flight, so the steps below count from the start
    // of the silence.
    const double started = rig.clock;
    struct Step {
        double after;
        size_t reports;
    };
    // The counts are totals, not additions per step. Exactly 40.0 seconds is still allowed, 40.1
    // gives the one report, and later Runs add no second one.
    const Step steps[] = {{39.9, 0}, {40.0, 0}, {40.1, 1}, {80.0, 1}, {200.0, 1}};
    for (const Step& step : steps) {
        rig.clock = started + step.after;
        controller->Run();
        EXPECT_EQ(step.reports, rig.CountEvents(MTX_EVENT_SERVER_ERROR)) << step.after;
    }
    ASSERT_FALSE(rig.events.empty());
    EXPECT_EQ(0, rig.events.front().requestId);
    EXPECT_FALSE(rig.events.front().hasPayload);
}

TEST(OrvoMTX_Network, OnceAnAnswerBeganTheWatchdogStaysQuiet)
{
    ServiceRig rig;
    rig.services.Make(kBannerPath, FakeServices::Hostile::Trickle);
    std::unique_ptr<OrvoMTX_Controller> controller = rig.MakeController();
    ASSERT_TRUE(controller->QueueRequest(ServiceRig::Get(*controller, rig.services.Address("") + kBannerPath, 28)));
    controller->Run();
    // Checked before the wait, so that the true seen later must come from the arriving answer.
    ASSERT_FALSE(controller->bReceivedResponse);
    ASSERT_TRUE(ServiceRig::RunUntil(*controller, [&] { return controller->bReceivedResponse; }, 10));
    // Far past the forty seconds, and the trickle has not ended; having begun is enough to keep
    // the watchdog from reporting.
    rig.clock += 100;
    controller->Run();
    EXPECT_EQ(0u, rig.CountEvents(MTX_EVENT_SERVER_ERROR));
}

TEST(OrvoMTX_Network, ManyQueuedRequestsNeverShareAnEntryAndTheRestAreRefused)
{
    ServiceRig rig;
    rig.services.Make(kBannerPath, FakeServices::Hostile::Silence);
    std::unique_ptr<OrvoMTX_Controller> controller = rig.MakeController();
    const std::string url = rig.services.Address("") + kBannerPath;
    int queued = 0;
    for (int i = 0; i < 150; ++i)
        queued += controller->QueueRequest(ServiceRig::Get(*controller, url, 28)) ? 1 : 0;
    // Ids are what runs out: kRequestIdCount of the 150 requests are accepted, and QueueRequest
    // returns false for the others.
    EXPECT_EQ(OrvoMTX_Controller::kRequestIdCount, queued);
    // However the server copes with a hundred connections, no two requests
    // in flight ever share an entry or an id.
    std::set<uint64_t> serials;
    // One Run need not start the whole queue, so the loop goes on until it is empty. The bound of
    // 150 keeps a stuck queue from hanging the test; the count after the loop then fails instead.
    for (int i = 0; i < 150 && controller->GetQueuedRequestCount() > 0; ++i) {
        controller->Run();
        std::set<int32_t> ids;
        for (const auto& entry : controller->GetInFlight()) {
            EXPECT_EQ(entry.first, entry.second->serial);
            // insert reports false in second when the id is already in the set, which is how two
            // requests sharing an id would show.
            EXPECT_TRUE(ids.insert(entry.second->requestId).second) << entry.second->requestId;
            serials.insert(entry.first);
        }
    }
    EXPECT_EQ(0u, controller->GetQueuedRequestCount());
    // Serials are collected over all Runs, so a serial used twice would leave fewer of them than
    // requests queued.
    EXPECT_EQ(static_cast<size_t>(queued), serials.size());
    controller->CancelAllRequests();
    EXPECT_EQ(0u, controller->GetInFlight().size());
    EXPECT_EQ(0, controller->getNextRequestId());
}

// The event follows the request's type: 28 gives MTX_EVENT_BANNER_ERROR, with the text "-1111" as
// payload. When the call returns, the entry is gone and id 0 can be given out again.
TEST(OrvoMTX_Network, ACancelReportsByTypeAndGivesTheIdBack)
{
    ServiceRig rig;
    rig.services.Make(kBannerPath, FakeServices::Hostile::Silence);
    std::unique_ptr<OrvoMTX_Controller> controller = rig.MakeController();
    ASSERT_TRUE(controller->QueueRequest(ServiceRig::Get(*controller, rig.services.Address("") + kBannerPath, 28)));
    controller->Run();
    ASSERT_EQ(1u, controller->GetInFlight().size());
    controller->CancelNetworkRequest(0);
    ASSERT_EQ(1u, rig.events.size());
    EXPECT_EQ(MTX_EVENT_BANNER_ERROR, rig.events[0].event);
    EXPECT_EQ("-1111", rig.events[0].payload);
    EXPECT_EQ(0u, controller->GetInFlight().size());
    EXPECT_EQ(0, controller->getNextRequestId());
    // An id nobody holds: nothing reported.
    controller->CancelNetworkRequest(42);
    EXPECT_EQ(1u, rig.events.size());
}

// Secrets are planted in the query, in two headers and in the body. The harmless hwId=5 must stay
// readable, so hiding the whole address would fail too. The body {"password":"PASSWORD-SECRET-4"}
// is 32 bytes long, which is all the log may say of it.
TEST(OrvoMTX_Network, TheDebugLinesShowSecretsOnlyByTheirLength)
{
    ServiceRig rig;
    std::unique_ptr<OrvoMTX_Controller> controller = rig.MakeController();
    QueuedRequest request = ServiceRig::Get(
        *controller, rig.services.Address("") + kBannerPath + "?hwId=5&udid=DEVICE-SECRET-1&token=TOKEN-SECRET-2", 28);
    request.headers["hv_auth_params"] = "ACCESS-SECRET-3";
    request.headers["iphone_udid"] = "DEVICE-SECRET-1";
    request.fields["requestType"] = "POST";
    request.postData = "{\"password\":\"PASSWORD-SECRET-4\"}";
    qx::testsupport::LogChannelSwitch trace(L"PELIO/trace");
    const std::string log = qx::testsupport::CapturedStderr([&] {
        ASSERT_TRUE(controller->QueueRequest(request));
        controller->Run();
    });
    EXPECT_NE(std::string::npos, log.find("REQUEST ID: 0")) << log;
    EXPECT_NE(std::string::npos, log.find("hwId=5")) << log;
    EXPECT_NE(std::string::npos, log.find("KEY: Content-Type :: VALUE: application/json")) << log;
    EXPECT_NE(std::string::npos, log.find("BODY: <32 bytes>")) << log;
    // Searching for the tail of each secret also catches a value that was only partly hidden.
    for (const char* secret : {"SECRET-1", "SECRET-2", "SECRET-3", "SECRET-4"})
        EXPECT_EQ(std::string::npos, log.find(secret)) << secret << "\n" << log;
}

// Statuses from 200 to 299 are taken, and 199 is just outside. The body must be valid UTF-8: C3
// opens a two-byte character, and 28 cannot continue it, so that body is refused. A zero byte
// inside the text is kept, hence the strings built with an explicit length.
TEST(OrvoMTX_Network, ABodyIsTakenOnlyFromASuccessAndAsText)
{
    struct Case {
        long status;
        std::string body;
        bool taken;
        std::string response;
    };
    const Case cases[] = {
        {200, " \r\n\t \n", true, ""},
        {204, "", true, ""},
        {299, "\n{\"a\":1} ", true, "{\"a\":1}"},
        {200, "\xC3\xA9t\xC3\xA9", true, "\xC3\xA9t\xC3\xA9"},
        {200, "\xC3\x28", false, ""},
        {200, std::string("a\0b", 3), true, std::string("a\0b", 3)},
        {199, "{}", false, ""},
        {302, "{\"resultCode\":0}", false, ""},
        {404, "{\"resultCode\":0}", false, ""},
        {500, "{\"resultCode\":0}", false, ""},
    };
    for (const Case& c : cases) {
        // Starts filled, so a refusal has to clear the string and not merely leave it alone.
        std::string response = "left over";
        EXPECT_EQ(c.taken, OrvoMTX_Network::ReadAnswerBody(c.status, c.body, response)) << c.status << " " << c.body;
        EXPECT_EQ(c.response, response) << c.status << " " << c.body;
    }
}

// EscapeURL leaves a percent sign as it stands, so %25 does not turn into %2525, and it escapes
// other unfit bytes one by one: C3 A9 becomes %C3%A9. RedactURL replaces the values of udid and
// token by their length, abc by <3 bytes>, and keeps the other parameters and their order.
TEST(OrvoMTX_Network, EscapingKeepsEscapesAndRedactionKeepsTheRest)
{
    EXPECT_EQ("https://h/a%20b?x=%22%3C%3E%22&y=%25", OrvoMTX_Network::EscapeURL("https://h/a b?x=\"<>\"&y=%25"));
    EXPECT_EQ("https://h/p?%C3%A9=1", OrvoMTX_Network::EscapeURL("https://h/p?\xC3\xA9=1"));
    EXPECT_EQ("https://h/p?hwId=5&udid=<3 bytes>&language=en&token=<0 bytes>",
              OrvoMTX_Network::RedactURL("https://h/p?hwId=5&udid=abc&language=en&token="));
    EXPECT_EQ("https://h/p", OrvoMTX_Network::RedactURL("https://h/p"));
}

}  // namespace
