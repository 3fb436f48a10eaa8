/*
 * Runs the career statistics, achievements and race results screens as one layer, with paging,
 * rank badges, a progress bar and timed effects. The constructor picks the career and the rank
 * held before the race's points; OnTransitionIn then picks the career again on the stats pages and
 * fills the page shown. UpdateCurrentScreen does the work of each frame: it draws the bars,
 * advances the blinks, plays due sounds and lets a screen change go ahead. The two rank ids are
 * shared state: InternalSetRankIds must have run for the right career before the badges and the
 * bar are filled. Game data comes through m_Services, whose members may be unset.
 */
#include "zarn/ui/CareerStatsLayoutLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>

#include "qx/Event.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractImageEntity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "qx/pelio/PELIO.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/ProgressionType.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/UnlockInfo.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

using qx::layout::AbstractImageEntity;
using qx::layout::Entity;
using qx::layout::Layout;
using qx::layout::SubLayout;
using LayoutPtr = boost::shared_ptr<Layout>;

namespace {

// Length of one bar movement started by InternalMoveTo.
constexpr int kBarMoveMilliseconds = 500;

// Points as a whole number, truncated; a value that is not a number counts
// as 0 and one beyond the range of int stops at its end.
int32_t WholePoints(float points)
{
    // Infinities end here too and count as 0. The checks must precede the cast, since converting a
    // float outside the range of int is undefined.
    if (!std::isfinite(points))
        return 0;
    // 2147483520 is the largest float below 2^31, as floats are 128 apart there. Anything smaller
    // fits an int32_t.
    if (points >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    // This bound is exactly -2^31, which a float can hold, so no margin is needed.
    if (points <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(points);
}

CareerStatsLayoutLayer::ServicesProvider& Provider()
{
    // A local static is built on first use, so it exists whether SetServicesProvider or
    // GetProvidedServices is called first.
    static CareerStatsLayoutLayer::ServicesProvider provider;
    return provider;
}

}  // namespace

// Kept as the next rank's id when GetNextRank finds none. InitialiseCareerStats takes a failed
// lookup of the next id to mean the last rank.
const wchar_t* const CareerStatsLayoutLayer::kMaxRank = L"MAXRANK";

void PostStatsEvent(const qx::String& name)
{
    // The default route for the event; the constructor hands the same five values to logAnalytics
    // instead when that service is set.
    qx::pelio::PELIO::GetPELIO().LogOrvoServer(CareerStatsLayoutLayer::kStatsEventCode,
                                               CareerStatsLayoutLayer::kStatsEventKey, L"Main Menu",
                                               CareerStatsLayoutLayer::kStatsEventKey, name);
}

void CareerStatsLayoutLayer::SetServicesProvider(const ServicesProvider& provider)
{
    Provider() = provider;
}

CareerStatsLayoutLayer::Services CareerStatsLayoutLayer::GetProvidedServices()
{
    // Without a provider the layer gets default Services, which is why the members are tested
    // before they are used.
    return Provider() ? Provider()() : Services();
}

void CareerStatsLayoutLayer::Register(LayoutLayerFactory& factory)
{
    // One creator serves all the screens. It captures nothing and builds a new layer for the id it
    // is called with.
    for (int screen : {kCopCareerStatsScreen, kCopAchievementsScreen, kRacerCareerStatsScreen,
                       kRacerAchievementsScreen, kCareerResultsScreen, kResultsAchievementsScreen})
        factory.RegisterLayoutLayerCreator(screen, [](int screenId) -> boost::shared_ptr<LayoutLayer> {
            return boost::make_shared<CareerStatsLayoutLayer>(screenId);
        });
}

CareerStatsLayoutLayer::CareerStatsLayoutLayer(int screenId) : CareerStatsLayoutLayer(screenId, GetProvidedServices())
{
}

// m_Self is a shared cell holding this layer's address. Button handlers keep weak references to it
// and the destructor clears it, so a late press cannot reach a destroyed layer.
CareerStatsLayoutLayer::CareerStatsLayoutLayer(int screenId, const Services& services)
    : LayoutLayer(screenId),
      m_NewAchievementBlink(0.0f),
      m_BarFill(0.0f),
      m_BarGainFill(0.0f),
      m_CareerType(gamedata::CareerType::Cop),
      m_RankFlash(1.0f),
      m_Services(services),
      m_Self(boost::make_shared<CareerStatsLayoutLayer*>(this))
{
    // The value goes from 1 to 0 and back in 1000 ms. Ending where it began lets
    // UpdateCurrentScreen replay it without a jump.
    m_NewAchievementBlink.AddKeyframe(0, 1.0f, kLinear);
    m_NewAchievementBlink.AddKeyframe(500, 0.0f, kLinear);
    m_NewAchievementBlink.AddKeyframe(1000, 1.0f, kLinear);
    m_NewAchievementBlink.Play();
    m_RankFlash.AddKeyframe(0, 1.0f, kLinear);
    m_RankFlash.AddKeyframe(125, 0.0f, kLinear);
    m_RankFlash.AddKeyframe(250, 1.0f, kLinear);

    // Order matters: the selected career is the default, and a multiplayer session overrides it
    // below.
    if (m_Services.progression)
        m_CareerType = m_Services.progression->GetSelectedCareer();
    // In multiplayer the player counts as a racer unless multiplayerIsCop is set and returns true.
    if (m_Services.hasMultiplayer && m_Services.hasMultiplayer())
        m_CareerType = m_Services.multiplayerIsCop && m_Services.multiplayerIsCop() ? gamedata::CareerType::Cop
                                                                                     : gamedata::CareerType::Racer;
    // A layer opened on the career results screen posts no event.
    if (screenId != kCareerResultsScreen) {
        const qx::String name = m_CareerType == gamedata::CareerType::Cop ? L"Cop Stats" : L"Racer Stats";
        if (m_Services.logAnalytics)
            m_Services.logAnalytics(kStatsEventCode, kStatsEventKey, L"Main Menu", kStatsEventKey, name);
        else
            PostStatsEvent(name);
    }
    if (m_Services.progression) {
        gamedata::ProgressionManager::UnlockList unlocks;
        m_Services.progression->GetNewUnlocks(unlocks, gamedata::ProgressionType::Ranks);
        // Kept in the layer so that SortUnlockVector can put the ranks in order below.
        m_NewRankUnlocks.assign(unlocks.begin(), unlocks.end());
    }
    const float points = InternalCareerPoints();
    float earned = 0.0f;
    // A false return means there is no race result, so whatever the callback wrote into earned is
    // dropped.
    if (screenId == kCareerResultsScreen && m_Services.racePoints && !m_Services.racePoints(earned))
        earned = 0.0f;
    // An infinite or undefined value would spoil the subtraction below and with it the choice of
    // rank.
    if (!std::isfinite(earned)) {
        QX_LOG(g_UIWarn) << "career stats: the race's points are not a number; counted as 0\n";
        earned = 0.0f;
    }
    SortUnlockVector();
    // The ids describe the rank before the race. With 5200 points of which 700 were just earned,
    // they are looked up for 4500. On other screens earned is 0 and the full total is used.
    InternalSetRankIds(WholePoints(points - earned));
}

CareerStatsLayoutLayer::~CareerStatsLayoutLayer()
{
    *m_Self = nullptr;
    // The layer stops the sound it still holds, so it does not play on after the layer is gone.
    if (m_BountySound)
        m_BountySound->Stop();
}

// Screens -------------------------------------------------------------------

bool CareerStatsLayoutLayer::IsStatsScreen(int screenId)
{
    // Relies on the ids of the stats pages being consecutive, from the cop statistics to the racer
    // achievements. The paging methods, which add or subtract 1, need the same.
    return screenId >= kCopCareerStatsScreen && screenId <= kRacerAchievementsScreen;
}

bool CareerStatsLayoutLayer::IsResultsScreen(int screenId)
{
    return screenId == kCareerResultsScreen || screenId == kResultsAchievementsScreen;
}

bool CareerStatsLayoutLayer::IsAchievementsScreen(int screenId)
{
    return screenId == kCopAchievementsScreen || screenId == kRacerAchievementsScreen ||
           screenId == kResultsAchievementsScreen;
}

int CareerStatsLayoutLayer::NextStatsScreen(int screenId)
{
    // Any other screen is returned unchanged; among the stats pages the last one wraps round to
    // the first.
    if (!IsStatsScreen(screenId))
        return screenId;
    return screenId == kRacerAchievementsScreen ? kCopCareerStatsScreen : screenId + 1;
}

int CareerStatsLayoutLayer::PreviousStatsScreen(int screenId)
{
    // The mirror of NextStatsScreen: stepping back from the first page leads to the last.
    if (!IsStatsScreen(screenId))
        return screenId;
    return screenId == kCopCareerStatsScreen ? kRacerAchievementsScreen : screenId - 1;
}

// Layer slots ---------------------------------------------------------------

void CareerStatsLayoutLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    LayoutLayer::OnDraw(graphics);
}

void CareerStatsLayoutLayer::OnConstruction()
{
    // The layer holds its own list because OnAchievementPressed removes entries from it as they
    // are looked at.
    if (m_Services.raceAchievements)
        m_RaceAchievements = m_Services.raceAchievements();
    InternalMeasureGrid();
    LayoutLayer::OnConstruction();
    // Recorded once here, so paging among the stats screens does not change where OnBackPressed
    // leads.
    m_BackScreen = GetPreviousScreen();
}

bool CareerStatsLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    // Swipes turn pages on the stats screens only; the results screens ignore them.
    if (!IsStatsScreen(GetCurrentScreen()))
        return false;
    if (event.GetEventId() == kSwipeLeftEvent)
        OnNextScreenPressed();
    else if (event.GetEventId() == kSwipeRightEvent)
        OnPrevScreenPressed();
    // False is returned even after a swipe has turned the page.
    return false;
}

