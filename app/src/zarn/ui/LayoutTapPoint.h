#pragma once
// Where a tap on a named entity of a layout lands: the centre of the
// rectangle the entity is drawn and hit-tested in (its GetRect, with the
// anchor offsets of running slides), through any sub-layouts named on the
// way. The hosts' "tap LAYOUT/ENTITY" and the tests' taps use it.
//
// A path is names between single slashes: "BTN_NEXT" an entity of the
// layout's own list (the first of the name), "PANEL/OK" the entity OK of
// the layout of the sub-layout PANEL, laid out in its box; an entity of a
// nested layout is found only through the sub-layouts that hold it.
// Scale and rotation of entities are not applied. Game thread, or while it
// stands still.

#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/QXString.h"

namespace qx {
class Orientation;
namespace layout {
class Layout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

// False, with a line on the UI channel, when a name on the path is
// missing, names a hidden entity, or a name before the last is no
// sub-layout with a layout; the point is then left alone.
bool FindEntityCentre(const qx::layout::Layout& layout, const qx::String& path, const qx::BaseRectangle<float>& area,
                      float& x, float& y);

// A point of the layers (x, y) as the device reports it, upright and
// untransformed: the inverse of qx::Orientation::Transform. No orientation:
// the point as it is.
void LayerPointToDevice(const boost::shared_ptr<qx::Orientation>& orientation, float x, float y, float& deviceX,
                        float& deviceY);

}  // namespace ui
}  // namespace zarn
