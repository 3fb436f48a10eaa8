// The screen layer's buttons, the common animations of the layout parts
// most screens share (background, back bars, title, prompt, paging arrows)
// and the title update.
#include "zarn/ui/LayoutLayer.h"

#include <boost/make_shared.hpp>

#include "qx/layout/AbstractText.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "zarn/ui/AnimatedEntity.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/ScreenView.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

using qx::layout::Entity;
using qx::layout::Layout;

const wchar_t kBackground[] = L"BG";
const wchar_t kTitle[] = L"UI_TITLE";
const wchar_t kTitleFlipped[] = L"UI_TITLE_FLIPPED";
const wchar_t kTitleSmall[] = L"UI_TITLE_SMALL";
const wchar_t kPrompt[] = L"TAP_TO_CONTINUE";
const wchar_t kPromptBacking[] = L"BG_TAP_TO_CONTINUE";
const wchar_t kPages[] = L"PAGES";
// Matched twice: as the entity name looked up in a bar's layout, and against an entity's id when
// the page-button delays are handed out.
const wchar_t kLine[] = L"LINE";

// The back bars, the first a layout has is used, and their buttons in the
// order they enter.
struct BackBar {
    // The name is looked up as a sub-layout of the screen; the buttons are then looked up inside
    // the layout that sub-layout refers to.
    const wchar_t* name;
    const wchar_t* first;
    const wchar_t* second;  // null: one button
};
// The order is the priority. The search stops at the first bar the layout has, so a layout holding
// both UI_BUTTON_BACK_HOME and UI_BUTTON_BACK gets page buttons for the first alone.
const BackBar kBackBars[] = {
    {L"UI_BUTTON_BACK_HOME", L"BTN_HOME", L"BTN_BACK"},
    {L"UI_BUTTON_BACK", L"BTN_BACK", nullptr},
    {L"UI_BUTTON_BACK_CAR", L"BTN_CAR", L"BTN_BACK"},
};

// The paging arrows and how far each drifts outwards, in view sizes.
struct Arrow {
    const wchar_t* name;
    // The end point of the drift, which starts from (0, 0); negative x is left and negative y is
    // up.
    float x, y;
};
const Arrow kArrows[] = {
    {L"ARROW_LEFT", -0.04f, 0.0f},
    {L"ARROW_RIGHT", 0.04f, 0.0f},
    {L"ARROW_UP", 0.0f, -0.04f},
    {L"ARROW_DOWN", 0.0f, 0.04f},
};

// Apart in transition units: page buttons one after another, the
// background's roll-up after the rest, the arrows after the screen's own.
constexpr float kPageButtonStagger = 0.3f;
// Left in m_CommonDelay on the way in, so with an animated background the prompt waits 0.3 and the
// arrows 0.3 + 0.3 = 0.6.
constexpr float kBackgroundUnroll = 0.3f;
constexpr float kBackgroundRollUpDelay = 0.1f;
constexpr float kArrowDelay = 0.3f;
// A title wider than this share of the view goes to the small text.
constexpr float kTitleWidthShare = 0.375f;

// The layout holding the paging arrows.
const Layout* ArrowLayout(const Layout& layout)
{
    // The raw pointer owns nothing and must not be kept beyond the layout it came from. It is null
    // when PAGES exists but refers to no layout, so callers test it before use.
    const boost::shared_ptr<qx::layout::SubLayout> pages = layout.GetSubLayout(kPages);
    return pages ? pages->referencedLayout().get() : &layout;
}

// The title bar: the flipped one first, as the title update takes it.
boost::shared_ptr<qx::layout::SubLayout> TitleBar(const Layout& layout, bool flippedFirst)
{
    // The flag matters only for a layout with both bars: false then picks UI_TITLE, true
    // UI_TITLE_FLIPPED. With one bar either order finds it, and with neither the result is null.
    const wchar_t* first = flippedFirst ? kTitleFlipped : kTitle;
    const wchar_t* second = flippedFirst ? kTitle : kTitleFlipped;
    boost::shared_ptr<qx::layout::SubLayout> bar = layout.GetSubLayout(first);
    return bar ? bar : layout.GetSubLayout(second);
}

}  // namespace

// Buttons -------------------------------------------------------------------

void LayoutLayer::AddButton(LayoutButton* button)
{
    QX_FAIL_COND(!button, g_UIWarn, "screens: no button for screen " << m_CurrentScreen);
    // The new shared pointer takes over the raw one, so the button must come from new, belong to
    // nobody else and be added once. A second add of the same pointer would make a second owner
    // and delete it twice.
    m_Buttons.push_back(boost::shared_ptr<LayoutButton>(button));
}

