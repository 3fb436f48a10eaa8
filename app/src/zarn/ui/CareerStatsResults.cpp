// The career results screens 44 and 45 of CareerStatsLayoutLayer: the title
// line, the bounty count-up with its rank-up sequence on 44, the OK button
// and the ways out of the results (CareerStatsLeave.h), the two-player
// rematch and the restart.
//
// The sequence on 44 (m_RankAnimState):
//
//     1 wait for the transition in and the gain bar --> flash it, bounty sound
//     2 wait for the flash --> the main bar follows the gain bar
//     3 wait for the main bar --> next listed rank-up: badges out (4), or done (0)
//     4 wait for the badges --> new badges in, both bars empty (5)
//     5 wait for the badges and the gain bar --> gain bar into the new rank (1),
//       or done at the top rank (0); the rank-up sound either way

#include "zarn/ui/CareerStatsLayoutLayer.h"

#include <boost/make_shared.hpp>

#include "qx/layout/AbstractImageEntity.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/ProgressionType.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/UnlockInfo.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/AnimatedEntity.h"
#include "zarn/ui/CareerStatsLeave.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

// The bars of the sequence: moving while elapsed is short of the duration.
bool ResultsBarMoving(const Interpolator<float>& bar)
{
    return bar.elapsed < bar.duration;
}

// To v over 500 ms with smoothstep, from where the bar stands; nothing when
// v is the target already (an exact comparison).
void ResultsRetarget(Interpolator<float>& bar, float v)
{
    if (v == bar.to)
        return;
    bar.from = bar.GetValue();
    bar.to = v;
    bar.elapsed = 0;
    bar.duration = 500;
    bar.type = kSmoothstep;
}

void ResultsClearBar(Interpolator<float>& bar)
{
    bar.from = 0.0f;
    bar.to = 0.0f;
    bar.elapsed = 0;
    bar.duration = 0;
}

// The layout of the "PAGES" sub-layout, which holds the badges.
boost::shared_ptr<qx::layout::Layout> ResultsPages(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    const boost::shared_ptr<qx::layout::SubLayout> pages = layout ? layout->GetSubLayout(L"PAGES") : nullptr;
    return pages ? pages->referencedLayout() : boost::shared_ptr<qx::layout::Layout>();
}

// The badges standing in place: the insignias scaled from `scale` to 1
// with their flags, then the names with theirs (next insignia, current
// insignia, current name, next name).
void ResultsBadgesInPlace(LayoutLayer& layer, float scale, TransitionFlags insigniaFlags, TransitionFlags nameFlags)
{
    const boost::shared_ptr<qx::layout::Layout> pages = ResultsPages(layer.GetCurrentLayout());
    if (!pages)
        return;
    const boost::shared_ptr<LayoutContainer> container = layer.GetCurrentContainer();
    for (const wchar_t* name : {L"INSIGNIA_RACER_NEXT", L"INSIGNIA_RACER_CURRENT"}) {
        const boost::shared_ptr<qx::layout::Entity> insignia = pages->GetEntity(name);
        if (!insignia)
            continue;
        if (const boost::shared_ptr<AnimatedEntity> animated = container ? container->GetAnimatedEntity(insignia) : nullptr)
            animated->SetTargetScale(scale, scale, 1.0f, 1.0f, kQuadraticIn);
        layer.AnimateEntity(insignia, kNoSlide, insigniaFlags, 0.0f, 0.0f);
    }
    for (const wchar_t* name : {L"NAME_CURRENT", L"NAME_NEXT"})
        if (const boost::shared_ptr<qx::layout::Entity> entity = pages->GetEntity(name))
            layer.AnimateEntity(entity, kNoSlide, nameFlags, 0.0f, 0.0f);
}

bool ResultsAsk(const boost::function<bool()>& question)
{
    return question && question();
}

}  // namespace

