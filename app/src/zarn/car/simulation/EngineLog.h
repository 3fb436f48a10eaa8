#pragma once
// The engine's log channels, shared by the engine and its clutch:
// "Car/EngineComponent/trace" (gear changes, off by default),
// "Car/EngineComponent/warn" (refused values, a gearbox that cannot drive)
// and "Car/EngineComponent/fatal".

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace car {

extern qx::log::LogBuffer g_EngineTrace;
extern qx::log::LogBuffer g_EngineWarn;
extern qx::log::LogBuffer g_EngineFatal;

}  // namespace car
}  // namespace zarn
