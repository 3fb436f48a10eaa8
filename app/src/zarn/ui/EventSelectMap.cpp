// The tier maps of EventSelectLayoutLayer: placement and clouds, markers,
// the selection and its panel, the tier tabs, the unlock sequences and the
// wiring of the buttons.

#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/PointerEvent.h"
#include "qx/layout/Layout.h"
#include "qx/layout/StretchingImageRegion.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/strings/EventStringDescription.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/gamedata/UnlockInfo.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/EventSelectLayoutLayer.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

using qx::layout::Entity;
using qx::layout::Layout;
using qx::layout::SubLayout;
using LayoutPtr = boost::shared_ptr<Layout>;

namespace {

// Sub-layout that holds the four tier tabs; tab lookups go through it, since the tabs are not
// entities of the map layout itself.
const wchar_t* const kMapTierBar = L"UI_BUTTON_TIER_SELECT";
const wchar_t* const kLockedIcon = L"ICON_LOCKED";
// The panel's star images. They are shown and hidden as one group: on for an open selected event,
// off for a locked event or a locked tier.
const wchar_t* const kMapPanelStars[6] = {L"STAR_1", L"STAR_2A", L"STAR_2B", L"STAR_3A", L"STAR_3B", L"STAR_3C"};

// Adds one character to the prefix, so index 0 gives BTN_TIER_1 and 3 gives BTN_TIER_4. The
// arithmetic yields a digit only for indices 0 to 8.
qx::String TabName(int tierIndex)
{
    qx::String name = L"BTN_TIER_";
    name += static_cast<wchar_t>(L'1' + tierIndex);
    return name;
}

// "ICON_" and the tab's name without "BTN_".
qx::String OpenIcon(const qx::String& tab)
{
    // BTN_TIER_2 becomes ICON_TIER_2. The length test keeps substr within the string; a name of
    // four characters or fewer gives just the prefix.
    return qx::String(L"ICON_") + (tab.size() > 4 ? tab.substr(4) : qx::String());
}

// The count must not exceed the length of the name array, which carries no terminator.
void ShowAll(const LayoutPtr& layout, const wchar_t* const* names, int count, bool shown)
{
    for (int k = 0; k < count; ++k)
        layout->SetEntityVisible(names[k], shown);
}

}  // namespace

// A null layout gives null back, so callers can chain lookups and test only the final result.
LayoutPtr EventSelectLayoutLayer::InternalSubLayout(const LayoutPtr& layout, const qx::String& name)
{
    if (!layout)
        return LayoutPtr();
    const boost::shared_ptr<SubLayout> sub = layout->GetSubLayout(name);
    return sub ? sub->referencedLayout() : LayoutPtr();
}

LayoutPtr EventSelectLayoutLayer::InternalHolder(const LayoutPtr& layout, const qx::String& name)
{
    if (!layout)
        return LayoutPtr();
    // Depth first, in entity order: each sub-layout is tested itself before its own children are
    // searched, and the first match wins.
    for (const boost::shared_ptr<Entity>& entity : layout->GetEntities()) {
        const boost::shared_ptr<SubLayout> sub = boost::dynamic_pointer_cast<SubLayout>(entity);
        // Plain entities and sub-layouts that reference nothing are passed over; neither can hold
        // the name.
        if (!sub || !sub->referencedLayout())
            continue;
        if (sub->referencedLayout()->GetEntity(name))
            return sub->referencedLayout();
        if (const LayoutPtr deeper = InternalHolder(sub->referencedLayout(), name))
            return deeper;
    }
    return LayoutPtr();
}

// Null when there is no current container or no entity. Callers take a null animator to mean that
// the element cannot be animated on this screen, and skip the animation.
boost::shared_ptr<AnimatedEntity> EventSelectLayoutLayer::InternalAnimator(const boost::shared_ptr<Entity>& entity) const
{
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    return container && entity ? container->GetAnimatedEntity(entity) : boost::shared_ptr<AnimatedEntity>();
}

// Placement and clouds -------------------------------------------------------------

float EventSelectLayoutLayer::GetEventMapAnchorYOffset(int tierIndex) const
{
    const LayoutPtr layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::StretchingImageRegion> map =
        layout ? boost::dynamic_pointer_cast<qx::layout::StretchingImageRegion>(layout->GetEntity(L"EVENT_MAP"))
               : boost::shared_ptr<qx::layout::StretchingImageRegion>();
    if (!map)
        return 0.0f;
    // Written as a negated comparison so that a NaN height is refused along with zero and negative
    // ones; the height is a divisor below.
    const float screen = GetFullViewRect().height;
    if (!(screen > 0.0f))
        return 0.0f;
    // The height is measured with the anchor offset at zero and the old offset is then put back,
    // so the result does not depend on where the map is scrolled at the time, and this const query
    // leaves the map as it found it.
    const float x = map->GetAnchorOffsetX(), y = map->GetAnchorOffsetY();
    map->SetAnchorOffset(0.0f, 0.0f);
    const float height = map->GetHeight(0.0f, screen);
    map->SetAnchorOffset(x, y);
    // Spreads the part of the map that does not fit the screen over three equal steps, in units of
    // screen height. With a map 2000 high on a screen of 800, the excess is 1.5 screens, so tiers
    // 0 to 3 give 0, -0.5, -1.0 and -1.5 before the adjustment below.
    const float offset = -(static_cast<float>(tierIndex) * 0.33333334f * (height - screen) / screen);
    // Each scrolled tier is pulled back by a hundredth of a screen, so -0.5 becomes -0.49. An
    // offset of zero (the first tier, or a map exactly as high as the screen) is left at zero,
    // since adding to it would push the map's edge into view.
    return offset != 0.0f ? offset + 0.01f : offset;
}

