#pragma once
// A UDP port that is free now on the loopback, for a test's own discovery
// port, so that parallel tests never meet.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace wifitest {

inline int FreeUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t size = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    close(fd);
    return ntohs(a.sin_port);
}

// The loopback's broadcast address, where the discovery port hears.
constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFFu;

// One datagram from a throw-away socket on 127.0.0.1 to the address
// (127.0.0.1 unless given) and port; the sending port, or -1.
inline int SendFromNewPort(int port, const std::vector<uint8_t>& bytes, uint32_t address = INADDR_LOOPBACK)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    sockaddr_in from = {};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from));
    socklen_t size = sizeof(from);
    getsockname(fd, reinterpret_cast<sockaddr*>(&from), &size);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(address);
    const ssize_t sent = sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    close(fd);
    return sent < 0 ? -1 : ntohs(from.sin_port);
}

}  // namespace wifitest
