/*
 * Runs the map screens, one for each tier of each career, and the details screen of the chosen
 * event, up to the point where the race is loaded. OnConstruction takes the pending unlocks and
 * ratings from the progression and fills the tier and event id lists, which the later lookups
 * index with m_tierIndex and m_selectedEvent. OnTransitionIn fills the screen, and
 * UpdateCurrentScreen then holds it in its entering state until the queued unlocks have played.
 * The button handlers write the player's choice to the progression and ask for the next screen.
 * Progression, game data, sound and saving come through m_services, and the helpers answer with
 * empty or locked results when one of them is absent.
 */
#include "zarn/ui/EventSelectLayoutLayer.h"

#include <cstdio>

#include <boost/make_shared.hpp>

#include "qx/Event.h"
#include "qx/LayerStack.h"
#include "qx/Timestep.h"
#include "qx/layout/Layout.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/debug/Cheats.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/gamedata/UnlockInfo.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/multiplayer/wifi/Interface.h"
#include "zarn/ui/FriendsEntrance.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

using gamedata::CareerType::CareerType;

// HasNewUnlocks / ResetNewUnlocks: events, tiers, ranks and cars.
constexpr int kAllUnlockKinds = 15;
// The kinds are single bits that can be combined: 15 is 1 + 2 + 4 + 8, so it covers these two and
// two more.
constexpr int kEventUnlocks = 1;
constexpr int kTierUnlocks = 2;

// A static inside the function is built on first use, so a provider can be set during start-up
// regardless of the order in which globals are initialised.
EventSelectLayoutLayer::ServicesProvider& Provider()
{
    static EventSelectLayoutLayer::ServicesProvider provider;
    return provider;
}

}  // namespace

// The order counts: ChooseStarFont tries them from the front and takes the last one without
// measuring.
const wchar_t* const EventSelectLayoutLayer::kStarFonts[3] = {L"FONT_SMALL_ITALIC_WHITE", L"FONT_XSMALL_WHITE",
                                                             L"FONT_LOCALIZATION_XSMALL_WHITE"};

// The provider is asked while a layer is being constructed, so set it before the first layer is
// built; a later change does not reach existing ones.
void EventSelectLayoutLayer::SetServicesProvider(const ServicesProvider& provider)
{
    Provider() = provider;
}

// Without a provider the result is a default Services, which is why the code below tests each
// service before using it.
EventSelectLayoutLayer::Services EventSelectLayoutLayer::GetProvidedServices()
{
    return Provider() ? Provider()() : Services();
}

EventSelectLayoutLayer::EventSelectLayoutLayer(int screenId) : EventSelectLayoutLayer(screenId, GetProvidedServices())
{
}

EventSelectLayoutLayer::EventSelectLayoutLayer(int screenId, const Services& services)
    : LayoutLayer(screenId),
      m_services(services),
      m_environmentColour1(ColourOf(kCoastColour)),
      m_environmentColour3(ColourOf(kMountainColour)),
      m_environmentColour2(ColourOf(kDesertColour)),
      m_selectedMarkerColour(ColourOf(kSelectedMarkerColour)),
      m_self(new EventSelectLayoutLayer*(this))
{
    if (!m_services.progression || !m_services.game)
        QX_LOG(g_UIWarn) << "event select: built without a progression or a game description; it shows no events\n";
    // Without a progression InternalCareer returns what m_isCop already says, so the flag then
    // keeps its value.
    m_isCop = InternalCareer() == gamedata::CareerType::Cop;
    // The news stays with the progression until the first hand-out, on the
    // game thread (InternalTakeNews): this may run on a loader's worker.
    m_hadNewUnlocks = m_services.progression && m_services.progression->HasNewUnlocks(kAllUnlockKinds);
}

// Writes null into the cell made by the constructor, so code that still holds the cell finds null
// and not a pointer to a destroyed layer.
EventSelectLayoutLayer::~EventSelectLayoutLayer()
{
    *m_self = nullptr;
}

