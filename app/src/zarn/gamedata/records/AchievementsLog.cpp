#include "zarn/gamedata/records/AchievementsLog.h"

namespace zarn {
namespace gamedata {

qx::log::LogBuffer achievementLog("Achievements", &qx::log::info, true, false);

}  // namespace gamedata
}  // namespace zarn
