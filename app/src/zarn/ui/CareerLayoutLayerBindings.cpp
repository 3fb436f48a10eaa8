// The career select screens' buttons and their entry and exit animations.

#include "zarn/ui/CareerLayoutLayer.h"

#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {

using qx::layout::Entity;
using qx::layout::Layout;
using qx::layout::SubLayout;

namespace {

const wchar_t kBackBar[] = L"UI_BUTTON_BACK";
const wchar_t kBack[] = L"BTN_BACK";
const wchar_t kOkBar[] = L"UI_BUTTON_OK";
const wchar_t kOk[] = L"BTN_OK";
const wchar_t kCopDisc[] = L"DISC_COP";
const wchar_t kRacerDisc[] = L"DISC_RACER";
const wchar_t kDiscPlate[] = L"UI_DISC_BG";

// The layout a sub-layout of the layout references, after giving the
// sub-layout its own copy of it; null when either is missing.
boost::shared_ptr<Layout> OwnReferencedLayout(const boost::shared_ptr<Layout>& layout, const wchar_t* name)
{
    const boost::shared_ptr<SubLayout> sub = layout ? layout->GetSubLayout(name) : boost::shared_ptr<SubLayout>();
    if (!sub || !sub->referencedLayout())
        return boost::shared_ptr<Layout>();
    sub->CloneReferencedLayout();
    return sub->referencedLayout();
}

boost::shared_ptr<Layout> ReferencedLayout(const boost::shared_ptr<Layout>& layout, const wchar_t* name)
{
    const boost::shared_ptr<SubLayout> sub = layout ? layout->GetSubLayout(name) : boost::shared_ptr<SubLayout>();
    return sub ? sub->referencedLayout() : boost::shared_ptr<Layout>();
}

// One row of the two-career screen's transitions: the police side slides
// to and from the right, the racer side to and from the left; the lines
// arrive a quarter of T after the discs and leave a quarter of T before.
struct CareerSelectRow {
    const wchar_t* name;
    bool cop;
    bool line;
};
const CareerSelectRow kCareerSelectRows[] = {
    {L"DISC_COP", true, false},
    {L"DISC_RACER", false, false},
    {L"STRING_COP", true, false},
    {L"STRING_RACER", false, false},
    {L"STRING_RANK_COP", true, true},
    {L"STRING_RANK_RACER", false, true},
    {L"STRING_BOUNTY_TO_NEXT_COP", true, true},
    {L"STRING_BOUNTY_TO_NEXT_RACER", false, true},
    {L"BAR_COP_BG", true, true},
    {L"BAR_RACER_BG", false, true},
    {L"BAR_COP", true, true},
    {L"BAR_RACER", false, true},
};
constexpr float kLineLag = 0.25f;

const wchar_t* const kCopSelectRisers[] = {L"STRING_RANK_COP", L"STRING_BOUNTY_TO_NEXT_COP", L"TXT_BOUNTY_TOTAL",
                                           L"BOUNTY_TOTAL",    L"BAR_COP_BG",                L"BAR_COP"};
const wchar_t* const kDescription[] = {L"COP_DESCRIPTION_BG", L"COP_DESCRIPTION"};

}  // namespace

// Buttons ----------------------------------------------------------------------

void CareerLayoutLayer::InternalAddButton(const boost::shared_ptr<Layout>& layout, const wchar_t* entity,
                                          bool (CareerLayoutLayer::*handler)(), const qx::String& sound)
{
    if (!layout)
        return;
    CareerLayoutLayer* self = this;
    AddButton(new LayoutButton(layout, entity, [self, handler] { return (self->*handler)(); }, sound, true));
}

void CareerLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    typedef CareerLayoutLayer L;
    const bool pending = InternalIsChoicePending();
    const qx::String& backSound = sound::SoundLoader::GetUISoundBack();

    // Screen 17. The discs are bound whether or not the back bar is there:
    // a layout without one still lets the player choose.
    const boost::shared_ptr<Layout> select = GetLayout(kCareerSelectScreen);
    if (const boost::shared_ptr<Layout> back = OwnReferencedLayout(select, kBackBar))
        if (!pending)
            InternalAddButton(back, kBack, &L::OnBackPressed, backSound);
    InternalAddButton(select, kCopDisc, &L::OnCopCareerPressed, kCopSound);
    InternalAddButton(select, kRacerDisc, &L::OnRacerCareerPressed, kRacerSound);

    // Screen 18.
    const boost::shared_ptr<Layout> cop = GetLayout(kCareerSelectCopScreen);
    if (!pending)
        InternalAddButton(OwnReferencedLayout(cop, kBackBar), kBack, &L::OnBackPressed, backSound);
    InternalAddButton(OwnReferencedLayout(cop, kOkBar), kOk, &L::OnCopCareerPressed, kCopSound);

    // The statistics, car select and event select icons of the shared
    // "UI_RADIAL_BUTTON" are left unbound: their taps would be the shared
    // layout's callbacks, which outlive this layer, take the place of the
    // main menu's own, and reach these screens only where another screen
    // last drew that layout.
}

// Animated entities ------------------------------------------------------------