const wchar_t* const CareerStatsLayoutLayer::kBountySound = L"ui/unique/bounty";
const wchar_t* const CareerStatsLayoutLayer::kRankUpSound = L"ui/unique/rank_up";
const wchar_t* const CareerStatsLayoutLayer::kAchievedSound = L"ui/unique/achieved";
const wchar_t* const CareerStatsLayoutLayer::kBackToMenuSound = L"ui/unique/back_to_menu";
const char* const CareerStatsLayoutLayer::kBountyParameter = "time";

void CareerStatsLayoutLayer::RegisterResults(LayoutLayerFactory& factory,
                                             const boost::function<void(Services&)>& addResultsServices)
{
    for (int screen : {kCareerResultsScreen, kResultsAchievementsScreen})
        factory.RegisterLayoutLayerCreator(screen, [addResultsServices](int screenId) -> boost::shared_ptr<LayoutLayer> {
            Services services = GetProvidedServices();
            if (addResultsServices)
                addResultsServices(services);
            if (screenId == kCareerResultsScreen && services.isCareerRace && !services.isCareerRace()) {
                QX_LOG(g_UIWarn) << "career results: the race is none of the game's; no career results\n";
                return boost::shared_ptr<LayoutLayer>();
            }
            return boost::make_shared<CareerStatsLayoutLayer>(screenId, services);
        });
}

bool CareerStatsLayoutLayer::InternalReadResultsRace(Services::ResultsRace& race) const
{
    return m_Services.readResultsRace && m_Services.readResultsRace(race);
}

// Entering ------------------------------------------------------------------

void CareerStatsLayoutLayer::InternalTransitionInResults()
{
    UpdateColourForCareer(static_cast<int>(m_CareerType));
    InitializePostRaceTitle();
    const bool backFromDialog = IsDialogTransition();
    if (GetCurrentScreen() == kCareerResultsScreen) {
        // Back from a dialog the sequence has been ended (every transition
        // out ends it): the page shows its final values and nothing plays
        // again.
        if (backFromDialog) {
            InternalSetRankIds(static_cast<int32_t>(InternalCareerPoints()));
            m_RankAnimIndex = static_cast<int32_t>(m_NewRankUnlocks.size()) - 1;
            InitialiseCareerStats(false);
            AnimateRankUpReset();
        } else {
            InitialiseCareerStats(true);
        }
    } else if (!backFromDialog) {
        InitialiseAchievements();
    }
}

void CareerStatsLayoutLayer::InitializePostRaceTitle()
{
    Services::ResultsRace race;
    if (!InternalReadResultsRace(race))
        return;
    if (race.tutorial)
        UpdateTitle(L"UI_RESULTS");
    else
        UpdateTitle(race.resultType == 0 ? race.successTitle : race.failTitle);
}

void CareerStatsLayoutLayer::InternalResultsFinishedTransitionIn()
{
    if (!ResultsAsk(m_Services.hasMultiplayer) && m_Services.progression)
        m_Services.progression->CheckAllAchievementsUnlockedPopup();
}

// The sequence ----------------------------------------------------------------

void CareerStatsLayoutLayer::InternalUpdateResults(float)
{
    UpdateRankAnim();
    UpdateBountyString();
}

