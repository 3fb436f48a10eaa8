/*
 * Loads quick-race events from two filename lists, filters them by side and environment, and
 * switches a chosen event to another time of day. Loading stores each event along with a filename
 * pattern taken from its original environment variant. GetRaceDescriptions remembers its last
 * query, and GetTimesOfDay answers for the environment of that query, so the two are called in
 * that order. ChangeTimeOfDay then fills the stored pattern and writes the resulting name into the
 * event itself.
 */
#include "zarn/gamedata/QuickRaceEventsDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/layout/text/Format.h"
#include "qx/serialization/Object.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/ContentPrefab.h"

namespace zarn {
namespace gamedata {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

// The variant file name cut before its first "_" (folders included), with
// the time of day's placeholder in its place.
qx::String VariantPattern(const qx::String& variant)
{
    // The first underscore counts, even one in a folder name, and everything after it is dropped:
    // "tracks/coast_a_day.prefabs.sb" becomes "tracks/coast_{0}.prefabs.sb".
    const size_t cut = variant.find(L'_');
    qx::String pattern = cut == qx::String::npos ? variant : variant.substr(0, cut);
    pattern += L"_{0}.prefabs.sb";
    return pattern;
}

// The word of a time-of-day key in variant file names; null for any other key.
const wchar_t* TimeOfDayWord(const qx::String& key)
{
    // The words become part of file names, so each has to match the spelling used by the variant
    // files.
    static const struct {
        const wchar_t* key;
        const wchar_t* word;
    } kWords[] = {{L"UI_DAY", L"day"}, {L"UI_DUSK", L"dusk"}, {L"UI_NIGHT", L"night"}, {L"UI_STORM", L"storm"}};
    for (const auto& entry : kWords) {
        if (key == entry.key)
            return entry.word;
    }
    return nullptr;
}

}  // namespace

// Both is the starting value so that a first query for Cop or Racer cannot match the remembered
// one and return the still empty result.
QuickRaceEventsDescriptionComponent::QuickRaceEventsDescriptionComponent() : m_LastCareerType(CareerType::Both) {}

QuickRaceEventsDescriptionComponent::~QuickRaceEventsDescriptionComponent() {}

const cs::ComponentType* QuickRaceEventsDescriptionComponent::Type()
{
    return cs::DefineComponentType<QuickRaceEventsDescriptionComponent>(L"QuickRaceEventsDescriptionComponent",
                                                                         Component::Type(), &Create, &Deserialize);
}

const cs::ComponentType* QuickRaceEventsDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> QuickRaceEventsDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new QuickRaceEventsDescriptionComponent());
}

// A component of another type makes the cast give null and is passed over.
void QuickRaceEventsDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                                      const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<QuickRaceEventsDescriptionComponent> events =
            cs::component_ptr_cast<QuickRaceEventsDescriptionComponent>(component))
        events->LoadData(deserializer, record);
}

void QuickRaceEventsDescriptionComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    // The cop list is loaded first, and queries keep this loading order.
    LoadRaceDescriptions(record.Get<sb::Array>(L"CopEventPrefabFilenames"), true);
    LoadRaceDescriptions(record.Get<sb::Array>(L"RacerEventPrefabFilenames"), false);
}

void QuickRaceEventsDescriptionComponent::LoadRaceDescriptions(const sb::Array& list, bool cop)
{
    for (const qx::String& name : ReadContentFilenames(list)) {
        ContentItem<event::description::RaceDescriptionComponent> item = LoadEventContent(name);
        if (!item)
            continue;
        item.description->SetCanChangeEnvironmentVariant(true);
        item.description->SetIsCopEvent(cop);
        // Actor and description are appended together, so the same index in both lists belongs to
        // one event.
        m_EventActors.push_back(item.actor);
        m_RaceDescriptions.push_back(item.description);
        // The pattern is taken once, while the event still has its original variant.
        // ChangeTimeOfDay overwrites that name, even with an empty one, so it could not serve as
        // the source later. The key is the listed filename, and the lookup goes by event id, so
        // the two have to agree for an event to be switched.
        m_VariantPatterns[name] = VariantPattern(item.description->GetEnvironmentVariantFilename());
    }
}

const QuickRaceEventsDescriptionComponent::RaceList& QuickRaceEventsDescriptionComponent::GetRaceDescriptions(
    CareerType::CareerType career, const qx::String& environment)
{
    // A repeated query skips the filtering. The reference returned is to the same member each
    // time, so a query with other arguments changes the list that an earlier caller still holds.
    if (career == m_LastCareerType && environment == m_LastEnvironment)
        return m_QueryResult;
    m_QueryResult.clear();
    m_LastCareerType = career;
    // The times of day depend on the environment alone, so switching only the side keeps them.
    if (environment != m_LastEnvironment) {
        m_LastEnvironment = environment;
        m_TimesOfDay.clear();
    }
    const bool cop = career == CareerType::Cop;
    for (const RacePtr& race : m_RaceDescriptions) {
        if (race->IsCopEvent() == cop && race->GetEnvironmentStringID() == environment)
            m_QueryResult.push_back(race);
    }
    return m_QueryResult;
}

const QuickRaceEventsDescriptionComponent::KeyList& QuickRaceEventsDescriptionComponent::GetTimesOfDay()
{
    // An empty list means "not built yet for this environment". That works because each branch
    // below adds at least one entry.
    if (!m_TimesOfDay.empty())
        return m_TimesOfDay;
    if (m_LastEnvironment == L"UI_MOUNTAINS")
        m_TimesOfDay = {L"UI_DAY", L"UI_NIGHT", L"UI_STORM"};
    else if (m_LastEnvironment == L"UI_COASTAL")
        m_TimesOfDay = {L"UI_DAY", L"UI_DUSK", L"UI_STORM"};
    else if (m_LastEnvironment == L"UI_DESERT")
        m_TimesOfDay = {L"UI_DAY", L"UI_DUSK", L"UI_NIGHT"};
    else
        m_TimesOfDay = {L"UI_DAY"};
    return m_TimesOfDay;
}

void QuickRaceEventsDescriptionComponent::ChangeTimeOfDay(const RacePtr& race, const qx::String& timeOfDay)
{
    if (!race)
        return;
    const auto pattern = m_VariantPatterns.find(race->GetEventID());
    if (pattern == m_VariantPatterns.end())
        return;
    qx::String filename;
    // With UI_DUSK the pattern "mountain_{0}.prefabs.sb" becomes "mountain_dusk.prefabs.sb". The
    // pattern is copied before the replacement, so the stored one keeps its placeholder for the
    // next change.
    if (const wchar_t* word = TimeOfDayWord(timeOfDay)) {
        filename = pattern->second;
        qx::internal::Replace(qx::FormatOptions::Default, filename, 0, qx::String(word));
    }
    // Changes the shared event object, so everyone holding this race sees the new variant until
    // the next change.
    race->SetEnvironmentVariantFilename(filename);
}

}  // namespace gamedata
}  // namespace zarn
