#pragma once
// The lobby's packets built byte by byte from their tables, apart from the
// game's own writers (every value little-endian):
//   lobby car (140 bytes): 0 wire string of the car id (count, 32 units),
//     132 police byte, 133 three padding bytes, 136 colour 0xAARRGGBB;
//   lobby race (132 bytes): the wire string of the event id;
//   bounties (8 bytes): int32 cop points, int32 racer points.
// Header-only: the fuzz seeds share it.
//
//   LobbyCarBytes().Car(L"car_r01_racer_description").Police(false).Colour(0xFF112233).Bytes()

#include <cstdint>
#include <cstring>
#include <vector>

#include "RaceRecordBytes.h"
#include "../../multiplayer/WireStringBytes.h"

namespace mptest {

class LobbyCarBytes : public RecordBytes {
public:
    LobbyCarBytes() : RecordBytes(140) {}
    LobbyCarBytes& Car(const wchar_t* id) { return Name(WireStringBytes().Text(id)); }
    LobbyCarBytes& Name(const WireStringBytes& name)
    {
        const std::vector<uint8_t> wire = name.Bytes();
        std::memcpy(m_Bytes.data(), wire.data(), 132);
        return *this;
    }
    LobbyCarBytes& Police(bool police)
    {
        m_Bytes[132] = police ? 1 : 0;
        return *this;
    }
    LobbyCarBytes& Colour(uint32_t argb)
    {
        PutU32(136, argb);
        return *this;
    }
    LobbyCarBytes& Byte(size_t offset, uint8_t value)
    {
        m_Bytes[offset] = value;
        return *this;
    }
};

class LobbyRaceBytes : public RecordBytes {
public:
    explicit LobbyRaceBytes(const wchar_t* id) : RecordBytes(132)
    {
        const std::vector<uint8_t> wire = WireStringBytes().Text(id).Bytes();
        std::memcpy(m_Bytes.data(), wire.data(), 132);
    }
};

class LobbyBountyBytes : public RecordBytes {
public:
    LobbyBountyBytes(int32_t cop, int32_t racer) : RecordBytes(8)
    {
        PutU32(0, static_cast<uint32_t>(cop));
        PutU32(4, static_cast<uint32_t>(racer));
    }
};

}  // namespace mptest
