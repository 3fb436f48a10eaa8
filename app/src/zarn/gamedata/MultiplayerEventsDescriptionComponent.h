#pragma once
// The events two players can race against each other. The lobby copies the
// list, and the two devices agree on an event by its id (the event prefab's
// file name), so both rely on the same content. The events are instances of
// their own; they share only their ids with career and quick-race events
// made from the same files.
//
// Built on the start-up task; read-only afterwards (game thread).

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace event {
namespace description {
class RaceDescriptionComponent;
}
}  // namespace event

namespace gamedata {

class MultiplayerEventsDescriptionComponent : public qx::componentsold::Component {
public:
    using RacePtr = qx::componentsold::component_ptr<event::description::RaceDescriptionComponent>;

    MultiplayerEventsDescriptionComponent();
    ~MultiplayerEventsDescriptionComponent() override;

    // "MultiplayerEventsDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Every event of "EventPrefabFilenames" in order; an event prefab that
    // cannot be used is left out of all three lists with a log line. The
    // events keep the side and quick-race flag of a new event.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Parallel, in list order.
    orvostl::vector<boost::shared_ptr<qx::componentsold::Actor>> m_EventActors;
    orvostl::vector<RacePtr> m_RaceDescriptions;
    orvostl::vector<qx::String> m_EventIDs;
};

}  // namespace gamedata
}  // namespace zarn
