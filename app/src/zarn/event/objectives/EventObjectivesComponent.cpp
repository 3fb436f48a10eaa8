/*
 * Hooks an event-objectives component into the component system: its type carries the factory and
 * the deserialiser, which casts the component and passes the record on to LoadData. At this level
 * no record data is read and the reward is zero.
 */
#include "zarn/event/objectives/EventObjectivesComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"

namespace zarn {
namespace event {
namespace objectives {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

EventObjectivesComponent::EventObjectivesComponent() {}

EventObjectivesComponent::~EventObjectivesComponent() {}

const cs::ComponentType* EventObjectivesComponent::Type()
{
    // The name passed here identifies the type apart from its C++ class name, so renaming the
    // class alone leaves it unchanged.
    return cs::DefineComponentType<EventObjectivesComponent>(L"EventObjectivesComponent", Component::Type(), &Create,
                                                              &Deserialize);
}

const cs::ComponentType* EventObjectivesComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> EventObjectivesComponent::Create()
{
    return cs::component_ptr<cs::Component>(new EventObjectivesComponent());
}

void EventObjectivesComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                           const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    // A component of another type gives an empty pointer, and its record is then skipped silently.
    if (const cs::component_ptr<EventObjectivesComponent> objectives =
            cs::component_ptr_cast<EventObjectivesComponent>(component))
        objectives->LoadData(deserializer, record);
}

void EventObjectivesComponent::LoadData(cs::ISceneLookup&, const sb::Object&) {}

// The rating is ignored, so every rating yields 0.
int32_t EventObjectivesComponent::GetReward(Rating::Rating) const
{
    return 0;
}

}  // namespace objectives
}  // namespace event
}  // namespace zarn
