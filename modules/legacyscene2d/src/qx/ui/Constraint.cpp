#include "qx/ui/Constraint.h"

namespace qx::ui {

Constraint Constraint::operator+(const Constraint& o) const
{
    // The fields are 16-bit on purpose (layouts are small); a sum past
    // 65535 wraps rather than widening, as every caller expects.
    return Constraint(static_cast<uint16_t>(base + o.base), static_cast<uint16_t>(stretch + o.stretch));
}

}  // namespace qx::ui
