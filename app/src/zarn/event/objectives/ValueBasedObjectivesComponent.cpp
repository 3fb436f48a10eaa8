/*
 * Builds a list of objectives from a serialized record and answers reward queries from it.
 * Deserialize casts the generic component to this class and passes the record to LoadData, which
 * appends entries in data order. GetReward scans that order, so the order of the data decides
 * which of two entries with the same rating counts.
 */
#include "zarn/event/objectives/ValueBasedObjectivesComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/DescriptionRead.h"

namespace zarn {
namespace event {
namespace objectives {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

ValueBasedObjectivesComponent::ValueBasedObjectivesComponent() {}

ValueBasedObjectivesComponent::~ValueBasedObjectivesComponent() {}

const cs::ComponentType* ValueBasedObjectivesComponent::Type()
{
    return cs::DefineComponentType<ValueBasedObjectivesComponent>(
        L"ValueBasedObjectivesComponent", EventObjectivesComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* ValueBasedObjectivesComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> ValueBasedObjectivesComponent::Create()
{
    return cs::component_ptr<cs::Component>(new ValueBasedObjectivesComponent());
}

void ValueBasedObjectivesComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                                const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    // LoadData runs only when the cast yields a pointer; for another kind of component the record
    // is ignored.
    if (const cs::component_ptr<ValueBasedObjectivesComponent> objectives =
            cs::component_ptr_cast<ValueBasedObjectivesComponent>(component))
        objectives->LoadData(deserializer, record);
}

void ValueBasedObjectivesComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    EventObjectivesComponent::LoadData(lookup, record);
    // The empty default array makes the count 0, so a record without the key adds no entries.
    const sb::Array array = record.Get<sb::Array>(L"ValueBasedObjectives", sb::Array());
    const int count = array.Size();
    for (int i = 0; i < count; ++i) {
        const sb::Object element = array.Get<sb::Object>(i, sb::Object());
        ValueBasedObjective objective;
        objective.Rating = element.Get<int32_t>(L"Rating", 0);
        objective.ValueRequired = description::ReadFiniteFloat(element, L"ValueRequired", 0.0f);
        objective.Reward = element.Get<int32_t>(L"Reward", 0);
        m_Objectives.push_back(objective);
    }
}

int32_t ValueBasedObjectivesComponent::GetReward(Rating::Rating rating) const
{
    // ValueRequired plays no part here. With entries of rating 2 paying 100 and then 500, asking
    // for 2 returns 100.
    for (const ValueBasedObjective& objective : m_Objectives)
        if (objective.Rating == static_cast<int32_t>(rating))
            return objective.Reward;
    // An entry whose reward is 0 gives the same answer as no entry.
    return 0;
}

}  // namespace objectives
}  // namespace event
}  // namespace zarn
