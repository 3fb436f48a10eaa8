/*
 * Gives an actor a check line made of a required speed and a link to the actor's fixed track
 * position. The two halves are filled separately: AddRequiredComponents finds or makes the
 * position, while LoadData, reached through the registered Deserialize, reads only the speed.
 * Neither uses the other's result, but a line is complete only once both have run.
 */
#include "zarn/track/CheckLineComponent.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/track/TrackFixedPositionComponent.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

qx::log::LogBuffer g_Warn("CheckLineComponent/warn", &qx::log::warn, true, false);

// What a line asks when its data name no speed.
constexpr float kDefaultSpeedRequirement = 100.0f;

}  // namespace

// Stays 0, not the default 100, until LoadData runs.
CheckLineComponent::CheckLineComponent() : speedRequirement(0.0f) {}

CheckLineComponent::~CheckLineComponent() {}

const cs::ComponentType* CheckLineComponent::Type()
{
    return cs::DefineComponentType<CheckLineComponent>(L"CheckLineComponent", Component::Type(), &Create,
                                                       &Deserialize);
}

const cs::ComponentType* CheckLineComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> CheckLineComponent::Create()
{
    return cs::component_ptr<cs::Component>(new CheckLineComponent());
}

void CheckLineComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                     cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<CheckLineComponent> line = cs::component_ptr_cast<CheckLineComponent>(component))
        line->LoadData(deserializer, record);
}

void CheckLineComponent::AddRequiredComponents(cs::Actor* actor)
{
    Component::AddRequiredComponents(actor);
    // Without an actor the position keeps its earlier value.
    if (!actor)
        return;
    position = cs::component_ptr_cast<TrackFixedPositionComponent>(
        actor->GetComponent(TrackFixedPositionComponent::Type()));
    // An existing position is reused, so a second call adds no duplicate.
    if (position)
        return;
    const cs::component_ptr<cs::Component> created = TrackFixedPositionComponent::Create();
    actor->AddComponent(created);
    position = cs::component_ptr_cast<TrackFixedPositionComponent>(created);
}

void CheckLineComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    speedRequirement = record.Get<float>(L"SpeedRequirement", kDefaultSpeedRequirement);
    // The default given to Get does not cover NaN or infinity written in the data, and any
    // ordering comparison with NaN is false.
    if (!qx::IsFinite(speedRequirement)) {
        QX_LOG(g_Warn) << "LoadData: " << GetDebugID() << " has SpeedRequirement " << speedRequirement
                       << "; read as " << kDefaultSpeedRequirement << "\n";
        speedRequirement = kDefaultSpeedRequirement;
    }
}

}  // namespace track
}  // namespace zarn