// The police maps and the racer maps follow each other without a gap, so one range test covers
// both.
bool EventSelectLayoutLayer::IsEventSelectScreen(int screenId)
{
    return screenId >= kFirstCopMap && screenId <= kLastMap;
}

// Screen 13 is 13 - 12 = 1, the second racer tier. A screen that is no map gives 0, so test with
// IsEventSelectScreen first where the difference matters.
int32_t EventSelectLayoutLayer::TierIndexOfScreen(int screenId)
{
    if (screenId >= kFirstCopMap && screenId < kFirstRacerMap)
        return screenId - kFirstCopMap;
    if (screenId >= kFirstRacerMap && screenId <= kLastMap)
        return screenId - kFirstRacerMap;
    return 0;
}

// The numbering runs on across the tiers: tier 0 starts at EVENT_01, and the next tier continues
// after kMarkersPerMap names. The number has at least two digits.
qx::String EventSelectLayoutLayer::MarkerName(int tierIndex, int slot)
{
    wchar_t name[16];
    std::swprintf(name, sizeof(name) / sizeof(name[0]), L"EVENT_%.2d", kMarkersPerMap * tierIndex + slot + 1);
    return name;
}

// The screen of a tier of a career: police 8 + tier, racer 12 + tier; 8 for
// anything else (as the main menu's GetEventSelectScreen).
static int32_t MapOfTier(int tierIndex, CareerType career)
{
    // The range is tested first because an index of -1 would give a wrong but valid looking
    // screen: for a racer 12 - 1 = 11, which is a police map.
    if (tierIndex < 0 || tierIndex >= EventSelectLayoutLayer::kTiersPerCareer)
        return EventSelectLayoutLayer::kFirstCopMap;
    if (career == gamedata::CareerType::Cop)
        return EventSelectLayoutLayer::kFirstCopMap + tierIndex;
    if (career == gamedata::CareerType::Racer)
        return EventSelectLayoutLayer::kFirstRacerMap + tierIndex;
    return EventSelectLayoutLayer::kFirstCopMap;
}

// Helpers over the services ---------------------------------------------------

CareerType EventSelectLayoutLayer::InternalCareer() const
{
    // The progression decides the career whenever there is one; m_isCop is only the stand-by.
    if (m_services.progression)
        return m_services.progression->GetSelectedCareer();
    return m_isCop ? gamedata::CareerType::Cop : gamedata::CareerType::Racer;
}

// Returns a copy of the ids, empty when there is no game description or none for the career.
EventSelectLayoutLayer::StringList EventSelectLayoutLayer::InternalTierIds(CareerType career) const
{
    StringList ids;
    if (!m_services.game)
        return ids;
    const gamedata::GameDescriptionComponent::CareerPtr& description = m_services.game->GetCareerDescription(career);
    if (description)
        ids.assign(description->m_TierIDs.begin(), description->m_TierIDs.end());
    return ids;
}

EventSelectLayoutLayer::StringList EventSelectLayoutLayer::InternalEventIds(const qx::String& tierId) const
{
    StringList ids;
    if (!m_services.game)
        return ids;
    const gamedata::GameDescriptionComponent::TierPtr tier = m_services.game->GetTierDescription(tierId);
    if (tier)
        ids.assign(tier->m_EventIDs.begin(), tier->m_EventIDs.end());
    return ids;
}

// Both indices are checked against the current lists, so a selection of -1 gives a null race and
// callers need only test the result.
EventSelectLayoutLayer::RacePtr EventSelectLayoutLayer::InternalRace(int eventIndex) const
{
    if (!m_services.game || eventIndex < 0 || eventIndex >= static_cast<int>(m_eventIds.size()) || m_tierIndex < 0 ||
        m_tierIndex >= static_cast<int>(m_tierIds.size()))
        return RacePtr();
    return m_services.game->GetRaceDescription(InternalCareer(), m_tierIds[m_tierIndex], m_eventIds[eventIndex]);
}

bool EventSelectLayoutLayer::InternalTierUnlocked(int tierIndex) const
{
    if (!m_services.progression || tierIndex < 0 || tierIndex >= static_cast<int>(m_tierIds.size()))
        return false;
    return m_services.progression->IsTierUnlocked(m_tierIds[tierIndex]);
}

