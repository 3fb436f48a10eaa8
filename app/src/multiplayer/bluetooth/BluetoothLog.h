#pragma once
// The log channels of the second link: "multiplayer/bluetooth/trace" passes
// its lines to the engine's trace channel (nothing is written to it today);
// the session's own messages (failed sessions, refused folders, bad
// messages from a peer) go to "Multiplayer/Bluetooth/warn".

#include "qx/log/LogBuffer.h"

namespace multiplayer {
namespace bluetooth {

extern qx::log::LogBuffer trace;
extern qx::log::LogBuffer warn;

}  // namespace bluetooth
}  // namespace multiplayer
