#pragma once
// An invisible rectangle whose box screens ask for (through the layout's
// GetEntityRect or its own GetWidth and GetHeight). It draws nothing; with
// a tap callback its box takes taps like any two-vertex entity.

#include "qx/layout/Entity.h"

namespace qx {
namespace layout {

class HelperRect : public Entity {
public:
    // Both sizes, with and without an area, stay callable.
    using Entity::GetHeight;
    using Entity::GetWidth;

    HelperRect() {}

    boost::shared_ptr<Entity> Duplicate() const override;
    float GetHeight(float origin, float size) const override { return InternalSpanY(origin, size); }
    float GetWidth(float origin, float size) const override { return InternalSpanX(origin, size); }
    bool IsRectangle() const override { return true; }
};

}  // namespace layout
}  // namespace qx
