#pragma once
// A heads-up-display item for one whole number, known by its name: a
// counter that its owner sets or adds to and a display would read. Nothing
// in this build shows the display; the name and the value are kept all the
// same, so that a debugger or a test can read them.

#include <cstdint>

#include "qx/debug/DebugHUDItem.h"

namespace qx {
namespace debug {

class DebugHUDValueInt : public DebugHUDItem {
public:
    DebugHUDValueInt() : DebugHUDValueInt("") {}
    // The name is kept as given, not copied: a literal. Null is the empty
    // name.
    explicit DebugHUDValueInt(const char* name) : m_Name(name ? name : "") {}

    const char* GetName() const { return m_Name; }
    // 0 until set.
    int32_t GetValue() const { return m_Value; }
    void SetValue(int32_t value) { m_Value = value; }
    void Add(int32_t amount) { m_Value += amount; }

private:
    const char* m_Name;
    int32_t m_Value = 0;
};

}  // namespace debug
}  // namespace qx
