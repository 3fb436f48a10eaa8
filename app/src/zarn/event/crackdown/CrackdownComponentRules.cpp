// The multi-takedown's rule check, once per fixed step of the in-race
// state: the event clock and race timer, the spawn of the next racer ahead
// of the cop, the takedowns and what follows them, and the defeated racers
// leaving the road.

#include <cmath>

#include <boost/make_shared.hpp>

#include "general/components/EventsComponent.h"
#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/car/control/SteeringAssistController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/ChaseActions.h"
#include "zarn/event/crackdown/CrackdownComponent.h"
#include "zarn/event/description/CrackdownDescriptionComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/simulation/RaceOutcomeEvents.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/objects/ChopperComponent.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

namespace {

// Applies the race rules step by step and moves each racer through its life: armed delay, spawn
// ahead of the cop, spawn cinematic, chase, takedown, defeat cinematic, then removal once the cop
// is far enough away. InRaceCallback drives this, with m_RacerInPlay and m_RacerInPlayHealth
// naming the current racer and m_SpawnDelay the wait for the next. SpawnOpponent sets the first
// two, and the end of the defeat cinematic clears them and arms the delay again. The race ends
// when the clock runs out or no undefeated racer is left, and in both cases the outro is queued
// before CompleteRace.
typedef qx::BaseEvent<kOneRacerLeftEventId, &qx::_BaseEventName> OneRacerLeftEvent;
typedef qx::BaseEvent<kOneMinuteLeftEventId, &qx::_BaseEventName> OneMinuteLeftEvent;
typedef qx::BaseEvent<kThirtySecondsLeftEventId, &qx::_BaseEventName> ThirtySecondsLeftEvent;

constexpr float kOneMinute = 60.0f;
constexpr float kThirtySeconds = 30.0f;
constexpr float kCriticalPercent = 25.0f;
constexpr float kLowPercent = 50.0f;
constexpr int kHealthVOPriority = 1;
constexpr int kIntroVOPriority = 0;
// The flip response's "put back upright" bit: a wrecked racer stays down.
constexpr uint32_t kFlipRecoverUpright = 4u;

// A car with a track, a path and the track piece under it.
bool IsTrackPositionValid(const car::Driver::TrackPositionPtr& position)
{
    return position && position->track && position->currentPath && position->currentPiece;
}

void RestoreHealth(car::HealthComponent& health)
{
    health.ResetHealth();
}

}  // namespace

// The order within a step matters. Time-up is tested first and returns, so a racer whose health is
// also at zero in that step no longer counts as taken down. The clocks are updated last, so a
// clock that reaches zero here ends the race on the next call.
void CrackdownComponent::InRaceCallback(const qx::Timestep& step)
{
    InterceptorBaseComponent::InRaceCallback(step);
    const DriverPtr local = GetLocalDriver();
    // DefeatOpponent raises this flag during an earlier step, so the event is posted once the
    // in-race state is running again, after any defeat cinematic. Clearing it keeps it to one
    // post.
    if (m_OneTargetLeft) {
        if (local)
            local->PostEvent(OneRacerLeftEvent());
        m_OneTargetLeft = false;
    }
    if (m_EventClock->GetSeconds() <= 0.0f) {
        if (m_RacerInPlay)
            m_RacerInPlay->SetEnabled(false);
        // Queued before CompleteRace because OnRaceEnded looks at the next state to choose between
        // playing an outro and going straight to the result.
        SetNextState(m_TimeUpOutro);
        CompleteRace();
        // The race is over: nothing may spawn, count or tick after it.
        return;
    }
    if (m_SpawnDelay > 0) {
        // Counts down in milliseconds, and the step that reaches or passes zero does the spawn: 10
        // left and a step of 16 gives -6, which is set back to 0, the unarmed value.
        m_SpawnDelay -= static_cast<int32_t>(step.GetMilliseconds());
        if (m_SpawnDelay <= 0) {
            m_SpawnDelay = 0;
            // The spawn cinematic shows a racer; with nobody left to bring
            // on it is not played.
            if (CrackdownOpponent* next = InternalFindUndefeated()) {
                SpawnOpponent(*next);
                if (m_SpawnState) {
                    // The spawn state is used again for every racer, so it is reset and given its
                    // locators before each switch. Without a spawn state the racer still appears
                    // and the race simply goes on.
                    m_SpawnState->Reset();
                    SetupCinematicLocators(m_SpawnState);
                    InternalSwitchTo(m_SpawnState);
                }
            }
        }
    }
    if (!m_PendingDisable.empty())
        CheckDisableDefeatedOpponents();
    if (m_RacerInPlayHealth) {
        if (m_RacerInPlayHealth->GetHealth() <= 0.0f)
            DefeatOpponent();
        // Tested again because DefeatOpponent may have cleared the pointer: without a defeat
        // cinematic it runs the completion handler at once, and that drops the racer in play.
        if (m_RacerInPlayHealth)
            InternalPlayHealthLines();
    }
    m_EventClock->Update(step);
    if (m_RacerInPlayHealth)
        m_RacerInPlayHealth->Update(step);
    if (m_CopHealth)
        m_CopHealth->Update(step);
    InternalUpdateRaceTimer(step);
}