void EventSelectLayoutLayer::InitialiseEventMap()
{
    const LayoutPtr layout = GetCurrentLayout();
    const boost::shared_ptr<Entity> map = layout ? layout->GetEntity(L"EVENT_MAP") : boost::shared_ptr<Entity>();
    // The cast serves only as a type test: a map entity of another kind keeps the placement its
    // layout gave it.
    if (boost::dynamic_pointer_cast<qx::layout::StretchingImageRegion>(map))
        map->SetAnchorOffset(0.0f, GetEventMapAnchorYOffset(m_tierIndex));
}

// The map's measured height times its anchor offset, so negative once the map is scrolled to a
// later tier. UpdateCloudPosition uses it to make the clouds follow the map.
float EventSelectLayoutLayer::GetMapPixelOffsetY() const
{
    const LayoutPtr layout = GetCurrentLayout();
    const boost::shared_ptr<Entity> map = layout ? layout->GetEntity(L"EVENT_MAP") : boost::shared_ptr<Entity>();
    if (!map)
        return 0.0f;
    const qx::BaseRectangle<float> view = GetFullViewRect();
    return map->GetRect(0.0f, 0.0f, view.width, view.height).height * map->GetAnchorOffsetY();
}

void EventSelectLayoutLayer::UpdateCloudPosition()
{
    if (!m_cloudEntity)
        return;
    const qx::BaseRectangle<float> view = GetFullViewRect();
    // Rounded to the nearest whole pixel; a layer that rounds to zero is caught below, before the
    // division.
    const float clouds =
        std::floor(m_cloudEntity->GetRect(0.0f, 0.0f, view.width, view.height).height + 0.5f);
    if (!(clouds != 0.0f) || !std::isfinite(clouds))
        return;
    // The clouds follow the map at 0.8 of its offset and drift by 0.05 of their own height a
    // second, one full cycle in 20 seconds. With a map offset of -500, clouds 1000 high and no
    // time elapsed, this gives -0.4.
    float offset = std::fmod(GetMapPixelOffsetY() * 0.8f / clouds + m_elapsedSeconds * 0.05f, 1.0f);
    // fmod keeps the sign of its first argument, so a scrolled map can give a negative remainder.
    // Adding one brings it into the cycle: -0.4 becomes 0.6.
    if (offset < 0.0f)
        offset += 1.0f;
    if (!std::isfinite(offset))
        return;
    m_cloudEntity->SetAnchorOffset(0.0f, offset);
    // The second copy sits exactly one cloud height before the first, for example at -0.4 when the
    // first is at 0.6. It covers the gap the first leaves, and hides the jump when the offset
    // wraps from one back to zero.
    if (m_cloudWrapEntity)
        m_cloudWrapEntity->SetAnchorOffset(0.0f, offset - 1.0f);
}

// Markers ------------------------------------------------------------------------------

void EventSelectLayoutLayer::InitialiseLargeEventMarker(const qx::String& name, bool unlocked, bool isNewUnlock,
                                                        const RacePtr& race)
{
    // White remains when there is no race, so such a marker ends up with a neutral modulation at
    // the bottom of this method.
    qx::Color colour = qx::Color::WHITE;
    const LayoutPtr layout = GetCurrentLayout();
    const LayoutPtr marker = InternalSubLayout(layout, name);
    if (marker && race) {
        colour = GetEnvironmentColour(race->GetEnvironmentType());
        const int rating = InternalRating(race->GetEventID());
        // An event without a rating has grey stars; a rated one takes the colour of its
        // environment.
        const qx::Color stars = rating == event::Rating::None ? ColourOf(kUnratedStarColour) : colour;
        // A lower rating value is the better one, which is why the tests use <=. Silver lights
        // full stars 1 and 2 but not 3; gold lights all three. The empty stars are shown on every
        // open marker, and a locked one shows no star at all.
        const struct {
            const wchar_t* name;
            bool shown;
        } starLook[] = {
            {L"STAR_FULL_3", unlocked && rating == event::Rating::Gold},
            {L"STAR_FULL_2", unlocked && rating <= event::Rating::Silver},
            {L"STAR_FULL_1", unlocked && rating <= event::Rating::Bronze},
            {L"STAR_EMPTY_3", unlocked},
            {L"STAR_EMPTY_2", unlocked},
            {L"STAR_EMPTY_1", unlocked},
        };
        for (const auto& star : starLook) {
            marker->SetEntityVisible(star.name, star.shown);
            marker->SetColoredEntityColor(star.name, stars);
        }
        marker->SetEntityVisible(kLockedIcon, !unlocked);
        marker->SetColoredEntityColor(kLockedIcon, colour);
        marker->SetEntityVisible(L"MARKER_EVENT_LOCKED", !unlocked);
        marker->SetEntityVisible(L"MARKER_EVENT", unlocked);
        // Drawing a marker also drops its selection highlight, so UpdateMarkerSelected has to run
        // afterwards for the selected one.
        marker->SetEntityVisible(L"MARKER_EVENT_SELECTED", false);
        marker->SetColoredEntityColor(L"MARKER_EVENT_BASE_COLOUR", colour);
        // A locked event does not give away its name.
        marker->SetMutableText(L"EVENT_NAME", unlocked ? InternalString(race->GetRaceName()) : qx::String());
        // The caller passes unlocked as false together with this flag, so the marker is drawn
        // locked first. The record queued here waits for StartUnlockEvents and is then carried
        // through its stages by UpdateUnlockEvents.
        if (isNewUnlock) {
            // The animator is that of the whole marker sub-layout, so the icon, stars and name
            // scale together.
            const boost::shared_ptr<AnimatedEntity> animator = InternalAnimator(layout->GetEntity(name));
            if (animator) {
                animator->SetTimeScale(1.2f);
                EventUnlock record;
                record.entity = animator;
                record.name = name;
                record.race = race;
                m_eventUnlocks.push_back(record);
            } else {
                QX_LOG(g_UIWarn) << "event select: marker " << name << " has no animator; its unlock is not shown\n";
            }
        }
    }
    if (marker)
        marker->SetModulationColor(colour);
}

