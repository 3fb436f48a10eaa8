// The running one-on-one chase: the rule check of every fixed step, the
// four ways it ends, the results of both sides and the race end.

#include <boost/make_shared.hpp>

#include "general/components/EventsComponent.h"
#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/componentsold/Actor.h"
#include "vectormath/Vector3.h"
#include "zarn/car/AICarController.h"
#include "zarn/car/CarSoundComponent.h"
#include "zarn/car/EngineComponent.h"
#include "zarn/car/HealthComponent.h"
#include "zarn/car/PlayerCarController.h"
#include "zarn/car/RaycastDriver.h"
#include "zarn/event/EventResult.h"
#include "zarn/event/InterceptorComponent.h"
#include "zarn/event/RaceCompletionEvent.h"
#include "zarn/event/RaceOutcomeEvents.h"
#include "zarn/event/TimerComponent.h"
#include "zarn/event/description/InterceptorDescriptionComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/layers/ZARNScene.h"
#include "zarn/powerups/PowerUpManager.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

namespace {

// Runs the chase while the cars are racing and settles it when it ends. Each fixed step enters
// through InRaceCallback, which tests for an end first and only then advances the escape timer,
// the cars' health and the race timer. The end test picks a winner from health, distance and the
// two timers, and SetResults stores a result for both sides. OnRaceEnded needs those results
// already stored, because the choice of outro reads the cop's.
typedef RaceCompletionEvent<kWinInterceptorEventId, &_WinInterceptorEventName> WinInterceptorEvent;
typedef qx::BaseEvent<InterceptorComponent::kOneMinuteLeftEvent, &qx::_BaseEventName> OneMinuteLeftEvent;
typedef qx::BaseEvent<InterceptorComponent::kThirtySecondsLeftEvent, &qx::_BaseEventName> ThirtySecondsLeftEvent;
typedef qx::BaseEvent<InterceptorComponent::kLowHealthEvent, &qx::_BaseEventName> LowHealthEvent;
typedef qx::BaseEvent<InterceptorComponent::kCriticalHealthEvent, &qx::_BaseEventName> CriticalHealthEvent;
typedef qx::BaseEvent<InterceptorComponent::kTutorialCompleteEvent, &qx::_BaseEventName> TutorialCompleteEvent;

// A maximum of zero gives 0 instead of a division by zero, and the caller treats 0 as no warning
// to give. With 30 left of 120 the share is 25, which still counts as critical.
float HealthPercent(const car::HealthComponent& health)
{
    return health.GetMaxHealth() > 0.0f ? health.GetHealth() / health.GetMaxHealth() * 100.0f : 0.0f;
}

}  // namespace

void InterceptorComponent::InternalPostToLocal(const qx::Event& event) const
{
    if (GetLocalDriver())
        GetLocalDriver()->PostEvent(event);
}

void InterceptorComponent::InternalVoiceOnCop(const wchar_t* line, int priority) const
{
    if (m_Cop && m_Cop->GetSoundComponent())
        m_Cop->GetSoundComponent()->PlayVOCareer(line, priority);
}

// The gap is the straight line between the cars, not the distance along the track. A missing car,
// or a gap of exactly the escape distance, counts as near.
bool InterceptorComponent::InternalCarsFar() const
{
    if (!m_Racer || !m_Cop)
        return false;
    const Vectormath::Aos::Vector3 gap = m_Racer->GetCarPosition() - m_Cop->GetCarPosition();
    return Vectormath::Aos::length(gap) > GetEscapeDistance();
}

