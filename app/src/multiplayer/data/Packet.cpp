#include "multiplayer/data/Packet.h"

#include <cstring>

#include "qx/log/Guard.h"

namespace multiplayer {
namespace data {

namespace {

qx::log::LogBuffer g_PacketWarn("Multiplayer/Packet/warn", &qx::log::warn, true, false);

void PutLE(orvostl::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t GetLE(const uint8_t* in, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(in[i]) << (8 * i);
    return value;
}

}  // namespace

Packet::Packet(uint8_t flags, int32_t type, uint32_t sequence, uint64_t timeStamp, const uint8_t* payload,
               size_t size)
    : m_Flags(flags), m_Type(type), m_Sequence(sequence), m_TimeStamp(timeStamp)
{
    if (payload && size > 0)
        m_Payload.assign(payload, payload + size);
}

orvostl::vector<uint8_t> Packet::ToBytes() const
{
    orvostl::vector<uint8_t> out;
    out.reserve(kHeaderSize + m_Payload.size());
    PutLE(out, m_Flags, 4);
    PutLE(out, static_cast<uint32_t>(m_Type), 4);
    PutLE(out, m_Sequence, 4);
    out.insert(out.end(), kMagic, kMagic + 4);
    PutLE(out, m_TimeStamp, 8);
    out.insert(out.end(), m_Payload.begin(), m_Payload.end());
    return out;
}

bool Packet::Parse(const uint8_t* bytes, size_t size)
{
    QX_FAIL_COND_V(!bytes || size < kHeaderSize, g_PacketWarn, false, size << " bytes");
    QX_FAIL_COND_V(std::memcmp(bytes + 12, kMagic, sizeof(kMagic)) != 0, g_PacketWarn, false, "bad magic");
    m_Flags = bytes[0];
    m_Type = static_cast<int32_t>(GetLE(bytes + 4, 4));
    m_Sequence = static_cast<uint32_t>(GetLE(bytes + 8, 4));
    m_TimeStamp = GetLE(bytes + 16, 8);
    m_Payload.assign(bytes + kHeaderSize, bytes + size);
    return true;
}

}  // namespace data
}  // namespace multiplayer