// Sets the highlight of one marker and, when selected is true, also fills the description panel.
// The panel is filled from m_selectedEvent and not from the name, so m_selectedEvent must be set
// before this is called for the selected marker.
void EventSelectLayoutLayer::UpdateMarkerSelected(const qx::String& name, bool selected)
{
    const LayoutPtr layout = GetCurrentLayout();
    const LayoutPtr marker = InternalSubLayout(layout, name);
    if (!marker)
        return;
    marker->SetEntityVisible(L"MARKER_EVENT_SELECTED", selected);
    qx::Color colour = qx::Color::WHITE;
    // With no valid selected event the panel is left alone and the colour stays white, even if
    // selected is true.
    if (selected && m_selectedEvent >= 0 && m_selectedEvent < static_cast<int>(m_eventIds.size())) {
        const qx::String& id = m_eventIds[m_selectedEvent];
        const bool unlocked = InternalEventUnlocked(id);
        const RacePtr race = InternalRace(m_selectedEvent);
        qx::String text;
        if (race) {
            const qx::String type = InternalString(
                event::EventStringDescription::GetEventTypeName(race->GetRaceTypeFilename(), InternalCareer()));
            // An open event lists its type and the three rewards as they stand for the current
            // rating; a locked one lists its type and what is still needed to open it.
            if (unlocked) {
                int32_t bronze = 0, silver = 0, gold = 0;
                GetShownRewards(race, InternalRating(race->GetEventID()), bronze, silver, gold);
                text = L"{0}\n{1}\n{2}\n{3}";
                qx::internal::Replace(qx::FormatOptions::Default, text, 0, type);
                qx::internal::Replace(qx::FormatOptions::Default, text, 1, LocaleUtilities::GetBountyString(bronze));
                qx::internal::Replace(qx::FormatOptions::Default, text, 2, LocaleUtilities::GetBountyString(silver));
                qx::internal::Replace(qx::FormatOptions::Default, text, 3, LocaleUtilities::GetBountyString(gold));
            } else {
                text = L"{0}\n{1}";
                qx::internal::Replace(qx::FormatOptions::Default, text, 0, type);
                qx::internal::Replace(qx::FormatOptions::Default, text, 1, InternalLockedRequirement(id));
            }
        }
        ShowAll(layout, kMapPanelStars, 6, unlocked);
        // Two text entities share the panel, one for open and one for locked events. Both
        // visibilities are set each time, so switching between an open and a locked event never
        // leaves both texts on screen.
        layout->SetMutableText(unlocked ? L"EVENT_DESCRIPTION" : L"EVENT_DESCRIPTION_LOCKED", text);
        layout->SetEntityVisible(L"EVENT_DESCRIPTION", unlocked);
        layout->SetEntityVisible(L"EVENT_DESCRIPTION_LOCKED", !unlocked);
        colour = m_selectedMarkerColour;
    }
    // The base colour image is deliberately not among these parts: it keeps the environment colour
    // whether or not the marker is selected.
    for (const wchar_t* part : {L"EVENT_NAME", L"MARKER_EVENT", L"MARKER_EVENT_LOCKED", L"MARKER_EVENT_SELECTED"})
        marker->SetColoredEntityColor(part, colour);
    const boost::shared_ptr<Entity> highlight = marker->GetEntity(L"MARKER_EVENT_SELECTED");
    if (const boost::shared_ptr<AnimatedEntity> animator = InternalAnimator(highlight)) {
        // The arguments are the start scale followed by the end scale. A selected highlight grows
        // from 0 to 1 and loops; a deselected one runs from 1 to 1, which holds it at full size.
        animator->SetTargetScale(selected ? 0.0f : 1.0f, selected ? 0.0f : 1.0f, 1.0f, 1.0f, kQuadraticOut);
        animator->SetTimeScale(0.5f);
        AnimateEntity(highlight, kNoSlide, kTransitionBlink | kTransitionScale | kTransitionLoop, 0.0f, 0.0f);
    }
}

// With rewards of 1001, 2001 and 3001, silver gives 500, 1000 and 3001, while gold gives 500, 1000
// and 2250. A null race gives three zeros, and a rating worse than bronze leaves the amounts
// whole.
void EventSelectLayoutLayer::GetShownRewards(const RacePtr& race, int rating, int32_t& bronze, int32_t& silver,
                                             int32_t& gold)
{
    bronze = silver = gold = 0;
    if (!race)
        return;
    bronze = race->GetBronzeReward();
    silver = race->GetSilverReward();
    gold = race->GetGoldReward();
    if (rating <= event::Rating::Bronze)
        bronze /= 2;
    if (rating <= event::Rating::Silver)
        silver /= 2;
    // Multiplied in 64 bits because three times the reward would overflow 32 bits above 715827882.
    // Multiplying before dividing also loses less than dividing first.
    if (rating == event::Rating::Gold)
        gold = static_cast<int32_t>(static_cast<int64_t>(gold) * 3 / 4);
}

// An empty id, an unknown rank or a missing game description gives an empty title, so the sentence
// that uses it is still built.
qx::String EventSelectLayoutLayer::InternalRankTitle(const qx::String& rankId) const
{
    if (!m_services.game || rankId.empty())
        return qx::String();
    const gamedata::GameDescriptionComponent::RankPtr rank = m_services.game->GetRankDescription(rankId);
    return rank ? InternalString(rank->m_RankTitle) : qx::String();
}