bool EventSelectLayoutLayer::InternalEventUnlocked(const qx::String& eventId) const
{
    return m_services.progression && m_services.progression->IsEventUnlocked(eventId);
}

// Without a progression an event counts as unrated, but InternalEventUnlocked also reports it
// locked, so the searches below do not pick it.
int EventSelectLayoutLayer::InternalRating(const qx::String& eventId) const
{
    return m_services.progression ? m_services.progression->GetEventRating(eventId) : event::Rating::None;
}

// The index is not checked here; the caller must pass one that lies inside m_eventIds.
bool EventSelectLayoutLayer::InternalOpenAndUnrated(int eventIndex) const
{
    const qx::String& id = m_eventIds[eventIndex];
    return InternalEventUnlocked(id) && InternalRating(id) == event::Rating::None;
}

// Gives -1 when the event is not in the current tier, and the first position if an id occurs
// twice.
int EventSelectLayoutLayer::InternalIndexOfEvent(const qx::String& eventId) const
{
    for (size_t k = 0; k < m_eventIds.size(); ++k)
        if (m_eventIds[k] == eventId)
            return static_cast<int>(k);
    return -1;
}

// Like the tip and save helpers below, it does nothing when its service is not set.
void EventSelectLayoutLayer::InternalPlay(const qx::String& sound) const
{
    if (m_services.playSound)
        m_services.playSound(sound);
}

void EventSelectLayoutLayer::InternalTip(const wchar_t* key) const
{
    if (m_services.queueTip)
        m_services.queueTip(key);
}

void EventSelectLayoutLayer::InternalSave() const
{
    if (m_services.save)
        m_services.save();
}

// An empty id, or no text manager yet, gives an empty string without a lookup.
qx::String EventSelectLayoutLayer::InternalString(const qx::String& id) const
{
    qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts && !id.empty() ? texts->GetString(id) : qx::String();
}

// While this is set, OnAcceptPressed also starts events that the progression reports as locked.
bool EventSelectLayoutLayer::InternalIgnoreLocks() const
{
    // The debug cheat "Progression/Ignore Locked".
    return debug::Cheats::GetInstance()->IgnoreLocked;
}

// Types 1, 2 and 3 are coast, desert and mountain, as the constructor assigns the colours; other
// values give white.
qx::Color EventSelectLayoutLayer::GetEnvironmentColour(int environmentType) const
{
    switch (environmentType) {
    case 1:
        return m_environmentColour1;
    case 2:
        return m_environmentColour2;
    case 3:
        return m_environmentColour3;
    default:
        return qx::Color::WHITE;
    }
}

// Construction and hand-out ---------------------------------------------------

void EventSelectLayoutLayer::InternalTakeNews()
{
    // Runs once per layer. Without a progression the flag stays unset, so nothing is marked as
    // taken.
    if (m_newsTaken || !m_services.progression)
        return;
    m_newsTaken = true;
    gamedata::ProgressionManager& progression = *m_services.progression;
    // Asked again because the answer may have changed since the constructor, and it has to be read
    // before the reset below clears it.
    m_hadNewUnlocks = progression.HasNewUnlocks(kAllUnlockKinds);
    // This refers to the progression's own list, so it must be copied before the next reset call
    // empties it.
    const gamedata::RatingPairList& ratings = progression.GetEventNewRatingsAchieved();
    m_newRatings.assign(ratings.begin(), ratings.end());
    progression.ResetEventNewRatingsAchieved();
    gamedata::ProgressionManager::UnlockList unlocks;
    progression.GetNewUnlocks(unlocks, kEventUnlocks);
    m_newEventUnlocks.assign(unlocks.begin(), unlocks.end());
    // The list is reused for the tiers and must be emptied, or the event unlocks could end up
    // among them.
    unlocks.clear();
    progression.GetNewUnlocks(unlocks, kTierUnlocks);
    m_newTierUnlocks.assign(unlocks.begin(), unlocks.end());
    // Clears every kind, while only events and tiers were copied. Whatever else is to be kept has
    // to be read before this line.
    progression.ResetNewUnlocks(kAllUnlockKinds);
}

