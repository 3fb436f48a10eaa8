/*
 * Defines the link's two log buffers, each built on the engine channel it passes lines to.
 */
#include "multiplayer/bluetooth/BluetoothLog.h"

namespace multiplayer {
namespace bluetooth {

qx::log::LogBuffer trace("multiplayer/bluetooth/trace", &qx::log::trace, true, false);
qx::log::LogBuffer warn("Multiplayer/Bluetooth/warn", &qx::log::warn, true, false);

}  // namespace bluetooth
}  // namespace multiplayer
