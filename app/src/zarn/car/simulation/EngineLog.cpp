/*
 * Holds the single definitions of the engine's log buffers, so that every source including the
 * header writes to the same three objects.
 */
#include "zarn/car/simulation/EngineLog.h"

namespace zarn {
namespace car {

qx::log::LogBuffer g_EngineTrace("Car/EngineComponent/trace", &qx::log::trace, false, false);
qx::log::LogBuffer g_EngineWarn("Car/EngineComponent/warn", &qx::log::warn, true, false);
qx::log::LogBuffer g_EngineFatal("Car/EngineComponent/fatal", &qx::log::fatal, true, false);

}  // namespace car
}  // namespace zarn
