#pragma once
// A heads-up-display item for the time one part of the frame takes
// ("time-frame", "time-render" ...), known by its name. The application
// frame makes it and times nothing into it; nothing in this build shows the
// display.

#include "qx/debug/DebugHUDValueInt.h"

namespace qx {
namespace debug {

class DebugHUDTimer : public DebugHUDValueInt {
public:
    explicit DebugHUDTimer(const char* name) : DebugHUDValueInt(name) {}
};

}  // namespace debug
}  // namespace qx
