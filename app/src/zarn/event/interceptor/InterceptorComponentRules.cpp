// The running one-on-one chase: the rule check of every fixed step, the
// four ways it ends, the results of both sides and the race end.

#include <boost/make_shared.hpp>

#include "general/components/EventsComponent.h"
#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/componentsold/Actor.h"
#include "vectormath/Vector3.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/event/description/InterceptorDescriptionComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/RaceCompletionEvent.h"
#include "zarn/event/simulation/RaceOutcomeEvents.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/powerups/PowerUpManager.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

namespace {

// The event id and name are fixed by the template arguments, so PostCompletionEvent supplies only
// the rating.
typedef RaceCompletionEvent<kWinInterceptorEventId, &_WinInterceptorEventName> WinInterceptorEvent;

}  // namespace

// A missing police car or sound component just means silence, so callers need no check of their
// own.
void InterceptorComponent::InternalVoiceOnCop(const wchar_t* line, int priority) const
{
    if (m_Cop && m_Cop->GetSoundComponent())
        m_Cop->GetSoundComponent()->PlayVOCareer(line, priority);
}

// Measures the straight line between the two cars, not the way along the track, so cars on
// neighbouring stretches of a bend can count as near. A gap exactly equal to the escape distance
// is still near, and a missing car is never far.
bool InterceptorComponent::InternalCarsFar() const
{
    if (!m_Racer || !m_Cop)
        return false;
    const Vectormath::Aos::Vector3 gap = m_Racer->GetCarPosition() - m_Cop->GetCarPosition();
    return Vectormath::Aos::length(gap) > GetEscapeDistance();
}

// The rule check comes before the clocks move, so it judges the timers as the previous step left
// them. A timer that reaches zero in this step is therefore acted on in the next one.
void InterceptorComponent::InRaceCallback(const qx::Timestep& step)
{
    InterceptorBaseComponent::InRaceCallback(step);
    CheckRaceEndConditions();
    // The race end has set the timers for the outro; this step is over.
    if (IsRaceEnded())
        return;
    const bool far = InternalCarsFar();
    const TimerPtr& raceTimer = GetRaceTimer();
    const float winTimer = GetWinTimerSeconds();
    if (IsHost()) {
        // Once set, this flag stays until OnReset and no new escape can begin. With a win timer of
        // 10 s it is set at 20 s left on the race timer. An escape already running at that moment
        // may finish; the flag is then set only after the cars have come near again.
        if (!m_FinalCountdown && !m_EscapeTimer->m_Running && raceTimer &&
            raceTimer->GetSeconds() <= 2.0f * winTimer)
            m_FinalCountdown = true;
        // A running escape keeps its remaining seconds, while one near step refills the timer, so
        // separate escapes do not add up. With a win timer of 10 s, 7 s far leaves 3 s, and a
        // single step near brings it back to 10 s.
        if (far && !m_FinalCountdown) {
            m_EscapeTimer->m_Running = true;
        } else {
            m_EscapeTimer->SetSeconds(winTimer);
            m_EscapeTimer->m_Running = false;
        }
    }
    m_EscapeTimer->Update(step);

    // The health lines are the cop's to say.
    UpdateHealthLines(step, m_Cop.get());
    if (m_CopHealth)
        m_CopHealth->Update(step);
    UpdateRaceTimer(step);

    if (IsHost())
        UpdateRacerOutsideRadius(step, far);
}

// Rates by playing time, shorter being better, with both bounds inclusive. With the fallback
// bounds of 40 and 60 s, 40 s is gold, 60 s is silver and anything longer is bronze. It never
// gives None, so it suits only the side that won.
Rating::Rating InterceptorComponent::InternalRating() const
{
    const float played = GetRacePlayingTime();
    const float gold = m_Description ? m_Description->m_GoldTime : 40.0f;
    const float silver = m_Description ? m_Description->m_SilverTime : 60.0f;
    if (played <= gold)
        return Rating::Gold;
    if (played <= silver)
        return Rating::Silver;
    return Rating::Bronze;
}

// The order of the tests settles ties: when both cars are wrecked in the same step, the racer's
// wreck is seen first and the cop wins. An escape needs the gap to be open now as well as the
// timer at zero. A car without a health component cannot lose by wreck. False means the chase goes
// on and no result was set.
bool InterceptorComponent::OnCheckRaceEndConditions()
{
    if (!m_Racer || !m_Cop)
        return false;
    bool copWins = false;
    if (m_RacerHealth && m_RacerHealth->GetHealth() <= 0.0f)
        copWins = true;
    else if (m_CopHealth && m_CopHealth->GetHealth() <= 0.0f)
        copWins = false;
    else if (InternalCarsFar() && m_EscapeTimer->GetSeconds() <= 0.0f)
        copWins = false;
    else if (GetRaceTimer() && GetRaceTimer()->GetSeconds() <= 0.0f)
        copWins = false;
    else
        return false;
    const bool localIsCop = GetLocalDriver() == m_Cop;
    // Equal flags mean the local side won. A local racer with a wrecked cop compares false with
    // false and is completed; a local cop in the same case compares true with false and is not.
    if (localIsCop == copWins)
        SetResults(EventResultType::Completed, InternalRating());
    else
        SetResults(EventResultType::NotCompleted, Rating::None);
    return true;
}

