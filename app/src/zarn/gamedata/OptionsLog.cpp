#include "zarn/gamedata/OptionsLog.h"

namespace zarn {
namespace gamedata {

qx::log::LogBuffer g_OptionsWarn("Options/warn", &qx::log::warn, true, false);

}  // namespace gamedata
}  // namespace zarn
