/*
 * Sets the options of one reused libcurl handle, which keeps them from one transfer to the next.
 * Each request therefore has to set its method, URL, body and headers again, or it inherits those
 * of the request before. SetURL and SetHTTPBody tell by their result whether the request may go
 * out. ClearRequestData belongs after the transfer, since the handle reads the body from this
 * object's buffer while sending.
 */
#include "microedition/CurlEasy.h"

#include <cstring>
#include <string.h>

#include "microedition/WebLog.h"
#include "qx/Platform.h"

namespace midp {

CurlEasy::CurlEasy() : m_Handle(curl_easy_init())
{
    std::memset(m_URL, 0, sizeof(m_URL));
    std::memset(m_Body, 0, sizeof(m_Body));
    if (m_Handle == nullptr) {
        QX_LOG(g_WebWarn) << "CurlEasy: libcurl made no easy handle\n";
        return;
    }
    // CurlMultiSingleton::Update reads this pointer back to learn which CurlEasy a finished handle
    // belongs to.
    curl_easy_setopt(m_Handle, CURLOPT_PRIVATE, this);
}

CurlEasy::~CurlEasy()
{
    // The handle goes first because it may still point into m_Body. explicit_bzero is used since a
    // plain memset just before the object dies may be optimised away.
    if (m_Handle != nullptr)
        curl_easy_cleanup(m_Handle);
    explicit_bzero(m_URL, sizeof(m_URL));
    explicit_bzero(m_Body, sizeof(m_Body));
}

void CurlEasy::SetVerbose(bool flag)
{
    if (flag)
        QX_LOG(g_WebWarn) << "CurlEasy: refusing verbose output (it would print URLs and headers)\n";
    curl_easy_setopt(m_Handle, CURLOPT_VERBOSE, 0L);
}

void CurlEasy::SetFailOnError(bool flag)
{
    curl_easy_setopt(m_Handle, CURLOPT_FAILONERROR, flag ? 1L : 0L);
}

void CurlEasy::SetVerifySSLCertificate(bool flag)
{
    if (!flag)
        QX_LOG(g_WebWarn) << "CurlEasy: refusing to turn certificate verification off\n";
    // Set whatever the flag says. 1 checks the certificate chain and 2 requires the certificate to
    // name the host; one without the other would accept a valid certificate of another host.
    curl_easy_setopt(m_Handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_Handle, CURLOPT_SSL_VERIFYHOST, 2L);
}

void CurlEasy::SetWriteFunction(curl_write_callback function, void* data)
{
    curl_easy_setopt(m_Handle, CURLOPT_WRITEFUNCTION, function);
    curl_easy_setopt(m_Handle, CURLOPT_WRITEDATA, data);
}

void CurlEasy::SetHeaderFunction(curl_write_callback function, void* data)
{
    curl_easy_setopt(m_Handle, CURLOPT_HEADERFUNCTION, function);
    curl_easy_setopt(m_Handle, CURLOPT_HEADERDATA, data);
}

void CurlEasy::SetProgressFunction(curl_xferinfo_callback function, void* data)
{
    // libcurl skips the progress callback while NOPROGRESS is 1, its default.
    curl_easy_setopt(m_Handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_Handle, CURLOPT_XFERINFOFUNCTION, function);
    curl_easy_setopt(m_Handle, CURLOPT_XFERINFODATA, data);
}

void CurlEasy::SetHTTPHeaders(curl_slist* headers)
{
    // libcurl keeps the pointer and does not copy the list, so the caller must not free it before
    // the transfer ends or another list is set.
    curl_easy_setopt(m_Handle, CURLOPT_HTTPHEADER, headers);
}

bool CurlEasy::SetURL(const SafeReferenceCountedPointer<String>& url)
{
    explicit_bzero(m_URL, sizeof(m_URL));
    // A null URL fails just like one that is too long, and is logged with 0 bytes.
    const bool fits = url && url->CopyCString(m_URL, static_cast<int>(sizeof(m_URL)));
    if (!fits) {
        curl_easy_setopt(m_Handle, CURLOPT_URL, "");
        QX_LOG(g_WebWarn) << "CurlEasy: refusing a URL of " << (url ? url->ToUTF8().size() : 0)
                          << " bytes (at most " << (kURLBufferBytes - 1) << ")\n";
        return false;
    }
    curl_easy_setopt(m_Handle, CURLOPT_URL, m_URL);
    return true;
}

bool CurlEasy::SetHTTPBody(const SafeReferenceCountedPointer<String>& body)
{
    explicit_bzero(m_Body, sizeof(m_Body));
    // A null body counts as fitting: the zeroed buffer then stands for an empty body of length 0.
    const bool fits = !body || body->CopyCString(m_Body, static_cast<int>(sizeof(m_Body)));
    if (!fits) {
        curl_easy_setopt(m_Handle, CURLOPT_POSTFIELDS, nullptr);
        QX_LOG(g_WebWarn) << "CurlEasy: refusing a body of " << body->ToUTF8().size() << " bytes (at most "
                          << (kBodyBufferBytes - 1) << ")\n";
        return false;
    }
    // The length is the text's up to its terminating zero.
    curl_easy_setopt(m_Handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(std::strlen(m_Body)));
    // libcurl does not copy POSTFIELDS, so m_Body must stay unchanged until the transfer is over.
    curl_easy_setopt(m_Handle, CURLOPT_POSTFIELDS, m_Body);
    return true;
}

void CurlEasy::UseHTTPGet()
{
    // A body handed to the shared handle by an earlier POST must not go
    // out again.
    curl_easy_setopt(m_Handle, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(m_Handle, CURLOPT_POST, 0L);
    // Comes last because setting POSTFIELDS, even to null, switches the handle to POST.
    curl_easy_setopt(m_Handle, CURLOPT_HTTPGET, 1L);
}

void CurlEasy::UseHTTPPost()
{
    curl_easy_setopt(m_Handle, CURLOPT_POST, 1L);
}

void CurlEasy::SetTransferLimits(const HTTPSettings& settings)
{
    // Credentials and session keys never travel in clear, and an answer
    // never sends us elsewhere.
    curl_easy_setopt(m_Handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(m_Handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(m_Handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(m_Handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(m_Handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // Keeps libcurl from using signals for its time-outs, which is not thread-safe in a program
    // with several threads.
    curl_easy_setopt(m_Handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_Handle, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    // Ends a stalled transfer: with 100 bytes and 30 seconds, for example, one that stays below
    // 100 bytes a second for 30 seconds times out. No limit on the total time is set here.
    curl_easy_setopt(m_Handle, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedBytesPerSecond);
    curl_easy_setopt(m_Handle, CURLOPT_LOW_SPEED_TIME, settings.lowSpeedSeconds);
    const std::string& machine = qx::Platform::GetPlatform().GetCAFile();
    // The settings' file wins, then the platform's, and with both empty the path built into
    // libcurl.
    const std::string& chosen = settings.caFile.empty() ? machine : settings.caFile;
    const char* bundle = chosen.empty() ? curl_version_info(CURLVERSION_NOW)->cainfo : chosen.c_str();
    curl_easy_setopt(m_Handle, CURLOPT_CAINFO, bundle);
}

void CurlEasy::ClearRequestData()
{
    // The handle lets go of the buffers before they are zeroed.
    curl_easy_setopt(m_Handle, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(m_Handle, CURLOPT_URL, "");
    explicit_bzero(m_URL, sizeof(m_URL));
    explicit_bzero(m_Body, sizeof(m_Body));
}

}  // namespace midp