void InterceptorComponent::InRaceCallback(const qx::Timestep& step)
{
    InterceptorBaseComponent::InRaceCallback(step);
    // The end check sees the timers as the previous step left them, so a timer that reaches zero
    // below ends the race on the next step.
    CheckRaceEndConditions();
    // The race end has set the timers for the outro; this step is over.
    if (IsRaceEnded())
        return;
    const bool far = InternalCarsFar();
    const TimerPtr& raceTimer = GetRaceTimer();
    const float winTimer = GetWinTimerSeconds();
    if (IsHost()) {
        // With a win timer of 10 the final countdown starts at 20 seconds left, but an escape
        // already being timed may run on until the cop closes the gap. Once set, the flag stays
        // until OnReset and keeps the escape timer full.
        if (!m_FinalCountdown && !m_EscapeTimer->m_Running && raceTimer &&
            raceTimer->GetSeconds() <= 2.0f * winTimer)
            m_FinalCountdown = true;
        if (far && !m_FinalCountdown) {
            m_EscapeTimer->m_Running = true;
        } else {
            // Coming back within the distance refills the timer, so only an unbroken stretch
            // outside wins: after 9 of 10 seconds away, one near step means starting from 10
            // again.
            m_EscapeTimer->SetSeconds(winTimer);
            m_EscapeTimer->m_Running = false;
        }
    }
    m_EscapeTimer->Update(step);

    if (m_RacerHealth) {
        m_RacerHealth->Update(step);
        const float p = HealthPercent(*m_RacerHealth);
        if (p > 0.0f) {
            // At most one warning goes out per step, and its flag keeps it from repeating. A fall
            // from 55 to 45 percent gives the low line, a later fall to 25 the critical one.
            if (!IsCriticalHealthLineGiven() && p <= kCriticalHealthPercent) {
                InternalVoiceOnCop(kCriticalHealthVoice, kHealthVoicePriority);
                InternalPostToLocal(CriticalHealthEvent());
                SetCriticalHealthLineGiven(true);
            } else if (!IsLowHealthLineGiven() && p <= kLowHealthPercent) {
                InternalVoiceOnCop(kLowHealthVoice, kHealthVoicePriority);
                InternalPostToLocal(LowHealthEvent());
                SetLowHealthLineGiven(true);
            }
        }
    }
    if (m_CopHealth)
        m_CopHealth->Update(step);

    if (raceTimer) {
        // A mark fires only on the step that crosses it: 60.01 to 59.99 posts the one-minute
        // event, while a race that starts at exactly 60 does not post it.
        const float before = raceTimer->GetSeconds();
        raceTimer->Update(step);
        const float after = raceTimer->GetSeconds();
        if (after < 0.0f)
            raceTimer->SetSeconds(0.0f);
        else if (before > kOneMinuteLeftSeconds && after <= kOneMinuteLeftSeconds)
            InternalPostToLocal(OneMinuteLeftEvent());
        else if (before > kThirtySecondsLeftSeconds && after <= kThirtySecondsLeftSeconds)
            InternalPostToLocal(ThirtySecondsLeftEvent());
    }

    if (IsHost())
        UpdateRacerOutsideRadius(step, far);
}

// Shorter is better and both limits are inclusive. With the fallback times of 40 and 60 seconds,
// 40 is gold, 41 silver and 61 bronze.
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

bool InterceptorComponent::OnCheckRaceEndConditions()
{
    if (!m_Racer || !m_Cop)
        return false;
    // The order settles ties: the racer's wreck is tested first, so if both cars are wrecked in
    // one step the cop wins. An escape needs the cars still apart as well as an empty escape
    // timer.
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
    // The local player has won when both values agree: a cop player with a cop win, or a racer
    // player (false) with a racer win (false).
    if (localIsCop == copWins)
        SetResults(EventResultType::Completed, InternalRating());
    else
        SetResults(EventResultType::NotCompleted, Rating::None);
    return true;
}

// Writes both sides at once, so later code can ask for either car's result whoever is local. The
// rating goes to the side that completed; on a loss found by the rule check it is None for the
// opponent too.
void InterceptorComponent::SetResults(EventResultType::EventResultType type, Rating::Rating rating)
{
    const DriverPtr opponent = GetOpponent();
    const DriverPtr local = GetLocalDriver();
    if (type == EventResultType::Completed) {
        SetEventResult(opponent, boost::make_shared<RatedEventResult>(EventResultType::NotCompleted, Rating::None));
        SetEventResult(local, boost::make_shared<RatedEventResult>(EventResultType::Completed, rating));
    } else {
        SetEventResult(opponent, boost::make_shared<RatedEventResult>(EventResultType::Completed, rating));
        SetEventResult(local, boost::make_shared<RatedEventResult>(type, Rating::None));
    }
}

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
    // The side is recorded even while the cooldown runs, so a crossing in that time is not
    // announced late. Leaving 10 seconds into the 30 and staying outside gives no exit line.
    m_RacerOutside = outside;
}

