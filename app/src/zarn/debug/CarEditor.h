#pragma once
// One car of a loaded race in the debug menu. Under the menu path given
// ("Cars/" + the driver's name, from RaycastDriver::InitDebug) followed
// directly by the car name (the car actor's name, or its address in
// lower-case hexadecimal when that is empty) come the live inputs (read
// only), steering, engine and gearbox values, each axle's suspension and
// grip, the car's grip, roll damping and air coefficients and its health.
// Attaching also registers a grip-curve editor per axle (under
// "/Grip Curve/" + the axle's name) and a rigid-body editor for the body
// (under the car's prefix); detaching takes those away with the car's own
// items, so that nothing in the menu refers to the car once it is off.
//
// A part the car lacks (no raycast car, engine, health or body component)
// leaves its group out; the others are built as usual. Items read and
// write the components directly and hold the car's actor, which owns them.
//
// Threads: attached on the event loader's worker task, items run on the
// game thread; no lock of its own (the menu's tree locks its items).

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "zarn/debug/EditorItems.h"
#include "zarn/debug/TypeEditor.h"

namespace zarn {
namespace car {
class Driver;
}
namespace debug {

class CarEditor final : public TypeEditor {
public:
    explicit CarEditor(const boost::shared_ptr<car::Driver>& driver);
    ~CarEditor();

    const qx::String& GetCarName() const { return m_CarName; }

    void OnAddedToDebugMenu(const qx::String& path) override;
    void OnRemovedFromDebugMenu(const qx::String& path) override;

    // The setter of the read-only items.
    static void DoNothing(float) {}

private:
    boost::shared_ptr<car::Driver> m_Driver;
    qx::String m_CarName;
    EditorItems m_Items;
    // The registry paths of the grip-curve and rigid-body editors attached.
    orvostl::vector<qx::String> m_SubEditorPaths;
};

}  // namespace debug
}  // namespace zarn
