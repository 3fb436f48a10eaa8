#pragma once
// The two-player race records built byte by byte from their tables, apart
// from the game's own writers:
//   race update (16 bytes): 0 float escape-timer seconds, 4 byte escape
//     timer running, 8 float race-timer seconds, 12 byte racer outside the
//     escape distance, 13 byte final countdown, the rest zero;
//   host result (16 bytes): four int32, host result type, host rating,
//     client result type, client rating;
//   race state (20 bytes, the host's packet 1002): int32 race clock, then a
//     race update;
// every value little-endian.
//
//   RaceUpdateBytes().Escape(12.5f, true).Race(40.0f).Bytes()

#include <cstdint>
#include <cstring>
#include <vector>

namespace mptest {

class RecordBytes {
public:
    explicit RecordBytes(size_t size) : m_Bytes(size, 0) {}

    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

protected:
    void PutU32(size_t offset, uint32_t value)
    {
        for (size_t i = 0; i < 4; ++i)
            m_Bytes[offset + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFFu);
    }
    void PutF32(size_t offset, float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        PutU32(offset, bits);
    }

    std::vector<uint8_t> m_Bytes;
};

class RaceUpdateBytes : public RecordBytes {
public:
    RaceUpdateBytes() : RecordBytes(16) {}
    RaceUpdateBytes& Escape(float seconds, bool running)
    {
        PutF32(0, seconds);
        m_Bytes[4] = running ? 1 : 0;
        return *this;
    }
    RaceUpdateBytes& Race(float seconds)
    {
        PutF32(8, seconds);
        return *this;
    }
    RaceUpdateBytes& Outside(bool outside)
    {
        m_Bytes[12] = outside ? 1 : 0;
        return *this;
    }
    RaceUpdateBytes& FinalCountdown(bool on)
    {
        m_Bytes[13] = on ? 1 : 0;
        return *this;
    }
    // Any byte (a flag of another value than 1, padding that is not zero).
    RaceUpdateBytes& Byte(size_t offset, uint8_t value)
    {
        m_Bytes[offset] = value;
        return *this;
    }
};

class HostResultBytes : public RecordBytes {
public:
    HostResultBytes() : RecordBytes(16) {}
    HostResultBytes& Host(int32_t type, int32_t rating)
    {
        PutU32(0, static_cast<uint32_t>(type));
        PutU32(4, static_cast<uint32_t>(rating));
        return *this;
    }
    HostResultBytes& Client(int32_t type, int32_t rating)
    {
        PutU32(8, static_cast<uint32_t>(type));
        PutU32(12, static_cast<uint32_t>(rating));
        return *this;
    }
};

class RaceStateBytes : public RecordBytes {
public:
    RaceStateBytes(int32_t raceClock, const RaceUpdateBytes& update) : RecordBytes(20)
    {
        PutU32(0, static_cast<uint32_t>(raceClock));
        std::memcpy(m_Bytes.data() + 4, update.Bytes().data(), 16);
    }
};

}  // namespace mptest
