#pragma once
// The collision groups of the game's bodies, one bit each. A body's mask is
// a set of these bits, and two bodies touch only when each one's group is in
// the other's mask. The contact rules, the swept-box test, the props and the
// track loader tell bodies apart by these exact values: do not renumber.

namespace zarn {
namespace CollisionGroup {

enum CollisionGroup {
    // A body whose actor is disabled, or a car the race switched off.
    None = 0,
    KnockOverProps = 1,
    DriverCars = 2,
    TrafficCars = 4,
    TrackGround = 8,
    TrackWalls = 16,
    GadgetObjects = 32,
};

// Every group: drivers' cars and the track meshes collide with all.
constexpr int kAllGroups = 63;

}  // namespace CollisionGroup
}  // namespace zarn
