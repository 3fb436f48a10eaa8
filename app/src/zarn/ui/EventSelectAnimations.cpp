// The entity transitions of EventSelectLayoutLayer: the animators of the
// details and the eight maps, made once, and their transitions for every way
// in and out. Between two maps the picture scrolls from the old tier to the
// new one while header and tabs stay; between a map and the details map and
// clouds stay on screen; into and out of the career area everything fades
// and slides.

#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/ui/EventSelectLayoutLayer.h"
#include "zarn/ui/LayoutContainer.h"

namespace zarn {
namespace ui {

using qx::layout::Entity;
using qx::layout::Layout;
using qx::layout::SubLayout;
using LayoutPtr = boost::shared_ptr<Layout>;

namespace {

// Extra delay from one slot to the next in the staggered transitions of tabs and markers.
constexpr float kSlotStep = 0.15f;
const wchar_t* const kEventSelectBar = L"UI_BUTTON_EVENT_SELECT";
const wchar_t* const kPreRaceBar = L"UI_BUTTON_DUELNET_PRERACE";
const wchar_t* const kTierBar = L"UI_BUTTON_TIER_SELECT";
const wchar_t* const kTabs[4] = {L"BTN_TIER_1", L"BTN_TIER_2", L"BTN_TIER_3", L"BTN_TIER_4"};

// The map and clouds are left out on purpose: they are registered separately because they can stay
// opaque while these entities fade.
const wchar_t* const kDetailsEntities[] = {
    L"STAR_UNLOCK_1", L"STAR_UNLOCK_2", L"STAR_UNLOCK_3", L"ICON_STAR_1",     L"ICON_STAR_2A",    L"ICON_STAR_2B",
    L"ICON_STAR_3A",  L"ICON_STAR_3B",  L"ICON_STAR_3C",  L"CONDITIONS",      L"ENVIRONMENT",     L"TXT_CONDITIONS",
    L"TXT_ENVIRONMENT", L"EVENT_DECRIPTION", L"BG_SECTION_1", L"BG_SECTION_2", L"EVENT",          L"TXT_EVENT"};
const wchar_t* const kMapEntities[] = {L"EVENT_TITLE", L"BTN_CAREER", L"BTN_DUELNET", L"EVENT_DESCRIPTION",
                                       L"UI_BACKGROUND_EVENT", L"EVENT_MAP", L"CLOUDS", L"CLOUDS2", L"BG_HEADING"};
// Moved as one group in InitializeAnimations. The first two names also stand in kMapEntities,
// which is where they get registered.
const wchar_t* const kPanelEntities[] = {L"EVENT_DESCRIPTION", L"UI_BACKGROUND_EVENT", L"STAR_1", L"STAR_2A",
                                         L"STAR_2B", L"STAR_3A", L"STAR_3B", L"STAR_3C",
                                         L"EVENT_DESCRIPTION_LOCKED"};
// The rest of kPanelEntities without those first two, so that registering both lists doesn't
// register an entity twice. A new panel entity belongs in both panel lists unless kMapEntities has
// it.
const wchar_t* const kPanelStars[] = {L"STAR_1", L"STAR_2A", L"STAR_2B", L"STAR_3A", L"STAR_3B", L"STAR_3C",
                                      L"EVENT_DESCRIPTION_LOCKED"};

bool IsMap(int screenId)
{
    return EventSelectLayoutLayer::IsEventSelectScreen(screenId);
}

}  // namespace

// A missing layout or entity is skipped silently, so one name list can serve several screens even
// if some of them lack an entry.
void EventSelectLayoutLayer::InternalRegister(const LayoutPtr& layout, const qx::String& name,
                                              const qx::BaseRectangle<float>& rect, int screenId)
{
    if (layout)
        if (const boost::shared_ptr<Entity> entity = layout->GetEntity(name))
            CreateAnimatedEntity(entity, rect, screenId);
}

// Looks only in the layout it is given. Entities inside a bar therefore need the bar's layout
// passed in, unlike in InternalHoldAt.
void EventSelectLayoutLayer::InternalAnimate(const LayoutPtr& layout, const qx::String& name, TransitionType type,
                                             TransitionFlags flags, float delay)
{
    if (layout)
        if (const boost::shared_ptr<Entity> entity = layout->GetEntity(name))
            AnimateEntity(entity, type, flags, delay, 0.0f);
}

// Pins an entity to one spot by giving a custom slide the same start and end. With equal ends the
// easing makes no difference to where it stays.
void EventSelectLayoutLayer::InternalHoldAt(const LayoutPtr& layout, const qx::String& name, float x, float y,
                                            InterpolationType easing)
{
    if (!layout)
        return;
    // This lets a caller pass the screen's layout even for a bar's entity, as the details screen
    // does for BTN_OK.
    boost::shared_ptr<Entity> entity = layout->GetEntity(name);
    // Entities of the layout's bars live in the bar's own layout.
    if (!entity)
        if (const LayoutPtr holder = InternalHolder(layout, name))
            entity = holder->GetEntity(name);
    const boost::shared_ptr<AnimatedEntity> animator = InternalAnimator(entity);
    if (!animator)
        return;
    // The position has to be in place before the custom slide is started on the next line.
    animator->SetTargetPosition(x, y, x, y, easing);
    AnimateEntity(entity, kCustomSlide, 0, 0.0f, 0.0f);
}

// Creates the animators that InitializeAnimations later drives, walking the details screen and the
// maps. Entities are registered from the layout that really holds them, so bars and markers are
// opened first.
void EventSelectLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    const qx::BaseRectangle<float> rect(0.0f, 0.0f, GetFullViewRect().width, GetFullViewRect().height);
    // Relies on the details screen's id and those of the maps forming one unbroken run, with the
    // details first.
    for (int screen = kDetailsScreen; screen <= kLastMap; ++screen) {
        const LayoutPtr layout = GetLayout(screen);
        if (!layout)
            continue;
        if (screen == kDetailsScreen) {
            for (const wchar_t* name : {L"EVENT_MAP", L"CLOUDS", L"CLOUDS2"})
                InternalRegister(layout, name, rect, screen);
            for (const wchar_t* name : kDetailsEntities)
                InternalRegister(layout, name, rect, screen);
            AddBottomRightPageButton(kPreRaceBar, L"BTN_DUELNET", rect, screen);
            AddBottomRightPageButton(kPreRaceBar, L"BTN_OK", rect, screen);
            continue;
        }
        const int tier = TierIndexOfScreen(screen);
        for (int k = 0; k < kMarkersPerMap; ++k) {
            const qx::String name = MarkerName(tier, k);
            const boost::shared_ptr<SubLayout> marker = layout->GetSubLayout(name);
            if (!marker)
                continue;
            // Each marker gets its own copy first, so the MARKER_EVENT_SELECTED registered below
            // belongs to this marker alone and can be animated without touching the others.
            marker->CloneReferencedLayout();
            CreateAnimatedEntity(marker, rect, screen);
            InternalRegister(marker->referencedLayout(), L"MARKER_EVENT_SELECTED", rect, screen);
        }
        for (const wchar_t* name : kMapEntities)
            InternalRegister(layout, name, rect, screen);
        AddBottomRightPageButton(kEventSelectBar, L"BTN_CAR", rect, screen);
        AddBottomRightPageButton(kEventSelectBar, L"BTN_OK", rect, screen);
        if (const LayoutPtr tabs = InternalSubLayout(layout, kTierBar)) {
            for (const wchar_t* tab : kTabs)
                InternalRegister(tabs, tab, rect, screen);
            InternalRegister(tabs, L"LINE", rect, screen);
        }
        for (const wchar_t* name : kPanelStars)
            InternalRegister(layout, name, rect, screen);
    }
}

// Sets the transitions for one change of screen. The common ones come first, then the details
// screen takes its own path and returns; for a map, panel, tabs, header, map picture and markers
// follow. Another screen gets just the common part and the cloud update.
void EventSelectLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    const int32_t stateValue = GetCurrentScreenState();
    // Every state other than transitioning out is treated as coming in.
    const bool in = stateValue != kScreenTransitioningOut;
    const ScreenState state = in ? kScreenTransitioningIn : kScreenTransitioningOut;
    InitializeCommonAnimations(true, state, 1.5f);
    const LayoutPtr layout = GetCurrentLayout();
    if (!layout)
        return;
    const TransitionFlags fade = in ? kTransitionFadeIn : kTransitionFadeOut;
    const float base = GetCommonDelay();
    // The tabs read slots 0 to 3, so kMarkersPerMap must not fall below 4.
    float slots[kMarkersPerMap];
    float sum = base;
    for (int k = 0; k < kMarkersPerMap; ++k) {
        sum += kSlotStep;
        // Coming in, delays grow with the index: with a base of 0, slot 0 gets 0.15 and slot 3
        // gets 0.6. Going out, the order is turned round, so the last slot gets 0.15 and slot 0
        // the longest delay.
        slots[in ? k : kMarkersPerMap - 1 - k] = sum;
    }
    // On the way out the map starts one step after the panel; on the way in they start together.
    const float mapDelay = in ? base : base + kSlotStep;

