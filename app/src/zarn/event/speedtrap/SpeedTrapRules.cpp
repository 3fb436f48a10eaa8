// The speed trap's race: measuring and scoring the traps, the rule check of
// every physics step (clock, bust, wreck, health) and the end of the race.

#include <cmath>

#include <boost/make_shared.hpp>

#include "general/components/EventsComponent.h"
#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/componentsold/Actor.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "qx/layout/text/TextManager.h"
#include "vectormath/Vector3.h"
#include "zarn/car/ai/CopSpawner.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/common/SpeedUnits.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/SpeedTrapDescriptionComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/HUDMessageOptions.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/speedtrap/SpeedTrapComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CrossedCheckLineEvent.h"
#include "zarn/track/TrackCarDirection.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

namespace {

// The unit's text of the string table; its id when the table has none.
qx::String TrapUnitsText(bool kph)
{
    const qx::String id(SpeedUnits::GetUnitsStringID(kph));
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    const qx::String text = texts ? texts->GetString(id) : qx::String();
    return text.empty() ? id : text;
}

// The id is a template argument, so each alias is a type of its own and carries no other data
// here. InRaceCallback posts the time and trap events, InternalCheckHealthWarnings the two health
// events.
typedef qx::BaseEvent<SpeedTrapComponent::kOneMinuteLeftEventId, &qx::_BaseEventName> OneMinuteLeftEvent;
typedef qx::BaseEvent<SpeedTrapComponent::kThirtySecondsLeftEventId, &qx::_BaseEventName> ThirtySecondsLeftEvent;
typedef qx::BaseEvent<SpeedTrapComponent::kLowHealthEventId, &qx::_BaseEventName> LowHealthEvent;
typedef qx::BaseEvent<SpeedTrapComponent::kCriticalHealthEventId, &qx::_BaseEventName> CriticalHealthEvent;
typedef qx::BaseEvent<SpeedTrapComponent::kThreeLeftEventId, &qx::_BaseEventName> ThreeTrapsLeftEvent;
typedef qx::BaseEvent<SpeedTrapComponent::kOneLeftEventId, &qx::_BaseEventName> OneTrapLeftEvent;

// HUD message: type 0, not flagged, priority 2, interruptible.
constexpr int32_t kTrapMessageType = 0;
constexpr int32_t kTrapMessagePriority = 2;
constexpr int kVoicePriority = 1;
constexpr float kRedFlashRed = 255.0f;

float EventMessageSeconds()
{
    return debug::Tweaks::GetInstance()->m_HUDMessageDisplayTime;
}

// Whole miles per hour, by the HUD's own conversion.
int32_t WholeMilesPerHour(float metresPerSecond)
{
    // The absolute value lets a negative speed score like a forward one. The cast drops the
    // fraction, so 87.9 counts as 87, and the finite test is needed because converting NaN or
    // infinity to an integer is undefined.
    const float mph = std::fabs(metresPerSecond) * IRaceHUD::kMilesPerHourPerMetrePerSecond;
    return std::isfinite(mph) ? static_cast<int32_t>(mph) : 0;
}

}  // namespace

