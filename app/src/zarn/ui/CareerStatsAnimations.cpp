// The entity transitions of CareerStatsLayoutLayer: the animators of the
// statistics, achievements and results pages, made once, and their settings
// for every transition in and out. Backgrounds and bars slide with the page
// change (in from the left on the next page, from the right on the
// previous); texts and insignia fade in 1.5 units after them.

#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/ui/CareerStatsLayoutLayer.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {

using qx::layout::Entity;
using qx::layout::Layout;
using AnimLayoutPtr = boost::shared_ptr<Layout>;

namespace {

// Names given an animator on the statistics and results pages. InternalInitializeStatsAnimations
// draws the names it animates from this set, so a name added there belongs here too. BOUNTY_TOTAL
// is the one entry skipped on the results screen.
const wchar_t* const kStatsPageEntities[] = {
    L"INSIGNIA_RACER_NEXT", L"INSIGNIA_RACER_CURRENT", L"TXT_CURRENT",       L"TXT_NEXT",
    L"NAME_CURRENT",        L"NAME_NEXT",              L"CURRENT",           L"NEXT",
    L"BOUNTY_TOTAL",        L"BOUNTY_EARNED",          L"HEADING",           L"CURRENT_GRAPHIC_3",
    L"CURRENT_GRAPHIC_2",   L"CURRENT_GRAPHIC_1",      L"DIVIDER",           L"BG_INFO",
    L"BG_SUB_HEADING",      L"BG_HEADING",             L"BAR_COP",           L"BAR_COP_FLASH",
    L"BAR_BG"};
// The achievement icons are not listed because they sit one layout deeper and are registered by
// index in InternalCreateResultsAnimations, as is BG, which only the results variant uses.
const wchar_t* const kGridPageEntities[] = {L"GRID",         L"ACHIEVEMENT_NAME", L"ACHIEVEMENT_DESCRIPTION_CURRENT",
                                            L"ACHIEVEMENT_DESCRIPTION_NEXT", L"BTN_SELECTED", L"HEADING",
                                            L"BG_HEADING",   L"UI_ICON_ACHIEVEMENTS"};
// The statistics page's backgrounds and bars, which slide with the page.
const wchar_t* const kStatsSliding[] = {L"DIVIDER",           L"BG_INFO",           L"BG_HEADING",
                                        L"BG_SUB_HEADING",    L"BAR_COP",           L"BAR_COP_FLASH",
                                        L"BAR_BG",            L"CURRENT_GRAPHIC_3", L"CURRENT_GRAPHIC_2",
                                        L"CURRENT_GRAPHIC_1"};

// The results screen counts as a statistics page, so it shares that page's entities and
// transitions and differs only where kCareerResultsScreen is tested.
bool IsStatsPage(int screenId)
{
    return screenId == kCopCareerStatsScreen || screenId == kRacerCareerStatsScreen || screenId == kCareerResultsScreen;
}

}  // namespace

// Searches the PAGES sub-layout of the screen now showing, so the result changes with the current
// screen. Null when there is no such sub-layout.
boost::shared_ptr<qx::layout::Entity> CareerStatsLayoutLayer::InternalPageEntity(const qx::String& name) const
{
    const AnimLayoutPtr pages = InternalSubLayout(GetCurrentLayout(), L"PAGES");
    return pages ? pages->GetEntity(name) : boost::shared_ptr<Entity>();
}

// Looks only in the current screen's container. A null entity or a missing container gives null,
// so callers can pass a lookup result straight in and test just the animator.
boost::shared_ptr<AnimatedEntity> CareerStatsLayoutLayer::InternalAnimator(
    const boost::shared_ptr<qx::layout::Entity>& entity) const
{
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    return container && entity ? container->GetAnimatedEntity(entity) : boost::shared_ptr<AnimatedEntity>();
}

// A name the current page does not have is skipped, which lets one list of names serve several
// screens.
void CareerStatsLayoutLayer::InternalAnimatePage(const wchar_t* name, TransitionType type, TransitionFlags flags,
                                                 float delay)
{
    if (const boost::shared_ptr<Entity> entity = InternalPageEntity(name))
        AnimateEntity(entity, type, flags, delay, 0.0f);
}

