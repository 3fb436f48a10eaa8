#pragma once
// The road race's event data (the eliminator's as well): whether the race
// starts out run against the track's direction and the health of the
// player's car.
//
// Filled once by the scene deserializer while the event loads, then only
// read by the mode.

#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace event {
namespace description {

class RoadRaceDescriptionComponent : public qx::componentsold::Component {
public:
    RoadRaceDescriptionComponent();
    ~RoadRaceDescriptionComponent() override;

    // "RoadRaceDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "ReverseTrack", then "PlayerHealth"; a key that is absent or does not
    // convert gives the default. A health of zero or less would wreck the
    // car at the start: it is reported and read as 100.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Where the race starts out on the path; the race may turn it by where
    // its start and finish lines lie.
    bool m_ReverseTrack = false;
    // Maximum health of the local driver's car, given when drivers are added
    // and reset.
    float m_PlayerHealth = 100.0f;
};

}  // namespace description
}  // namespace event
}  // namespace zarn
