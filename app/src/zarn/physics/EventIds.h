#pragma once
// The game event ids the physics hands out: 1075 to 1077, a contact
// between two bodies beginning, lasting and ending (CollisionEventDispatcher.h).
// zarn/GameEventIds.cpp checks every area's ids against each other at compile
// time; a new id goes into kPhysicsEventIds below as well.

#include <cstdint>

namespace zarn {
namespace physics {

constexpr int32_t kOnCollisionEnterEventId = 1075;
constexpr int32_t kOnCollisionStayEventId = 1076;
constexpr int32_t kOnCollisionExitEventId = 1077;

// First and last id of each range of the area.
inline constexpr int32_t kPhysicsEventIdRanges[][2] = {{1075, 1077}};
inline constexpr int32_t kPhysicsEventIds[] = {
    kOnCollisionEnterEventId,
    kOnCollisionStayEventId,
    kOnCollisionExitEventId,
};

}  // namespace physics
}  // namespace zarn
