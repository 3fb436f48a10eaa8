#pragma once
// The race scene's physics world in the debug menu, under the path given
// (the race layer attaches it under "Physics"):
//   "/Gravity"        the vertical gravity, -20 to 20
//   "/Timestep (ms)"  the fixed step shown as a rate in steps per second
//                     (the name is the menu's own), 0 to 150
//
// The world outlives the editor: the registry is cleared before the race
// layer and its scene go. Game thread for the items; attached on the event
// loader's worker task.

#include "zarn/debug/EditorItems.h"
#include "zarn/debug/TypeEditor.h"

namespace zarn {
namespace physics {
class PhysicsWorld;
}
namespace debug {

class PhysicsWorldEditor final : public TypeEditor {
public:
    explicit PhysicsWorldEditor(physics::PhysicsWorld& world) : m_World(world) {}
    ~PhysicsWorldEditor() = default;

    // 1 / step truncated toward zero (within 1e-4 of the next whole rate
    // counts as it, so a rate set reads back unchanged); 0 for a step of 0
    // (the default 0.033 s shows 30).
    int GetPhysicsFPS() const;
    // A stopped step (0) stays stopped; otherwise the step becomes 1 / rate.
    // A rate of 0 or less while the world steps is refused with a log line:
    // it would stop the world with no way back from the menu.
    void SetPhysicsFPS(int rate);

    void OnAddedToDebugMenu(const qx::String& path) override;
    void OnRemovedFromDebugMenu(const qx::String& path) override;

private:
    physics::PhysicsWorld& m_World;
    EditorItems m_Items;
};

}  // namespace debug
}  // namespace zarn
