/*
 * Owns a UDP socket and the thread that reads it, and moves each datagram to the main thread. The
 * thread polls the socket and a wake-up pipe, copies what it receives into a closure and posts
 * that; the closure runs on the main thread and looks at the Shared block before it calls the
 * handler. Open stores its descriptors and thread in the members only after every step has
 * succeeded, and Close stops and joins the thread before it closes them. Shared is reference
 * counted because queued closures can outlive both the thread and the port.
 */
#include "multiplayer/wifi/UdpPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "multiplayer/wifi/WifiLog.h"
#include "qx/IThread.h"

namespace multiplayer {
namespace wifi {

// What the posted work shares with the port: the main thread's open mark
// and handler, and the count of datagrams posted and not yet run.
struct UdpPort::Shared {
    bool open = true;  // main thread only
    Handler handler;   // main thread only
    // Raised on the receive thread and lowered on the main thread as each closure runs, hence
    // atomic.
    std::atomic<int> pending{0};
    std::atomic<bool> stop{false};
    // Stays set once the first drop is logged, so a full queue gives one line between an Open and
    // its Close.
    std::atomic<bool> warnedFull{false};
};

// Borrows its two descriptors: UdpPort closes them, and only after joining the thread or when it
// failed to start.
class UdpPort::ReceiveThread : public qx::IThread {
public:
    ReceiveThread(int descriptor, int wake, const MainThreadPoster& poster, const boost::shared_ptr<Shared>& shared)
        : m_Descriptor(descriptor), m_Wake(wake), m_Poster(poster), m_Shared(shared)
    {
    }

    void Run() override
    {
        qx::IThread::SetName("qx-udp-receive");
        std::vector<uint8_t> buffer(kMaxDatagram + 1);
        while (!m_Shared->stop.load()) {
            pollfd fds[2] = {{m_Descriptor, POLLIN, 0}, {m_Wake, POLLIN, 0}};
            const int ready = poll(fds, 2, kPollMilliseconds);
            if (ready < 0 && errno != EINTR) {
                QX_LOG(g_LogWarn) << "UdpPort: poll failed (" << std::strerror(errno) << ")\n";
                return;
            }
            // A timeout or an interrupted wait goes back to the stop test. The wake-up byte is
            // never read from the pipe, as the stop flag set before it ends the loop.
            if (ready <= 0 || m_Shared->stop.load())
                continue;
            if (!(fds[0].revents & POLLIN))
                continue;
            // A bounded batch a wake-up, so a flood cannot keep the stop
            // flag from being looked at.
            for (int batch = 0; batch < 64; ++batch) {
                sockaddr_in from;
                socklen_t fromSize = sizeof(from);
                std::memset(&from, 0, sizeof(from));
                // MSG_TRUNC makes the call return the datagram's real length even when the buffer
                // cut it, so one of 3000 bytes gives 3000 and is dropped instead of being
                // delivered short. MSG_DONTWAIT makes an empty socket an error, which ends the
                // batch.
                const ssize_t got = recvfrom(m_Descriptor, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                                             reinterpret_cast<sockaddr*>(&from), &fromSize);
                if (got < 0)
                    break;
                if (static_cast<size_t>(got) > kMaxDatagram) {
                    QX_LOG(g_LogWarn) << "UdpPort: dropped a datagram of " << got << " bytes (at most "
                                      << kMaxDatagram << ")\n";
                    continue;
                }
                if (from.sin_family != AF_INET)
                    continue;
                InternalPost(buffer.data(), static_cast<size_t>(got),
                             SocketAddress(ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)));
            }
        }
    }

private:
    void InternalPost(const uint8_t* data, size_t size, const SocketAddress& sender)
    {
        // Only the receive thread raises the count, so testing first and incrementing later cannot
        // overshoot kMaxPending; the main thread can only lower it in between.
        if (m_Shared->pending.load() >= kMaxPending) {
            if (!m_Shared->warnedFull.exchange(true))
                QX_LOG(g_LogWarn) << "UdpPort: " << kMaxPending
                                  << " datagrams wait for the main thread; dropping further ones\n";
            return;
        }
        // The closure captures this copy and not the thread object, which Close deletes while
        // closures may still be queued.
        boost::shared_ptr<Shared> shared = m_Shared;
        // The bytes are copied because the next recvfrom reuses the buffer.
        boost::shared_ptr<std::vector<uint8_t>> bytes = boost::make_shared<std::vector<uint8_t>>(data, data + size);
        // Counted before posting: the main thread may run the closure before m_Poster returns, and
        // counting afterwards would let the number fall below zero.
        ++shared->pending;
        const bool posted = m_Poster([shared, bytes, sender] {
            --shared->pending;
            if (!shared->open || !shared->handler)
                return;
            // A copy: the handler may close the port, which clears it.
            const Handler handler = shared->handler;
            handler(bytes->data(), bytes->size(), sender);
        });
        // A refused closure does not run, so its count is taken back here.
        if (!posted)
            --shared->pending;
    }

