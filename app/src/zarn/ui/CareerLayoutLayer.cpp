/*
 * Fills and drives the two career select screens, 17 with both careers and 18 with the police
 * alone. Each transition in reads the career points and ranks through the services, writes the
 * texts and sets new bar targets; the per-frame updates then ease the bars, pulse the OK glow,
 * turn the discs and move the screen through its transition states. A press on a career records
 * the choice before it asks for the event map, and the screen leaves once its animations have
 * ended. Layouts, services and the factory are looked up at each use and may be absent, in which
 * case that step is skipped.
 */
#include "zarn/ui/CareerLayoutLayer.h"

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/Timestep.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/ui/DiscAngle.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {

using qx::layout::Entity;
using qx::layout::Layout;
using qx::layout::SubLayout;
namespace CareerType = gamedata::CareerType;

const wchar_t* const CareerLayoutLayer::kRankFont = L"FONT_SMALL_ITALIC_WHITE";
const wchar_t* const CareerLayoutLayer::kNarrowRankFont = L"FONT_XSMALL_WHITE";
const wchar_t* const CareerLayoutLayer::kTitleId = L"UI_TITLE_CAREER";
const wchar_t* const CareerLayoutLayer::kTipKey = L"TUTORIAL_CHOOSECAREER_03";
const wchar_t* const CareerLayoutLayer::kCopSound = L"ui/unique/select_career/cop";
const wchar_t* const CareerLayoutLayer::kRacerSound = L"ui/unique/select_career/racer";

namespace {

const wchar_t kBackButton[] = L"UI_BUTTON_BACK";
const wchar_t kOkButton[] = L"UI_BUTTON_OK";
const wchar_t kOk[] = L"BTN_OK";
const wchar_t kGlow[] = L"BTN_WHITE_GLOW";
const wchar_t kCopBar[] = L"BAR_COP";
const wchar_t kRacerBar[] = L"BAR_RACER";
const wchar_t kRacerBarBacking[] = L"BAR_RACER_BG";
const wchar_t kCopRank[] = L"STRING_RANK_COP";
const wchar_t kRacerRank[] = L"STRING_RANK_RACER";
const wchar_t kCopBounty[] = L"STRING_BOUNTY_TO_NEXT_COP";
const wchar_t kRacerBounty[] = L"STRING_BOUNTY_TO_NEXT_RACER";
const wchar_t kBountyTotal[] = L"BOUNTY_TOTAL";
const wchar_t kBountyToNext[] = L"UI_BOUNTY_TO_NEXT";
// Background and text of the police description, listed together so that they slide in as one.
const wchar_t* const kDescription[] = {L"COP_DESCRIPTION_BG", L"COP_DESCRIPTION"};
const wchar_t kInsigniaFolder[] = L"stats_screens/ui_insignia_";
// The entities of a layout that take the interface colour (layout flags).
constexpr int kInterfaceColourFlag = 1;
// The event maps: four police tiers from 8, four racer tiers from 12.
constexpr int32_t kFirstCopMap = 8;
constexpr int32_t kFirstRacerMap = 12;
// Four tiers from each base fill 8 to 11 and 12 to 15, so a valid police tier can't run into the
// racer maps. A change here must keep the two ranges apart.
constexpr int kTiersPerCareer = 4;

// Without a factory the event is dropped, so the set-up code can post without checking first.
void Post(const qx::Event& event)
{
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->PostEvent(event);
}

// The first placeholder of the index replaced by the text; absent, skipped.
void ReplaceFirst(qx::String& text, int index, const qx::String& with)
{
    // A negative position means the text holds no such placeholder, so a translation that leaves
    // one out is shown as it stands.
    const qx::internal::ReplacePosition at = qx::internal::GetReplacePosition(text, index);
    if (at.position >= 0)
        text.replace(static_cast<size_t>(at.position), static_cast<size_t>(at.length), with);
}

}  // namespace

// Rules ------------------------------------------------------------------------

void CareerLayoutLayer::RegisterScreens(LayoutLayerFactory& factory, const Services& services)
{
    // The lambda holds its own copy of the services, so the caller's object may go away after
    // registering; each layer built later gets a copy in turn.
    for (int screen : {kCareerSelectScreen, kCareerSelectCopScreen})
        factory.RegisterLayoutLayerCreator(screen, [services](int screenId) -> boost::shared_ptr<LayoutLayer> {
            return boost::make_shared<CareerLayoutLayer>(screenId, services);
        });
}

int32_t CareerLayoutLayer::GetEventMapScreen(int tierIndex, CareerType::CareerType career)
{
    // Checked before the career, so a racer tier of 4 gives map 8 and not 16. Within range, racer
    // tier 2 gives 14 and police tier 2 gives 10.
    if (tierIndex < 0 || tierIndex >= kTiersPerCareer)
        return kFirstCopMap;
    if (career == CareerType::Racer)
        return kFirstRacerMap + tierIndex;
    return kFirstCopMap + tierIndex;
}

float CareerLayoutLayer::GetBarFill(float points, int32_t currentRequired, int32_t nextRequired)
{
    // Subtracted as integers, as the step between two requirements; in
    // 64 bits, so that no pair of requirements overflows.
    const int64_t step = static_cast<int64_t>(nextRequired) - static_cast<int64_t>(currentRequired);
    // Covers equal requirements, which would divide by zero, requirements in falling order, and
    // points that are NaN or infinite, which the clamp below could not be relied on to turn into a
    // sensible fill.
    if (step <= 0 || !std::isfinite(points))
        return 0.0f;
    // With 1500 points between requirements of 1000 and 3000 the step is 2000 and the fill 500 /
    // 2000 = 0.25. Points below the current requirement clamp to 0, points past the next one to 1.
    const float fill = (points - static_cast<float>(currentRequired)) / static_cast<float>(step);
    return std::max(0.0f, std::min(1.0f, fill));
}

qx::String CareerLayoutLayer::GetRankInsigniaFilename(const qx::String& rankId)
{
    // The length test comes first because the size is unsigned: for an id of one character or
    // none, size minus 2 would wrap round to a huge start position.
    const qx::String suffix = rankId.size() < 3 ? rankId : rankId.substr(rankId.size() - 2);
    const bool cop = rankId.find(L"cop") != qx::String::npos;
    return qx::String(kInsigniaFolder) + (cop ? L"cop_" : L"racer_") + suffix + L".tif";
}

// Construction -----------------------------------------------------------------

CareerLayoutLayer::CareerLayoutLayer(int screenId, const Services& services)
    : LayoutLayer(screenId), m_Services(services), m_DiscAngle(0.0f), m_CopBarFill(0.0f), m_RacerBarFill(0.0f),
      m_OkGlowPulse(0.0f)
{
    // The pulse starts and ends at 0, so UpdateCurrentScreen can play it again from the beginning
    // without a visible jump. It is started here so that the first frame already advances it.
    m_OkGlowPulse.AddKeyframe(0, 0.0f, kLinear);
    m_OkGlowPulse.AddKeyframe(kGlowPulseMilliseconds / 2, 1.0f, kLinear);
    m_OkGlowPulse.AddKeyframe(kGlowPulseMilliseconds, 0.0f, kLinear);
    m_OkGlowPulse.Play();
}

CareerLayoutLayer::~CareerLayoutLayer() = default;

// Services ---------------------------------------------------------------------

gamedata::ProgressionManager* CareerLayoutLayer::InternalProgression() const
{
    // Calling an empty boost::function throws, so each service is tested before its call. The
    // pointer is asked for anew each time and not kept, and callers must handle null.
    return m_Services.m_GetProgression ? m_Services.m_GetProgression() : nullptr;
}

gamedata::GameDescriptionComponent* CareerLayoutLayer::InternalGame() const
{
    return m_Services.m_GetGameDescription ? m_Services.m_GetGameDescription() : nullptr;
}

bool CareerLayoutLayer::InternalIsChoicePending() const
{
    // An unset service counts as no pending choice, which leaves the back button and the screen
    // stack as they normally are.
    return m_Services.m_IsCareerChoicePending && m_Services.m_IsCareerChoicePending();
}

int CareerLayoutLayer::InternalLanguage() const
{
    // The service wins over the options. The factory and its options are each checked, and 1 is
    // the answer when either is absent.
    if (m_Services.m_GetLanguage)
        return m_Services.m_GetLanguage();
    const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    const boost::shared_ptr<gamedata::Options> options = factory ? factory->GetOptions() : nullptr;
    return options ? options->m_Locale.GetValue() : 1;
}

qx::String CareerLayoutLayer::InternalText(const qx::String& id) const
{
    if (m_Services.m_GetText)
        return m_Services.m_GetText(id);
    // With neither the service nor a text manager the result is an empty string, so the callers
    // write blank text and don't fail.
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(id) : qx::String();
}

qx::String CareerLayoutLayer::InternalBounty(int amount) const
{
    return m_Services.m_GetBountyText ? m_Services.m_GetBountyText(amount) : LocaleUtilities::GetBountyString(amount);
}

// Set-up -----------------------------------------------------------------------

void CareerLayoutLayer::InternalRetarget(Interpolator<float>& bar, float fill)
{
    // Compared with the target and not with the value shown: a bar still easing towards the same
    // fill carries on, where a new target would restart its 500 ms. The exact comparison works
    // because equal points and requirements compute the same float.
    if (fill == bar.to)
        return;
    bar.SetTargetValue(fill, kBarMilliseconds, kSmoothstep);
}

// Writes one career's rank title and bounty text and aims its bar; the bar itself is drawn by
// UpdateCurrentScreen. It does nothing unless the layout, the progression and the game description
// are all there, so the texts keep what they held before.
void CareerLayoutLayer::InternalCareerBlock(CareerType::CareerType career, bool setRankTitle)
{
    const bool cop = career == CareerType::Cop;
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    gamedata::ProgressionManager* progression = InternalProgression();
    gamedata::GameDescriptionComponent* game = InternalGame();
    if (!layout || !progression || !game)
        return;
    const float points = static_cast<float>(progression->GetCareerPoints(career));
    // The ranks are looked up with the same float-rounded points that the amount and the bar use
    // below, so the three agree with one another.
    const int32_t whole = static_cast<int32_t>(points);
    const gamedata::GameDescriptionComponent::RankPtr current = game->GetCurrentRank(career, whole);
    const gamedata::GameDescriptionComponent::RankPtr next = game->GetNextRank(career, whole);
    if (setRankTitle && current)
        layout->SetMutableText(cop ? kCopRank : kRacerRank, InternalText(current->m_RankTitle));
    const wchar_t* bountyText = cop ? kCopBounty : kRacerBounty;
    const boost::shared_ptr<SubLayout> bar = layout->GetSubLayout(cop ? kCopBar : kRacerBar);
    Interpolator<float>& fill = cop ? m_CopBarFill : m_RacerBarFill;
    // No next rank means the career is at its top: there is no bounty left to name, so the text is
    // emptied and the bar aims at full.
    if (!next) {
        layout->SetMutableText(bountyText, qx::String());
        if (bar)
            InternalRetarget(fill, 1.0f);
        return;
    }
    qx::String text = InternalText(kBountyToNext);
    // The bounty still missing: with 1500 points and a next rank at 3000 the text names 1500.
    const int amount = static_cast<int>(static_cast<float>(next->m_CareerPointsRequired) - points);
    // Placeholder 0 takes the amount and placeholder 1 the title of the next rank, so a
    // translation may put them in either order.
    ReplaceFirst(text, 0, InternalBounty(amount));
    ReplaceFirst(text, 1, InternalText(next->m_RankTitle));
    layout->SetMutableText(bountyText, text);
    // Before the first rank there is no current one, and the bar then measures from 0: 250 points
    // towards a first rank at 1000 fill a quarter.
    if (bar)
        InternalRetarget(fill, GetBarFill(points, current ? current->m_CareerPointsRequired : 0,
                                          next->m_CareerPointsRequired));
}

void CareerLayoutLayer::InternalRewriteStackForChoice(int screenId)
{
    // The order matters: the stack is emptied first, then the main menu goes in below the screen
    // now shown. Adding them the other way round would record the menu as the later screen.
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance()) {
        factory->ClearScreenStack();
        factory->ChangedToScreen(kMainMenuScreen);
        factory->ChangedToScreen(screenId);
    }
    // Hidden even without a factory, since the button belongs to the layout and not to the stack.
    if (const boost::shared_ptr<Layout> layout = GetCurrentLayout())
        layout->SetEntityVisible(kBackButton, false);
}

