#pragma once
// The host's race-state record of a two-player chase, 16 bytes, sent to
// the client after the host's 32-bit time stamp. The host's race component
// fills one for every record the race flow sends; the client's applies each
// with its age. Only the chases write and read its fields.
//
// Wire layout (little-endian): 0 float escape-timer seconds, 4 byte escape
// timer running, 8 float race-timer seconds, 12 byte racer outside the
// escape distance, 13 byte final countdown; the other bytes are zero.

#include <cstddef>
#include <cstdint>

namespace zarn {
namespace multiplayer {

struct RaceUpdate {
    static constexpr size_t kSize = 16;

    float m_EscapeTimerSeconds = 0.0f;
    bool m_EscapeTimerRunning = false;
    float m_RaceTimerSeconds = 0.0f;
    bool m_RacerOutsideEscapeDistance = false;
    bool m_FinalCountdown = false;

    // The record's 16 bytes.
    void Write(uint8_t (&bytes)[kSize]) const;
    // False, with a log line and out untouched, unless size is exactly 16
    // and both timers are finite (a timer of NaN or an infinity would stop
    // or end the client's chase at once).
    static bool Read(const uint8_t* bytes, size_t size, RaceUpdate& out);
};

}  // namespace multiplayer
}  // namespace zarn
