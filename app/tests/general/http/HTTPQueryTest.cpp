/*
 * Runs queries on their own threads against a local HTTPS server and checks the result, state,
 * error code and number of deliveries they end with. RecordingQuery describes a fixed request and
 * stores what its callbacks are handed, while the test polls from another thread. The tests go
 * from plain and failed answers to cancelling, ownership and two queries that share one transfer
 * handle. A query must be held by a shared pointer before Start, and its received bytes may be
 * read once the result is final. The last suite cancels at random moments drawn from fixed seeds.
 */
#include "general/http/HTTPQuery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../../microedition/WebTestRig.h"
#include "platform/posix/qx/IThread.h"
#include "support/LoopbackHttpsServer.h"

namespace {

using general::http::HTTPQuery;
using support::HttpsReply;
using support::LoopbackHttpsServer;
using QueryClock = std::chrono::steady_clock;
namespace HTTPRequestError = general::http::HTTPRequestError;

// Widens byte by byte without decoding, so it is right for ASCII alone; a multi-byte UTF-8
// character would turn into several wrong ones.
qx::String Wide(const std::string& ascii)
{
    return qx::String(ascii.begin(), ascii.end());
}

// The steady clock does not jump when the system time is set, so the limits below measure real
// waiting.
double QuerySecondsSince(QueryClock::time_point start)
{
    return std::chrono::duration<double>(QueryClock::now() - start).count();
}

// A query that describes a fixed request and records what it was handed.
class RecordingQuery : public HTTPQuery {
public:
    explicit RecordingQuery(std::string url) : m_URL(std::move(url)) {}

    // Fill in the plain members before Start: the query's thread reads them without a lock.
    webtest::Fields parameters;
    webtest::Fields headers;
    std::string body;
    bool post = false;
    // A code the query reports from OnDataReceived (0: none).
    HTTPRequestError::HTTPRequestError errorInData = HTTPRequestError::kNone;

    // These are written on the query's thread while the test reads them, hence the atomics.
    std::atomic<int> builds{0};
    std::atomic<int> deliveries{0};
    // Stays at -1 until an answer is handed over.
    std::atomic<int> stateWhenDelivered{-1};
    std::vector<unsigned char> received;  // complete once the result is final

    void OnBuildHTTPRequestDescription() override
    {
        ++builds;
        // Parameters are passed on raw, and the escaping is left to the base: "a b" reaches the
        // server as "a%20b".
        BuildURL(Wide(m_URL));
        for (const auto& p : parameters)
            BuildURLParameter(Wide(p.first), Wide(p.second));
        for (const auto& h : headers)
            BuildURLHeader(Wide(h.first), Wide(h.second));
        // There is no method to set: adding a body is what turns the request into a POST.
        if (post)
            BuildURLBody(Wide(body));
    }

    void OnDataReceived(std::vector<unsigned char> data) override
    {
        // Taken first, because the point is the state the base had already set when it made this
        // call.
        stateWhenDelivered = GetState();
        received = std::move(data);
        // Counted after the bytes are in place, so a reader that sees the new count can also see
        // the data. An answer that the subclass goes on to reject has therefore been counted as
        // delivered.
        ++deliveries;
        // Reporting an error from inside the delivery makes the result kFailed, while the state
        // stays at kAnswerReceived.
        if (errorInData != HTTPRequestError::kNone)
            OnError(errorInData);
    }

    // Polls the result as a screen would; bounded.
    bool WaitForResult(double seconds)
    {
        const auto start = QueryClock::now();
        while (GetResult() == kPending && QuerySecondsSince(start) < seconds)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A final result may be seen before the run is over, so a second wait follows, with the
        // same limit. WaitForResult(10.0) can therefore take about 20 seconds. If the result is
        // still pending, the second wait is skipped.
        return GetResult() != kPending && WaitForRunEnd(static_cast<float>(seconds));
    }

private:
    std::string m_URL;
};

class HTTPQueryTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingQuery> MakeQuery(const std::string& path)
    {
        // The base address already ends in a slash, so paths are given without one: "q" here is
        // "/q" in the server's Serve.
        return std::make_shared<RecordingQuery>(m_Server.BaseAddress() + path);
    }