void CareerLayoutLayer::InitialiseCareerSelect()
{
    // Both blocks run before InternalFitRankTitles, which measures the titles they write.
    InternalCareerBlock(CareerType::Cop, true);
    InternalCareerBlock(CareerType::Racer, true);
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (InternalIsChoicePending()) {
        InternalRewriteStackForChoice(kCareerSelectScreen);
        Post(TransitionToCareerEvent(0));
        if (m_Services.m_RequestServerMessage)
            m_Services.m_RequestServerMessage(LocaleUtilities::GetLocaleCode(InternalLanguage()));
    } else if (layout) {
        // Shown again explicitly, because an earlier visit with the choice pending may have hidden
        // it on this layout.
        layout->SetEntityVisible(kBackButton, true);
    }
    InternalFitRankTitles();
    // Arriving from any screen but the main menu also posts the career transition event; from the
    // main menu it is posted only for a pending choice.
    const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    if (factory && factory->GetLastScreen() != kMainMenuScreen)
        Post(TransitionToCareerEvent(0));
}

// Picks the font of each rank title by its width, so it must run after the titles are set and
// again whenever they change.
void CareerLayoutLayer::InternalFitRankTitles()
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    const qx::BaseRectangle<float> view = GetFullViewRect();
    const bool japanese = InternalLanguage() == kJapanese;
    for (const wchar_t* name : {kCopRank, kRacerRank}) {
        const boost::shared_ptr<qx::layout::AbstractText> title = layout->GetTextEntity(name);
        if (!title)
            continue;
        const qx::BaseRectangle<float> rect = layout->GetEntityRect(name, view.x, view.y, view.width, view.height);
        // Put back to the normal font before measuring: an earlier visit may have left the narrow
        // one, and the title's own bounding box would then give the narrow width.
        title->SetFontDescriptionId(kRankFont);
        const float room = rect.width - (japanese ? kJapaneseTitleMargin : 0.0f);
        const float width = m_Services.m_MeasureText ? m_Services.m_MeasureText(title->GetString(), kRankFont)
                                                     : title->GetTextBoundingBox().width;
        // A title exactly as wide as its room keeps the normal font. In a box 120 wide, a title of
        // 115 fits in most languages, but in Japanese the room is 120 - 10 = 110 and it turns
        // narrow.
        if (room < width)
            title->SetFontDescriptionId(kNarrowRankFont);
    }
}