// The animator is filed under the screen id passed in, not the current screen, since all screens
// are registered in one go before any of them is animated.
void CareerStatsLayoutLayer::InternalRegisterPage(const AnimLayoutPtr& pages, const wchar_t* name, int screenId)
{
    if (pages)
        if (const boost::shared_ptr<Entity> entity = pages->GetEntity(name))
            CreateAnimatedEntity(entity, GetFullViewRect(), screenId);
}

void CareerStatsLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    for (int screen : {kCopCareerStatsScreen, kCopAchievementsScreen, kRacerCareerStatsScreen,
                       kRacerAchievementsScreen, kCareerResultsScreen, kResultsAchievementsScreen}) {
        // A layer may hold only some of these six screens; those it lacks are passed over.
        if (!ContainsScreen(screen))
            continue;
        if (IsStatsPage(screen))
            InternalCreateStatsAnimations(screen);
        else
            InternalCreateResultsAnimations(screen);
    }
}

void CareerStatsLayoutLayer::InternalCreateStatsAnimations(int screenId)
{
    const AnimLayoutPtr pages = InternalSubLayout(GetLayout(screenId), L"PAGES");
    // Wrapping the name in qx::String makes this compare text; two bare wchar_t pointers would
    // compare addresses. The results screen gets no BOUNTY_TOTAL animator, matching
    // InternalInitializeStatsAnimations, which leaves that entity alone there.
    for (const wchar_t* name : kStatsPageEntities)
        if (screenId != kCareerResultsScreen || qx::String(name) != L"BOUNTY_TOTAL")
            InternalRegisterPage(pages, name, screenId);
    if (screenId == kCareerResultsScreen)
        AddBottomRightPageButton(L"UI_BUTTON_OK", L"BTN_OK", GetFullViewRect(), screenId);
}

// The achievement pages 22, 24 and 45.
void CareerStatsLayoutLayer::InternalCreateResultsAnimations(int screenId)
{
    const AnimLayoutPtr pages = InternalSubLayout(GetLayout(screenId), L"PAGES");
    for (const wchar_t* name : kGridPageEntities)
        InternalRegisterPage(pages, name, screenId);
    if (screenId == kResultsAchievementsScreen) {
        AddBottomRightPageButton(L"UI_BUTTON_OK", L"BTN_OK", GetFullViewRect(), screenId);
        InternalRegisterPage(pages, L"BG", screenId);
    }
    // The icons live in a grid layout nested inside PAGES, hence the second lookup. A slot without
    // an icon entity is skipped and the rest are still registered.
    if (const AnimLayoutPtr grid = InternalSubLayout(pages, L"UI_STATS_ACHIEVEMENTS_ALL"))
        for (int i = 0; i < kGridSize; ++i)
            if (const boost::shared_ptr<Entity> icon = grid->GetEntity(AchievementIconName(i)))
                CreateAnimatedEntity(icon, GetFullViewRect(), screenId);
}

void CareerStatsLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    // Any state other than transitioning out is folded into transitioning in, so the helpers below
    // handle two cases. The results background needs the third case and reads the raw state again.
    const ScreenState state =
        GetCurrentScreenState() == kScreenTransitioningOut ? kScreenTransitioningOut : kScreenTransitioningIn;
    InitializeCommonAnimations(true, state, 0.0f);
    const int screen = GetCurrentScreen();
    if (IsStatsPage(screen))
        InternalInitializeStatsAnimations(state);
    else if (IsAchievementsScreen(screen))
        InternalInitializeGridAnimations(state);
}

