/*
 * Equips one car with effects chosen by who drives it. Add first fills the smoke actors found in
 * the car's actor tree from a prefab, then hangs new child actors on the car to carry the
 * components built in code. Those components take what they need from the car when they are
 * constructed, so the parts it supplies have to be on it before the call. The returned struct
 * gives the caller handles to what was added.
 */
#include "zarn/car/effects/RaceCarEffects.h"

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/effects/GearChangeFlareComponent.h"
#include "zarn/car/effects/NitroComponent.h"
#include "zarn/car/effects/OverdriveComponent.h"
#include "zarn/car/effects/WheelEffectsComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;

namespace {

void CollectSmokeActors(const boost::shared_ptr<cs::Actor>& actor, orvostl::vector<boost::shared_ptr<cs::Actor>>& out)
{
    if (actor->GetName() == WheelEffectsComponent::kSmokeActorName)
        out.push_back(actor);
    for (const boost::shared_ptr<cs::Actor>& child : actor->GetChildren()) {
        if (child)
            CollectSmokeActors(child, out);
    }
}

// A child actor of the car with a transform of its own, for an effect the
// race makes in code.
boost::shared_ptr<cs::Actor> AddEffectActor(cs::Actor& car, const wchar_t* name)
{
    const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(name);
    actor->AddComponent(cs::transforms::TransformComponent::Create());
    car.AddChild(actor);
    return actor;
}

// Hands the new component over to a component_ptr, then reads it back from the actor by T::Type(),
// so the result is the actor's entry in its concrete type.
template <class T>
cs::component_ptr<T> AddTo(cs::Actor& actor, T* component)
{
    actor.AddComponent(cs::component_ptr<cs::Component>(component));
    return cs::component_ptr_cast<T>(actor.GetComponent(T::Type()));
}

}  // namespace

RaceCarEffects RaceCarEffects::Add(const boost::shared_ptr<cs::Actor>& car, bool isLocalPlayer, bool isRacer,
                                   qx::m3g::ObjectCache& cache)
{
    RaceCarEffects effects;
    if (!car)
        return effects;

    // Collected first: the prefabs add actors below the ones visited.
    orvostl::vector<boost::shared_ptr<cs::Actor>> smokeActors;
    CollectSmokeActors(car, smokeActors);
    const wchar_t* prefab =
        isLocalPlayer ? WheelEffectsComponent::kLocalSmokePrefab : WheelEffectsComponent::kEnemySmokePrefab;
    for (const boost::shared_ptr<cs::Actor>& smoke : smokeActors) {
        const cs::AssetCollection::AssetFilter noFilter;
        // An actor whose prefab fails gets no component and no entry: with four smoke actors and
        // one failure wheelEffects holds three, so its index is not a wheel number.
        if (!cs::SceneDeserializer::DeserializePrefab(prefab, L"root", smoke, cache, noFilter))
            continue;
        effects.wheelEffects.push_back(AddTo(*smoke, new WheelEffectsComponent()));
    }

    // This and the nitro are looked up on the car actor itself, not on its descendants.
    const cs::component_ptr<RaycastCarComponent> model =
        cs::component_ptr_cast<RaycastCarComponent>(car->GetComponent(RaycastCarComponent::Type()));
    const cs::component_ptr<NitroComponent> nitro =
        cs::component_ptr_cast<NitroComponent>(car->GetComponent(NitroComponent::Type()));
    effects.gearChangeFlare =
        AddTo(*AddEffectActor(*car, L"GearChangeFlare"), new GearChangeFlareComponent(model, nitro));
    if (isRacer)
        effects.overdrive =
            AddTo(*AddEffectActor(*car, L"Overdrive"), new OverdriveComponent(car.get(), isLocalPlayer));
    return effects;
}

}  // namespace car
}  // namespace zarn
