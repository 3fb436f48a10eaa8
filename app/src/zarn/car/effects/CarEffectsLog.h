#pragma once
// The log channels of the car's visual effects (environment map, shadow,
// lights), shared by their files.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace car {

// "ShadowComponent/trace", off.
extern qx::log::LogBuffer g_ShadowTrace;
// "ShadowComponent/warn", on: a car that gets no shadow, and why.
extern qx::log::LogBuffer g_ShadowWarn;
// "Car/HemisphereMapComponent/warn", on: meshes that get no map, map files
// that give no texture.
extern qx::log::LogBuffer g_HemisphereMapWarn;
// "Car/LightsComponent/warn", on: light entries that name no mesh.
extern qx::log::LogBuffer g_LightsWarn;

}  // namespace car
}  // namespace zarn