    // Fetched anew each time because every screen's layout has its own cloud entities; both must
    // be set before the position update.
    m_cloudEntity = layout->GetEntity(L"CLOUDS");
    m_cloudWrapEntity = layout->GetEntity(L"CLOUDS2");
    UpdateCloudPosition();

    const int current = GetCurrentScreen();
    const int target = GetTargetScreen();
    const int previous = GetPreviousScreen();
    if (current == kDetailsScreen) {
        for (const wchar_t* name : kDetailsEntities)
            InternalAnimate(layout, name, kNoSlide, fade, base);
        const bool toFriendsOrMenu = target == 16 || target == 65 || target == 66;
        // The target is tested as well because the previous screen can still be a map on the way
        // out: from a map to the details and on to 65, the picture must fade, not stay opaque.
        const TransitionFlags mapFlags = !toFriendsOrMenu && (IsMap(previous) || IsMap(target)) ? kTransitionOpaque
                                                                                                 : fade;
        const float y = GetEventMapAnchorYOffset(m_tierIndex);
        if (const boost::shared_ptr<AnimatedEntity> map = InternalAnimator(layout->GetEntity(L"EVENT_MAP")))
            map->SetTargetPosition(0.0f, y, 0.0f, y, kSmoothstep);
        InternalAnimate(layout, L"EVENT_MAP", kCustomSlide, mapFlags, 0.0f);
        InternalAnimate(layout, L"CLOUDS", kNoSlide, mapFlags, 0.0f);
        InternalAnimate(layout, L"CLOUDS2", kNoSlide, mapFlags, 0.0f);
        UpdateCloudPosition();
        // An index outside m_eventIds, such as -1 for no selection, counts as locked and is never
        // used to read the list.
        const bool open = m_selectedEvent >= 0 && m_selectedEvent < static_cast<int>(m_eventIds.size()) &&
                          InternalEventUnlocked(m_eventIds[m_selectedEvent]);
        if (!open && !InternalIgnoreLocks()) {
            InternalHoldAt(layout, L"BTN_OK", 1.0f, 1.0f, kQuadraticIn);
            InternalHoldAt(InternalSubLayout(layout, kPreRaceBar), L"LINE", 1.0f, 1.0f, kQuadraticIn);
        }
        return;
    }
    if (!IsMap(current))
        return;

