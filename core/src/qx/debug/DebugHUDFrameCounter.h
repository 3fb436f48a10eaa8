#pragma once
// A heads-up-display item for the frames drawn per second ("FPS"), known
// by its name.
// It holds no value yet: nothing in this build shows the display.

#include "qx/debug/DebugHUDValueInt.h"

namespace qx {
namespace debug {

class DebugHUDFrameCounter : public DebugHUDValueInt {
public:
    explicit DebugHUDFrameCounter(const char* name) : m_Name(name ? name : "") {}
    const char* GetName() const { return m_Name; }

private:
    const char* m_Name;
};

}  // namespace debug
}  // namespace qx
