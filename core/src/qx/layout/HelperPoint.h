#pragma once
// An invisible point whose position screens ask for, to place what they
// draw or build themselves (clip polygons, the minimap, menu items). It
// draws nothing and takes no taps.

#include "qx/layout/Entity.h"

namespace qx {
namespace layout {

class HelperPoint : public Entity {
public:
    HelperPoint() {}

    boost::shared_ptr<Entity> Duplicate() const override;
    bool IsPoint() const override { return true; }
};

}  // namespace layout
}  // namespace qx
