#pragma once
// Plays the keyframe animation of another actor's scene node on a loop of
// one second: each update moves the component's clock on by the step and
// animates the node at the clock's time. The clock starts again from 0 on
// the step that takes it past 1000 ms (the overshoot is dropped), so the
// node restarts from its beginning whatever its animation's own length;
// scenery loops such as flags and fans are authored to one second.
// Placed by scene data under the type name "AnimationComponent":
//   "AnimatedNode": {"path": actor path of a node component}
//   "LayerName": its update layer.
//
// Deserialization may run on a loader task; afterwards game thread only,
// like the update manager that ticks it.

#include <cstdint>

#include "general/components/UpdateComponent.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Object3D.h"

namespace zarn {
namespace rendering {

class AnimationComponent : public general::components::UpdateComponent {
public:
    // The clock's loop, in milliseconds.
    static constexpr int32_t kLoopMilliseconds = 1000;

    AnimationComponent();
    ~AnimationComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Resolves "AnimatedNode" through the scene lookup; a path that names
    // no node component (or one without a node) leaves the animated node as
    // it was, with a log line. "LayerName" (empty when absent) becomes the
    // update layer.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Without a node nothing moves, the clock neither. A negative step is
    // refused with a log line.
    void Update(const qx::Timestep& step) override;

    int32_t GetElapsedMilliseconds() const { return m_Elapsed; }
    const midp::ReferenceCountedPointer<m3g::Object3D>& GetAnimatedNode() const { return m_AnimatedNode; }
    void SetAnimatedNode(const midp::ReferenceCountedPointer<m3g::Object3D>& node) { m_AnimatedNode = node; }

private:
    int32_t m_Elapsed = 0;
    midp::ReferenceCountedPointer<m3g::Object3D> m_AnimatedNode;
};

}  // namespace rendering
}  // namespace zarn
