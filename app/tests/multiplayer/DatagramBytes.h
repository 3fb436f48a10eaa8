#pragma once
// Local-multiplayer datagrams written byte by byte from the header table,
// apart from the packet's own writer: flags, three zero bytes, the packet
// type, the sequence number, the magic AF EC AF EC, the sender's 64-bit
// time stamp, then the payload; every value little-endian. Header-only.
//
//   DatagramBytes(1002).Sequence(4).Payload(RaceStateBytes(...).Bytes()).Bytes()

#include <cstdint>
#include <vector>

namespace mptest {

class DatagramBytes {
public:
    explicit DatagramBytes(uint32_t type) : m_Type(type) {}

    DatagramBytes& Flags(uint8_t flags)
    {
        m_Flags = flags;
        return *this;
    }
    DatagramBytes& Sequence(uint32_t sequence)
    {
        m_Sequence = sequence;
        return *this;
    }
    DatagramBytes& TimeStamp(uint64_t stamp)
    {
        m_Stamp = stamp;
        return *this;
    }
    DatagramBytes& Payload(const std::vector<uint8_t>& payload)
    {
        m_Payload = payload;
        return *this;
    }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes = {m_Flags, 0, 0, 0};
        Put(bytes, m_Type, 4);
        Put(bytes, m_Sequence, 4);
        for (uint8_t b : {0xAF, 0xEC, 0xAF, 0xEC})
            bytes.push_back(b);
        Put(bytes, m_Stamp, 8);
        bytes.insert(bytes.end(), m_Payload.begin(), m_Payload.end());
        return bytes;
    }

private:
    static void Put(std::vector<uint8_t>& out, uint64_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    uint8_t m_Flags = 0;
    uint32_t m_Type;
    uint32_t m_Sequence = 0;
    uint64_t m_Stamp = 0;
    std::vector<uint8_t> m_Payload;
};

}  // namespace mptest
