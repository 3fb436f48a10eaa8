/*
 * Runs the scrolling credits and the congratulations page as one layer, choosing its behaviour by
 * the current screen id. Setup fills the credits text, registers the entities that fade, slide or
 * turn, and builds the tap helper. In the active state the per-frame update then watches the
 * scroll on 56 or turns the discs on 57, while taps on 57 arrive through OnLayoutEvent. Both ways
 * of ending meet in Finished, which picks the next screen from the services and the screen
 * history.
 */
#include "zarn/ui/CreditsLayoutLayer.h"

#include <boost/make_shared.hpp>

#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/ui/DiscAngle.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/ServiceCalls.h"
#include "zarn/ui/TapToContinue.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

const wchar_t* const CreditsLayoutLayer::kCreditsText = L"CREDITS";
const wchar_t* const CreditsLayoutLayer::kCreditsTextFirst = L"UI_CREDITS_TEXT_1";
const wchar_t* const CreditsLayoutLayer::kCreditsTextSecond = L"UI_CREDITS_TEXT_2";
const wchar_t* const CreditsLayoutLayer::kTapPrompt = L"TAP_TO_CONTINUE";

namespace {

using qx::layout::Layout;
using qx::layout::SubLayout;

const wchar_t kCreditsLogo[] = L"QX_LOGO";
const wchar_t kCreditsBackground[] = L"BG";
const wchar_t kCreditsCopDisc[] = L"DISC_COP_HUD";
const wchar_t kCreditsRacerDisc[] = L"DISC_RACER_HUD";
const wchar_t kCreditsDiscPlate[] = L"UI_DISC_BG_HUD";
// The face, logo and plate names occur inside both discs, so they identify an entity only together
// with the disc's own layout. The stars are looked up in the police disc alone and the numbers in
// the racer disc alone.
const wchar_t kCreditsDiscFace[] = L"DISC_BG";
const wchar_t kCreditsDiscStars[] = L"DISC_STARS_HUD";
const wchar_t kCreditsDiscNumbers[] = L"DISC_NUMBERS";
const wchar_t kCreditsDiscLogo[] = L"DISC_LOGO";
// Screen 57's entities that fade, in the order they are registered.
const wchar_t* const kCongratulationsFades[] = {L"TXT_CONGRATULATIONS", L"HEADING", L"BG_HEADING",
                                                L"BG_TAP_TO_CONTINUE"};

// Without a text manager the result is an empty string, so the credits would shrink to the line
// break between the two placeholders.
qx::String CreditsString(const wchar_t* id)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(qx::String(id)) : qx::String();
}

// The first placeholder of the key becomes the value; a text without it
// stays as it is.
void FillCreditsPlaceholder(qx::String& text, const wchar_t* key, const qx::String& value)
{
    const qx::String placeholder(key);
    const size_t at = text.find(placeholder);
    if (at != qx::String::npos)
        text.replace(at, placeholder.size(), value);
}

// A missing layout, sub-layout or reference all come out as null, which leaves callers a single
// test to make.
boost::shared_ptr<Layout> CreditsDiscLayout(const boost::shared_ptr<Layout>& layout, const wchar_t* sub)
{
    const boost::shared_ptr<SubLayout> found = layout ? layout->GetSubLayout(sub) : boost::shared_ptr<SubLayout>();
    return found ? found->referencedLayout() : boost::shared_ptr<Layout>();
}

}  // namespace

void CreditsLayoutLayer::Register(LayoutLayerFactory& factory, const Services& services)
{
    // The lambda captures the services by value, so the caller's object need not outlive this
    // call. One creator serves both ids because the screen id is handed to it on creation.
    const LayoutLayerFactory::LayoutLayerCreator creator = [services](int screenId) -> boost::shared_ptr<LayoutLayer> {
        return boost::make_shared<CreditsLayoutLayer>(screenId, services);
    };
    factory.RegisterLayoutLayerCreator(kCreditsScreen, creator);
    factory.RegisterLayoutLayerCreator(kCongratulationsScreen, creator);
}

CreditsLayoutLayer::CreditsLayoutLayer(int screenId, const Services& services)
    : LayoutLayer(screenId), m_Services(services), m_DiscAngle(0.0f)
{
}

CreditsLayoutLayer::~CreditsLayoutLayer()
{
    m_TapToContinue.reset();
    m_CreditsText.reset();
}

void CreditsLayoutLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    LayoutLayer::OnDraw(graphics);
}

void CreditsLayoutLayer::OnConstruction()
{
    // Asks for 57's layout whichever screen the layer was opened on, since 56 can turn into 57
    // without a new layer being built.
    const boost::shared_ptr<Layout> layout = GetLayout(kCongratulationsScreen);
    const boost::shared_ptr<qx::layout::AbstractColoredEntity> prompt =
        layout ? layout->GetColoredEntity(kTapPrompt) : boost::shared_ptr<qx::layout::AbstractColoredEntity>();
    // Without its caption the prompt still takes the tap: 57 has no other
    // way out.
    if (!prompt && layout)
        QX_LOG(g_UIWarn) << "credits: screen 57 has no \"TAP_TO_CONTINUE\"; a tap still leaves it\n";
    m_TapToContinue = boost::make_shared<TapToContinue>(prompt, true);
    LayoutLayer::OnConstruction();
}