void CareerLayoutLayer::InitialiseCopCareerSelect()
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    gamedata::ProgressionManager* progression = InternalProgression();
    // The total needs only the progression, so it is shown even when the game description is
    // absent and the rank block below is skipped.
    if (layout && progression)
        layout->SetMutableText(kBountyTotal,
                               InternalBounty(static_cast<int32_t>(
                                   static_cast<float>(progression->GetCareerPoints(CareerType::Cop)))));
    InternalCareerBlock(CareerType::Cop, true);
    if (InternalIsChoicePending())
        InternalRewriteStackForChoice(kCareerSelectCopScreen);
    else if (layout)
        layout->SetEntityVisible(kBackButton, true);
}

// Transitions ------------------------------------------------------------------

void CareerLayoutLayer::OnTransitionIn()
{
    LayoutLayer::OnTransitionIn();
    const int32_t screen = GetCurrentScreen();
    if (screen == kCareerSelectScreen) {
        UpdateTitle(kTitleId);
        const boost::shared_ptr<Layout> layout = GetCurrentLayout();
        const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
        // White stands in when no factory can give the racer colour.
        const qx::Color racer = factory ? factory->GetRacerUIEntityColour() : qx::Color::WHITE;
        if (layout) {
            // The recolouring goes to the screen's own copies, never to the
            // shared layouts.
            for (const wchar_t* name : {kRacerBar, kRacerBarBacking}) {
                const boost::shared_ptr<SubLayout> sub = layout->GetSubLayout(name);
                if (!sub || !sub->referencedLayout())
                    continue;
                sub->CloneReferencedLayout();
                // Looked up again because the clone has taken the place of the layout checked
                // above.
                if (sub->referencedLayout())
                    sub->referencedLayout()->SetColoredEntityColors(racer, kInterfaceColourFlag);
            }
            // These two texts lie directly in the screen's layout and not in a sub-layout, so they
            // are coloured one by one, without a clone.
            for (const wchar_t* name : {kRacerRank, kRacerBounty})
                if (const boost::shared_ptr<qx::layout::AbstractColoredEntity> text = layout->GetColoredEntity(name))
                    text->SetColor(racer);
        }
        InitialiseCareerSelect();
    } else if (screen == kCareerSelectCopScreen) {
        UpdateTitle(kTitleId);
        InitialiseCopCareerSelect();
    }
}