// Filters the crossing, finds its trap, adds the speed to the score, prepares the message, then
// either ends the race or opens the next trap. Every path returns false, so the result does not
// tell whether the trap was scored.
bool SpeedTrapComponent::OnCrossedCheckLine(const track::CrossedCheckLineEvent& event)
{
    const DriverPtr local = GetLocalDriver();
    if (!event.driver || event.driver != local)
        return false;
    // Only a crossing in the race direction counts; other direction values
    // are not filtered.
    const int32_t against = IsPathBackwards() ? track::TrackCarDirection::Forwards : track::TrackCarDirection::Backwards;
    if (event.direction == against)
        return false;
    const InfoPtr record = InternalRecordOf(local.get());
    if (RaceCompleteFlagSet() || !record || !event.checkLine)
        return false;

    boost::shared_ptr<SpeedTrapInfo::CheckLineInfo> hit;
    // Traps must be passed in list order. With trap 0 crossed and 1 and 2 open, a crossing of 2
    // steps over 0, meets the open 1 and is rejected, while a crossing of 1 is accepted. A second
    // crossing of 0 is found at once and is turned away by the crossed test further down.
    for (const boost::shared_ptr<SpeedTrapInfo::CheckLineInfo>& entry : record->m_CheckLines) {
        if (entry->line.get() == event.checkLine.get()) {
            hit = entry;
            break;
        }
        // A trap still to be passed comes first.
        if (!entry->crossed)
            return false;
    }
    if (!hit)
        return false;
    // A driver that is not a RaycastDriver gets a speed of 0, but the trap is still marked as
    // crossed.
    const boost::shared_ptr<car::RaycastDriver> car = boost::dynamic_pointer_cast<car::RaycastDriver>(local);
    const int32_t mph = WholeMilesPerHour(car ? car->GetScaledSpeed() : 0.0f);
    if (hit->crossed)
        return false;
    hit->crossed = true;
    // The score is the sum of whole miles per hour whatever unit the HUD shows: passes at 120.7
    // and 95.2 add 120 and 95, giving 215. The medal limits are compared with this sum, so they
    // are in miles per hour too.
    record->m_Score += static_cast<float>(mph);

    qx::String text;
    if (const qx::TextManager* texts = qx::TextManager::GetInstance())
        text = texts->GetString(qx::String(kCheckpointStringID));
    IRaceHUD* hud = GetHUD();
    // Placeholder 0 takes the trap number counted from one, 1 the speed in the HUD's unit and 2
    // the name of that unit. Without a HUD the speed stays in miles per hour and the unit is
    // empty.
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, hit->index + 1);
    qx::internal::Replace(qx::FormatOptions::Default, text, 1,
                          hud ? SpeedUnits::MphToUnit(static_cast<float>(mph), hud->IsMetric()) : mph);
    qx::internal::Replace(qx::FormatOptions::Default, text, 2,
                          hud ? TrapUnitsText(hud->IsMetric()) : qx::String());
    m_PendingTrapMessage = text;
    if (IsInRaceState() || ShouldDrawHUDMessagesInOutro()) {
        InternalPostTrapMessage();
        m_TrapMessagePending = false;
    } else {
        // Shown when the cinematic ends.
        m_TrapMessagePending = true;
    }

    // These counts choose the branch below. With five traps, the first crossing leaves four and
    // arms the cop, the second leaves three and the fourth leaves one, each of those two
    // scheduling a warning; the third does neither, and the fifth ends the race.
    const int32_t crossed = record->CountCrossed();
    const int32_t traps = static_cast<int32_t>(record->m_CheckLines.size());
    const TimerPtr& clock = GetRaceTimer();
    if (crossed == traps) {
        if (clock)
            clock->m_Running = false;
        // The win outro plays whenever all traps are crossed, even if the score is under bronze
        // and the result is NotCompleted.
        SetNextState(GetPlayerWinOutro());
        const int32_t score = static_cast<int32_t>(record->m_Score);
        boost::shared_ptr<RatedEventResult> result;
        if (!m_Description)
            result = boost::make_shared<RatedEventResult>(EventResultType::NotCompleted, Rating::None);
        else if (score >= m_Description->m_GoldSpeedScore)
            result = boost::make_shared<RatedEventResult>(EventResultType::Completed, Rating::Gold);
        else if (score >= m_Description->m_SilverSpeedScore)
            result = boost::make_shared<RatedEventResult>(EventResultType::Completed, Rating::Silver);
        else if (score >= m_Description->m_BronzeSpeedScore)
            result = boost::make_shared<RatedEventResult>(EventResultType::Completed, Rating::Bronze);
        else
            result = boost::make_shared<RatedEventResult>(EventResultType::NotCompleted, Rating::None);
        SetEventResult(local, result);
        CompleteRace();
    } else {
        DisableChecklineMesh(hit->line);
        EnableNextCheckline(local);
        if (const ActorPtr& actor = local->GetActor())
            if (const cs::component_ptr<general::components::EventsComponent> events =
                    actor->FindComponent<general::components::EventsComponent>())
                events->OnEvent(event);
        const float now = clock ? clock->GetSeconds() : 0.0f;
        // The clock counts down, so a later moment is a smaller number: with 40 seconds left and a
        // combined delay of 5, the warning is due at 35. If the result is below zero the warning
        // is never posted, because InRaceCallback loses the race before it reaches that mark.
        const float due = now - (EventMessageSeconds() + kWarningDelaySeconds);
        // With four traps or two the first trap schedules a warning and the
        // cop is never armed: only the first rule that applies is taken.
        if (traps - crossed == 3)
            m_ThreeLeftWarningTime = due;
        else if (traps - crossed == 1)
            m_OneLeftWarningTime = due;
        else if (crossed == 1 && m_CopSpawner)
            m_CopSpawner->EnableCop();
    }
    PlayCheckpointEffects(kTrapFlashSeconds, kTrapSound);
    return false;
}

