/*
 * Resolves a named interface to its IPv4 address once, at construction, and later binds a UdpPort
 * to that address with a port the system picks. Received datagrams come up from the UdpPort
 * through the lambda given in Open to InternalReceive, which passes them on with the sender as
 * text; sends go straight down to UdpPort::SendTo. The stored local address keeps port 0, and
 * GetLocalAddress fills in the port that the UdpPort holds at that moment.
 */
#include "multiplayer/wifi/Socket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>

#include "multiplayer/wifi/WifiLog.h"
#include "qx/LocalNetworkSettings.h"

namespace multiplayer {
namespace wifi {

Socket::Socket(const std::string& interfaceName) : m_InterfaceName(interfaceName)
{
    // The lookup's result is not needed here: FindInterfaceAddress leaves its output alone when
    // nothing matches, so the address stays 0, which is what Open tests for.
    m_LocalAddress = SocketAddress();
    FindInterfaceAddress(m_InterfaceName, m_LocalAddress, nullptr);
    m_LocalAddress.port = 0;
}

Socket::Socket() : Socket(qx::LocalNetworkSettings::GetInterface()) {}

Socket::~Socket()
{
    Close();
}

bool Socket::Open(const MainThreadPoster& poster)
{
    if (IsOpen())
        return true;
    // Only the interface the player chose carries the session: a socket on
    // every address would let another network reach a loopback game.
    if (m_LocalAddress.address == 0) {
        QX_LOG(g_LogWarn) << "Socket: the interface \"" << m_InterfaceName
                          << "\" has no IPv4 address; no session socket\n";
        return false;
    }
    UdpPort::Options options;
    options.address = m_LocalAddress.address;
    options.port = 0;
    options.reuseAddress = true;
    // The lambda holds a bare this. UdpPort::Close drops the handler, and the destructor calls
    // Close, so a datagram still queued then does not reach a destroyed Socket.
    return m_Port.Open(options, poster,
                       [this](const uint8_t* data, size_t size, const SocketAddress& from) {
                           InternalReceive(data, size, from);
                       });
}

void Socket::Close()
{
    m_Port.Close();
}

SocketAddress Socket::GetLocalAddress() const
{
    SocketAddress address = m_LocalAddress;
    address.port = m_Port.GetPort();
    return address;
}

int Socket::SendData(const SocketAddress& to, const data::Packet& packet)
{
    const orvostl::vector<uint8_t> bytes = packet.Pack();
    return m_Port.SendTo(to, bytes.data(), bytes.size());
}

int Socket::SendDatagram(const uint8_t* data, size_t size, const std::string& to)
{
    SocketAddress address;
    if (!ParseAddressText(to, address)) {
        QX_LOG(g_LogWarn) << "Socket: no datagram to \"" << to << "\" (not a.b.c.d:port)\n";
        return EDESTADDRREQ;
    }
    return m_Port.SendTo(address, data, size);
}

void Socket::SetReceiveHandler(ReceiveHandler handler)
{
    m_Handler = handler;
}

void Socket::InternalReceive(const uint8_t* data, size_t size, const SocketAddress& from)
{
    // Datagrams that arrive while no handler is set are dropped here.
    if (m_Handler)
        m_Handler(data, size, ToText(from));
}

bool Socket::FindInterfaceAddress(const std::string& interfaceName, SocketAddress& address, SocketAddress* broadcast)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        QX_LOG(g_LogWarn) << "Socket: cannot list the interfaces (" << std::strerror(errno) << ")\n";
        return false;
    }
    bool found = false;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        // getifaddrs gives one entry per address, so "lo" may appear several times with different
        // families, and ifa_addr can be null, hence its test before the family is read.
        if (!entry->ifa_name || interfaceName != entry->ifa_name || !entry->ifa_addr ||
            entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
            continue;
        const sockaddr_in* own = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        address = SocketAddress(ntohl(own->sin_addr.s_addr), 0);
        if (broadcast) {
            uint32_t mask = 0xFFFFFFFFu;
            if (entry->ifa_netmask && entry->ifa_netmask->sa_family == AF_INET)
                mask = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
            *broadcast = SocketAddress(address.address | ~mask, 0);
        }
        found = true;
    }
    freeifaddrs(list);
    return found;
}

}  // namespace wifi
}  // namespace multiplayer