boost::shared_ptr<LayoutButton> LayoutLayer::GetLayoutButton(const boost::shared_ptr<Entity>& entity) const
{
    // Without this test a null entity would compare equal to the entity of a button that has none,
    // and that button would be returned.
    if (!entity)
        return boost::shared_ptr<LayoutButton>();
    for (const boost::shared_ptr<LayoutButton>& button : m_Buttons) {
        if (button->GetButtonEntity() == entity)
            return button;
    }
    return boost::shared_ptr<LayoutButton>();
}

// Common animations ---------------------------------------------------------

qx::BaseRectangle<float> LayoutLayer::GetFullViewRect()
{
    float width = 0.0f, height = 0.0f;
    GetOrientedViewSize(width, height);
    return qx::BaseRectangle<float>(0.0f, 0.0f, width, height);
}

boost::shared_ptr<AnimatedEntity> LayoutLayer::CreateAnimatedEntity(const boost::shared_ptr<Entity>& entity,
                                                                    const qx::BaseRectangle<float>& rect,
                                                                    int screenId)
{
    const boost::shared_ptr<LayoutContainer> container = GetContainer(screenId);
    // Callers rely on this: they pass the result of GetEntity straight in, and a name the layout
    // lacks ends here with no animator.
    if (!container || !entity)
        return boost::shared_ptr<AnimatedEntity>();
    boost::shared_ptr<AnimatedEntity> animated = container->GetAnimatedEntity(entity);
    // An animator found again keeps the rectangle it was made with; rect counts only for a new
    // one.
    if (!animated)
        animated = boost::make_shared<AnimatedEntity>(entity, rect);
    container->AddAnimatedEntity(animated);
    return animated;
}

void LayoutLayer::AnimateEntity(const boost::shared_ptr<Entity>& entity, TransitionType type, TransitionFlags flags,
                                float delay, float angle)
{
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    const boost::shared_ptr<AnimatedEntity> animated =
        container && entity ? container->GetAnimatedEntity(entity) : boost::shared_ptr<AnimatedEntity>();
    if (!animated)
        return;
    // Reset runs before the setters, so the values given here are the last ones written.
    animated->Reset();
    animated->SetTransitionType(type);
    animated->SetTransitionFlags(flags, kLinear);
    animated->SetInitialDelay(delay);
    animated->SetAngle(angle);
}

void LayoutLayer::CreateCommonAnimations()
{
    // The lists are this call's: appended to again, a second call would
    // stagger the same buttons further and further apart.
    m_LeftPageEntities.clear();
    // The base fills only the left lists, with the back bars. A screen must add its own left and
    // right page buttons after this call, or they are lost here.
    m_RightPageEntities.clear();
    const qx::BaseRectangle<float> view = GetFullViewRect();
    for (ContainerMap::value_type& each : m_Containers) {
        const int id = each.first;
        const boost::shared_ptr<Layout>& layout = each.second->GetLayout();
        if (!layout)
            continue;
        // The rectangle an entity takes up when the layout is laid out in the full view. The
        // background and the back bars are measured this way, while title, prompt and arrows are
        // given the whole view.
        const auto fullRect = [&](const wchar_t* name) {
            return layout->GetEntityRect(name, view.x, view.y, view.width, view.height);
        };
        if (const boost::shared_ptr<qx::layout::SubLayout> background = layout->GetSubLayout(kBackground))
            CreateAnimatedEntity(background, fullRect(kBackground), id);
        for (const BackBar& bar : kBackBars) {
            if (!layout->GetSubLayout(bar.name))
                continue;
            const qx::BaseRectangle<float> rect = fullRect(bar.name);
            AddBottomLeftPageButton(bar.name, bar.first, rect, id);
            if (bar.second)
                AddBottomLeftPageButton(bar.name, bar.second, rect, id);
            break;
        }
        if (const boost::shared_ptr<qx::layout::SubLayout> title = TitleBar(*layout, false))
            CreateAnimatedEntity(title, view, id);
        // The backing is animated only along with a prompt; a prompt without backing is fine, as
        // the null entity is ignored.
        if (const boost::shared_ptr<Entity> prompt = layout->GetEntity(kPrompt)) {
            CreateAnimatedEntity(prompt, view, id);
            CreateAnimatedEntity(layout->GetEntity(kPromptBacking), view, id);
        }
        const Layout* arrows = ArrowLayout(*layout);
        if (!arrows)
            continue;
        for (const Arrow& arrow : kArrows) {
            // The drift is set once here, and AnimateEntity does not pass it again when it re-arms
            // the arrow with kCustomSlide.
            if (const boost::shared_ptr<AnimatedEntity> animated =
                    CreateAnimatedEntity(arrows->GetEntity(arrow.name), view, id))
                animated->SetTargetPosition(0.0f, 0.0f, arrow.x, arrow.y, kLinear);
        }
    }
}