void CareerStatsLayoutLayer::ReturnFromDialog()
{
    InternalResultsReturnFromDialog();
    LayoutLayer::ReturnFromDialog();
}

void CareerStatsLayoutLayer::OnTransitionIn()
{
    // The selection is made afresh on each entry and has to be ready before
    // InitialiseAchievements, which opens its details.
    m_SelectedAchievement = ChooseSelectedAchievement();
    LayoutLayer::OnTransitionIn();
    const int screen = GetCurrentScreen();
    // Results screens leave here, before the career is taken from the page id.
    if (IsResultsScreen(screen)) {
        InternalTransitionInResults();
        return;
    }
    if (!IsStatsScreen(screen))
        return;
    // On the stats pages the page decides the career, replacing the constructor's choice. The
    // comparison works because the cop pages have the lower ids.
    m_CareerType = screen <= kCopAchievementsScreen ? gamedata::CareerType::Cop : gamedata::CareerType::Racer;
    UpdateTitle(L"UI_STATS");
    if (IsAchievementsScreen(screen)) {
        InitialiseAchievements();
    } else {
        // Needs the career set above, and must come before InitialiseCareerStats, which reads the
        // rank ids.
        UpdateRankID();
        InitialiseCareerStats(false);
    }
}

void CareerStatsLayoutLayer::OnFinishedTransitionIn()
{
    LayoutLayer::OnFinishedTransitionIn();
    if (GetCurrentScreen() == kResultsAchievementsScreen)
        InternalResultsFinishedTransitionIn();
}