// Gives at most one voice line per call and marks it as given even when no sound hook is set. With
// a maximum of 200, health of 80 is 40 percent and falls in the low band, while 50 is exactly 25
// percent and already critical.
void CrackdownComponent::InternalPlayHealthLines()
{
    const float maximum = m_RacerInPlayHealth->GetMaxHealth();
    // Written as a negated comparison so that a zero maximum, a negative one and a NaN all leave
    // before the division.
    if (!(maximum > 0.0f))
        return;
    const float percent = m_RacerInPlayHealth->GetHealth() / maximum * 100.0f;
    if (!(percent > 0.0f))
        return;
    if (!IsCriticalHealthLineGiven() && percent <= kCriticalPercent) {
        if (m_Sounds.m_PlayVOCareer)
            m_Sounds.m_PlayVOCareer(m_Cop, qx::String(kRacerHealthCriticalVO), kHealthVOPriority);
        SetCriticalHealthLineGiven(true);
    } else if (!IsLowHealthLineGiven() && percent <= kLowPercent) {
        if (m_Sounds.m_PlayVOCareer)
            m_Sounds.m_PlayVOCareer(m_Cop, qx::String(kRacerHealthLowVO), kHealthVOPriority);
        SetLowHealthLineGiven(true);
    }
}

// Compares the time before and after the update, so a warning is posted in the one step that
// crosses its mark. Going from 60.01 to 59.99 posts the one-minute event; the next step starts at
// 59.99, no longer above 60, and stays quiet. For the same reason a race that starts at exactly 60
// seconds gets no one-minute event.
void CrackdownComponent::InternalUpdateRaceTimer(const qx::Timestep& step)
{
    const TimerPtr& timer = GetRaceTimer();
    if (!timer)
        return;
    const float before = timer->GetSeconds();
    timer->Update(step);
    const float after = timer->GetSeconds();
    const DriverPtr local = GetLocalDriver();
    // The last step usually overshoots zero, so the timer is set back to 0 and stopped rather than
    // left showing a negative time.
    if (after < 0.0f) {
        timer->SetSeconds(0.0f);
        timer->m_Running = false;
    } else if (before > kOneMinute && after <= kOneMinute) {
        if (local)
            local->PostEvent(OneMinuteLeftEvent());
    } else if (before > kThirtySeconds && after <= kThirtySeconds) {
        if (local)
            local->PostEvent(ThirtySecondsLeftEvent());
    }
}

