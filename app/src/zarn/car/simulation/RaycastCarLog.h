#pragma once
// The raycast car's log channel "Car/RaycastCarComponent/warn" (refused
// values, a car that cannot be stepped), shared by the car's files.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace car {

extern qx::log::LogBuffer g_RaycastCarWarn;

}  // namespace car
}  // namespace zarn
