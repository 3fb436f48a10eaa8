/*
 * Defines the log channels declared in the header, one object each for the effect sources to
 * share; the trace is created off, the warnings on.
 */
#include "zarn/car/effects/CarEffectsLog.h"

namespace zarn {
namespace car {

qx::log::LogBuffer g_ShadowTrace("ShadowComponent/trace", &qx::log::trace, false, false);
qx::log::LogBuffer g_ShadowWarn("ShadowComponent/warn", &qx::log::warn, true, false);
qx::log::LogBuffer g_HemisphereMapWarn("Car/HemisphereMapComponent/warn", &qx::log::warn, true, false);
qx::log::LogBuffer g_LightsWarn("Car/LightsComponent/warn", &qx::log::warn, true, false);

}  // namespace car
}  // namespace zarn