// The side of the radius is recorded in every call, but a line is spoken only once the cooldown
// has run out. A crossing during the cooldown is therefore dropped, not announced late.
void InterceptorComponent::UpdateRacerOutsideRadius(const qx::Timestep& step, bool outside)
{
    if (m_RadiusVoiceCooldown > 0.0f) {
        m_RadiusVoiceCooldown -= static_cast<float>(step.GetMilliseconds()) * 0.001f;
    } else if (!m_RacerOutside && outside) {
        InternalVoiceOnCop(kExitRadiusVoice, kRadiusVoicePriority);
        m_RadiusVoiceCooldown = kRadiusVoiceCooldownSeconds;
    } else if (m_RacerOutside && !outside) {
        InternalVoiceOnCop(kEnterRadiusVoice, kRadiusVoicePriority);
        if (m_Racer && m_Racer->GetSoundComponent())
            m_Racer->GetSoundComponent()->PlayVOCareer(kEnterRadiusVoice, kRadiusVoicePriority);
        m_RadiusVoiceCooldown = kRadiusVoiceCooldownSeconds;
    }
    m_RacerOutside = outside;
}

// InternalQueueOutro reads the results and picks the next state, so it has to run after the
// results are set and before PlayOutroThenResult.
void InterceptorComponent::OnRaceEnded()
{
    InterceptorBaseComponent::OnRaceEnded();
    StopChaseCars();
    InternalQueueOutro();
    PlayOutroThenResult();
}

void InterceptorComponent::InternalQueueOutro()
{
    // Clearing first means an early return below leaves no state from earlier in the race queued.
    SetNextState(StatePtr());
    if (m_TutorialState) {
        SetNextState(m_TutorialOutro);
        return;
    }
    if (!m_Cop || !m_Racer)
        return;
    // The outro follows the cop's result whichever side is local, and a missing result counts as a
    // lost chase for the cop. A car without a health component reads as 1, which means not
    // wrecked.
    const boost::shared_ptr<EventResult> copResult = GetEventResult(m_Cop);
    const float copHealth = m_CopHealth ? m_CopHealth->GetHealth() : 1.0f;
    const float racerHealth = m_RacerHealth ? m_RacerHealth->GetHealth() : 1.0f;
    if (!copResult || !copResult->IsCompleted()) {
        m_OutroVoiceLine = kCopLoseVoice;
        // A cop who lost with health left was outrun or ran out of time, and each side sees its
        // own outro for that. A wrecked cop gives both sides the same crash outro.
        if (copHealth > 0.0f) {
            SetNextState(GetLocalDriver() == m_Cop ? m_CopLostRacerOutro : m_RacerEscapeOutro);
        } else {
            m_Cop->SetCollisionEffectsEnabled(true);
            SetNextState(m_CopCrashOutro);
            PostToCar(m_Racer.get(), InterceptorTakedownEvent());
        }
        return;
    }
    m_OutroVoiceLine = kCopWinVoice;
    m_Racer->SetCollisionEffectsEnabled(true);
    SetNextState(racerHealth > 0.0f ? m_CopCaughtRacerOutro : m_RacerCrashOutro);
    // The police car brakes to a halt, whoever drives it.
    if (car::PlayerCarController* player = dynamic_cast<car::PlayerCarController*>(m_Cop->GetController().get()))
        player->SetHoldBrakes(true);
    if (car::AICarController* ai = dynamic_cast<car::AICarController*>(m_Cop->GetAIController().get()))
        ai->SetStopped(true);
    PostToCar(m_Cop.get(), InterceptorTakedownEvent());
}

// The cop's crash outro also ends here, through the callback set in Initialize. The voice line was
// chosen earlier by InternalQueueOutro.
void InterceptorComponent::OnOutroComplete()
{
    RaceComponent::OnOutroComplete();
    PlayOutroVoice();
    AdvanceState(false);
}

void InterceptorComponent::OnResultStateComplete()
{
    OnChaseResultStateComplete();
}

void InterceptorComponent::PostCompletionEvent(Rating::Rating rating)
{
    if (GetLocalDriver())
        GetLocalDriver()->PostEvent(WinInterceptorEvent(rating));
}

}  // namespace event
}  // namespace zarn
