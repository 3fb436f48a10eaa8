#include "zarn/ui/CareerStatsLayoutLayer.h"

#include <boost/make_shared.hpp>

#include "qx/Event.h"
#include "qx/pelio/PELIO.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/ProgressionType.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/UnlockInfo.h"
#include "zarn/sound/Sound.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {

namespace {

CareerStatsLayoutLayer::ServicesProvider& Provider()
{
    static CareerStatsLayoutLayer::ServicesProvider provider;
    return provider;
}

}  // namespace

const wchar_t* const CareerStatsLayoutLayer::kMaxRank = L"MAXRANK";

void PostStatsEvent(const qx::String& name)
{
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
    return Provider() ? Provider()() : Services();
}

void CareerStatsLayoutLayer::Register(LayoutLayerFactory& factory)
{
    for (int screen : {kCopCareerStatsScreen, kCopAchievementsScreen, kRacerCareerStatsScreen,
                       kRacerAchievementsScreen, kCareerResultsScreen, kResultsAchievementsScreen})
        factory.RegisterLayoutLayerCreator(screen, [](int screenId) -> boost::shared_ptr<LayoutLayer> {
            return boost::make_shared<CareerStatsLayoutLayer>(screenId);
        });
}

CareerStatsLayoutLayer::CareerStatsLayoutLayer(int screenId) : CareerStatsLayoutLayer(screenId, GetProvidedServices())
{
}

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
    m_NewAchievementBlink.AddKeyframe(0, 1.0f, kLinear);
    m_NewAchievementBlink.AddKeyframe(500, 0.0f, kLinear);
    m_NewAchievementBlink.AddKeyframe(1000, 1.0f, kLinear);
    m_NewAchievementBlink.Play();
    m_RankFlash.AddKeyframe(0, 1.0f, kLinear);
    m_RankFlash.AddKeyframe(125, 0.0f, kLinear);
    m_RankFlash.AddKeyframe(250, 1.0f, kLinear);

    if (m_Services.progression)
        m_CareerType = m_Services.progression->GetSelectedCareer();
    if (m_Services.hasMultiplayer && m_Services.hasMultiplayer())
        m_CareerType = m_Services.multiplayerIsCop && m_Services.multiplayerIsCop() ? gamedata::CareerType::Cop
                                                                                     : gamedata::CareerType::Racer;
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
        m_NewRankUnlocks.assign(unlocks.begin(), unlocks.end());
    }
    const float points = InternalCareerPoints();
    float earned = 0.0f;
    if (screenId == kCareerResultsScreen && m_Services.racePoints && !m_Services.racePoints(earned))
        earned = 0.0f;
    SortUnlockVector();
    InternalSetRankIds(static_cast<int32_t>(points - earned));
}

CareerStatsLayoutLayer::~CareerStatsLayoutLayer()
{
    *m_Self = nullptr;
    if (m_BountySound)
        m_BountySound->Stop();
}

// Screens -------------------------------------------------------------------

bool CareerStatsLayoutLayer::IsStatsScreen(int screenId)
{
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
    if (!IsStatsScreen(screenId))
        return screenId;
    return screenId == kRacerAchievementsScreen ? kCopCareerStatsScreen : screenId + 1;
}

int CareerStatsLayoutLayer::PreviousStatsScreen(int screenId)
{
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
    if (m_Services.raceAchievements)
        m_RaceAchievements = m_Services.raceAchievements();
    LayoutLayer::OnConstruction();
    m_BackScreen = GetPreviousScreen();
}

bool CareerStatsLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    if (!IsStatsScreen(GetCurrentScreen()))
        return false;
    if (event.GetEventId() == kSwipeLeftEvent)
        OnNextScreenPressed();
    else if (event.GetEventId() == kSwipeRightEvent)
        OnPrevScreenPressed();
    return false;
}

void CareerStatsLayoutLayer::ReturnFromDialog()
{
    InternalResultsReturnFromDialog();
    LayoutLayer::ReturnFromDialog();
}

void CareerStatsLayoutLayer::OnTransitionIn()
{
    m_SelectedAchievement = ChooseSelectedAchievement();
    LayoutLayer::OnTransitionIn();
    const int screen = GetCurrentScreen();
    if (IsResultsScreen(screen)) {
        InternalTransitionInResults();
        return;
    }
    if (!IsStatsScreen(screen))
        return;
    m_CareerType = screen <= kCopAchievementsScreen ? gamedata::CareerType::Cop : gamedata::CareerType::Racer;
    UpdateTitle(L"UI_STATS");
    if (IsAchievementsScreen(screen)) {
        InitialiseAchievements();
    } else {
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

void CareerStatsLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    InternalBindStatsButtons(kCopCareerStatsScreen);
    if (ContainsScreen(kCareerResultsScreen))
        InternalBindResultsButtons(kCareerResultsScreen);
    InternalBindStatsButtons(kCopAchievementsScreen);
    if (ContainsScreen(kResultsAchievementsScreen)) {
        InternalBindResultsButtons(kResultsAchievementsScreen);
        AddAchievementButtons(kResultsAchievementsScreen);
    }
}

void CareerStatsLayoutLayer::UpdateCurrentScreen(const qx::Timestep&) {}

void CareerStatsLayoutLayer::OnPointerPress(const qx::Event&) {}

void CareerStatsLayoutLayer::OnPointerMove(const qx::Event&) {}

void CareerStatsLayoutLayer::OnPointerRelease(const qx::Event& event)
{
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
    InternalSetRankIds(static_cast<int32_t>(InternalCareerPoints()));
}

void CareerStatsLayoutLayer::SortUnlockVector()
{
    const size_t n = m_NewRankUnlocks.size();
    if (n < 2 || !m_Services.progression)
        return;
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t k = n - 1; k > i; --k)
            if (m_Services.progression->GetRankIndex(m_NewRankUnlocks[k - 1]->GetID()) >
                m_Services.progression->GetRankIndex(m_NewRankUnlocks[k]->GetID()))
                std::swap(m_NewRankUnlocks[k - 1], m_NewRankUnlocks[k]);
}

// Built in the next commits.
void CareerStatsLayoutLayer::InitialiseCareerStats(bool) {}
void CareerStatsLayoutLayer::UpdateRankBadges() {}
void CareerStatsLayoutLayer::AnimateButtonOKOn() {}
qx::String CareerStatsLayoutLayer::GetRankIconTextureFilename(const qx::String&) { return qx::String(); }
float CareerStatsLayoutLayer::BarFraction(float, float, float) { return 0.0f; }
void CareerStatsLayoutLayer::InitialiseAchievements() {}
void CareerStatsLayoutLayer::AddAchievementButtons(int) {}
bool CareerStatsLayoutLayer::OnAchievementPressed(int) { return true; }
void CareerStatsLayoutLayer::UpdateNewAchievements() {}
void CareerStatsLayoutLayer::AnimateAchievement(int, TransitionFlags, float, bool) {}
int CareerStatsLayoutLayer::ChooseSelectedAchievement() const { return 0; }
qx::String CareerStatsLayoutLayer::AchievementIconName(int) { return qx::String(); }
qx::String CareerStatsLayoutLayer::AchievementImageName(int, gamedata::CareerType::CareerType) { return qx::String(); }
void CareerStatsLayoutLayer::InternalBindStatsButtons(int) {}
void CareerStatsLayoutLayer::CreateAnimations() { LayoutLayer::CreateAnimations(); }
void CareerStatsLayoutLayer::InitializeAnimations() { LayoutLayer::InitializeAnimations(); }

}  // namespace ui
}  // namespace zarn