void CareerLayoutLayer::OnFinishedTransitionIn()
{
    // Raised only once the screen has finished coming in, and only on 17; the police screen raises
    // no tip.
    if (GetCurrentScreen() == kCareerSelectScreen && m_Services.m_RaiseTip)
        m_Services.m_RaiseTip(kTipKey);
}

void CareerLayoutLayer::OnTransitionOut()
{
    LayoutLayer::OnTransitionOut();
}

void CareerLayoutLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    LayoutLayer::OnDraw(graphics);
}

bool CareerLayoutLayer::OnLayoutEvent(const qx::Event&)
{
    return false;
}

// Handlers ---------------------------------------------------------------------

void CareerLayoutLayer::InternalChooseCareer(CareerType::CareerType career)
{
    // Without a progression the tier stays 0, so the choice still opens the career's first map, 8
    // or 12.
    int tierIndex = 0;
    if (gamedata::ProgressionManager* progression = InternalProgression()) {
        progression->SetSelectedCareer(career);
        // Each career has its own selected tier, so the id is asked for by career and then turned
        // into the index that GetEventMapScreen expects.
        tierIndex = progression->GetTierIndexInCareer(progression->GetSelectedTierID(career));
    }
    // Cleared after the career is recorded and before the screen is left, so the next screen no
    // longer finds a choice pending.
    if (m_Services.m_ClearCareerChoicePending)
        m_Services.m_ClearCareerChoicePending();
    TransitionToScreen(GetEventMapScreen(tierIndex, career));
}

