#pragma once
// The options' log channel: lines about save data the options cannot use.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace gamedata {

extern qx::log::LogBuffer g_OptionsWarn;

}  // namespace gamedata
}  // namespace zarn