qx::String EventSelectLayoutLayer::InternalLockedRequirement(const qx::String& eventId) const
{
    if (!m_services.progression)
        return qx::String();
    const int events = m_services.progression->GetAdditionalEventsCompletedRequiredToUnlock(eventId);
    const qx::String rank = m_services.progression->GetAdditionalRankRequiredToUnlockEvent(eventId);
    // Picks the sentence by what is missing. With a rank missing there are separate texts for no
    // events, one event and several; without one, a count of 0 or 1 takes the singular text. For
    // example, 3 events and a rank give UI_REQUIRED_EVENTS_AND_RANK.
    const wchar_t* id = !rank.empty() ? (events <= 0 ? L"UI_REQUIRED_RANK"
                                         : events == 1 ? L"UI_REQUIRED_EVENT_AND_RANK"
                                                       : L"UI_REQUIRED_EVENTS_AND_RANK")
                                      : (events <= 1 ? L"UI_REQUIRED_EVENT" : L"UI_REQUIRED_EVENTS");
    qx::String text = InternalString(id);
    // The placeholders differ between the texts: the rank title is number 0 when it stands alone,
    // but number 1 when the event count takes number 0.
    if (!rank.empty() && events <= 0) {
        qx::internal::Replace(qx::FormatOptions::Default, text, 0, InternalRankTitle(rank));
    } else {
        qx::internal::Replace(qx::FormatOptions::Default, text, 0, events);
        if (!rank.empty())
            qx::internal::Replace(qx::FormatOptions::Default, text, 1, InternalRankTitle(rank));
    }
    return text;
}

// Tries the candidates in order: the event of an unfinished visit, the first newly unlocked event,
// the event remembered for this tier, then the first unrated one. The result can be negative, and
// the caller must treat that as no selection.
int EventSelectLayoutLayer::InternalChooseSelectedEvent(int firstNew) const
{
    gamedata::ProgressionManager* progression = m_services.progression.get();
    if (!progression)
        return -1;
    const bool openTier = InternalTierUnlocked(m_tierIndex);
    const int current = InternalIndexOfEvent(progression->GetSelectedEventID());
    int selected = -1;
    if (progression->HasUnfinishedEvent() && openTier) {
        // The first of the pair is the rating before the race, so None means that the event was
        // completed for the first time and the selection should move on. If no follow-up is found
        // it stays on the current event, or falls to slot 0 when that event is not in this tier.
        if (!m_newRatings.empty() && m_newRatings.front().first == event::Rating::None) {
            selected = FindAutoSelectedEventAfterFirstTimeCompleted(current);
            if (selected < 0)
                selected = current;
            if (selected < 0)
                selected = 0;
            return selected;
        }
        // The event was rated before or there is no new rating, so the player returns to the same
        // event. A negative index here falls through to the choices below.
        selected = current;
    }
    // Does not ask whether the tier is open, unlike the choices before and after it.
    if (selected < 0 && firstNew >= 0)
        selected = firstNew;
    if (selected < 0 && openTier && m_tierIndex >= 0 && m_tierIndex < static_cast<int>(m_tierIds.size())) {
        selected = InternalIndexOfEvent(progression->GetSelectedEventIDInTier(m_tierIds[m_tierIndex]));
        if (selected < 0)
            selected = FindFirstUnratedEvent();
    }
    return selected;
}

