#pragma once
// One web request performed on the calling thread (a query's own) over the
// shared easy handle: constructed from a description (which configures
// the handle), started once, then read and dropped by its query.
//
// All requests share one handle, so only one may hold it at a time: a
// request claims the handle when it is constructed and lets it go when its
// transfer ends or it is destroyed. A request made while another holds the
// claim touches nothing, fails its Start with code 1 (ours) and, in a debug
// build, stops at an assertion: the callers promise one transfer at a time.
//
// A URL or body beyond 10239 bytes of UTF-8 or a header line beyond 1023
// fails the request (never a cut request on the wire). No URL, header value
// or body is ever logged, and the buffers that held them are zeroed when
// the transfer ends.
//
// Status: 0 new, 1 running, 2 succeeded, 3 failed. Cancel may be called
// from another thread (the query's owner, under the query's lock).

#include <curl/curl.h>

#include <atomic>

#include "microedition/CurlEasy.h"
#include "microedition/HTTPRequestDescription.h"
#include "microedition/SafeReferenceCountedPointer.h"
#include "microedition/String.h"

namespace midp {

class HTTPSynchronousRequest {
public:
    enum Status { kNew = 0, kRunning = 1, kSucceeded = 2, kFailed = 3 };
    // The failure code of a request that never reached the handle (no
    // handle, the claim held by another, a request past the limits).
    static constexpr CURLcode kNotConfigured = CURLE_FAILED_INIT;
    // The failure code of a cancelled transfer, whatever its real state.
    static constexpr CURLcode kCancelled = CURLE_COULDNT_CONNECT;

    HTTPSynchronousRequest(const HTTPRequestDescription& description, const SafeReferenceCountedPointer<CurlEasy>& easy);
    virtual ~HTTPSynchronousRequest();
    HTTPSynchronousRequest(const HTTPSynchronousRequest&) = delete;
    HTTPSynchronousRequest& operator=(const HTTPSynchronousRequest&) = delete;

    // Performs the transfer; returns when it has ended, failed or been
    // cancelled (within about 0.1 s of Cancel). Once only.
    void Start();
    // Any thread: the transfer's wait ends at once and the transfer stops.
    void Cancel();
    bool WasError() const { return m_Status.load() == kFailed; }
    int GetStatus() const { return m_Status.load(); }

    // The callbacks handed to libcurl; `request` is the request object.
    static size_t WriteFunction(char* bytes, size_t size, size_t count, void* request);
    static size_t HeaderFunction(char* bytes, size_t size, size_t count, void* request);
    static int ProgressFunction(void* request, curl_off_t downloadTotal, curl_off_t downloaded,
                                curl_off_t uploadTotal, curl_off_t uploaded);

protected:
    virtual void OnStatusRecieved(int status) = 0;
    virtual void OnExpectedContentLength(unsigned long length) = 0;
    virtual void OnHeaderRecieved(const SafeReferenceCountedPointer<String>& name,
                                  const SafeReferenceCountedPointer<String>& value) = 0;
    virtual void OnDataRecieved(const unsigned char* bytes, unsigned long size) = 0;
    virtual void OnSuccess() = 0;
    virtual void OnFailure(CURLcode code) = 0;
    // Ends the transfer from inside a callback (a body past its cap): the
    // transfer fails with libcurl's write error.
    void AbortTransfer() { m_Abort.store(true); }

private:
    bool InternalInitialize(const HTTPRequestDescription& description);
    void InternalReleaseHandle();
    void InternalFail(CURLcode code);

    std::atomic<int> m_Status;
    std::atomic<bool> m_Cancel;
    std::atomic<bool> m_Abort;
    SafeReferenceCountedPointer<CurlEasy> m_Easy;
    curl_slist* m_Headers = nullptr;
    bool m_Claimed = false;
    bool m_Configured = false;
};

}  // namespace midp
