#pragma once
// The speed trap's event data: its checkpoint race (sequence and start
// line), the trap cop, the speed scores of the three ratings (miles per
// hour, the unit of the trap score), the race timer and the player's
// health.
//
// Filled once by the scene deserializer while the event loads, then only
// read by the mode and the career event screen.

#include <cstdint>

#include "zarn/event/description/CheckpointRaceDescriptionComponent.h"
#include "zarn/event/description/OpponentsComponent.h"

namespace zarn {
namespace event {
namespace description {

class SpeedTrapDescriptionComponent : public CheckpointRaceDescriptionComponent {
public:
    SpeedTrapDescriptionComponent();
    ~SpeedTrapDescriptionComponent() override;

    // "SpeedTrapDescriptionComponent", under the checkpoint race's type.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Hands the record to LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // The checkpoint race's keys, then "GoldSpeedScore", "SilverSpeedScore",
    // "BronzeSpeedScore" (a stored float is cut to a whole number),
    // "TimeLimit", "PlayerHealth" and last "Opponent" (loaded even when
    // absent). A health of zero or less is reported and read as 100.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // The trap cop.
    OpponentsComponent::OpponentDescription m_Opponent;
    // Whole speed scores at or above which each rating is given; below
    // bronze the event fails without one.
    int32_t m_GoldSpeedScore = 200;
    int32_t m_SilverSpeedScore = 150;
    int32_t m_BronzeSpeedScore = 100;
    // Seconds on the race timer.
    float m_TimeLimit = 40.0f;
    float m_PlayerHealth = 100.0f;
};

}  // namespace description
}  // namespace event
}  // namespace zarn