void LayoutLayer::AddBottomLeftPageButton(const qx::String& subLayoutName, const qx::String& entityName,
                                          const qx::BaseRectangle<float>& rect, int screenId)
{
    // Indexing the map makes the screen's list on first use, and it stays there empty when the bar
    // or button is not found. The delay pass accepts an empty list.
    CreatePageButton(m_LeftPageEntities[screenId], subLayoutName, entityName, rect, screenId);
}

void LayoutLayer::AddBottomRightPageButton(const qx::String& subLayoutName, const qx::String& entityName,
                                           const qx::BaseRectangle<float>& rect, int screenId)
{
    CreatePageButton(m_RightPageEntities[screenId], subLayoutName, entityName, rect, screenId);
}

void LayoutLayer::CreatePageButton(EntityList& entities, const qx::String& subLayoutName,
                                   const qx::String& entityName, const qx::BaseRectangle<float>& rect, int screenId)
{
    const boost::shared_ptr<LayoutContainer> container = GetContainer(screenId);
    const boost::shared_ptr<Layout> layout = container ? container->GetLayout() : boost::shared_ptr<Layout>();
    const boost::shared_ptr<qx::layout::SubLayout> bar =
        layout ? layout->GetSubLayout(subLayoutName) : boost::shared_ptr<qx::layout::SubLayout>();
    if (!bar || !bar->referencedLayout())
        return;
    const Layout& own = *bar->referencedLayout();
    // A bar's line enters the list once, however many buttons it has.
    const boost::shared_ptr<Entity> line = own.GetEntity(kLine);
    // Whether the line is already in the list is judged by its animator. After the lists are
    // cleared, the line therefore enters again only if the container's animators were dropped as
    // well, so the two must be reset together.
    if (line && !container->GetAnimatedEntity(line)) {
        CreateAnimatedEntity(line, rect, screenId);
        entities.push_back(line);
    }
    if (const boost::shared_ptr<Entity> button = own.GetEntity(entityName)) {
        CreateAnimatedEntity(button, rect, screenId);
        entities.push_back(button);
    }
}

// Works on the current screen only, and the background goes first because it sets the
// m_CommonDelay that the prompt and arrows read further down. The delay argument is used solely
// for the background's wait on the way out.
void LayoutLayer::InitializeCommonAnimations(bool animate, ScreenState state, float delay)
{
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    const boost::shared_ptr<Layout> layout = container ? container->GetLayout() : boost::shared_ptr<Layout>();
    if (!layout)
        return;
    const bool in = state == kScreenTransitioningIn;
    const bool out = state == kScreenTransitioningOut;
    // Without animation this is 0, and the page buttons and title are given kTransitionOpaque
    // instead; the prompt and its backing take the 0 as it is.
    const TransitionFlags base = !animate ? 0 : in ? kTransitionFadeIn : kTransitionFadeOut;

    // The background unrolls downwards coming in and rolls up going out.
    const boost::shared_ptr<Entity> background = layout->GetSubLayout(kBackground);
    const boost::shared_ptr<AnimatedEntity> backgroundAnimator =
        background ? container->GetAnimatedEntity(background) : boost::shared_ptr<AnimatedEntity>();
    if (backgroundAnimator) {
        // Only the vertical scale changes. Coming in it runs from 0 to 1 at once; going out it
        // runs from 1 to 0 after the caller's delay plus 0.1, so a delay of 0.6 waits 0.7. Held
        // still it stays at 1.
        TransitionFlags flags = kTransitionScale | kTransitionOpaque;
        float wait = 0.0f, from = 1.0f, to = 1.0f;
        InterpolationType easing = kLinear;
        if (!animate) {
            m_CommonDelay = 0.0f;
        } else if (in) {
            flags = kTransitionScale | kTransitionFadeIn;
            from = 0.0f;
            easing = kQuadraticOut;
            m_CommonDelay = kBackgroundUnroll;
        } else if (out) {
            wait = delay + kBackgroundRollUpDelay;
            to = 0.0f;
            easing = kCubicIn;
            m_CommonDelay = 0.0f;
        } else {
            flags = kTransitionScale;
        }
        backgroundAnimator->Reset();
        backgroundAnimator->SetTransitionType(kNoSlide);
        backgroundAnimator->SetTransitionFlags(flags, kQuadraticOut);
        backgroundAnimator->SetInitialDelay(wait);
        backgroundAnimator->SetTargetScale(1.0f, from, 1.0f, to, easing);
    } else if (!animate) {
        m_CommonDelay = 0.0f;
    }

    // Looked up with find, so a screen without page buttons gets no empty list added.
    const PageEntityMap::const_iterator left = m_LeftPageEntities.find(m_CurrentScreen);
    if (left != m_LeftPageEntities.end()) {
        const TransitionType type = !animate ? kNoSlide : in ? kSlideInFromLeft : out ? kSlideOutToLeft : kNoSlide;
        InitializeCommonAnimations(left->second, animate, state, type, animate ? base : kTransitionOpaque);
    }
    const PageEntityMap::const_iterator right = m_RightPageEntities.find(m_CurrentScreen);
    if (right != m_RightPageEntities.end()) {
        const TransitionType type =
            !animate ? kNoSlide : in ? kSlideInFromRight : out ? kSlideOutToRight : kNoSlide;
        InitializeCommonAnimations(right->second, animate, state, type, animate ? base : kTransitionOpaque);
    }

    if (const boost::shared_ptr<Entity> title = TitleBar(*layout, false)) {
        if (!animate)
            AnimateEntity(title, kNoSlide, kTransitionOpaque, 0.0f, 0.0f);
        else
            AnimateEntity(title, in ? kSlideInFromRight : out ? kSlideOutToRight : kNoSlide, base, 0.0f, 0.0f);
    }

    if (const boost::shared_ptr<Entity> prompt = layout->GetEntity(kPrompt)) {
        AnimateEntity(prompt, kNoSlide, base, m_CommonDelay, 0.0f);
        AnimateEntity(layout->GetEntity(kPromptBacking), kNoSlide, base, m_CommonDelay, 0.0f);
    }

    // Only on the way in: going out the arrows keep blinking until the
    // screen is no longer drawn.
    if (in) {
        if (const Layout* arrows = ArrowLayout(*layout)) {
            for (const Arrow& arrow : kArrows)
                AnimateEntity(arrows->GetEntity(arrow.name), kCustomSlide, kTransitionBlink | kTransitionLoop,
                              m_CommonDelay + kArrowDelay, 0.0f);
        }
    }
}

