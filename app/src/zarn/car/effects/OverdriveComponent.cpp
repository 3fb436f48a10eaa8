/*
 * Runs up to four animated models as one boost effect. The constructor loads them hidden and makes
 * the component their players' listener. Switching the boost on or off only starts clips and sets
 * visibility; Update then attaches shown models to the race world, moves the anchored ones and
 * advances their clips. The end triggers arrive in OnAnimTrigger, which moves a model on to its
 * looping clip or hides it. Update passes over a hidden model, so a model has to stay shown until
 * its closing clip has ended.
 */
#include "zarn/car/effects/OverdriveComponent.h"

#include "general/models/Model.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "zarn/cameras/CameraSpaceEffect.h"
#include "zarn/car/effects/CarEffectStage.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
namespace clips = effectclips;

namespace {

qx::log::LogBuffer g_Warn("Car/OverdriveComponent/warn", &qx::log::warn, true, false);

using TransformPtr = cs::component_ptr<cs::transforms::TransformComponent>;

// Walks up the type's parents comparing names, so a type derived from the brake light counts as
// one too.
bool IsBrakelight(const cs::Component& component)
{
    for (const cs::ComponentType* type = component.GetType(); type; type = type->GetParent()) {
        if (type->GetName() == OverdriveComponent::kBrakelightTypeName)
            return true;
    }
    return false;
}

TransformPtr TransformOf(const cs::Actor& actor)
{
    return cs::component_ptr_cast<cs::transforms::TransformComponent>(
        actor.GetComponent(cs::transforms::TransformComponent::Type()));
}

// The actors of the car's brake lights, the car actor's own first, then its
// descendants depth first, until out is full.
void CollectBrakelightAnchors(const cs::Actor& actor, TransformPtr* out, int capacity, int& count)
{
    for (const cs::owner_component_ptr& entry : actor.GetComponents()) {
        if (count >= capacity)
            return;
        // Each light takes a slot, so an actor with two of them fills two slots with the same
        // transform.
        if (entry.component && IsBrakelight(*entry.component))
            out[count++] = TransformOf(actor);
    }
    for (const boost::shared_ptr<cs::Actor>& child : actor.GetChildren()) {
        if (child)
            CollectBrakelightAnchors(*child, out, capacity, count);
    }
}

boost::shared_ptr<Model> LoadModel(const wchar_t* path)
{
    boost::shared_ptr<Model> model(new Model());
    model->Load(qx::String(path), 0);
    return model;
}

}  // namespace

const wchar_t* const OverdriveComponent::kCarModelFile = L"/published/models/cars/fx_overdrive.m3g";
const wchar_t* const OverdriveComponent::kLightModelFile = L"/published/models/cars/fx_overdrive_lights.m3g";
const wchar_t* const OverdriveComponent::kCameraSpaceModelFile =
    L"/published/models/cars/fx_overdrive_bonnet_bumper.m3g";
const wchar_t* const OverdriveComponent::kBrakelightTypeName = L"BrakelightComponent";

OverdriveComponent::OverdriveComponent(cs::Actor* carActor, bool isPlayer)
{
    m_Models[0] = LoadModel(kCarModelFile);
    if (carActor) {
        m_Anchors[0] = TransformOf(*carActor);
        int found = 0;
        // Slot 0 is the car itself, so the search writes from slot 1 and has room for 3 - 1 = 2
        // lights. Anchor n then belongs to model n; the log counts lights from 0, so an empty slot
        // 2 is reported as brake light 1.
        CollectBrakelightAnchors(*carActor, m_Anchors + 1, kAnchorCount - 1, found);
        // A flare with no light to sit at would hang at the world's origin.
        for (int slot = 1; slot < kAnchorCount; ++slot) {
            if (m_Anchors[slot])
                m_Models[slot] = LoadModel(kLightModelFile);
            else
                QX_LOG(g_Warn) << "brake light " << (slot - 1) << " of " << carActor->GetName()
                               << " missing: no overdrive light flare there\n";
        }
    } else {
        QX_LOG(g_Warn) << "no car actor: only the overdrive's car model\n";
    }
    if (isPlayer) {
        m_Models[kCameraSpaceModel] = LoadModel(kCameraSpaceModelFile);
        m_CameraSpaceEffect.reset(new cameras::CameraSpaceEffect(m_Models[kCameraSpaceModel]));
    }
    for (const boost::shared_ptr<Model>& model : m_Models) {
        if (!model)
            continue;
        effectmodel::SetShown(model.get(), false);
        if (model->animPlayer)
            model->animPlayer->triggerListener = this;
    }
}

