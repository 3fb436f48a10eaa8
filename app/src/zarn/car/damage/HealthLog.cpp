/*
 * Defines the health component's three log channels, one per severity; the health code reports
 * refused values on the warn one.
 */
#include "zarn/car/damage/HealthLog.h"

namespace zarn {
namespace car {

qx::log::LogBuffer g_HealthTrace("Collisions/HealthComponent/trace", &qx::log::trace, false, false);
qx::log::LogBuffer g_HealthWarn("Collisions/HealthComponent/warn", &qx::log::warn, true, false);
qx::log::LogBuffer g_HealthFatal("Collisions/HealthComponent/fatal", &qx::log::fatal, true, false);

}  // namespace car
}  // namespace zarn
