#pragma once
// The lobby's and the post-race choice's game packets, each read and
// written field by field, little-endian, at its exact size:
//
//   1004 lobby car, 140 bytes: 0 the car id (the 132-byte wire string,
//        length 0 without a car), 132 police byte (1 police, 0 racer),
//        133 three zero bytes, 136 the colour as 0xAARRGGBB (0 without a car)
//   1005 lobby race, 132 bytes: the event id of the host's race (wire string)
//   1006 bounties, 8 bytes: 0 cop career points, 4 racer career points
//        (both signed)
//   1007 lobby data request, no payload
//   1008 return to lobby, no payload
//
// Readers give false, with a line on "Multiplayer/Lobby/warn", and leave
// the record as it was for a payload of any other size. Lobby packets are
// taken only from the peer of the session's remote player
// (IsFromRemotePlayer). Any thread; plain data.

#include <cstddef>
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "multiplayer/data/NetworkString.h"
#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/log/LogBuffer.h"

namespace multiplayer {
class Peer;
}  // namespace multiplayer

namespace zarn {
namespace multiplayer {

struct ZARNSessionData;

extern qx::log::LogBuffer g_LobbyWarn;

constexpr int32_t kLobbyCarPacketType = 1004;
constexpr int32_t kLobbyRacePacketType = 1005;
constexpr int32_t kLobbyBountyPacketType = 1006;
constexpr int32_t kLobbyDataRequestPacketType = 1007;
constexpr int32_t kReturnToLobbyPacketType = 1008;
// Every lobby and post-race packet goes reliably.
constexpr uint8_t kLobbyPacketFlags = 0x02;

struct LobbyCarData {
    static constexpr size_t kSize = 140;
    static constexpr size_t kPoliceOffset = 132;
    static constexpr size_t kColourOffset = 136;

    ::multiplayer::data::NetworkStringStruct m_CarId;
    bool m_IsPolice = false;
    uint32_t m_Colour = 0;  // 0xAARRGGBB

    void SetCarId(const qx::String& id) { ::multiplayer::data::NetworkString::ToStruct(id, m_CarId); }
    qx::String GetCarId() const { return ::multiplayer::data::NetworkString::ToString(m_CarId); }
    qx::Color GetColour() const;

    void Write(uint8_t (&bytes)[kSize]) const;
    static bool Read(const uint8_t* bytes, size_t size, LobbyCarData& out);
};

struct LobbyRaceData {
    static constexpr size_t kSize = 132;

    ::multiplayer::data::NetworkStringStruct m_Race;

    void SetRace(const qx::String& id) { ::multiplayer::data::NetworkString::ToStruct(id, m_Race); }
    qx::String GetRace() const { return ::multiplayer::data::NetworkString::ToString(m_Race); }

    void Write(uint8_t (&bytes)[kSize]) const;
    static bool Read(const uint8_t* bytes, size_t size, LobbyRaceData& out);
};

struct LobbyBountyData {
    static constexpr size_t kSize = 8;

    int32_t m_CopBounty = 0;
    int32_t m_RacerBounty = 0;

    void Write(uint8_t (&bytes)[kSize]) const;
    static bool Read(const uint8_t* bytes, size_t size, LobbyBountyData& out);
};

// The colour a 0xAARRGGBB word packs.
qx::Color ColourFromARGB(uint32_t argb);

// Whether the sender is the session's remote player: both peers known and
// of the same key. A packet from any other address is not the lobby's.
bool IsFromRemotePlayer(const ZARNSessionData& session, const boost::shared_ptr<::multiplayer::Peer>& sender);

}  // namespace multiplayer
}  // namespace zarn
