#pragma once
// One HTTPS exchange of the more-games page (the page itself, an image, the
// registration), driven without blocking: Start, then Poll from the main
// thread's ticks until it is done. One object may make one exchange after
// another; it keeps its connection between them. https only, the peer and its host name
// verified, no redirect followed, bounded in time and size. Only a 2xx
// answer counts as a success; every other outcome is a failure with a log
// line (the address is logged without its query).

#include <cstddef>
#include <string>

typedef void CURL;
typedef void CURLM;

namespace qx {
namespace pelio {

struct MgpTransferLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    size_t maxBodyBytes = 8u * 1024u * 1024u;
};

class MgpTransfer {
public:
    enum class State { Idle, Running, Succeeded, Failed };

    MgpTransfer();
    ~MgpTransfer();
    MgpTransfer(const MgpTransfer&) = delete;
    MgpTransfer& operator=(const MgpTransfer&) = delete;

    // A GET (body null) or a POST of `body` with the form content type.
    // False (and Failed) when the address is not https or libcurl refused.
    bool Start(const std::string& url, const std::string* body, const std::string& caFile,
               const MgpTransferLimits& limits = MgpTransferLimits());
    // Moves the transfer on without waiting; the state after it.
    State Poll();
    void Cancel();

    State GetState() const { return m_State; }
    long GetStatus() const { return m_Status; }
    const std::string& GetBody() const { return m_Body; }

    // The address as the log lines show it: without its query.
    static std::string WithoutQuery(const std::string& url);
    // https://host[:port]/... and nothing but printable ASCII.
    static bool IsHttpsAddress(const std::string& url);
    // The host (and port) of an https address, lower case; "" when none.
    static std::string HostOf(const std::string& url);

private:
    static size_t InternalOnBody(char* data, size_t size, size_t count, void* self);
    void InternalRelease();
    void InternalDetach();

    CURLM* m_Multi = nullptr;
    CURL* m_Easy = nullptr;
    State m_State = State::Idle;
    long m_Status = 0;
    std::string m_Body;
    std::string m_Url;
    size_t m_MaxBody = 0;
    bool m_TooBig = false;
    bool m_Attached = false;
};

}  // namespace pelio
}  // namespace qx