void EventSelectLayoutLayer::InitializeEventSelect()
{
    // Must be cleared before UpdateTierButtonSelection is called below, which does nothing while
    // the flag is set.
    m_careerSwitched = false;
    m_selectedEvent = -1;
    m_tierIndex = TierIndexOfScreen(GetCurrentScreen());
    const LayoutPtr layout = GetCurrentLayout();
    if (!layout)
        return;
    layout->SetEntityVisible(L"STRING_DUELNET", false);
    int firstNew = -1;
    const bool tierKnown = m_tierIndex >= 0 && m_tierIndex < static_cast<int>(m_tierIds.size());
    if (tierKnown) {
        InitialiseEventMap();
        // The stars start hidden; UpdateMarkerSelected brings them back if the selected event is
        // open.
        ShowAll(layout, kMapPanelStars, 6, false);
        // All six slots are indexed without a further check, so a shorter event list draws no
        // markers at all.
        if (m_eventIds.size() >= static_cast<size_t>(kMarkersPerMap) && m_services.game) {
            for (int k = 0; k < kMarkersPerMap; ++k) {
                const qx::String name = MarkerName(m_tierIndex, k);
                const RacePtr race = InternalRace(k);
                if (!race) {
                    QX_LOG(g_UIWarn) << "event select: no race " << m_eventIds[k] << "; marker " << name
                                     << " is left as it is\n";
                    continue;
                }
                bool isNew = false;
                for (const boost::shared_ptr<gamedata::UnlockInfo>& unlock : m_newEventUnlocks)
                    if (unlock && unlock->GetID() == m_eventIds[k])
                        isNew = true;
                if (isNew && firstNew < 0)
                    firstNew = k;
                // The progression already counts a new event as open. It is drawn locked all the
                // same, so that the unlock animation has something to reveal.
                InitialiseLargeEventMarker(name, isNew ? false : InternalEventUnlocked(race->GetEventID()), isNew, race);
            }
        }
        if (m_services.game)
            if (const gamedata::GameDescriptionComponent::TierPtr tier =
                    m_services.game->GetTierDescription(m_tierIds[m_tierIndex]))
                UpdateTitle(tier->m_TierName);
    }
    // Has to follow the marker loop, which finds firstNew.
    m_selectedEvent = InternalChooseSelectedEvent(firstNew);
    // The choice can fall back to slot 0 even when the event list is empty. This check keeps
    // m_selectedEvent either -1 or a valid index into m_eventIds.
    if (m_selectedEvent >= static_cast<int>(m_eventIds.size()))
        m_selectedEvent = -1;
    if (m_selectedEvent >= 0 && m_services.progression)
        m_services.progression->SetSelectedEventID(m_eventIds[m_selectedEvent]);
    layout->SetMutableText(L"EVENT_DESCRIPTION", qx::String());
    // While unlocks are waiting to be animated no marker is shown as selected; UpdateUnlockEvents
    // does this once the last animation has ended.
    if (m_newEventUnlocks.empty())
        for (int k = 0; k < kMarkersPerMap; ++k)
            UpdateMarkerSelected(MarkerName(m_tierIndex, k), k == m_selectedEvent);
    UpdateTierButtonSelection();
    // Comes after the marker selection because it overrides the panel: the requirement of the tier
    // replaces the text of any event, and the stars are hidden again.
    if (tierKnown && !InternalTierUnlocked(m_tierIndex)) {
        qx::String text = InternalString(L"UI_TIER_REQUIRED_PREVIOUS_TIER_AND_RANK");
        qx::String rank;
        if (m_services.game)
            if (const gamedata::GameDescriptionComponent::TierPtr tier =
                    m_services.game->GetTierDescription(m_tierIds[m_tierIndex]))
                rank = tier->m_RankRequiredToUnlock;
        // The index counts from zero, so it equals the number of the previous tier as the player
        // counts: for the third tier, index 2, the text names tier 2.
        qx::internal::Replace(qx::FormatOptions::Default, text, 0, static_cast<int>(m_tierIndex));
        qx::internal::Replace(qx::FormatOptions::Default, text, 1, InternalRankTitle(rank));
        layout->SetMutableText(L"EVENT_DESCRIPTION_LOCKED", text);
        layout->SetEntityVisible(L"EVENT_DESCRIPTION_LOCKED", true);
        layout->SetEntityVisible(L"EVENT_DESCRIPTION", false);
        ShowAll(layout, kMapPanelStars, 6, false);
        InternalTip(L"TUTORIAL_TIER_LOCKED");
    }
    layout->SetMutableText(L"EVENT_TITLE", InternalString(m_isCop ? L"UI_COP_EVENT" : L"UI_RACER_EVENT"));
    // Set before the save below. InternalChooseSelectedEvent reads this mark on a later visit to
    // decide whether to return to the event selected now.
    if (m_services.progression)
        m_services.progression->SetHasUnfinishedEvent(true);
    InternalSave();
}

bool EventSelectLayoutLayer::OnEventPressed(int index)
{
    // A tap on a marker is swallowed while any button reports being pressed.
    for (const boost::shared_ptr<LayoutButton>& button : GetButtons())
        if (button && button->IsPressed())
            return true;
    // Tapping the selected marker again changes nothing and plays no sound; the range test
    // protects the index into m_eventIds below.
    if (index == m_selectedEvent || index < 0 || index >= static_cast<int>(m_eventIds.size()))
        return true;
    if (!InternalTierUnlocked(m_tierIndex) && !InternalIgnoreLocks())
        return true;
    m_selectedEvent = index;
    if (m_services.progression)
        m_services.progression->SetSelectedEventID(m_eventIds[index]);
    // A locked event can still be selected, since the panel then shows what it takes to open it.
    // Only the sound and the tip differ.
    if (InternalEventUnlocked(m_eventIds[index])) {
        InternalPlay(sound::SoundLoader::GetUISoundSelect());
    } else {
        InternalPlay(sound::SoundLoader::GetUISoundLocked());
        InternalTip(L"TUTORIAL_EVENT_LOCKED");
    }
    // All six markers are updated, so the one selected before loses its highlight in the same
    // pass.
    for (int k = 0; k < kMarkersPerMap; ++k)
        UpdateMarkerSelected(MarkerName(m_tierIndex, k), k == index);
    return true;
}

// Draws a tab as selected or not. Any link missing on the way from the current layout to the tab's
// own layout makes this a no-op, as on a screen without the tier bar.
void EventSelectLayoutLayer::SetButtonSelected(const qx::String& subLayout, const qx::String& button,
                                               const qx::String& icon, bool selected)
{
    const LayoutPtr bar = InternalSubLayout(GetCurrentLayout(), subLayout);
    const boost::shared_ptr<SubLayout> entity = bar ? bar->GetSubLayout(button) : boost::shared_ptr<SubLayout>();
    const LayoutPtr look = entity ? entity->referencedLayout() : LayoutPtr();
    if (!look)
        return;
    // The button is told its icon as well, because the same tab switches between the lock and its
    // tier icon.
    if (const boost::shared_ptr<LayoutButton> layoutButton = GetLayoutButton(entity))
        layoutButton->SetIcon(look->GetEntity(icon));
    look->SetEntityVisible(L"BTN_WHITE_FILL", true);
    const qx::Color career = GetCurrentLayoutEntityColour();
    // The two colourings are each other's inverse: selected is a white icon on the layout's
    // colour, unselected is an icon in that colour on black.
    look->SetColoredEntityColor(L"BTN_WHITE_FILL", selected ? career : qx::Color::BLACK);
    look->SetColoredEntityColor(icon, selected ? qx::Color::WHITE : career);
}

// Event unlocks ------------------------------------------------------------------------

void EventSelectLayoutLayer::StartUnlockEvents()
{
    // The markers shrink one after another: three new events start at 0, 0.6 and 1.2 seconds.
    float delay = 0.0f;
    for (EventUnlock& record : m_eventUnlocks) {
        // Only queued records are started, so a repeated call does not restart an animation that
        // is already running.
        if (record.state != EventUnlock::kQueued || !record.entity)
            continue;
        AnimateEntity(record.entity->GetEntity(), kNoSlide, kTransitionScale, delay, 0.0f);
        record.entity->SetTargetScale(1.0f, 1.0f, 0.0f, 0.0f, kQuadraticIn);
        record.state = EventUnlock::kShrinking;
        InternalPlay(L"ui/unique/event/unlock");
        delay += 0.6f;
    }
}

