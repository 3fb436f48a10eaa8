// The running Sirenrun chase: the rule check of every fixed step, the bust
// countdown, the finish and reset lines, the two cinematics that interrupt
// the race, the results and the race end.

#include <cmath>

#include <boost/make_shared.hpp>

#include "general/components/EventsComponent.h"
#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/componentsold/Actor.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "vectormath/Vector3.h"
#include "zarn/car/ai/CopSpawner.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/SirenrunDescriptionComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/RaceCompletionEvent.h"
#include "zarn/event/simulation/RaceOutcomeEvents.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/event/state/TutorialStateComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

namespace {

// The win as an event that carries its rating; PostCompletionEvent posts it to the local driver.
typedef RaceCompletionEvent<kWinSirenrunEventId, &_WinSirenrunEventName> WinSirenrunEvent;

// Gives null both for an empty driver and for one that is not a RaycastDriver, so callers test the
// result. The pointer is borrowed and does not keep the car alive.
car::RaycastDriver* AsRaycast(const RaceComponent::DriverPtr& driver)
{
    return dynamic_cast<car::RaycastDriver*>(driver.get());
}

}  // namespace

// One fixed step of the running race. Losses are checked before the finish line, so a racer
// already wrecked, busted or out of time loses even if this step would carry it over the line.
void SirenrunComponent::InRaceCallback(const qx::Timestep& step)
{
    InterceptorBaseComponent::InRaceCallback(step);
    CheckRaceEndConditions();
    // The race end has queued the outro; nothing more is checked this step.
    if (IsRaceEnded())
        return;
    m_EscapeTimer->Update(step);
    // The health lines are the player's own to hear.
    UpdateHealthLines(step, AsRaycast(GetLocalDriver()));
    // Runs after the end check above, so a countdown that reaches zero here ends the race on a
    // later step's check, not on this one.
    InternalUpdateBust(step);
    if (m_CopSpawner && m_Racer)
        m_CopSpawner->UpdateCop(step, m_Racer);
    if (m_CopHealth)
        m_CopHealth->Update(step);
    UpdateRaceTimer(step);

    const track::TrackPositionComponent* position =
        m_Racer ? m_Racer->GetTrackPositionComponent().get() : nullptr;
    // InternalUpdateFinishLine uses the racer and its track position without testing them, so this
    // return must stay ahead of it. The two stored distances then keep their last values.
    if (!position || !position->track || !position->currentPiece)
        return;
    InternalUpdateFinishLine();
    if (IsRaceEnded())
        return;

    // Behind means against the race direction: with the start at 100, the reset line lies at 70,
    // or at 130 in a reversed race.
    const float reset = m_Reverse ? m_StartDistance + kResetDistanceBehindStart
                                  : m_StartDistance - kResetDistanceBehindStart;
    bool backwards = false;
    // Reads the pair of distances InternalUpdateFinishLine has just stored, so it has to follow
    // that call. Only a backwards crossing respawns the racer; driving forwards over this line
    // does nothing.
    if (CheckRacerCrossedLine(reset, backwards) && backwards && m_StartLinePosition)
        RespawnDriver(m_Racer, m_StartLinePosition->GetSplinePointInfo());
}

// InternalUpdateBust calls this on each step the racer is not being caught, so the own-text test
// is what keeps it from wiping other warnings off the HUD.
void SirenrunComponent::InternalHideOwnWarning() const
{
    IRaceHUD* hud = GetHUD();
    if (hud && hud->IsWarningMessageVisible() && hud->IsWarningMessageOwnText())
        hud->SetWarningMessageVisible(false);
}

