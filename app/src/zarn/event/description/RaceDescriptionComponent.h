#pragma once
// The static record of one event: which track and environment variant make
// up the race, the name the screens show, and the fields the content lists
// fill in when they load the event (its prefab path and id, its side, its
// tier, and whether its environment may be swapped for a time of day).
//
// Also the race's rewards, what unlocks it, its race time, its ambient
// traffic and which gadgets it allows. The mode descriptions derive from it
// and reuse its keys.
//
// Made by the scene deserializer while the content loads (start-up task),
// completed by the list that loaded it, then read by the game thread; only
// a quick-race event's environment variant changes afterwards.

#include <cstdint>

#include "qx/QXString.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace gamedata {
class TierDescriptionComponent;
}

namespace event {
namespace description {

class RaceDescriptionComponent : public qx::componentsold::Component {
public:
    RaceDescriptionComponent();
    ~RaceDescriptionComponent() override;

    // "RaceDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "TrackFilename", "EnvironmentVariantFilename", "RaceName",
    // "RaceTypeFilename" (each empty when absent), the rewards, unlock keys,
    // race time, traffic and the six gadget flags. A missing or unreadable
    // number takes its default; the traffic keys keep the current value.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    const qx::String& GetTrackFilename() const { return m_TrackFilename; }
    const qx::String& GetEnvironmentVariantFilename() const { return m_EnvironmentVariantFilename; }
    const qx::String& GetRaceName() const { return m_RaceName; }
    const qx::String& GetEventPrefabFilename() const { return m_EventPrefabFilename; }
    const qx::String& GetRaceTypeFilename() const { return m_RaceType; }
    const qx::String& GetEventID() const { return m_EventID; }
    bool IsCopEvent() const { return m_IsCopEvent; }
    // Null for an event outside the careers. Holds no count.
    const qx::componentsold::component_ptr<gamedata::TierDescriptionComponent>& GetTierDescription() const
    {
        return m_TierDescription;
    }
    bool CanChangeEnvironmentVariant() const { return m_CanChangeEnvironmentVariant; }
    int32_t GetGoldReward() const { return m_GoldReward; }
    int32_t GetSilverReward() const { return m_SilverReward; }
    int32_t GetBronzeReward() const { return m_BronzeReward; }
    float GetRaceTime() const { return m_RaceTime; }
    int32_t GetEventsRequiredToUnlock() const { return m_EventsRequiredToUnlock; }
    const qx::String& GetRankRequiredToUnlock() const { return m_RankRequiredToUnlock; }
    int32_t GetTrafficPopulation() const { return m_TrafficPopulation; }
    float GetMinRespawnDelay() const { return m_MinRespawnDelay; }
    float GetMaxRespawnDelay() const { return m_MaxRespawnDelay; }
    // By gadget id (0 overdrive ... 6 EMP); nitro (3) is always allowed, an
    // id outside 0..6 never.
    bool IsPowerUpEnabled(int id) const;

    // The race type file name under the name the loading screens use.
    const qx::String& GetRaceType() const { return m_RaceType; }
    void SetRaceType(const qx::String& raceType) { m_RaceType = raceType; }

    // The gadgets the event allows ("OverdriveEnabled" ... "EMPEnabled").
    struct Gadgets {
        bool m_Overdrive = true;
        bool m_OilSlick = true;
        bool m_Jammer = true;
        bool m_RoadBlock = true;
        bool m_SpikeStrip = true;
        bool m_EMP = true;
    };
    const Gadgets& GetGadgets() const { return m_Gadgets; }
    void SetGadgets(const Gadgets& gadgets) { m_Gadgets = gadgets; }

    // Set by the content lists only.
    void SetEventPrefabFilename(const qx::String& path) { m_EventPrefabFilename = path; }
    void SetEventID(const qx::String& id) { m_EventID = id; }
    void SetIsCopEvent(bool cop) { m_IsCopEvent = cop; }
    void SetTierDescription(const qx::componentsold::component_ptr<gamedata::TierDescriptionComponent>& tier)
    {
        m_TierDescription = tier;
    }
    void SetCanChangeEnvironmentVariant(bool can) { m_CanChangeEnvironmentVariant = can; }

    // The string-table id of the environment, from the first of "mountain",
    // "desert" and "coast" found in the variant file name: "UI_MOUNTAINS",
    // "UI_DESERT", "UI_COASTAL"; empty when none is.
    qx::String GetEnvironmentStringID() const;
    // 3 mountain, 2 desert, 1 coast, 0 none; same order as above.
    int GetEnvironmentType() const;
    // From the first of "dusk", "day", "night" and "storm" in the variant
    // file name: "UI_DUSK", "UI_DAY", "UI_NIGHT", "UI_STORM"; empty when none.
    qx::String GetTimeOfDayStringID() const;
    // Replaces the variant file name of an event whose environment may
    // change (a quick-race event); ignored for any other.
    void SetEnvironmentVariantFilename(const qx::String& filename);

private:
    qx::String m_TrackFilename;
    qx::String m_EnvironmentVariantFilename;
    qx::String m_RaceName;
    qx::String m_EventPrefabFilename;
    qx::String m_EventID;
    bool m_IsCopEvent;
    qx::componentsold::component_ptr<gamedata::TierDescriptionComponent> m_TierDescription;
    bool m_CanChangeEnvironmentVariant;
    qx::String m_RaceType;
    Gadgets m_Gadgets;
    // Written by LoadData every time; a description is read before its
    // rewards are used.
    int32_t m_GoldReward = 100000;
    int32_t m_SilverReward = 50000;
    int32_t m_BronzeReward = 20000;
    float m_RaceTime = 0.0f;
    int32_t m_EventsRequiredToUnlock = 0;
    qx::String m_RankRequiredToUnlock;
    int32_t m_TrafficPopulation = 2;
    float m_MinRespawnDelay = 4.0f;
    float m_MaxRespawnDelay = 10.0f;
};

}  // namespace description
}  // namespace event
}  // namespace zarn
