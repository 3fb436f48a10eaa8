/*
 * Sends web requests to loopback servers and checks both ends of each exchange: the outcome the
 * caller gets and the requests the server recorded. Most tests build a description with Describe
 * or DescribePost and hand it to Perform; the cancel, start and shared-handle tests make an
 * HTTPDataRequest themselves on the handle from CurlEasySingleton. That handle is process-wide
 * state, so a rig has to exist before a request can succeed, and tests that tighten limits call
 * SetSettings before they perform anything.
 */
#include "microedition/HTTPDataRequest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "WebTestRig.h"
#include "microedition/CurlEasySingleton.h"
#include "support/LoopbackHttpServer.h"

namespace {

using support::HttpsReply;
using support::LoopbackHttpsServer;
using support::ServerCertificate;
using webtest::Describe;
using webtest::DescribePost;
using webtest::Perform;
using Clock = std::chrono::steady_clock;

// Reads the steady clock, so an adjustment of the system time during a test cannot distort the
// result. The count is a double: half a second gives 0.5, not 0.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes the second field of statm, the resident set in pages, and multiplies it by the page size:
// 300 pages of 4096 bytes give 1228800. Should the file not open, both numbers stay 0 and so does
// the result.
long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Gives each test a new server, so the request and connection counts asserted below start from
// zero.
class HTTPDataRequestTest : public ::testing::Test {
protected:
    // Declared before the server, so it is built first and destroyed last: the server goes away
    // while the rig still stands.
    webtest::WebTestRig m_Rig;
    LoopbackHttpsServer m_Server;
};

// Follows the fields from the description to the wire: a space leaves as %20, the ampersand as %26
// and the two bytes of the accented letter as %C3%A9.
TEST_F(HTTPDataRequestTest, GetSendsTheQueryAndHeadersAndCollectsTheBody)
{
    ASSERT_TRUE(m_Server.IsListening());
    m_Server.Serve("/wal/user/login", HttpsReply::Ok("<ok/>"));
    // The key "name" comes twice, with another between, to show that repeated keys are neither
    // merged nor sorted. An unescaped ampersand in "1&2" would end the value early and start
    // another field.
    const auto outcome = Perform(Describe(m_Server.BaseAddress() + "wal/user/login",
                                          {{"name", "a b"}, {"x", "1&2"}, {"name", "\xC3\xA9"}},
                                          {{"X-CORVID-ID", "client 7"}}));
    EXPECT_EQ(midp::HTTPSynchronousRequest::kSucceeded, outcome.status);
    EXPECT_EQ(200, outcome.httpStatus);
    EXPECT_EQ("<ok/>", outcome.body);
    const auto requests = m_Server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    // The raw target pins the exact escaping; the decoded fields below would look the same for
    // another valid spelling, such as a plus sign for the space.
    EXPECT_EQ("/wal/user/login?name=a%20b&x=1%262&name=%C3%A9", requests[0].target);
    const webtest::Fields decoded = {{"name", "a b"}, {"x", "1&2"}, {"name", "\xC3\xA9"}};
    EXPECT_EQ(decoded, requests[0].parameters);
    EXPECT_EQ("client 7", requests[0].Header("X-CORVID-ID"));
    EXPECT_TRUE(requests[0].body.empty());
}

// Makes the TLS handshake fail in four ways and checks that nothing of the request, whose query
// carries a session field, has reached the server by then.
TEST_F(HTTPDataRequestTest, UntrustedCertificatesFailBeforeAnyRequest)
{
    struct Case {
        const char* name;
        LoopbackHttpsServer::Options options;
        // The three certificate faults share one curl code, while a server limited to TLS 1.0
        // fails earlier, as a connection error.
        CURLcode failure;
    };
    LoopbackHttpsServer::Options unknown;
    unknown.certificate = ServerCertificate::UnknownCA;
    LoopbackHttpsServer::Options wrongHost;
    wrongHost.certificate = ServerCertificate::WrongHost;
    LoopbackHttpsServer::Options expired;
    expired.certificate = ServerCertificate::Expired;
    LoopbackHttpsServer::Options oldProtocol;
    oldProtocol.tls10Only = true;
    const Case cases[] = {{"unknown CA", unknown, CURLE_PEER_FAILED_VERIFICATION},
                          {"wrong host", wrongHost, CURLE_PEER_FAILED_VERIFICATION},
                          {"expired", expired, CURLE_PEER_FAILED_VERIFICATION},
                          {"TLS 1.0 only", oldProtocol, CURLE_SSL_CONNECT_ERROR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The options are given at construction, so each case needs a server of its own.
        LoopbackHttpsServer server(c.options);
        ASSERT_TRUE(server.IsListening());
        server.Serve("/feed", HttpsReply::Ok("secret"));
        const auto outcome = Perform(Describe(server.BaseAddress() + "feed", {{"session", "key"}}));
        EXPECT_EQ(midp::HTTPSynchronousRequest::kFailed, outcome.status);
        EXPECT_EQ(c.failure, outcome.failure);
        EXPECT_TRUE(outcome.body.empty());
        EXPECT_TRUE(server.Requests().empty());
        // Shows that the client did connect. Without this, the empty request list would also pass
        // if the server had never been reached.
        EXPECT_GE(server.ConnectionCount(), 1);
    }
}

// The plain server has an answer ready for this path, so the failure and its empty request list
// come from the client refusing the scheme, not from a missing page.
TEST_F(HTTPDataRequestTest, OnlyHttpsIsSpoken)
{
    support::LoopbackHttpServer plain;
    plain.Answer("/feed", 200);
    const auto outcome = Perform(Describe(plain.BaseAddress() + "feed", {{"session", "key"}}));
    EXPECT_EQ(midp::HTTPSynchronousRequest::kFailed, outcome.status);
    EXPECT_EQ(CURLE_UNSUPPORTED_PROTOCOL, outcome.failure);
    EXPECT_TRUE(plain.Requested().empty());
}

// Options set on a curl easy handle stay for later transfers until they are reset. The POST
// therefore goes first: its method, body and extra header are what could leak into the GET. In the
// opposite order the test would prove little.
TEST_F(HTTPDataRequestTest, TheSharedHandleForgetsBodiesAndHeadersOfEarlierRequests)
{
    m_Server.Serve("/post", HttpsReply::Ok("posted"));
    m_Server.Serve("/get", HttpsReply::Ok("got"));
    auto post = DescribePost(m_Server.BaseAddress() + "post", "friends=a%2Cb&n=2");
    post.AddHeader(webtest::Text("X-Extra"), webtest::Text("1"));
    EXPECT_EQ("posted", Perform(post).body);
    EXPECT_EQ("got", Perform(Describe(m_Server.BaseAddress() + "get")).body);
    const auto requests = m_Server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("friends=a%2Cb&n=2", requests[0].body);
    EXPECT_EQ("1", requests[0].Header("X-Extra"));
    EXPECT_EQ("GET", requests[1].method);
    // The bare question mark comes from a query that was set but holds no pairs; a description
    // without a query would give "/get".
    EXPECT_EQ("/get?", requests[1].target);
    EXPECT_TRUE(requests[1].body.empty());
    // A body size left over from the POST would show up here, even if no body bytes followed.
    EXPECT_FALSE(requests[1].HasHeader("Content-Length"));
    EXPECT_FALSE(requests[1].HasHeader("X-Extra"));
    // The two went over one kept-alive connection.
    EXPECT_EQ(1, m_Server.ConnectionCount());
}

// Checks how an answer's status code and the way its body is delimited decide between success and
// failure. Error statuses fail, a redirect counts as an ordinary answer, and a body cut off by a
// reset fails although its status line was fine.
TEST_F(HTTPDataRequestTest, AnswersAreDeliveredOrFailedByStatusAndFraming)
{
    struct Case {
        const char* name;
        HttpsReply reply;
        int status;
        // CURLE_OK in a failed case means that the code is not compared, as for the reset, where
        // just the failed status is asserted.
        CURLcode failure;
        const char* body;
    };
    // The body's end is found in different ways: by the length for a plain answer, by the close of
    // the connection for HTTP/1.0, by the last chunk for chunked. The claim of 4294967295 bytes
    // fails on the header, however short the body that follows.
    const Case cases[] = {
        {"404", HttpsReply::Status(404, "missing"), midp::HTTPSynchronousRequest::kFailed, CURLE_HTTP_RETURNED_ERROR,
         ""},
        {"500", HttpsReply::Status(500, "oops"), midp::HTTPSynchronousRequest::kFailed, CURLE_HTTP_RETURNED_ERROR, ""},
        {"empty 200", HttpsReply::Ok(""), midp::HTTPSynchronousRequest::kSucceeded, CURLE_OK, ""},
        {"301, never followed", HttpsReply::Redirect("/elsewhere"), midp::HTTPSynchronousRequest::kSucceeded,
         CURLE_OK, ""},
        {"HTTP/1.0 without a length", HttpsReply::Hostile(HttpsReply::Mode::Http10NoLength, "until the close"),
         midp::HTTPSynchronousRequest::kSucceeded, CURLE_OK, "until the close"},
        {"chunked", HttpsReply::Hostile(HttpsReply::Mode::Chunked, "{\"a\":[1,2,3],\"b\":\"chunks\"}"),
         midp::HTTPSynchronousRequest::kSucceeded, CURLE_OK, "{\"a\":[1,2,3],\"b\":\"chunks\"}"},
        {"reset mid-body", HttpsReply::Hostile(HttpsReply::Mode::ResetMidBody, std::string(3000, 'r')),
         midp::HTTPSynchronousRequest::kFailed, CURLE_OK, ""},
        {"claims 4294967295", HttpsReply::Hostile(HttpsReply::Mode::HugeContentLength, "short"),
         midp::HTTPSynchronousRequest::kFailed, CURLE_WRITE_ERROR, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case keeps the expected request count at one.
        LoopbackHttpsServer server;
        server.Serve("/answer", c.reply);
        // Served so that a followed redirect would work and be noticed: it would add a second
        // request and return "followed" as the body.
        server.Serve("/elsewhere", HttpsReply::Ok("followed"));
        const auto outcome = Perform(Describe(server.BaseAddress() + "answer"));
        EXPECT_EQ(c.status, outcome.status);
        if (c.failure != CURLE_OK) {
            EXPECT_EQ(c.failure, outcome.failure);
        }
        // The body is compared for successes alone; what a failed transfer leaves in it is not
        // pinned here.
        if (c.status == midp::HTTPSynchronousRequest::kSucceeded) {
            EXPECT_EQ(std::string(c.body), outcome.body);
        }
        const auto requests = server.Requests();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ("/answer", requests[0].path);
    }
}

// Measures the cost of a refused body on both sides. Memory may grow by less than 64 MiB, 67108864
// bytes, and the server may send less than that. The second bound cannot be zero, as socket
// buffers can take some of the body before the client closes.
TEST_F(HTTPDataRequestTest, ALargeBodyFailsAtTheCapWithoutGrowingTheProcess)
{
    m_Server.Serve("/large", HttpsReply::Hostile(HttpsReply::Mode::LargeBody));
    // Read just before the transfer, so that memory already in use by the process does not count
    // as growth.
    const long before = ResidentBytes();
    const auto outcome = Perform(Describe(m_Server.BaseAddress() + "large"));
    EXPECT_EQ(midp::HTTPSynchronousRequest::kFailed, outcome.status);
    // The claimed length is past the cap: the transfer ends at the headers.
    EXPECT_EQ(CURLE_WRITE_ERROR, outcome.failure);
    EXPECT_LT(ResidentBytes() - before, 64L * 1024 * 1024);
    EXPECT_LT(m_Server.BodyBytesSent(), 64ull * 1024 * 1024);
}

// Sets the cap to 100 bytes and tries both sides of it: 100 bytes are delivered, 101 fail. Chunked
// and HTTP/1.0 answers announce no total, so the cap has to be enforced while bytes arrive; the
// claimed 101 reaches the same limit through its header.
TEST_F(HTTPDataRequestTest, ABodyPastTheCapWithoutAClaimedLengthFails)
{
    midp::HTTPSettings settings = webtest::TestSettings();
    settings.maxBodyBytes = 100;
    // Has to come before the requests, which are to run under the lowered cap.
    general::http::CurlEasySingleton::SetSettings(settings);
    struct Case {
        const char* name;
        HttpsReply reply;
        int status;
    };
    const Case cases[] = {
        {"chunked, 101 bytes", HttpsReply::Hostile(HttpsReply::Mode::Chunked, std::string(101, 'c')),
         midp::HTTPSynchronousRequest::kFailed},
        {"chunked, 100 bytes", HttpsReply::Hostile(HttpsReply::Mode::Chunked, std::string(100, 'c')),
         midp::HTTPSynchronousRequest::kSucceeded},
        {"claimed 101", HttpsReply::Ok(std::string(101, 'n')), midp::HTTPSynchronousRequest::kFailed},
        {"HTTP/1.0, 150 bytes", HttpsReply::Hostile(HttpsReply::Mode::Http10NoLength, std::string(150, 'o')),
         midp::HTTPSynchronousRequest::kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reuses one path, so each case relies on the latest reply replacing the one before it.
        m_Server.Serve("/capped", c.reply);
        const auto outcome = Perform(Describe(m_Server.BaseAddress() + "capped"));
        EXPECT_EQ(c.status, outcome.status);
        // An upper bound, not an empty body: a failed transfer may keep the bytes it took before
        // it hit the cap.
        EXPECT_LE(outcome.body.size(), 100u);
    }
}

// Shortens the time-outs and checks that they end three kinds of stalled server. The connect
// time-out covers the phase before a connection is usable; the low-speed rule ends a transfer that
// stays under 4 bytes a second for 1 second.
TEST_F(HTTPDataRequestTest, TimeOutsEndSilentAndCrawlingServers)
{
    midp::HTTPSettings settings = webtest::TestSettings();
    settings.connectTimeoutMs = 500;
    settings.lowSpeedBytesPerSecond = 4;
    settings.lowSpeedSeconds = 1;
    general::http::CurlEasySingleton::SetSettings(settings);

    LoopbackHttpsServer::Options mute;
    // The server takes the connection but leaves the TLS handshake unanswered. Curl counts the
    // handshake as part of connecting, so the 500 ms apply; the 5 s bound leaves room for a slow
    // machine.
    mute.neverHandshake = true;
    LoopbackHttpsServer noHandshake(mute);
    const auto start = Clock::now();
    const auto unanswered = Perform(Describe(noHandshake.BaseAddress() + "feed"));
    EXPECT_EQ(midp::HTTPSynchronousRequest::kFailed, unanswered.status);
    EXPECT_EQ(CURLE_OPERATION_TIMEDOUT, unanswered.failure);
    EXPECT_LT(SecondsSince(start), 5.0);

    struct Case {
        const char* name;
        HttpsReply reply;
    };
    // At one byte a second the 60 bytes would take about a minute, so ending within 10 s shows
    // that the speed rule stopped the transfer, not the end of the body.
    HttpsReply trickle = HttpsReply::Hostile(HttpsReply::Mode::Trickle, std::string(60, 't'));
    const Case cases[] = {{"silent after the request", HttpsReply::Hostile(HttpsReply::Mode::Silent)},
                          {"one byte a second", trickle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpsServer server;
        server.Serve("/slow", c.reply);
        const auto begun = Clock::now();
        const auto outcome = Perform(Describe(server.BaseAddress() + "slow"));
        EXPECT_EQ(midp::HTTPSynchronousRequest::kFailed, outcome.status);
        EXPECT_EQ(CURLE_OPERATION_TIMEDOUT, outcome.failure);
        EXPECT_LT(SecondsSince(begun), 10.0);
        // The one request shows that the time ran out after it was sent, not during connecting,
        // and that it was not tried again.
        EXPECT_EQ(1u, server.Requests().size());
    }
}

// Tries each size limit on both sides. A URL or body has to stay below 10240 bytes and a header
// line below 1024; a request at the limit fails as kNotConfigured and the server sees nothing of
// it.
TEST_F(HTTPDataRequestTest, RequestsPastTheLimitsNeverGoOut)
{
    const std::string base = m_Server.BaseAddress() + "limits?";
    m_Server.Serve("/limits", HttpsReply::Ok("fine"));
    struct Case {
        const char* name;
        midp::HTTPRequestDescription description;
        bool sent;
    };
    // Pads the address with "u" to exactly the given total. The base ends in a question mark, so
    // the padding falls into the query and the path stays "/limits". The total must not be below
    // the base's length, or the unsigned subtraction wraps round.
    auto url = [&](std::size_t bytes) {
        midp::HTTPRequestDescription d;
        d.SetBaseURL(webtest::Text(base + std::string(bytes - base.size(), 'u')));
        return d;
    };
    auto body = [&](std::size_t bytes) { return DescribePost(m_Server.BaseAddress() + "limits", std::string(bytes, 'b')); };
    // Takes the length of the whole line, at least 8. For 1023 the value gets 1015 characters, the
    // number checked at the end of the test.
    auto header = [&](std::size_t lineBytes) {
        // "X-Long: " is 8 bytes of the line.
        return Describe(m_Server.BaseAddress() + "limits", {}, {{"X-Long", std::string(lineBytes - 8, 'h')}});
    };
    // The line break would end its header early and let "X-Injected" pass as a header of its own,
    // so such a value is refused whatever its length.
    const Case cases[] = {
        {"URL of 10239 bytes", url(10239), true},
        {"URL of 10240 bytes", url(10240), false},
        {"body of 10239 bytes", body(10239), true},
        {"body of 10240 bytes", body(10240), false},
        {"header line of 1023 bytes", header(1023), true},
        {"header line of 1024 bytes", header(1024), false},
        {"header value with a line break",
         Describe(m_Server.BaseAddress() + "limits", {}, {{"X-Id", "7\r\nX-Injected: 1"}}), false},
        {"no base URL", midp::HTTPRequestDescription(), false},
    };
    // Requests the server should have seen so far. It grows with sent cases alone, so a refused
    // request that still went out shows in its own case as one too many.
    std::size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = Perform(c.description);
        EXPECT_EQ(c.sent ? midp::HTTPSynchronousRequest::kSucceeded : midp::HTTPSynchronousRequest::kFailed,
                  outcome.status);
        if (c.sent) {
            ++expected;
        } else {
            EXPECT_EQ(midp::HTTPSynchronousRequest::kNotConfigured, outcome.failure);
        }
        const auto requests = m_Server.Requests();
        ASSERT_EQ(expected, requests.size());
        if (c.sent) {
            EXPECT_FALSE(requests.back().HasHeader("X-Injected"));
        }
    }
    const auto requests = m_Server.Requests();
    ASSERT_EQ(3u, requests.size());
    // The server records the target without scheme, host and port, so these are put back before
    // counting. With a five-digit port the prefix has 23 characters, which leaves 10216 for the
    // target.
    EXPECT_EQ(10239u, std::string("https://127.0.0.1:" + std::to_string(m_Server.Port())).size() +
                          requests[0].target.size());
    EXPECT_EQ(10239u, requests[1].body.size());
    EXPECT_EQ(1023u - 8u, requests[2].Header("X-Long").size());
}

// Start blocks this thread until the transfer ends, so the cancel has to come from a second one.
// The server takes the request and stays silent, which leaves Cancel as the way out.
TEST_F(HTTPDataRequestTest, CancelEndsATransferWithinAPollingPeriod)
{
    m_Server.Serve("/silent", HttpsReply::Hostile(HttpsReply::Mode::Silent));
    midp::HTTPDataRequest request(Describe(m_Server.BaseAddress() + "silent"),
                                  general::http::CurlEasySingleton::GetInstance());
    // Waits until the server has seen the request, so the cancel hits a running transfer and not
    // one that has yet to start. After 500 rounds of 10 ms it cancels anyway, so a lost request
    // cannot hang the test.
    std::thread canceller([&] {
        // Bounded: at most 5 s for the request to reach the server.
        for (int i = 0; i < 500 && m_Server.Requests().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        request.Cancel();
    });
    const auto start = Clock::now();
    request.Start();
    const double seconds = SecondsSince(start);
    // The thread holds the request by reference, so it must have finished before the request is
    // destroyed; a std::thread destroyed while still joinable would also end the process.
    canceller.join();
    EXPECT_EQ(midp::HTTPSynchronousRequest::kFailed, request.GetStatus());
    EXPECT_EQ(midp::HTTPSynchronousRequest::kCancelled, request.GetFailureCode());
    EXPECT_EQ(1u, m_Server.Requests().size());
    // The 5 s that the canceller may wait, plus half a second for the transfer to notice the
    // cancel.
    EXPECT_LT(seconds, 5.5);
}

// The second Start has no effect: the status stays succeeded, the server sees one request, and the
// data is still the single byte "1", not two.
TEST_F(HTTPDataRequestTest, ARequestIsStartedOnce)
{
    m_Server.Serve("/once", HttpsReply::Ok("1"));
    midp::HTTPDataRequest request(Describe(m_Server.BaseAddress() + "once"),
                                  general::http::CurlEasySingleton::GetInstance());
    request.Start();
    request.Start();
    EXPECT_EQ(midp::HTTPSynchronousRequest::kSucceeded, request.GetStatus());
    EXPECT_EQ(1u, m_Server.Requests().size());
    EXPECT_EQ(1u, request.GetData().size());
}

// The handle carries one transfer at a time, so a second request on it is turned down while the
// first is alive.
TEST(HTTPDataRequestDeathTest, ASecondRequestOnTheSharedHandleIsRefused)
{
    webtest::WebTestRig rig;
    const auto handle = general::http::CurlEasySingleton::GetInstance();
    // Is not started: its existence alone is enough to occupy the handle. Port 9 is therefore not
    // contacted by it.
    midp::HTTPDataRequest first(Describe("https://127.0.0.1:9/a"), handle);
    // A debug build stops at the assertion; any build fails the second.
    EXPECT_DEBUG_DEATH(
        {
            midp::HTTPDataRequest second(Describe("https://127.0.0.1:9/b"), handle);
            second.Start();
            EXPECT_EQ(midp::HTTPSynchronousRequest::kFailed, second.GetStatus());
            EXPECT_EQ(midp::HTTPSynchronousRequest::kNotConfigured, second.GetFailureCode());
        },
        "one web transfer at a time");
}

// Uses TEST and not the fixture, whose rig would start the handles up. GetInstance then yields an
// empty handle, and the request has to report kNotConfigured instead of passing it on to curl.
TEST(HTTPDataRequestStartUpTest, WithoutStartUpARequestFails)
{
    // Only this process's first rig starts the handles up; this test never
    // makes one, so it runs alone under CTest (one test a process).
    if (general::http::CurlEasySingleton::GetInstance())
        GTEST_SKIP() << "the handles were started by an earlier test of this process";
    midp::HTTPDataRequest request(Describe("https://127.0.0.1:9/a"), general::http::CurlEasySingleton::GetInstance());
    request.Start();
    EXPECT_EQ(midp::HTTPSynchronousRequest::kFailed, request.GetStatus());
    EXPECT_EQ(midp::HTTPSynchronousRequest::kNotConfigured, request.GetFailureCode());
}

}  // namespace