    // Declared before the server, so it is set up first and torn down last. The random cancel test
    // keeps the same order with its locals.
    webtest::WebTestRig m_Rig;
    LoopbackHttpsServer m_Server;
};

TEST_F(HTTPQueryTest, ASuccessfulAnswerReachesTheSubclassBeforeTheResult)
{
    m_Server.Serve("/_services/json_portal.ws.php", HttpsReply::Ok("{\"ok\":true}"));
    auto query = MakeQuery("_services/json_portal.ws.php");
    query->parameters = {{"name", "a b"}, {"x", "1&2"}};
    query->headers = {{"X-CORVID-ID", "7"}};
    ASSERT_TRUE(query->Start());
    ASSERT_TRUE(query->WaitForResult(10.0));
    EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult());
    EXPECT_EQ(HTTPQuery::kAnswerReceived, query->GetState());
    EXPECT_EQ(HTTPRequestError::kNone, query->GetErrorCode());
    EXPECT_EQ(HTTPQuery::kAnswerReceived, query->stateWhenDelivered.load());
    EXPECT_EQ("{\"ok\":true}", std::string(query->received.begin(), query->received.end()));
    const auto requests = m_Server.Requests();
    ASSERT_EQ(1u, requests.size());
    // The '&' inside the value has to go out as %26, or the server would see "x=1" and a stray
    // third parameter "2".
    EXPECT_EQ("/_services/json_portal.ws.php?name=a%20b&x=1%262", requests[0].target);
    EXPECT_EQ("7", requests[0].Header("X-CORVID-ID"));
}

TEST_F(HTTPQueryTest, RequestsGoOutAsDescribed)
{
    struct Case {
        const char* name;
        bool post;
        const char* body;
        const char* method;
        const char* target;
    };
    // The body is expected exactly as given, "%2C" included: unlike parameter values, it is not
    // escaped again.
    const Case cases[] = {
        {"no parameters keeps the '?'", false, "", "GET", "/game/friend_upload.php?"},
        {"a body makes a POST", true, "friends=1%2C2", "POST", "/game/friend_upload.php?"},
    };
    m_Server.Serve("/game/friend_upload.php", HttpsReply::Ok("1"));
    std::size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto query = MakeQuery("game/friend_upload.php");
        query->post = c.post;
        query->body = c.body;
        ASSERT_TRUE(query->Start());
        ASSERT_TRUE(query->WaitForResult(10.0));
        EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult());
        const auto requests = m_Server.Requests();
        // The server keeps the requests of earlier rows, so the expected number grows by one per
        // row and back() is the one just sent.
        ASSERT_EQ(++count, requests.size());
        EXPECT_EQ(c.method, requests.back().method);
        EXPECT_EQ(c.target, requests.back().target);
        EXPECT_EQ(c.body, requests.back().body);
    }
}

