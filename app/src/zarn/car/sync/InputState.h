#pragma once
// The control part of the two-player car-state record: the six inputs a
// controller gave its car this step, in the order they go into the packet.
// Plain data, copied field by field.
//
// Named as a part of the two-player record but the car's own value, so it
// sits with the car: controllers fill it. The wire form is
// zarn/multiplayer/records/RaycastCarUpdate's.

namespace zarn {
namespace multiplayer {

struct InputState {
    float steering = 0.0f;  // degrees
    float throttle = 0.0f;
    float brake = 0.0f;
    float handbrake = 0.0f;
    float reverse = 0.0f;
    float driftFactor = 0.0f;
};

}  // namespace multiplayer
}  // namespace zarn