void EventSelectLayoutLayer::UpdateUnlockEvents()
{
    // The index advances only when a record is kept. Erasing moves the next record into the same
    // position, which has to be looked at in turn.
    for (size_t k = 0; k < m_eventUnlocks.size();) {
        EventUnlock& record = m_eventUnlocks[k];
        if (!record.entity || !record.entity->IsDone() || record.state == EventUnlock::kQueued) {
            ++k;
            continue;
        }
        if (record.state == EventUnlock::kShrinking) {
            // Redrawn as open while the marker is scaled to nothing, so the change of look is not
            // seen. Passing false for isNewUnlock matters: true would append a record to
            // m_eventUnlocks during this loop and could invalidate the reference held here.
            InitialiseLargeEventMarker(record.name, true, false, record.race);
            AnimateEntity(record.entity->GetEntity(), kNoSlide, kTransitionScale, 0.0f, 0.0f);
            record.entity->SetTargetScale(0.0f, 0.0f, 1.0f, 1.0f, kQuadraticOut);
            record.state = EventUnlock::kGrowing;
            ++k;
            continue;
        }
        // Only a record that has finished growing gets here. The reference to it must not be used
        // after this line.
        m_eventUnlocks.erase(m_eventUnlocks.begin() + static_cast<std::ptrdiff_t>(k));
        // With the last animation over, the news is dropped so the next visit draws these events
        // open, and the selection that InitializeEventSelect held back is now shown.
        if (m_eventUnlocks.empty()) {
            m_newEventUnlocks.clear();
            for (int slot = 0; slot < kMarkersPerMap; ++slot)
                UpdateMarkerSelected(MarkerName(m_tierIndex, slot), slot == m_selectedEvent);
        }
    }
}

// Tiers --------------------------------------------------------------------------------

void EventSelectLayoutLayer::UpdateTierButtonSelection()
{
    if (m_careerSwitched)
        return;
    const LayoutPtr layout = GetCurrentLayout();
    const LayoutPtr bar = InternalSubLayout(layout, kMapTierBar);
    // Bounded by both the tiers the career has and the tabs the bar has.
    const int tiers = std::min(static_cast<int>(m_tierIds.size()), kTiersPerCareer);
    for (int i = 0; i < tiers; ++i) {
        const qx::String tab = TabName(i);
        const bool open = InternalTierUnlocked(i);
        bool fresh = false;
        // A new unlock counts only if the tier is really open; otherwise its tab is drawn as an
        // ordinary locked one.
        for (const boost::shared_ptr<gamedata::UnlockInfo>& unlock : m_newTierUnlocks)
            if (open && unlock && unlock->GetID() == m_tierIds[i])
                fresh = true;
        if (open && !fresh) {
            SetButtonSelected(kMapTierBar, tab, OpenIcon(tab), i == m_tierIndex);
            continue;
        }
        // Reached by locked tiers and by newly opened ones, which keep the lock until their
        // animation swaps it.
        SetButtonSelected(kMapTierBar, tab, kLockedIcon, i == m_tierIndex);
        if (!fresh || !bar)
            continue;
        // This method runs each time a map is set up, so a tab may already have its record. A
        // second one would animate the same tab twice.
        bool queued = false;
        for (const EventUnlock& record : m_tierUnlocks)
            if (record.name == tab)
                queued = true;
        if (queued)
            continue;
        // The details screen holds no animators for the tabs: nothing to
        // queue there.
        const boost::shared_ptr<AnimatedEntity> animator = InternalAnimator(bar->GetEntity(tab));
        if (!animator)
            continue;
        animator->SetTimeScale(1.2f);
        EventUnlock record;
        record.entity = animator;
        record.name = tab;
        // Kept so that UpdateUnlockTiers knows which map to open when the animation ends.
        record.tierIndex = i;
        m_tierUnlocks.push_back(record);
    }
}

bool EventSelectLayoutLayer::OnTierPressed(int tierIndex)
{
    if (tierIndex != m_tierIndex && tierIndex >= 0 && tierIndex < static_cast<int>(m_tierIds.size())) {
        // These records hold animators of markers on the map being left. The list of new event
        // unlocks itself is kept.
        m_eventUnlocks.clear();
        m_previousTierIndex = m_tierIndex;
        m_tierIndex = tierIndex;
        const gamedata::CareerType::CareerType career = InternalCareer();
        if (m_services.progression)
            m_services.progression->SetSelectedTierID(m_tierIds[tierIndex], career);
        // Loaded before the transition, because InitializeEventSelect uses m_eventIds without
        // fetching them itself.
        m_eventIds = InternalEventIds(m_tierIds[tierIndex]);
        // Tier index 2 leads to screen 14 for a racer and to screen 10 for a cop.
        TransitionToScreen(career == gamedata::CareerType::Racer ? kFirstRacerMap + tierIndex
                                                                  : kFirstCopMap + tierIndex);
        InternalPlay(m_isCop ? L"ui/unique/select_tier/cop" : L"ui/unique/select_tier/racer");
    }
    // True both after a switch, since m_tierIndex was just changed, and when the current tab is
    // tapped again, so the tab ends up drawn as selected either way. A locked tier may be opened
    // too; its tab just keeps the lock.
    if (tierIndex == m_tierIndex) {
        const qx::String tab = TabName(tierIndex);
        SetButtonSelected(kMapTierBar, tab, InternalTierUnlocked(tierIndex) ? OpenIcon(tab) : qx::String(kLockedIcon),
                          true);
    }
    return true;
}

