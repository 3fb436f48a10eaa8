#pragma once
// One web request as the body of a thread of its own. The owner (a
// screen, on the game thread) makes the query through a shared pointer,
// starts it, polls GetResult every frame and may Cancel it. On its thread
// the query asks its subclass to describe the request, performs it (one
// synchronous transfer over the shared handle) and hands the answer's bytes
// to the subclass, which may still turn it into an error. A query runs
// once.
//
// State: 0 not started, 2 running, 3 answer received, 4 failed or
// cancelled. Result: 0 pending, 2 succeeded, 3 failed; final once set, and
// set only after the subclass has returned, so an owner that sees it finds
// the subclass's data complete.
//
// The query's thread holds a shared reference to the query from Start to
// the end of Run, so the owner may drop its own at any time.
//
// Threads: construction, Start, the getters and Cancel on the owner's
// thread; Run, OnBuildHTTPRequestDescription, OnDataReceived and OnError on
// the query's thread. The lock guards the cancel flag and the running
// request; Run holds it while it creates the request and from the end of
// the transfer to the release of the request, never during the transfer.
// Only one query may be in its transfer at a time (the shared handle's
// claim refuses a second one).

#include <atomic>
#include <memory>
#include <vector>

#include "general/http/HTTPRequestError.h"
#include "microedition/HTTPDataRequest.h"
#include "microedition/HTTPQueryBuilder.h"
#include "microedition/HTTPRequestDescription.h"
#include "qx/IThread.h"
#include "qx/QXString.h"
#include "qx/ThreadLock.h"

namespace general {
namespace http {

class HTTPQuery : public qx::IThread, public std::enable_shared_from_this<HTTPQuery> {
public:
    enum State { kNotStarted = 0, kRunning = 2, kAnswerReceived = 3, kFailedOrCancelled = 4 };
    enum Result { kPending = 0, kSucceeded = 2, kFailed = 3 };

    HTTPQuery();
    // Neither cancels nor waits: the query's thread keeps the query alive
    // while it runs.
    ~HTTPQuery() override;

    void Run() override;
    // Starts the query's thread, which takes a shared reference to the
    // query. False, with a log line, when the query is not held by a
    // shared pointer or no thread can be made; a query whose thread did not
    // start ends at once with state 4, result 3 and code 1.
    bool Start();
    // Sets the cancel flag and stops a running transfer, then waits while
    // the state is 2 (polling every 0.1 s) and for the query to have let go
    // of its lock, so that the result is final when it returns. A query not
    // yet running ends at once (state 4, result 3, its code unchanged) and
    // never makes a connection. Blocks for about one polling period.
    void Cancel();
    // Cancel's first half: sets the flag and stops a running transfer,
    // without waiting for the query's thread (which then ends as failed).
    // For an owner that must not block; a later Cancel waits.
    void RequestCancel();

    int GetState() const { return m_State.load(); }
    int GetResult() const { return m_Result.load(); }
    HTTPRequestError::HTTPRequestError GetErrorCode() const { return m_ErrorCode.load(); }

    // The answer's body, copied once; called while the state is 3.
    virtual void OnDataReceived(std::vector<unsigned char> data) = 0;
    // Stores the code and fails the query (result 3).
    virtual void OnError(HTTPRequestError::HTTPRequestError code);
    // Describes the request through the Build operations below.
    virtual void OnBuildHTTPRequestDescription() = 0;
    virtual midp::HTTPRequestDescription& GetHTTPRequestDescription();

protected:
    // Replaces the base URL; called first.
    void BuildURL(const qx::String& url);
    // Appends a query parameter (in call order; a key may come twice).
    void BuildURLParameter(const qx::String& key, const qx::String& value);
    void BuildURLParameter(const qx::String& key, int value);
    void BuildURLParameter(const qx::String& key, long long value);
    // Adds the header line name + ": " + value.
    void BuildURLHeader(const qx::String& name, const qx::String& value);
    // Sets the body and makes the request a POST.
    void BuildURLBody(const qx::String& body);
    // The body carries a credential: it is wiped once the transfer ended.
    void MarkBodySecret() { m_BodySecret = true; }

private:
    midp::HTTPRequestDescription m_Description;
    midp::HTTPQueryBuilder m_Builder;
    std::atomic<int> m_State;
    std::atomic<int> m_Result;
    std::atomic<HTTPRequestError::HTTPRequestError> m_ErrorCode;
    std::atomic<bool> m_Ran;
    bool m_BodySecret = false;
    bool m_Cancelled;                                     // under m_Lock
    std::shared_ptr<midp::HTTPDataRequest> m_Request;     // under m_Lock
    std::shared_ptr<HTTPQuery> m_Self;                    // under m_Lock: the thread's reference
    qx::ThreadLock m_Lock;
};

}  // namespace http
}  // namespace general