// On a map the tier follows from the screen id. The details keep the tier and selection made on
// the map, unless the event list is still empty.
void EventSelectLayoutLayer::OnConstruction()
{
    InternalTakeNews();
    const CareerType career = InternalCareer();
    m_tierIds = InternalTierIds(career);
    const int screen = GetCurrentScreen();
    if (IsEventSelectScreen(screen)) {
        m_tierIndex = TierIndexOfScreen(screen);
        // A career may have fewer tiers than there are maps; then nothing is selected and the
        // event list stays as it was.
        if (m_tierIndex < static_cast<int>(m_tierIds.size())) {
            // OnAcceptPressed reads the tier back from the progression, so it has to match the map
            // on show.
            if (m_services.progression)
                m_services.progression->SetSelectedTierID(m_tierIds[m_tierIndex], career);
            m_eventIds = InternalEventIds(m_tierIds[m_tierIndex]);
        }
    } else if (screen == kDetailsScreen && m_eventIds.empty()) {
        // Entered first at the details: the progression's tier and event
        // (the tier's first open unrated one, else its first).
        m_tierIndex = 0;
        // An id that is not in the list, or no progression, leaves the first tier selected.
        const qx::String tierId = m_services.progression ? m_services.progression->GetSelectedTierID(career) : qx::String();
        for (size_t k = 0; k < m_tierIds.size(); ++k)
            if (m_tierIds[k] == tierId)
                m_tierIndex = static_cast<int>(k);
        if (m_tierIndex < static_cast<int>(m_tierIds.size()))
            m_eventIds = InternalEventIds(m_tierIds[m_tierIndex]);
        // An event of another tier is not found and gives -1, which starts the two fallbacks
        // below.
        m_selectedEvent = m_services.progression ? InternalIndexOfEvent(m_services.progression->GetSelectedEventID()) : -1;
        if (m_selectedEvent < 0)
            m_selectedEvent = FindFirstUnratedEvent();
        if (m_selectedEvent < 0 && !m_eventIds.empty())
            m_selectedEvent = 0;
        if (m_eventIds.empty())
            QX_LOG(g_UIWarn) << "event select: the details were entered with no tier events to show\n";
    }
    LayoutLayer::OnConstruction();
}

// Screen states -----------------------------------------------------------------

bool EventSelectLayoutLayer::OnLayoutEvent(const qx::Event&)
{
    // The tier buttons are refreshed on whatever event arrives; its content is not looked at.
    UpdateTierButtonSelection();
    return false;
}

void EventSelectLayoutLayer::OnTransitionIn()
{
    LayoutLayer::OnTransitionIn();
    // OnAcceptPressed set this when an event was started. If it stayed set, UpdateCurrentScreen
    // would skip the normal way out of this screen.
    m_eventStarting = false;
    UpdateColourForCareer(m_isCop);
    if (IsEventSelectScreen(GetCurrentScreen()))
        InitializeEventSelect();
    else if (GetCurrentScreen() == kDetailsScreen)
        InitializeEventInfo();
    if (qx::LayerStack* stack = GetLayerStack())
        stack->Refresh();
}

