#pragma once
// The Wi-Fi backend's one UDP endpoint: an IPv4 datagram socket bound to a
// port the system chooses, on the address of the interface the session
// plays on (127.0.0.1 on "lo"; nothing sent to another of the machine's
// addresses reaches it), whose datagrams reach
// the main thread one whole datagram a call (UdpPort). It also finds the
// address of the interface the session plays on (the machine setting
// net_interface, "lo" unless set), which the backend advertises as the
// host address of its details.
//
// As a carrier it names the other end by "a.b.c.d:port" both ways.
//
// Main thread only (the receive thread is UdpPort's).

#include <cstddef>
#include <cstdint>
#include <string>

#include "multiplayer/DatagramEndpoint.h"
#include "multiplayer/data/Packet.h"
#include "multiplayer/wifi/SocketAddress.h"
#include "multiplayer/wifi/UdpPort.h"

namespace multiplayer {
namespace wifi {

class Socket : public DatagramEndpoint {
public:
    // The local address is the first IPv4 address of the named interface,
    // or the any-address (port 0) when it has none.
    explicit Socket(const std::string& interfaceName);
    // The interface of the machine setting net_interface.
    Socket();
    // Closes the socket (its receive thread must not outlive it).
    ~Socket() override;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Binds to the interface's address and starts receiving; the received
    // datagrams go to the receive handler on the main thread through the
    // poster. Nothing when already open (true). False, with a log line,
    // when the interface has no IPv4 address or the socket cannot be bound.
    bool Open(const MainThreadPoster& poster);
    void Close();
    bool IsOpen() const { return m_Port.IsOpen(); }
    // The bound port in host order; 0 before Open and after Close.
    int GetPort() const { return m_Port.GetPort(); }
    // The interface's address with the bound port (port 0 while closed).
    SocketAddress GetLocalAddress() const;
    const std::string& GetInterfaceName() const { return m_InterfaceName; }
    // The address and port the system reports the socket bound to.
    const SocketAddress& GetBoundAddress() const { return m_Port.GetBoundAddress(); }

    // The packed datagram to the address: 0 or the system's error number.
    int SendData(const SocketAddress& to, const data::Packet& packet);
    // A datagram to "a.b.c.d:port": 0, the system's error number, or
    // EDESTADDRREQ for a text that is no such address.
    int SendDatagram(const uint8_t* data, size_t size, const std::string& to) override;
    // Each received datagram with its sender's "a.b.c.d:port".
    void SetReceiveHandler(ReceiveHandler handler) override;

    // The interface's first IPv4 address and its broadcast address (the
    // address with every host bit set: 127.255.255.255 on "lo"); false
    // when the interface has no IPv4 address or is down.
    static bool FindInterfaceAddress(const std::string& interfaceName, SocketAddress& address,
                                     SocketAddress* broadcast);

private:
    void InternalReceive(const uint8_t* data, size_t size, const SocketAddress& from);

    std::string m_InterfaceName;
    SocketAddress m_LocalAddress;
    ReceiveHandler m_Handler;
    UdpPort m_Port;
};

}  // namespace wifi
}  // namespace multiplayer
