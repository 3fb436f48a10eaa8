/*
 * Packs the fields of a race update into a fixed 16-byte record and unpacks them again. Both
 * directions move a float's bits one byte at a time by shifting, so the byte order on the wire
 * does not depend on the processor's. Read checks the whole record before it stores any field.
 */
#include "zarn/multiplayer/RaceUpdate.h"

#include <cstring>

#include "qx/log/Guard.h"
#include "zarn/multiplayer/MultiplayerLog.h"

namespace zarn {
namespace multiplayer {

namespace {

void PutFloat(uint8_t* at, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Lowest byte first: 1.0f has the bits 0x3F800000 and goes out as 00 00 80 3F.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

float GetFloat(const uint8_t* at)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

void RaceUpdate::Write(uint8_t (&bytes)[kSize]) const
{
    // Bytes 5 to 7, 14 and 15 belong to no field; clearing first keeps the buffer's old contents
    // out of them.
    std::memset(bytes, 0, kSize);
    PutFloat(bytes + 0, m_EscapeTimerSeconds);
    bytes[4] = m_EscapeTimerRunning ? 1 : 0;
    PutFloat(bytes + 8, m_RaceTimerSeconds);
    bytes[12] = m_RacerOutsideEscapeDistance ? 1 : 0;
    bytes[13] = m_FinalCountdown ? 1 : 0;
}

bool RaceUpdate::Read(const uint8_t* bytes, size_t size, RaceUpdate& out)
{
    QX_FAIL_COND_V(!bytes, g_RaceSyncWarn, false, "no race update bytes");
    QX_FAIL_COND_V(size != kSize, g_RaceSyncWarn, false, "a race update of " << size << " bytes, not " << kSize);
    const float escape = GetFloat(bytes + 0);
    const float race = GetFloat(bytes + 8);
    QX_FAIL_NOT_FINITE_V(g_RaceSyncWarn, false, escape, race);
    out.m_EscapeTimerSeconds = escape;
    out.m_EscapeTimerRunning = bytes[4] != 0;
    out.m_RaceTimerSeconds = race;
    out.m_RacerOutsideEscapeDistance = bytes[12] != 0;
    out.m_FinalCountdown = bytes[13] != 0;
    return true;
}

}  // namespace multiplayer
}  // namespace zarn