void EventSelectLayoutLayer::OnFinishedTransitionIn()
{
    LayoutLayer::OnFinishedTransitionIn();
    if (!m_services.progression)
        return;
    gamedata::ProgressionManager& progression = *m_services.progression;
    if (IsEventSelectScreen(GetCurrentScreen())) {
        // The tip is for a player who has finished exactly one career with gold everywhere; with
        // both or neither finished there is none.
        const bool copDone = progression.IsCareerComplete(gamedata::CareerType::Cop, event::Rating::Gold);
        const bool racerDone = progression.IsCareerComplete(gamedata::CareerType::Racer, event::Rating::Gold);
        if (copDone && !racerDone)
            InternalTip(L"UI_COP_COMPLETE");
        else if (racerDone && !copDone)
            InternalTip(L"UI_RACER_COMPLETE");
        InternalTip(m_isCop ? L"UI_COP_INTRO" : L"UI_RACER_INTRO");
        InternalTip(L"TUTORIAL_EVENT_SELECT_01_02_COMBINED");
    }
    // The last tip is only for a player with nothing left to do here: no fresh unlocks and no open
    // event without a rating.
    if (m_hadNewUnlocks || FindFirstUnratedEvent() >= 0)
        return;
    int last = -1;
    for (int k = 0; k < static_cast<int>(m_tierIds.size()); ++k)
        if (progression.IsTierUnlocked(m_tierIds[k]))
            last = k;
    // The tip needs the highest open tier to be the one shown, and not the career's last. With
    // four tiers of which 0 and 1 are open, it is queued on map 1 but not on map 0.
    if (last >= 0 && last == m_tierIndex && last != static_cast<int>(m_tierIds.size()) - 1)
        InternalTip(L"GEN_LOADING_TIP_12");
}

void EventSelectLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    m_elapsedSeconds += static_cast<float>(step.GetMilliseconds()) * 0.001f;
    const int state = GetCurrentScreenState();
    if (state == kScreenTransitioningIn && !IsTransitioning()) {
        // This is called on every update until the screen becomes active, not just once, so it has
        // to bear repeated calls.
        if (IsEventSelectScreen(GetCurrentScreen()))
            StartUnlockTiers();
        // Tested after StartUnlockTiers, so unlocks it has just queued keep the screen from
        // becoming active until they have played.
        if (m_eventUnlocks.empty() && m_tierUnlocks.empty()) {
            TransitionToScreenState(kScreenActive);
            if (m_checkTierPopups) {
                if (m_services.progression)
                    m_services.progression->CheckTierUnlockedPopups();
                m_checkTierPopups = false;
            }
            // Show the map of a newly opened event; once only, so a map whose
            // markers never play the unlock (a short tier) cannot hold the
            // player there.
            if (!m_newEventUnlocks.empty() && m_newEventUnlocks.front() && m_services.game &&
                m_services.progression && !m_newEventRedirected) {
                // Set before the lookup, so an event whose race or tier cannot be found also uses
                // up the one redirect.
                m_newEventRedirected = true;
                const RacePtr race = m_services.game->GetRaceDescription(m_newEventUnlocks.front()->GetID());
                const int tier = race && race->GetTierDescription()
                                     ? m_services.progression->GetTierIndexInCareer(race->GetTierDescription()->m_TierID)
                                     : -1;
                if (tier >= 0 && tier != m_tierIndex)
                    OnTierPressed(tier);
            }
        }
    } else if (state == kScreenTransitioningOut && !m_eventStarting) {
        // The glow of the OK button is hidden while the screen leaves. Each nested layout may be
        // missing, so each is tested.
        if (const boost::shared_ptr<qx::layout::Layout> bar =
                InternalSubLayout(GetCurrentLayout(), L"UI_BUTTON_EVENT_SELECT"))
            if (const boost::shared_ptr<qx::layout::Layout> ok = InternalSubLayout(bar, L"BTN_OK"))
                ok->SetEntityVisible(L"BTN_WHITE_GLOW", false);
        // The change of screen waits until the movement has ended. A starting event does not get
        // here, because m_eventStarting keeps it out of this branch.
        if (!IsTransitioning())
            ScreenTransition();
    }
    UpdateCloudPosition();
    // Tiers go first: the event unlocks wait until the tier queue is empty, and one update
    // advances only one of the two queues.
    if (!m_tierUnlocks.empty())
        UpdateUnlockTiers();
    else if (!m_eventUnlocks.empty())
        UpdateUnlockEvents();
}

// Event search --------------------------------------------------------------------

int EventSelectLayoutLayer::FindFirstUnratedEvent() const
{
    // Searches in list order. Locked events are passed over, and -1 means that none is both open
    // and unrated.
    for (int k = 0; k < static_cast<int>(m_eventIds.size()); ++k)
        if (InternalOpenAndUnrated(k))
            return k;
    return -1;
}