void LayoutLayer::InitializeCommonAnimations(const EntityList& entities, bool animate, ScreenState state,
                                             TransitionType type, TransitionFlags flags)
{
    const size_t n = entities.size();
    if (n == 0)
        return;
    const bool out = state == kScreenTransitioningOut;
    // The count includes the bar's line, so n - 2 is the index of the last button. A line with
    // three buttons gives n = 4 and a start of 0.6: going out the buttons wait 0.6, 0.3 and 0,
    // coming in 0, 0.3 and 0.6. The n >= 2 test also keeps the unsigned subtraction from wrapping.
    const float start = animate && out && n >= 2 ? static_cast<float>(n - 2) * kPageButtonStagger : 0.0f;
    // Held still (not animated) the buttons take no stagger: going out it
    // would count below 0.
    const float step = !animate                          ? 0.0f
                       : state == kScreenTransitioningIn ? kPageButtonStagger
                       : out                             ? -kPageButtonStagger
                                                         : 0.0f;
    float running = start;
    for (const boost::shared_ptr<Entity>& entity : entities) {
        // The line takes the first button's delay and does not advance the running one, so it uses
        // up no place in the stagger.
        if (entity->GetId() == kLine) {
            AnimateEntity(entity, type, flags, start, 0.0f);
        } else {
            AnimateEntity(entity, type, flags, running, 0.0f);
            running += step;
        }
    }
}

// Title ---------------------------------------------------------------------

void LayoutLayer::UpdateTitle(const qx::String& textId)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    // Without a text manager the id itself is shown.
    const qx::String text = texts ? texts->GetString(textId) : textId;
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::SubLayout> bar =
        layout ? TitleBar(*layout, true) : boost::shared_ptr<qx::layout::SubLayout>();
    if (!bar || !bar->referencedLayout())
        return;
    Layout& own = *bar->referencedLayout();
    // The text is set before it is measured, since the width below decides which of the two texts
    // shows it. The bar's layout has a text entity of the same name as the bar.
    own.SetMutableText(kTitle, text);
    // Hidden on every update, so the small text of an earlier long title does not stay beside a
    // new short one.
    own.SetEntityVisible(kTitleSmall, false);
    const boost::shared_ptr<qx::layout::AbstractText> title = own.GetTextEntity(kTitle);
    if (!title)
        return;
    const float width = title->GetTextBoundingBox().width;
    // In a view 1280 wide the limit is 480: a title 500 wide moves to the small text, while one of
    // exactly 480 stays.
    if (width / GetFullViewRect().width > kTitleWidthShare) {
        own.SetMutableText(kTitleSmall, text);
        own.SetEntityVisible(kTitleSmall, true);
        // The large text is emptied rather than hidden, so the next update only has to set its
        // text for it to show again.
        own.SetMutableText(kTitle, qx::String());
    }
}

}  // namespace ui
}  // namespace zarn
