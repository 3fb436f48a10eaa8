#pragma once
// The car loader's log channel "Car/CarLoader/warn": steps skipped because a
// car prefab lacks what they work on, joins and textures refused. Shared by
// the loader's files.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace car {

extern qx::log::LogBuffer g_CarLoaderWarn;

}  // namespace car
}  // namespace zarn
