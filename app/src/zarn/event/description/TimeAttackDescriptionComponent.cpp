/*
 * Registers the time attack's data as a kind of checkpoint race and fills it from the event
 * record. Deserialize casts the component and calls LoadData, which has the checkpoint race read
 * its part before the four time values are added.
 */
#include "zarn/event/description/TimeAttackDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/DescriptionRead.h"

namespace zarn {
namespace event {
namespace description {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

TimeAttackDescriptionComponent::TimeAttackDescriptionComponent() {}

TimeAttackDescriptionComponent::~TimeAttackDescriptionComponent() {}

const cs::ComponentType* TimeAttackDescriptionComponent::Type()
{
    // Registered under the checkpoint race's type, in step with the C++ base class.
    return cs::DefineComponentType<TimeAttackDescriptionComponent>(
        L"TimeAttackDescriptionComponent", CheckpointRaceDescriptionComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* TimeAttackDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TimeAttackDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new TimeAttackDescriptionComponent());
}

void TimeAttackDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                                 const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<TimeAttackDescriptionComponent> race =
            cs::component_ptr_cast<TimeAttackDescriptionComponent>(component))
        race->LoadData(deserializer, record);
}

void TimeAttackDescriptionComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    // The base keys are read only through this call, since the override hides the inherited
    // version from Deserialize's virtual call.
    CheckpointRaceDescriptionComponent::LoadData(lookup, record);
    // These four fall back to fixed numbers, not to the current members: after a load that gave 15
    // seconds per checkpoint, a second record without the key gives 10 again.
    m_TimePerCheckpoint = ReadFiniteFloat(record, L"TimePerCheckpoint", 10.0f);
    m_GoldTimeRemaining = ReadFiniteFloat(record, L"GoldTimeRemaining", 20.0f);
    m_SilverTimeRemaining = ReadFiniteFloat(record, L"SilverTimeRemaining", 10.0f);
    m_InitialTime = ReadFiniteFloat(record, L"InitialTime", 20.0f);
}

}  // namespace description
}  // namespace event
}  // namespace zarn
