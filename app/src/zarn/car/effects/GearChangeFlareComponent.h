#pragma once
// A short flare at each of the car's first two exhausts (the nitro
// emitters 0 and 1) whenever the engine shifts up. Not in prefab data: the
// race's driver loader makes one for every racing car on a new child actor
// of the car. The flare's length, fade and size are in the flare model's
// clip, which hides the flare with a trigger at the end of its run.
//
// Without an engine or a nitro component the flare stays idle (one log
// line at construction).
//
// Game thread only. The engine's shifted-up flag is written by the fixed
// step and read here once a frame: an up-shift flagged in an earlier
// sub-step of the same frame is gone by then and makes no flare.

#include <boost/shared_ptr.hpp>

#include "general/animation/AnimPlayer3D.h"
#include "general/components/UpdateComponent.h"

class Model;

namespace qx {
namespace componentsold {
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {

class EngineComponent;
class NitroComponent;
class RaycastCarComponent;

class GearChangeFlareComponent : public general::components::UpdateComponent, public AnimPlayer3D::TriggerListener {
public:
    static const wchar_t* const kFlareModelFile;  // "/published/models/cars/fx_gearchange_flare.m3g"
    static constexpr int kSlotCount = 2;

    // Either may be null: the flare then shows nothing.
    GearChangeFlareComponent(const qx::componentsold::component_ptr<RaycastCarComponent>& car,
                             const qx::componentsold::component_ptr<NitroComponent>& nitro);
    ~GearChangeFlareComponent() override;

    // "GearChangeFlareComponent"; it only names the component: Create
    // makes nothing and Deserialize reads nothing.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Fires the flares on an up-shift, then moves and advances the shown
    // ones.
    void Update(const qx::Timestep& step) override;
    // Any trigger hides the flare whose player reported it.
    void OnAnimTrigger(const qx::String& name, AnimPlayer3D* player) override;

    // Empty where the slot has no exhaust.
    const boost::shared_ptr<Model>& GetFlare(int slot) const;

private:
    boost::shared_ptr<Model> m_Flares[kSlotCount];
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> m_Exhausts[kSlotCount];
    qx::componentsold::component_ptr<EngineComponent> m_Engine;
};

}  // namespace car
}  // namespace zarn
