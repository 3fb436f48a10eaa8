#pragma once
// The time attack's event data: its checkpoint race (sequence and start
// line), the clock at the start and at each checkpoint, and the seconds
// left that give gold and silver.
//
// Filled once by the scene deserializer while the event loads, then only
// read by the mode and the career event screen.

#include "zarn/event/description/CheckpointRaceDescriptionComponent.h"

namespace zarn {
namespace event {
namespace description {

class TimeAttackDescriptionComponent : public CheckpointRaceDescriptionComponent {
public:
    TimeAttackDescriptionComponent();
    ~TimeAttackDescriptionComponent() override;

    // "TimeAttackDescriptionComponent", under the checkpoint race's type.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Hands the record to LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // The checkpoint race's keys, then "TimePerCheckpoint",
    // "GoldTimeRemaining", "SilverTimeRemaining", "InitialTime"; a key that
    // is absent or does not convert gives the default.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Seconds added to the clock at each checkpoint.
    float m_TimePerCheckpoint = 10.0f;
    // Seconds left at the finish for gold and for silver; less gives bronze.
    float m_GoldTimeRemaining = 20.0f;
    float m_SilverTimeRemaining = 10.0f;
    // Seconds on the clock when the intro completes.
    float m_InitialTime = 20.0f;
};

}  // namespace description
}  // namespace event
}  // namespace zarn
