/*
 * Finds out whether a web address answers, without holding up the caller. The constructor splits
 * and checks the address on the calling thread, then starts one worker that connects and, for
 * plain http, sends a GET and reads the status line. For https a completed TCP connection already
 * counts as loaded. Worker and callers share only two atomics, the state and the status, so both
 * can be polled from outside while the worker runs. The destructor joins the worker and so waits
 * for it to finish.
 */
#include "qx/WebAddressProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// A steady clock, so that setting the system time neither stretches nor shortens a running wait.
typedef std::chrono::steady_clock Clock;

// The status line is all we read; an answer is cut off here.
constexpr size_t kMaxStatusLine = 512;

// Milliseconds left until the deadline, at least 0.
int Remaining(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The floor of 0 matters to poll, which takes a negative timeout as "wait for ever"; 0 makes
    // it look once and return.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the descriptor is ready, and gives false at the deadline or when poll fails. A
// signal only restarts the wait, and the time left is worked out anew, so repeated signals can't
// push the deadline back.
bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd entry = {fd, events, 0};
        const int ready = poll(&entry, 1, Remaining(deadline));
        // poll reports a hang-up or an error even when not asked to. Both count as ready, so that
        // the caller's next socket call runs into the actual error.
        if (ready > 0)
            return (entry.revents & (events | POLLHUP | POLLERR)) != 0;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

// A connected socket to the host, or -1.
int Connect(const std::string& host, int32_t port, Clock::time_point deadline)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    // Either address family will do; the loop below tries the results in the order the resolver
    // gave them.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return -1;
    int connected = -1;
    for (addrinfo* at = found; at && connected < 0 && Remaining(deadline) > 0; at = at->ai_next) {
        // Non-blocking, so that connect returns at once with EINPROGRESS and the waiting is done
        // in WaitFor, under the deadline.
        const int fd = socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0)
            continue;
        bool ok = connect(fd, at->ai_addr, at->ai_addrlen) == 0;
        // Becoming writable only says that the attempt has ended; SO_ERROR says whether it
        // succeeded.
        if (!ok && errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
            int error = 0;
            socklen_t length = sizeof(error);
            ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        if (ok)
            connected = fd;
        else
            close(fd);
    }
    freeaddrinfo(found);
    return connected;
}

// The status of an "HTTP/x.y NNN ..." line, or 0.
int32_t ParseStatus(const std::string& line)
{
    if (line.compare(0, 5, "HTTP/") != 0)
        return 0;
    const size_t space = line.find(' ');
    // Three characters must follow the space. In "HTTP/1.0 200" the space is at 8 and 8 + 4 equals
    // the length 12, which passes; "HTTP/1.0 20" has length 11 and gives 0.
    if (space == std::string::npos || space + 4 > line.size())
        return 0;
    int32_t status = 0;
    for (size_t k = space + 1; k < space + 4; ++k) {
        if (!std::isdigit(static_cast<unsigned char>(line[k])))
            return 0;
        status = status * 10 + (line[k] - '0');
    }
    // Three digits below 100, such as "099", count as unreadable, so a result other than 0 lies
    // between 100 and 999.
    return status >= 100 ? status : 0;
}

}  // namespace

struct WebAddressProbe::Impl {
    std::atomic<int> state{kPending};
    std::atomic<int32_t> status{0};
    std::thread thread;

