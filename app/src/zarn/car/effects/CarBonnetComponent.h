#pragma once
// The bonnet seen from the bonnet camera: a mesh of the car prefab on a
// child of the car's "Bonnet" actor, drawn over the world (render layer 51,
// no depth test, depth still written) and rocked by a small noise-driven
// roll and pitch whose pace follows the car's speed, so that the view does
// not look frozen. Entering a scene prepares the mesh's first appearance
// (making it, and its compositing mode, when missing) and hides the
// "Bonnet" group; the driver shows it in the bonnet view.
//
// Placed by scene data under the type name "CarBonnetComponent"; it has no
// data keys. Without a mesh, a transform or a car it does nothing.
//
// Game thread only.

#include "general/components/UpdateComponent.h"

namespace qx {
namespace componentsold {
namespace m3g {
class MeshComponent;
}
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace debug {
class Tweaks;
}

namespace car {

class RaycastCarComponent;

class CarBonnetComponent : public general::components::UpdateComponent {
public:
    static constexpr int kBonnetLayer = 51;

    CarBonnetComponent();
    ~CarBonnetComponent() override;

    // "CarBonnetComponent", an update component.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Reads nothing.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    // Rocks the bonnet while it is on screen.
    void Update(const qx::Timestep& step) override;

    // The tuning table read at every update; not owned. Null (the default)
    // reads the game's one table.
    void SetTweaks(const debug::Tweaks* tweaks) { m_Tweaks = tweaks; }
    float GetNoiseTime() const { return m_NoiseTime; }
    const qx::componentsold::component_ptr<RaycastCarComponent>& GetCar() const { return m_Car; }

private:
    qx::componentsold::component_ptr<qx::componentsold::m3g::MeshComponent> m_Mesh;
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> m_Transform;
    qx::componentsold::component_ptr<RaycastCarComponent> m_Car;
    float m_NoiseTime = 0.0f;
    const debug::Tweaks* m_Tweaks = nullptr;
};

}  // namespace car
}  // namespace zarn