TEST_F(HTTPQueryTest, FailuresAndSubclassErrorsEndTheQuery)
{
    struct Case {
        const char* name;
        HttpsReply reply;
        HTTPRequestError::HTTPRequestError errorInData;
        int result;
        int state;
        HTTPRequestError::HTTPRequestError code;
        int deliveries;
    };
    // Result and state answer different questions. In the "not JSON" row the transfer worked, so
    // the state is kAnswerReceived, yet the result is kFailed. An empty 200 is a success and is
    // still delivered once. Error statuses and bodies that claim or carry too much end without a
    // delivery.
    const Case cases[] = {
        {"404", HttpsReply::Status(404, "gone"), HTTPRequestError::kNone, HTTPQuery::kFailed,
         HTTPQuery::kFailedOrCancelled, HTTPRequestError::kRequestFailed, 0},
        {"500", HttpsReply::Status(500), HTTPRequestError::kNone, HTTPQuery::kFailed, HTTPQuery::kFailedOrCancelled,
         HTTPRequestError::kRequestFailed, 0},
        {"empty 200", HttpsReply::Ok(""), HTTPRequestError::kNone, HTTPQuery::kSucceeded, HTTPQuery::kAnswerReceived,
         HTTPRequestError::kNone, 1},
        {"not JSON, says the subclass", HttpsReply::Ok("\n<html>"), HTTPRequestError::kNotJson, HTTPQuery::kFailed,
         HTTPQuery::kAnswerReceived, HTTPRequestError::kNotJson, 1},
        {"claims 4294967295", HttpsReply::Hostile(HttpsReply::Mode::HugeContentLength, "short"),
         HTTPRequestError::kNone, HTTPQuery::kFailed, HTTPQuery::kFailedOrCancelled, HTTPRequestError::kRequestFailed,
         0},
        {"64 MiB", HttpsReply::Hostile(HttpsReply::Mode::LargeBody), HTTPRequestError::kNone, HTTPQuery::kFailed,
         HTTPQuery::kFailedOrCancelled, HTTPRequestError::kRequestFailed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is served anew for each row, so the row's reply has to replace the one
        // before.
        m_Server.Serve("/q", c.reply);
        auto query = MakeQuery("q");
        query->errorInData = c.errorInData;
        ASSERT_TRUE(query->Start());
        ASSERT_TRUE(query->WaitForResult(10.0));
        EXPECT_EQ(c.result, query->GetResult());
        EXPECT_EQ(c.state, query->GetState());
        EXPECT_EQ(c.code, query->GetErrorCode());
        EXPECT_EQ(c.deliveries, query->deliveries.load());
        if (c.deliveries > 0 && c.reply.body.empty()) {
            EXPECT_TRUE(query->received.empty());
        }
    }
}

TEST_F(HTTPQueryTest, TimeOutsFailTheQueryWithCodeOne)
{
    // Starts from the test settings and tightens just the low-speed limit, before the query
    // starts, so that the trickled 60-byte reply counts as too slow instead of running to its end.
    midp::HTTPSettings settings = webtest::TestSettings();
    settings.lowSpeedBytesPerSecond = 4;
    settings.lowSpeedSeconds = 1;
    general::http::CurlEasySingleton::SetSettings(settings);
    m_Server.Serve("/trickle", HttpsReply::Hostile(HttpsReply::Mode::Trickle, std::string(60, 't')));
    auto query = MakeQuery("trickle");
    ASSERT_TRUE(query->Start());
    ASSERT_TRUE(query->WaitForResult(20.0));
    EXPECT_EQ(HTTPQuery::kFailed, query->GetResult());
    EXPECT_EQ(HTTPRequestError::kRequestFailed, query->GetErrorCode());
    // A body that was cut off must not reach the subclass, not even in part.
    EXPECT_EQ(0, query->deliveries.load());
}

TEST_F(HTTPQueryTest, ASecondRunChangesNothing)
{
    m_Server.Serve("/once", HttpsReply::Ok("1"));
    auto query = MakeQuery("once");
    ASSERT_TRUE(query->Start());
    ASSERT_TRUE(query->WaitForResult(10.0));
    // Called directly on the test's thread after the query has finished. It has to return without
    // building, sending or delivering again, so the counts stay at 1.
    query->Run();
    EXPECT_EQ(1, query->builds.load());
    EXPECT_EQ(1, query->deliveries.load());
    EXPECT_EQ(1u, m_Server.Requests().size());
    EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult());
}

TEST_F(HTTPQueryTest, CancelBeforeStartEndsAtOnceWithoutAConnection)
{
    auto query = MakeQuery("never");
    const auto start = QueryClock::now();
    query->Cancel();
    EXPECT_LT(QuerySecondsSince(start), 0.05);
    EXPECT_EQ(HTTPQuery::kFailedOrCancelled, query->GetState());
    EXPECT_EQ(HTTPQuery::kFailed, query->GetResult());
    // A query cancelled before it began has no error code. One cancelled during its transfer ends
    // with kRequestFailed, as the next test shows.
    EXPECT_EQ(HTTPRequestError::kNone, query->GetErrorCode());
    // Start still returns true here, so its return value does not promise that a request goes out.
    // The run ends without building the description or opening a connection.
    ASSERT_TRUE(query->Start());
    ASSERT_TRUE(query->WaitForRunEnd(5.0f));
    EXPECT_EQ(0, query->builds.load());
    EXPECT_EQ(HTTPQuery::kFailed, query->GetResult());
    EXPECT_EQ(HTTPRequestError::kNone, query->GetErrorCode());
    EXPECT_EQ(0, m_Server.ConnectionCount());
}