void CareerStatsLayoutLayer::OnTransitionOut()
{
    LayoutLayer::OnTransitionOut();
}

void CareerStatsLayoutLayer::InternalAddButton(const LayoutPtr& layout, const qx::String& name,
                                               bool (CareerStatsLayoutLayer::*handler)(), const qx::String& sound)
{
    // A layout without the named entity simply gets no button, so callers need not check first.
    if (!layout || !layout->GetEntity(name))
        return;
    // The handler is a member pointer called through the shared cell. If the layer is gone, the
    // press returns false and nothing runs.
    const boost::weak_ptr<CareerStatsLayoutLayer*> self = m_Self;
    AddButton(new LayoutButton(
        layout, name,
        [self, handler] {
            const boost::shared_ptr<CareerStatsLayoutLayer*> layer = self.lock();
            return layer && *layer && ((*layer)->*handler)();
        },
        sound, true));
}

void CareerStatsLayoutLayer::InternalBindStatsButtons(int screenId)
{
    if (!ContainsScreen(screenId))
        return;
    const LayoutPtr layout = GetLayout(screenId);
    if (!layout)
        return;
    // The back button lies in a nested layout, which has to be cloned before the button is bound
    // to it.
    if (const boost::shared_ptr<SubLayout> back = layout->GetSubLayout(L"UI_BUTTON_BACK")) {
        back->CloneReferencedLayout();
        InternalAddButton(back->referencedLayout(), L"BTN_BACK", &CareerStatsLayoutLayer::OnBackPressed,
                          sound::SoundLoader::GetUISoundBack());
    }
    InternalAddButton(layout, L"HLP_LEFT", &CareerStatsLayoutLayer::OnPrevScreenPressed,
                      sound::SoundLoader::GetUISoundNavigate());
    InternalAddButton(layout, L"HLP_RIGHT", &CareerStatsLayoutLayer::OnNextScreenPressed,
                      sound::SoundLoader::GetUISoundNavigate());
    if (screenId == kCopAchievementsScreen)
        AddAchievementButtons(screenId);
}

void CareerStatsLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    // Screens this layer does not hold are passed over: InternalBindStatsButtons tests for itself,
    // while the results screens are tested here.
    InternalBindStatsButtons(kCopCareerStatsScreen);
    if (ContainsScreen(kCareerResultsScreen))
        InternalBindResultsButtons(kCareerResultsScreen);
    InternalBindStatsButtons(kCopAchievementsScreen);
    if (ContainsScreen(kResultsAchievementsScreen)) {
        InternalBindResultsButtons(kResultsAchievementsScreen);
        AddAchievementButtons(kResultsAchievementsScreen);
    }
}

void CareerStatsLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    const int32_t state = GetCurrentScreenState();
    const int screen = GetCurrentScreen();
    const int dt = step.GetMilliseconds();
    const LayoutPtr layout = GetCurrentLayout();
    // The bars.
    if (layout && (screen == kCopCareerStatsScreen || screen == kRacerCareerStatsScreen ||
                   screen == kCareerResultsScreen))
        if (const boost::shared_ptr<SubLayout> bar = layout->GetSubLayout(L"BAR_COP")) {
            // Drawing comes before InternalAdvanceBar further down, so the bars show the value
            // reached in the previous frame. BAR_COP serves both careers.
            UpdateSubLayoutBar(bar, m_BarFill.GetValue());
            if (const boost::shared_ptr<SubLayout> flash = layout->GetSubLayout(L"BAR_COP_FLASH")) {
                UpdateSubLayoutBar(flash, m_BarGainFill.GetValue());
                // The flash bar has its own fill, while its opacity follows the rank flash.
                if (flash->referencedLayout())
                    flash->referencedLayout()->SetAlphaFactor(m_RankFlash.GetValue());
            }
        }
    // The one-second blink.
    m_NewAchievementBlink.OnUpdate(step);
    // The blink does not repeat by itself, so it is rewound and started again each time it ends.
    if (m_NewAchievementBlink.IsFinished()) {
        m_NewAchievementBlink.Reset();
        m_NewAchievementBlink.Play();
    }
    // The stamps due.
    m_StampClock += static_cast<float>(dt) * 0.001f;
    for (auto time = m_StampTimes.begin(); time != m_StampTimes.end();) {
        if (*time <= m_StampClock) {
            InternalPlay(L"ui/unique/achieved");
            // erase returns the entry after the removed one, so the loop must not step on as well.
            // After a long frame several stamps may sound together.
            time = m_StampTimes.erase(time);
        } else {
            ++time;
        }
    }
    // The OK button's glow.
    if (const LayoutPtr ok = InternalSubLayout(InternalSubLayout(layout, L"UI_BUTTON_OK"), L"BTN_OK"))
        if (const boost::shared_ptr<qx::layout::AbstractColoredEntity> glow = ok->GetColoredEntity(L"BTN_WHITE_GLOW")) {
            glow->visible = true;
            // The glow uses the same interpolator as the new achievements, which keeps them in
            // step.
            glow->SetAlpha(static_cast<uint8_t>(m_NewAchievementBlink.GetValue() * 255.0f));
        }
    m_RankFlash.OnUpdate(step);

    switch (state) {
    case kScreenTransitioningIn:
        if (!IsTransitioning())
            TransitionToScreenState(kScreenActive);
        break;
    case kScreenActive:
        // The bars move only while the screen is active, so a movement set up during the
        // transition starts once the page has settled.
        InternalAdvanceBar(m_BarFill, dt);
        InternalAdvanceBar(m_BarGainFill, dt);
        if (screen == kCareerResultsScreen) {
            InternalUpdateResults(static_cast<float>(dt));
        } else if (IsAchievementsScreen(screen)) {
            // The selection frame fades with the shared blink as well.
            if (const LayoutPtr frame = InternalSubLayout(InternalSubLayout(layout, L"PAGES"), L"BTN_SELECTED"))
                frame->SetAlphaFactor(m_NewAchievementBlink.GetValue());
            UpdateNewAchievements();
        }
        break;
    case kScreenTransitioningOut: {
        LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
        // While the UI camera is still moving, the change of screen waits for a later frame.
        if (factory && factory->IsUICameraAnimating())
            break;
        // A running rank animation also holds back the change of screen, until its state returns
        // to 0.
        if (!IsTransitioning() && m_RankAnimState == 0)
            ScreenTransition();
        break;
    }
    default:
        break;
    }
}

