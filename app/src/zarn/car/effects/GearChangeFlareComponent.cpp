/*
 * Plays a short flare model at up to two exhausts when the engine reports an up-shift. The
 * constructor pairs each usable nitro emitter with a model of its own, so the nitro component must
 * have loaded its emitters by then; they are not asked for again. Update starts the clips, then
 * moves and advances the models that are shown. The clip's trigger comes back through
 * OnAnimTrigger and hides the model, so the shown state alone tells whether a flare is running.
 */
#include "zarn/car/effects/GearChangeFlareComponent.h"

#include "general/models/Model.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "zarn/car/effects/CarEffectStage.h"
#include "zarn/car/effects/NitroComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/rendering/AnimatedMeshComponent.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
namespace clips = effectclips;

namespace {

qx::log::LogBuffer g_Warn("Car/GearChangeFlareComponent/warn", &qx::log::warn, true, false);

}  // namespace

const wchar_t* const GearChangeFlareComponent::kFlareModelFile = L"/published/models/cars/fx_gearchange_flare.m3g";

GearChangeFlareComponent::GearChangeFlareComponent(const cs::component_ptr<RaycastCarComponent>& car,
                                                   const cs::component_ptr<NitroComponent>& nitro)
{
    const cs::Actor* carActor = car ? car->GetActorPointer() : nullptr;
    if (carActor)
        m_Engine = cs::component_ptr_cast<EngineComponent>(carActor->GetComponent(EngineComponent::Type()));
    // The engine is looked up before this check; a missing engine or nitro component ends
    // construction here with both slots still empty.
    QX_FAIL_COND(!m_Engine, g_Warn, "no engine on the car: the gear-change flare stays idle");
    QX_FAIL_COND(!nitro, g_Warn, "no nitro component on the car: the gear-change flare has no exhausts");
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const cs::component_ptr<rendering::AnimatedMeshComponent> emitter =
            nitro->GetEmitter(static_cast<size_t>(slot));
        cs::Actor* exhaust = emitter ? emitter->GetActorPointer() : nullptr;
        cs::transforms::TransformComponent* transform = exhaust ? exhaust->GetTransformComponent() : nullptr;
        // Slots are filled independently: if emitter 0 has no transform and emitter 1 has one,
        // slot 0 stays empty and slot 1 still works. Code that walks the slots must test each one.
        if (!transform)
            continue;
        m_Exhausts[slot] = cs::component_ptr_cast<cs::transforms::TransformComponent>(
            exhaust->GetComponent(cs::transforms::TransformComponent::Type()));
        boost::shared_ptr<Model> flare(new Model());
        flare->Load(qx::String(kFlareModelFile), 0);
        // Loaded hidden, so nothing shows at the exhaust before the first up-shift.
        effectmodel::SetShown(flare.get(), false);
        if (flare->animPlayer)
            flare->animPlayer->triggerListener = this;
        m_Flares[slot] = flare;
    }
}

GearChangeFlareComponent::~GearChangeFlareComponent()
{
    // GetFlare hands out shared pointers, so a model may live longer than this component; its
    // player must not keep a pointer to a destroyed listener. A listener that someone else has set
    // since is left alone.
    for (const boost::shared_ptr<Model>& flare : m_Flares) {
        if (flare && flare->animPlayer && flare->animPlayer->triggerListener == this)
            flare->animPlayer->triggerListener = nullptr;
    }
}

const cs::ComponentType* GearChangeFlareComponent::Type()
{
    return cs::DefineComponentType<GearChangeFlareComponent>(
        L"GearChangeFlareComponent", general::components::UpdateComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* GearChangeFlareComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> GearChangeFlareComponent::Create()
{
    // Made by the race loader with its car, never from data.
    return cs::component_ptr<cs::Component>();
}

void GearChangeFlareComponent::Deserialize(const cs::component_ptr<cs::Component>&, const qx::serialization::Object&,
                                           cs::SceneDeserializer&)
{
}

void GearChangeFlareComponent::Update(const qx::Timestep& step)
{
    if (!m_Engine)
        return;
    // One flag starts both slots. A flare that is still running is played from here again, so a
    // quick second shift does not wait for the first flare to end.
    if (m_Engine->HasShiftedUp()) {
        // Made once: a gear change plays it without allocating.
        static const qx::String activate(clips::kActivate);
        for (const boost::shared_ptr<Model>& flare : m_Flares) {
            if (!flare)
                continue;
            // Shown again first, because the trigger at the end of the previous run hid it and the
            // loop below skips hidden models.
            effectmodel::SetShown(flare.get(), true);
            effectmodel::Play(flare.get(), activate, clips::kRestartFlags);
        }
    }
    // Runs after the start above, so a flare fired in this update is also placed at its exhaust in
    // this update, not left where the last one ended.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        Model* flare = m_Flares[slot].get();
        if (!effectmodel::IsShown(flare))
            continue;
        // Through the scene of its own actor, else that of its exhaust's:
        // both are the car's.
        const cs::Actor* stageActor = GetActorPointer();
        if (!stageActor && m_Exhausts[slot])
            stageActor = m_Exhausts[slot]->GetActorPointer();
        effectmodel::JoinRaceWorld(stageActor, flare);
        effectmodel::Advance(flare, static_cast<float>(step.GetMilliseconds()));
        // The trigger may have hidden it; it still goes with its exhaust.
        if (m_Exhausts[slot])
            flare->rootGroup->SetTransformTo(m_Exhausts[slot]->GetWorldTransform());
    }
}

void GearChangeFlareComponent::OnAnimTrigger(const qx::String& /*name*/, AnimPlayer3D* player)
{
    if (!player)
        return;
    // The trigger's name is not looked at; the player's address finds the slot, so the two flares
    // end independently even though they play the same clip.
    for (const boost::shared_ptr<Model>& flare : m_Flares) {
        if (flare && flare->animPlayer.get() == player) {
            effectmodel::SetShown(flare.get(), false);
            return;
        }
    }
}

const boost::shared_ptr<Model>& GearChangeFlareComponent::GetFlare(int slot) const
{
    // The method returns a reference, so a slot out of range (-1 or 2, for instance) needs an
    // empty pointer that outlives the call.
    static const boost::shared_ptr<Model> none;
    if (slot < 0 || slot >= kSlotCount)
        return none;
    return m_Flares[slot];
}

}  // namespace car
}  // namespace zarn
