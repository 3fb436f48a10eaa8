/*
 * Builds, copies and serialises datagrams around one inline buffer. The constructors and the
 * assignment set the header first and then pass the payload to InternalSetPayload, which enforces
 * the size limit. Parse checks the raw bytes before it replaces the packet, and Pack writes the
 * header and the used payload bytes.
 */
#include "multiplayer/data/Packet.h"

#include <cstring>

#include "qx/log/Guard.h"

namespace multiplayer {
namespace data {

namespace {

qx::log::LogBuffer g_PacketWarn("Multiplayer/Packet/warn", &qx::log::warn, true, false);

}  // namespace

Packet::Packet(const uint8_t* bytes, size_t size)
{
    QX_FAIL_COND(!bytes || size < kHeaderSize, g_PacketWarn, size << " bytes, no whole header");
    std::memcpy(&m_Header, bytes, kHeaderSize);
    const size_t rest = size - kHeaderSize;
    // The header is already copied here, so it survives an oversized payload: 1023 bytes keep all
    // 999 of payload, 1024 keep the header alone.
    QX_FAIL_COND(rest > kMaxPayloadSize, g_PacketWarn, size << " bytes: the payload is dropped");
    InternalSetPayload(bytes + kHeaderSize, rest);
}

Packet::Packet(const Header& header) : m_Header(header)
{
    m_Header.flags |= Header::kHeaderOnly;
}

Packet::Packet(const Header& header, uint32_t size, const uint8_t* payload) : m_Header(header)
{
    // A null payload passes without a log line whatever the size says, and the packet then has
    // none.
    QX_FAIL_COND(payload && size > kMaxPayloadSize, g_PacketWarn, size << " payload bytes: sent without them");
    InternalSetPayload(payload, size);
}

Packet::Packet(uint8_t flags, int32_t type, uint32_t sequence, uint64_t timeStamp, const uint8_t* payload,
               size_t size)
{
    m_Header.flags = flags;
    m_Header.type = type;
    m_Header.sequence = sequence;
    m_Header.timestamp = timeStamp;
    QX_FAIL_COND(payload && size > kMaxPayloadSize, g_PacketWarn, size << " payload bytes: sent without them");
    InternalSetPayload(payload, size);
}

Packet::Packet(const Packet& other) : m_Header(other.m_Header)
{
    // Copies just the used bytes; the rest of the buffer is never initialised.
    InternalSetPayload(other.m_Payload, other.m_PayloadSize);
}

Packet& Packet::operator=(const Packet& other)
{
    if (this != &other) {
        m_Header = other.m_Header;
        InternalSetPayload(other.m_Payload, other.m_PayloadSize);
    }
    return *this;
}

Packet::~Packet() {}

void Packet::InternalSetPayload(const uint8_t* payload, size_t size)
{
    // Reset first, so that a refused payload leaves the packet empty instead of keeping the
    // previous one.
    m_PayloadSize = 0;
    if (!payload || size == 0 || size > kMaxPayloadSize)
        return;
    std::memmove(m_Payload, payload, size);
    m_PayloadSize = static_cast<uint32_t>(size);
}

orvostl::vector<uint8_t> Packet::Pack() const
{
    orvostl::vector<uint8_t> out(kHeaderSize + m_PayloadSize);
    std::memcpy(out.data(), &m_Header, kHeaderSize);
    // The padding goes out as zero whatever a received header held.
    out[1] = out[2] = out[3] = 0;
    if (m_PayloadSize)
        std::memcpy(out.data() + kHeaderSize, m_Payload, m_PayloadSize);
    return out;
}

bool Packet::Parse(const uint8_t* bytes, size_t size)
{
    QX_FAIL_COND_V(!bytes || size < kHeaderSize, g_PacketWarn, false, size << " bytes");
    // Offset 12 is where the magic lies in the header; testing it before the assignment leaves the
    // packet untouched on failure.
    QX_FAIL_COND_V(std::memcmp(bytes + 12, kMagic, sizeof(kMagic)) != 0, g_PacketWarn, false, "bad magic");
    *this = Packet(bytes, size);
    return true;
}

}  // namespace data
}  // namespace multiplayer