void CareerStatsLayoutLayer::OnPointerPress(const qx::Event&) {}

void CareerStatsLayoutLayer::OnPointerMove(const qx::Event&) {}

void CareerStatsLayoutLayer::OnPointerRelease(const qx::Event& event)
{
    // Releases matter only while the rank animation runs on the career results screen; at other
    // times they are ignored here.
    if (GetCurrentScreen() == kCareerResultsScreen && m_RankAnimState != 0)
        InternalResultsPointerRelease(event);
}

void CareerStatsLayoutLayer::OnRemovedTransition()
{
    LayoutLayer::OnRemovedTransition();
    if (m_RestartOnRemoval)
        InternalResultsRemoved();
}

// Paging --------------------------------------------------------------------

bool CareerStatsLayoutLayer::OnNextScreenPressed()
{
    // Set before TransitionToScreen, so the direction is already in place when the change begins.
    m_PageDirection = kPageNext;
    TransitionToScreen(NextStatsScreen(GetCurrentScreen()));
    return true;
}

bool CareerStatsLayoutLayer::OnPrevScreenPressed()
{
    m_PageDirection = kPagePrevious;
    TransitionToScreen(PreviousStatsScreen(GetCurrentScreen()));
    return true;
}

bool CareerStatsLayoutLayer::OnBackPressed()
{
    TransitionToScreen(m_BackScreen);
    return true;
}

// Ranks ---------------------------------------------------------------------

float CareerStatsLayoutLayer::InternalCareerPoints() const
{
    return m_Services.progression ? static_cast<float>(m_Services.progression->GetCareerPoints(m_CareerType)) : 0.0f;
}

void CareerStatsLayoutLayer::InternalSetRankIds(int32_t points)
{
    // Both ids are reset first, so a failed lookup cannot leave a rank from another career or
    // total. The outcome is then an empty current id and MAXRANK as the next one.
    m_CurrentRankId.clear();
    m_NextRankId = kMaxRank;
    if (!m_Services.game)
        return;
    if (const gamedata::GameDescriptionComponent::RankPtr& current = m_Services.game->GetCurrentRank(m_CareerType, points))
        m_CurrentRankId = current->m_RankID;
    if (const gamedata::GameDescriptionComponent::RankPtr next = m_Services.game->GetNextRank(m_CareerType, points))
        m_NextRankId = next->m_RankID;
}

void CareerStatsLayoutLayer::UpdateRankID()
{
    // Uses the whole total, unlike the constructor, which leaves out the points of the race.
    InternalSetRankIds(WholePoints(InternalCareerPoints()));
}