TEST_F(HTTPQueryTest, CancelStopsATransferToASilentServer)
{
    m_Server.Serve("/silent", HttpsReply::Hostile(HttpsReply::Mode::Silent));
    auto query = MakeQuery("silent");
    ASSERT_TRUE(query->Start());
    // Gives the transfer time to begin. The state check below makes sure that the cancel meets a
    // running query and not one that has yet to start.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_EQ(HTTPQuery::kRunning, query->GetState());
    const auto start = QueryClock::now();
    query->Cancel();
    EXPECT_LT(QuerySecondsSince(start), 0.5);
    // Read straight after Cancel returns, without a wait, so Cancel itself has to leave the state
    // and result final.
    EXPECT_EQ(HTTPQuery::kFailedOrCancelled, query->GetState());
    EXPECT_EQ(HTTPQuery::kFailed, query->GetResult());
    EXPECT_EQ(HTTPRequestError::kRequestFailed, query->GetErrorCode());
    EXPECT_EQ(0, query->deliveries.load());
    EXPECT_EQ(1u, m_Server.Requests().size());
}

// The owner that must not wait asks for the stop and lets go; the thread
// stops the transfer, ends the query as failed and then lets go of it too.
TEST_F(HTTPQueryTest, RequestCancelStopsATransferAndTheOwnerMayLetGoAtOnce)
{
    m_Server.Serve("/silent", HttpsReply::Hostile(HttpsReply::Mode::Silent));
    std::weak_ptr<RecordingQuery> watched;
    {
        auto query = MakeQuery("silent");
        watched = query;
        ASSERT_TRUE(query->Start());
        // Waits up to about 10 seconds for the server to see the request. A stop that came earlier
        // could end the query before its transfer and give another error code.
        for (int i = 0; i < 2000 && m_Server.Requests().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(1u, m_Server.Requests().size());
        query->RequestCancel();
        // RequestCancel only asks for the stop, so the outcome may be read once the run has ended,
        // not right after the call.
        ASSERT_TRUE(query->WaitForRunEnd(5.0f));
        EXPECT_EQ(HTTPQuery::kFailed, query->GetResult());
        EXPECT_EQ(HTTPRequestError::kRequestFailed, query->GetErrorCode());
        EXPECT_EQ(0, query->deliveries.load());
    }
    // The thread may hold its reference a little longer than the run lasts, so the release is
    // polled for up to about 20 seconds.
    for (int i = 0; i < 2000 && !watched.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(watched.expired());
}

TEST_F(HTTPQueryTest, TheThreadKeepsItsQueryAlive)
{
    m_Server.Serve("/slow", HttpsReply::Hostile(HttpsReply::Mode::Trickle, "abc"));
    std::weak_ptr<RecordingQuery> watched;
    {
        auto query = MakeQuery("slow");
        query->parameters = {{"session", "k"}};
        // A weak pointer sees when the query is destroyed without keeping it alive; another shared
        // pointer would defeat the check.
        watched = query;
        // The only owner in the test goes away at the end of this block, perhaps before the thread
        // has done anything.
        ASSERT_TRUE(query->Start());
    }
    // The owner let go at once; the thread finishes the query and then
    // lets it go too (bounded: 20 s).
    for (int i = 0; i < 2000 && !watched.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(watched.expired());
    // The request still arrived, so the query did its work with no owner but its own thread.
    ASSERT_EQ(1u, m_Server.Requests().size());
}

// A query that holds its answer (the handle still taken) until let go.
class HeldAnswerQuery : public RecordingQuery {
public:
    using RecordingQuery::RecordingQuery;
    // Set on the query's thread once it is inside the callback; letGo goes the other way, from the
    // test to the thread.
    std::atomic<bool> answered{false};
    std::atomic<bool> letGo{false};

    void OnDataReceived(std::vector<unsigned char> data) override
    {
        answered = true;
        // Bounded at about 20 seconds, so a test that fails before it sets letGo ends late but
        // does not hang.
        for (int i = 0; i < 2000 && !letGo; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The base is called after the wait, so deliveries stays at 0 for as long as the answer is
        // held.
        RecordingQuery::OnDataReceived(std::move(data));
    }
};

// A screen that leaves lets its query go without waiting; that query still
// holds the shared handle while it reads its answer. The next screen's
// query waits for its turn, then goes out, instead of being refused.
TEST_F(HTTPQueryTest, AQueryStartedWhileAnEarlierOneHoldsTheHandleWaitsItsTurn)
{
    m_Server.Serve("/wall", HttpsReply::Ok("1"));
    m_Server.Serve("/chain", HttpsReply::Ok("2"));
    auto earlier = std::make_shared<HeldAnswerQuery>(m_Server.BaseAddress() + "wall");
    ASSERT_TRUE(earlier->Start());
    // From here on the earlier query is known to be inside its callback, and so to hold the
    // handle.
    for (int i = 0; i < 2000 && !earlier->answered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(earlier->answered);

    auto next = MakeQuery("chain");
    ASSERT_TRUE(next->Start());
    // Leaves time for the second request to go out if nothing held it back. A pending result with
    // a single request on the server shows that the query is waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(HTTPQuery::kPending, next->GetResult());
    EXPECT_EQ(1u, m_Server.Requests().size()) << "the next query went out beside the earlier one";

    // Must come before the wait on the next query, which cannot get its turn while the earlier one
    // holds the handle.
    earlier->letGo = true;
    ASSERT_TRUE(earlier->WaitForResult(10.0));
    ASSERT_TRUE(next->WaitForResult(10.0));
    EXPECT_EQ(HTTPQuery::kSucceeded, earlier->GetResult());
    EXPECT_EQ(HTTPQuery::kSucceeded, next->GetResult());
    EXPECT_EQ("2", std::string(next->received.begin(), next->received.end()));
    EXPECT_EQ(2u, m_Server.Requests().size());
}

// Cancelled while it waits for its turn, a query ends at once, sending
// nothing.
TEST_F(HTTPQueryTest, AQueryCancelledWhileItWaitsItsTurnEndsWithoutSending)
{
    m_Server.Serve("/wall", HttpsReply::Ok("1"));
    auto earlier = std::make_shared<HeldAnswerQuery>(m_Server.BaseAddress() + "wall");
    ASSERT_TRUE(earlier->Start());
    for (int i = 0; i < 2000 && !earlier->answered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(earlier->answered);

    auto next = MakeQuery("chain");
    ASSERT_TRUE(next->Start());
    // Gives the second query's thread time to reach the point where it waits for its turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = QueryClock::now();
    next->Cancel();
    // The earlier query could hold the handle for up to about 20 seconds, so a return within 2
    // shows that the cancel did not wait for it.
    EXPECT_LT(QuerySecondsSince(start), 2.0);
    ASSERT_TRUE(next->WaitForResult(2.0));
    EXPECT_EQ(HTTPQuery::kFailed, next->GetResult());
    EXPECT_EQ(0, next->deliveries.load());

    earlier->letGo = true;
    ASSERT_TRUE(earlier->WaitForResult(10.0));
    // Checked after the earlier query has finished and the handle is free, so a request that was
    // merely delayed has had an opening to show up.
    EXPECT_EQ(1u, m_Server.Requests().size());
}

TEST(HTTPQueryStartTest, AQueryNotHeldBySharedPointerIsRefused)
{
    // A local object has no shared pointer from which the thread could take its reference, so
    // Start has to refuse. It also sets a final failed result, and the request is never built.
    RecordingQuery query("https://127.0.0.1:9/");
    EXPECT_FALSE(query.Start());
    EXPECT_EQ(HTTPQuery::kFailed, query.GetResult());
    EXPECT_EQ(HTTPQuery::kFailedOrCancelled, query.GetState());
    EXPECT_EQ(HTTPRequestError::kRequestFailed, query.GetErrorCode());
    EXPECT_EQ(0, query.builds.load());
}

// Has the signature of pthread_create and, like it, returns the error number instead of setting
// errno.
int RefuseToMakeAThread(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
{
    return EAGAIN;
}

TEST(HTTPQueryStartTest, AQueryWhoseThreadCannotStartEndsFailed)
{
    auto query = std::make_shared<RecordingQuery>("https://127.0.0.1:9/");
    // The hook is static and so shared with other tests. It is put back right after Start, before
    // any check, so that no failed check can leave it in place.
    const qx::IThread::CreateFunction saved = qx::IThread::s_Create;
    qx::IThread::s_Create = &RefuseToMakeAThread;
    const bool started = query->Start();
    qx::IThread::s_Create = saved;
    EXPECT_FALSE(started);
    // Never left pending for the owner's poll.
    EXPECT_EQ(HTTPQuery::kFailed, query->GetResult());
    EXPECT_EQ(HTTPQuery::kFailedOrCancelled, query->GetState());
    EXPECT_EQ(HTTPRequestError::kRequestFailed, query->GetErrorCode());
    EXPECT_EQ(0, query->builds.load());
    // The thread's reference was given back.
    EXPECT_EQ(1, query.use_count());
}

// Cancels at random moments (seeded, so a failure repeats): before the
// thread runs, while it builds, during the transfer, after the answer.
// Each Cancel returns within 0.5 s with a final result, and never two
// transfers meet on the shared handle (its claim would stop the test).
class HTTPQueryCancelTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(HTTPQueryCancelTest, CancelsAtRandomMomentsReturnPromptly)
{
    webtest::WebTestRig rig;
    LoopbackHttpsServer server;
    server.Serve("/ok", HttpsReply::Ok("{\"rows\":[1,2,3]}"));
    server.Serve("/empty", HttpsReply::Ok(""));
    server.Serve("/missing", HttpsReply::Status(404));
    server.Serve("/slow", HttpsReply::Hostile(HttpsReply::Mode::Trickle, "slow"));
    server.Serve("/silent", HttpsReply::Hostile(HttpsReply::Mode::Silent));
    const char* paths[] = {"ok", "empty", "missing", "slow", "silent"};
    // The seed fixes the paths and delays, which are drawn in the same order in each run; how the
    // threads interleave still varies.
    std::mt19937 random(GetParam());
    // The range 0 to 4 matches the five paths above, so a change to that list needs a change here.
    std::uniform_int_distribution<int> pick(0, 4);
    // Up to 60 ms, drawn afresh for each query, so the cancels fall at different stages of the
    // run.
    std::uniform_int_distribution<int> delayUs(0, 60000);
    constexpr int kCancels = 100;
    for (int i = 0; i < kCancels; ++i) {
        SCOPED_TRACE(i);
        auto query = std::make_shared<RecordingQuery>(server.BaseAddress() + paths[pick(random)]);
        // Gives each pass its own target, such as "?i=7", so requests can be told apart on the
        // server.
        query->parameters = {{"i", std::to_string(i)}};
        ASSERT_TRUE(query->Start());
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        const auto start = QueryClock::now();
        query->Cancel();
        EXPECT_LT(QuerySecondsSince(start), 0.5);
        const int result = query->GetResult();
        const int state = query->GetState();
        ASSERT_NE(HTTPQuery::kPending, result);
        // Success means the cancel came too late to matter, so there must be exactly one full
        // delivery.
        if (result == HTTPQuery::kSucceeded) {
            EXPECT_EQ(HTTPQuery::kAnswerReceived, state);
            EXPECT_EQ(1, query->deliveries.load());
        } else {
            // A failed query may also stand at kAnswerReceived, where the cancel came after the
            // answer had arrived but before the result was settled as a success.
            EXPECT_TRUE(state == HTTPQuery::kFailedOrCancelled || state == HTTPQuery::kAnswerReceived) << state;
        }
        EXPECT_NE(HTTPQuery::kRunning, state);
    }
}

// Five seeds with 100 cancels each make 500 cancels in all.
INSTANTIATE_TEST_SUITE_P(Seeds, HTTPQueryCancelTest, ::testing::Values(1u, 2u, 3u, 4u, 5u));

}  // namespace
