/*
 * Runs the nitro flames at the car's exhausts and an optional camera-space model through activate,
 * hold and deactivate clips. Two flags are shared by all players: m_NitroOn is what the clips
 * should head for, m_EffectShown whether anything is drawn. EnableNitro starts the clips; from
 * there each player moves on by its own triggers in OnAnimTrigger, and the end of the deactivate
 * clip clears the shown flag. Update applies that flag to emitters and camera model, so a change
 * is seen at the next update.
 */
#include "zarn/car/effects/NitroComponent.h"

#include "general/models/Model.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/cameras/CameraSpaceEffect.h"
#include "zarn/car/effects/CarEffectStage.h"
#include "zarn/rendering/AnimatedMeshComponent.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;
namespace clips = effectclips;

namespace {

qx::log::LogBuffer g_Warn("Car/NitroComponent/warn", &qx::log::warn, true, false);

// Sets both the mesh's rendering flag and the actor's enabled state, so the two agree after the
// call.
void ShowEmitter(rendering::AnimatedMeshComponent& emitter, bool show)
{
    if (const midp::ReferenceCountedPointer<m3g::Group>& mesh = emitter.GetMesh())
        mesh->SetRenderingEnable(show);
    // Only a change is passed on: enabling an actor tells every component
    // on it and below it.
    cs::Actor* actor = emitter.GetActorPointer();
    if (actor && actor->IsSelfEnabled() != show)
        actor->SetEnabled(show);
}

}  // namespace

const wchar_t* const NitroComponent::kCameraSpaceModelFile = L"/published/models/cars/fx_nitro_bonnet_bumper.m3g";

NitroComponent::NitroComponent() {}

NitroComponent::~NitroComponent()
{
    // The players outlive this component in the meshes and the camera's
    // effect list: they must not call back into it.
    // A flame whose actor has gone went with it (the car's tree is torn
    // down in any order).
    for (const cs::component_ptr<rendering::AnimatedMeshComponent>& emitter : m_Emitters) {
        // Asked before the emitter is dereferenced, since the handle may still be non-null when
        // its actor is gone.
        if (!emitter || emitter.GetActorReference().expired())
            continue;
        if (emitter->GetAnimPlayer() && emitter->GetAnimPlayer()->triggerListener == this)
            emitter->GetAnimPlayer()->triggerListener = nullptr;
    }
    if (m_CameraSpaceEffect && m_CameraSpaceEffect->GetModel()) {
        const boost::shared_ptr<AnimPlayer3D>& player = m_CameraSpaceEffect->GetModel()->animPlayer;
        if (player && player->triggerListener == this)
            player->triggerListener = nullptr;
    }
}

const cs::ComponentType* NitroComponent::Type()
{
    return cs::DefineComponentType<NitroComponent>(L"NitroComponent", general::components::UpdateComponent::Type(),
                                                   &Create, &Deserialize);
}

const cs::ComponentType* NitroComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> NitroComponent::Create()
{
    return cs::component_ptr<cs::Component>(new NitroComponent());
}

void NitroComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                 cs::SceneDeserializer& deserializer)
{
    NitroComponent* self = dynamic_cast<NitroComponent*>(component.get());
    if (!self)
        return;
    self->LoadData(deserializer, record);
}

// Enabling the actor does not bring the effect back after OnActorDisabled cleared the flag;
// EnableEffect(true) has to be called again.
void NitroComponent::OnActorEnabled() {}

void NitroComponent::OnActorDisabled()
{
    EnableEffect(false);
}

int32_t NitroComponent::GetDeserializePriority() const
{
    return kDeserializePriority;
}

void NitroComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    const sb::Array entries = record.Get<sb::Array>(L"NitroMeshArray");
    const int count = entries.Size();
    for (int i = 0; i < count; ++i) {
        const sb::Object entry = entries.Get<sb::Object>(i);
        const cs::component_ptr<rendering::AnimatedMeshComponent> emitter =
            lookup.FindComponent<rendering::AnimatedMeshComponent>(entry);
        // Skipped entries leave no gap: if entry 0 names no mesh, entry 1 becomes emitter 0. The
        // gear-change flare, which asks for emitters by index, sees these closed-up numbers.
        if (!emitter) {
            QX_LOG(g_Warn) << "NitroMeshArray entry " << i << " (\"" << entry.Get<qx::String>(L"path")
                           << "\") names no animated mesh: skipped\n";
            continue;
        }
        m_Emitters.push_back(emitter);
        if (emitter->GetAnimPlayer())
            emitter->GetAnimPlayer()->triggerListener = this;
        // Puts the flame into the current state at once, so it does not show in its prefab state
        // until the first Update.
        ShowEmitter(*emitter, m_EffectShown);
    }
}

