#pragma once
// The carriers' one interface: whatever moves a datagram between two
// devices (the Wi-Fi backend's UDP socket, the Bluetooth backend's peer
// session, a test's simulated hub) offers these two calls, so that the
// backends, the impairment shim and the tests meet at one seam.
//
// Main thread: sends are made there and received datagrams are handed over
// there, one whole datagram per call.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace multiplayer {

// One carrier of datagrams: a UDP socket, a local peer session, a simulated hub.
class DatagramEndpoint {
public:
    // `from` names the sender in the carrier's own terms: "a.b.c.d:port" over UDP, the peer id over a peer session.
    using ReceiveHandler = std::function<void(std::uint8_t const* data, std::size_t size, std::string const& from)>;
    virtual ~DatagramEndpoint() = default;
    // Puts one datagram on the carrier: 0, or the system's error number (EHOSTDOWN, EHOSTUNREACH, ...).
    virtual int SendDatagram(std::uint8_t const* data, std::size_t size, std::string const& to) = 0;
    // Each received datagram whole, one per call, on the main thread (a real carrier posts it through
    // qx::MainThreadQueue; SimNetwork calls it while it pumps).
    virtual void SetReceiveHandler(ReceiveHandler handler) = 0;
};

}  // namespace multiplayer
