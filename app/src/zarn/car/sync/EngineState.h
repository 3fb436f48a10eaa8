#pragma once
// The gearbox part of the two-player car-state record: enough of a car's
// clutch and gears for the remote copy to shift as the local car does.
// Plain data, copied field by field into and out of the packet.
//
// Named as a part of the two-player record but the car's own value, so it
// sits with the car: the engine and its clutch fill and take it. The wire
// form is zarn/multiplayer/records/RaycastCarUpdate's.

#include <cstdint>

namespace zarn {
namespace multiplayer {

struct ClutchState {
    int32_t state;  // 0 idle, 1 pushing in, 2 releasing
    float value;  // 0 released to 1 pushed in
    float releaseDelay;  // seconds
    float duration;  // seconds, of the push-in or of the release
};

struct EngineState {
    ClutchState clutch;
    int32_t currentGear;
    int32_t targetGear;
};

}  // namespace multiplayer
}  // namespace zarn