void CareerStatsLayoutLayer::SortUnlockVector()
{
    const size_t n = m_NewRankUnlocks.size();
    // Without progression there is no rank index to compare, so the order stays as received.
    if (n < 2 || !m_Services.progression)
        return;
    // Each pass carries the lowest remaining rank down to place i: indices 5, 2, 4 become 2, 5, 4
    // and then 2, 4, 5. Only a strictly greater index is swapped, so equal ones keep their order.
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t k = n - 1; k > i; --k)
            if (m_Services.progression->GetRankIndex(m_NewRankUnlocks[k - 1]->GetID()) >
                m_Services.progression->GetRankIndex(m_NewRankUnlocks[k]->GetID()))
                std::swap(m_NewRankUnlocks[k - 1], m_NewRankUnlocks[k]);
}


// With animate set, the page starts from the standing before the race and shows the gain; without
// it, the current standing is shown. The rank ids must already be set.
void CareerStatsLayoutLayer::InitialiseCareerStats(bool animate)
{
    const LayoutPtr layout = GetCurrentLayout();
    const float points = InternalCareerPoints();
    float earned = 0.0f;
    if (!animate) {
        AnimateButtonOKOn();
    } else if (m_Services.racePoints && m_Services.racePoints(earned) && std::isfinite(earned)) {
        if (layout)
            layout->SetMutableText(L"BOUNTY_EARNED", InternalCaptioned(L"UI_BOUNTY_EARNED", WholePoints(earned)));
        // The figures the page counts up, for a run's log to add up.
        QX_LOG(qx::log::info) << "career results: bounty earned " << WholePoints(earned) << ", career total "
                              << WholePoints(points) << "\n";
    } else {
        // With no usable race result the gain is 0, so the bar starts where it ends. A value that
        // is not finite is discarded here too.
        earned = 0.0f;
    }
    const float before = points - earned;
    UpdateRankBadges();
    if (layout)
        layout->SetMutableText(L"CURRENT", LocaleUtilities::GetBountyString(WholePoints(before)));

    gamedata::GameDescriptionComponent::RankPtr current, next;
    if (m_Services.game) {
        current = m_Services.game->GetRankDescription(m_CurrentRankId);
        next = m_Services.game->GetRankDescription(m_NextRankId);
    }
    // With no current rank the bar is measured from 0 points.
    const float c = current ? static_cast<float>(current->m_CareerPointsRequired) : 0.0f;
    // A full bar is the default and stays the end value at the last rank. With its requirement at
    // 10000, 11500 points before and 12000 now, the start becomes 1500 / 2000 = 0.75.
    float after = 1.0f, start = 1.0f;
    if (next) {
        const float n = static_cast<float>(next->m_CareerPointsRequired);
        // For 5200 points between ranks at 4000 and 6000 this gives 1200 / 2000 = 0.6. With 4500
        // before the race, the start is 500 / 2000 = 0.25.
        after = BarFraction(points, c, n);
        start = BarFraction(before, c, n);
    } else {
        // At the last rank the bar spans from its requirement to the total.
        start = BarFraction(before, c, points);
    }

    if (animate) {
        // The main bar rests at the old standing while the flash bar moves to the new one, so the
        // difference shows as the gain.
        InternalSetAt(m_BarFill, start);
        // A bar already heading for this value is left alone, since InternalMoveTo would restart
        // its movement.
        if (m_BarGainFill.to != after)
            InternalMoveTo(m_BarGainFill, after);
        if (layout) {
            layout->SetEntityVisible(L"BAR_COP_FLASH", true);
            if (const LayoutPtr pages = InternalSubLayout(layout, L"PAGES"))
                if (const boost::shared_ptr<SubLayout> flash = pages->GetSubLayout(L"BAR_COP_FLASH")) {
                    flash->CloneReferencedLayout();
                    if (flash->referencedLayout())
                        flash->referencedLayout()->SetColoredEntityColors(qx::Color::WHITE, 1);
                }
        }
        // Any state but 0 keeps UpdateCurrentScreen from leaving the screen and lets pointer
        // releases through to the results code.
        m_RankAnimState = 1;
    } else {
        // The results screen shows the final fill at once; on a stats page the bar grows from
        // empty.
        if (GetCurrentScreen() == kCareerResultsScreen) {
            InternalSetAt(m_BarFill, after);
        } else {
            InternalSetAt(m_BarFill, 0.0f);
            if (after != 0.0f)
                InternalMoveTo(m_BarFill, after);
        }
        if (layout) {
            layout->SetMutableText(L"BOUNTY_TOTAL", InternalCaptioned(L"UI_BOUNTY_TOTAL", WholePoints(points)));
            layout->SetEntityVisible(L"BAR_COP_FLASH", false);
        }
    }
    if (layout) {
        // UpdateRankBadges puts the badges of both careers into the INSIGNIA_RACER entities, so
        // the cop pair stays hidden.
        layout->SetEntityVisible(L"INSIGNIA_COP_CURRENT", false);
        layout->SetEntityVisible(L"INSIGNIA_COP_NEXT", false);
    }
}