bool CreditsLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    // The screen and state tests come first, so a tap made during a transition never reaches the
    // helper and cannot count later as the one that ends the screen.
    if (GetCurrentScreen() == kCongratulationsScreen && GetCurrentScreenState() == kScreenActive && m_TapToContinue &&
        m_TapToContinue->OnEvent(event))
        Finished();
    return false;
}

void CreditsLayoutLayer::OnTransitionIn()
{
    LayoutLayer::OnTransitionIn();
}

void CreditsLayoutLayer::OnTransitionOut()
{
    LayoutLayer::OnTransitionOut();
}

void CreditsLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    const boost::shared_ptr<Layout> layout = GetLayout(kCreditsScreen);
    if (!layout)
        return;
    m_CreditsText = layout->GetTextEntity(kCreditsText);
    if (!m_CreditsText) {
        QX_LOG(g_UIWarn) << "credits: screen 56 has no \"CREDITS\" text; the screen ends once it is in\n";
        return;
    }
    // The member is kept because UpdateCurrentScreen polls this text's scroll mode to learn when
    // the credits are over.
    m_CreditsText->SetScrollMode(qx::layout::AbstractText::kScrollUp);
    qx::String text = L"{0}\n{1}";
    FillCreditsPlaceholder(text, L"{0}", CreditsString(kCreditsTextFirst));
    FillCreditsPlaceholder(text, L"{1}", CreditsString(kCreditsTextSecond));
    layout->SetMutableText(kCreditsText, text);
    // Restarted after the text is set, so that the scroll runs over the combined credits and not
    // over what the layout held before.
    m_CreditsText->ResetScrolling();
}

void CreditsLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    const qx::BaseRectangle<float> rect = GetFullViewRect();
    // Registers one named entity for a screen with the full view as its rectangle; a missing
    // layout is skipped here, so callers need not check for it.
    const auto add = [this, &rect](const boost::shared_ptr<Layout>& layout, const wchar_t* name, int screen) {
        if (layout)
            CreateAnimatedEntity(layout->GetEntity(name), rect, screen);
    };
    const boost::shared_ptr<Layout> credits = GetLayout(kCreditsScreen);
    add(credits, kCreditsLogo, kCreditsScreen);
    add(credits, kCreditsText, kCreditsScreen);

    const boost::shared_ptr<Layout> congratulations = GetLayout(kCongratulationsScreen);
    if (!congratulations)
        return;
    // The police disc, and its plate inside it, get layouts of their own.
    if (const boost::shared_ptr<SubLayout> cop = congratulations->GetSubLayout(kCreditsCopDisc)) {
        // Where both discs reference one layout, their equally named parts would be the same
        // entities, and turning one disc would turn the other. The outer layout is cloned first so
        // that the plate is found in the copy and the shared original stays untouched.
        cop->CloneReferencedLayout();
        if (const boost::shared_ptr<Layout> inner = cop->referencedLayout())
            if (const boost::shared_ptr<SubLayout> plate = inner->GetSubLayout(kCreditsDiscPlate))
                plate->CloneReferencedLayout();
    }
    for (const wchar_t* name : kCongratulationsFades)
        add(congratulations, name, kCongratulationsScreen);
    add(congratulations, kCreditsCopDisc, kCongratulationsScreen);
    // Fetched only after the cloning above; taken earlier, it would be the old layout, and the
    // animators would belong to entities the police disc no longer shows.
    const boost::shared_ptr<Layout> cop = CreditsDiscLayout(congratulations, kCreditsCopDisc);
    for (const wchar_t* name : {kCreditsDiscStars, kCreditsDiscLogo, kCreditsDiscFace, kCreditsDiscPlate})
        add(cop, name, kCongratulationsScreen);
    add(congratulations, kCreditsRacerDisc, kCongratulationsScreen);
    const boost::shared_ptr<Layout> racer = CreditsDiscLayout(congratulations, kCreditsRacerDisc);
    for (const wchar_t* name : {kCreditsDiscNumbers, kCreditsDiscLogo, kCreditsDiscFace, kCreditsDiscPlate})
        add(racer, name, kCongratulationsScreen);
}

void CreditsLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    const ScreenState state = static_cast<ScreenState>(GetCurrentScreenState());
    InitializeCommonAnimations(true, state, 0.0f);
    const float d = GetCommonDelay();
    // Outside the two transitions the flags are 0, so the same calls below serve every state
    // without starting a fade.
    const TransitionFlags fade = state == kScreenTransitioningIn    ? kTransitionFadeIn
                                 : state == kScreenTransitioningOut ? kTransitionFadeOut
                                                                    : 0;
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    const auto animate = [this, &layout](const wchar_t* name, TransitionType type, TransitionFlags flags,
                                         float delay) {
        AnimateEntity(layout->GetEntity(name), type, flags, delay, 0.0f);
    };
    if (GetCurrentScreen() == kCreditsScreen) {
        for (const wchar_t* name : {kCreditsLogo, kCreditsText, kCreditsBackground})
            animate(name, kNoSlide, fade, 0.0f);
    } else if (GetCurrentScreen() == kCongratulationsScreen) {
        for (const wchar_t* name : kCongratulationsFades)
            animate(name, kNoSlide, fade, d);
        // The discs slide and do not fade: police in from and out to the left, racer on the right.
        // In any other state both get kNoSlide.
        const bool in = state == kScreenTransitioningIn, out = state == kScreenTransitioningOut;
        animate(kCreditsCopDisc, in ? kSlideInFromLeft : out ? kSlideOutToLeft : kNoSlide, 0, d);
        animate(kCreditsRacerDisc, in ? kSlideInFromRight : out ? kSlideOutToRight : kNoSlide, 0, d);
    }
}

void CreditsLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    LayoutLayer::UpdateCurrentScreen(step);
    if (GetCurrentScreenState() != kScreenActive)
        return;
    if (GetCurrentScreen() == kCreditsScreen) {
        // A layout without the text has nothing to wait for.
        if (!m_CreditsText || m_CreditsText->GetScrollMode() == qx::layout::AbstractText::kScrollUpDone)
            Finished();
        // Leaves here whether or not the credits ended, so the disc code below cannot run in the
        // same frame that Finished starts the change to 57.
        return;
    }
    if (GetCurrentScreen() != kCongratulationsScreen)
        return;
    if (m_TapToContinue)
        m_TapToContinue->Update(step);
    // Advanced once a frame and shared by all four turning parts. After 10 s of a 30 s turn the
    // faces stand at a third of a turn, the stars at five thirds and the numbers at one whole
    // turn. Whole-number speeds matter: when the angle completes a turn the faster parts have
    // completed 5 and 3, so starting again from zero shows no jump.
    const float angle = AdvanceDiscAngle(m_DiscAngle, step.GetMilliseconds());
    InternalTurnDisc(kCreditsCopDisc, kCreditsDiscStars, angle * m_DiscStarsSpeed);
    InternalTurnDisc(kCreditsCopDisc, kCreditsDiscFace, angle);
    InternalTurnDisc(kCreditsRacerDisc, kCreditsDiscNumbers, angle * m_DiscNumbersSpeed);
    InternalTurnDisc(kCreditsRacerDisc, kCreditsDiscFace, angle);
}

void CreditsLayoutLayer::InternalTurnDisc(const wchar_t* disc, const wchar_t* turned, float angle)
{
    // The disc name selects which layout is searched, as the face has the same name in both. The
    // lookup is made on each call, so no pointer to an entity or animator is held between frames.
    const boost::shared_ptr<Layout> inner = CreditsDiscLayout(GetCurrentLayout(), disc);
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    if (!inner || !container)
        return;
    if (const boost::shared_ptr<AnimatedEntity> animated = container->GetAnimatedEntity(inner->GetEntity(turned)))
        animated->SetAngle(angle);
}

// The three pointer overrides are empty and do not call the base class, so its pointer handling
// does not run for these screens.
void CreditsLayoutLayer::OnPointerPress(const qx::Event&) {}

void CreditsLayoutLayer::OnPointerMove(const qx::Event&) {}

void CreditsLayoutLayer::OnPointerRelease(const qx::Event&) {}

bool CreditsLayoutLayer::ShouldShowCareerComplete() const
{
    return AskService(m_Services.m_IsCareerCompleteRace);
}

void CreditsLayoutLayer::Finished()
{
    // The screen test keeps 57 from leading to itself: the race's flag may still be set when the
    // player taps there, and the checks below must then decide.
    if (GetCurrentScreen() == kCreditsScreen && ShouldShowCareerComplete()) {
        TransitionToScreen(kCongratulationsScreen);
        return;
    }
    // Comes before the main-menu check, so a waiting car wins even when the credits were opened
    // from the menu.
    if (AskService(m_Services.m_HasNewCarUnlocks)) {
        ReturnToShowroom();
        TransitionAndRemove();
        return;
    }
    if (GetPreviousScreen() == kMainMenuScreen) {
        TransitionToScreen(kMainMenuScreen);
        return;
    }
    // Tested by hand because the call passes a target and an empty boost::function would throw.
    // The layer is removed either way.
    if (m_Services.m_LoadMenus)
        m_Services.m_LoadMenus(kReturnToMainMenu);
    TransitionAndRemove();
}

void CreditsLayoutLayer::ReturnToShowroom()
{
    RunService(m_Services.m_ReturnToShowroom);
}

}  // namespace ui
}  // namespace zarn