    // Runs on the worker thread and takes its strings by value, so it needs nothing from the
    // constructor's frame. Each way out stores a final state, after which the state no longer
    // changes.
    void Run(bool secure, std::string host, int32_t port, std::string path, int32_t timeout)
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout);
        const int fd = Connect(host, port, deadline);
        if (fd < 0) {
            QX_LOG(log::info) << "WebAddressProbe: no connection to " << host << ":" << port << "\n";
            state.store(kFailed);
            return;
        }
        // No TLS is spoken: for https the connection is the whole test and the status stays 0.
        bool ok = secure;
        if (!secure) {
            const std::string request =
                "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
            size_t sent = 0;
            // send may take only part of the request, so the loop goes on from what was sent. If
            // it ends early, the read loop is skipped, the line stays empty and the probe fails
            // with status 0.
            while (sent < request.size() && WaitFor(fd, POLLOUT, deadline)) {
                // MSG_NOSIGNAL turns a write to a closed connection into an error return instead
                // of a SIGPIPE, which would by default end the process.
                const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            std::string line;
            // The length is checked before each read, so the line can grow to 511 + 128 = 639
            // bytes before the loop stops.
            while (sent == request.size() && line.find('\n') == std::string::npos && line.size() < kMaxStatusLine &&
                   WaitFor(fd, POLLIN, deadline)) {
                char buffer[128];
                const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                line.append(buffer, static_cast<size_t>(n));
            }
            const int32_t code = ParseStatus(line);
            status.store(code);
            // Redirects are not followed but count as an answer: 301 is loaded, 404 is failed.
            ok = code > 0 && code < 400;
            if (!ok)
                QX_LOG(log::info) << "WebAddressProbe: " << host << ":" << port << path << " answered "
                                  << (code > 0 ? std::to_string(code) : std::string("nothing readable")) << "\n";
        }
        close(fd);
        // Stored after the status, so a caller that sees kLoaded or kFailed also reads the final
        // status.
        state.store(ok ? kLoaded : kFailed);
    }
};

bool WebAddressProbe::SplitAddress(const std::string& address, bool& secure, std::string& host, int32_t& port,
                                   std::string& path)
{
    size_t at = 0;
    if (address.compare(0, 7, "http://") == 0) {
        secure = false;
        at = 7;
        port = 80;
    } else if (address.compare(0, 8, "https://") == 0) {
        secure = true;
        at = 8;
        port = 443;
    } else {
        return false;
    }
    const size_t slash = address.find('/', at);
    std::string authority = address.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    path = slash == std::string::npos ? std::string("/") : address.substr(slash);
    if (authority.find('@') != std::string::npos)
        return false;
    const size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']') == std::string::npos) {
        const std::string digits = authority.substr(colon + 1);
        // At most five digits keep atoi far from overflow; 99999 still gets through here and is
        // refused by the range check below.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::atoi(digits.c_str());
        authority.resize(colon);
    }
    if (authority.empty() || port < 1 || port > 65535)
        return false;
    // The cast to unsigned lets bytes from 0x80 up pass; as signed chars they would be negative
    // and be refused as controls.
    for (char c : authority + path) {
        // No spaces or controls reach the request line.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return false;
    }
    host = authority;
    return true;
}

WebAddressProbe::WebAddressProbe(const std::string& address, int32_t timeoutMilliseconds) : m_Impl(new Impl)
{
    bool secure = false;
    std::string host, path;
    int32_t port = 0;
    if (!SplitAddress(address, secure, host, port, path)) {
        QX_LOG(log::warn) << "WebAddressProbe: refusing the address \"" << address.substr(0, 80)
                          << "\" (an http or https address with a host)\n";
        // The probe is finished at once and no thread exists, which is why the destructor asks
        // joinable first.
        m_Impl->state.store(kFailed);
        return;
    }
    const int32_t timeout = timeoutMilliseconds > 0 ? timeoutMilliseconds : kTimeoutMilliseconds;
    // The thread works on a bare pointer to the Impl, which stays valid because the destructor
    // joins before m_Impl is released.
    Impl* impl = m_Impl.get();
    m_Impl->thread = std::thread([impl, secure, host, port, path, timeout] { impl->Run(secure, host, port, path, timeout); });
}

WebAddressProbe::~WebAddressProbe()
{
    if (m_Impl->thread.joinable())
        m_Impl->thread.join();
}

WebAddressProbe::State WebAddressProbe::GetState() const
{
    return static_cast<State>(m_Impl->state.load());
}

// Stays 0 until an http status line has been parsed, and for good when none could be read or the
// address is https.
int32_t WebAddressProbe::GetStatus() const
{
    return m_Impl->status.load();
}

}  // namespace qx