// Posts the stored text and leaves m_TrapMessagePending to the callers. They clear it even when
// there is no HUD, so in that case the message is dropped and not retried.
void SpeedTrapComponent::InternalPostTrapMessage()
{
    if (IRaceHUD* hud = GetHUD())
        hud->PostEventMessage(layers::HUDMessageOptions(m_PendingTrapMessage, kTrapMessageType, false,
                                                        EventMessageSeconds(), kTrapMessagePriority, true));
}

// Shared by InRaceCallback, which ends the race on it, and LoseRace, which picks the outro by it,
// so both agree on what a wreck is. A missing health component or a player who is a cop never
// counts as wrecked.
bool SpeedTrapComponent::InternalPlayerWrecked() const
{
    const car::RaycastDriver* local = dynamic_cast<const car::RaycastDriver*>(GetLocalDriver().get());
    const HealthPtr health = InternalPlayerHealth();
    return local && !local->IsCop() && health && health->GetHealth() <= 0.0f;
}

// The order of one step: base class, clock, timed warnings, wreck, bust, cop, health. The state is
// tested after the base call because that call may already have left the race or finished it, and
// each check that can lose the race is followed by a return.
void SpeedTrapComponent::InRaceCallback(const qx::Timestep& step)
{
    CheckpointRaceComponent::InRaceCallback(step);
    if (!IsInRaceState() || RaceCompleteFlagSet())
        return;
    const DriverPtr local = GetLocalDriver();
    const TimerPtr& clock = GetRaceTimer();
    if (!local || !clock)
        return;
    // Both readings are kept because a mark fires only in the step that passes it. For a mark at
    // 35, going from 35.01 to 34.99 fires; in the next step the earlier reading is already below
    // 35, so it does not fire again.
    const float before = clock->GetSeconds();
    clock->Update(step);
    const float after = clock->GetSeconds();
    if (after < 0.0f) {
        // LoseRace picks the outro by its own order (wreck, bust, time),
        // and the race is over: nothing else of this frame may end it again.
        LoseRace();
        return;
    }

    // One step that jumps past both marks posts just the one-minute event.
    if (before > kOneMinuteSeconds && after <= kOneMinuteSeconds)
        local->PostEvent(OneMinuteLeftEvent());
    else if (before > kThirtySeconds && after <= kThirtySeconds)
        local->PostEvent(ThirtySecondsLeftEvent());
    if (before > m_ThreeLeftWarningTime && after <= m_ThreeLeftWarningTime) {
        local->PostEvent(ThreeTrapsLeftEvent());
        m_ThreeLeftWarningTime = kNoWarning;
    }
    if (before > m_OneLeftWarningTime && after <= m_OneLeftWarningTime) {
        local->PostEvent(OneTrapLeftEvent());
        m_OneLeftWarningTime = kNoWarning;
    }

    // Tested ahead of the bust, which matches the order in LoseRace: a wrecked player gets the
    // crash outro even when the cop is about to make the arrest.
    if (InternalPlayerWrecked()) {
        LoseRace();
        return;
    }
    InternalCheckBust(step);
    // The bust check may have called LoseRace. Without this test the cop would be driven and
    // health warnings posted after the race had ended.
    if (RaceCompleteFlagSet())
        return;

    const boost::shared_ptr<car::RaycastDriver> racer = boost::dynamic_pointer_cast<car::RaycastDriver>(local);
    if (m_CopSpawner && racer)
        m_CopSpawner->UpdateCop(step, racer);
    if (m_CopHealth)
        m_CopHealth->Update(step);
    const HealthPtr health = InternalPlayerHealth();
    if (health)
        health->Update(step);
    InternalCheckHealthWarnings();
}