void SirenrunComponent::InternalUpdateBust(const qx::Timestep& step)
{
    // With the cop absent, disabled, not yet spawned or flipped, the countdown holds its value: it
    // neither runs down nor refills.
    if (!m_Cop || !m_Cop->IsEnabled() || !IsCopSpawned() || m_Cop->IsFlipped(qx::Timestep(0)))
        return;
    const car::RaycastDriver* local = AsRaycast(GetLocalDriver());
    if (!local)
        return;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float d = Vectormath::Aos::length(local->GetCarPosition() - m_Cop->GetCarPosition());
    // A car without a rigid body counts as standing still, so distance alone then decides.
    const float v = local->GetRigidBody() ? Vectormath::Aos::length(local->GetRigidBody()->GetLinearVelocity()) : 0.0f;
    if (d < tweaks.m_InterceptorRacerCatchMaxDistance && v < tweaks.m_InterceptorRacerCatchMaxRacerSpeed) {
        // Milliseconds to seconds: a 16 ms step takes 0.016 off. This comes before the HUD test,
        // so a bust does not depend on a HUD being there.
        m_BustCountdown -= static_cast<float>(step.GetMilliseconds()) * 0.001f;
        IRaceHUD* hud = GetHUD();
        if (!hud)
            return;
        qx::String text = m_SirenrunServices.m_GetText ? m_SirenrunServices.m_GetText(kBustedCountdownText)
                                                       : qx::String();
        // The countdown can pass below zero within a step; only the shown number is clamped, while
        // the end check accepts zero or less.
        const float shown = m_BustCountdown < 0.0f ? 0.0f : m_BustCountdown;
        qx::internal::Replace(qx::FormatOptions::Default, text, 0, shown);
        hud->SetWarningMessageString(text);
        if (!hud->IsWarningMessageVisible())
            hud->SetWarningMessageVisible(true);
        return;
    }
    // A single step out of reach or above the speed limit refills the whole countdown, so the
    // racer must be held without a break.
    m_BustCountdown = tweaks.m_InterceptorRacerCatchTimerSeconds;
    InternalHideOwnWarning();
}

// Moves the distance pair on by one step, then acts on a crossing of the finish. It must run once
// per step, or CheckRacerCrossedLine would compare the wrong two positions.
void SirenrunComponent::InternalUpdateFinishLine()
{
    m_PreviousDistance = m_CurrentDistance;
    m_CurrentDistance = m_Racer->GetTrackPositionComponent()->GetMainPathDistance();
    if (m_FirstStepCounter > 0) {
        m_FirstStepCounter = 0;
        // Equal distances make an empty step, so neither the finish nor the reset line can
        // register a crossing from a stale position.
        m_PreviousDistance = m_CurrentDistance;
        m_FinishArmed = true;
        // Where the start is the finish, a racer on or just behind the line
        // would win at its first metre: the finish waits for that crossing
        // to arm it, and the win comes a lap later.
        if (m_StartDistance == m_FinishDistance && m_MainPathLength > 0.0f) {
            // On a 1000 lap with the line at 100, a racer at 98 is 2 behind and leaves the finish
            // disarmed; one at 102 gives -2, wrapped to 998, and arms it at once.
            float behind = m_Reverse ? m_CurrentDistance - m_StartDistance : m_StartDistance - m_CurrentDistance;
            if (behind < 0.0f)
                behind += m_MainPathLength;
            m_FinishArmed = !(behind < 0.5f * m_MainPathLength);
        }
        return;
    }
    bool backwards = false;
    if (!CheckRacerCrossedLine(m_FinishDistance, backwards))
        return;
    // Backing over the line disarms the finish, and the next forward crossing only arms it again,
    // so shuttling across the line cannot win.
    if (backwards)
        m_FinishArmed = false;
    else if (m_FinishArmed)
        RacerCrossedFinishLine();
    else
        m_FinishArmed = true;
}

bool SirenrunComponent::InternalIsTrackLooped() const
{
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    return scene && scene->GetTrackComponent() && scene->GetTrackComponent()->looped;
}

// Tests the span between the last two distances against x, after undoing a wrap past the lap's
// end. The result covers one step only, and backwards is relative to the race direction, not to
// growing distance.
bool SirenrunComponent::CheckRacerCrossedLine(float x, bool& backwards) const
{
    float p = m_PreviousDistance;
    float c = m_CurrentDistance;
    const float L = m_MainPathLength;
    if (InternalIsTrackLooped()) {
        // True when the distance fell by more than half a lap, which is read as passing the lap's
        // end. With a lap of 1000, going from 990 to 10 makes c 1010, and a line at 5 becomes
        // 1005, between the two.
        if (p > c && p - c > L + c - p) {
            c += L;
            if (p > x)
                x += L;
        } else if (p <= c && c - p > L + p - c) {
            // The mirror case: from 10 back to 990, p becomes 1010 and a line at 5 becomes 1005,
            // so the move counts as a short one downwards.
            p += L;
            if (c > x)
                x += L;
        }
    }
    backwards = false;
    // The step's starting point is included and its end is not, so a racer that stops exactly on
    // the line and drives on is counted once. A standing car crosses nothing.
    const bool up = p <= x && x < c;
    const bool down = c < x && x <= p;
    if (!up && !down)
        return false;
    backwards = up ? m_Reverse : !m_Reverse;
    return true;
}