void CareerStatsLayoutLayer::UpdateRankAnim()
{
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    const bool animating = container && container->IsAnimating();
    const gamedata::GameDescriptionComponent* game = m_Services.game;
    switch (m_RankAnimState) {
    case 1:
        if ((container && container->IsTransitioning()) || ResultsBarMoving(m_BarGainFill))
            return;
        m_RankFlash.Play();
        m_RankAnimState = 2;
        if (!m_BountySound && m_Services.startBountySound) {
            // The sound may end after the layer has gone: it reaches it only
            // while it lives.
            const boost::shared_ptr<CareerStatsLayoutLayer*> self = m_Self;
            m_BountySound = m_Services.startBountySound([self] {
                if (*self)
                    (*self)->BountySoundEnded();
            });
        }
        return;
    case 2:
        if (!m_RankFlash.IsFinished())
            return;
        if (!ResultsBarMoving(m_BarGainFill)) {
            const float g = m_BarGainFill.GetValue();
            if (g != m_BarFill.GetValue() && g != m_BarFill.to)
                ResultsRetarget(m_BarFill, g);
        }
        m_RankAnimState = 3;
        return;
    case 3: {
        if (ResultsBarMoving(m_BarFill))
            return;
        UpdateBountyString();
        const int32_t n = static_cast<int32_t>(m_NewRankUnlocks.size());
        if (n == 0 || m_RankAnimIndex >= n - 1) {
            RankAnimFinished();
            return;
        }
        ++m_RankAnimIndex;
        m_CurrentRankId = m_NewRankUnlocks[static_cast<size_t>(m_RankAnimIndex)]->GetID();
        const gamedata::GameDescriptionComponent::RankPtr current =
            game ? game->GetRankDescription(m_CurrentRankId) : gamedata::GameDescriptionComponent::RankPtr();
        const gamedata::GameDescriptionComponent::RankPtr next =
            current ? game->GetNextRank(m_CareerType, current->m_CareerPointsRequired)
                    : gamedata::GameDescriptionComponent::RankPtr();
        m_NextRankId = next ? next->m_RankID : qx::String(kMaxRank);
        AnimateRankUpTransitionOut();
        m_RankAnimState = 4;
        return;
    }
    case 4:
        if (animating)
            return;
        UpdateRankBadges();
        AnimateRankUpTransitionIn();
        if (game && game->GetRankDescription(m_NextRankId)) {
            ResultsClearBar(m_BarFill);
            ResultsClearBar(m_BarGainFill);
        }
        m_RankAnimState = 5;
        return;
    case 5: {
        if (animating || ResultsBarMoving(m_BarGainFill))
            return;
        const gamedata::GameDescriptionComponent::RankPtr current =
            game ? game->GetRankDescription(m_CurrentRankId) : gamedata::GameDescriptionComponent::RankPtr();
        const gamedata::GameDescriptionComponent::RankPtr next =
            game ? game->GetRankDescription(m_NextRankId) : gamedata::GameDescriptionComponent::RankPtr();
        if (current && next) {
            ResultsRetarget(m_BarGainFill, BarFraction(InternalCareerPoints(),
                                                       static_cast<float>(current->m_CareerPointsRequired),
                                                       static_cast<float>(next->m_CareerPointsRequired)));
            m_RankAnimState = 1;
        } else {
            RankAnimFinished();
        }
        if (m_Services.playSound)
            m_Services.playSound(kRankUpSound);
        return;
    }
    default:
        return;
    }
}

void CareerStatsLayoutLayer::UpdateBountyString()
{
    if (m_RankAnimState == 4 || m_RankAnimState == 5 || !m_Services.game)
        return;
    const gamedata::GameDescriptionComponent& game = *m_Services.game;
    const gamedata::GameDescriptionComponent::RankPtr current = game.GetRankDescription(m_CurrentRankId);
    if (!current)
        return;
    const float base = static_cast<float>(current->m_CareerPointsRequired);
    float span = InternalCareerPoints() - base;
    if (const gamedata::GameDescriptionComponent::RankPtr above =
            game.GetNextRank(m_CareerType, current->m_CareerPointsRequired)) {
        // The bar's end is the next rank shown; the ladder's own next one
        // stands in when that id names no rank.
        const gamedata::GameDescriptionComponent::RankPtr shown = game.GetRankDescription(m_NextRankId);
        span = static_cast<float>((shown ? shown : above)->m_CareerPointsRequired) - base;
    }
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    if (layout)
        layout->SetMutableText(L"CURRENT", LocaleUtilities::GetBountyString(
                                               static_cast<int>(base + m_BarFill.GetValue() * span)));
}

void CareerStatsLayoutLayer::BountySoundEnded()
{
    m_BountySound = nullptr;
}

