/*
 * Maps the device type to a tier through one switch; unlisted values, negative ones included, give
 * 3.
 */
#include "zarn/common/DeviceTier.h"

namespace zarn {

int GetTierForDeviceType(int32_t deviceType)
{
    switch (deviceType) {
    case 1:
    case 2:
    case 3:
    case 4:
        return 0;
    case 5:
    case 6:
        return 1;
    case 7:
    case 12:
        return 2;
    default:
        return 3;
    }
}

}  // namespace zarn
