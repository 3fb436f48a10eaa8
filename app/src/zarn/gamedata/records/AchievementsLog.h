#pragma once
// The achievements' log channel, "Achievements"; its lines go on to the
// engine's info channel.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace gamedata {

extern qx::log::LogBuffer achievementLog;

}  // namespace gamedata
}  // namespace zarn