    for (const wchar_t* name : kPanelEntities)
        InternalAnimate(layout, name, in ? kSlideInFromBelow : kSlideOutDownwards, fade, base);
    InternalAnimate(layout, L"BTN_DUELNET", in ? kSlideInFromRight : kSlideOutToRight, fade, base);

    // Header and tabs stay put only between two maps. Leaving for another map qualifies, as does
    // arriving from one; arriving from the details does not, since the target is then the current
    // map itself. A dialog or a switched career always moves them.
    const bool held = !IsDialogTransition() && !m_careerSwitched &&
                      ((IsMap(previous) && in) || (IsMap(target) && target != current));
    if (const LayoutPtr tabs = InternalSubLayout(layout, kTierBar)) {
        for (int k = 0; k < 4; ++k)
            InternalAnimate(tabs, kTabs[k], held ? kNoSlide : in ? kSlideInFromRight : kSlideOutToRight,
                            held ? 0 : fade, slots[k]);
        // The line shares the last tab's slot.
        InternalAnimate(tabs, L"LINE", kNoSlide, held ? 0 : fade, slots[3]);
    }
    for (const wchar_t* name : {L"BG_HEADING", L"EVENT_TITLE", L"BTN_CAREER"})
        InternalAnimate(layout, name, held ? kNoSlide : in ? kSlideInFromLeft : kSlideOutToLeft, held ? 0 : fade,
                        base);
    // Must stay after the tabs, which still need the staggered values, and before the markers,
    // which then all leave together at the base delay.
    if (!in)
        for (float& slot : slots)
            slot = base;

