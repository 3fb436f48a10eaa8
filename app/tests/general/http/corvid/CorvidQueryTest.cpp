/*
 * Runs queries to their end against a scripted HTTPS server and checks the result, the error code
 * and how many XML documents reached the handler. Most tests serve a canned answer on the path
 * that ProbeQuery builds, run a new query there and read its state once the run has ended. The
 * fixture replaces the platform clock, so the login time that Corvid records can be compared
 * exactly. That time lives in a process-wide Corvid instance, so a test reads the earlier value
 * before it starts a query.
 */
#include "general/http/corvid/CorvidQuery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "general/http/corvid/CorvidAccountQueries.h"
#include "general/http/corvid/Corvid.h"
#include "qx/Platform.h"
#include "support/LoopbackHttpServer.h"
#include "support/OnlineAnswers.h"
#include "AccountTestRig.h"

namespace {

using accounttest::Wide;
using general::http::HTTPQuery;
using general::http::corvid::Corvid;
using general::http::corvid::CorvidQuery;
using general::http::corvid::CorvidQueryCreatePersona;
using support::HttpsReply;
using support::OnlineAnswers;
namespace HTTPRequestError = general::http::HTTPRequestError;

// A command that needs the element "persona/personaid" and counts the
// documents it was handed.
class ProbeQuery : public CorvidQuery {
public:
    // Atomic, since Start returns while the run is still going and the handler may add to this
    // away from the test's thread.
    std::atomic<int> documents{0};

    void OnBuildHTTPRequestDescription() override
    {
        // Command and key become /wal/probe/probe/KEY, the path that the tests serve.
        BuildCommandURL(L"probe/probe", L"KEY");
        CorvidQuery::OnBuildHTTPRequestDescription();
    }
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override
    {
        // Counted before the content is looked at, so an error document counts too. That is why
        // rows with a service error expect 1 and rows with an unparsable body expect 0.
        ++documents;
        long long id = 0;
        // The number itself is not used. An error answer has no personaid, so it ends up in
        // OnXMLError, which sets the code: AUTH_ERR_EXISTS, for instance, becomes kNameExists.
        if (!document->GetRootElement()->FindValue("personaid", id))
            OnXMLError(document);
    }
};

class CorvidQueryTest : public accounttest::AccountServerTest {
protected:
    void SetUp() override
    {
        accounttest::AccountServerTest::SetUp();
        qx::Platform::GetPlatform().SetTimeSource([this] { return m_Now.load(); });
    }
    void TearDown() override
    {
        // The time source holds a pointer to this fixture, so it has to go before the fixture
        // does; a later clock reading would otherwise use a destroyed object.
        qx::Platform::GetPlatform().SetTimeSource(boost::function<uint64_t()>());
        accounttest::AccountServerTest::TearDown();
    }

