#pragma once
// The host's proceed decision, carried unchanged between the devices (8
// bytes, in this order): action says what happens to the ready flags (0
// nothing, 1 everybody ready, any other everybody unready); value is passed
// to the game as it is.

#include <cstdint>

namespace multiplayer {
namespace data {

struct Proceed {
    int32_t action = 0;
    int32_t value = 0;
};

static_assert(sizeof(Proceed) == 8, "a proceed is two 32-bit words");

}  // namespace data
}  // namespace multiplayer
