#pragma once
// The health component's log channels: "Collisions/HealthComponent/trace"
// (off by default), "Collisions/HealthComponent/warn" (refused values) and
// "Collisions/HealthComponent/fatal".

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace car {

extern qx::log::LogBuffer g_HealthTrace;
extern qx::log::LogBuffer g_HealthWarn;
extern qx::log::LogBuffer g_HealthFatal;

}  // namespace car
}  // namespace zarn
