#pragma once
// The two-player car-state record: one car's inputs, body, gearbox, health
// and gadgets at one moment of the sender's race clock, the payload of game
// packet 1001. The local monitor fills it, the remote car's controller
// replays it.
//
// The wire form is 220 bytes, little-endian, written and read field by
// field (never as a struct copy, so padding and the host's byte order do
// not reach the peer):
//
//   0    time stamp (int32, ms)        4   inputs (6 float32)
//   28   body (17 float32)             96  engine (int32, 3 float32, 2 int32)
//   120  health (float32)              124 gadgets (4 records of 24 bytes)
//
// Any thread; plain functions over plain data.

#include <cstddef>
#include <cstdint>

#include "zarn/car/sync/EngineState.h"
#include "zarn/car/sync/InputState.h"
#include "zarn/car/sync/ScoringState.h"
#include "zarn/multiplayer/records/PhysicsState.h"
#include "zarn/powerups/sync/PowerupManagerUpdate.h"

namespace zarn {
namespace multiplayer {

struct RaycastCarUpdate {
    static constexpr size_t kSize = 220;
    static constexpr size_t kInputOffset = 4;
    static constexpr size_t kPhysicsOffset = 28;
    static constexpr size_t kEngineOffset = 96;
    static constexpr size_t kScoringOffset = 120;
    static constexpr size_t kPowerupOffset = 124;
    static constexpr size_t kPowerupRecordSize = 24;
    // Words of a gadget's own part that travel (after the state word).
    static constexpr int kPowerupWireWords = 5;
    // Game packet type of the record.
    static constexpr int32_t kPacketType = 1001;

    int32_t timeStamp = 0;  // the sender's race clock, ms
    InputState input;
    PhysicsState physics;
    EngineState engine = {};
    ScoringState scoring;
    PowerupManagerUpdate powerups;
};

// Exactly kSize bytes.
void WriteRaycastCarUpdate(const RaycastCarUpdate& record, uint8_t* out);
// False, with a log line, unless size is exactly kSize; the record is then
// left as it was. Values are not judged here: the receiver checks them
// against its own car.
bool ReadRaycastCarUpdate(const uint8_t* bytes, size_t size, RaycastCarUpdate& out);

}  // namespace multiplayer
}  // namespace zarn
