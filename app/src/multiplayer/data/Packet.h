#pragma once
// The local-multiplayer datagram: a fixed 24-byte header and the game's
// payload. Header, little-endian:
//
//   0   flags (byte), then three zero bytes
//   4   packet type (int32; game packets from 1001)
//   8   sequence number (uint32)
//   12  magic bytes AF EC AF EC
//   16  sender's time stamp (uint64)
//
// Any thread; a packet is plain data once built or parsed.

#include <cstddef>
#include <cstdint>

#include "qx/OrvoSTL.h"

namespace multiplayer {

typedef uint32_t PeerID;

namespace data {

class Packet {
public:
    static constexpr size_t kHeaderSize = 24;
    static constexpr uint8_t kMagic[4] = {0xAF, 0xEC, 0xAF, 0xEC};

    Packet() = default;
    Packet(uint8_t flags, int32_t type, uint32_t sequence, uint64_t timeStamp, const uint8_t* payload, size_t size);

    // Header and payload as they go on the wire.
    orvostl::vector<uint8_t> ToBytes() const;
    // False, with a log line, for fewer bytes than a header or a wrong
    // magic; the packet is then left as it was.
    bool Parse(const uint8_t* bytes, size_t size);

    uint8_t GetFlags() const { return m_Flags; }
    int32_t GetType() const { return m_Type; }
    uint32_t GetSequence() const { return m_Sequence; }
    uint64_t GetTimeStamp() const { return m_TimeStamp; }
    const uint8_t* GetPayload() const { return m_Payload.data(); }
    size_t GetPayloadLength() const { return m_Payload.size(); }

private:
    uint8_t m_Flags = 0;
    int32_t m_Type = 0;
    uint32_t m_Sequence = 0;
    uint64_t m_TimeStamp = 0;
    orvostl::vector<uint8_t> m_Payload;
};

}  // namespace data
}  // namespace multiplayer