// Runs the arrest countdown while the cop is close and the racer slow. When the cop is missing,
// disabled, not spawned or flipped, the method returns before touching the countdown, so it is
// paused at its value and not reset.
void SpeedTrapComponent::InternalCheckBust(const qx::Timestep& step)
{
    const DriverPtr local = GetLocalDriver();
    if (!m_CopDriver || !local || !m_CopDriver->IsEnabled() || !IsCopSpawned() || m_CopDriver->IsFlipped(qx::Timestep(0)))
        return;
    const car::RaycastDriver* racer = dynamic_cast<const car::RaycastDriver*>(local.get());
    if (!racer)
        return;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float distance = tweaks.m_InterceptorRacerCatchMaxDistance;
    const float speed = tweaks.m_InterceptorRacerCatchMaxRacerSpeed;
    const Vectormath::Aos::Vector3 apart = m_CopDriver->GetCarPosition() - racer->GetCarPosition();
    // Without a rigid body the racer counts as standing still, so distance alone decides.
    const Vectormath::Aos::Vector3 velocity =
        local->GetRigidBody() ? local->GetRigidBody()->GetLinearVelocity() : Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f);
    IRaceHUD* hud = GetHUD();
    // Squared lengths are compared with squared limits, which gives the same answer without a
    // square root. Both tests must hold: a fast racer beside the cop is not being caught.
    if (Vectormath::Aos::lengthSqr(apart) < distance * distance &&
        Vectormath::Aos::lengthSqr(velocity) < speed * speed) {
        // With a tweak of 2 seconds and steps of 0.5, the countdown reads 1.5, 1, 0.5 and 0, and
        // the fourth step loses the race. If the racer gets away on the third step, it starts from
        // 2 again.
        m_BustedCountdown -= step.GetSeconds();
        if (hud) {
            qx::String text;
            if (const qx::TextManager* texts = qx::TextManager::GetInstance())
                text = texts->GetString(qx::String(kBustedCountdownStringID));
            // The last step can overshoot below zero, so the displayed value is held at 0 while
            // the countdown itself keeps its sign.
            qx::internal::Replace(qx::FormatOptions::Default, text, 0,
                                  m_BustedCountdown < 0.0f ? 0.0f : m_BustedCountdown);
            hud->SetWarningMessageString(text);
            if (!hud->IsWarningMessageVisible())
                hud->SetWarningMessageVisible(true);
        }
    } else {
        m_BustedCountdown = tweaks.m_InterceptorRacerCatchTimerSeconds;
        InternalHideOwnWarning();
    }
    // The countdown must still be at or below zero when LoseRace runs, since that is how it
    // recognises a bust.
    if (m_BustedCountdown <= 0.0f)
        LoseRace();
}

