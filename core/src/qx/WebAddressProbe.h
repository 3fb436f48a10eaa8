#pragma once
// A look at a web address on a thread of its own, for a page shown in a
// web view that cannot tell whether its page loaded: for http it asks for
// the page and reads the status line (400 and above is a failure); for
// https it only connects (no TLS here). A transport error, or no answer
// within the time allowed, is a failure too.
//
// The probe starts when it is made; the owner polls GetState from any
// thread (an atomic the probe's thread writes). Destroying the probe waits
// for its thread, which never outlives the time allowed by more than a
// name lookup.

#include <cstdint>
#include <memory>
#include <string>

namespace qx {

class WebAddressProbe {
public:
    enum State : int { kPending = 0, kLoaded = 1, kFailed = 2 };
    static constexpr int32_t kTimeoutMilliseconds = 1000;

    // An address that is not http or https, or has no host, fails at once
    // with a log line and starts no thread. A time of 0 or less is the
    // default.
    explicit WebAddressProbe(const std::string& address, int32_t timeoutMilliseconds = kTimeoutMilliseconds);
    ~WebAddressProbe();
    WebAddressProbe(const WebAddressProbe&) = delete;
    WebAddressProbe& operator=(const WebAddressProbe&) = delete;

    State GetState() const;
    // The status of the http answer; 0 before one, or for https.
    int32_t GetStatus() const;

    // The parts of an http or https address: false for any other, or
    // without a host, or with a port outside 1 to 65535.
    static bool SplitAddress(const std::string& address, bool& secure, std::string& host, int32_t& port,
                             std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace qx
