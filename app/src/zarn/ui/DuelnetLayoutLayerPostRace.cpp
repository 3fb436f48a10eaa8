// The comparison after a career race (68): OK goes on to what the progress
// calls for (CheckCarUnlocked), or first asks whether to race again when the
// race was failed and nothing new was unlocked; Restart asks the same at any
// time. A confirmed restart removes the screen, and the race restarts once
// the removal is done (RestartRace from the removal hook).
//
// What is sent before the wall (the unsent game reports, then the career
// points) is the query chain's for this screen (DuelnetQueryMachine).

#include <boost/make_shared.hpp>

#include "general/http/duelnet/DuelnetUtilities.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/DuelnetLayoutLayer.h"
#include "zarn/ui/ServiceCalls.h"

namespace zarn {
namespace ui {

namespace duelnet = general::http::duelnet;

void DuelnetLayoutLayer::InternalEnterResults()
{
    // The wall of the event just raced: the progression's selected event.
    if (const gamedata::ProgressionManager* progression = InternalProgression()) {
        m_TimeboardEventID = duelnet::DuelnetUtilities::GetEventIDFromName(progression->GetSelectedEventID());
        m_SelectedEventID = m_TimeboardEventID;
    }
    // Back from a dialog the selection stays as it was.
    if (GetPreviousScreen() != kResultsScreen)
        InitializeCurrentTimeboardFromProgressionManager();
    // The side of the event's own career.
    m_TimeboardCop = m_Career == gamedata::CareerType::Cop;
    m_Machine->SetTimeboardRequest(m_TimeboardEventID, m_TimeboardCop);
}

bool DuelnetLayoutLayer::InternalShouldOfferRestart() const
{
    // Without the rating service the result counts as one without a rating.
    const int rating = m_Services.m_GetLocalRating ? m_Services.m_GetLocalRating() : kRatingNotRated;
    if (rating != kRatingNone)
        return false;
    // New unlocks are shown first, by the next screens; a tutorial is never
    // raced again from here.
    const bool unlocks = m_Services.m_HasNewUnlocks && m_Services.m_HasNewUnlocks(kAllUnlocks);
    return !unlocks && !AskService(m_Services.m_HasTutorialState);
}

void DuelnetLayoutLayer::OnPostRaceComplete()
{
    // The race already torn down: there is nothing to go on from.
    if (!AskService(m_Services.m_HasRaceLayer))
        return;
    if (m_Services.m_GetLocalRating && m_Services.m_GetLocalRating() == kRatingNoRace)
        return;
    if (!InternalShouldOfferRestart()) {
        CheckCarUnlocked();
        return;
    }
    const boost::shared_ptr<DialogOptions> dialog =
        boost::make_shared<DialogOptions>(LookUpText(L"UI_RESTART_RACE"), false);
    dialog->confirmCallback = [this] { OnRestartRaceChosen(); };
    // Declined: on as if no question had been asked.
    dialog->declineCallback = [this] { CheckCarUnlocked(); };
    TransitionToDialog(dialog);
}

bool DuelnetLayoutLayer::OnRestartRacePressed()
{
    const boost::shared_ptr<DialogOptions> dialog =
        boost::make_shared<DialogOptions>(LookUpText(L"UI_RESTART_RACE"), false);
    dialog->confirmCallback = [this] { OnRestartRaceChosen(); };
    // Declined: the comparison stays.
    dialog->declineCallback = [this] { OnDummyDecline(); };
    TransitionToDialog(dialog);
    return true;
}

void DuelnetLayoutLayer::OnRestartRaceChosen()
{
    // Once: a second confirm neither clears the unlocks again nor removes
    // the screen twice.
    if (m_RestartChosen)
        return;
    m_RestartChosen = true;
    if (m_Services.m_ResetNewUnlocks)
        m_Services.m_ResetNewUnlocks(kRankUnlocks);
    TransitionAndRemove();
}

void DuelnetLayoutLayer::RestartRace()
{
    if (AskService(m_Services.m_HasMultiplayer) && m_Services.m_SetMultiplayerState)
        m_Services.m_SetMultiplayerState(kMultiplayerRematchState);
    RunService(m_Services.m_RestartRace);
}

}  // namespace ui
}  // namespace zarn
