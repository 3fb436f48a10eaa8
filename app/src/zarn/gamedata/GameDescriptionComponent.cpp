/*
 * Holds the police and the racer career of the game content and answers lookups of their tiers,
 * events, cars and ranks. LoadData reads a prefab name for each career from the record, loads it
 * and links it back to this component; a career may stay null, and lookups in it then give an
 * empty answer. Questions about one career pick a single description, while those that take a set
 * of careers go through InternalCareers, police first. The car, rank and race lists are gathered
 * into members that the next call of the same kind refills.
 */
#include "zarn/gamedata/GameDescriptionComponent.h"

#include "general/http/duelnet/DuelnetUtilities.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/ContentPrefab.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"

namespace zarn {
namespace gamedata {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

// The argument is a set of bits, so one value can name both careers and pass this test as well as
// HasRacer.
bool HasCop(int careers)
{
    return (careers & CareerType::Cop) != 0;
}

bool HasRacer(int careers)
{
    return (careers & CareerType::Racer) != 0;
}

}  // namespace

GameDescriptionComponent::GameDescriptionComponent() {}

GameDescriptionComponent::~GameDescriptionComponent() {}

const cs::ComponentType* GameDescriptionComponent::Type()
{
    return cs::DefineComponentType<GameDescriptionComponent>(L"GameDescriptionComponent", Component::Type(), &Create,
                                                              &Deserialize);
}

const cs::ComponentType* GameDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> GameDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new GameDescriptionComponent());
}

void GameDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                           cs::SceneDeserializer& deserializer)
{
    // A component that the cast turns down is left alone and its record unread.
    if (const cs::component_ptr<GameDescriptionComponent> game =
            cs::component_ptr_cast<GameDescriptionComponent>(component))
        game->LoadData(deserializer, record);
}

void GameDescriptionComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    const cs::component_ptr<GameDescriptionComponent> self(this);
    // The reference members let the loop below assign straight to this component's actor and
    // career members.
    const struct {
        const wchar_t* key;
        boost::shared_ptr<cs::Actor>& actor;
        CareerPtr& career;
    } careers[] = {{L"CopCareerPrefabFilename", m_CopCareerActor, m_CopCareer},
                   {L"RacerCareerPrefabFilename", m_RacerCareerActor, m_RacerCareer}};
    for (const auto& entry : careers) {
        const qx::String name = record.Get<qx::String>(entry.key, qx::String());
        ContentItem<CareerDescriptionComponent> item = LoadContent<CareerDescriptionComponent>(L"careers", name);
        // A career that does not load is skipped without touching its members, and the other one
        // is still tried.
        if (!item)
            continue;
        item.description->m_CareerID = name;
        item.description->m_GameDescription = self;
        entry.actor = item.actor;
        entry.career = item.description;
    }
    // Runs after the loop because the numbers of the racer career continue from those of the
    // police career, so both must be in place.
    InternalNameComparisonRows();
}

void GameDescriptionComponent::InternalNameComparisonRows() const
{
    using general::http::duelnet::DuelnetUtilities;
    // The comparison services know events and cars by numbers of their own,
    // row by row: one running index over the police career's tiers and
    // events, then the racer career's, and one over the cars the same way.
    // A fresh fill first, so that content loaded again names from scratch.
    DuelnetUtilities::PopulateEventIDs();
    DuelnetUtilities::PopulateVehicleIDs();
    int event = 0;
    int vehicle = 0;
    // The order of the two careers is part of the numbering. If the police tiers hold 3 and 2
    // events, these take 0 to 4 and the first racer event is 5; reordering tiers, events or cars
    // in the content shifts the numbers after them.
    for (const CareerPtr& career : {m_CopCareer, m_RacerCareer}) {
        if (!career)
            continue;
        for (const auto& tier : career->m_TierDescriptions)
            if (tier)
                for (const qx::String& id : tier->m_EventIDs)
                    DuelnetUtilities::SetEventIDString(event++, id);
        for (const qx::String& id : career->m_CarIDs)
            DuelnetUtilities::SetVehicleIDString(vehicle++, id);
    }
}