// Brings one racer into play: restores its health, enables it under its AI controller, makes it
// the target of the pursuit and the chopper, and places it ahead of the cop at no less than a
// minimum speed. If either car has no place on the track, the racer is still in play but isn't
// moved.
void CrackdownComponent::SpawnOpponent(CrackdownOpponent& opponent)
{
    QX_FAIL_COND(!opponent.driver, g_EventWarn, "SpawnOpponent: the racer has no driver");
    m_RacerInPlay = opponent.driver;
    m_RacerInPlayHealth = opponent.health;
    // Restored before the next health check, which would count a racer still at zero as taken down
    // straight away.
    if (m_RacerInPlayHealth)
        RestoreHealth(*m_RacerInPlayHealth);
    if (m_Sounds.m_PlaySound)
        m_Sounds.m_PlaySound(qx::String(kCarIntroSound));
    car::RaycastDriver& racer = *m_RacerInPlay;
    racer.SetEnabled(true);
    racer.SetVisibility(true);
    opponent.spawned = true;

    // Stays at 0 unless the AI controller has a steering assist; then the racer appears at the
    // lateral offset it is already steering for, not beside it.
    float offset = 0.0f;
    if (racer.GetAIController()) {
        // The AI controller drives during the spawn cinematic; OnSpawnOpponentCinematicComplete
        // hands over to the race controller, if the racer has one.
        racer.SetController(racer.GetAIController());
        if (const car::AICarController* ai = dynamic_cast<const car::AICarController*>(racer.GetAIController().get()))
            if (ai->GetSteeringAssist())
                offset = ai->GetSteeringAssist()->GetTargetLateralOffset();
    }
    if (racer.GetController())
        racer.GetController()->SetActive(true);

    if (m_PursuitAction)
        m_PursuitAction->AddTargetToPursuit(m_RacerInPlay);
    if (GetChopper())
        GetChopper()->SetTargetDriver(m_RacerInPlay);

    const car::Driver::TrackPositionPtr& position = racer.GetTrackPositionComponent();
    const car::Driver::TrackPositionPtr copPosition =
        m_Cop ? m_Cop->GetTrackPositionComponent() : car::Driver::TrackPositionPtr();
    if (position && copPosition && copPosition->currentPath) {
        const track::TrackSplineCoordinate at(CalculateRandomSpawnDistance(), offset);
        // The spawn distance is measured along the cop's current path, so the racer has to be put
        // on that same path before the coordinate is applied.
        position->currentPath = copPosition->currentPath;
        position->UpdateFromSplineCoordinate(at);
        Vectormath::Aos::Vector3 place = position->pointInfo.position;
        // Raises the car by its chassis rest height, so that the body isn't centred on the track
        // point itself.
        if (racer.GetActor())
            if (const cs::component_ptr<car::RaycastCarComponent> body =
                    racer.GetActor()->FindComponent<car::RaycastCarComponent>())
                place += Vectormath::Aos::Vector3(0.0f, body->GetChassisRestHeight(), 0.0f);
        if (racer.GetRigidBody())
            racer.GetRigidBody()->SetPosition(place);
        racer.SetCarPosition(place);
        Vectormath::Aos::Vector3 direction = position->pointInfo.tangent;
        // The tangent follows the path, not the traffic. Turning it round for a cop driving
        // backwards makes the racer face, and move, the way the cop is going.
        if (copPosition->GetDirection() == track::TrackCarDirection::Backwards)
            direction = -direction;
        racer.SetCarToFaceDown(direction);
        // Matching the cop's speed keeps the racer from being overrun at once, and the minimum
        // covers a cop that is slow or standing. m_Cop can't be null here, since copPosition was
        // taken from it.
        racer.SetCarVelocity(direction * std::max(m_Cop->GetSpeed(), kMinimumSpawnSpeed));
        // The jump starts the next physics step afresh.
        if (racer.GetRigidBody())
            racer.GetRigidBody()->OnStartPhysicsStep();
    } else {
        QX_LOG(g_EventWarn) << "SpawnOpponent: " << racer.GetName()
                            << " or the cop has no place on the track; the racer stays where it is\n";
    }
    // Both flags are cleared for the new racer, so that it gets its own low and critical lines.
    SetLowHealthLineGiven(false);
    SetCriticalHealthLineGiven(false);
}

// Picks a random distance ahead of the cop in its driving direction, then moves on in fixed steps
// until the scene reports the spot clear. The search works in main-path distances and the result
// is mapped back to the cop's current path, which is where SpawnOpponent uses it. Without a cop
// position it returns 0.
float CrackdownComponent::CalculateRandomSpawnDistance()
{
    const car::Driver::TrackPositionPtr position =
        m_Cop ? m_Cop->GetTrackPositionComponent() : car::Driver::TrackPositionPtr();
    QX_FAIL_COND_V(!position || !position->currentPath, g_EventWarn, 0.0f,
                   "CalculateRandomSpawnDistance: the cop has no place on the track");
    const cs::component_ptr<track::PathComponent>& path = position->currentPath;
    // A path that names no main path is treated as the main path itself.
    const cs::component_ptr<track::PathComponent> main = path->GetMainPath() ? path->GetMainPath() : path;
    const float copDistance = path->MapCurrentPathToMainPath(position->pathCoordinate.distance);
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const double minimum = tweaks.m_CrackdownSpawnDistanceMinimum;
    const double maximum = tweaks.m_CrackdownSpawnDistanceMaximum;
    // Scales the draw between the two tweak values: with 100 and 200, a draw of 0.25 gives 125.
    const float offset = static_cast<float>(minimum + static_cast<double>(m_Random.NextFloat()) * (maximum - minimum));
    const bool backwards = position->GetDirection() == track::TrackCarDirection::Backwards;
    const float step = backwards ? -kSpawnSearchStep : kSpawnSearchStep;
    float candidate = main->GetNormalisedDistance(backwards ? copDistance - offset : copDistance + offset);
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    bool clear = false;
    for (int i = 0; i < kSpawnSearchTries && !clear; ++i) {
        // The tested window reaches one search step to either side, so consecutive windows overlap
        // by half and no stretch between two candidates goes untested. Without a scene, the first
        // candidate is accepted.
        clear = !scene || scene->IsSpawnPointClear(candidate - kSpawnSearchStep, candidate + kSpawnSearchStep,
                                                   static_cast<layers::GameObjectFlags::GameObjectFlags>(kAllGameObjects));
        if (!clear)
            candidate = main->GetNormalisedDistance(candidate + step);
    }
    // With no clear point among the tries, the one after them is taken
    // untested.
    return path->MapMainPathToCurrentPath(candidate);
}

