#pragma once
// The local-multiplayer datagram: the 24-byte header (Header.h) and up to
// 999 bytes of payload, in a buffer of the packet's own, so that making,
// receiving or copying one allocates nothing. On the wire a datagram is the
// header bytes followed by exactly the payload bytes: 24 to 1023 bytes.
//
// Payload rule, in every constructor: 1 to 999 bytes are kept; none, or
// 1000 or more, leave the packet with its header alone (and an empty payload
// pointer).
//
// Any thread; a packet is plain data once built or parsed. Packets waiting
// for acknowledgement or carried by events are held by boost::shared_ptr.

#include <cstddef>
#include <cstdint>

#include "multiplayer/data/Header.h"
#include "qx/OrvoSTL.h"

namespace multiplayer {
namespace data {

class Packet {
public:
    static constexpr size_t kHeaderSize = sizeof(Header);
    static constexpr size_t kBufferSize = 1000;
    static constexpr size_t kMaxPayloadSize = kBufferSize - 1;
    static constexpr size_t kMaxDatagramSize = kHeaderSize + kMaxPayloadSize;
    static constexpr uint8_t kMagic[4] = {0xAF, 0xEC, 0xAF, 0xEC};

    // Flags, type, sequence and time stamp 0, the magic, no payload.
    Packet() = default;
    // A received datagram: the first 24 bytes are the header, as they are
    // (the magic is not checked here); the rest is the payload by the rule
    // above. Fewer than 24 bytes (or none) give the default packet, with a
    // log line; nothing past the end is read.
    Packet(const uint8_t* bytes, size_t size);
    // The header with kHeaderOnly set, no payload.
    explicit Packet(const Header& header);
    // The header unchanged; the payload when bytes are given, by the rule.
    Packet(const Header& header, uint32_t size, const uint8_t* payload);
    // A header of these fields (padding and magic as written) and a payload.
    Packet(uint8_t flags, int32_t type, uint32_t sequence, uint64_t timeStamp, const uint8_t* payload,
           size_t size);
    Packet(const Packet& other);
    Packet& operator=(const Packet& other);
    virtual ~Packet();

    // The datagram: the 24 header bytes, then the payload bytes.
    orvostl::vector<uint8_t> Pack() const;
    // A received datagram checked first: false, with a log line, for fewer
    // bytes than a header or a wrong magic, and the packet stays as it was;
    // otherwise the packet becomes Packet(bytes, size).
    bool Parse(const uint8_t* bytes, size_t size);

    // Read and written in place (the sender stamps sequence and time).
    Header& GetHeader() { return m_Header; }
    const Header& GetHeader() const { return m_Header; }

    uint8_t GetFlags() const { return m_Header.flags; }
    int32_t GetType() const { return m_Header.type; }
    uint32_t GetSequence() const { return m_Header.sequence; }
    uint64_t GetTimeStamp() const { return m_Header.timestamp; }
    // Null when the payload is empty.
    const uint8_t* GetPayload() const { return m_PayloadSize ? m_Payload : nullptr; }
    size_t GetPayloadLength() const { return m_PayloadSize; }

private:
    void InternalSetPayload(const uint8_t* payload, size_t size);

    Header m_Header;
    uint32_t m_PayloadSize = 0;
    uint8_t m_Payload[kBufferSize];
};

}  // namespace data
}  // namespace multiplayer