const CareerDescriptionComponent* GameDescriptionComponent::InternalCareer(bool cop) const
{
    return cop ? m_CopCareer.get() : m_RacerCareer.get();
}

// Leaves out careers that are not loaded, so callers can use each pointer without a test. The
// pointers are borrowed from the members and last only as long as those keep their careers.
orvostl::vector<const CareerDescriptionComponent*> GameDescriptionComponent::InternalCareers(int careers) const
{
    orvostl::vector<const CareerDescriptionComponent*> found;
    if (HasCop(careers) && m_CopCareer)
        found.push_back(m_CopCareer.get());
    if (HasRacer(careers) && m_RacerCareer)
        found.push_back(m_RacerCareer.get());
    return found;
}

// Any value but Cop answers with the racer career; the reference is to the member itself and may
// hold null.
const GameDescriptionComponent::CareerPtr& GameDescriptionComponent::GetCareerDescription(
    CareerType::CareerType career) const
{
    return career == CareerType::Cop ? m_CopCareer : m_RacerCareer;
}

const qx::String& GameDescriptionComponent::GetStartingTierID(CareerType::CareerType career) const
{
    // Static, because the method returns a reference that must outlive the call.
    static const qx::String kNone;
    const CareerDescriptionComponent* chosen = InternalCareer(career == CareerType::Cop);
    return chosen ? chosen->GetStartingTierID() : kNone;
}

const GameDescriptionComponent::IDList& GameDescriptionComponent::GetStartingCarIDs(CareerType::CareerType career)
{
    static const IDList kNone;
    const CareerPtr& chosen = GetCareerDescription(career);
    return chosen ? chosen->GetStartingCarIDs() : kNone;
}

int GameDescriptionComponent::GetCarDescriptionIndex(const qx::String& id, CareerType::CareerType career) const
{
    const CareerDescriptionComponent* chosen = InternalCareer(career == CareerType::Cop);
    return chosen ? chosen->GetCarDescriptionIndex(id) : CareerDescriptionComponent::kNoCar;
}

GameDescriptionComponent::CarPtr GameDescriptionComponent::GetCarDescription(const qx::String& id,
                                                                             CareerType::CareerType career) const
{
    const CareerDescriptionComponent* chosen = InternalCareer(career == CareerType::Cop);
    return chosen ? chosen->GetCarDescription(id) : CarPtr();
}

// Goes down from career to tier to event, so an event is found only under its own tier and career.
// A miss at any step gives null.
GameDescriptionComponent::RacePtr GameDescriptionComponent::GetRaceDescription(CareerType::CareerType career,
                                                                               const qx::String& tierID,
                                                                               const qx::String& eventID) const
{
    const CareerDescriptionComponent* chosen = InternalCareer(career == CareerType::Cop);
    if (!chosen)
        return RacePtr();
    const TierPtr& tier = chosen->GetTierDescription(tierID);
    if (!tier)
        return RacePtr();
    // The tier answers with an iterator into its race list, whose end stands for not found and
    // must not be dereferenced.
    const auto found = tier->GetRaceDescription(eventID);
    return found == tier->m_RaceDescriptions.end() ? RacePtr() : *found;
}

// Searches from the highest rank down for the first whose requirement is met, which needs the
// ranks in ascending order of points. With requirements of 0, 100 and 250, 180 points fail at 250
// and pass at 100, giving the second rank. Any career value but Racer reads the police ranks here.
const GameDescriptionComponent::RankPtr& GameDescriptionComponent::GetCurrentRank(CareerType::CareerType career,
                                                                                  int32_t points) const
{
    static const RankPtr kNone;
    const CareerDescriptionComponent* chosen = InternalCareer(career != CareerType::Racer);
    if (!chosen || chosen->m_RankDescriptions.empty())
        return kNone;
    const orvostl::vector<RankPtr>& ranks = chosen->m_RankDescriptions;
    // Stops before index 0, which also keeps the unsigned counter from wrapping. The first rank is
    // returned untested, so a player below its requirement still has a rank.
    for (size_t i = ranks.size() - 1; i > 0; --i) {
        if (ranks[i]->m_CareerPointsRequired <= points)
            return ranks[i];
    }
    return ranks.front();
}

