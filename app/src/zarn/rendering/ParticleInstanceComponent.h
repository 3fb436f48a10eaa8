#pragma once
// How scene data puts a particle effect on an actor: when the component's
// data load, it loads the effect named by "Filename" at "Scale" (0 when
// absent) and adds a ParticleSystemComponent over it to its own actor,
// visible. With "SetOwnerToWorldspace" the effect is drawn in world space,
// so that its particles stay where they were emitted while the actor moves.
// The work is done once, at load; afterwards it only keeps its values.
// Placed by scene data under the type name "ParticleInstanceComponent".
//
// Scene loading: on whichever thread loads the scene (the particle cache
// locks for itself).

#include <cstdint>

#include "qx/QXString.h"
#include "qx/componentsold/Component.h"

namespace zarn {
namespace rendering {

class ParticleInstanceComponent : public qx::componentsold::Component {
public:
    // After the meshes (-10), with the transforms.
    static constexpr int32_t kDeserializePriority = -5;

    ParticleInstanceComponent();
    ~ParticleInstanceComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    int32_t GetDeserializePriority() const override;
    // "Filename" (empty), "SetOwnerToWorldspace" (false), "Scale" (0; a NaN
    // or an infinity reads as 0 with a log line). The particle system
    // component is added even when the file gives no effect: it has no mesh
    // and draws nothing.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    const qx::String& GetFilename() const { return m_Filename; }
    bool IsSetOwnerToWorldSpace() const { return m_SetOwnerToWorldSpace; }
    float GetScale() const { return m_Scale; }

private:
    qx::String m_Filename;
    bool m_SetOwnerToWorldSpace;
    float m_Scale;
};

}  // namespace rendering
}  // namespace zarn
