#pragma once
// One rigid body in the debug menu, under the path given (the car editor
// attaches one for each car's body under its own item prefix):
//   "/Position/X" .. "/Position/Z"                  -100 to 100
//   "/Linear Velocity/X" .. "/Linear Velocity/Z"    -100 to 100
//   "/Linear Velocity/Scaler"  the speed (m/s), read only, 0 to 1 offered
//   "/Angular Velocity/X" .. "/Angular Velocity/Z"  -10 to 10
// Each setter replaces one coordinate of the body's current value. The
// editor and its items keep the body's actor, and so the body, alive; values are read live, nothing is cached.

#include "qx/componentsold/ComponentPtr.h"
#include "zarn/debug/EditorItems.h"
#include "zarn/debug/TypeEditor.h"

namespace zarn {
namespace physics {
class RigidBodyComponent;
}
namespace debug {

class RigidBodyEditor final : public TypeEditor {
public:
    typedef qx::componentsold::component_ptr<physics::RigidBodyComponent> BodyPtr;

    // A null body gives an editor that adds no items (with a log line).
    explicit RigidBodyEditor(const BodyPtr& body);
    ~RigidBodyEditor();

    float GetPositionX() const;
    float GetPositionY() const;
    float GetPositionZ() const;
    void SetPositionX(float x);
    void SetPositionY(float y);
    void SetPositionZ(float z);
    float GetLinearVelocityX() const;
    float GetLinearVelocityY() const;
    float GetLinearVelocityZ() const;
    void SetLinearVelocityX(float x);
    void SetLinearVelocityY(float y);
    void SetLinearVelocityZ(float z);
    // The speed; its setter does nothing.
    float GetLinearVelocity() const;
    void SetLinearVelocity(float) {}
    float GetAngularVelocityX() const;
    float GetAngularVelocityY() const;
    float GetAngularVelocityZ() const;
    void SetAngularVelocityX(float x);
    void SetAngularVelocityY(float y);
    void SetAngularVelocityZ(float z);

    void OnAddedToDebugMenu(const qx::String& path) override;
    void OnRemovedFromDebugMenu(const qx::String& path) override;

private:
    enum Quantity { kPosition, kLinearVelocity, kAngularVelocity };
    // The items hold the body rather than the editor.
    static float InternalGet(physics::RigidBodyComponent* body, Quantity quantity, int axis);
    static float InternalSpeed(physics::RigidBodyComponent* body);
    static void InternalSet(physics::RigidBodyComponent* body, Quantity quantity, int axis, float value);

    // The body and its actor, which owns it (a handle alone owns nothing).
    HeldComponent<physics::RigidBodyComponent> m_Body;
    EditorItems m_Items;
};

}  // namespace debug
}  // namespace zarn