// Looks forward from the event first, then backward, and stays on it when nothing is found. With
// five events and index 2 the order is 3, 4, 1, 0. The extra range tests keep an index outside the
// list, such as -1, from reading past it.
int EventSelectLayoutLayer::FindAutoSelectedEventAfterFirstTimeCompleted(int index) const
{
    const int count = static_cast<int>(m_eventIds.size());
    for (int k = index + 1; k < count; ++k)
        if (k >= 0 && InternalOpenAndUnrated(k))
            return k;
    for (int k = index - 1; k >= 0; --k)
        if (k < count && InternalOpenAndUnrated(k))
            return k;
    return index;
}

// Buttons -------------------------------------------------------------------------

bool EventSelectLayoutLayer::OnBackPressed()
{
    if (IsEventSelectScreen(GetCurrentScreen())) {
        // Cleared before the save, so the saved state no longer holds an unfinished event.
        if (m_services.progression)
            m_services.progression->SetHasUnfinishedEvent(false);
        InternalSave();
        TransitionToScreen(kCareerSelectScreen);
    } else if (GetCurrentScreen() == kDetailsScreen) {
        // The details can also be entered from a screen that is no map; the way back then leads to
        // the map of the current tier.
        const int previous = GetPreviousScreen();
        TransitionToScreen(IsEventSelectScreen(previous) ? previous : MapOfTier(m_tierIndex, InternalCareer()));
    }
    return true;
}

// Leaving from a map clears the unfinished event and saves, as the back button does; from the
// details neither happens.
bool EventSelectLayoutLayer::OnHomePressed()
{
    if (IsEventSelectScreen(GetCurrentScreen())) {
        if (m_services.progression)
            m_services.progression->SetHasUnfinishedEvent(false);
        InternalSave();
    }
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->PostEvent(TransitionToMainMenuEvent());
    TransitionToScreen(kMainMenuScreen);
    return true;
}

// A career that is neither police nor racer leaves the player on this screen.
bool EventSelectLayoutLayer::OnCarPressed()
{
    const CareerType career = InternalCareer();
    if (career == gamedata::CareerType::Cop)
        TransitionToScreen(kCarSelectCopScreen);
    else if (career == gamedata::CareerType::Racer)
        TransitionToScreen(kCarSelectRacerScreen);
    return true;
}

bool EventSelectLayoutLayer::OnCareerPressed()
{
    m_previousTierIndex = m_tierIndex;
    // The flag and the progression have to change together, since InternalCareer reads one or the
    // other.
    m_isCop = !m_isCop;
    const CareerType career = m_isCop ? gamedata::CareerType::Cop : gamedata::CareerType::Racer;
    if (m_services.progression)
        m_services.progression->SetSelectedCareer(career);
    // The new career's tiers must be loaded before the loop below, because InternalTierUnlocked
    // looks its index up in this list.
    m_tierIds = InternalTierIds(career);
    if (IsEventSelectScreen(GetCurrentScreen())) {
        m_tierIndex = TierIndexOfScreen(GetCurrentScreen());
        int last = -1;
        for (int k = 0; k < static_cast<int>(m_tierIds.size()); ++k)
            if (InternalTierUnlocked(k))
                last = k;
        // Keeps the same tier in the other career if it is open, else goes down to the highest
        // open one. From tier 3 with tiers 0 and 1 open it becomes tier 1.
        if (last < m_tierIndex)
            m_tierIndex = last;
        // No open tier in the other career: its first tier's map (locked),
        // never the police map 8 by an index of -1.
        if (m_tierIndex < 0)
            m_tierIndex = 0;
        if (m_tierIndex < static_cast<int>(m_tierIds.size())) {
            if (m_services.progression)
                m_services.progression->SetSelectedTierID(m_tierIds[m_tierIndex], career);
            m_eventIds = InternalEventIds(m_tierIds[m_tierIndex]);
        }
    }
    m_careerSwitched = true;
    // Away from a map the tier index is carried over unchanged, and MapOfTier replaces one out of
    // range by the first police map.
    TransitionToScreen(MapOfTier(m_tierIndex, career));
    InternalPlay(m_isCop ? L"ui/unique/select_tier/cop" : L"ui/unique/select_tier/racer");
    return true;
}

