// The multi-takedown's run: restart, intro, the race sounds, and the race
// end through the outro to the result state.

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/event/crackdown/CrackdownComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/StartPositionComponent.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/records/RaceCompletionEvent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/event/state/SpawnCrackdownOpponentCinematicComponent.h"
#include "zarn/powerups/PowerUpManager.h"

namespace zarn {
namespace event {

namespace {

// Carries the event from restart to result by queuing a state and then advancing to it.
// OnStartRace resets everything and enters the intro; the intro's completion starts both clocks,
// arms the first spawn and enters the in-race state. When the race ends, the outro queued by the
// rule check decides how gadgets are cancelled, and the result state is lined up behind it. The
// completion handlers for the outro and the result then advance one state further. SetNextState
// has to come before the AdvanceState meant to use it.
typedef RaceCompletionEvent<kWinCrackdownEventId, &_WinCrackdownEventName> WinCrackdownEvent;

// A template, so that cinematic states and the result state, held by different pointer types,
// share one null check; a state the event doesn't have is skipped.
template <class T>
void ResetState(const T& state)
{
    if (state)
        state->Reset();
}

}  // namespace

void CrackdownComponent::OnStartRace()
{
    // The chase base's own start is not wanted: the racers wait parked.
    OnReset();
    SetupCinematicLocators(GetIntroState());
    AdvanceState(false);
}

// Puts back what a race changes, so that it can run at any point of an event. Racers are disabled
// and parked, the clock stands at the full time but stopped, and the cop's result returns to not
// completed.
void CrackdownComponent::OnReset()
{
    InterceptorBaseComponent::OnReset();
    if (m_Sounds.m_SetSiren)
        m_Sounds.m_SetSiren(m_Cop, false);
    if (const DriverPtr local = GetLocalDriver())
        if (const RaycastPtr raycast = boost::dynamic_pointer_cast<car::RaycastDriver>(local))
            if (raycast->GetSoundComponent())
                raycast->GetSoundComponent()->StopEngineSound();
    if (m_CopStartPosition)
        m_CopStartPosition->SetDriverToStartPosition(false);
    SetNextState(GetIntroState());
    for (CrackdownOpponent& opponent : m_Opponents) {
        if (opponent.driver)
            opponent.driver->SetEnabled(false);
        opponent.spawned = false;
        opponent.defeated = false;
        if (opponent.startPosition)
            opponent.startPosition->SetDriverToStartPosition(false);
    }
    m_PendingDisable.clear();
    // A restart mid-spawn or mid-defeat leaves nobody in play.
    m_RacerInPlay.reset();
    m_RacerInPlayHealth = HealthPtr();
    // Zero means that no spawn is armed; OnIntroComplete arms the first one.
    m_SpawnDelay = 0;
    m_OneTargetLeft = false;
    m_EventClock->m_Running = false;
    m_EventClock->SetSeconds(m_TotalTime);
    ResetState(m_DefeatState);
    ResetState(m_SpawnState);
    ResetState(m_TimeUpOutro);
    ResetState(m_CompleteOutro);
    ResetState(m_ResultState);
    if (m_Cop)
        SetEventResult(m_Cop, boost::make_shared<RatedEventResult>(EventResultType::NotCompleted, Rating::None));
}

void CrackdownComponent::OnIntroComplete()
{
    RaceComponent::OnIntroComplete();
    SetNextState(GetInRaceState());
    // Two countdowns start from the same total: the event clock ends the race in InRaceCallback,
    // while the race timer, if there is one, triggers the time-left events.
    m_EventClock->SetSeconds(m_TotalTime);
    m_EventClock->m_CountingDown = true;
    m_EventClock->m_Running = true;
    if (const TimerPtr& timer = GetRaceTimer()) {
        timer->m_Running = true;
        timer->m_CountingDown = true;
        timer->SetSeconds(m_TotalTime);
    }
    m_OneTargetLeft = false;
    for (CrackdownOpponent& opponent : m_Opponents) {
        opponent.spawned = false;
        opponent.defeated = false;
        opponent.takedownTime = 0.0f;
        if (opponent.driver)
            opponent.driver->SetEnabled(false);
    }
    // An event without racers runs out its clock: no spawn is armed.
    m_SpawnDelay = m_Opponents.empty() ? 0 : kSpawnDelayMilliseconds;
    AdvanceState(false);
}

void CrackdownComponent::StartSounds()
{
    RaceComponent::StartSounds();
    if (m_Sounds.m_SetSiren)
        m_Sounds.m_SetSiren(m_Cop, true);
    if (!m_EventIntroVoiceName.empty() && m_Sounds.m_PlaySound)
        m_Sounds.m_PlaySound(qx::String(kIntroVoicePrefix) + m_EventIntroVoiceName);
}

void CrackdownComponent::OnRaceEnded()
{
    RaceComponent::OnRaceEnded();
    // Read before any advance below, while the queued state still tells which outro was chosen.
    // The null test matters: without it, a missing outro and an empty queue would compare equal
    // and count as a completed event.
    const bool complete = m_CompleteOutro && GetNextState() == StatePtr(m_CompleteOutro);
    for (const DriverPtr& driver : GetDrivers()) {
        const boost::shared_ptr<powerups::PowerUpManager>& gadgets =
            driver ? driver->GetPowerUpManager() : boost::shared_ptr<powerups::PowerUpManager>();
        if (!gadgets)
            continue;
        gadgets->KeepGraphicAfterDeactivatedAllPowerUps();
        // A roadblock standing at the last takedown stays in the outro.
        if (complete)
            gadgets->CancelNonRoadBlockPowerUps();
        else
            gadgets->CancelAllPowerUps();
    }
    if (const RaycastPtr local = boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver()))
        if (local->GetSoundComponent())
            local->GetSoundComponent()->StopEngineSound();
    // With an outro queued, the advance must come first, since queuing the result state earlier
    // would overwrite the outro. With nothing queued, the result state is entered directly.
    if (GetNextState()) {
        AdvanceState(false);
        SetNextState(m_ResultState);
    } else {
        SetNextState(m_ResultState);
        AdvanceState(false);
    }
}

// Shared by the time-up and the complete outro; the advance leads to the result state that
// OnRaceEnded queued.
void CrackdownComponent::OnOutroComplete()
{
    RaceComponent::OnOutroComplete();
    AdvanceState(false);
}

void CrackdownComponent::OnResultStateComplete()
{
    AdvanceState(false);
}

// The event goes out through the local driver, so without one nothing is posted.
void CrackdownComponent::PostCompletionEvent(Rating::Rating rating)
{
    if (const DriverPtr local = GetLocalDriver())
        local->PostEvent(WinCrackdownEvent(rating));
}

void CrackdownComponent::InternalAddSpawnCinematic(qx::componentsold::Actor* spawnActor)
{
    QX_FAIL_COND(!spawnActor, g_EventWarn, "CrackdownComponent: the spawn state has no actor for its cinematic");
    spawnActor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(
        new state::SpawnCrackdownOpponentCinematicComponent()));
}

}  // namespace event
}  // namespace zarn