float CareerStatsLayoutLayer::BarFraction(float points, float from, float to)
{
    if (!std::isfinite(points) || !std::isfinite(from) || !std::isfinite(to))
        return 0.0f;
    // Equal bounds are caught here, before they could become a division by zero. Points above the
    // upper bound give a full bar.
    if (from == to || points > to)
        return 1.0f;
    const float span = to - from;
    // A next rank below the current one is broken data: an empty bar.
    if (span <= 0.0f)
        return 0.0f;
    // Points below the lower bound are raised to it and give 0.
    const float fraction = (std::max(points, from) - from) / span;
    // Very large finite bounds can still overflow in the subtraction, so the result is tested
    // again before it is limited to 0 to 1.
    return std::isfinite(fraction) ? std::min(1.0f, std::max(0.0f, fraction)) : 0.0f;
}

void CareerStatsLayoutLayer::UpdateRankBadges()
{
    const LayoutPtr layout = GetCurrentLayout();
    if (!layout || !m_Services.game)
        return;
    // If the current rank is not found, its name and badge keep what they showed before.
    if (const gamedata::GameDescriptionComponent::RankPtr current = m_Services.game->GetRankDescription(m_CurrentRankId)) {
        layout->SetMutableText(L"NAME_CURRENT", InternalString(current->m_RankTitle));
        if (const boost::shared_ptr<AbstractImageEntity> insignia =
                layout->GetEntityRef<AbstractImageEntity>(L"INSIGNIA_RACER_CURRENT")) {
            insignia->imageName = GetRankIconTextureFilename(m_CurrentRankId);
            insignia->SetColor(qx::Color::WHITE);
        }
    }
    const gamedata::GameDescriptionComponent::RankPtr next = m_Services.game->GetRankDescription(m_NextRankId);
    if (next) {
        layout->SetMutableText(L"NAME_NEXT", InternalString(next->m_RankTitle));
        layout->SetMutableText(L"NEXT", LocaleUtilities::GetBountyString(next->m_CareerPointsRequired));
        if (const boost::shared_ptr<AbstractImageEntity> insignia =
                layout->GetEntityRef<AbstractImageEntity>(L"INSIGNIA_RACER_NEXT")) {
            insignia->imageName = GetRankIconTextureFilename(m_NextRankId);
            insignia->SetColor(qx::Color::WHITE);
        }
    } else {
        // Without a next rank the texts are emptied, and the badge and its label are hidden below,
        // so nothing remains from an earlier fill.
        layout->SetMutableText(L"NAME_NEXT", qx::String());
        layout->SetMutableText(L"NEXT", qx::String());
    }
    // Set on both paths, so the badge comes back when a later fill does have a next rank.
    layout->SetEntityVisible(L"INSIGNIA_RACER_NEXT", static_cast<bool>(next));
    layout->SetEntityVisible(L"TXT_NEXT", static_cast<bool>(next));
}

