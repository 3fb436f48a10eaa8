#pragma once
// The fixed 24-byte header that opens every local-multiplayer datagram, laid
// out in memory exactly as on the wire (little-endian, the devices' own
// order; nothing is converted):
//
//   0   flags (byte), then three zero bytes
//   4   packet type (int32): 1 to 23 the transport's own, above 1000 game data
//   8   sequence number (uint32), the sender's running number
//   12  magic 0xECAFECAF (bytes AF EC AF EC)
//   16  the sender's synchronised clock in milliseconds (uint64), or 0
//
// Any thread; plain data.

#include <cstdint>

namespace multiplayer {
namespace data {

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the datagram header is laid out for a little-endian machine"
#endif

struct Header {
    // Flag bits; other bits are zero.
    static constexpr uint8_t kHeaderOnly = 0x01;       // made from a header alone
    static constexpr uint8_t kReliable = 0x02;         // acknowledged, resent until then
    static constexpr uint8_t kDiscovery = 0x04;        // Wi-Fi details request and reply
    static constexpr uint8_t kAcknowledgement = 0x08;  // the receiver's copy sent back
    static constexpr uint8_t kNoTimestamp = 0x10;      // not stamped, not compared (ping)

    static constexpr uint32_t kMagic = 0xECAFECAFu;

    uint8_t flags = 0;
    uint8_t padding[3] = {0, 0, 0};
    int32_t type = 0;
    uint32_t sequence = 0;
    uint32_t magic = kMagic;
    uint64_t timestamp = 0;

    // Game data is every type above 1000 taken unsigned, top bit included.
    static bool IsGameType(int32_t type) { return static_cast<uint32_t>(type) > 1000u; }
};

static_assert(sizeof(Header) == 24, "the header is 24 bytes on the wire and in memory");

}  // namespace data
}  // namespace multiplayer