OverdriveComponent::~OverdriveComponent()
{
    // The models are shared through GetModel and the camera-space effect and can outlive this
    // component, so their players must not keep pointing to it. A player that has been given
    // another listener since is left alone.
    for (const boost::shared_ptr<Model>& model : m_Models) {
        if (model && model->animPlayer && model->animPlayer->triggerListener == this)
            model->animPlayer->triggerListener = nullptr;
    }
}

const cs::ComponentType* OverdriveComponent::Type()
{
    return cs::DefineComponentType<OverdriveComponent>(
        L"OverdriveComponent", general::components::UpdateComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* OverdriveComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> OverdriveComponent::Create()
{
    // Made by the race loader with its car, never from data.
    return cs::component_ptr<cs::Component>();
}

void OverdriveComponent::Deserialize(const cs::component_ptr<cs::Component>&, const qx::serialization::Object&,
                                     cs::SceneDeserializer&)
{
}

void OverdriveComponent::EnableOverdrive()
{
    for (const boost::shared_ptr<Model>& model : m_Models) {
        if (!model)
            continue;
        effectmodel::Play(model.get(), clips::kActivate, clips::kRestartFlags);
        effectmodel::SetShown(model.get(), true);
    }
    if (m_CameraSpaceEffect)
        m_CameraSpaceEffect->visible = true;
}

void OverdriveComponent::DisableOverdrive()
{
    // The models stay shown here: Update advances shown models only, and the trigger that hides
    // them comes from the running clip.
    for (const boost::shared_ptr<Model>& model : m_Models) {
        if (model)
            effectmodel::Play(model.get(), clips::kDeactivate, clips::kRestartFlags);
    }
    if (m_CameraSpaceEffect)
        m_CameraSpaceEffect->visible = false;
}

void OverdriveComponent::Update(const qx::Timestep& step)
{
    // The models go through the scene of the component's own actor, else
    // that of the car's: both are the car's.
    const cs::Actor* stageActor = GetActorPointer();
    if (!stageActor && m_Anchors[0])
        stageActor = m_Anchors[0]->GetActorPointer();
    for (int index = 0; index < kModelCount; ++index) {
        Model* model = m_Models[index].get();
        if (!effectmodel::IsShown(model))
            continue;
        // The order of the tests matters: joining is tried only while the root group has no
        // parent, and the camera-space effect is registered only once its model has joined. A join
        // that fails and leaves the group without a parent is tried again at the next update.
        if (!model->rootGroup->GetParent() && effectmodel::JoinRaceWorld(stageActor, model) && index == kCameraSpaceModel &&
            !m_CameraSpaceRegistered) {
            m_CameraSpaceRegistered = true;
            effectmodel::AddCameraSpaceEffect(stageActor, m_CameraSpaceEffect);
        }
        // m_Anchors has three slots, so the index test also keeps the camera-space model, index 3,
        // from reading past its end.
        if (index < kAnchorCount && m_Anchors[index])
            model->rootGroup->SetTransformTo(m_Anchors[index]->GetWorldTransform());
        effectmodel::Advance(model, static_cast<float>(step.GetMilliseconds()));
    }
}

void OverdriveComponent::OnAnimTrigger(const qx::String& name, AnimPlayer3D* player)
{
    if (!player)
        return;
    for (const boost::shared_ptr<Model>& model : m_Models) {
        // The player tells which model the trigger belongs to, so one model can hide while another
        // still plays. Triggers other than these two are ignored, which leaves "ACTIVE" looping
        // until DisableOverdrive replaces it.
        if (!model || model->animPlayer.get() != player)
            continue;
        if (name == clips::kEndActivate)
            player->SetAnim(qx::String(clips::kActive), clips::kRestartLoopingFlags);
        else if (name == clips::kEndDeactivate)
            effectmodel::SetShown(model.get(), false);
        return;
    }
}

const boost::shared_ptr<Model>& OverdriveComponent::GetModel(int index) const
{
    // Static because the result is returned by reference and must outlive the call.
    static const boost::shared_ptr<Model> none;
    if (index < 0 || index >= kModelCount)
        return none;
    return m_Models[index];
}

}  // namespace car
}  // namespace zarn
