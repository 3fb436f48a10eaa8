#pragma once
// What the two-player car state needs of a car's health: its full health
// (a peer's health is kept inside it), the health sampled into the record
// and the received health replayed on the remote copy. The health
// component answers; a car that cannot be wrecked has none.
//
// Game thread only.

#include "zarn/car/sync/ScoringState.h"

namespace zarn {
namespace car {

class IMultiplayerHealth {
public:
    virtual ~IMultiplayerHealth() = default;

    virtual float GetMaxHealth() const = 0;
    virtual void PrepareUpdate(multiplayer::ScoringState& state) const = 0;
    // A received health that differs from the current one counts as damage.
    virtual void ApplyUpdate(const multiplayer::ScoringState& state) = 0;
};

}  // namespace car
}  // namespace zarn
