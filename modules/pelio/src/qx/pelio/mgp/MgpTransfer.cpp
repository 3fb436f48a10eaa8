/*
 * Runs one request at a time on a curl easy handle attached to a multi handle. Start clears the
 * last result, checks the address, sets the options and attaches the handle. Each Poll lets curl
 * work, during which InternalOnBody gathers m_Body, and the completion message turns Running into
 * Succeeded or Failed. InternalDetach keeps the handles for the next Start, while InternalRelease
 * destroys them. Status and body are final only once Poll answers something other than Running.
 */
#include "qx/pelio/mgp/MgpTransfer.h"

#include <curl/curl.h>

#include <cctype>

#include "platform/linux/qx/URLOpener.h"
#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

MgpTransfer::MgpTransfer() = default;

MgpTransfer::~MgpTransfer()
{
    InternalRelease();
}

std::string MgpTransfer::WithoutQuery(const std::string& url)
{
    const size_t cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut);
}

bool MgpTransfer::IsHttpsAddress(const std::string& url)
{
    if (url.size() < 9 || url.size() > 2048)
        return false;
    for (char c : url) {
        // Where char is signed, bytes from 128 up are negative and fall under the first test;
        // where it is unsigned, the second one catches them.
        if (c <= ' ' || c >= 127)
            return false;
    }
    std::string scheme = url.substr(0, 8);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https://" && !HostOf(url).empty();
}

std::string MgpTransfer::HostOf(const std::string& url)
{
    if (url.size() < 8)
        return std::string();
    std::string scheme = url.substr(0, 8);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "https://")
        return std::string();
    const size_t end = url.find_first_of("/?#", 8);
    std::string host = url.substr(8, end == std::string::npos ? std::string::npos : end - 8);
    // No user part: "https://good@evil/" names the host evil.
    if (host.find('@') != std::string::npos || host.find('\\') != std::string::npos)
        return std::string();
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

bool MgpTransfer::Start(const std::string& url, const std::string* body, const std::string& caFile,
                        const MgpTransferLimits& limits)
{
    // An exchange still under way is abandoned. The easy handle must leave the multi handle first,
    // as curl refuses to add one that is already attached.
    InternalDetach();
    m_Body.clear();
    m_Status = 0;
    m_TooBig = false;
    m_Url = WithoutQuery(url);
    m_MaxBody = limits.maxBodyBytes;
    // Set in advance so that each early return below leaves Failed; Running is set only once the
    // handle is attached.
    m_State = State::Failed;
    if (!IsHttpsAddress(url)) {
        QX_LOG(g_PELIOWarn) << "MGP: not an https address refused: " << URLOpener::MaskForLog(m_Url) << "\n";
        return false;
    }
    // The handles stay from one transfer to the next, and with them the
    // connection to the server (one handshake for a page's images).
    if (!m_Multi)
        m_Multi = curl_multi_init();
    // A reset drops the old options but keeps connections. Without it a GET after a POST would
    // still carry the POST settings.
    if (m_Easy)
        curl_easy_reset(m_Easy);
    else
        m_Easy = curl_easy_init();
    if (!m_Multi || !m_Easy) {
        QX_LOG(g_PELIOWarn) << "MGP: no transfer could be made for " << URLOpener::MaskForLog(m_Url) << "\n";
        InternalRelease();
        return false;
    }
    bool ok = curl_easy_setopt(m_Easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(m_Easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
    curl_easy_setopt(m_Easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(m_Easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_Easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(m_Easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_Easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(m_Easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    // Curl applies this to a length the server announces; InternalOnBody holds the same limit
    // against the bytes that really arrive.
    curl_easy_setopt(m_Easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    if (!caFile.empty())
        curl_easy_setopt(m_Easy, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(m_Easy, CURLOPT_WRITEFUNCTION, &MgpTransfer::InternalOnBody);
    curl_easy_setopt(m_Easy, CURLOPT_WRITEDATA, this);
    if (body) {
        curl_easy_setopt(m_Easy, CURLOPT_POST, 1L);
        // Must precede COPYPOSTFIELDS, which copies at once and by this size; without it the body
        // would end at its first zero byte.
        curl_easy_setopt(m_Easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(m_Easy, CURLOPT_COPYPOSTFIELDS, body->c_str());
    }
    if (!ok || curl_multi_add_handle(m_Multi, m_Easy) != CURLM_OK) {
        QX_LOG(g_PELIOWarn) << "MGP: libcurl refused the transfer of " << URLOpener::MaskForLog(m_Url) << "\n";
        InternalRelease();
        return false;
    }
    m_Attached = true;
    m_State = State::Running;
    return true;
}

size_t MgpTransfer::InternalOnBody(char* data, size_t size, size_t count, void* self)
{
    MgpTransfer* transfer = static_cast<MgpTransfer*>(self);
    const size_t bytes = size * count;
    // A body of exactly m_MaxBody bytes passes: with a limit of 100 and 90 held, 10 more are taken
    // and 11 are not.
    if (transfer->m_Body.size() + bytes > transfer->m_MaxBody) {
        transfer->m_TooBig = true;
        // Any count other than the one offered makes curl end the transfer with a write error;
        // m_TooBig lets Poll log the real reason.
        return 0;
    }
    transfer->m_Body.append(data, bytes);
    return bytes;
}

MgpTransfer::State MgpTransfer::Poll()
{
    if (m_State != State::Running)
        return m_State;
    int running = 0;
    curl_multi_perform(m_Multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_Multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        const CURLcode result = message->data.result;
        // Read for failed transfers as well; it is 0 when no response came.
        curl_easy_getinfo(m_Easy, CURLINFO_RESPONSE_CODE, &m_Status);
        if (result != CURLE_OK || m_TooBig) {
            QX_LOG(g_PELIOWarn) << "MGP: transfer of " << URLOpener::MaskForLog(m_Url) << " failed: "
                                << (m_TooBig ? "body too large" : curl_easy_strerror(result)) << "\n";
            m_State = State::Failed;
        } else if (m_Status < 200 || m_Status > 299) {
            QX_LOG(g_PELIOWarn) << "MGP: " << URLOpener::MaskForLog(m_Url) << " answered status " << m_Status << "\n";
            m_State = State::Failed;
        } else {
            m_State = State::Succeeded;
        }
        // Keeps a partial body or an error page from reaching callers of GetBody.
        if (m_State == State::Failed)
            m_Body.clear();
        InternalDetach();
        return m_State;
    }
    return m_State;
}

void MgpTransfer::Cancel()
{
    // A finished transfer keeps its state and body; only a running one is turned into a failure.
    if (m_State == State::Running) {
        m_State = State::Failed;
        m_Body.clear();
        // A transfer cut off leaves its connection unusable: new handles.
        InternalRelease();
    }
    InternalDetach();
}

void MgpTransfer::InternalDetach()
{
    if (m_Multi && m_Easy && m_Attached)
        curl_multi_remove_handle(m_Multi, m_Easy);
    m_Attached = false;
}

void MgpTransfer::InternalRelease()
{
    // Curl wants this order: take the easy handle out, clean it up, then clean up the multi
    // handle. The pointers are nulled so that a repeated release does nothing and Start makes new
    // handles.
    InternalDetach();
    if (m_Easy)
        curl_easy_cleanup(m_Easy);
    if (m_Multi)
        curl_multi_cleanup(m_Multi);
    m_Easy = nullptr;
    m_Multi = nullptr;
}

}  // namespace pelio
}  // namespace qx
