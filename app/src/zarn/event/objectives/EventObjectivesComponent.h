#pragma once
// The base of an event's objectives, a table pairing ratings with what
// they need and what they pay. This base holds no table: it reads nothing
// and pays nothing for any rating.
//
// Filled once by the scene deserializer while the event loads, then only
// read by the pursuit modes.

#include <cstdint>

#include "qx/componentsold/Component.h"
#include "zarn/event/records/Rating.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace event {
namespace objectives {

class EventObjectivesComponent : public qx::componentsold::Component {
public:
    EventObjectivesComponent();
    ~EventObjectivesComponent() override;

    // "EventObjectivesComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Hands the record to LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Reads nothing.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // The reward for reaching the rating; 0 here.
    virtual int32_t GetReward(Rating::Rating rating) const;
};

}  // namespace objectives
}  // namespace event
}  // namespace zarn