// Rates the win by the seconds left on the race timer. Without a description 75 seconds earns
// silver, since the fallback marks are 120 and 60; a missing timer counts as zero left.
bool SirenrunComponent::RacerCrossedFinishLine()
{
    const float left = GetRaceTimer() ? GetRaceTimer()->GetSeconds() : 0.0f;
    const float gold = m_Description ? m_Description->m_GoldTimeRemaining : 120.0f;
    const float silver = m_Description ? m_Description->m_SilverTimeRemaining : 60.0f;
    Rating::Rating rating = Rating::Bronze;
    if (left >= gold)
        rating = Rating::Gold;
    else if (left >= silver)
        rating = Rating::Silver;
    SetResults(EventResultType::Completed, rating);
    // Through the race's completion, so the win is posted, the race marked
    // ended and a host's results sent, as for every other end.
    CompleteRace();
    if (GetServices().m_PlayWhiteFlash)
        GetServices().m_PlayWhiteFlash(kFinishFlashSeconds);
    return true;
}

// A missing health component or race timer switches its own condition off. A clock at zero does
// not lose the race while the escape timer is running.
bool SirenrunComponent::OnCheckRaceEndConditions()
{
    const bool wrecked = m_RacerHealth && m_RacerHealth->GetHealth() <= 0.0f;
    const bool busted = m_BustCountdown <= 0.0f;
    const bool outOfTime = GetRaceTimer() && GetRaceTimer()->GetSeconds() <= 0.0f && !m_EscapeTimer->m_Running;
    if (!wrecked && !busted && !outOfTime)
        return false;
    SetResults(EventResultType::NotCompleted, Rating::None);
    return true;
}

// Measures along the race direction, adding a lap where the way passes the lap's end. Forwards
// with start 900, finish 100 and lap 1000, a racer at 50 has covered 150 of 200, which gives 0.75.
float SirenrunComponent::GetLocalDriverPercentComplete() const
{
    if (!m_FinishArmed)
        return 0.0f;
    const float s = m_StartDistance;
    const float f = m_FinishDistance;
    const float c = m_CurrentDistance;
    const float L = m_MainPathLength;
    float covered = 0.0f;
    float total = 0.0f;
    if (!m_Reverse) {
        covered = c > s ? c - s : c + L - s;
        total = s < f ? f - s : f + L - s;
    } else {
        covered = c <= s ? s - c : s + L - c;
        // Start and finish on one line is a whole lap, as going forwards.
        total = s < f ? s + L - f : (s > f ? s - f : L);
    }
    // Written as a negated comparison so that a NaN total is caught together with zero and
    // negative ones before the division.
    if (!(total > 0.0f) || !std::isfinite(covered) || !std::isfinite(total))
        return 0.0f;
    const float share = covered / total;
    if (share < 0.0f)
        return 0.0f;
    return share > 1.0f ? 1.0f : share;
}

// Interrupts the race for the cop's arrival; without that cinematic it does nothing.
// OnSpawnOpponentCinematicComplete later hands the cop its race controller and resumes the race.
void SirenrunComponent::OnSpawnCop()
{
    if (!m_SpawnOpponentCinematic)
        return;
    m_SpawnOpponentCinematic->Reset();
    SetupCinematicLocators(m_SpawnOpponentCinematic);
    if (m_Cop) {
        m_SpawnOpponentCinematic->SetCop(boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver()));
        m_SpawnOpponentCinematic->SetRacer(m_Cop);
    }
    SetNextState(m_SpawnOpponentCinematic);
    AdvanceState(false);
}

void SirenrunComponent::OnSpawnOpponentCinematicComplete()
{
    if (m_Cop && m_Cop->GetRaceController()) {
        m_Cop->SetController(m_Cop->GetRaceController());
        m_Cop->GetRaceController()->SetActive(true);
    }
    EnableTraffic();
    OnInRaceCinematicComplete();
}

