/*
 * Turns a content record's list of event prefab names into three parallel lists: actors, race
 * descriptions and ids. The component type ties Create to Deserialize, which casts the generic
 * component back to this class and hands the record to LoadData. Loading goes name by name, and a
 * failed one does not stop the rest.
 */
#include "zarn/gamedata/MultiplayerEventsDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/ContentPrefab.h"

namespace zarn {
namespace gamedata {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

MultiplayerEventsDescriptionComponent::MultiplayerEventsDescriptionComponent() {}

MultiplayerEventsDescriptionComponent::~MultiplayerEventsDescriptionComponent() {}

const cs::ComponentType* MultiplayerEventsDescriptionComponent::Type()
{
    return cs::DefineComponentType<MultiplayerEventsDescriptionComponent>(L"MultiplayerEventsDescriptionComponent",
                                                                           Component::Type(), &Create, &Deserialize);
}

const cs::ComponentType* MultiplayerEventsDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> MultiplayerEventsDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new MultiplayerEventsDescriptionComponent());
}

void MultiplayerEventsDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                                        const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    // The cast gives null for a component of another type, and the record is then ignored.
    if (const cs::component_ptr<MultiplayerEventsDescriptionComponent> events =
            cs::component_ptr_cast<MultiplayerEventsDescriptionComponent>(component))
        events->LoadData(deserializer, record);
}

// Appends without clearing, so a second call on the same component would add its events after the
// first ones.
void MultiplayerEventsDescriptionComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    for (const qx::String& name : ReadContentFilenames(record.Get<sb::Array>(L"EventPrefabFilenames"))) {
        ContentItem<event::description::RaceDescriptionComponent> item = LoadEventContent(name);
        // Skipping before the first push keeps the three lists aligned. With three names of which
        // the second fails, the third event gets index 1, so an index here is not a position in
        // the record.
        if (!item)
            continue;
        m_EventActors.push_back(item.actor);
        m_RaceDescriptions.push_back(item.description);
        m_EventIDs.push_back(name);
    }
}

}  // namespace gamedata
}  // namespace zarn