    // Atomic because a query may read the clock during its run while the test's thread moves it
    // on.
    std::atomic<uint64_t> m_Now{1000};
};

TEST_F(CorvidQueryTest, ServiceErrorNamesBecomeTheirCodes)
{
    struct Case {
        const char* name;
        int status;
        std::string body;
        HTTPRequestError::HTTPRequestError code;
        int documents;
    };
    // With status 200, a well-formed document reaches the handler once, whatever its error name,
    // and a body that does not parse gives kUnreadableAnswer without a document. The 400 and 503
    // rows give kRequestFailed although their bodies are well formed. The error name is looked for
    // directly under the root and must match exactly.
    const Case cases[] = {
        {"invalid user", 200, OnlineAnswers::ErrorXml("AUTH_ERR_INVALID_USER"), HTTPRequestError::kInvalidUser, 1},
        {"wrong password", 200, OnlineAnswers::ErrorXml("AUTH_ERR_INVALID_PASSWORD"),
         HTTPRequestError::kInvalidPassword, 1},
        {"name taken", 200, OnlineAnswers::ErrorXml("AUTH_ERR_EXISTS"), HTTPRequestError::kNameExists, 1},
        {"too short", 200, OnlineAnswers::ErrorXml("AUTH_ERR_FIELD_TOO_SHORT"), HTTPRequestError::kFieldTooShort, 1},
        {"too long", 200, OnlineAnswers::ErrorXml("AUTH_ERR_FIELD_TOO_LONG"), HTTPRequestError::kFieldTooLong, 1},
        {"not allowed", 200, OnlineAnswers::ErrorXml("AUTH_ERR_FIELD_NOT_ALLOWED"),
         HTTPRequestError::kFieldNotAllowed, 1},
        {"list full", 200, OnlineAnswers::ErrorXml("ASSOCIATIONLIST_ERR_LIST_IS_FULL_OR_TOO_MANY_USERS"),
         HTTPRequestError::kFriendListFull, 1},
        {"lower case is another name", 200, OnlineAnswers::ErrorXml("auth_err_invalid_password"),
         HTTPRequestError::kOtherServiceError, 1},
        {"a name with a trailing space", 200, OnlineAnswers::ErrorXml("AUTH_ERR_EXISTS "),
         HTTPRequestError::kOtherServiceError, 1},
        {"empty name", 200, OnlineAnswers::ErrorXml(""), HTTPRequestError::kUnreadableAnswer, 1},
        {"no name", 200, "<error><errorCode>400</errorCode></error>", HTTPRequestError::kUnreadableAnswer, 1},
        {"a name deeper down does not count", 200, "<e><x><errorName>AUTH_ERR_EXISTS</errorName></x></e>",
         HTTPRequestError::kUnreadableAnswer, 1},
        {"plain text", 200, "Service unavailable", HTTPRequestError::kUnreadableAnswer, 0},
        {"truncated", 200, "<persona><personaid>5</perso", HTTPRequestError::kUnreadableAnswer, 0},
        {"a 400 is never read", 400, "<persona><personaid>5</personaid></persona>",
         HTTPRequestError::kRequestFailed, 0},
        {"a 503 is never read", 503, OnlineAnswers::ErrorXml("AUTH_ERR_EXISTS"), HTTPRequestError::kRequestFailed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one path, so each relies on its answer taking over from the one before.
        m_Server.Serve("/wal/probe/probe/KEY", HttpsReply::Status(c.status, c.body));
        auto query = std::make_shared<ProbeQuery>();
        // True means that the run ended, not that it succeeded: the next line expects kFailed.
        ASSERT_TRUE(accounttest::RunToEnd(query));
        EXPECT_EQ(HTTPQuery::kFailed, query->GetResult());
        EXPECT_EQ(c.code, query->GetErrorCode());
        EXPECT_EQ(c.documents, query->documents.load());
    }
}

TEST_F(CorvidQueryTest, TheMappingComparesWholeNamesInTheTableOrder)
{
    // A null name is passed on as an empty pointer, not as an empty string, so the two cases stay
    // separate.
    const auto code = [](const char* name) {
        return CorvidQuery::GetErrorCodeFromName(name ? midp::String::FromUTF8(name)
                                                      : midp::SafeReferenceCountedPointer<midp::String>());
    };
    EXPECT_EQ(HTTPRequestError::kUnreadableAnswer, code(nullptr));
    EXPECT_EQ(HTTPRequestError::kUnreadableAnswer, code(""));
    // First a stem that several known names share, then a known name with one letter more. A
    // comparison by prefix, in either direction, would take them for known errors.
    EXPECT_EQ(HTTPRequestError::kOtherServiceError, code("AUTH_ERR"));
    EXPECT_EQ(HTTPRequestError::kOtherServiceError, code("AUTH_ERR_INVALID_USERS"));
    EXPECT_EQ(HTTPRequestError::kInvalidUser, code("AUTH_ERR_INVALID_USER"));
    // Not errors of their own here: the commands that expect them decide.
    EXPECT_EQ(HTTPRequestError::kOtherServiceError, code("MESSAGING_ERR_MATCH_NOT_FOUND"));
    EXPECT_EQ(HTTPRequestError::kOtherServiceError, code("USER_ERR_USER_NOT_FOUND"));
}

TEST_F(CorvidQueryTest, ASuccessfulAnswerRenewsTheLoginTimeAndAnEmptyOneSucceedsWithoutIt)
{
    Corvid* corvid = Corvid::GetInstance();
    struct Case {
        const char* name;
        std::string body;
        int result;
        bool renewed;
    };
    const Case cases[] = {
        {"an empty body succeeds with no result", "", HTTPQuery::kSucceeded, false},
        {"a failed answer", OnlineAnswers::ErrorXml("AUTH_ERR_EXISTS"), HTTPQuery::kFailed, false},
        {"a good answer", "<persona><personaid>5</personaid></persona>", HTTPQuery::kSucceeded, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = corvid->GetLastSuccessfulQueryTime();
        // The rows run at 2000, 3000 and 4000, so a renewed time cannot be mistaken for the one
        // before. Only the last row moves the login time, to 4000.
        m_Now += 1000;
        m_Server.Serve("/wal/probe/probe/KEY", HttpsReply::Ok(c.body));
        auto query = std::make_shared<ProbeQuery>();
        ASSERT_TRUE(accounttest::RunToEnd(query));
        EXPECT_EQ(c.result, query->GetResult());
        EXPECT_EQ(c.renewed ? m_Now.load() : before, corvid->GetLastSuccessfulQueryTime());
    }
}

TEST_F(CorvidQueryTest, ACancelledQueryFailsWithTheTransportCodeAndReadsNothing)
{
    // The server takes the request and stays silent, which keeps the query in flight until it is
    // cancelled.
    m_Server.Serve("/wal/probe/probe/KEY", HttpsReply::Hostile(HttpsReply::Mode::Silent));
    auto query = std::make_shared<ProbeQuery>();
    const uint64_t before = Corvid::GetInstance()->GetLastSuccessfulQueryTime();
    ASSERT_TRUE(query->Start());
    // Bounded: until the request has reached the server.
    for (int i = 0; i < 200 && m_Server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above lasts about two seconds at most, 200 times 10 ms, and the cancel follows even
    // if no request was seen.
    query->Cancel();
    ASSERT_TRUE(query->WaitForRunEnd(10.0f));
    EXPECT_EQ(HTTPQuery::kFailed, query->GetResult());
    // A cancel has no code of its own; it reports the same one as a failed request.
    EXPECT_EQ(HTTPRequestError::kRequestFailed, query->GetErrorCode());
    EXPECT_EQ(0, query->documents.load());
    EXPECT_EQ(before, Corvid::GetInstance()->GetLastSuccessfulQueryTime());
}

TEST_F(CorvidQueryTest, AnAnswerOutsideTheReceivedStateChangesNothing)
{
    // Not started, so it is still pending when the data is handed to it directly. Had the body
    // been read, the code would be kNameExists and the count 1.
    ProbeQuery query;
    const std::string body = OnlineAnswers::ErrorXml("AUTH_ERR_EXISTS");
    query.OnDataReceived(std::vector<unsigned char>(body.begin(), body.end()));
    EXPECT_EQ(0, query.documents.load());
    EXPECT_EQ(HTTPRequestError::kNone, query.GetErrorCode());
    EXPECT_EQ(HTTPQuery::kPending, query.GetResult());
}

TEST_F(CorvidQueryTest, EachRequestCarriesTheClientHeaderOnceAndNoBody)
{
    m_Server.Serve("/wal/probe/probe/KEY", HttpsReply::Ok("<persona><personaid>5</personaid></persona>"));
    auto query = std::make_shared<ProbeQuery>();
    ASSERT_TRUE(accounttest::RunToEnd(query));
    const auto requests = m_Server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    // The question mark is there even though the command has no parameters.
    EXPECT_EQ("/wal/probe/probe/KEY?", requests[0].target);
    EXPECT_EQ("", requests[0].body);
    // Counted over the whole list, since Header gives a single value and would not show a repeat.
    int headers = 0;
    for (const auto& header : requests[0].headers)
        headers += header.first == "X-CORVID-ID" ? 1 : 0;
    EXPECT_EQ(1, headers);
    EXPECT_EQ("zarn-2011-iphone", requests[0].Header("X-CORVID-ID"));
}

TEST_F(CorvidQueryTest, SessionKeysTravelAsOneEncodedPathSegment)
{
    struct Case {
        const char* name;
        std::string key;
        const char* target;  // nullptr: the request is refused before it is sent
    };
    // Characters that could end the segment are escaped: a slash becomes %2F, a question mark %3F,
    // a hash %23 and CR LF %0D%0A. Dots stay as they are, because without a bare slash beside them
    // they form no path step. The last key has 102400 characters and must stop the request before
    // it is sent.
    const Case cases[] = {
        {"a plain key", "SESSION-1", "/wal/authentication/createPersona/SESSION-1?pnam=x"},
        {"no key leaves the closing slash", "", "/wal/authentication/createPersona/?pnam=x"},
        {"dots and slashes stay in the segment", "a/../b?c", "/wal/authentication/createPersona/a%2F..%2Fb%3Fc?pnam=x"},
        {"a fragment mark", "k#frag", "/wal/authentication/createPersona/k%23frag?pnam=x"},
        {"CR LF cannot split the request", "k\r\nX-Evil: 1",
         "/wal/authentication/createPersona/k%0D%0AX-Evil%3A%201?pnam=x"},
        {"beyond the URL limit", std::string(100 * 1024, 'k'), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's list grows over the loop, so each row is measured against the count before
        // it.
        const std::size_t before = m_Server.Requests().size();
        auto query = std::make_shared<CorvidQueryCreatePersona>(Wide(c.key), L"x");
        ASSERT_TRUE(accounttest::RunToEnd(query));
        const auto requests = m_Server.Requests();
        if (!c.target) {
            // A refused request still ends its run, and the unchanged count shows that nothing
            // went out.
            EXPECT_EQ(HTTPRequestError::kRequestFailed, query->GetErrorCode());
            EXPECT_EQ(before, requests.size());
            continue;
        }
        // The query's own result is left unchecked here; what counts is the target that was sent.
        ASSERT_EQ(before + 1, requests.size());
        EXPECT_EQ(c.target, requests.back().target);
        // If the CR LF row's key went out raw, its second line would arrive as this header.
        EXPECT_FALSE(requests.back().HasHeader("X-Evil"));
    }
}

TEST_F(CorvidQueryTest, AnHttpBaseIsNeverContacted)
{
    support::LoopbackHttpServer plain;
    ASSERT_TRUE(plain.IsListening());
    // An answer is ready, so a query that did go out would be served and recorded.
    plain.Answer("/wal/authentication/listPersonas/KEY", 200);
    Corvid::SetServiceAddresses(Wide(plain.BaseAddress() + "wal/"), qx::String(), qx::String());
    auto query = std::make_shared<general::http::corvid::CorvidQueryListPersonas>(L"KEY");
    ASSERT_TRUE(accounttest::RunToEnd(query));
    EXPECT_EQ(HTTPRequestError::kRequestFailed, query->GetErrorCode());
    // The error code alone could also come from a failed exchange; the empty list shows that
    // nothing was asked for.
    EXPECT_TRUE(plain.Requested().empty());
}

}  // namespace