void CareerLayoutLayer::InternalCreateCareerSelectAnimations(const qx::BaseRectangle<float>& rect)
{
    const boost::shared_ptr<Layout> layout = GetLayout(kCareerSelectScreen);
    if (!layout)
        return;
    // The police disc and its plate turn on this screen's own copies.
    OwnReferencedLayout(OwnReferencedLayout(layout, kCopDisc), kDiscPlate);
    const auto add = [this, &rect](const boost::shared_ptr<Layout>& from, const wchar_t* name) {
        if (from)
            CreateAnimatedEntity(from->GetEntity(name), rect, kCareerSelectScreen);
    };
    for (const wchar_t* name : {L"STRING_COP", L"STRING_RACER", L"STRING_RANK_COP", L"STRING_RANK_RACER",
                                L"STRING_BOUNTY_TO_NEXT_COP", L"STRING_BOUNTY_TO_NEXT_RACER", L"BAR_COP_BG",
                                L"BAR_RACER_BG", L"BAR_COP", L"BAR_RACER", L"DISC_COP"})
        add(layout, name);
    const boost::shared_ptr<Layout> copDisc = ReferencedLayout(layout, kCopDisc);
    for (const wchar_t* name : {L"DISC_STARS", L"DISC_LOGO", L"DISC_BG", L"UI_DISC_BG"})
        add(copDisc, name);
    add(layout, L"DISC_RACER");
    const boost::shared_ptr<Layout> racerDisc = ReferencedLayout(layout, kRacerDisc);
    for (const wchar_t* name : {L"DISC_NUMBERS", L"DISC_LOGO", L"DISC_BG", L"UI_DISC_BG"})
        add(racerDisc, name);
}

void CareerLayoutLayer::InternalCreateCopSelectAnimations(const qx::BaseRectangle<float>& rect)
{
    const boost::shared_ptr<Layout> layout = GetLayout(kCareerSelectCopScreen);
    if (!layout)
        return;
    const auto add = [this, &rect](const boost::shared_ptr<Layout>& from, const wchar_t* name) {
        if (from)
            CreateAnimatedEntity(from->GetEntity(name), rect, kCareerSelectCopScreen);
    };
    add(layout, L"DISC_COP");
    const boost::shared_ptr<Layout> copDisc = ReferencedLayout(layout, kCopDisc);
    for (const wchar_t* name : {L"DISC_STARS", L"DISC_LOGO", L"DISC_BG", L"UI_DISC_BG"})
        add(copDisc, name);
    for (const wchar_t* name : {L"STRING_RANK_COP", L"STRING_BOUNTY_TO_NEXT_COP", L"BAR_COP_BG", L"BOUNTY_TOTAL",
                                L"TXT_BOUNTY_TOTAL", L"BAR_COP", L"COP_DESCRIPTION_BG", L"COP_DESCRIPTION"})
        add(layout, name);
    AddBottomRightPageButton(kOkBar, kOk, rect, kCareerSelectCopScreen);
}

void CareerLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    const qx::BaseRectangle<float> rect = GetFullViewRect();
    // In ascending screen id, as the containers are kept; any other id of
    // the layer gets nothing.
    InternalCreateCareerSelectAnimations(rect);
    InternalCreateCopSelectAnimations(rect);
}

// Transitions ------------------------------------------------------------------

void CareerLayoutLayer::InternalAnimateCareerSelect(bool out, float delay)
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    const TransitionFlags fade = out ? kTransitionFadeOut : kTransitionFadeIn;
    for (const CareerSelectRow& row : kCareerSelectRows) {
        const TransitionType type = out ? (row.cop ? kSlideOutToRight : kSlideOutToLeft)
                                        : (row.cop ? kSlideInFromRight : kSlideInFromLeft);
        // In, the lines come a quarter later; out, the discs and names go
        // a quarter later.
        const float lag = row.line != out ? kLineLag : 0.0f;
        AnimateEntity(layout->GetEntity(row.name), type, fade, delay + lag, 0.0f);
    }
}

void CareerLayoutLayer::InternalAnimateCopSelect(bool out, float delay)
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    const TransitionFlags fade = out ? kTransitionFadeOut : kTransitionFadeIn;
    for (const wchar_t* name : kCopSelectRisers)
        AnimateEntity(layout->GetEntity(name), out ? kSlideOutDownwards : kSlideInFromBelow, fade, delay, 0.0f);
    const auto animator = [&container](const boost::shared_ptr<Entity>& entity) {
        return container && entity ? container->GetAnimatedEntity(entity) : boost::shared_ptr<AnimatedEntity>();
    };
    // The disc flies in from the upper left corner and back out to it.
    const boost::shared_ptr<Entity> disc = layout->GetEntity(L"DISC_COP");
    if (const boost::shared_ptr<AnimatedEntity> animated = animator(disc)) {
        if (out)
            animated->SetTargetPosition(0.0f, 0.0f, -1.0f, -1.0f, kSmoothstep);
        else
            animated->SetTargetPosition(-1.0f, -1.0f, 0.0f, 0.0f, kSmoothstep);
        AnimateEntity(disc, kCustomSlide, fade, delay, 0.0f);
    }
    // A description on view slides out to the right; one never slid in
    // stays out of view to the right.
    const float from = m_CopDescriptionShown ? 0.0f : 1.0f;
    for (const wchar_t* name : kDescription) {
        const boost::shared_ptr<Entity> entity = layout->GetEntity(name);
        if (const boost::shared_ptr<AnimatedEntity> animated = animator(entity)) {
            animated->SetTargetPosition(from, 0.0f, 1.0f, 0.0f, kSmoothstep);
            AnimateEntity(entity, kCustomSlide, fade, delay, 0.0f);
        }
    }
}

void CareerLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    const int32_t state = GetCurrentScreenState();
    InitializeCommonAnimations(true, static_cast<ScreenState>(state), 0.0f);
    if (!GetCurrentLayout())
        return;
    const bool out = state == kScreenTransitioningOut;
    const float delay = GetCommonDelay();
    if (GetCurrentScreen() == kCareerSelectScreen)
        InternalAnimateCareerSelect(out, delay);
    else if (GetCurrentScreen() == kCareerSelectCopScreen)
        InternalAnimateCopSelect(out, delay);
}

}  // namespace ui
}  // namespace zarn
