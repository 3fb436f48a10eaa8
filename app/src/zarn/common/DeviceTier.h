#pragma once
// The device's performance tier from the platform's device type: the first
// phones and music players are tier 0, the next generation 1, tablets 2,
// everything later (and the simulator, and unknown hardware) 3.

#include <cstdint>

namespace zarn {

int GetTierForDeviceType(int32_t deviceType);

}  // namespace zarn
