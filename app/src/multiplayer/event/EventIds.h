#pragma once
// The game event ids of the two-player session: 1023 to 1062 belong to the
// connection manager and its backends; so far the game reads 1055, a packet
// from a peer, and 1062, the clock synchronisation failed.
// zarn/GameEventIds.cpp checks every area's ids against each other at
// compile time; a new id goes into kMultiplayerEventIds below as well.

#include <cstdint>

namespace multiplayer {
namespace event {

constexpr int32_t kPeerDataEventId = 1055;
constexpr int32_t kSyncFailedEventId = 1062;

// First and last id of each range of the area.
inline constexpr int32_t kMultiplayerEventIdRanges[][2] = {{1023, 1062}};
inline constexpr int32_t kMultiplayerEventIds[] = {
    kPeerDataEventId,
    kSyncFailedEventId,
};

}  // namespace event
}  // namespace multiplayer
