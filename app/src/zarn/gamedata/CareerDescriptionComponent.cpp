/*
 * Loads one career from its record and answers look-ups on it. LoadData reads which side the
 * career is on, then runs LoadChildren for the ranks, tiers and cars; that loads each child's
 * prefab, lets the career write its id, side and owner into it, and appends it to three parallel
 * lists. The look-ups are linear searches over those lists. Starting cars are worked out on demand
 * by matching each car's required rank against the loaded ranks, so they can be asked for only
 * after LoadData.
 */
#include "zarn/gamedata/CareerDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/gamedata/ContentPrefab.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"

namespace zarn {
namespace gamedata {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

// Loads every child of one list into the career's three parallel lists;
// mark sets what the career writes into a loaded child.
template <class T, class Mark>
void LoadChildren(const sb::Array& list, const wchar_t* folder, CareerDescriptionComponent::ActorList& actors,
                  orvostl::vector<cs::component_ptr<T>>& descriptions, CareerDescriptionComponent::IDList& ids,
                  Mark mark)
{
    // A child that fails to load is skipped before any list grows, which keeps index k the same
    // item in all three. With names a, b, c and b unusable, c stands at index 1 everywhere, so an
    // index here is not a position in the file's list.
    for (const qx::String& name : ReadContentFilenames(list)) {
        ContentItem<T> item = LoadContent<T>(folder, name);
        if (!item)
            continue;
        mark(*item.description, name);
        actors.push_back(item.actor);
        descriptions.push_back(item.description);
        ids.push_back(name);
    }
}

template <class List, class Id>
typename List::value_type FindFirst(const List& list, const qx::String& id, Id idOf)
{
    // Items are dereferenced without a null test; that holds because LoadChildren appends only
    // descriptions that loaded.
    for (const typename List::value_type& item : list) {
        if (idOf(*item) == id)
            return item;
    }
    return typename List::value_type();
}

}  // namespace

CareerDescriptionComponent::CareerDescriptionComponent() : m_IsCopCareer(false) {}

CareerDescriptionComponent::~CareerDescriptionComponent() {}

const cs::ComponentType* CareerDescriptionComponent::Type()
{
    // The type carries the two functions below: Create makes an empty component and Deserialize
    // fills it from its record.
    return cs::DefineComponentType<CareerDescriptionComponent>(L"CareerDescriptionComponent", Component::Type(),
                                                                &Create, &Deserialize);
}

const cs::ComponentType* CareerDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> CareerDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new CareerDescriptionComponent());
}

void CareerDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                             const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    // The cast gives null for a component of another kind, and nothing is loaded then.
    if (const cs::component_ptr<CareerDescriptionComponent> career =
            cs::component_ptr_cast<CareerDescriptionComponent>(component))
        career->LoadData(deserializer, record);
}

void CareerDescriptionComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    // Read before any child, because each mark function copies the flag into the child it handles.
    m_IsCopCareer = record.Get<bool>(L"IsCopCareer", false);
    const bool cop = m_IsCopCareer;
    // The mark functions capture this handle and cop by reference, which is sound because
    // LoadChildren calls them only before it returns.
    const cs::component_ptr<CareerDescriptionComponent> self(this);
    LoadChildren(record.Get<sb::Array>(L"RankPrefabFilenames"), L"ranks", m_RankActors, m_RankDescriptions, m_RankIDs,
                 [&](RankDescriptionComponent& rank, const qx::String& name) {
                     // The listed name becomes the rank's id. Cars name their required rank in the
                     // same form, so GetRankDescription can match the two directly.
                     rank.m_RankID = name;
                     rank.m_IsCopRank = cop;
                     rank.m_Career = self;
                 });
    LoadChildren(record.Get<sb::Array>(L"TierPrefabFilenames"), L"tiers", m_TierActors, m_TierDescriptions, m_TierIDs,
                 [&](TierDescriptionComponent& tier, const qx::String& name) {
                     tier.m_TierID = name;
                     tier.SetIsCopTier(cop);
                     tier.m_Career = self;
                 });
    LoadChildren(record.Get<sb::Array>(L"CarPrefabFilenames"), L"cars", m_CarActors, m_CarDescriptions, m_CarIDs,
                 [&](car::CarDescriptionComponent& car, const qx::String& name) {
                     car.m_ID = name;
                     car.m_IsCop = cop;
                     car.m_Career = self;
                 });
}

const qx::String& CareerDescriptionComponent::GetStartingTierID() const
{
    // A static empty id gives the returned reference something to refer to when there are no
    // tiers.
    static const qx::String kNone;
    return m_TierIDs.empty() ? kNone : m_TierIDs.front();
}

const CareerDescriptionComponent::IDList& CareerDescriptionComponent::GetStartingCarIDs()
{
    // Returning the kept list also stops a second call from appending the same cars again. An
    // empty result is not remembered, so the search runs again on the next call.
    if (!m_StartingCarIDs.empty())
        return m_StartingCarIDs;
    for (const CarPtr& car : m_CarDescriptions) {
        // A car whose rank is not in the career is no starting car: it
        // would otherwise be handed out before any rank is reached.
        const RankPtr rank = GetRankDescription(car->m_RequiredRankPrefabFilename);
        // A car whose rank needs 0 points is added, one whose rank needs 500 is not. The null test
        // has to come first, as the rank may be missing from the career.
        if (rank && rank->m_CareerPointsRequired == 0)
            m_StartingCarIDs.push_back(car->m_ID);
    }
    return m_StartingCarIDs;
}

int CareerDescriptionComponent::GetCarDescriptionIndex(const qx::String& id) const
{
    // The index found also fits m_CarActors and m_CarIDs, since the three lists run in parallel.
    for (size_t i = 0; i < m_CarDescriptions.size(); ++i) {
        if (m_CarDescriptions[i]->m_ID == id)
            return static_cast<int>(i);
    }
    return kNoCar;
}

CareerDescriptionComponent::CarPtr CareerDescriptionComponent::GetCarDescription(const qx::String& id) const
{
    return FindFirst(m_CarDescriptions, id, [](const car::CarDescriptionComponent& car) { return car.m_ID; });
}

const CareerDescriptionComponent::TierPtr& CareerDescriptionComponent::GetTierDescription(const qx::String& id) const
{
    // FindFirst returns by value, so this search is written out to return a reference into the
    // list. The reference holds until m_TierDescriptions changes; a miss refers to the static null
    // handle.
    static const TierPtr kNone;
    for (const TierPtr& tier : m_TierDescriptions) {
        if (tier->m_TierID == id)
            return tier;
    }
    return kNone;
}

CareerDescriptionComponent::RankPtr CareerDescriptionComponent::GetRankDescription(const qx::String& id) const
{
    // GetStartingCarIDs relies on the null that comes back for an id no rank of this career has.
    return FindFirst(m_RankDescriptions, id, [](const RankDescriptionComponent& rank) { return rank.m_RankID; });
}

}  // namespace gamedata
}  // namespace zarn
