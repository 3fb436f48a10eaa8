#pragma once
// A heads-up-display item for the time one part of the frame takes
// ("time-frame", "time-render" ...), known by its name.
// It holds no value yet: nothing in this build shows the display.

#include "qx/debug/DebugHUDValueInt.h"

namespace qx {
namespace debug {

class DebugHUDTimer : public DebugHUDValueInt {
public:
    explicit DebugHUDTimer(const char* name) : m_Name(name ? name : "") {}
    const char* GetName() const { return m_Name; }

private:
    const char* m_Name;
};

}  // namespace debug
}  // namespace qx
