#pragma once
// The game event id the application hands out: 1142, sent to the layer stack
// at every activation (Application.h's ResumedGameEvent). A header of its own
// so that the layers reacting to it need not include the application.
// zarn/GameEventIds.cpp checks every area's ids against each other at
// compile time; a new id goes into kApplicationEventIds below as well.

#include <cstdint>

namespace qx {
namespace app {

constexpr int32_t kResumedGameEventId = 1142;

// First and last id of each range of the area.
inline constexpr int32_t kApplicationEventIdRanges[][2] = {{1142, 1142}};
inline constexpr int32_t kApplicationEventIds[] = {
    kResumedGameEventId,
};

}  // namespace app
}  // namespace qx
