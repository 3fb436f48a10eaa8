#include "zarn/layers/scene/RaceSceneLog.h"

namespace zarn {
namespace layers {

qx::log::LogBuffer g_RaceSceneWarn("layers/ZARNScene/warn", &qx::log::warn, true, false);

}  // namespace layers
}  // namespace zarn