    // True when the map area is entered or left, or a dialog is involved; the picture then fades
    // at a fixed height. Leaving for the details fits neither this case nor the scroll below, so
    // map and clouds get no transition here and remain on screen.
    const bool entry = (in && !IsMap(previous) && !IsDialogScreen(previous) && previous != kDetailsScreen) ||
                       (!in && !IsMap(target) && target != kDetailsScreen) || IsDialogTransition();
    const boost::shared_ptr<AnimatedEntity> map = InternalAnimator(layout->GetEntity(L"EVENT_MAP"));
    if (entry) {
        const float y = GetEventMapAnchorYOffset(m_tierIndex);
        if (map)
            map->SetTargetPosition(0.0f, y, 0.0f, y, kSmoothstep);
        InternalAnimate(layout, L"EVENT_MAP", kCustomSlide, fade, mapDelay);
        InternalAnimate(layout, L"CLOUDS", kNoSlide, fade, mapDelay);
        InternalAnimate(layout, L"CLOUDS2", kNoSlide, fade, mapDelay);
        UpdateCloudPosition();
    } else if (IsMap(target)) {
        const float to = GetEventMapAnchorYOffset(m_tierIndex);
        // When leaving, m_tierIndex already names the new tier: going from tier 0 to tier 2, the
        // old screen's picture scrolls from the offset of 0 to that of 2. The arriving screen
        // starts and ends at the new offset, so it is already in place.
        const float from = in ? to : GetEventMapAnchorYOffset(m_previousTierIndex);
        if (map)
            map->SetTargetPosition(0.0f, from, 0.0f, to, kSmoothstep);
        InternalAnimate(layout, L"EVENT_MAP", kCustomSlide, 0, mapDelay);
        InternalAnimate(layout, L"CLOUDS", kNoSlide, 0, mapDelay);
        InternalAnimate(layout, L"CLOUDS2", kNoSlide, 0, mapDelay);
        UpdateCloudPosition();
    }

    const int tier = TierIndexOfScreen(current);
    // A tier index beyond m_tierIds is left alone, which also keeps InternalTierUnlocked from
    // being asked about it.
    if (!InternalIgnoreLocks() && tier < static_cast<int>(m_tierIds.size()) && !InternalTierUnlocked(tier))
        if (const LayoutPtr bar = InternalSubLayout(layout, kEventSelectBar))
            for (const wchar_t* name : {L"BTN_OK", L"BTN_CAR", L"LINE"})
                InternalHoldAt(bar, name, 1.0f, 0.0f, kSmoothstep);

    // Markers slide even between two maps, since each map has its own set. They drop in one after
    // another by slot, and names without a marker are skipped.
    for (int k = 0; k < kMarkersPerMap; ++k)
        InternalAnimate(layout, MarkerName(tier, k), in ? kSlideInFromAbove : kSlideOutUpwards, fade, slots[k]);
}

}  // namespace ui
}  // namespace zarn
