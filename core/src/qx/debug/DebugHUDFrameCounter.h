#pragma once
// A heads-up-display item for the frames drawn per second ("FPS"), known
// by its name. The application frame makes it and counts nothing into it;
// nothing in this build shows the display.

#include "qx/debug/DebugHUDValueInt.h"

namespace qx {
namespace debug {

class DebugHUDFrameCounter : public DebugHUDValueInt {
public:
    explicit DebugHUDFrameCounter(const char* name) : DebugHUDValueInt(name) {}
};

}  // namespace debug
}  // namespace qx