void EventSelectLayoutLayer::StartUnlockTiers()
{
    // Tier unlocks take precedence: the markers are started from here only when no tab is waiting.
    if (m_tierUnlocks.empty()) {
        StartUnlockEvents();
        return;
    }
    // Unlike the markers, all waiting tabs shrink at the same time and without a sound of their
    // own.
    for (EventUnlock& record : m_tierUnlocks) {
        if (record.state != EventUnlock::kQueued || !record.entity)
            continue;
        AnimateEntity(record.entity->GetEntity(), kNoSlide, kTransitionScale, 0.0f, 0.0f);
        record.entity->SetTargetScale(1.0f, 1.0f, 0.0f, 0.0f, kQuadraticIn);
        record.state = EventUnlock::kShrinking;
    }
}

void EventSelectLayoutLayer::UpdateUnlockTiers()
{
    for (size_t k = 0; k < m_tierUnlocks.size();) {
        EventUnlock& record = m_tierUnlocks[k];
        if (!record.entity || !record.entity->IsDone() || record.state == EventUnlock::kQueued) {
            ++k;
            continue;
        }
        if (record.state == EventUnlock::kShrinking) {
            // As with the markers, the lock is exchanged for the tier icon while the tab is scaled
            // to nothing.
            SetButtonSelected(kMapTierBar, record.name, OpenIcon(record.name), false);
            AnimateEntity(record.entity->GetEntity(), kNoSlide, kTransitionScale, 0.0f, 0.0f);
            record.entity->SetTargetScale(0.0f, 0.0f, 1.0f, 1.0f, kQuadraticOut);
            record.state = EventUnlock::kGrowing;
            ++k;
            continue;
        }
        // Copied before the erase, which ends the life of the record, because the tier is still
        // needed below.
        const int tier = record.tierIndex;
        m_tierUnlocks.erase(m_tierUnlocks.begin() + static_cast<std::ptrdiff_t>(k));
        if (m_tierUnlocks.empty()) {
            // The order matters: the news is cleared first so the tabs are drawn open from now on,
            // then the screen is made active, and only then is the tab press replayed to move to
            // the tier whose animation finished last.
            m_newTierUnlocks.clear();
            TransitionToScreenState(kScreenActive);
            OnTierPressed(tier);
            m_checkTierPopups = true;
        }
    }
}

// Wiring ---------------------------------------------------------------------------------

void EventSelectLayoutLayer::InternalAddButton(const LayoutPtr& layout, const wchar_t* name,
                                               const boost::function<bool()>& callback, const qx::String& sound,
                                               int idleState)
{
    // Ownership goes to the layer through AddButton, so nothing is deleted here.
    LayoutButton* button = new LayoutButton(layout, name, callback, sound, true);
    // Zero means that the button keeps the idle state it was built with.
    if (idleState)
        button->SetButtonIdleState(static_cast<LayoutButton::ButtonIdleState>(idleState));
    AddButton(button);
}

void EventSelectLayoutLayer::SetupEventSelectButtons(int screenId)
{
    const LayoutPtr layout = GetLayout(screenId);
    if (!layout)
        return;
    // The callbacks hold a weak pointer so they do not keep the holder alive. Once the object has
    // gone they find nothing and answer false.
    const boost::weak_ptr<EventSelectLayoutLayer*> self = m_self;
    if (layout->GetEntity(L"BTN_CAREER"))
        InternalAddButton(layout, L"BTN_CAREER",
                          [self] {
                              const boost::shared_ptr<EventSelectLayoutLayer*> layer = self.lock();
                              return layer && *layer && (*layer)->OnCareerPressed();
                          },
                          sound::SoundLoader::GetUISoundSelect(), 0);
    if (layout->GetEntity(L"BTN_DUELNET")) {
        // Built by hand and not through InternalAddButton, because the icon has to be set on the
        // button before it is handed over.
        LayoutButton* button = new LayoutButton(
            layout, L"BTN_DUELNET",
            [self] {
                const boost::shared_ptr<EventSelectLayoutLayer*> layer = self.lock();
                return layer && *layer && (*layer)->OnDuelnetPressed();
            },
            sound::SoundLoader::GetUISoundSelect(), true);
        button->SetIcon(layout->GetEntity(L"STRING_DUELNET"));
        button->SetButtonIdleState(LayoutButton::kIdleIconPulse);
        AddButton(button);
    }
}

void EventSelectLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    // Refreshed on every call, ahead of the guard, since the career can differ between visits
    // while the buttons are wired only once.
    m_isCop = InternalCareer() == gamedata::CareerType::Cop;
    // A second pass would add every button to the layer again.
    if (m_inputCallbacksInitialized)
        return;
    const boost::weak_ptr<EventSelectLayoutLayer*> self = m_self;
    // Wraps a handler without arguments in the same check for a living object that the written-out
    // callbacks make.
    auto call = [self](bool (EventSelectLayoutLayer::*handler)()) {
        return [self, handler] {
            const boost::shared_ptr<EventSelectLayoutLayer*> layer = self.lock();
            return layer && *layer && ((*layer)->*handler)();
        };
    };
    for (int screen = kFirstCopMap; screen <= kLastMap; ++screen)
        SetupEventSelectButtons(screen);
    // The tabs and the two button bars are wired through the first cop map alone, whereas the
    // markers below are wired on each of the eight maps.
    const LayoutPtr first = GetLayout(kFirstCopMap);
    if (const LayoutPtr tabs = InternalSubLayout(first, kMapTierBar)) {
        for (int i = 0; i < kTiersPerCareer; ++i) {
            const qx::String tab = TabName(i);
            // No sound is given here because OnTierPressed plays one itself, and only when the
            // tier really changes.
            InternalAddButton(tabs, tab.c_str(),
                              [self, i] {
                                  const boost::shared_ptr<EventSelectLayoutLayer*> layer = self.lock();
                                  return layer && *layer && (*layer)->OnTierPressed(i);
                              },
                              qx::String(), 0);
            const LayoutPtr look = InternalSubLayout(tabs, tab);
            if (!look)
                continue;
            // First look of the tabs. Both icons live in the tab's layout, so exactly one of them
            // is left visible.
            const bool open = InternalTierUnlocked(i);
            look->SetEntityVisible(OpenIcon(tab), open);
            look->SetEntityVisible(kLockedIcon, !open);
            if (!open)
                if (const boost::shared_ptr<LayoutButton> button = GetLayoutButton(tabs->GetEntity(tab)))
                    button->SetIcon(look->GetEntity(kLockedIcon));
        }
    }
    if (const LayoutPtr bar = InternalSubLayout(first, L"UI_BUTTON_BACK_HOME")) {
        InternalAddButton(bar, L"BTN_BACK", call(&EventSelectLayoutLayer::OnBackPressed),
                          sound::SoundLoader::GetUISoundBack(), 0);
        InternalAddButton(bar, L"BTN_HOME", call(&EventSelectLayoutLayer::OnHomePressed),
                          sound::SoundLoader::GetUISoundHome(), 0);
    }
    if (const LayoutPtr bar = InternalSubLayout(first, L"UI_BUTTON_EVENT_SELECT")) {
        InternalAddButton(bar, L"BTN_CAR", call(&EventSelectLayoutLayer::OnCarPressed),
                          sound::SoundLoader::GetUISoundSelect(), 0);
        InternalAddButton(bar, L"BTN_OK", call(&EventSelectLayoutLayer::OnAcceptPressed), L"ui/unique/event/play",
                          LayoutButton::kIdleGlow);
    }
    for (int t = 0; t < kTiersPerCareer; ++t) {
        for (int k = 0; k < kMarkersPerMap; ++k) {
            const qx::String name = MarkerName(t, k);
            // The cop and racer maps of a tier use the same marker names. For t = 1 and k = 2 the
            // name is EVENT_09, wired on screens 9 and 13.
            for (int screen : {kFirstCopMap + t, kFirstRacerMap + t})
                if (const LayoutPtr layout = GetLayout(screen))
                    InternalAddButton(layout, name.c_str(),
                                      [self, k] {
                                          const boost::shared_ptr<EventSelectLayoutLayer*> layer = self.lock();
                                          return layer && *layer && (*layer)->OnEventPressed(k);
                                      },
                                      qx::String(), 0);
        }
    }
    // The details screen has bars of its own, but back, home and accept go to the same handlers as
    // on the maps.
    const LayoutPtr details = GetLayout(kDetailsScreen);
    if (const LayoutPtr bar = InternalSubLayout(details, L"UI_BUTTON_BACK_HOME")) {
        InternalAddButton(bar, L"BTN_BACK", call(&EventSelectLayoutLayer::OnBackPressed),
                          sound::SoundLoader::GetUISoundBack(), 0);
        InternalAddButton(bar, L"BTN_HOME", call(&EventSelectLayoutLayer::OnHomePressed),
                          sound::SoundLoader::GetUISoundHome(), 0);
    }
    if (const LayoutPtr bar = InternalSubLayout(details, L"UI_BUTTON_DUELNET_PRERACE")) {
        InternalAddButton(bar, L"BTN_OK", call(&EventSelectLayoutLayer::OnAcceptPressed), L"ui/unique/event/select",
                          LayoutButton::kIdleGlow);
        InternalAddButton(bar, L"BTN_DUELNET", call(&EventSelectLayoutLayer::OnDuelnetEventDetailsPressed),
                          sound::SoundLoader::GetUISoundSelect(), LayoutButton::kIdleIconPulse);
    }
    m_inputCallbacksInitialized = true;
}

void EventSelectLayoutLayer::OnPointerRelease(const qx::Event& event)
{
    const LayoutPtr layout = GetCurrentLayout();
    const LayoutPtr tabs = InternalSubLayout(layout, kMapTierBar);
    const qx::PointerReleaseEvent* pointer = dynamic_cast<const qx::PointerReleaseEvent*>(&event);
    // Screens without the tier bar, and events other than a release, are ignored.
    if (!tabs || !pointer)
        return;
    const qx::BaseRectangle<float> view = GetFullViewRect();
    const qx::BaseRectangle<float> area = layout->GetEntityRect(kMapTierBar, 0.0f, 0.0f, view.width, view.height);
    // Taken from the screen and not from m_tierIndex, so it names the tab of the map on show even
    // if OnTierPressed has already moved m_tierIndex on.
    const int current = TierIndexOfScreen(GetCurrentScreen());
    for (int i = 0; i < kTiersPerCareer; ++i) {
        const boost::shared_ptr<SubLayout> tab = tabs->GetSubLayout(TabName(i));
        if (!tab || !tab->ContainsPoint(area.x, area.y, area.width, area.height, static_cast<float>(pointer->GetX()),
                                        static_cast<float>(pointer->GetY())))
            continue;
        // Releasing over another tab only switches off the tab of the current map; OnTierPressed
        // draws the new one as selected. The size test keeps the tier lookup within the career's
        // tiers.
        if (i != current && current < static_cast<int>(m_tierIds.size())) {
            const qx::String own = TabName(current);
            SetButtonSelected(kMapTierBar, own, InternalTierUnlocked(current) ? OpenIcon(own) : qx::String(kLockedIcon),
                              false);
        }
    }
}

}  // namespace ui
}  // namespace zarn
