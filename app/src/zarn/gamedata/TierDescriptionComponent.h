#pragma once
// One tier of a career: the string-table id of its name, what unlocks it
// (a number of events of the tier before it at a rating, and a rank) and
// its events, each loaded from its own event prefab by LoadData and kept
// alive by the tier. Its career sets the id, the side (SetIsCopTier) and
// the back reference once the tier's prefab has loaded.
//
// Every event gets a debug-menu item "Event/Cop/<race name>" or
// "Event/Racer/<race name>" that starts it; the items are added when the
// side is known (SetIsCopTier) and go through the event launcher the
// application installs.
//
// Built on the start-up task while the content loads, read-only afterwards.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Component.h"
#include "zarn/event/records/Rating.h"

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

class CareerDescriptionComponent;

class TierDescriptionComponent : public qx::componentsold::Component {
public:
    using RacePtr = qx::componentsold::component_ptr<event::description::RaceDescriptionComponent>;
    using RaceList = orvostl::vector<RacePtr>;
    // Starts an event (the application's event load; the flag asks for the
    // loading screen's front-end handling as a career start does).
    using EventLauncher = boost::function<void(const RacePtr& race, bool fromMenu)>;

    TierDescriptionComponent();
    ~TierDescriptionComponent() override;

    // "TierDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "TierName", "EventsRequiredToUnlock" (0), "RatingRequiredToUnlock"
    // (0, gold, when absent; a value outside gold .. none is read as gold
    // with a log line), "RankRequiredToUnlock", then every event of
    // "EventPrefabFilenames" in order. An event prefab that cannot be used
    // is left out with a log line.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // The side of the tier and of every one of its events; adds the events'
    // debug-menu items under that side.
    void SetIsCopTier(bool cop);

    // The first event with that id, or m_RaceDescriptions.end().
    RaceList::const_iterator GetRaceDescription(const qx::String& eventID) const;

    // Called by the debug-menu items; the application installs it at
    // start-up. Without one, an item only writes a log line.
    static void SetEventLauncher(const EventLauncher& launcher);

    qx::String m_TierID;
    qx::String m_TierName;
    bool m_IsCopTier;
    orvostl::vector<boost::shared_ptr<qx::componentsold::Actor>> m_EventActors;
    RaceList m_RaceDescriptions;
    orvostl::vector<qx::String> m_EventIDs;
    // Holds no count on the career.
    qx::componentsold::component_ptr<CareerDescriptionComponent> m_Career;
    int32_t m_EventsRequiredToUnlock;
    event::Rating::Rating m_RatingRequiredToUnlock;
    qx::String m_RankRequiredToUnlock;

private:
    void InternalAddDebugMenuItems() const;
};

}  // namespace gamedata
}  // namespace zarn
