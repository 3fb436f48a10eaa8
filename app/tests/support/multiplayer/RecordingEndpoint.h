#pragma once
// A carrier that keeps every datagram sent through it and hands datagrams
// to its receiver when a test says so: the seam at which a backend's
// traffic is read back byte by byte. Each datagram is decoded here from
// the header's byte layout (flags at 0, type at 4, sequence at 8, the stamp
// at 16, little-endian), apart from the packet's own reader. Header-only;
// one thread.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "multiplayer/DatagramEndpoint.h"

namespace mptest {

struct SentDatagram {
    std::string to;
    std::vector<uint8_t> bytes;

    uint8_t Flags() const { return bytes.size() > 0 ? bytes[0] : 0; }
    int32_t Type() const { return static_cast<int32_t>(Read(4, 4)); }
    uint32_t Sequence() const { return static_cast<uint32_t>(Read(8, 4)); }
    uint64_t TimeStamp() const { return Read(16, 8); }
    std::vector<uint8_t> Payload() const
    {
        return bytes.size() > 24 ? std::vector<uint8_t>(bytes.begin() + 24, bytes.end()) : std::vector<uint8_t>();
    }
    uint64_t Read(size_t at, size_t count) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < count && at + i < bytes.size(); ++i)
            value |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
        return value;
    }
};

class RecordingEndpoint : public multiplayer::DatagramEndpoint {
public:
    int SendDatagram(const uint8_t* data, size_t size, const std::string& to) override
    {
        m_Sent.push_back(SentDatagram{to, std::vector<uint8_t>(data, data + size)});
        return m_Result;
    }
    void SetReceiveHandler(ReceiveHandler handler) override { m_Handler = std::move(handler); }

    // A datagram arrives from `from`.
    void Deliver(const std::vector<uint8_t>& bytes, const std::string& from)
    {
        if (m_Handler)
            m_Handler(bytes.data(), bytes.size(), from);
    }
    bool HasHandler() const { return static_cast<bool>(m_Handler); }

    std::vector<SentDatagram>& Sent() { return m_Sent; }
    // The sent datagrams of one type.
    std::vector<SentDatagram> OfType(int32_t type) const
    {
        std::vector<SentDatagram> out;
        for (const SentDatagram& d : m_Sent) {
            if (d.Type() == type)
                out.push_back(d);
        }
        return out;
    }
    // What the next sends report (0, or an error number).
    void SetResult(int result) { m_Result = result; }

private:
    std::vector<SentDatagram> m_Sent;
    ReceiveHandler m_Handler;
    int m_Result = 0;
};

}  // namespace mptest
