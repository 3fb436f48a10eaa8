#pragma once
// The scoring part of the two-player car-state record: the health of the
// sender's car, so that the remote copy shows the same damage. Plain data,
// copied field by field into and out of the packet.
//
// Named as a part of the two-player record but the car's own value, so it
// sits with the car: the health component fills and takes it. The wire form
// is zarn/multiplayer/records/RaycastCarUpdate's.

namespace zarn {
namespace multiplayer {

struct ScoringState {
    float health = 0.0f;
};

}  // namespace multiplayer
}  // namespace zarn