void SpeedTrapComponent::InternalCheckHealthWarnings()
{
    const HealthPtr health = InternalPlayerHealth();
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // it also protects the division below.
    if (!health || !(health->GetMaxHealth() > 0.0f))
        return;
    const float percent = health->GetHealth() / health->GetMaxHealth() * 100.0f;
    // At zero health the player is a wreck, which InternalPlayerWrecked deals with, so no warning
    // is given.
    if (!(percent > 0.0f))
        return;
    const DriverPtr local = GetLocalDriver();
    const car::RaycastDriver* racer = dynamic_cast<const car::RaycastDriver*>(local.get());
    car::CarSoundComponent* sound = racer ? racer->GetSoundComponent().get() : nullptr;
    // At most one warning a frame: the low one follows the next frame.
    if (!m_CriticalHealthWarned && percent <= kCriticalHealthPercent) {
        if (sound)
            sound->PlayVOCareer(qx::String(kCriticalHealthVoiceLine), kVoicePriority);
        local->PostEvent(CriticalHealthEvent());
        m_CriticalHealthWarned = true;
    } else if (!m_LowHealthWarned && percent <= kLowHealthPercent) {
        if (sound)
            sound->PlayVOCareer(qx::String(kLowHealthVoiceLine), kVoicePriority);
        local->PostEvent(LowHealthEvent());
        m_LowHealthWarned = true;
    }
}

// Takes no reason from its callers and works it out from the state: wreck first, then an expired
// bust countdown, otherwise lack of time. The completion test makes a second call do nothing, so
// the first outro and result stand.
void SpeedTrapComponent::LoseRace()
{
    const DriverPtr local = GetLocalDriver();
    if (RaceCompleteFlagSet() || !local)
        return;
    if (InternalPlayerWrecked()) {
        SetNextState(m_CrashOutroState);
    } else if (m_BustedCountdown <= 0.0f) {
        SetNextState(m_BustedOutroState);
        if (GetServices().m_PlayColouredFlash)
            GetServices().m_PlayColouredFlash(kBustFlashSeconds, kRedFlashRed, 0.0f, 0.0f, kBustFlashAlpha);
    } else {
        SetNextState(GetPlayerLoseOutro());
    }
    SetEventResult(local, boost::make_shared<RatedEventResult>(EventResultType::NotCompleted, Rating::None));
    CompleteRace();
    // Any time left is wiped, and a clock that ran out and stands slightly below zero is brought
    // back to exactly zero.
    if (const TimerPtr& clock = GetRaceTimer())
        clock->SetSeconds(0.0f);
}

// Hides all the trap meshes before showing the first one. The cop stays disabled until a crossing
// in OnCrossedCheckLine arms it, and traffic stays off until the spawn cinematic has finished.
void SpeedTrapComponent::OnStartRace()
{
    CheckpointRaceComponent::OnStartRace();
    DisableChecklineMeshes();
    EnableNextCheckline(GetLocalDriver());
    if (m_CopSpawner)
        m_CopSpawner->DisableCop();
    DisableTraffic();
}

// The clock is started here and not in OnStartRace, so the intro does not use up the time limit.
// With no description the limit is 0, and the first step that takes the clock below zero loses the
// race.
void SpeedTrapComponent::OnIntroComplete()
{
    CheckpointRaceComponent::OnIntroComplete();
    if (const TimerPtr& clock = GetRaceTimer()) {
        clock->m_Running = true;
        clock->m_CountingDown = true;
        clock->SetSeconds(m_Description ? m_Description->m_TimeLimit : 0.0f);
    }
    // Drops marks scheduled in an earlier run, which the fresh clock would otherwise pass again on
    // its way down.
    m_ThreeLeftWarningTime = kNoWarning;
    m_OneLeftWarningTime = kNoWarning;
}

// Once the base class has ended the race, the cop's collision effects, siren and nitro are
// switched off. Sound and engine are looked up separately, so a car lacking one still has the
// other stopped.
void SpeedTrapComponent::OnRaceEnded()
{
    CheckpointRaceComponent::OnRaceEnded();
    if (!m_CopDriver)
        return;
    m_CopDriver->SetCollisionEffectsEnabled(false);
    if (m_CopDriver->GetSoundComponent())
        m_CopDriver->GetSoundComponent()->StopSirenSound();
    if (const ActorPtr carActor = m_CopDriver->GetCarActor())
        if (const cs::component_ptr<car::EngineComponent> engine = carActor->FindComponent<car::EngineComponent>())
            engine->DisableNitro();
}

}  // namespace event
}  // namespace zarn
