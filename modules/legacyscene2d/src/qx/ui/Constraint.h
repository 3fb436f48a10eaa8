#pragma once
// A measure along one axis: the size a thing needs (base, in points) and
// its share of the room left over (stretch, 0 = none).

#include <cstdint>

namespace qx::ui {

struct Constraint {
    uint16_t base;
    uint16_t stretch;

    constexpr Constraint() : base(0), stretch(0) {}
    constexpr Constraint(uint16_t base_, uint16_t stretch_) : base(base_), stretch(stretch_) {}

    // Field by field; each sum wraps in 16 bits.
    Constraint operator+(const Constraint& o) const;

    bool operator==(const Constraint& o) const { return base == o.base && stretch == o.stretch; }
    bool operator!=(const Constraint& o) const { return !(*this == o); }
};

}  // namespace qx::ui