// On a map this only opens the details; on the details it starts the event. Without a valid
// selection nothing happens.
bool EventSelectLayoutLayer::OnAcceptPressed()
{
    const bool valid = m_selectedEvent >= 0 && m_selectedEvent < static_cast<int>(m_eventIds.size());
    if (IsEventSelectScreen(GetCurrentScreen())) {
        if (valid)
            TransitionToScreen(kDetailsScreen);
        return false;
    }
    if (GetCurrentScreen() != kDetailsScreen || !valid)
        return false;
    const qx::String& eventId = m_eventIds[m_selectedEvent];
    // A locked event ends the press here, before anything is saved or loaded.
    if (!InternalEventUnlocked(eventId) && !InternalIgnoreLocks())
        return true;
    const CareerType career = InternalCareer();
    // The tier comes from the progression and not from m_tierIndex, so the two must agree;
    // OnConstruction and OnCareerPressed store it there for the maps.
    const qx::String tierId = m_services.progression ? m_services.progression->GetSelectedTierID(career) : qx::String();
    const RacePtr race = m_services.game ? m_services.game->GetRaceDescription(career, tierId, eventId) : RacePtr();
    // Tested before saving and before any change of state, so a failed lookup leaves the screen
    // usable.
    if (!race) {
        QX_LOG(g_UIWarn) << "event select: no race " << eventId << " in tier " << tierId << "; the event is not loaded\n";
        return true;
    }
    InternalSave();
    if (m_services.clearFriendsRace)
        m_services.clearFriendsRace();
    if (m_services.loadEvent)
        m_services.loadEvent(race);
    // Must be set before the state changes below, or UpdateCurrentScreen would take this for an
    // ordinary exit and call ScreenTransition.
    m_eventStarting = true;
    CancelPointerInput();
    SetCurrentScreenState(kScreenTransitioningOut);
    // No other screen is requested here, so the container has to be marked as moving by hand.
    if (const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer())
        container->SetTransitioning(true);
    return true;
}

bool EventSelectLayoutLayer::OnDuelnetPressed()
{
    // The feed is the screen to open when EnterFriendsScreens has no other choice to make.
    InternalEnterFriendsScreens(kFriendsFeedScreen);
    return true;
}

bool EventSelectLayoutLayer::OnDuelnetEventDetailsPressed()
{
    // From the details the wall opens on the selected event.
    InternalEnterFriendsScreens(kFriendsWallScreen);
    return true;
}

// Called when the player confirms the no-connection dialog; there is nothing further to do.
bool EventSelectLayoutLayer::OnWifi3gConnectionNotFound()
{
    return true;
}

// Shared by both entrances. Without a connection it shows a dialog and stays on this screen;
// otherwise EnterFriendsScreens picks the target from the current screen and the given one.
void EventSelectLayoutLayer::InternalEnterFriendsScreens(int32_t otherwiseScreen)
{
    if (!::multiplayer::wifi::Interface::TestWifi3g()) {
        const qx::TextManager* texts = qx::TextManager::GetInstance();
        // Without a text manager the dialog shows the text id itself, so it is not empty.
        const qx::String text = texts ? texts->GetString(qx::String(kNoInternetId)) : qx::String(kNoInternetId);
        const boost::shared_ptr<DialogOptions> options = boost::make_shared<DialogOptions>(text, false);
        // The callback holds a plain pointer to this layer, so the layer must still exist when the
        // dialog is confirmed.
        options->confirmCallback = [this] { OnWifi3gConnectionNotFound(); };
        TransitionToDialog(options);
        return;
    }
    TransitionToScreen(EnterFriendsScreens(GetCurrentScreen(), otherwiseScreen));
}

}  // namespace ui
}  // namespace zarn
