/*
 * Registers the speed trap's data as a kind of checkpoint race and loads it in two layers.
 * Deserialize casts the component and calls LoadData, which lets the checkpoint race read its keys
 * from the record before the trap's own scores, timer, health and cop are read from that same
 * record.
 */
#include "zarn/event/description/SpeedTrapDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/DescriptionRead.h"

namespace zarn {
namespace event {
namespace description {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

SpeedTrapDescriptionComponent::SpeedTrapDescriptionComponent() {}

SpeedTrapDescriptionComponent::~SpeedTrapDescriptionComponent() {}

const cs::ComponentType* SpeedTrapDescriptionComponent::Type()
{
    // The parent type given here matches the C++ base class; the two have to change together.
    return cs::DefineComponentType<SpeedTrapDescriptionComponent>(
        L"SpeedTrapDescriptionComponent", CheckpointRaceDescriptionComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* SpeedTrapDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> SpeedTrapDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new SpeedTrapDescriptionComponent());
}

void SpeedTrapDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                                const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<SpeedTrapDescriptionComponent> trap =
            cs::component_ptr_cast<SpeedTrapDescriptionComponent>(component))
        trap->LoadData(deserializer, record);
}

void SpeedTrapDescriptionComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    // This override replaces the base version, so without the explicit call the checkpoint race's
    // own keys would not be read.
    CheckpointRaceDescriptionComponent::LoadData(lookup, record);
    // Scores are lower bounds, highest rating first: with the defaults 200 earns gold, 160 silver,
    // 100 bronze and 99 nothing.
    m_GoldSpeedScore = record.Get<int32_t>(L"GoldSpeedScore", 200);
    m_SilverSpeedScore = record.Get<int32_t>(L"SilverSpeedScore", 150);
    m_BronzeSpeedScore = record.Get<int32_t>(L"BronzeSpeedScore", 100);
    m_TimeLimit = ReadFiniteFloat(record, L"TimeLimit", 40.0f);
    m_PlayerHealth = ReadPositiveFloat(record, L"PlayerHealth", 100.0f);
    // Runs even without an "Opponent" key, so the cop gets the loaded defaults, such as Difficulty
    // 0, and not the values of a fresh record.
    m_Opponent.Deserialize(record.Get<sb::Object>(L"Opponent", sb::Object()));
}

}  // namespace description
}  // namespace event
}  // namespace zarn
