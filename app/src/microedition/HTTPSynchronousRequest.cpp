/*
 * Runs one blocking transfer by driving libcurl's multi interface on the calling thread. The
 * constructor claims and configures the shared easy handle; Start adds it to the multi object,
 * alternates work and waiting until the transfer ends, and reports through OnSuccess or OnFailure.
 * Meanwhile libcurl calls the static callbacks, which pass headers and body to the virtual
 * methods. Cancel and AbortTransfer work through atomic flags that the loop and the callbacks
 * read.
 */
#include "microedition/HTTPSynchronousRequest.h"

#include <cassert>
#include <cstring>
#include <string.h>

#include "microedition/CurlEasySingleton.h"
#include "microedition/CurlMultiSingleton.h"
#include "microedition/HTTPHeaderLine.h"
#include "microedition/WebLog.h"

namespace midp {

namespace {

// Whether a request holds the shared easy handle.
std::atomic<bool> g_HandleClaimed{false};

// How long one wait for the transfer lasts before the cancel flag is
// looked at again, in milliseconds.
constexpr int kPollMs = 100;

bool InternalHasLineBreak(const char* text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

}  // namespace

HTTPSynchronousRequest::HTTPSynchronousRequest(const HTTPRequestDescription& description,
                                               const SafeReferenceCountedPointer<CurlEasy>& easy)
    : m_Status(kNew), m_Cancel(false), m_Abort(false), m_Easy(easy)
{
    if (!m_Easy || !m_Easy->IsValid()) {
        QX_LOG(g_WebWarn) << "HTTPSynchronousRequest: no transfer handle (not started up)\n";
        return;
    }
    bool expected = false;
    // Testing and taking the claim is one atomic step, so two requests constructed on different
    // threads cannot both get it. Returning here leaves m_Claimed false, which keeps the
    // destructor from releasing the other request's claim.
    if (!g_HandleClaimed.compare_exchange_strong(expected, true)) {
        QX_LOG(g_WebWarn) << "HTTPSynchronousRequest: a second transfer while one holds the shared handle\n";
        assert(!"one web transfer at a time on the shared handle");
        return;
    }
    // Set before the configuration, so that a handle configured only in part is still cleaned and
    // released.
    m_Claimed = true;
    m_Configured = InternalInitialize(description);
}

HTTPSynchronousRequest::~HTTPSynchronousRequest()
{
    // Matters for a request dropped without Start; after a finished one m_Claimed is already false
    // and the call does nothing.
    InternalReleaseHandle();
}

bool HTTPSynchronousRequest::InternalInitialize(const HTTPRequestDescription& description)
{
    CurlEasy& easy = *m_Easy;
    easy.SetVerbose(false);
    // A status of 400 or more fails the transfer, and its body is dropped.
    easy.SetFailOnError(true);
    // The callbacks get this object as a raw pointer, so it must outlive the transfer.
    easy.SetHeaderFunction(&HTTPSynchronousRequest::HeaderFunction, this);
    easy.SetWriteFunction(&HTTPSynchronousRequest::WriteFunction, this);
    easy.SetProgressFunction(&HTTPSynchronousRequest::ProgressFunction, this);
    easy.SetVerifySSLCertificate(true);
    easy.SetTransferLimits(general::http::CurlEasySingleton::GetSettings());

    // The list is set even when empty, so no line of an earlier request on
    // the shared handle goes out again.
    bool linesFit = true;
    const HTTPHeaderCollection& headers = description.GetHeaders();
    for (int i = 0; i < headers.GetCount() && linesFit; ++i) {
        char line[CurlEasy::kHeaderLineBytes];
        if (!headers.get(i)->CopyCString(line, static_cast<int>(sizeof(line)))) {
            QX_LOG(g_WebWarn) << "HTTPSynchronousRequest: refusing header line " << i << " of "
                              << headers.get(i)->ToUTF8().size() << " bytes (at most "
                              << (CurlEasy::kHeaderLineBytes - 1) << ")\n";
            linesFit = false;
        } else if (InternalHasLineBreak(line)) {
            // A line break would start a header line of its own.
            QX_LOG(g_WebWarn) << "HTTPSynchronousRequest: refusing header line " << i << " with a line break\n";
            linesFit = false;
        } else {
            // curl_slist_append copies the line, so the buffer may be zeroed and reused. On
            // failure it returns null and leaves the old list as it was; assigning that null
            // directly to m_Headers would lose the list.
            curl_slist* longer = curl_slist_append(m_Headers, line);
            if (longer == nullptr)
                linesFit = false;
            else
                m_Headers = longer;
        }
        // Reached after a refused line too, so the text in this buffer does not outlast the pass.
        explicit_bzero(line, sizeof(line));
    }
    easy.SetHTTPHeaders(linesFit ? m_Headers : nullptr);
    if (!linesFit)
        return false;

    if (!easy.SetURL(description.GetFullURL()))
        return false;
    if (description.GetMethod() == HTTPRequestDescription::POST) {
        if (!easy.SetHTTPBody(description.GetRequestBody()))
            return false;
        easy.UseHTTPPost();
    } else {
        easy.UseHTTPGet();
    }
    return true;
}

void HTTPSynchronousRequest::InternalReleaseHandle()
{
    if (!m_Claimed)
        return;
    // libcurl keeps only a pointer to the header list, so the handle must let go of it before the
    // list is freed. The claim is given up last; otherwise another request could configure the
    // handle in the middle of this clean-up.
    m_Easy->SetHTTPHeaders(nullptr);
    m_Easy->ClearRequestData();
    for (curl_slist* line = m_Headers; line != nullptr; line = line->next)
        explicit_bzero(line->data, std::strlen(line->data));
    curl_slist_free_all(m_Headers);
    m_Headers = nullptr;
    m_Claimed = false;
    g_HandleClaimed.store(false);
}

void HTTPSynchronousRequest::InternalFail(CURLcode code)
{
    // The subclass records the code before the status becomes final, so a thread that reads
    // kFailed can also read the code. OnSuccess comes before kSucceeded in Start for the same
    // reason.
    OnFailure(code);
    m_Status.store(kFailed);
    InternalReleaseHandle();
}

void HTTPSynchronousRequest::Start()
{
    int expected = kNew;
    // Only the step from new to running goes on; a second Start returns without changing the
    // status or calling the subclass.
    if (!m_Status.compare_exchange_strong(expected, kRunning))
        return;
    general::http::CurlMultiSingleton* multi = general::http::CurlMultiSingleton::GetInstance();
    if (!m_Configured || multi == nullptr || !multi->Add(m_Easy.get())) {
        InternalFail(kNotConfigured);
        return;
    }
    // Each round drives the transfer and then waits for it at most kPollMs,
    // so a Cancel is seen within one round. The time-outs of the settings
    // end a transfer that stalls.
    for (;;) {
        // Tested ahead of the first Update as well, so a Cancel made before Start ends the request
        // before that work begins.
        if (m_Cancel.load()) {
            multi->Remove(m_Easy.get());
            InternalFail(kCancelled);
            return;
        }
        multi->Update();
        if (multi->IsFinished(m_Easy.get()))
            break;
        multi->Wait(kPollMs);
    }
    // Remove yields the transfer's result and takes the handle out of the multi object, which has
    // to happen before InternalReleaseHandle lets another request have it.
    const CURLcode result = multi->Remove(m_Easy.get());
    // A Cancel that came during the round's transfer work ended it through
    // the progress callback: it is a cancel all the same.
    if (result == CURLE_ABORTED_BY_CALLBACK && m_Cancel.load()) {
        InternalFail(kCancelled);
        return;
    }
    if (result != CURLE_OK) {
        QX_LOG(g_WebWarn) << "HTTPSynchronousRequest: the transfer failed: " << curl_easy_strerror(result) << " ("
                          << static_cast<int>(result) << ")\n";
        InternalFail(result);
        return;
    }
    OnSuccess();
    m_Status.store(kSucceeded);
    InternalReleaseHandle();
}

void HTTPSynchronousRequest::Cancel()
{
    // The flag is set before the wakeup, so the loop finds it when the wait returns.
    m_Cancel.store(true);
    if (general::http::CurlMultiSingleton* multi = general::http::CurlMultiSingleton::GetInstance())
        multi->Wakeup();
}

// libcurl takes a count other than the one offered as a write error, so 0 ends the transfer. The
// flag is read again after OnDataRecieved, because that very call may have set it.
size_t HTTPSynchronousRequest::WriteFunction(char* bytes, size_t size, size_t count, void* request)
{
    HTTPSynchronousRequest* self = static_cast<HTTPSynchronousRequest*>(request);
    const size_t total = size * count;
    if (self->m_Abort.load())
        return 0;
    self->OnDataRecieved(reinterpret_cast<const unsigned char*>(bytes), static_cast<unsigned long>(total));
    return self->m_Abort.load() ? 0 : total;
}

size_t HTTPSynchronousRequest::HeaderFunction(char* bytes, size_t size, size_t count, void* request)
{
    HTTPSynchronousRequest* self = static_cast<HTTPSynchronousRequest*>(request);
    const size_t total = size * count;
    const HTTPHeaderLine line = HTTPHeaderLine::Read(bytes, total);
    if (line.kind == HTTPHeaderLine::Status) {
        self->OnStatusRecieved(static_cast<int>(line.status));
    } else if (line.kind == HTTPHeaderLine::Header) {
        // An abort raised by the length takes effect only at the return below, so OnHeaderRecieved
        // is still called for this line.
        if (line.hasContentLength)
            self->OnExpectedContentLength(line.contentLength);
        self->OnHeaderRecieved(line.name, line.value);
    }
    return self->m_Abort.load() ? 0 : total;
}

// A non-zero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK. Cancel and
// abort both lead to it, which is why Start also looks at m_Cancel before it reports a cancel.
int HTTPSynchronousRequest::ProgressFunction(void* request, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const HTTPSynchronousRequest* self = static_cast<const HTTPSynchronousRequest*>(request);
    return self->m_Cancel.load() || self->m_Abort.load() ? 1 : 0;
}

}  // namespace midp
