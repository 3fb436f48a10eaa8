// The friends-comparison screens' animations: the entities of every
// sub-screen wrapped once, and each transition's motion, fade and delay.
// The tab bar of 64, 65 and 66 stands still when the player only switches
// tabs to a screen whose data is already fetched.

#include <algorithm>
#include <iterator>
#include <vector>

#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/ui/DuelnetLayoutLayer.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {

namespace {

// Wraps the entities of each sub-screen for animation and starts their slides and fades for the
// current screen state. CreateAnimations walks the screen ids and registers what kWrappers and the
// tab bar name, each under its screen's id. InitializeAnimations then picks motion, fade and delay
// from the current screen and its state, timing most entities from the common delay. Both passes
// look entities up by name and draw on the same name tables; a name the layout lacks is skipped
// silently.
const wchar_t kTabBar[] = L"UI_BUTTON_DUELNET";
const wchar_t kTabLine[] = L"LINE";
const wchar_t kTabRecommends[] = L"BTN_DUELNET_RECOMMENDS";
const wchar_t kTabTimeboards[] = L"BTN_DUELNET_TIMEBOARDS";
const wchar_t kTabFriends[] = L"BTN_DUELNET_FRIENDS";

const wchar_t* const kLoginEntities[] = {L"BTN_LOGIN",     L"BTN_REGISTER",     L"BTN_FORGOT_PASSWORD",
                                         L"INFO_TEXT",     L"HEADING_EMAIL",    L"HEADING_PASSWORD",
                                         L"INPUT_EMAIL",   L"INPUT_PASSWORD"};
const wchar_t* const kPersonaEntities[] = {L"UI_BUTTON_DUELNET_TEXT", L"HEADING_PERSONA", L"LEGAL_TEXT"};
const wchar_t* const kRecommendsEntities[] = {L"ICON_REFRESH", L"LOGGED_IN_AS_BG", L"LOGGED_IN_AS", L"NO_RESULTS"};
const wchar_t* const kTimeboardEntities[] = {L"ICON_REFRESH",           L"NO_RESULTS",
                                             L"UI_BUTTON_LEFT_RIGHT_1", L"UI_BUTTON_LEFT_RIGHT_2",
                                             L"UI_BUTTON_LEFT_RIGHT_3", L"BG_BTN_1",
                                             L"BG_BTN_2",               L"BG_BTN_3"};
// The part of kTimeboardEntities that moves vertically. A selector added here belongs in that
// table too, because wrapping reads the longer one and the motion reads this one.
const wchar_t* const kTimeboardSelectors[] = {L"UI_BUTTON_LEFT_RIGHT_1", L"UI_BUTTON_LEFT_RIGHT_2",
                                              L"UI_BUTTON_LEFT_RIGHT_3", L"BG_BTN_1",
                                              L"BG_BTN_2",               L"BG_BTN_3"};
const wchar_t* const kFriendsEntities[] = {L"ICON_REFRESH", L"NO_RESULTS"};

// Per sub-screen: the entities wrapped and the page buttons of its bar,
// in order.
struct ScreenWrappers {
    int32_t id;
    // A second screen that shares this row, or 0 for none.
    int32_t alsoId;
    std::vector<const wchar_t*> entities;
    // May be null when pageButtons is empty, as in the row for 62, because it is read only inside
    // the loop over the buttons.
    const wchar_t* pageBar;
    // Chooses the bottom-left page button call over the bottom-right one.
    bool left;
    std::vector<const wchar_t*> pageButtons;
};
const ScreenWrappers kWrappers[] = {
    {62, 0, {std::begin(kLoginEntities), std::end(kLoginEntities)}, nullptr, false, {}},
    {63, 67, {std::begin(kPersonaEntities), std::end(kPersonaEntities)}, L"UI_BUTTON_OK", false, {L"BTN_OK"}},
    {64, 0, {std::begin(kRecommendsEntities), std::end(kRecommendsEntities)}, L"UI_BUTTON_BACK_QUIT", true,
     {L"BTN_QUIT", L"BTN_BACK"}},
    {65, 0, {std::begin(kTimeboardEntities), std::end(kTimeboardEntities)}, L"UI_BUTTON_OK_CAR_SELECT", false,
     {L"BTN_CAR", L"BTN_OK"}},
    {66, 0, {std::begin(kFriendsEntities), std::end(kFriendsEntities)}, L"UI_BUTTON_ADD", false, {L"BTN_ADD"}},
    {68, 0, {}, L"UI_BUTTON_DUELNET_RESTART", false, {L"BTN_RESTART", L"BTN_OK"}},
};

// True for the three screens that carry the tab bar. Any other id, including the 0 that stands for
// "no destination", gives false.
bool IsHub(int id)
{
    return id == DuelnetLayoutLayer::kRecommendsScreen || id == DuelnetLayoutLayer::kTimeboardScreen ||
           id == DuelnetLayoutLayer::kFriendsScreen;
}

// The layout that the tab bar's sub-layout refers to. A null layout or a missing bar gives a null
// pointer, so callers test the result before using it.
boost::shared_ptr<qx::layout::Layout> TabLayout(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    const boost::shared_ptr<qx::layout::SubLayout> bar = layout ? layout->GetSubLayout(kTabBar) : nullptr;
    return bar ? bar->referencedLayout() : boost::shared_ptr<qx::layout::Layout>();
}

// A delay below 0 starts at once.
float Delay(float units)
{
    // The leaving tab bar uses an offset of -0.3: with a common delay of 0.5 that entity starts at
    // 0.2, but with a common delay of 0.1 the sum is -0.2 and becomes 0.
    return std::max(0.0f, units);
}

}  // namespace

void DuelnetLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    const qx::BaseRectangle<float> rect = GetFullViewRect();
    const auto wrap = [this, &rect](const boost::shared_ptr<qx::layout::Layout>& layout, const wchar_t* name,
                                    int id) {
        if (const boost::shared_ptr<qx::layout::Entity> entity = layout->GetEntity(name))
            CreateAnimatedEntity(entity, rect, id);
    };
    for (int id = kFirstDuelnetScreen; id <= kLastDuelnetScreen; ++id) {
        const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(id);
        // A screen without a layout is skipped whole, page buttons included, since wrap
        // dereferences the layout unchecked.
        if (!layout)
            continue;
        // Each hub's layout is asked for its own tab bar, so the four tab entities are wrapped
        // once per hub, under that hub's id.
        if (IsHub(id))
            if (const boost::shared_ptr<qx::layout::Layout> tabs = TabLayout(layout))
                for (const wchar_t* name : {kTabLine, kTabRecommends, kTabTimeboards, kTabFriends})
                    wrap(tabs, name, id);
        for (const ScreenWrappers& screen : kWrappers) {
            // Id 67 matches the row of 63 through alsoId. Its entities and button are still
            // registered under 67, because the calls below pass the loop's id and not the row's.
            if (screen.id != id && screen.alsoId != id)
                continue;
            for (const wchar_t* name : screen.entities)
                wrap(layout, name, id);
            for (const wchar_t* button : screen.pageButtons) {
                if (screen.left)
                    AddBottomLeftPageButton(screen.pageBar, button, rect, id);
                else
                    AddBottomRightPageButton(screen.pageBar, button, rect, id);
            }
        }
    }
}

void DuelnetLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    for (const boost::shared_ptr<LayoutButton>& button : GetButtons())
        button->Reset();
    const int id = GetCurrentScreen();
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    const int32_t state = GetCurrentScreenState();
    const bool out = state == kScreenTransitioningOut;
    // Every state other than transitioning out takes the inward motion and the fade in.
    const TransitionType moveType = out ? kSlideOutToRight : kSlideInFromRight;
    const TransitionFlags fade = out ? kTransitionFadeOut : kTransitionFadeIn;
    InitializeCommonAnimations(true, static_cast<ScreenState>(state), 0.0f);
    // Read after the common animations are set up; the delays below are counted from this value.
    const float delay = GetCommonDelay();
    // The common animations above are started even when the screen has no layout; the rest needs
    // one.
    if (!layout)
        return;
    const auto animate = [this](const boost::shared_ptr<qx::layout::Layout>& from, const wchar_t* name,
                                TransitionType type, TransitionFlags flags, float units) {
        if (const boost::shared_ptr<qx::layout::Entity> entity = from->GetEntity(name))
            AnimateEntity(entity, type, flags, Delay(units), 0.0f);
    };

    if (const boost::shared_ptr<qx::layout::Layout> tabs = TabLayout(layout)) {
        // A move between two hub screens whose destination has its data
        // keeps the bar still.
        bool still = false;
        // A dialog transition leaves `still` false, so the bar moves then even if the data is
        // there.
        if (!IsDialogTransition()) {
            // Both halves of a tab switch must settle on the same screen, or the bar would stand
            // still in one and slide in the other. Going from 64 to 65, the outgoing half takes
            // the target, 65, and the incoming half takes the current screen, also 65. It stays 0
            // when the other side is not a hub or there is no factory.
            int destination = 0;
            if (state == kScreenTransitioningIn) {
                const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
                if (factory && IsHub(factory->GetLastScreen()))
                    destination = id;
            } else if (out && IsHub(GetTargetScreen())) {
                destination = GetTargetScreen();
            }
            // A destination of 0 maps to QueryNone, which keeps the bar moving.
            const DuelnetQueryState query = destination == kRecommendsScreen ? QueryRecommends
                                            : destination == kTimeboardScreen ? QueryTimeboard
                                            : destination == kFriendsScreen  ? QueryListFriends
                                                                             : QueryNone;
            // Any recorded result other than ResultNone counts, not just ResultSucceeded.
            still = query != QueryNone && GetQueryResult(query) != ResultNone;
        }
        if (still) {
            // No slide, no fade flags and no delay, so the bar does not wait for the common delay
            // either.
            for (const wchar_t* name : {kTabLine, kTabFriends, kTabTimeboards, kTabRecommends})
                animate(tabs, name, kNoSlide, 0, 0.0f);
        } else {
            // Delays after the common one: line, friends, timeboards,
            // recommends; in from the left one after another, out in the
            // reverse order.
            const float in[] = {0.0f, 0.3f, 0.6f, 0.9f};
            // With a common delay of 1.0, recommends leaves at 0.7, timeboards at 1.0, friends at
            // 1.3 and the line at 1.6.
            const float leaving[] = {0.6f, 0.3f, 0.0f, -0.3f};
            const float other[] = {0.6f, 0.9f, 1.2f, 1.5f};
            const float* delays = state == kScreenTransitioningIn ? in : out ? leaving : other;
            const TransitionType type = state == kScreenTransitioningIn ? kSlideInFromLeft : kSlideOutToLeft;
            // Runs parallel to the delay arrays: entry k here takes delays[k], so a reordering
            // must change both.
            const wchar_t* const order[] = {kTabLine, kTabFriends, kTabTimeboards, kTabRecommends};
            for (int k = 0; k < 4; ++k)
                animate(tabs, order[k], type, fade, delay + delays[k]);
        }
    }

    switch (id) {
    case kLoginScreen:
        // The login entities fade in place, all together after the common delay.
        for (const wchar_t* name : kLoginEntities)
            animate(layout, name, kNoSlide, fade, delay);
        break;
    case kCreatePersonaScreen:
    case kAddFriendScreen:
        for (const wchar_t* name : kPersonaEntities)
            animate(layout, name, kNoSlide, fade, delay);
        break;
    case kRecommendsScreen:
        // The refresh icon starts at 0 and does not wait for the common delay, unlike the rest of
        // the screen.
        animate(layout, L"ICON_REFRESH", moveType, fade, 0.0f);
        animate(layout, L"LOGGED_IN_AS_BG", moveType, fade, delay);
        animate(layout, L"LOGGED_IN_AS", moveType, fade, delay);
        animate(layout, L"NO_RESULTS", kNoSlide, fade, delay);
        break;
    case kTimeboardScreen:
        animate(layout, L"ICON_REFRESH", moveType, fade, 0.0f);
        animate(layout, L"NO_RESULTS", kNoSlide, fade, delay);
        // The selectors rise from below and leave downwards, while the refresh icon moves
        // sideways.
        for (const wchar_t* name : kTimeboardSelectors)
            animate(layout, name, out ? kSlideOutDownwards : kSlideInFromBelow, fade, delay);
        break;
    case kFriendsScreen:
        animate(layout, L"ICON_REFRESH", moveType, fade, 0.0f);
        animate(layout, L"NO_RESULTS", kNoSlide, fade, delay);
        break;
    default:
        break;
    }
    // The friends and recommendations lists build their rows from this sub-layout as a template,
    // so the template itself is hidden and does not show beside the rows made from it.
    if (IsHub(id) || id == kResultsScreen)
        layout->SetEntityVisible(L"UI_LIST_BUTTON_1", false);
}

}  // namespace ui
}  // namespace zarn
