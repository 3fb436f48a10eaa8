/*
 * Loads an event's race description from its serialized record and answers the questions the
 * screens derive from it. The registered type carries Create and Deserialize; Deserialize casts
 * the component and hands the record to the virtual LoadData, which a subclass can extend. The
 * environment and time-of-day getters cache nothing: they search the current variant file name on
 * each call, so a swapped name shows at once. Event id, prefab path, side, tier and the permission
 * to swap are not read from the record and arrive through setters.
 */
#include "zarn/event/description/RaceDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/DescriptionRead.h"

namespace zarn {
namespace event {
namespace description {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

// LoadData leaves both of these alone, so a description counts as a cop event with a fixed
// environment until SetIsCopEvent or SetCanChangeEnvironmentVariant says otherwise.
RaceDescriptionComponent::RaceDescriptionComponent() : m_IsCopEvent(true), m_CanChangeEnvironmentVariant(false) {}

RaceDescriptionComponent::~RaceDescriptionComponent() {}

const cs::ComponentType* RaceDescriptionComponent::Type()
{
    return cs::DefineComponentType<RaceDescriptionComponent>(L"RaceDescriptionComponent", Component::Type(), &Create,
                                                              &Deserialize);
}

const cs::ComponentType* RaceDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> RaceDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new RaceDescriptionComponent());
}

void RaceDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                           cs::SceneDeserializer& deserializer)
{
    // When the cast gives null the record is dropped; otherwise the virtual call reaches the
    // override of the component's real class.
    if (const cs::component_ptr<RaceDescriptionComponent> race =
            cs::component_ptr_cast<RaceDescriptionComponent>(component))
        race->LoadData(deserializer, record);
}

// The lookup goes unused because these keys hold plain values and refer to no other object. Apart
// from the three traffic keys, a second load overwrites what the first one read.
void RaceDescriptionComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    m_TrackFilename = record.Get<qx::String>(L"TrackFilename", qx::String());
    m_EnvironmentVariantFilename = record.Get<qx::String>(L"EnvironmentVariantFilename", qx::String());
    m_RaceName = record.Get<qx::String>(L"RaceName", qx::String());
    // One member serves both GetRaceTypeFilename and GetRaceType, so a later SetRaceType changes
    // what both return.
    m_RaceType = record.Get<qx::String>(L"RaceTypeFilename", qx::String());
    m_GoldReward = record.Get<int32_t>(L"GoldReward", 100000);
    m_SilverReward = record.Get<int32_t>(L"SilverReward", 50000);
    m_BronzeReward = record.Get<int32_t>(L"BronzeReward", 20000);
    m_EventsRequiredToUnlock = record.Get<int32_t>(L"EventsRequiredToUnlock", 0);
    m_RankRequiredToUnlock = record.Get<qx::String>(L"RankRequiredToUnlock", qx::String());
    m_RaceTime = ReadFiniteFloat(record, L"RaceTime", 0.0f);
    // A subclass may have set its own traffic before reading: a missing key
    // keeps it.
    m_TrafficPopulation = record.Get<int32_t>(L"TrafficPopulation", m_TrafficPopulation);
    // Both delays fall back to their current value, like the population, so on a fresh description
    // without the keys they stay 4 and 10.
    m_MinRespawnDelay = ReadFiniteFloat(record, L"MinRespawnDelay", m_MinRespawnDelay);
    m_MaxRespawnDelay = ReadFiniteFloat(record, L"MaxRespawnDelay", m_MaxRespawnDelay);
    // With true as the fallback, a record only has to name the gadgets it forbids.
    m_Gadgets.m_Overdrive = record.Get<bool>(L"OverdriveEnabled", true);
    m_Gadgets.m_OilSlick = record.Get<bool>(L"OilSlickEnabled", true);
    m_Gadgets.m_Jammer = record.Get<bool>(L"JammerEnabled", true);
    m_Gadgets.m_RoadBlock = record.Get<bool>(L"RoadBlockEnabled", true);
    m_Gadgets.m_SpikeStrip = record.Get<bool>(L"SpikeStripEnabled", true);
    m_Gadgets.m_EMP = record.Get<bool>(L"EMPEnabled", true);
}

// The ids do not follow the field order of Gadgets. Id 3 has no flag, so the later ids sit one
// higher than their field's position: m_RoadBlock is field 3 counting from 0, but answers to id 4.
bool RaceDescriptionComponent::IsPowerUpEnabled(int id) const
{
    switch (id) {
    case 0:
        return m_Gadgets.m_Overdrive;
    case 1:
        return m_Gadgets.m_OilSlick;
    case 2:
        return m_Gadgets.m_Jammer;
    case 3:
        // Nitro has no key: every event allows it.
        return true;
    case 4:
        return m_Gadgets.m_RoadBlock;
    case 5:
        return m_Gadgets.m_SpikeStrip;
    case 6:
        return m_Gadgets.m_EMP;
    default:
        return false;
    }
}

namespace {

// One table row: the text searched for in the file name, the string-table id it stands for, and
// the number GetEnvironmentType returns. The time-of-day rows leave the number at 0, as
// GetTimeOfDayStringID reads only the id.
struct Keyword {
    const wchar_t* word;
    const wchar_t* id;
    int code;
};

// The first keyword of the table found in the name, or null. The table's
// order decides between names holding several.
template <size_t N>
const Keyword* FindKeyword(const qx::String& name, const Keyword (&table)[N])
{
    // The returned pointer refers into the table itself, so it stays valid only as long as the
    // table does; both tables here live for the whole program.
    for (const Keyword& keyword : table) {
        if (name.find(keyword.word) != qx::String::npos)
            return &keyword;
    }
    return nullptr;
}

// Row order is priority: a name holding both "desert" and "coast" gives UI_DESERT and 2. The codes
// start at 1 because GetEnvironmentType returns 0 for no match.
const Keyword kEnvironments[] = {
    {L"mountain", L"UI_MOUNTAINS", 3}, {L"desert", L"UI_DESERT", 2}, {L"coast", L"UI_COASTAL", 1}};
// "storm" counts only when none of the other three words occurs, so a name holding "day" and
// "storm" gives UI_DAY.
const Keyword kTimesOfDay[] = {
    {L"dusk", L"UI_DUSK", 0}, {L"day", L"UI_DAY", 0}, {L"night", L"UI_NIGHT", 0}, {L"storm", L"UI_STORM", 0}};

}  // namespace

qx::String RaceDescriptionComponent::GetEnvironmentStringID() const
{
    // Searches the same table as GetEnvironmentType, so the string id and the number agree for a
    // given file name.
    const Keyword* found = FindKeyword(m_EnvironmentVariantFilename, kEnvironments);
    return found ? qx::String(found->id) : qx::String();
}

int RaceDescriptionComponent::GetEnvironmentType() const
{
    const Keyword* found = FindKeyword(m_EnvironmentVariantFilename, kEnvironments);
    return found ? found->code : 0;
}

qx::String RaceDescriptionComponent::GetTimeOfDayStringID() const
{
    const Keyword* found = FindKeyword(m_EnvironmentVariantFilename, kTimesOfDay);
    return found ? qx::String(found->id) : qx::String();
}

void RaceDescriptionComponent::SetEnvironmentVariantFilename(const qx::String& filename)
{
    // The permission must be set first: a name passed in earlier is dropped silently, not kept for
    // later. LoadData writes the name without this check.
    if (m_CanChangeEnvironmentVariant)
        m_EnvironmentVariantFilename = filename;
}

}  // namespace description
}  // namespace event
}  // namespace zarn