    int m_Descriptor;
    int m_Wake;
    MainThreadPoster m_Poster;
    boost::shared_ptr<Shared> m_Shared;
};

UdpPort::UdpPort() {}

UdpPort::~UdpPort()
{
    Close();
}

bool UdpPort::Open(const Options& options, const MainThreadPoster& poster, const Handler& handler)
{
    if (IsOpen())
        return true;
    if (!poster || !handler) {
        QX_LOG(g_LogWarn) << "UdpPort: opening without a poster or a handler refused\n";
        return false;
    }
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (descriptor < 0) {
        QX_LOG(g_LogWarn) << "UdpPort: no socket (" << std::strerror(errno) << ")\n";
        return false;
    }
    const int on = 1;
    if (options.reuseAddress)
        setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    // A failure here is only logged and the port still opens, while a failed bind below ends the
    // Open.
    if (options.broadcast && setsockopt(descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0)
        QX_LOG(g_LogWarn) << "UdpPort: no broadcast (" << std::strerror(errno) << ")\n";
    sockaddr_in bind_address;
    std::memset(&bind_address, 0, sizeof(bind_address));
    bind_address.sin_family = AF_INET;
    bind_address.sin_port = htons(options.port);
    bind_address.sin_addr.s_addr = htonl(options.address);
    if (bind(descriptor, reinterpret_cast<sockaddr*>(&bind_address), sizeof(bind_address)) != 0) {
        QX_LOG(g_LogWarn) << "UdpPort: cannot bind " << ToText(SocketAddress(options.address, options.port)) << " ("
                          << std::strerror(errno) << ")\n";
        close(descriptor);
        return false;
    }
    sockaddr_in bound;
    socklen_t boundSize = sizeof(bound);
    std::memset(&bound, 0, sizeof(bound));
    // With port 0 requested, the number the system chose is known only by reading it back after
    // the bind.
    getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound), &boundSize);
    int wake[2] = {-1, -1};
    // The non-blocking write end keeps Close from hanging the main thread on a full pipe.
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        QX_LOG(g_LogWarn) << "UdpPort: no wake-up pipe (" << std::strerror(errno) << ")\n";
        close(descriptor);
        return false;
    }
    boost::shared_ptr<Shared> shared = boost::make_shared<Shared>();
    shared->handler = handler;
    std::unique_ptr<ReceiveThread> thread(new ReceiveThread(descriptor, wake[0], poster, shared));
    if (!thread->Start()) {
        QX_LOG(g_LogWarn) << "UdpPort: the receive thread did not start\n";
        close(descriptor);
        close(wake[0]);
        close(wake[1]);
        return false;
    }
    // IsOpen looks at m_Descriptor, so the port counts as open only from here; the failure paths
    // above close their local descriptors themselves.
    m_Descriptor = descriptor;
    m_WakeRead = wake[0];
    m_WakeWrite = wake[1];
    m_Port = ntohs(bound.sin_port);
    m_Bound = SocketAddress(ntohl(bound.sin_addr.s_addr), m_Port);
    m_Shared = shared;
    m_Thread = std::move(thread);
    return true;
}

void UdpPort::Close()
{
    if (!IsOpen())
        return;
    // Closures run on this same thread, so none can slip in between these lines; those still
    // queued find the mark false and do nothing. Clearing the handler also releases what it
    // captured without waiting for the last closure to go.
    m_Shared->open = false;
    m_Shared->handler.clear();
    m_Shared->stop.store(true);
    const char byte = 1;
    if (write(m_WakeWrite, &byte, 1) < 0) {
        // The pipe is full or gone: the thread sees the flag at its next
        // bounded wait.
    }
    // The join must come before the descriptors are closed, or the system could give their numbers
    // to other files while the thread still polls them.
    m_Thread->Join();
    m_Thread.reset();
    close(m_Descriptor);
    close(m_WakeRead);
    close(m_WakeWrite);
    // With the descriptor at -1 a second Close returns at once, so the destructor can call it
    // again.
    m_Descriptor = m_WakeRead = m_WakeWrite = -1;
    m_Port = 0;
    m_Bound = SocketAddress();
    m_Shared.reset();
}

int UdpPort::SendTo(const SocketAddress& to, const uint8_t* data, size_t size)
{
    if (!IsOpen())
        return EBADF;
    if (size > kMaxDatagram)
        return EMSGSIZE;
    sockaddr_in target;
    std::memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    target.sin_port = htons(to.port);
    target.sin_addr.s_addr = htonl(to.address);
    // With MSG_DONTWAIT a full send buffer comes back as an error number and does not stall the
    // main thread.
    const ssize_t sent =
        sendto(m_Descriptor, data, size, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&target),
               sizeof(target));
    // An errno of 0 would read as success to the caller, so EIO stands in for it.
    if (sent < 0)
        return errno ? errno : EIO;
    return 0;
}

}  // namespace wifi
}  // namespace multiplayer
