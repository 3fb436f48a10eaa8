#pragma once
// An IPv4 socket address of the Wi-Fi link, and its two outward forms: the
// peer key "a.b.c.d:port" that names a remote device in the backend's
// tables and events, and the 16-byte address record that travels inside
// the details request and answer (length 16, family 2, port in network
// order, the address in network order, 8 zero bytes; written and read field
// by field, whatever the machine's own socket structure looks like).
//
// Any thread; plain data.

#include <cstddef>
#include <cstdint>
#include <string>

#include "qx/QXString.h"

namespace multiplayer {
namespace wifi {

struct SocketAddress {
    static constexpr uint8_t kFamilyIPv4 = 2;
    static constexpr size_t kRecordSize = 16;

    uint8_t family = kFamilyIPv4;
    uint16_t port = 0;     // host byte order
    uint32_t address = 0;  // host byte order: 127.0.0.1 is 0x7F000001

    SocketAddress() = default;
    SocketAddress(uint32_t hostAddress, uint16_t hostPort) : port(hostPort), address(hostAddress) {}

    bool operator==(const SocketAddress& other) const
    {
        return family == other.family && address == other.address && port == other.port;
    }
    bool operator!=(const SocketAddress& other) const { return !(*this == other); }
    // By the address, then the port, each as the record stores it (network
    // order read as a native number), then the family.
    bool operator<(const SocketAddress& other) const;

    bool IsLoopback() const { return (address >> 24) == 127; }
};

// The same family and IPv4 address; the ports are not compared.
bool Equal(const SocketAddress& a, const SocketAddress& b);
// The peer key: "a.b.c.d:port", port in decimal.
qx::String ToString(const SocketAddress& address);
std::string ToText(const SocketAddress& address);
// A key or a "a.b.c.d:port" text back to an address: four decimal parts of
// 0 to 255 and a port of 0 to 65535, nothing else; false (out unchanged)
// for anything else.
bool ParseAddressText(const std::string& text, SocketAddress& out);
bool ParseAddressText(const qx::String& text, SocketAddress& out);

// The 16-byte record, every byte written.
void WriteAddressRecord(const SocketAddress& address, uint8_t* out);
// At least 16 bytes, length byte 16 and family 2; false (with a log line,
// out unchanged) otherwise. Bytes 8 to 15 are not looked at.
bool ReadAddressRecord(const uint8_t* bytes, size_t size, SocketAddress& out);

}  // namespace wifi
}  // namespace multiplayer
