#pragma once
// One bound IPv4 UDP socket and its receive thread: the carrier under the
// Wi-Fi backend's socket and the local service discovery. The thread reads
// each datagram whole (at most kMaxDatagram bytes; longer ones are dropped
// with a log line) and posts it, with its sender, to the main thread
// through the poster it was given (the host's qx::MainThreadQueue::Post),
// where the handler gets it. Close wakes the thread, joins it and forgets
// whatever it posted and the main thread has not run yet: the handler is
// never called after Close, nor after destruction.
//
// The receive thread never waits on the main thread: at most kMaxPending
// datagrams wait in the queue, further ones are dropped (a flood cannot
// grow the queue without bound). Every wait of the thread is bounded
// (kPollMilliseconds), so a lost wake-up still ends it.
//
// Main thread: Open, Close, SendTo and the handler. The receive thread
// touches only the descriptors and the stop flag.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "multiplayer/wifi/SocketAddress.h"

namespace multiplayer {
namespace wifi {

// Hands work to the main thread; false when it will not run.
typedef boost::function<bool(const boost::function<void()>&)> MainThreadPoster;

class UdpPort {
public:
    static constexpr size_t kMaxDatagram = 2048;
    static constexpr int kMaxPending = 1024;
    static constexpr int kPollMilliseconds = 250;

    typedef boost::function<void(const uint8_t* data, size_t size, const SocketAddress& from)> Handler;

    struct Options {
        // The local address bound to, host order: the address of the
        // interface the session plays on (or its broadcast address, for a
        // port that hears broadcasts only); 0, every local address.
        uint32_t address = 0;
        uint16_t port = 0;         // 0: the system chooses
        bool reuseAddress = true;  // SO_REUSEADDR, so several ports may share a discovery port
        bool broadcast = false;    // SO_BROADCAST, for sending to a broadcast address
    };

    UdpPort();
    ~UdpPort();
    UdpPort(const UdpPort&) = delete;
    UdpPort& operator=(const UdpPort&) = delete;

    // Binds to the options' address and port and starts the receive
    // thread. False, with a log line, when the socket cannot be made or
    // bound or the thread cannot start (the port then stays closed), or
    // when poster or handler is empty. Nothing when already open (true).
    bool Open(const Options& options, const MainThreadPoster& poster, const Handler& handler);
    void Close();
    bool IsOpen() const { return m_Descriptor >= 0; }
    // The bound port (host order), 0 while closed.
    uint16_t GetPort() const { return m_Port; }
    // The address and port the socket is bound to, as the system reads
    // them back; the any-address while closed.
    const SocketAddress& GetBoundAddress() const { return m_Bound; }
    // One datagram: 0, or the system's error number (EBADF while closed,
    // EMSGSIZE for more than kMaxDatagram bytes).
    int SendTo(const SocketAddress& to, const uint8_t* data, size_t size);

private:
    struct Shared;
    class ReceiveThread;

    int m_Descriptor = -1;
    int m_WakeRead = -1;
    int m_WakeWrite = -1;
    uint16_t m_Port = 0;
    SocketAddress m_Bound;
    boost::shared_ptr<Shared> m_Shared;
    std::unique_ptr<ReceiveThread> m_Thread;
};

}  // namespace wifi
}  // namespace multiplayer