void CareerStatsLayoutLayer::InternalInitializeStatsAnimations(ScreenState state)
{
    const bool in = state == kScreenTransitioningIn;
    const int screen = GetCurrentScreen();
    const float delay = GetCommonDelay();
    // Only the entry is staggered. With a common delay of 0.5, texts start at 2.0 on the way in,
    // but at 0.5 on the way out, together with the bars.
    const float later = in ? delay + 1.5f : delay;
    // Both pages of a change travel the same way: unless the direction is kPagePrevious, the old
    // page leaves to the right while the new one enters from the left. Previous mirrors this.
    const TransitionType slide = in ? (m_PageDirection == kPagePrevious ? kSlideInFromRight : kSlideInFromLeft)
                                    : (m_PageDirection == kPagePrevious ? kSlideOutToLeft : kSlideOutToRight);
    const TransitionFlags fade = in ? kTransitionFadeIn : kTransitionFadeOut;
    for (const wchar_t* name : kStatsSliding)
        InternalAnimatePage(name, slide, fade, delay);
    // The names, like the insignia below, wait with the texts but also slide, whereas the other
    // texts fade in place.
    for (const wchar_t* name : {L"NAME_CURRENT", L"NAME_NEXT"})
        InternalAnimatePage(name, slide, fade, later);
    for (const wchar_t* name : {L"CURRENT", L"NEXT"})
        InternalAnimatePage(name, kNoSlide, fade, later);
    if (screen == kCareerResultsScreen)
        InternalInitializeResultsAnimations(state);
    else
        InternalAnimatePage(L"BOUNTY_TOTAL", kNoSlide, fade, later);
    for (const wchar_t* name : {L"BOUNTY_EARNED", L"HEADING"})
        InternalAnimatePage(name, kNoSlide, fade, later);
    for (const wchar_t* name : {L"INSIGNIA_RACER_NEXT", L"INSIGNIA_RACER_CURRENT"})
        InternalAnimatePage(name, slide, fade, later);
    for (const wchar_t* name : {L"TXT_CURRENT", L"TXT_NEXT"})
        InternalAnimatePage(name, kNoSlide, fade, later);
    if (!in)
        if (const AnimLayoutPtr layout = GetCurrentLayout())
            layout->SetEntityVisible(L"BAR_COP_FLASH", false);
}

// Screen 44's OK button, parked off the screen at the bottom right on every
// transition until the count-up brings it on.
void CareerStatsLayoutLayer::InternalInitializeResultsAnimations(ScreenState)
{
    const AnimLayoutPtr layout = GetCurrentLayout();
    if (!layout)
        return;
    const AnimLayoutPtr bar = InternalSubLayout(layout, L"UI_BUTTON_OK");
    // The button is two entities, its face and the line in its bar. A missing one yields no
    // animator and is skipped without affecting the other.
    for (const boost::shared_ptr<Entity>& entity :
         {layout->GetEntity(L"BTN_OK"), bar ? bar->GetEntity(L"LINE") : boost::shared_ptr<Entity>()}) {
        const boost::shared_ptr<AnimatedEntity> animator = InternalAnimator(entity);
        if (!animator)
            continue;
        // Start and end are the same offset, so the slide holds the button away from its laid-out
        // place at 0, 0. The zero flags on the next call mean it does not fade either.
        animator->SetTargetPosition(1.0f, 1.0f, 1.0f, 1.0f, kQuadraticIn);
        AnimateEntity(entity, kCustomSlide, 0, 0.0f, 0.0f);
    }
}

