#pragma once
// The nitro burn on a car's root actor: the exhaust flames named by the
// prefab (animated meshes, each with its own clips) and, on the local
// player's car, a model drawn at the camera in the bumper and bonnet views.
// The engine switches it (INitroEffect): EnableEffect shows or hides it,
// EnableNitro and DisableNitro steer the clips, which run
// "ACTIVATE" -> "ACTIVE" while nitro is on and end in "DEACTIVATE":
//
//   trigger          nitro on          nitro off
//   "EndActivate"    "ACTIVE"          "DEACTIVATE"
//   "EndLoop"        -                 "DEACTIVATE"
//   "EndDeactivate"  "ACTIVATE"        effect off
//
// The held clip loops by its own setting. Disabling the actor turns the
// effect off; enabling it again waits for the engine to show it.
// Placed by scene data under the type name "NitroComponent":
//   "NitroMeshArray": objects with "path", the actor path of an animated
//   mesh component; an entry naming none is skipped with a log line.
//
// Game thread only.

#include <boost/shared_ptr.hpp>

#include "general/animation/AnimPlayer3D.h"
#include "general/components/UpdateComponent.h"
#include "qx/OrvoSTL.h"
#include "zarn/car/simulation/EngineComponent.h"

class Model;

namespace zarn {
namespace cameras {
class CameraSpaceEffect;
}
namespace rendering {
class AnimatedMeshComponent;
}

namespace car {

class NitroComponent : public general::components::UpdateComponent,
                       public AnimPlayer3D::TriggerListener,
                       public INitroEffect {
public:
    static const wchar_t* const kCameraSpaceModelFile;  // "/published/models/cars/fx_nitro_bonnet_bumper.m3g"
    // Loaded after the meshes it names.
    static constexpr int32_t kDeserializePriority = 5;

    NitroComponent();
    ~NitroComponent() override;

    // "NitroComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // LoadData alone.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Enabling the actor changes nothing; disabling it turns the effect
    // off. Neither touches the active flag.
    void OnActorEnabled() override;
    void OnActorDisabled() override;
    int32_t GetDeserializePriority() const override;
    // Appends the emitters named, listens to their players and hides them.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;
    // Joins the camera-space model to the race world when it first shows
    // and advances its clip (shown or not); then ShowEffect with the flag.
    void Update(const qx::Timestep& step) override;

    // Sets nitro on and starts "ACTIVATE" on every emitter and on the
    // camera-space model.
    void EnableNitro() override;
    // Clears nitro on; the clips end it at their next trigger.
    void DisableNitro() override;
    // Stores the flag; the next update applies it.
    void EnableEffect(bool enable) override;
    // Shows or hides every emitter (mesh and actor) and the camera-space
    // model now.
    virtual void ShowEffect(bool show);
    void OnAnimTrigger(const qx::String& name, AnimPlayer3D* player) override;

    // Loads the camera-space model (the local player's car only) and keeps
    // it in a new camera-space effect; false, no effect, when the model
    // file gives no node.
    bool CreateCameraSpaceEffect();
    const boost::shared_ptr<cameras::CameraSpaceEffect>& GetCameraSpaceEffect() const
    {
        return m_CameraSpaceEffect;
    }

    // Null past the end.
    qx::componentsold::component_ptr<rendering::AnimatedMeshComponent> GetEmitter(size_t index) const;
    size_t GetEmitterCount() const { return m_Emitters.size(); }
    bool IsNitroOn() const { return m_NitroOn; }
    bool IsEffectShown() const { return m_EffectShown; }

private:
    bool m_NitroOn = false;
    orvostl::vector<qx::componentsold::component_ptr<rendering::AnimatedMeshComponent>> m_Emitters;
    boost::shared_ptr<cameras::CameraSpaceEffect> m_CameraSpaceEffect;
    bool m_EffectShown = false;
    // Registered with the race's camera manager once, when first shown.
    bool m_CameraSpaceRegistered = false;
};

}  // namespace car
}  // namespace zarn
