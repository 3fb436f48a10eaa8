#pragma once
// One HTTP request of the service library, from its start to its answer.
// The controller makes one per request that leaves its queue, keeps it in
// its in-flight table and drives every transfer from its one libcurl multi
// handle at each tick, on the main thread; the callbacks below run inside
// that poll. When the exchange ends the object appends its answer
// dictionary to the controller's answer queue; it never calls a handler
// and never retries.
//
// Transfers are https only with the peer and its host name verified,
// never follow a redirect and ask for no compressed body. A transfer ends
// as a failure ("error" "1") when the connection, the TLS handshake or the
// limits fail, when the body passes the cap, when the status is not 2xx,
// or when the body is not UTF-8 text.
//
// The debug lines of a request name its headers and the query of its
// address, but the values that identify the user or the device (tokens,
// device ids, passwords, e-mails) and the body are shown only by their
// length.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef void CURL;
struct curl_slist;

namespace qx {
namespace pelio {

class OrvoMTX_Controller;

using Dictionary = std::map<std::string, std::string>;

// Our limits on a transfer (the controller's 40 s watchdog looks only at
// the start of an answer).
struct NetworkLimits {
    long connectTimeoutMs = 15000;
    long totalTimeoutMs = 60000;
    // A transfer slower than this many bytes a second for lowSpeedSeconds
    // is abandoned.
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedSeconds = 30;
    size_t maxBodyBytes = 4u * 1024u * 1024u;
};

class OrvoMTX_Network {
public:
    explicit OrvoMTX_Network(OrvoMTX_Controller& controller);
    ~OrvoMTX_Network();
    OrvoMTX_Network(const OrvoMTX_Network&) = delete;
    OrvoMTX_Network& operator=(const OrvoMTX_Network&) = delete;

    // POST of `body`; headers may be null or empty. False when no transfer
    // could be made (the address is not https, or libcurl refused it).
    bool NetworkingURLPostRequest(const std::string& url, const Dictionary* headers, const std::string& body);
    // "GET", "PUT" or "" (a GET).
    bool NetworkingURLRequest(const std::string& url, const Dictionary* headers, const std::string& method);
    // Stops a running transfer; no answer is queued for it.
    void CancelRequest();

    bool IsRunning() const { return theConnection != nullptr; }
    CURL* GetHandle() const { return theConnection; }

    // The controller's poll: the transfer on this handle ended with this
    // libcurl result.
    void InternalTransferDone(int curlResult);

    // The answer a finished transfer of this status and body makes: true
    // with the body trimmed of white space and line ends when the status
    // is 2xx and the body UTF-8 text; false (logged) otherwise.
    static bool ReadAnswerBody(long status, const std::string& body, std::string& response);

    // The whole address percent-escaped: bytes outside the characters an
    // address may hold (blanks, quotes, angle brackets, bytes above 127...)
    // become %XX; '%' itself stays, so escapes already present stand.
    static std::string EscapeURL(const std::string& url);
    // The address as the debug lines show it: the values of query pairs
    // whose names identify the user or the device replaced by their length.
    static std::string RedactURL(const std::string& url);
    // Whether a header or query name carries a secret.
    static bool IsSecretName(const std::string& name);

    int32_t networkState = 0;
    int32_t requestId = 0;
    int32_t moduleId = 0;
    int32_t moduleState = 0;
    // The controller's key for this object in its in-flight table.
    uint64_t serial = 0;
    // The stored events an upload carries, deleted when it is accepted.
    std::vector<int64_t> uploadRowids;

private:
    bool InternalStart(const std::string& url, const Dictionary* headers, const std::string& method,
                       const std::string* body);
    void InternalRelease();
    void InternalQueueAnswer(bool ok, const std::string& response);
    static size_t InternalOnHeader(char* data, size_t size, size_t count, void* self);
    static size_t InternalOnBody(char* data, size_t size, size_t count, void* self);

    OrvoMTX_Controller& m_Controller;
    std::string goReceivedData;
    CURL* theConnection = nullptr;
    curl_slist* m_HeaderList = nullptr;
    bool m_BodyTooLarge = false;
};

}  // namespace pelio
}  // namespace qx
