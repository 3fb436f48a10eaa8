// The in-race packets' payload readers as a two-player device takes them
// off the wire: the car state (1001), the host's race state (1002) and the
// host's result (1003). Whatever arrives, a record the readers take is
// written back to bytes that read as the same record again, the race
// state's timers are finite, and the result's words are the bytes as sent.
//
// The input: a selector byte (0 the car state, 1 the race state, 2 the
// result, 3 all three), then the payload, of any length.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "zarn/multiplayer/CarStateRecordBuilder.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/RaceRecordBytes.h"
#include "zarn/multiplayer/RaceUpdate.h"
#include "zarn/multiplayer/records/RaycastCarUpdate.h"

namespace {

namespace mp = zarn::multiplayer;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "racepackets: %s\n", what);
    std::abort();
}

bool ReadCarState(const uint8_t* payload, size_t size)
{
    mp::RaycastCarUpdate record;
    if (!mp::ReadRaycastCarUpdate(payload, size, record))
        return false;
    uint8_t once[mp::RaycastCarUpdate::kSize];
    mp::WriteRaycastCarUpdate(record, once);
    mp::RaycastCarUpdate again;
    Require(mp::ReadRaycastCarUpdate(once, sizeof once, again), "a written car state does not read");
    uint8_t twice[mp::RaycastCarUpdate::kSize];
    mp::WriteRaycastCarUpdate(again, twice);
    Require(std::memcmp(once, twice, sizeof once) == 0, "a car state changes when read back");
    return true;
}

bool ReadRaceState(const uint8_t* payload, size_t size)
{
    // The packet: the host's race clock, then the record.
    if (size != 4 + mp::RaceUpdate::kSize)
        return false;
    mp::RaceUpdate record;
    if (!mp::RaceUpdate::Read(payload + 4, mp::RaceUpdate::kSize, record))
        return false;
    Require(std::isfinite(record.m_EscapeTimerSeconds) && std::isfinite(record.m_RaceTimerSeconds),
            "a race state with a timer that is no number");
    uint8_t bytes[mp::RaceUpdate::kSize];
    record.Write(bytes);
    mp::RaceUpdate again;
    Require(mp::RaceUpdate::Read(bytes, sizeof bytes, again), "a written race state does not read");
    Require(std::memcmp(&again.m_EscapeTimerSeconds, &record.m_EscapeTimerSeconds, sizeof(float)) == 0 &&
                std::memcmp(&again.m_RaceTimerSeconds, &record.m_RaceTimerSeconds, sizeof(float)) == 0 &&
                again.m_EscapeTimerRunning == record.m_EscapeTimerRunning &&
                again.m_RacerOutsideEscapeDistance == record.m_RacerOutsideEscapeDistance &&
                again.m_FinalCountdown == record.m_FinalCountdown,
            "a race state changes when read back");
    return true;
}

bool ReadResult(const uint8_t* payload, size_t size)
{
    mp::HostResult record;
    if (!mp::HostResult::Read(payload, size, record))
        return false;
    uint8_t bytes[mp::HostResult::kSize];
    record.Write(bytes);
    Require(std::memcmp(bytes, payload, sizeof bytes) == 0, "a result's words are not the bytes sent");
    return true;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return false;
    const uint8_t selector = data[0] & 3;
    const uint8_t* payload = data + 1;
    const size_t length = size - 1;
    bool taken = false;
    if (selector == 0 || selector == 3)
        taken = ReadCarState(payload, length) || taken;
    if (selector == 1 || selector == 3)
        taken = ReadRaceState(payload, length) || taken;
    if (selector == 2 || selector == 3)
        taken = ReadResult(payload, length) || taken;
    return taken;
}

qx::fuzz::Seed WithSelector(uint8_t selector, const std::vector<uint8_t>& payload)
{
    qx::fuzz::Seed seed(1, selector);
    seed.insert(seed.end(), payload.begin(), payload.end());
    return seed;
}

qx::fuzz::Seeds RacePacketSeeds()
{
    return {
        WithSelector(0, mptest::CarStateRecordBuilder().TimeStamp(40).Position(1, 2, 3).Gears(2, 3).Bytes()),
        WithSelector(1, mptest::RaceStateBytes(1200, mptest::RaceUpdateBytes().Escape(12.5f, true).Race(40.0f))
                            .Bytes()),
        WithSelector(2, mptest::HostResultBytes().Host(0, 0).Client(1, 4).Bytes()),
    };
}

}  // namespace

QX_FUZZ_TARGET("racepackets", ReadInput, RacePacketSeeds);
