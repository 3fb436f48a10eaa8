#pragma once
// The one libcurl easy handle that the web requests share, with fixed
// buffers for the last URL and body (the handle reads them in place, so
// configuring a request allocates nothing for them).
//
// Peer and host verification are always on: nothing here, no setting and
// no debug switch turns them off. Verbose output (which would print URLs
// and headers) stays off. Only https is spoken, redirects are never
// followed, and every request gets the time-outs of its HTTPSettings.
//
// Used by the thread of the one query in its transfer (see
// HTTPSynchronousRequest's claim); made at start-up on the main thread.

#include <curl/curl.h>

#include <cstddef>

#include "microedition/HTTPSettings.h"
#include "microedition/ReferenceCounted.h"
#include "microedition/SafeReferenceCountedPointer.h"
#include "microedition/String.h"

namespace midp {

class CurlEasy : public ReferenceCounted {
public:
    // The URL and the body each fit in 10239 bytes of UTF-8, a header line
    // in 1023: the buffers hold the terminating zero too.
    static constexpr std::size_t kURLBufferBytes = 10240;
    static constexpr std::size_t kBodyBufferBytes = 10240;
    static constexpr std::size_t kHeaderLineBytes = 1024;

    CurlEasy();
    ~CurlEasy() override;
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    bool IsValid() const { return m_Handle != nullptr; }
    CURL* GetHandle() const { return m_Handle; }

    // Verbose output only ever goes off; true is refused with a log line.
    void SetVerbose(bool flag);
    void SetFailOnError(bool flag);
    // Peer verification (VERIFYPEER 1) and the host name check (VERIFYHOST
    // 2), whatever the flag: false is refused with a log line.
    void SetVerifySSLCertificate(bool flag);
    void SetWriteFunction(curl_write_callback function, void* data);
    void SetHeaderFunction(curl_write_callback function, void* data);
    void SetProgressFunction(curl_xferinfo_callback function, void* data);
    // The list stays the caller's; an empty list (null) clears the lines.
    void SetHTTPHeaders(curl_slist* headers);
    // Copy the text into the buffer as UTF-8 and hand it to the handle;
    // false (with a log line naming only the length) when it does not fit,
    // leaving the handle without a URL or body.
    bool SetURL(const SafeReferenceCountedPointer<String>& url);
    bool SetHTTPBody(const SafeReferenceCountedPointer<String>& body);
    void UseHTTPGet();
    void UseHTTPPost();
    // https only, no redirects, HTTP/1.1, TLS 1.2 or newer, no signals,
    // the time-outs and the trusted certificates of `settings`.
    void SetTransferLimits(const HTTPSettings& settings);
    // Zeroes the URL and body buffers and drops the handle's copies, so no
    // query string or body outlives its transfer in memory we own.
    void ClearRequestData();

private:
    CURL* m_Handle;
    char m_URL[kURLBufferBytes];
    char m_Body[kBodyBufferBytes];
};

}  // namespace midp
