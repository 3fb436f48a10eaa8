#pragma once
// Every node of a 2D curve in the debug menu, under the path given (the car
// editor attaches one for each axle's grip curve under its "/Grip Curve/"
// branch): "/Node %d/X" (0 to 90) and "/Node %d/Y" (0 to 500), node by
// node, for the nodes the curve has when attached. Setting a coordinate
// recomputes that node's tangent; nodes are not kept in order of x. The
// editor and its items keep the curve alive.

#include <boost/shared_ptr.hpp>

#include "zarn/debug/EditorItems.h"
#include "zarn/debug/TypeEditor.h"

namespace general {
namespace math {
class Spline2D;
}
}  // namespace general

namespace zarn {
namespace debug {

class Spline2DEditor final : public TypeEditor {
public:
    // A null curve gives an editor that adds no items (with a log line).
    explicit Spline2DEditor(const boost::shared_ptr<general::math::Spline2D>& spline) : m_Spline(spline) {}
    ~Spline2DEditor() = default;

    void OnAddedToDebugMenu(const qx::String& path) override;
    void OnRemovedFromDebugMenu(const qx::String& path) override;

private:
    boost::shared_ptr<general::math::Spline2D> m_Spline;
    EditorItems m_Items;
};

}  // namespace debug
}  // namespace zarn
