/*
 * Registers the road race's data component and fills it from its record. It derives straight from
 * Component, not from the race description, so Deserialize writes the two public fields itself
 * instead of going through a LoadData override.
 */
#include "zarn/event/description/RoadRaceDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/DescriptionRead.h"

namespace zarn {
namespace event {
namespace description {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

RoadRaceDescriptionComponent::RoadRaceDescriptionComponent() {}

RoadRaceDescriptionComponent::~RoadRaceDescriptionComponent() {}

const cs::ComponentType* RoadRaceDescriptionComponent::Type()
{
    return cs::DefineComponentType<RoadRaceDescriptionComponent>(L"RoadRaceDescriptionComponent", Component::Type(),
                                                                  &Create, &Deserialize);
}

const cs::ComponentType* RoadRaceDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> RoadRaceDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new RoadRaceDescriptionComponent());
}

void RoadRaceDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                               const sb::Object& record, cs::SceneDeserializer&)
{
    const cs::component_ptr<RoadRaceDescriptionComponent> race =
        cs::component_ptr_cast<RoadRaceDescriptionComponent>(component);
    // The writes below go through this pointer, so a component of another type has to leave here.
    if (!race)
        return;
    race->m_ReverseTrack = record.Get<bool>(L"ReverseTrack", false);
    // Health goes through the positive reader because zero is a valid number but no usable health:
    // a stored 0 becomes 100, while 250 is kept.
    race->m_PlayerHealth = ReadPositiveFloat(record, L"PlayerHealth", 100.0f);
}

}  // namespace description
}  // namespace event
}  // namespace zarn