void NitroComponent::Update(const qx::Timestep& step)
{
    if (m_CameraSpaceEffect) {
        Model* model = m_CameraSpaceEffect->GetModel().get();
        // The order of the tests matters: joining the world is itself a step of the condition and
        // runs only for a shown model without a parent. The registered flag comes last, so a model
        // that has lost its parent joins again but is not added to the camera's effect list a
        // second time.
        if (effectmodel::IsShown(model) && !model->rootGroup->GetParent() && effectmodel::JoinRaceWorld(GetActorPointer(), model) &&
            !m_CameraSpaceRegistered) {
            m_CameraSpaceRegistered = true;
            effectmodel::AddCameraSpaceEffect(GetActorPointer(), m_CameraSpaceEffect);
        }
        effectmodel::Advance(model, static_cast<float>(step.GetMilliseconds()));
    }
    // Runs after the advance, whose trigger may have cleared m_EffectShown; the model is then
    // hidden in this same update.
    ShowEffect(m_EffectShown);
}

// Starts the clips but leaves m_EffectShown as it is, so the flames are drawn only if
// EnableEffect(true) has been called too.
void NitroComponent::EnableNitro()
{
    m_NitroOn = true;
    for (const cs::component_ptr<rendering::AnimatedMeshComponent>& emitter : m_Emitters) {
        if (emitter && emitter->GetAnimPlayer())
            emitter->GetAnimPlayer()->SetAnim(qx::String(clips::kActivate), clips::kRestartFlags);
    }
    if (m_CameraSpaceEffect)
        effectmodel::Play(m_CameraSpaceEffect->GetModel().get(), clips::kActivate, clips::kRestartFlags);
}

void NitroComponent::DisableNitro()
{
    // No clip is cut short. Switched off during the activate clip, a flame plays on to that clip's
    // end trigger, takes the deactivate clip there, and clears the shown flag when that one ends.
    m_NitroOn = false;
}

void NitroComponent::EnableEffect(bool enable)
{
    // Only the flag changes here, so a trigger can call this without disabling an actor while its
    // player is still advancing.
    m_EffectShown = enable;
}

void NitroComponent::ShowEffect(bool show)
{
    for (const cs::component_ptr<rendering::AnimatedMeshComponent>& emitter : m_Emitters) {
        if (emitter)
            ShowEmitter(*emitter, show);
    }
    if (m_CameraSpaceEffect) {
        effectmodel::SetShown(m_CameraSpaceEffect->GetModel().get(), show);
        m_CameraSpaceEffect->visible = show;
    }
}

void NitroComponent::OnAnimTrigger(const qx::String& name, AnimPlayer3D* player)
{
    if (!player)
        return;
    // Decides by the nitro state at the moment the clip ends, not at its start: still on leads to
    // the held clip, switched off meanwhile leads straight to the deactivate clip.
    if (name == clips::kEndActivate) {
        player->SetAnim(qx::String(m_NitroOn ? clips::kActive : clips::kDeactivate), clips::kRestartFlags);
    } else if (name == clips::kEndLoop) {
        // While nitro is on the held clip goes on by its own loop setting.
        if (!m_NitroOn)
            player->SetAnim(qx::String(clips::kDeactivate), clips::kRestartFlags);
    } else if (name == clips::kEndDeactivate) {
        // Nitro that is on again by the end of the fade starts over instead of hiding. Otherwise
        // the shared flag is cleared, so the first player to finish its fade hides the emitters
        // and the camera model alike.
        if (m_NitroOn)
            player->SetAnim(qx::String(clips::kActivate), clips::kRestartFlags);
        else
            EnableEffect(false);
    }
}

bool NitroComponent::CreateCameraSpaceEffect()
{
    boost::shared_ptr<Model> model(new Model());
    model->Load(qx::String(kCameraSpaceModelFile), 0);
    // Load's outcome is read from the root group: no children means nothing was loaded. The new
    // model is dropped then, and m_CameraSpaceEffect keeps its former value.
    QX_FAIL_COND_V(model->rootGroup->GetChildCount() == 0, g_Warn, false,
                   "\"" << qx::String(kCameraSpaceModelFile) << "\" gives no model: no camera-space nitro");
    if (model->animPlayer)
        model->animPlayer->triggerListener = this;
    m_CameraSpaceEffect.reset(new cameras::CameraSpaceEffect(model));
    // A new effect object has not been added to the camera's list yet, so Update must register it
    // once more.
    m_CameraSpaceRegistered = false;
    // Takes over the current state, so an effect made while nitro is already showing appears
    // without waiting for a change.
    effectmodel::SetShown(model.get(), m_EffectShown);
    return true;
}

cs::component_ptr<rendering::AnimatedMeshComponent> NitroComponent::GetEmitter(size_t index) const
{
    // Callers may ask for more emitters than the car has: with one emitter, index 1 gives an empty
    // handle.
    if (index >= m_Emitters.size())
        return cs::component_ptr<rendering::AnimatedMeshComponent>();
    return m_Emitters[index];
}

}  // namespace car
}  // namespace zarn