void InterceptorComponent::OnRaceEnded()
{
    InterceptorBaseComponent::OnRaceEnded();
    m_EscapeTimer->SetSeconds(0.0f);
    m_EscapeTimer->m_Running = false;
    for (const RaycastDriverPtr& car : {m_Racer, m_Cop})
        if (car)
            car->SetCollisionEffectsEnabled(false);

    InternalQueueOutro();

    const StatePtr queued = GetNextState();
    const bool crash = queued && (queued == StatePtr(m_RacerCrashOutro) || queued == StatePtr(m_CopCrashOutro));
    CancelChaseGadgets(crash);

    // With an outro, the result state is queued behind it, and OnOutroComplete or
    // OnTutorialOutroComplete moves on to it later. Without one, the result state is entered at
    // once.
    if (queued) {
        AdvanceState(false);
        SetNextState(m_ResultState);
    } else {
        SetNextState(m_ResultState);
        AdvanceState(false);
    }

    for (const RaycastDriverPtr& car : {m_Racer, m_Cop})
        DisableCarNitro(car.get());
}

void InterceptorComponent::InternalQueueOutro()
{
    SetNextState(StatePtr());
    if (m_TutorialState) {
        SetNextState(m_TutorialOutro);
        return;
    }
    if (!m_Cop || !m_Racer)
        return;
    const boost::shared_ptr<EventResult> copResult = GetEventResult(m_Cop);
    const float copHealth = m_CopHealth ? m_CopHealth->GetHealth() : 1.0f;
    const float racerHealth = m_RacerHealth ? m_RacerHealth->GetHealth() : 1.0f;
    // A cop without a stored result is treated as the loser. If the car still has health it was
    // not wrecked, and the local side selects which of the two escape films is shown.
    if (!copResult || !copResult->IsCompleted()) {
        m_OutroVoiceLine = kCopLoseVoice;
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

void InterceptorComponent::OnOutroComplete()
{
    RaceComponent::OnOutroComplete();
    if (m_ChaseServices.m_PlaySound && !m_OutroVoiceLine.empty())
        m_ChaseServices.m_PlaySound(m_OutroVoiceLine);
    AdvanceState(false);
}

void InterceptorComponent::OnResultStateComplete()
{
    if (m_Cop && m_Cop->GetSoundComponent())
        m_Cop->GetSoundComponent()->StopSirenSound();
    if (const car::RaycastDriver* local = dynamic_cast<const car::RaycastDriver*>(GetLocalDriver().get()))
        if (local->GetSoundComponent())
            local->GetSoundComponent()->StopEngineSound();
    AdvanceState(false);
}

// The event goes out before the commit, and both come before the race is completed. With
// m_TutorialState set, InternalQueueOutro then chooses the tutorial outro.
void InterceptorComponent::OnTutorialComplete()
{
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    const DriverPtr player = scene && scene->GetPlayer() ? DriverPtr(scene->GetPlayer()) : GetLocalDriver();
    if (player)
        player->PostEvent(TutorialCompleteEvent());
    if (m_ChaseServices.m_CommitAchievements)
        m_ChaseServices.m_CommitAchievements();
    CompleteRace();
}

void InterceptorComponent::OnTutorialOutroComplete()
{
    AdvanceState(false);
}

void InterceptorComponent::PostCompletionEvent(Rating::Rating rating)
{
    if (GetLocalDriver())
        GetLocalDriver()->PostEvent(WinInterceptorEvent(rating));
}

}  // namespace event
}  // namespace zarn