void CareerStatsLayoutLayer::AnimateRankUpTransitionOut()
{
    const boost::shared_ptr<qx::layout::Layout> pages = ResultsPages(GetCurrentLayout());
    if (!pages)
        return;
    for (const wchar_t* name : {L"INSIGNIA_RACER_NEXT", L"INSIGNIA_RACER_CURRENT", L"NAME_CURRENT", L"NAME_NEXT"})
        if (const boost::shared_ptr<qx::layout::Entity> entity = pages->GetEntity(name))
            AnimateEntity(entity, kSlideOutToLeft, kTransitionFadeOut, 0.0f, 0.0f);
}

void CareerStatsLayoutLayer::AnimateRankUpTransitionIn()
{
    ResultsBadgesInPlace(*this, 2.0f, kTransitionFadeIn | kTransitionScale, kTransitionFadeIn);
}

void CareerStatsLayoutLayer::AnimateRankUpReset()
{
    ResultsBadgesInPlace(*this, 1.0f, kTransitionScale, 0);
}

void CareerStatsLayoutLayer::RankAnimFinished()
{
    m_RankAnimState = 0;
    AnimateButtonOKOn();
    if (m_BountySound && m_Services.keyOffBountySound)
        m_Services.keyOffBountySound(m_BountySound);
    if (!m_Services.progression)
        return;
    if (ResultsAsk(m_Services.hasMultiplayer))
        m_Services.progression->CheckFirstRankUpPopup();
    else
        m_Services.progression->CheckRankUnlockedPopups();
}

void CareerStatsLayoutLayer::SkipRankAnim()
{
    InternalSetRankIds(static_cast<int32_t>(InternalCareerPoints()));
    // Every listed rank-up counts as shown: a later pass through the
    // sequence (back from a dialog) plays none of them again.
    m_RankAnimIndex = static_cast<int32_t>(m_NewRankUnlocks.size()) - 1;
    RankAnimFinished();
    InitialiseCareerStats(false);
    AnimateRankUpReset();
}

void CareerStatsLayoutLayer::InternalResultsPointerRelease(const qx::Event&)
{
    SkipRankAnim();
}

// Transitions out -------------------------------------------------------------

void CareerStatsLayoutLayer::TransitionToScreenState(int state)
{
    if (state == kScreenTransitioningOut && GetCurrentScreenState() == kScreenActive &&
        GetCurrentScreen() == kCareerResultsScreen && m_RankAnimState != 0)
        RankAnimFinished();
    LayoutLayer::TransitionToScreenState(state);
}

// Buttons ---------------------------------------------------------------------

