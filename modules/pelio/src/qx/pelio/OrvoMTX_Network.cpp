/*
 * Carries one HTTPS request at a time from its address, headers and body to an answer in the
 * controller's queue, using libcurl's multi interface so that starting it does not wait for the
 * server. InternalStart sets up a transfer and attaches it to the controller's multi handle. While
 * that handle is driven, libcurl calls the header and body callbacks, which gather the response in
 * goReceivedData. InternalTransferDone then judges the result, frees the transfer and queues
 * either a response or an error. A start that returns false queues no answer, and neither does a
 * cancel.
 */
#include "qx/pelio/OrvoMTX_Network.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "qx/pelio/OrvoMTX_Controller.h"
#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/ServiceJson.h"

namespace qx {
namespace pelio {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 become where char is signed.
std::string Lower(const std::string& text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool IsHttps(const std::string& url) { return Lower(url.substr(0, 8)) == "https://"; }

// Text made only of white space, or empty text, gives an empty string.
std::string Trimmed(const std::string& text)
{
    const char* space = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

}  // namespace

OrvoMTX_Network::OrvoMTX_Network(OrvoMTX_Controller& controller) : m_Controller(controller) {}

// libcurl holds this object's address while a transfer is attached, so the transfer must be
// detached before the object goes. The controller's multi handle must still exist at that point.
OrvoMTX_Network::~OrvoMTX_Network() { InternalRelease(); }

// Matches any part of the name in any case: "X-Auth-Token" is hit by "token", and so is "authorId"
// by "auth". A wrong hit only hides a harmless value from the log.
bool OrvoMTX_Network::IsSecretName(const std::string& name)
{
    static const char* const kSecretParts[] = {"token", "udid", "pass", "auth", "session", "email",
                                               "mail",  "cookie", "secret", "key", "device"};
    const std::string lower = Lower(name);
    for (const char* part : kSecretParts) {
        if (lower.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// Percent-encodes each byte that may not stand in an address and leaves the delimiters alone. "%"
// is kept, so parts already encoded are not encoded twice. A space (0x20) becomes "%20" and the
// byte 0xC3 becomes "%C3".
std::string OrvoMTX_Network::EscapeURL(const std::string& url)
{
    static const char* kHex = "0123456789ABCDEF";
    static const char* kKept = "-._~:/?#[]@!$&'()*+,;=%";
    std::string out;
    out.reserve(url.size());
    for (const char ch : url) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // strchr also finds the terminating zero of kKept, so without the c != 0 test a zero byte
        // would count as a kept character.
        if (std::isalnum(c) || (c < 0x80 && c != 0 && std::strchr(kKept, ch))) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// Gives the address for the log, with the values of secret query parameters replaced by their
// length: "?a=1&token=abcd" becomes "?a=1&token=<4 bytes>", from a pair of 10 characters with "="
// at index 5. Text before the "?" is copied unchanged.
std::string OrvoMTX_Network::RedactURL(const std::string& url)
{
    const size_t query = url.find('?');
    if (query == std::string::npos)
        return url;
    std::string out = url.substr(0, query + 1);
    size_t pos = query + 1;
    // pos may equal the size after a closing "&"; that last round handles an empty pair and then
    // ends the loop.
    while (pos <= url.size()) {
        size_t end = url.find('&', pos);
        if (end == std::string::npos)
            end = url.size();
        const std::string pair = url.substr(pos, end - pos);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos && IsSecretName(pair.substr(0, equals)))
            out += pair.substr(0, equals) + "=<" + std::to_string(pair.size() - equals - 1) + " bytes>";
        else
            out += pair;
        if (end < url.size())
            out.push_back('&');
        pos = end + 1;
    }
    return out;
}

bool OrvoMTX_Network::NetworkingURLPostRequest(const std::string& url, const Dictionary* headers,
                                               const std::string& body)
{
    return InternalStart(url, headers, "POST", &body);
}

bool OrvoMTX_Network::NetworkingURLRequest(const std::string& url, const Dictionary* headers,
                                           const std::string& method)
{
    return InternalStart(url, headers, method, nullptr);
}

// Shared by both public starts; a non-null body makes it a POST whatever the method says. True
// means the transfer is attached and InternalTransferDone can later finish it. On false nothing is
// left attached by this call.
bool OrvoMTX_Network::InternalStart(const std::string& url, const Dictionary* headers, const std::string& method,
                                    const std::string* body)
{
    // Returns before InternalRequestStarted, so a second start neither disturbs the running
    // transfer nor begins its watchdog time again.
    if (theConnection) {
        QX_LOG(g_PELIOWarn) << "Network: request " << requestId << " already runs; not started again\n";
        return false;
    }
    const std::string escaped = EscapeURL(url);
    if (m_Controller.IsDebugEnabled()) {
        QX_LOG(g_PELIOTrace) << "*************************Sending Request: Begin********************\n";
        QX_LOG(g_PELIOTrace) << "REQUEST ID: " << requestId << "\n";
        QX_LOG(g_PELIOTrace) << "URL: " << RedactURL(url) << "\n";
        QX_LOG(g_PELIOTrace) << "TYPE: " << (body ? std::string("POST") : method) << "\n";
        QX_LOG(g_PELIOTrace) << "HEADERS: \n";
        if (headers) {
            for (const auto& header : *headers) {
                if (IsSecretName(header.first))
                    QX_LOG(g_PELIOTrace) << "KEY: " << header.first << " :: VALUE: <"
                                         << static_cast<int>(header.second.size()) << " bytes>\n";
                else
                    QX_LOG(g_PELIOTrace) << "KEY: " << header.first << " :: VALUE: " << header.second << "\n";
            }
        }
        if (body)
            QX_LOG(g_PELIOTrace) << "BODY: <" << static_cast<int>(body->size()) << " bytes>\n";
        QX_LOG(g_PELIOTrace) << "*************************Sending Request: End********************\n";
    }
    // The watchdog runs from here, whether or not a transfer can be made.
    m_Controller.InternalRequestStarted();

    if (!IsHttps(escaped)) {
        QX_LOG(g_PELIOWarn) << "Network: request " << requestId << " refused: only https addresses are used\n";
        return false;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        QX_LOG(g_PELIOWarn) << "Network: request " << requestId << ": no transfer could be made\n";
        return false;
    }
    const NetworkLimits& limits = m_Controller.GetSettings().limits;
    // A libcurl that cannot restrict the protocols to https fails the request here instead of
    // sending it unrestricted.
    bool ok = curl_easy_setopt(easy, CURLOPT_URL, escaped.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // A redirect is not followed; its 3xx status reaches ReadAnswerBody and counts as a failure.
    // Numeric options are passed as long because curl_easy_setopt is variadic and reads that type.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Sets the lowest version accepted, so later TLS versions may still be negotiated.
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    // Acts on a length the server announces; InternalOnBody counts the bytes that really arrive,
    // which covers answers without one.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    const std::string& caFile = m_Controller.GetSettings().caFile;
    if (!caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OrvoMTX_Network::InternalOnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OrvoMTX_Network::InternalOnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Lets code that holds only the easy handle get back to this object through CURLINFO_PRIVATE.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    if (body) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size must be set before COPYPOSTFIELDS, which otherwise measures the body with
        // strlen and would cut it at a zero byte. libcurl takes its own copy, so the caller's body
        // need not outlive this call.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body->c_str());
    } else if (method == "PUT") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
    } else if (!method.empty() && method != "GET") {
        QX_LOG(g_PELIOWarn) << "Network: request " << requestId << ": method " << method << " sent as GET\n";
    }
    curl_slist* list = nullptr;
    bool hasExpect = false;
    if (headers) {
        for (const auto& header : *headers) {
            // A line break in a name or value would let it add header lines of its own, and a
            // colon in a name would move the split. Such a header is dropped and the request still
            // goes out.
            if (header.first.empty() || header.first.find_first_of(":\r\n") != std::string::npos ||
                header.second.find_first_of("\r\n") != std::string::npos) {
                QX_LOG(g_PELIOWarn) << "Network: request " << requestId << ": a header with a bad name or value left out\n";
                continue;
            }
            hasExpect = hasExpect || Lower(header.first) == "expect";
            // curl_slist_append returns null on failure and leaves the old list intact, so the
            // result is checked before list is replaced; otherwise the old list would leak.
            curl_slist* grown = curl_slist_append(list, (header.first + ": " + header.second).c_str());
            if (!grown) {
                ok = false;
                break;
            }
            list = grown;
        }
    }
    // A name with nothing after the colon tells libcurl to leave that header out. An Expect header
    // supplied by the caller takes precedence.
    if (!hasExpect) {
        // A POST body goes at once, never after a wait for "100 Continue".
        curl_slist* grown = curl_slist_append(list, "Expect:");
        if (grown)
            list = grown;
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    // Until the handle is attached, this function owns both it and the list, so they are freed
    // here and theConnection stays null, leaving the object free for another start.
    if (!ok || curl_multi_add_handle(m_Controller.GetMulti(), easy) != CURLM_OK) {
        QX_LOG(g_PELIOWarn) << "Network: request " << requestId << ": libcurl refused the transfer\n";
        curl_easy_cleanup(easy);
        curl_slist_free_all(list);
        return false;
    }
    theConnection = easy;
    // libcurl does not copy the header list, so it is kept until InternalRelease has cleaned up
    // the handle.
    m_HeaderList = list;
    goReceivedData.clear();
    m_BodyTooLarge = false;
    return true;
}

// libcurl calls this once for each header line, and the data has no terminating zero, hence the
// length test before memcmp. The status line also tells the controller that the server is no
// longer silent. Returning anything but the full byte count would abort the transfer.
size_t OrvoMTX_Network::InternalOnHeader(char* data, size_t size, size_t count, void* self)
{
    OrvoMTX_Network& network = *static_cast<OrvoMTX_Network*>(self);
    const size_t bytes = size * count;
    // A status line starts a response: the body starts afresh.
    if (bytes >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        QX_LOG(g_PELIOTrace) << "Request ID: " << network.requestId << "\n";
        network.m_Controller.InternalResponseBegan();
        network.goReceivedData.clear();
    }
    return bytes;
}

size_t OrvoMTX_Network::InternalOnBody(char* data, size_t size, size_t count, void* self)
{
    OrvoMTX_Network& network = *static_cast<OrvoMTX_Network*>(self);
    const size_t bytes = size * count;
    const size_t cap = network.m_Controller.GetSettings().limits.maxBodyBytes;
    // A body exactly at the cap is accepted: with a cap of 100 and 90 bytes held, 10 more fit and
    // 11 end the transfer. The flag lets InternalTransferDone log the real reason instead of
    // libcurl's general write error.
    if (network.goReceivedData.size() + bytes > cap) {
        network.m_BodyTooLarge = true;
        return 0;  // ends the transfer
    }
    network.goReceivedData.append(data, bytes);
    return bytes;
}

// Takes the CURLcode of the ended transfer. The status, content type and body must be read before
// InternalRelease, which frees the handle that owns the type text and empties goReceivedData.
void OrvoMTX_Network::InternalTransferDone(int curlResult)
{
    // A transfer already cancelled has no handle left, so its late completion queues nothing.
    if (!theConnection)
        return;
    long status = 0;
    curl_easy_getinfo(theConnection, CURLINFO_RESPONSE_CODE, &status);
    const char* type = nullptr;
    curl_easy_getinfo(theConnection, CURLINFO_CONTENT_TYPE, &type);
    QX_LOG(g_PELIOTrace) << "Response MIME Type: " << (type ? type : "") << "\n";
    bool ok = curlResult == CURLE_OK;
    if (!ok) {
        QX_LOG(g_PELIOWarn) << "Warning!!!!!!Connection error. Please check network settings and server address. ("
                            << (m_BodyTooLarge ? "body above the cap"
                                               : curl_easy_strerror(static_cast<CURLcode>(curlResult)))
                            << ")\n";
        // A transfer that failed before any status line never reached InternalOnHeader, so the
        // wait is ended here; the error queued below reports the failure.
        m_Controller.InternalResponseBegan();
    }
    std::string response;
    if (ok)
        ok = ReadAnswerBody(status, goReceivedData, response);
    InternalRelease();
    InternalQueueAnswer(ok, response);
}

// Accepts only a status from 200 to 299 with a UTF-8 body, and leaves response empty on failure.
// Trimming first removes only ASCII bytes, so it cannot split a multi-byte character. Whether the
// text is JSON is not checked here.
bool OrvoMTX_Network::ReadAnswerBody(long status, const std::string& body, std::string& response)
{
    response.clear();
    if (status < 200 || status > 299) {
        QX_LOG(g_PELIOWarn) << "Network: answered with status " << static_cast<int>(status) << ": taken as a failure\n";
        return false;
    }
    const std::string trimmed = Trimmed(body);
    if (!IsValidUTF8(trimmed)) {
        QX_LOG(g_PELIOWarn) << "Network: the body is not UTF-8 text; taken as a failure\n";
        return false;
    }
    response = trimmed;
    return true;
}

// All values travel as text. The answer holds either "response" or "error", never both, and the
// serial names the in-flight entry it belongs to, since request ids are reused.
void OrvoMTX_Network::InternalQueueAnswer(bool ok, const std::string& response)
{
    Dictionary answer;
    answer["state"] = std::to_string(networkState);
    answer["requestId"] = std::to_string(requestId);
    answer["moduleId"] = std::to_string(moduleId);
    answer["moduleState"] = std::to_string(moduleState);
    answer["serial"] = std::to_string(serial);
    if (ok)
        answer["response"] = response;
    else
        answer["error"] = "1";
    m_Controller.InternalQueueAnswer(answer);
}

void OrvoMTX_Network::CancelRequest() { InternalRelease(); }

// May be called repeatedly, as the null checks make a second call do nothing. The handle leaves
// the multi before it is cleaned up, and the list is freed only after the handle that refers to
// it.
void OrvoMTX_Network::InternalRelease()
{
    if (theConnection) {
        curl_multi_remove_handle(m_Controller.GetMulti(), theConnection);
        curl_easy_cleanup(theConnection);
        theConnection = nullptr;
    }
    if (m_HeaderList) {
        curl_slist_free_all(m_HeaderList);
        m_HeaderList = nullptr;
    }
    // Swapping with an empty string gives the buffer's memory back, which clear() need not do.
    std::string().swap(goReceivedData);
}

}  // namespace pelio
}  // namespace qx
