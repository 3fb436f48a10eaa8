#pragma once
// An event's objectives as a list of entries, each a rating with the value
// it needs and the reward it pays, in the order of the event's data.
// Nothing limits the entries' number or order, and a rating may repeat:
// the first entry of a rating is the one that pays.
//
// Filled once by the scene deserializer while the event loads, then only
// read by the pursuit modes.

#include <cstdint>

#include "qx/OrvoSTL.h"
#include "zarn/event/objectives/EventObjectivesComponent.h"

namespace zarn {
namespace event {
namespace objectives {

class ValueBasedObjectivesComponent : public EventObjectivesComponent {
public:
    struct ValueBasedObjective {
        // A Rating::Rating value as stored: data may hold any int.
        int32_t Rating = 0;
        float ValueRequired = 0.0f;
        int32_t Reward = 0;
    };

    ValueBasedObjectivesComponent();
    ~ValueBasedObjectivesComponent() override;

    // "ValueBasedObjectivesComponent", under the objectives base's type.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Hands the record to LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Appends one entry per element of "ValueBasedObjectives" (none when it
    // is absent or no array): "Rating", "ValueRequired" and "Reward", each 0
    // when absent or unconvertible, an element that is no object giving an
    // entry of zeros. Entries already listed stay.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // The reward of the first entry of the rating; 0 when none has it.
    int32_t GetReward(Rating::Rating rating) const override;

    const orvostl::vector<ValueBasedObjective>& GetObjectives() const { return m_Objectives; }

private:
    orvostl::vector<ValueBasedObjective> m_Objectives;
};

}  // namespace objectives
}  // namespace event
}  // namespace zarn
