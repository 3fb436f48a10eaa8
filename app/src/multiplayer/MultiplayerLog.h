#pragma once
// The multiplayer area's three log channels, made at start-up in this
// order and gone at exit in the reverse: "multiplayer/trace" (to the
// engine's trace channel, off), "multiplayer/error" (to the error channel)
// and "multiplayer/fatalerror" (to the error channel, breaking after each
// line). The links keep channels of their own (wifi/WifiLog.h,
// bluetooth/BluetoothLog.h); these stay for the area's own use.

#include "qx/log/LogBuffer.h"

namespace multiplayer {

extern qx::log::LogBuffer trace;
extern qx::log::LogBuffer error;
extern qx::log::LogBuffer fatalerror;

}  // namespace multiplayer
