#pragma once
// Plays the keyframe animation of its actor's group or mesh on a clock of
// its own that runs only while the actor is active. For a group, which
// stands in for a node animated in a model file, the animated pose is
// copied into the actor's transform so that the actor follows the node.
// The race scene and the showroom call Animate once per frame.

#include <cstdint>

#include "microedition/ReferenceCountedPointer.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Component.h"

namespace m3g {
class Object3D;
}

namespace qx {
namespace componentsold {
namespace m3g {

class M3GAnimatorComponent : public Component {
public:
    M3GAnimatorComponent();
    ~M3GAnimatorComponent() override;

    static const ComponentType* Type();
    const ComponentType* GetType() const override;
    static component_ptr<Component> Create();
    // Binds the target from the actor's group component, else its mesh
    // component; the record has no keys.
    static void Deserialize(const component_ptr<Component>& component, const serialization::Object& record,
                            SceneDeserializer& deserializer);

    // After the group and mesh components it binds to have loaded.
    int32_t GetDeserializePriority() const override;

    // Advances the clock by the step and applies the animation at the new
    // time; nothing at all while the actor is inactive.
    void Animate(qx::Timestep step);

    const midp::ReferenceCountedPointer<::m3g::Object3D>& GetTarget() const { return m_Target; }
    bool IsCopyingPose() const { return m_CopyPose; }
    // Milliseconds of active time so far.
    int32_t GetTime() const { return m_Time; }

private:
    void InternalBindTarget();
    void InternalCopyPose();

    midp::ReferenceCountedPointer<::m3g::Object3D> m_Target;
    bool m_CopyPose;
    int32_t m_Time;
};

}  // namespace m3g
}  // namespace componentsold
}  // namespace qx
