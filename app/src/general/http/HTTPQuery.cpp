#include "general/http/HTTPQuery.h"

#include <utility>

#include "microedition/CppObjCInterop.h"
#include "microedition/CurlEasySingleton.h"
#include "microedition/WebLog.h"

namespace general {
namespace http {

namespace {

// How often Cancel looks whether the transfer has stopped, in seconds.
constexpr float kCancelPollSeconds = 0.1f;

}  // namespace

HTTPQuery::HTTPQuery()
    : m_State(kNotStarted),
      m_Result(kPending),
      m_ErrorCode(HTTPRequestError::kNone),
      m_Ran(false),
      m_Cancelled(false)
{
}

HTTPQuery::~HTTPQuery() = default;

bool HTTPQuery::Start()
{
    const std::shared_ptr<HTTPQuery> self = weak_from_this().lock();
    qx::ThreadLockGuard hold(m_Lock);
    if (!self) {
        QX_LOG(midp::g_WebWarn) << "HTTPQuery: refusing to start a query that no shared pointer holds\n";
    } else {
        // The thread's reference, taken before the thread exists, so the
        // owner may let go of its own at once.
        m_Self = self;
        if (qx::IThread::Start())
            return true;
        m_Self.reset();
    }
    if (m_State.load() == kNotStarted && !m_Ran.load()) {
        // Never left pending: the owner polls the result.
        m_ErrorCode.store(HTTPRequestError::kRequestFailed);
        m_State.store(kFailedOrCancelled);
        m_Result.store(kFailed);
    }
    return false;
}

void HTTPQuery::Run()
{
    std::shared_ptr<HTTPQuery> self;
    {
        qx::ThreadLockGuard hold(m_Lock);
        self.swap(m_Self);
    }
    // A query runs once.
    if (m_Ran.exchange(true))
        return;
    {
        qx::ThreadLockGuard hold(m_Lock);
        if (m_State.load() != kNotStarted)
            return;  // cancelled before it ran
    }
    OnBuildHTTPRequestDescription();
    m_Description.SetQuery(m_Builder);

    // The cancel flag is read and the request stored under one hold: a
    // Cancel either comes first (and nothing is sent) or finds the request
    // and stops its transfer.
    std::shared_ptr<midp::HTTPDataRequest> request;
    {
        qx::ThreadLockGuard hold(m_Lock);
        if (m_Cancelled) {
            m_Result.store(kFailed);
            m_State.store(kFailedOrCancelled);
            return;
        }
        m_State.store(kRunning);
        request = std::make_shared<midp::HTTPDataRequest>(m_Description, CurlEasySingleton::GetInstance());
        m_Request = request;
    }

    request->Start();
    if (m_BodySecret && m_Description.GetRequestBody())
        m_Description.GetRequestBody()->Wipe();

    qx::ThreadLockGuard hold(m_Lock);
    if (request->WasError() || m_Cancelled) {
        m_State.store(kFailedOrCancelled);
        OnError(HTTPRequestError::kRequestFailed);
        m_Result.store(kFailed);
    } else {
        m_State.store(kAnswerReceived);
        OnDataReceived(std::vector<unsigned char>(request->GetData()));
        if (m_ErrorCode.load() == HTTPRequestError::kNone)
            m_Result.store(kSucceeded);
    }
    m_Request.reset();
}

void HTTPQuery::RequestCancel()
{
    qx::ThreadLockGuard hold(m_Lock);
    m_Cancelled = true;
    if (m_Request)
        m_Request->Cancel();
    if (m_State.load() == kNotStarted) {
        m_Result.store(kFailed);
        m_State.store(kFailedOrCancelled);
    }
}

void HTTPQuery::Cancel()
{
    RequestCancel();
    while (m_State.load() == kRunning)
        qx::IThread::Sleep(kCancelPollSeconds);
    // Run sets the state before it calls the subclass and the result after:
    // once it lets go of the lock the result is final.
    qx::ThreadLockGuard settled(m_Lock);
}

void HTTPQuery::OnError(HTTPRequestError::HTTPRequestError code)
{
    m_ErrorCode.store(code);
    m_Result.store(kFailed);
}

midp::HTTPRequestDescription& HTTPQuery::GetHTTPRequestDescription()
{
    return m_Description;
}

void HTTPQuery::BuildURL(const qx::String& url)
{
    m_Description.SetBaseURL(midp::CppObjCInterop::StringToMIDP(url));
}

void HTTPQuery::BuildURLParameter(const qx::String& key, const qx::String& value)
{
    m_Builder.AddValue(midp::CppObjCInterop::StringToMIDP(key), midp::CppObjCInterop::StringToMIDP(value));
}

void HTTPQuery::BuildURLParameter(const qx::String& key, int value)
{
    m_Builder.AddValue(midp::CppObjCInterop::StringToMIDP(key), value);
}

void HTTPQuery::BuildURLParameter(const qx::String& key, long long value)
{
    m_Builder.AddValue(midp::CppObjCInterop::StringToMIDP(key), value);
}

void HTTPQuery::BuildURLHeader(const qx::String& name, const qx::String& value)
{
    m_Description.AddHeader(midp::CppObjCInterop::StringToMIDP(name), midp::CppObjCInterop::StringToMIDP(value));
}

void HTTPQuery::BuildURLBody(const qx::String& body)
{
    m_Description.SetRequestBody(midp::CppObjCInterop::StringToMIDP(body));
    m_Description.SetMethod(midp::HTTPRequestDescription::POST);
}

}  // namespace http
}  // namespace general