qx::String CareerStatsLayoutLayer::GetRankIconTextureFilename(const qx::String& rankId)
{
    // Put together from its parts: the id is content and never a format.
    const qx::String suffix = rankId.size() < 3 ? rankId : rankId.substr(rankId.size() - 2);
    // An id containing "cop" in lower case selects the cop set and any other the racer set. An id
    // such as cop_07 gives ui_insignia_cop_07.tif; one shorter than three characters is used
    // whole.
    const bool cop = rankId.find(L"cop") != qx::String::npos;
    return qx::String(cop ? L"stats_screens/ui_insignia_cop_" : L"stats_screens/ui_insignia_racer_") + suffix +
           L".tif";
}

void CareerStatsLayoutLayer::AnimateButtonOKOn()
{
    const LayoutPtr layout = GetCurrentLayout();
    if (!layout)
        return;
    // The button and its line are looked up separately, so a layout with only one of them still
    // animates that one.
    if (const boost::shared_ptr<Entity> ok = layout->GetEntity(L"BTN_OK")) {
        ok->visible = true;
        AnimateEntity(ok, kSlideInFromRight, kTransitionFadeIn, 0.0f, 0.0f);
    }
    if (const LayoutPtr bar = InternalSubLayout(layout, L"UI_BUTTON_OK"))
        if (const boost::shared_ptr<Entity> line = bar->GetEntity(L"LINE")) {
            line->visible = true;
            AnimateEntity(line, kSlideInFromRight, kTransitionFadeIn, 0.0f, 0.0f);
        }
}

// Helpers -------------------------------------------------------------------

qx::String CareerStatsLayoutLayer::InternalString(const qx::String& id) const
{
    qx::TextManager* texts = qx::TextManager::GetInstance();
    // An empty id, or no text manager, gives an empty string, so callers can pass a title without
    // testing it.
    return texts && !id.empty() ? texts->GetString(id) : qx::String();
}

qx::String CareerStatsLayoutLayer::InternalCaptioned(const wchar_t* id, int bounty) const
{
    qx::String text = L"{0} {1}";
    // Slot 0 takes the translated caption and slot 1 the amount as GetBountyString writes it.
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, InternalString(id));
    qx::internal::Replace(qx::FormatOptions::Default, text, 1, LocaleUtilities::GetBountyString(bounty));
    return text;
}

void CareerStatsLayoutLayer::InternalPlay(const qx::String& sound) const
{
    // Without a sound service the layer stays silent.
    if (m_Services.playSound)
        m_Services.playSound(sound);
}

LayoutPtr CareerStatsLayoutLayer::InternalSubLayout(const LayoutPtr& layout, const qx::String& name)
{
    // A null layout gives a null result, so calls can be nested to reach a deeper layout with one
    // test at the end.
    const boost::shared_ptr<SubLayout> sub = layout ? layout->GetSubLayout(name) : boost::shared_ptr<SubLayout>();
    return sub ? sub->referencedLayout() : LayoutPtr();
}

LayoutPtr CareerStatsLayoutLayer::InternalGridLayout(const LayoutPtr& layout)
{
    return InternalSubLayout(InternalSubLayout(layout, L"PAGES"), L"UI_STATS_ACHIEVEMENTS_ALL");
}

void CareerStatsLayoutLayer::InternalSetAt(Interpolator<float>& bar, float value)
{
    // With equal ends and no duration the bar rests at the value; the curve type is left as it
    // was.
    bar.from = value;
    bar.to = value;
    bar.elapsed = 0;
    bar.duration = 0;
}

void CareerStatsLayoutLayer::InternalMoveTo(Interpolator<float>& bar, float value)
{
    // The current value is read before the other fields change, since it depends on them. A bar
    // redirected in mid-movement therefore goes on from where it is.
    bar.from = bar.GetValue();
    bar.to = value;
    bar.elapsed = 0;
    bar.duration = kBarMoveMilliseconds;
    bar.type = kSmoothstep;
}

void CareerStatsLayoutLayer::InternalAdvanceBar(Interpolator<float>& bar, int dt)
{
    bar.elapsed += dt;
    // Time stops at the duration, so 490 ms plus a 16 ms frame becomes 500, not 506. The repeating
    // pulse is exempt because its time must run on.
    if (bar.elapsed > bar.duration && bar.type != kRepeatingCosinePulse)
        bar.elapsed = bar.duration;
}

}  // namespace ui
}  // namespace zarn
