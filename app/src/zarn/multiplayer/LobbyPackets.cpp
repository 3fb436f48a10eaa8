/*
 * Turns the lobby's records into fixed-size byte arrays and back, and decides whether a packet's
 * sender counts as the other player. Each Write and its Read work from the same offsets, so a
 * layout change has to be made in both. The two pass words and strings through shared helpers that
 * build the bytes by shifts, which makes the result independent of the device's byte order and
 * struct padding. A Read checks the size before it touches its output.
 */
#include "zarn/multiplayer/LobbyPackets.h"

#include <cstring>

#include "multiplayer/Peer.h"
#include "qx/log/Guard.h"
#include "zarn/multiplayer/ZARNSessionData.h"

namespace zarn {
namespace multiplayer {

qx::log::LogBuffer g_LobbyWarn("Multiplayer/Lobby/warn", &qx::log::warn, true, false);

namespace {

using ::multiplayer::data::NetworkStringStruct;

// Lowest byte first: 0xFF336699 is stored as 99 66 33 FF.
void PutWord(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetWord(const uint8_t* in)
{
    // Each byte is widened to unsigned before its shift; a plain int could not hold a top byte of
    // 0x80 or more shifted by 24.
    return uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}

void PutWireString(uint8_t* out, const NetworkStringStruct& text)
{
    // The length word is followed by every unit slot, used or not, so the string has the same size
    // whatever its length. At 132 bytes that is 4 + 32 * 4, with the last unit at offset 128.
    PutWord(out, text.length);
    for (uint32_t i = 0; i < NetworkStringStruct::kMaxLength; ++i)
        PutWord(out + 4 + 4 * i, text.units[i]);
}

void GetWireString(const uint8_t* in, NetworkStringStruct& text)
{
    text.length = GetWord(in);
    for (uint32_t i = 0; i < NetworkStringStruct::kMaxLength; ++i)
        text.units[i] = GetWord(in + 4 + 4 * i);
}

bool CheckSize(const uint8_t* bytes, size_t size, size_t expected, const char* what)
{
    // The null test comes first, so a missing payload is refused even where the size matches.
    QX_FAIL_COND_V(!bytes || size != expected, g_LobbyWarn, false,
                   "a " << what << " of " << size << " bytes, not " << expected);
    return true;
}

}  // namespace

qx::Color ColourFromARGB(uint32_t argb)
{
    // Each cast keeps the low 8 bits of the shifted word, so 0x80FF4020 gives red 255, green 64,
    // blue 32 and alpha 128.
    return qx::Color(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                     static_cast<uint8_t>(argb >> 24));
}

qx::Color LobbyCarData::GetColour() const
{
    return ColourFromARGB(m_Colour);
}

void LobbyCarData::Write(uint8_t (&bytes)[kSize]) const
{
    // The three bytes between the police byte and the colour are written by nothing below;
    // clearing first keeps stack leftovers out of the packet.
    std::memset(bytes, 0, kSize);
    PutWireString(bytes, m_CarId);
    bytes[kPoliceOffset] = m_IsPolice ? 1 : 0;
    PutWord(bytes + kColourOffset, m_Colour);
}

bool LobbyCarData::Read(const uint8_t* bytes, size_t size, LobbyCarData& out)
{
    if (!CheckSize(bytes, size, kSize, "lobby car"))
        return false;
    GetWireString(bytes, out.m_CarId);
    // Any non-zero byte is the police side; the padding is not read.
    out.m_IsPolice = bytes[kPoliceOffset] != 0;
    out.m_Colour = GetWord(bytes + kColourOffset);
    return true;
}

void LobbyRaceData::Write(uint8_t (&bytes)[kSize]) const
{
    // The string fills the whole array, so no clearing is needed here.
    PutWireString(bytes, m_Race);
}

bool LobbyRaceData::Read(const uint8_t* bytes, size_t size, LobbyRaceData& out)
{
    if (!CheckSize(bytes, size, kSize, "lobby race"))
        return false;
    GetWireString(bytes, out.m_Race);
    return true;
}

void LobbyBountyData::Write(uint8_t (&bytes)[kSize]) const
{
    // Signed points keep their bit pattern through the unsigned word: -1 travels as FF FF FF FF
    // and Read casts it back to -1.
    PutWord(bytes, static_cast<uint32_t>(m_CopBounty));
    PutWord(bytes + 4, static_cast<uint32_t>(m_RacerBounty));
}

bool LobbyBountyData::Read(const uint8_t* bytes, size_t size, LobbyBountyData& out)
{
    if (!CheckSize(bytes, size, kSize, "lobby bounty"))
        return false;
    out.m_CopBounty = static_cast<int32_t>(GetWord(bytes));
    out.m_RacerBounty = static_cast<int32_t>(GetWord(bytes + 4));
    return true;
}

bool IsFromRemotePlayer(const ZARNSessionData& session, const boost::shared_ptr<::multiplayer::Peer>& sender)
{
    // Keys are compared, not pointers, so two Peer objects with one key match. An empty sender, no
    // remote player or a player without a peer gives false.
    const Opponent* remote = session.GetFirstRemotePlayer();
    return sender && remote && remote->peer && remote->peer->GetKey() == sender->GetKey();
}

}  // namespace multiplayer
}  // namespace zarn
