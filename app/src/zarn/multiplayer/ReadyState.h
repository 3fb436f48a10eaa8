#pragma once
// The ready state of one ready exchange, as the screens see it.

#include <cstdint>

namespace zarn {
namespace multiplayer {
namespace ReadyState {

enum ReadyState : int32_t {
    // This device is not ready (never made ready, or withdrawn).
    NotReady = 0,
    // This device is ready and waits for the other.
    WaitingForPeer = 1,
    // Both are ready; the start is under way and ends with Go after the
    // proceed delay.
    AllReady = 2,
    // The phase both were waiting for begins.
    Go = 3,
};

constexpr int32_t kCount = 4;

}  // namespace ReadyState
}  // namespace multiplayer
}  // namespace zarn