void CareerStatsLayoutLayer::InternalInitializeGridAnimations(ScreenState state)
{
    const bool in = state == kScreenTransitioningIn;
    const float delay = GetCommonDelay();
    const float later = in ? delay + 1.5f : delay;
    const TransitionType slide = in ? (m_PageDirection == kPagePrevious ? kSlideInFromRight : kSlideInFromLeft)
                                    : (m_PageDirection == kPagePrevious ? kSlideOutToLeft : kSlideOutToRight);
    const TransitionFlags fade = in ? kTransitionFadeIn : kTransitionFadeOut;
    for (const wchar_t* name : {L"GRID", L"BG_HEADING"})
        InternalAnimatePage(name, slide, fade, delay);
    for (const wchar_t* name : {L"UI_ICON_ACHIEVEMENTS", L"ACHIEVEMENT_NAME", L"ACHIEVEMENT_DESCRIPTION_CURRENT",
                                L"ACHIEVEMENT_DESCRIPTION_NEXT"})
        InternalAnimatePage(name, kNoSlide, fade, later);
    const AnimLayoutPtr layout = GetCurrentLayout();
    if (const boost::shared_ptr<Entity> frame = layout ? layout->GetEntity(L"BTN_SELECTED") : nullptr)
        if (const boost::shared_ptr<AnimatedEntity> animator = InternalAnimator(frame)) {
            // The frame's offset is counted from the first cell: with 5 columns, index 7 would
            // give column 2, row 1, so two steps across and one down. Start and end match, so the
            // frame fades in on the selected icon without moving.
            const float x = static_cast<float>(m_SelectedAchievement % kGridColumns) * m_GridStepX;
            const float y = static_cast<float>(m_SelectedAchievement / kGridColumns) * m_GridStepY;
            animator->SetTargetPosition(x, y, x, y, kSmoothstep);
            AnimateEntity(frame, kCustomSlide, fade, later, 0.0f);
        }
    InternalAnimatePage(L"HEADING", kNoSlide, fade, later);
    for (int i = 0; i < kGridSize; ++i)
        AnimateAchievement(i, fade, later, false);
    // What follows, the stamps and the opening background, belongs to the results variant alone.
    if (GetCurrentScreen() != kResultsAchievementsScreen)
        return;

    // The stamps of the achievements the race reached, once per layer.
    if (in && !m_StampsPlayed) {
        m_StampsPlayed = true;
        // Runs after the loop over the whole grid, so a stamped icon's own delay and scale are the
        // last settings it is given. Delays go 2.0, 2.25, 2.5 and so on, one stamp after another.
        for (size_t k = 0; k < m_RaceAchievements.size(); ++k)
            AnimateAchievement(m_RaceAchievements[k], fade, 2.0f + 0.25f * static_cast<float>(k), true);
    }
    // The background opens and closes vertically.
    const boost::shared_ptr<LayoutContainer> container = GetContainer(kResultsAchievementsScreen);
    const boost::shared_ptr<Entity> background = InternalPageEntity(L"BG");
    const boost::shared_ptr<AnimatedEntity> animator =
        container && background ? container->GetAnimatedEntity(background) : boost::shared_ptr<AnimatedEntity>();
    if (!animator)
        return;
    // This animator is set up directly, not through AnimateEntity, because each state needs its
    // own easing. Keep Reset ahead of the setters, which fill in the new transition.
    animator->Reset();
    animator->SetTransitionType(kNoSlide);
    // The state parameter cannot tell entering from resting, so the raw state is read to pick
    // among three cases.
    const int32_t screenState = GetCurrentScreenState();
    if (screenState == kScreenTransitioningIn) {
        animator->SetTransitionFlags(kTransitionScale | kTransitionFadeIn, kQuadraticOut);
        animator->SetInitialDelay(0.0f);
        // Only the height changes, from 0 to full; the width stays at 1. The exit below runs the
        // same scale backwards, opaque instead of fading.
        animator->SetTargetScale(1.0f, 0.0f, 1.0f, 1.0f, kQuadraticOut);
    } else if (screenState == kScreenTransitioningOut) {
        animator->SetTransitionFlags(kTransitionScale | kTransitionOpaque, kQuadraticOut);
        animator->SetInitialDelay(0.1f);
        animator->SetTargetScale(1.0f, 1.0f, 1.0f, 0.0f, kCubicIn);
    } else {
        // At rest the scale runs from 1 to 1, which keeps the background fully open.
        animator->SetTransitionFlags(kTransitionScale, kQuadraticOut);
        animator->SetInitialDelay(0.0f);
        animator->SetTargetScale(1.0f, 1.0f, 1.0f, 1.0f, kLinear);
    }
}

void CareerStatsLayoutLayer::AnimateAchievement(int index, TransitionFlags flags, float delay, bool isNew)
{
    // An index outside the grid is dropped before anything is recorded, so it leaves no stamp time
    // behind.
    if (index < 0 || index >= kGridSize)
        return;
    const AnimLayoutPtr grid = InternalGridLayout(GetCurrentLayout());
    const boost::shared_ptr<Entity> icon = grid ? grid->GetEntity(AchievementIconName(index)) : nullptr;
    if (!icon)
        return;
    if (isNew) {
        // A new achievement shrinks from three times its size onto its cell. The target takes part
        // in the transition through the kTransitionScale flag added below.
        if (const boost::shared_ptr<AnimatedEntity> animator = InternalAnimator(icon))
            animator->SetTargetScale(3.0f, 3.0f, 1.0f, 1.0f, kQuadraticIn);
        // Delays are in units of the transition time, while stamp times are kept in seconds. At
        // 500 ms per transition, a delay of 2.25 would become 1.125 s. The list is only appended
        // to here; the m_StampsPlayed guard in the caller keeps the stamps from being added twice.
        m_StampTimes.push_back(delay * static_cast<float>(AnimatedEntity::GetTransitionTimeMilliseconds()) * 0.001f);
        // Each stamp restarts the clock, which is harmless because they are all queued in one loop
        // and so share the same zero.
        m_StampClock = 0.0f;
        flags |= kTransitionScale;
    }
    AnimateEntity(icon, kNoSlide, flags, delay, 0.0f);
}

}  // namespace ui
}  // namespace zarn
