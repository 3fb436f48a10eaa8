#include "general/http/HTTPQuery.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "microedition/CppObjCInterop.h"
#include "microedition/CurlEasySingleton.h"
#include "microedition/WebLog.h"

namespace general {
namespace http {

namespace {

// How often Cancel looks whether the transfer has stopped, in seconds.
constexpr float kCancelPollSeconds = 0.1f;

// The queries' turns on the shared transfer handle, one at a time. A query
// whose owner let it go without waiting (a screen that left) still holds
// the handle while it reads its answer and lets its request go; the next
// query, another screen's, waits for its turn rather than being refused
// the handle. The wait looks at the cancel flag every tenth of a second and
// ends, failing the query, after this many seconds.
// (A flag under a condition variable rather than a timed mutex: the thread
// checker does not see a timed mutex's clock-based lock taken.)
constexpr int kTurnWaitPolls = 1200;
constexpr std::chrono::milliseconds kTurnPoll(100);

class TransferTurn {
public:
    // Takes the turn if it comes within `wait`.
    bool TakeWithin(std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> hold(m_Lock);
        if (!m_Changed.wait_for(hold, wait, [this] { return !m_Taken; }))
            return false;
        m_Taken = true;
        return true;
    }

    void Give()
    {
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Taken = false;
        }
        m_Changed.notify_one();
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Taken = false;
};

TransferTurn g_TransferTurn;

// Holds the turn once taken, and gives it back when it goes.
class HeldTurn {
public:
    HeldTurn() = default;
    HeldTurn(const HeldTurn&) = delete;
    HeldTurn& operator=(const HeldTurn&) = delete;
    ~HeldTurn()
    {
        if (m_Held)
            g_TransferTurn.Give();
    }

    void TakeWithin(std::chrono::milliseconds wait) { m_Held = g_TransferTurn.TakeWithin(wait); }
    bool IsHeld() const { return m_Held; }

private:
    bool m_Held = false;
};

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

    // Declared before the request, so the turn ends after the request has
    // let the handle go.
    HeldTurn turn;
    for (int poll = 0; poll < kTurnWaitPolls && !turn.IsHeld(); ++poll) {
        {
            qx::ThreadLockGuard hold(m_Lock);
            if (m_Cancelled)
                break;
        }
        turn.TakeWithin(kTurnPoll);
    }
    if (!turn.IsHeld()) {
        qx::ThreadLockGuard hold(m_Lock);
        if (!m_Cancelled) {
            QX_LOG(midp::g_WebWarn) << "HTTPQuery: the shared transfer handle stayed taken; the query fails\n";
            m_ErrorCode.store(HTTPRequestError::kRequestFailed);
        }
        m_Result.store(kFailed);
        m_State.store(kFailedOrCancelled);
        return;
    }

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
