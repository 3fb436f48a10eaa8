#pragma once
// The events offered as quick races, cop list then racer list, and their
// choice by environment and time of day. A time of day is no event of its
// own: the chosen event is pointed at another environment variant file,
// named from a pattern kept per event id ("mountain_{0}.prefabs.sb" from a
// variant "mountain_day.prefabs.sb").
//
// The events are instances of their own, loaded again from the event
// folder: a quick-race event shares only its id with a career event made
// from the same file.
//
// Built on the start-up task; used afterwards by the game thread alone.
// The query result and the times of day are one storage each, rebuilt in
// place by the calls that return them.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Component.h"
#include "qx/serialization/Array.h"
#include "zarn/gamedata/records/CareerType.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace car {
class CarDescriptionComponent;
}
namespace event {
namespace description {
class RaceDescriptionComponent;
}
}  // namespace event

namespace gamedata {

class QuickRaceEventsDescriptionComponent : public qx::componentsold::Component {
public:
    using RacePtr = qx::componentsold::component_ptr<event::description::RaceDescriptionComponent>;
    using RaceList = orvostl::vector<RacePtr>;
    using KeyList = orvostl::vector<qx::String>;

    QuickRaceEventsDescriptionComponent();
    ~QuickRaceEventsDescriptionComponent() override;

    // "QuickRaceEventsDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "CopEventPrefabFilenames" as cop events, then
    // "RacerEventPrefabFilenames" as racer events.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;
    // Loads and appends the events of one list; an event prefab that cannot
    // be used is left out with a log line.
    void LoadRaceDescriptions(const qx::serialization::Array& list, bool cop);

    // The events of one side (1: cop, any other value: racer) whose
    // environment string id is the key, in list order. The same query twice
    // in a row returns the list unchanged; a new environment empties the
    // times of day.
    const RaceList& GetRaceDescriptions(CareerType::CareerType career, const qx::String& environment);
    // The time-of-day string ids of the last queried environment.
    const KeyList& GetTimesOfDay();
    // Points the event at the variant file of the time of day ("UI_DAY",
    // "UI_DUSK", "UI_NIGHT", "UI_STORM"; any other key gives an empty file
    // name). Nothing happens for an event whose id has no pattern.
    void ChangeTimeOfDay(const RacePtr& race, const qx::String& timeOfDay);

    // The car and the race of the quick race accepted last (the quick-race
    // screen sets both); the race is cleared once the player is back on
    // that screen, so a set race marks a quick race in progress.
    using CarPtr = qx::componentsold::component_ptr<car::CarDescriptionComponent>;
    const CarPtr& GetSelectedCar() const { return m_SelectedCar; }
    void SetSelectedCar(const CarPtr& car) { m_SelectedCar = car; }
    const RacePtr& GetSelectedRace() const { return m_SelectedRace; }
    void SetSelectedRace(const RacePtr& race) { m_SelectedRace = race; }

    orvostl::vector<boost::shared_ptr<qx::componentsold::Actor>> m_EventActors;
    RaceList m_RaceDescriptions;

private:
    orvostl::hash_map<qx::String, qx::String, qx::StringHash> m_VariantPatterns;
    RaceList m_QueryResult;
    KeyList m_TimesOfDay;
    int32_t m_LastCareerType;
    qx::String m_LastEnvironment;
    CarPtr m_SelectedCar;
    RacePtr m_SelectedRace;
};

}  // namespace gamedata
}  // namespace zarn
