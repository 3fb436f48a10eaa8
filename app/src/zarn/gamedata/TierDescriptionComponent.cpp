/*
 * Loads a tier and its events from content and offers each event in the debug menu. LoadData reads
 * the unlock requirements, then loads the event prefabs and points each event back at this tier.
 * SetIsCopTier has to follow it, because it passes the side to the events loaded so far and builds
 * their menu paths from it. A chosen menu item ends in StartEventFromMenu, which calls the
 * launcher shared by all tiers.
 */
#include "zarn/gamedata/TierDescriptionComponent.h"

#include <algorithm>


#include "qx/ThreadLock.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/debug/DebugMenu.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/ContentPrefab.h"

namespace zarn {
namespace gamedata {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;
using event::description::RaceDescriptionComponent;

// The launcher is installed by the game thread at start-up and read by
// whichever thread runs the debug menu; the lock keeps the copy whole.
qx::ThreadLock& LauncherLock()
{
    // A function-local static is constructed on first use, so the lock exists whenever the
    // launcher is installed or read.
    static qx::ThreadLock lock;
    return lock;
}

TierDescriptionComponent::EventLauncher& Launcher()
{
    static TierDescriptionComponent::EventLauncher launcher;
    return launcher;
}

void StartEventFromMenu(const TierDescriptionComponent::RacePtr& race)
{
    // The item outlives the content when the content is released before
    // the menu; the event's actor tells whether the event is still there.
    if (race.GetActorReference().expired()) {
        QX_LOG(ContentWarn()) << "debug menu: the event of this item has been released\n";
        return;
    }
    TierDescriptionComponent::EventLauncher launcher;
    {
        // The lock covers just the copy. The launcher runs after it is released, so a long event
        // load does not block SetEventLauncher, and a launcher may itself install another.
        qx::ThreadLockGuard guard(LauncherLock());
        launcher = Launcher();
    }
    // Calling an empty boost::function throws, so a missing launcher has to be caught here.
    if (!launcher) {
        QX_LOG(ContentWarn()) << "debug menu: no event launcher to start " << race->GetEventID() << "\n";
        return;
    }
    launcher(race, true);
}

}  // namespace

// Bronze holds only until LoadData runs, which reads a missing rating as gold.
TierDescriptionComponent::TierDescriptionComponent()
    : m_IsCopTier(true), m_EventsRequiredToUnlock(0), m_RatingRequiredToUnlock(event::Rating::Bronze)
{
}

TierDescriptionComponent::~TierDescriptionComponent() {}

const cs::ComponentType* TierDescriptionComponent::Type()
{
    return cs::DefineComponentType<TierDescriptionComponent>(L"TierDescriptionComponent", Component::Type(), &Create,
                                                              &Deserialize);
}

const cs::ComponentType* TierDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TierDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new TierDescriptionComponent());
}

void TierDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                           cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<TierDescriptionComponent> tier =
            cs::component_ptr_cast<TierDescriptionComponent>(component))
        tier->LoadData(deserializer, record);
}

void TierDescriptionComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    m_TierName = record.Get<qx::String>(L"TierName", qx::String());
    m_EventsRequiredToUnlock = record.Get<int>(L"EventsRequiredToUnlock", 0);
    const int rating = record.Get<int>(L"RatingRequiredToUnlock", 0);
    // Gold is the lowest value accepted and none the highest. The range is checked before the cast
    // because TierProgression later compares ratings by order, where a stray number would count
    // too many events or too few.
    if (rating < event::Rating::Gold || rating > event::Rating::None) {
        QX_LOG(ContentWarn()) << "tier " << m_TierName << ": RatingRequiredToUnlock " << rating
                              << " is no rating; read as gold\n";
        m_RatingRequiredToUnlock = event::Rating::Gold;
    } else {
        m_RatingRequiredToUnlock = static_cast<event::Rating::Rating>(rating);
    }
    m_RankRequiredToUnlock = record.Get<qx::String>(L"RankRequiredToUnlock", qx::String());

    const cs::component_ptr<TierDescriptionComponent> self(this);
    for (const qx::String& name : ReadContentFilenames(record.Get<sb::Array>(L"EventPrefabFilenames"))) {
        ContentItem<RaceDescriptionComponent> item = LoadEventContent(name);
        if (!item)
            continue;
        item.description->SetTierDescription(self);
        // The actor is stored because it keeps the event alive; a race pointer alone does not, as
        // the expiry test in StartEventFromMenu shows.
        m_EventActors.push_back(item.actor);
        m_RaceDescriptions.push_back(item.description);
        // The three lists grow together, so one index means the same event in each, and a skipped
        // prefab leaves no gap. This list holds the prefab file name, while GetRaceDescription
        // compares the event's own GetEventID.
        m_EventIDs.push_back(name);
    }
}

// Call it once the events are loaded, and once per tier: events added later would get neither side
// nor menu item, and every call adds the items anew.
void TierDescriptionComponent::SetIsCopTier(bool cop)
{
    m_IsCopTier = cop;
    for (const RacePtr& race : m_RaceDescriptions)
        race->SetIsCopEvent(cop);
    InternalAddDebugMenuItems();
}

TierDescriptionComponent::RaceList::const_iterator TierDescriptionComponent::GetRaceDescription(
    const qx::String& eventID) const
{
    return std::find_if(m_RaceDescriptions.begin(), m_RaceDescriptions.end(),
                        [&eventID](const RacePtr& race) { return race->GetEventID() == eventID; });
}

void TierDescriptionComponent::SetEventLauncher(const EventLauncher& launcher)
{
    qx::ThreadLockGuard guard(LauncherLock());
    Launcher() = launcher;
}

void TierDescriptionComponent::InternalAddDebugMenuItems() const
{
    const qx::String side = m_IsCopTier ? L"Event/Cop/" : L"Event/Racer/";
    // The lambda captures the race pointer by value, since the item is run long after this loop
    // and possibly after the tier's list is gone.
    for (const RacePtr& race : m_RaceDescriptions)
        qx::debug::DebugMenu::Add(side + race->GetRaceName(), boost::function<void()>([race] { StartEventFromMenu(race); }));
}

}  // namespace gamedata
}  // namespace zarn