// Relies on SpawnOpponent having set the racer in play; it stays silent if there is none, if the
// racer has no voice name or if no sound hook is set.
void CrackdownComponent::PlaySpawnOpponentVO()
{
    const CrackdownOpponent* opponent = InternalFindRacerInPlay();
    if (!opponent || opponent->introVoiceName.empty() || !m_Sounds.m_PlayVOCanonical)
        return;
    const RaycastPtr local = boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver());
    m_Sounds.m_PlayVOCanonical(local, qx::String(kIntroVoicePrefix) + opponent->introVoiceName, kIntroVOPriority);
}

void CrackdownComponent::OnSpawnOpponentCinematicComplete()
{
    if (m_RacerInPlay && m_RacerInPlay->GetRaceController()) {
        m_RacerInPlay->SetController(m_RacerInPlay->GetRaceController());
        m_RacerInPlay->GetRaceController()->SetActive(true);
    }
    InternalSwitchTo(GetInRaceState());
}

// Records the takedown, rates the cop by the number of racers defeated so far, then either plays
// the defeat cinematic or, with nobody left, ends the race. The racer stays in play until
// OnDefeatOpponentCinematicComplete, which still needs to find it.
void CrackdownComponent::DefeatOpponent()
{
    int32_t taken = 0;
    for (CrackdownOpponent& opponent : m_Opponents) {
        // The check on defeated keeps a repeated call from sending the takedown event again or
        // overwriting the takedown time.
        if (opponent.driver && opponent.driver == m_RacerInPlay && !opponent.defeated) {
            car::RaycastDriver& racer = *opponent.driver;
            opponent.defeated = true;
            if (m_Cop && m_Cop->GetActor())
                if (const cs::component_ptr<general::components::EventsComponent> events =
                        m_Cop->GetActor()->FindComponent<general::components::EventsComponent>())
                    events->OnEvent(CrackdownTakedownEvent());
            opponent.takedownTime = GetRacePlayingTime();
            // The controller in use is switched off before it is replaced; after the swap,
            // GetController would no longer return it.
            if (racer.GetController())
                racer.GetController()->SetActive(false);
            if (racer.GetAIController())
                racer.SetController(racer.GetAIController());
            if (racer.GetPowerUpManager())
                racer.GetPowerUpManager()->CancelAllPowerUps();
            if (racer.GetActor())
                if (const cs::component_ptr<car::EngineComponent> engine =
                        racer.GetActor()->FindComponent<car::EngineComponent>())
                    engine->DisableNitro();
            SetEventResult(opponent.driver,
                           boost::make_shared<RatedEventResult>(EventResultType::NotCompleted, Rating::None));
            if (m_Cop && m_Cop->GetPowerUpManager())
                m_Cop->GetPowerUpManager()->CancelPowerUpsTargettingDriver(opponent.driver.get());
        }
        // Counts over the whole list, so the racer marked just above is included.
        if (opponent.defeated)
            ++taken;
    }
    // True when one racer is left: with three opponents, on the second takedown. With a single
    // opponent, the count goes from 0 to 1 and never equals 0 here, so no such event is raised.
    if (taken == GetOpponentCount() - 1)
        m_OneTargetLeft = true;

    if (m_Description) {
        // Tested from the highest threshold down, as a count that reaches gold also reaches the
        // lower ones. With thresholds of 2, 4 and 6, five takedowns give silver. The result is
        // stored at the takedown itself, so it is already in place if the clock runs out later.
        Rating::Rating rating = Rating::None;
        if (taken >= m_Description->m_GoldOpponentsToBeat)
            rating = Rating::Gold;
        else if (taken >= m_Description->m_SilverOpponentsToBeat)
            rating = Rating::Silver;
        else if (taken >= m_Description->m_BronzeOpponentsToBeat)
            rating = Rating::Bronze;
        if (rating != Rating::None && m_Cop)
            SetEventResult(m_Cop, boost::make_shared<RatedEventResult>(EventResultType::Completed, rating));
    }
    if (m_RacerInPlay)
        m_RacerInPlay->SetVisibility(true);

    if (InternalFindUndefeated()) {
        // Without a defeat cinematic the race goes straight on to the next
        // spawn rather than ending on an empty state.
        if (!m_DefeatState)
            return OnDefeatOpponentCinematicComplete();
        m_DefeatState->Reset();
        SetupCinematicLocators(m_DefeatState);
        InternalSwitchTo(m_DefeatState);
        // The cinematic drives the cop car.
        if (m_Cop && m_Cop->GetAIController())
            m_Cop->SetController(m_Cop->GetAIController());
        return;
    }
    // The complete outro must be queued before CompleteRace, since OnRaceEnded recognises a
    // finished event by it and then spares the roadblocks.
    SetupCinematicLocators(m_CompleteOutro);
    SetNextState(m_CompleteOutro);
    CompleteRace();
    if (m_Cop)
        if (car::AICarController* ai = dynamic_cast<car::AICarController*>(m_Cop->GetController().get()))
            ai->SetStopped(true);
}

