#pragma once
// One brake light of a car: the mesh of its direct child actor "mesh",
// shown while the car brakes. With the tail lights switched on (a night
// race) the mesh stays lit at a quarter tint and brightens while braking.
//
// Comes from car prefab data; the scenes that show cars run it in their
// frame-update layer "BrakelightComponent". Game thread only.

#include "general/components/UpdateComponent.h"
#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
namespace m3g {
class MeshComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {

class VehicleInputStateComponent;

class BrakelightComponent : public general::components::UpdateComponent {
public:
    // The tint of a lit tail light while the car does not brake.
    static constexpr float kTailLightTint = 0.25f;

    // An empty update-layer name until the prefab gives one.
    BrakelightComponent();
    ~BrakelightComponent() override;

    // "BrakelightComponent", derived from the update component's type.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "LayerName".
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Finds the mesh (the child "mesh" and its mesh component) and, only
    // with a mesh, the car's inputs on this actor or the nearest ancestor.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    void Update(const qx::Timestep& step) override;
    void OnActivated() override;
    // The actor was disabled: the light goes out.
    void OnDeactivated() override;

    // Without the tail lights the mesh shows exactly while the brake input
    // is above 0 (its tint untouched); with them it always shows, at full
    // tint while braking and a quarter otherwise. Nothing without inputs.
    void UpdateLights();
    void SetTailLightsEnabled(bool enabled);
    bool IsTailLightsEnabled() const { return m_TailLightsEnabled; }

    const qx::componentsold::component_ptr<qx::componentsold::m3g::MeshComponent>& GetMesh() const { return m_Mesh; }
    const qx::componentsold::component_ptr<VehicleInputStateComponent>& GetInputState() const { return m_InputState; }

private:
    qx::componentsold::component_ptr<qx::componentsold::m3g::MeshComponent> m_Mesh;
    bool m_TailLightsEnabled;
    qx::componentsold::component_ptr<VehicleInputStateComponent> m_InputState;
};

}  // namespace car
}  // namespace zarn