// Relies on the same ascending order: with requirements of 0, 100 and 250, 180 points give the
// rank at 250, and exactly 100 points do too, as the comparison is strict. Null means that the top
// rank is reached or that there are no ranks.
GameDescriptionComponent::RankPtr GameDescriptionComponent::GetNextRank(CareerType::CareerType career,
                                                                        int32_t points) const
{
    const CareerDescriptionComponent* chosen = InternalCareer(career != CareerType::Racer);
    if (!chosen)
        return RankPtr();
    for (const RankPtr& rank : chosen->m_RankDescriptions) {
        if (rank->m_CareerPointsRequired > points)
            return rank;
    }
    return RankPtr();
}

// The returned reference is to a member that each call clears and refills. A caller that needs the
// list beyond the next call must copy it, and must not call this again while looping over it.
const GameDescriptionComponent::CarList& GameDescriptionComponent::GetCarDescriptions(int careers)
{
    m_CarDescriptions.clear();
    for (const CareerDescriptionComponent* career : InternalCareers(careers))
        m_CarDescriptions.insert(m_CarDescriptions.end(), career->m_CarDescriptions.begin(),
                                 career->m_CarDescriptions.end());
    return m_CarDescriptions;
}

const GameDescriptionComponent::RankList& GameDescriptionComponent::GetRankDescriptions(int careers)
{
    m_RankDescriptions.clear();
    for (const CareerDescriptionComponent* career : InternalCareers(careers))
        m_RankDescriptions.insert(m_RankDescriptions.end(), career->m_RankDescriptions.begin(),
                                  career->m_RankDescriptions.end());
    return m_RankDescriptions;
}

// Flattens the tiers into one list in content order, police events before racer events. It shares
// one member between calls as GetCarDescriptions does, and GetRaceDescription by event id alone
// refills it too.
const GameDescriptionComponent::RaceList& GameDescriptionComponent::GetRaceDescriptions(int careers)
{
    m_RaceDescriptions.clear();
    for (const CareerDescriptionComponent* career : InternalCareers(careers)) {
        for (const TierPtr& tier : career->m_TierDescriptions)
            m_RaceDescriptions.insert(m_RaceDescriptions.end(), tier->m_RaceDescriptions.begin(),
                                      tier->m_RaceDescriptions.end());
    }
    return m_RaceDescriptions;
}

// Fills the caller's own list after emptying it, so unlike the three getters above it leaves no
// shared state behind and can be const.
void GameDescriptionComponent::GetTierDescriptions(TierList& tiers, int careers) const
{
    tiers.clear();
    for (const CareerDescriptionComponent* career : InternalCareers(careers))
        tiers.insert(tiers.end(), career->m_TierDescriptions.begin(), career->m_TierDescriptions.end());
}

GameDescriptionComponent::TierPtr GameDescriptionComponent::GetTierDescription(const qx::String& id) const
{
    // The police career is asked first, so an id found in both careers gives the police tier.
    for (const CareerDescriptionComponent* career : InternalCareers(CareerType::Both)) {
        if (const TierPtr& tier = career->GetTierDescription(id))
            return tier;
    }
    return TierPtr();
}

GameDescriptionComponent::RankPtr GameDescriptionComponent::GetRankDescription(const qx::String& id) const
{
    for (const CareerDescriptionComponent* career : InternalCareers(CareerType::Both)) {
        if (const RankPtr rank = career->GetRankDescription(id))
            return rank;
    }
    return RankPtr();
}

// Rebuilds the shared race list for both careers on each call and searches it from the start, so a
// list obtained earlier from GetRaceDescriptions changes under its holder. The result is a pointer
// of its own and outlasts the next refill.
GameDescriptionComponent::RacePtr GameDescriptionComponent::GetRaceDescription(const qx::String& id)
{
    for (const RacePtr& race : GetRaceDescriptions(CareerType::Both)) {
        if (race->GetEventID() == id)
            return race;
    }
    return RacePtr();
}

}  // namespace gamedata
}  // namespace zarn