bool CareerLayoutLayer::OnCopCareerPressed()
{
    InternalChooseCareer(CareerType::Cop);
    return true;
}

bool CareerLayoutLayer::OnRacerCareerPressed()
{
    InternalChooseCareer(CareerType::Racer);
    return true;
}

bool CareerLayoutLayer::OnBackPressed()
{
    TransitionToScreen(GetPreviousScreen());
    return true;
}

bool CareerLayoutLayer::OnStatsPressed()
{
    TransitionToScreen(kCopCareerStatsScreen);
    return true;
}

bool CareerLayoutLayer::OnEventSelectPressed()
{
    return true;
}

bool CareerLayoutLayer::OnCarSelectPressed()
{
    return true;
}

// Per frame --------------------------------------------------------------------

void CareerLayoutLayer::InternalSlideDescriptionIn()
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    if (!layout || !container)
        return;
    for (const wchar_t* name : kDescription) {
        const boost::shared_ptr<Entity> entity = layout->GetEntity(name);
        // Registered by CreateAnimations; a layout without them slides
        // nothing.
        const boost::shared_ptr<AnimatedEntity> animated =
            entity ? container->GetAnimatedEntity(entity) : boost::shared_ptr<AnimatedEntity>();
        if (!animated)
            continue;
        // The target is set before AnimateEntity starts the custom slide. Both parts get the same
        // target, curve and zero delay, so the text stays on its background.
        animated->SetTargetPosition(1.0f, 0.0f, 0.0f, 0.0f, kSmoothstep);
        AnimateEntity(entity, kCustomSlide, 0, 0.0f, 0.0f);
    }
}

void CareerLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    // Runs in every screen state, so the glow keeps pulsing during transitions too. A finished
    // track is played again at once, which makes the single pulse a loop.
    m_OkGlowPulse.OnUpdate(step);
    if (m_OkGlowPulse.IsFinished())
        m_OkGlowPulse.Play();
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    // The glow lies two sub-layouts deep: UI_BUTTON_OK, then BTN_OK, then BTN_WHITE_GLOW. Each
    // step passes null on, so a screen without an OK button simply skips the glow.
    const boost::shared_ptr<SubLayout> ok = layout ? layout->GetSubLayout(kOkButton) : boost::shared_ptr<SubLayout>();
    const boost::shared_ptr<Layout> okLayout = ok ? ok->referencedLayout() : boost::shared_ptr<Layout>();
    const boost::shared_ptr<SubLayout> button = okLayout ? okLayout->GetSubLayout(kOk) : boost::shared_ptr<SubLayout>();
    if (const boost::shared_ptr<Layout> face = button ? button->referencedLayout() : boost::shared_ptr<Layout>()) {
        if (const boost::shared_ptr<qx::layout::AbstractColoredEntity> glow = face->GetColoredEntity(kGlow)) {
            // Held to 0..1 because converting a float outside a byte's range is undefined. Halfway
            // up, 0.5 gives an alpha of 127.
            const float pulse = std::max(0.0f, std::min(1.0f, m_OkGlowPulse.GetValue()));
            unsigned char alpha = 0, red = 0, green = 0, blue = 0;
            // Read first so that only the alpha changes and the glow keeps its own red, green and
            // blue.
            glow->color.GetARGB(alpha, red, green, blue);
            glow->visible = true;
            glow->SetColor(qx::Color(red, green, blue, static_cast<uint8_t>(pulse * 255.0f)));
        }
    }

    // The state moves on only when the entity animations have ended: coming in becomes active, and
    // going out ends in ScreenTransition. The state is read once, so a screen that turns active
    // here does its active work from the next frame.
    const int32_t state = GetCurrentScreenState();
    if (state == kScreenTransitioningIn) {
        if (!IsTransitioning())
            TransitionToScreenState(kScreenActive);
    } else if (state == kScreenActive) {
        if (InternalIsChoicePending() && !m_CopDescriptionShown && GetCurrentScreen() == kCareerSelectCopScreen) {
            // Set before the slide starts, so later frames don't start it afresh; it is set even
            // if the layout has nothing to slide.
            m_CopDescriptionShown = true;
            InternalSlideDescriptionIn();
        }
    } else if (state == kScreenTransitioningOut) {
        const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
        // Leaving also waits for the menu camera; without a factory only the screen's own
        // animations count.
        if (!(factory && factory->IsUICameraAnimating()) && !IsTransitioning())
            ScreenTransition();
    }

    // The bars are advanced by hand: a negative step counts as 0, and the elapsed time stops at
    // the duration, so 490 ms plus a 16 ms frame gives 500 and not 506. Both advance on either
    // screen, whether or not their bars are in the layout.
    const int dt = std::max(0, static_cast<int>(step.GetMilliseconds()));
    for (Interpolator<float>* bar : {&m_CopBarFill, &m_RacerBarFill})
        bar->elapsed = std::min(bar->duration, bar->elapsed + dt);
    const int32_t screen = GetCurrentScreen();
    const boost::shared_ptr<Layout> shown = GetCurrentLayout();
    // The eased values reach the layout here each frame; InternalCareerBlock only sets where they
    // are heading.
    if (shown && (screen == kCareerSelectScreen || screen == kCareerSelectCopScreen)) {
        if (const boost::shared_ptr<SubLayout> bar = shown->GetSubLayout(kCopBar))
            UpdateSubLayoutBar(bar, m_CopBarFill.GetValue());
        if (const boost::shared_ptr<SubLayout> bar = shown->GetSubLayout(kRacerBar))
            UpdateSubLayoutBar(bar, m_RacerBarFill.GetValue());
    }
}

void CareerLayoutLayer::InternalTurn(const wchar_t* disc, const wchar_t* part, float angle)
{
    // A layout without this disc or part is skipped without a word, so OnLayoutUpdate can name the
    // parts of both discs on either screen.
    const boost::shared_ptr<Layout> layout = GetLayout(GetCurrentScreen());
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    const boost::shared_ptr<SubLayout> sub = layout ? layout->GetSubLayout(disc) : boost::shared_ptr<SubLayout>();
    if (!sub || !sub->referencedLayout() || !container)
        return;
    // The part of this disc's own layout: both discs hold a "DISC_BG".
    const boost::shared_ptr<Entity> entity = sub->referencedLayout()->GetEntity(part);
    if (const boost::shared_ptr<AnimatedEntity> animated =
            entity ? container->GetAnimatedEntity(entity) : boost::shared_ptr<AnimatedEntity>())
        animated->SetAngle(angle);
}

bool CareerLayoutLayer::OnLayoutUpdate(const qx::Timestep& step)
{
    // One angle drives all four parts, so they can't drift apart. The speeds are whole numbers, so
    // one full turn of the backing is exactly five of the stars and three of the numbers, and
    // starting over from 0 shows no jump; a fractional speed would break this.
    const float angle = AdvanceDiscAngle(m_DiscAngle, static_cast<int32_t>(step.GetMilliseconds()));
    InternalTurn(L"DISC_COP", L"DISC_STARS", angle * m_DiscStarsSpeed);
    InternalTurn(L"DISC_COP", L"DISC_BG", angle);
    InternalTurn(L"DISC_RACER", L"DISC_NUMBERS", angle * m_DiscNumbersSpeed);
    InternalTurn(L"DISC_RACER", L"DISC_BG", angle);
    return false;
}

}  // namespace ui
}  // namespace zarn