void CareerStatsLayoutLayer::InternalDropUnknownResultsEntries()
{
    // A rank-up naming no rank of the game could never be shown (the
    // sequence would look its rank up in vain).
    const gamedata::GameDescriptionComponent* game = m_Services.game;
    for (size_t k = m_NewRankUnlocks.size(); k-- > 0;) {
        const boost::shared_ptr<gamedata::UnlockInfo>& unlock = m_NewRankUnlocks[k];
        if (unlock && game && game->GetRankDescription(unlock->GetID()))
            continue;
        QX_LOG(g_UIWarn) << "career results: the rank-up to "
                         << (unlock ? qx::StringToStdString(unlock->GetID()) : std::string("(none)"))
                         << " names no rank; it is not shown\n";
        m_NewRankUnlocks.erase(m_NewRankUnlocks.begin() + static_cast<std::ptrdiff_t>(k));
    }
    // An achievement id outside the grid has no icon to blink or to
    // select: the panel would stand on no icon, the frame below the grid.
    for (size_t k = m_RaceAchievements.size(); k-- > 0;) {
        const int id = static_cast<int>(m_RaceAchievements[k]);
        if (id >= 0 && id < kGridSize)
            continue;
        QX_LOG(g_UIWarn) << "career results: achievement " << id << " is outside the grid; it is not shown\n";
        m_RaceAchievements.erase(m_RaceAchievements.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

void CareerStatsLayoutLayer::InternalBindResultsButtons(int screenId)
{
    // As the layer is made, before its first screen comes in (the bindings
    // of 44 and 45 each run it; the second finds nothing more to drop).
    InternalDropUnknownResultsEntries();
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(screenId);
    const boost::shared_ptr<qx::layout::SubLayout> bar = layout ? layout->GetSubLayout(L"UI_BUTTON_OK") : nullptr;
    if (!bar)
        return;
    // On the bar's layout as it stands: the screens' page buttons and
    // their parking are registered on it (CreateAnimations), and a tap on
    // it reaches OnOKPressed of this layer from either screen.
    AddButton(new LayoutButton(bar->referencedLayout(), L"BTN_OK", [this] { return OnOKPressed(); },
                               sound::SoundLoader::GetUISoundNavigate(), true));
}

bool CareerStatsLayoutLayer::OnOKPressed()
{
    if (m_Leaving)
        return true;
    const int screen = GetCurrentScreen();
    if (screen == kCareerResultsScreen) {
        if (m_RankAnimState != 0)
            return true;
        if (!m_RaceAchievements.empty())
            TransitionToScreen(kResultsAchievementsScreen);
        else
            ResultsFinished();
    } else if (screen == kResultsAchievementsScreen) {
        ResultsFinished();
    }
    return true;
}

// Leaving ---------------------------------------------------------------------

void CareerStatsLayoutLayer::ResultsFinished()
{
    if (m_Services.clearRaceAchievements)
        m_Services.clearRaceAchievements();
    Services::ResultsRace race;
    const bool hasRace = InternalReadResultsRace(race);
    ResultsLeaveQuestions questions;
    questions.m_HasRace = [hasRace] { return hasRace; };
    questions.m_IsTwoPlayer = m_Services.hasMultiplayer;
    questions.m_UpdateEventDetails = m_Services.updateEventDetails;
    questions.m_IsTutorial = [race] { return race.tutorial; };
    questions.m_IsQuickRace = [race] { return race.quickRace; };
    questions.m_HasFriendsScreen = m_Services.hasFriendsScreen;
    questions.m_IsNetworkReachable = m_Services.isNetworkReachable;
    questions.m_IsLoginBlocked = m_Services.isLoginBlocked;
    questions.m_IsCreditsDue = [race] { return race.creditsDue; };
    questions.m_IsCareerComplete = [race] { return race.careerComplete; };
    questions.m_HasNewCarUnlocks = [this] {
        return m_Services.progression && m_Services.progression->HasNewUnlocks(gamedata::ProgressionType::Cars);
    };
    const ResultsExit exit = ChooseResultsExit(questions);
    m_Leaving = true;
    switch (exit) {
    case ResultsExit::kNoRace:
        // Nothing would ever take the player on from here.
        QX_LOG(g_UIWarn) << "career results: no race to leave; back to the menus at the event map\n";
        ReturnToMenu(kReturnToEventMap);
        return;
    case ResultsExit::kTwoPlayer:
        MultiplayerInitRestartRace();
        // The post-race object's dialogs and callbacks move on from here;
        // OK may hand them over again.
        m_Leaving = false;
        return;
    case ResultsExit::kFriendsComparison:
        TransitionToScreen(kFriendsResultsScreen);
        return;
    default:
        CheckCarUnlocked();
        return;
    }
}

void CareerStatsLayoutLayer::CheckCarUnlocked()
{
    ResultsLeaveQuestions questions;
    Services::ResultsRace race;
    InternalReadResultsRace(race);
    questions.m_IsCreditsDue = [race] { return race.creditsDue; };
    questions.m_IsCareerComplete = [race] { return race.careerComplete; };
    questions.m_IsTutorial = [race] { return race.tutorial; };
    questions.m_HasNewCarUnlocks = [this] {
        return m_Services.progression && m_Services.progression->HasNewUnlocks(gamedata::ProgressionType::Cars);
    };
    switch (ChooseCareerExit(questions)) {
    case ResultsExit::kCredits:
        TransitionToScreen(kCreditsScreen);
        return;
    case ResultsExit::kCareerComplete:
        TransitionToScreen(kCongratulationsScreen);
        return;
    case ResultsExit::kShowroom:
        ReturnToShowroom();
        return;
    case ResultsExit::kCareerSelect:
        ReturnToMenu(kReturnToCareerSelect);
        return;
    default:
        ReturnToMenu(kReturnToEventMap);
        return;
    }
}

bool CareerStatsLayoutLayer::ShouldShowCredits() const
{
    Services::ResultsRace race;
    return InternalReadResultsRace(race) && race.creditsDue;
}

bool CareerStatsLayoutLayer::ShouldShowCareerComplete() const
{
    Services::ResultsRace race;
    return InternalReadResultsRace(race) && race.careerComplete;
}

void CareerStatsLayoutLayer::ReturnToMenu(int target)
{
    const bool twoPlayer = ResultsAsk(m_Services.hasMultiplayer);
    if (ResultsAsk(m_Services.restartInsteadOfMenu) && !twoPlayer) {
        m_RestartOnRemoval = true;
        TransitionAndRemove();
        return;
    }
    if (m_Services.playSound)
        m_Services.playSound(kBackToMenuSound);
    if (twoPlayer && m_Services.setMultiplayerState)
        m_Services.setMultiplayerState(kMultiplayerLobbyState);
    if (m_Services.loadMenus)
        m_Services.loadMenus(target);
    TransitionAndRemove();
}

void CareerStatsLayoutLayer::ReturnToShowroom()
{
    Services::ResultsRace race;
    InternalReadResultsRace(race);
    // The screen stays until the fade puts the loading screen in its place.
    if (m_Services.returnToShowroom)
        m_Services.returnToShowroom(race.quickRace);
}

// Two players -----------------------------------------------------------------

void CareerStatsLayoutLayer::MultiplayerInitRestartRace()
{
    if (!ResultsAsk(m_Services.hasPostRaceHelper))
        return;
    if (m_Services.setPostRaceCallbacks)
        m_Services.setPostRaceCallbacks([this] { OnRestartRaceChosen(); }, [this] { ReturnToMenu(kReturnToEventMap); });
    if (ResultsAsk(m_Services.hasPostRaceDialog) && m_Services.takePostRaceDialog) {
        m_RestartDialogShown = true;
        TransitionToDialog(m_Services.takePostRaceDialog());
    }
}

void CareerStatsLayoutLayer::InternalResultsReturnFromDialog()
{
    // The base that runs next brings the screen back in, or, with dialog
    // options pending, opens them instead: the dialog re-opened here does
    // not have the screen come back under it.
    if (!m_RestartDialogShown)
        return;
    if (ResultsAsk(m_Services.hasPostRaceHelper) && ResultsAsk(m_Services.hasPostRaceDialog) &&
        m_Services.takePostRaceDialog) {
        if (const boost::shared_ptr<DialogOptions> options = m_Services.takePostRaceDialog()) {
            TransitionToDialog(options);
            return;
        }
    }
    TransitionAndRemove();
}

void CareerStatsLayoutLayer::OnRestartRaceChosen()
{
    m_RestartOnRemoval = true;
    if (m_Services.progression)
        m_Services.progression->ResetNewUnlocks(gamedata::ProgressionType::Ranks);
    TransitionAndRemove();
}

void CareerStatsLayoutLayer::InternalResultsRemoved()
{
    RestartRace();
}

void CareerStatsLayoutLayer::RestartRace()
{
    if (ResultsAsk(m_Services.hasMultiplayer) && m_Services.setMultiplayerState)
        m_Services.setMultiplayerState(kMultiplayerRematchState);
    if (m_Services.beginRestart)
        m_Services.beginRestart();
}

}  // namespace ui
}  // namespace zarn