// Releases the defeated racer and gives the cop back its race controller. It runs as the defeat
// state's callback, or directly from DefeatOpponent when there is no such state.
void CrackdownComponent::OnDefeatOpponentCinematicComplete()
{
    if (CrackdownOpponent* opponent = InternalFindRacerInPlay()) {
        car::RaycastDriver& racer = *opponent->driver;
        // Clears the one bit and leaves the others as they are: 7 becomes 3.
        racer.SetFlipResponse(racer.GetFlipResponse() & ~kFlipRecoverUpright);
        if (racer.GetController())
            racer.GetController()->SetActive(false);
        opponent->spawned = false;
        // The racer isn't disabled here, because the wreck may still be close to the cop;
        // CheckDisableDefeatedOpponents does so later.
        m_PendingDisable.push_back(opponent->driver);
    }
    // Comes after the lookup above, which needs the racer in play. With the health pointer empty,
    // InRaceCallback skips takedowns and voice lines until the next spawn.
    m_RacerInPlay.reset();
    m_RacerInPlayHealth = HealthPtr();
    if (m_Cop && m_Cop->GetRaceController())
        m_Cop->SetController(m_Cop->GetRaceController());
    // Only armed while somebody is left to bring on.
    m_SpawnDelay = InternalFindUndefeated() ? kSpawnDelayMilliseconds : 0;
    InternalSwitchTo(GetInRaceState());
}

// Disables wrecks that are far enough from the cop and keeps the rest for a later step. While the
// cop has no valid track position no distance can be measured, so the whole list waits.
void CrackdownComponent::CheckDisableDefeatedOpponents()
{
    const car::Driver::TrackPositionPtr cop =
        m_Cop ? m_Cop->GetTrackPositionComponent() : car::Driver::TrackPositionPtr();
    if (!IsTrackPositionValid(cop))
        return;
    const float copDistance = cop->GetMainPathDistance();
    const cs::component_ptr<track::PathComponent> main =
        cop->currentPath->GetMainPath() ? cop->currentPath->GetMainPath() : cop->currentPath;
    const float length = main->endDistance - main->startDistance;
    orvostl::vector<RaycastPtr> kept;
    for (const RaycastPtr& racer : m_PendingDisable) {
        if (!racer)
            continue;
        const car::Driver::TrackPositionPtr& position = racer->GetTrackPositionComponent();
        if (IsTrackPositionValid(position)) {
            // Both distances lie on the main path, so two cars on either side of the seam show a
            // gap close to a full lap. With a length of 1000 and a keep distance of 100, a cop at
            // 990 and a racer at 20 differ by 970, which is at least 900, so the racer is kept.
            const float gap = std::fabs(copDistance - position->GetMainPathDistance());
            // Near the cop, also just across the lap seam.
            if (gap <= kDefeatedRacerKeepDistance || gap >= length - kDefeatedRacerKeepDistance) {
                kept.push_back(racer);
                continue;
            }
        }
        // Also reached by a racer without a valid track position, which is disabled without
        // waiting.
        racer->SetEnabled(false);
    }
    // The survivors are gathered in a second list and swapped in, so nothing is erased from the
    // list while the loop walks it.
    m_PendingDisable.swap(kept);
}

}  // namespace event
}  // namespace zarn
