#include "multiplayer/MultiplayerLog.h"

namespace multiplayer {

// One file, so that they are made in this order and go in the reverse.
qx::log::LogBuffer trace("multiplayer/trace", &qx::log::trace, false, false);
qx::log::LogBuffer error("multiplayer/error", &qx::log::error, true, false);
qx::log::LogBuffer fatalerror("multiplayer/fatalerror", &qx::log::error, true, true);

}  // namespace multiplayer
