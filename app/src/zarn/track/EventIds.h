#pragma once
// The game event id the track hands out: 1113, a driver crossing a check
// line (CrossedCheckLineEvent.h). zarn/GameEventIds.cpp checks every area's
// ids against each other at compile time; a new id goes into kTrackEventIds
// below as well.

#include <cstdint>

namespace zarn {
namespace track {

constexpr int32_t kCrossedCheckLineEventId = 1113;

// First and last id of each range of the area.
inline constexpr int32_t kTrackEventIdRanges[][2] = {{1113, 1113}};
inline constexpr int32_t kTrackEventIds[] = {
    kCrossedCheckLineEventId,
};

}  // namespace track
}  // namespace zarn
