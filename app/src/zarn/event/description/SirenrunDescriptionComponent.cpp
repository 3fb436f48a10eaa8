/*
 * Registers the chase's data component and fills it from one record, including the nested record
 * of the cop. Deserialize does all the reading, and the cop's part is passed on to
 * OpponentDescription::Deserialize, so its keys and defaults are those of any other opponent.
 */
#include "zarn/event/description/SirenrunDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/DescriptionRead.h"

namespace zarn {
namespace event {
namespace description {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

SirenrunDescriptionComponent::SirenrunDescriptionComponent() {}

SirenrunDescriptionComponent::~SirenrunDescriptionComponent() {}

const cs::ComponentType* SirenrunDescriptionComponent::Type()
{
    return cs::DefineComponentType<SirenrunDescriptionComponent>(L"SirenrunDescriptionComponent", Component::Type(),
                                                                  &Create, &Deserialize);
}

const cs::ComponentType* SirenrunDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> SirenrunDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new SirenrunDescriptionComponent());
}

void SirenrunDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                               const sb::Object& record, cs::SceneDeserializer&)
{
    const cs::component_ptr<SirenrunDescriptionComponent> chase =
        cs::component_ptr_cast<SirenrunDescriptionComponent>(component);
    if (!chase)
        return;
    // An empty object stands in for a missing "Opponent" so that the nested load still runs.
    // Skipping it would leave the cop with the fresh Difficulty of 1 instead of the loaded default
    // of 0.
    chase->m_Opponent.Deserialize(record.Get<sb::Object>(L"Opponent", sb::Object()));
    chase->m_Chopper = record.Get<bool>(L"Chopper", false);
    // The thresholds count time left, so gold is the larger one. With the defaults and nothing
    // added to the clock, 180 seconds at the start and 120 left for gold mean finishing within 60
    // seconds, and silver within 120.
    chase->m_GoldTimeRemaining = ReadFiniteFloat(record, L"GoldTimeRemaining", 120.0f);
    chase->m_SilverTimeRemaining = ReadFiniteFloat(record, L"SilverTimeRemaining", 60.0f);
    chase->m_InitialTime = ReadFiniteFloat(record, L"InitialTime", 180.0f);
    chase->m_ReverseTrack = record.Get<bool>(L"ReverseTrack", false);
    chase->m_PlayerHealth = ReadPositiveFloat(record, L"PlayerHealth", 100.0f);
}

}  // namespace description
}  // namespace event
}  // namespace zarn
