// The other player's car-state records as its remote car takes them: each
// record goes through the loopback session to the car's two-player
// controller, which drops, queues or replays it on the remote copy of the
// car, and the race steps on. Whatever the records say, the remote car must
// stay somewhere: its body's position and rotation finite.
//
// The input is a run of frames: a control byte, then the 220 bytes of a
// record. Control bits 0-3: race steps of 33 ms after the record; bit 4:
// the race leaves (or goes back to) its in-race state first; bit 5: the
// record comes from another peer than the opponent. A last frame cut short
// goes out as a short record.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/RemoteCarRig.h"
#include "zarn/multiplayer/CarStateRecordBuilder.h"
#include "zarn/multiplayer/records/RaycastCarUpdate.h"

namespace {

using mptest::CarStateRecordBuilder;

constexpr size_t kRecordSize = zarn::multiplayer::RaycastCarUpdate::kSize;
constexpr uint8_t kStepsMask = 0x0F;
constexpr uint8_t kToggleRaceState = 0x10;
constexpr uint8_t kFromStranger = 0x20;
constexpr int kStranger = 9;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "carstaterecord: %s\n", what);
    std::abort();
}

bool IsFinite(const Vectormath::Aos::Matrix4& m)
{
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(m.data()[i]))
            return false;
    }
    return true;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    cartest::RemoteCarRig rig;
    size_t at = 0;
    bool whole = false;
    while (at < size) {
        const uint8_t control = data[at++];
        const size_t length = std::min(kRecordSize, size - at);
        const std::vector<uint8_t> record(data + at, data + at + length);
        at += length;
        whole = whole || length == kRecordSize;
        if (control & kToggleRaceState)
            rig.race->inRace = !rig.race->inRace;
        rig.link->SetSender(
            mptest::PeerOf((control & kFromStranger) ? kStranger : cartest::RemoteCarRig::kOpponentPeer));
        rig.Send(record);
        for (int step = 0; step < (control & kStepsMask); ++step)
            rig.StepRace();
        Require(rig.controller->GetQueue().size() <= zarn::car::MultiplayerCarController::kMaxQueuedRecords,
                "the queue grew past its bound");
        Require(IsFinite(rig.RemoteBody().GetWorldTransform()), "the remote car left the world");
    }
    return whole;
}

std::vector<uint8_t> Frame(uint8_t control, const CarStateRecordBuilder& record)
{
    std::vector<uint8_t> bytes(1, control);
    bytes.insert(bytes.end(), record.Bytes().begin(), record.Bytes().end());
    return bytes;
}

qx::fuzz::Seed Frames(const std::vector<std::vector<uint8_t>>& frames)
{
    qx::fuzz::Seed bytes;
    for (const std::vector<uint8_t>& frame : frames)
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    return bytes;
}

qx::fuzz::Seeds CarStateSeeds()
{
    // The race clock starts at 1000 ms; the rig's cars stand at the origin.
    const CarStateRecordBuilder driving = CarStateRecordBuilder()
                                              .TimeStamp(990)
                                              .Input(1, 1.0f)
                                              .Input(0, -0.3f)
                                              .Position(4.0f, 0.6f, -2.0f)
                                              .LinearVelocity(0.0f, 0.0f, -8.0f)
                                              .Gears(2, 3)
                                              .Clutch(1, 0.5f, 0.1f, 0.2f)
                                              .Health(80.0f);
    const CarStateRecordBuilder ahead = CarStateRecordBuilder().TimeStamp(1200).Position(4.0f, 0.6f, -5.0f);
    const CarStateRecordBuilder armed = CarStateRecordBuilder()
                                            .TimeStamp(1100)
                                            .Position(4.0f, 0.6f, -3.0f)
                                            .Gadget(0, 2, {1, 0, 0x3F800000u, 0, 0})
                                            .Gadget(2, 1, {3, 1, 0, 0x40000000u, 7})
                                            .Gadget(3, 3, {2, 0, 0, 0, 0});
    const CarStateRecordBuilder stale = CarStateRecordBuilder().TimeStamp(-5000).Position(1.0e4f, 0.0f, 0.0f);
    return {
        Frames({Frame(3, driving), Frame(1, ahead), Frame(9, armed)}),
        // Far off and long stale, from another peer, with the race out of
        // its in-race state.
        Frames({Frame(0x32, stale)}),
    };
}

}  // namespace

QX_FUZZ_TARGET("carstaterecord", ReadInput, CarStateSeeds);