// The shared way back from both cinematics. It restores the local driver's race controller, which
// StartCopCrashCinematic replaces with the AI one.
void SirenrunComponent::OnInRaceCinematicComplete()
{
    SetNextState(GetInRaceState());
    AdvanceState(false);
    const DriverPtr local = GetLocalDriver();
    if (local && local->GetRaceController())
        local->SetController(local->GetRaceController());
}

void SirenrunComponent::StartCopCrashCinematic()
{
    if (m_CopSpawner)
        m_CopSpawner->OnStartCopCrashCinematic();
    // The spawner call and the cancelling of power-ups aimed at the cop happen even when there is
    // no crash cinematic to play.
    const DriverPtr local = GetLocalDriver();
    if (local && local->GetPowerUpManager())
        local->GetPowerUpManager()->CancelPowerUpsTargettingDriver(m_Cop.get());
    if (!m_CopCrashOutro)
        return;
    m_CopCrashOutro->Reset();
    m_CopCrashOutro->SetRacer(boost::dynamic_pointer_cast<car::RaycastDriver>(local));
    if (m_Cop)
        m_CopCrashOutro->SetCop(m_Cop);
    InternalHideOwnWarning();
    SetNextState(m_CopCrashOutro);
    AdvanceState(false);
    // The AI drives the player's car during the cinematic, until OnInRaceCinematicComplete gives
    // control back.
    if (local)
        local->SetController(local->GetAIController());
}

// Resumes the race, then rewards the takedown with a full nitro charge. Traffic, enabled when the
// cop arrived, is switched off again.
void SirenrunComponent::OnCopCrashCinematicComplete()
{
    if (m_CopSpawner)
        m_CopSpawner->OnEndCopCrashCinematic();
    OnInRaceCinematicComplete();
    if (m_Racer && m_Racer->GetPowerUpManager())
        m_Racer->GetPowerUpManager()->SetNitroFullyCharged();
    PostToCar(m_Racer.get(), SirenrunCopTakedownEvent());
    DisableTraffic();
}

void SirenrunComponent::OnRaceEnded()
{
    InterceptorBaseComponent::OnRaceEnded();
    StopChaseCars();
    if (const car::RaycastDriver* local = AsRaycast(GetLocalDriver()))
        if (local->GetSoundComponent())
            local->GetSoundComponent()->StopOverdriveSound();
    // The outro must be queued before PlayOutroThenResult starts the closing sequence.
    InternalQueueOutro();
    PlayOutroThenResult();
}

void SirenrunComponent::InternalQueueOutro()
{
    // Cleared first so that the return for a missing car leaves no earlier state queued.
    SetNextState(StatePtr());
    if (m_TutorialState) {
        SetNextState(m_TutorialOutro);
        return;
    }
    if (!m_Cop || !m_Racer)
        return;
    // The cop's own result decides the outcome: missing or not completed means the racer escaped.
    const boost::shared_ptr<EventResult> copResult = GetEventResult(m_Cop);
    if (!copResult || !copResult->IsCompleted()) {
        SetNextState(m_RacerEscapeOutro);
        m_OutroVoiceLine = kCopLoseVoice;
        return;
    }
    m_OutroVoiceLine = kCopWinVoice;
    m_Racer->SetCollisionEffectsEnabled(true);
    // A racer with health left was busted and gets the red flash; one without health, or without a
    // health component, gets the crash outro. The takedown event follows in both cases.
    if (m_RacerHealth && m_RacerHealth->GetHealth() > 0.0f) {
        SetNextState(m_CopCaughtRacerOutro);
        InternalPlayColouredFlash(255, 0, 0);
    } else {
        SetNextState(m_RacerCrashOutro);
    }
    PostToCar(m_Cop.get(), SirenrunTakedownEvent());
}

void SirenrunComponent::OnOutroComplete()
{
    // Calls RaceComponent directly, bypassing the pursuit base.
    RaceComponent::OnOutroComplete();
    if (m_Cop && m_Cop->GetController())
        m_Cop->GetController()->ApplyBrake();
    PlayOutroVoice();
    AdvanceState(false);
}

void SirenrunComponent::OnResultStateComplete()
{
    OnChaseResultStateComplete();
}

void SirenrunComponent::PostCompletionEvent(Rating::Rating rating)
{
    if (GetLocalDriver())
        GetLocalDriver()->PostEvent(WinSirenrunEvent(rating));
}

}  // namespace event
}  // namespace zarn
