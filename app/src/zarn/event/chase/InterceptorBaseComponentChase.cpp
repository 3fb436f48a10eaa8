// The two-car chase of the pursuit base: what the one-on-one chase and the
// Sirenrun chase do alike while the event loads, while the race runs, when
// it ends or restarts, and with the timers of the two-player race record.
// Each mode calls these around its own rules.

#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/chase/InterceptorBaseComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/PeerValues.h"
#include "zarn/event/race/StartPositionComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/state/AnimatedCutsceneComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/event/state/TutorialStateComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/objects/ChopperComponent.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

namespace {

// The clock and health warnings reach the local driver through PostToLocal, while
// TutorialCompleteEvent goes to the scene's own player when there is one.
typedef qx::BaseEvent<InterceptorBaseComponent::kOneMinuteLeftEvent, &qx::_BaseEventName> OneMinuteLeftEvent;
typedef qx::BaseEvent<InterceptorBaseComponent::kThirtySecondsLeftEvent, &qx::_BaseEventName>
    ThirtySecondsLeftEvent;
typedef qx::BaseEvent<InterceptorBaseComponent::kLowHealthEvent, &qx::_BaseEventName> LowHealthEvent;
typedef qx::BaseEvent<InterceptorBaseComponent::kCriticalHealthEvent, &qx::_BaseEventName> CriticalHealthEvent;
typedef qx::BaseEvent<InterceptorBaseComponent::kTutorialCompleteEvent, &qx::_BaseEventName> TutorialCompleteEvent;

}  // namespace

// A state built from the record is returned as it stands, so target and cutscene shape only the
// placeholder made when the record yields none. The result is null when no placeholder can be
// created either, so users of these states test for null.
InterceptorBaseComponent::CinematicPtr
InterceptorBaseComponent::LoadCinematic(cs::ISceneLookup& lookup, const qx::serialization::Object& record,
                                        const wchar_t* key, int32_t target, CutscenePlacement cutscene)
{
    // A record without the key hands over an empty object, and the null check below then decides
    // whether a placeholder takes over.
    CinematicPtr state = GetRaceStateFromDatabase<state::CinematicStateComponent>(
        record.Get<qx::serialization::Object>(key, qx::serialization::Object()), lookup);
    if (state)
        return state;
    state = CreatePlaceholderState<state::CinematicStateComponent>();
    if (!state)
        return state;
    state->SetTarget(static_cast<state::CinematicTarget>(target));
    // The cutscene component goes either onto the placeholder's own actor or onto a second
    // placeholder created with that actor as its argument. With kNoCutscene neither branch runs.
    if (cutscene == kCutsceneOnState && state->GetActor()) {
        state->GetActor()->AddComponent(cs::component_ptr<cs::Component>(new state::AnimatedCutsceneComponent()));
    } else if (cutscene == kCutsceneBelowState) {
        const ActorPtr actor = state.GetActorReference().lock();
        CreatePlaceholderState<state::AnimatedCutsceneComponent>(actor.get());
    }
    return state;
}

// The caller's cutscene placement reaches the escape, lost-racer and caught-racer outros. The two
// crash outros are loaded with kNoCutscene whatever the caller asks for. A mode can have any of
// the five null afterwards.
void InterceptorBaseComponent::LoadChaseOutros(cs::ISceneLookup& lookup, const qx::serialization::Object& record,
                                               CutscenePlacement cutscene)
{
    m_RacerEscapeOutro =
        LoadCinematic(lookup, record, kRacerEscapeOutroStateKey, state::kCinematicTargetRacer, cutscene);
    m_CopLostRacerOutro =
        LoadCinematic(lookup, record, kCopLostRacerOutroStateKey, state::kCinematicTargetCop, cutscene);
    m_CopCaughtRacerOutro =
        LoadCinematic(lookup, record, kCopCaughtRacerOutroStateKey, state::kCinematicTargetRacer, cutscene);
    m_RacerCrashOutro =
        LoadCinematic(lookup, record, kRacerCrashOutroStateKey, state::kCinematicTargetRacer, kNoCutscene);
    m_CopCrashOutro = LoadCinematic(lookup, record, kCopCrashOutroStateKey, state::kCinematicTargetCop, kNoCutscene);
}

// The service is optional: while it is unset no tutorial counts as pending. A multiplayer chase
// never has one, whatever the service answers.
bool InterceptorBaseComponent::IsTutorialPending() const
{
    return m_ChaseServices.m_IsTutorialPending && m_ChaseServices.m_IsTutorialPending() && !IsMultiplayer();
}

// Returns the description found on the loaded prefab's actor, or null. An empty name returns null
// silently, while a car that was named but failed to load is logged with the mode and the role
// given in what.
RaceComponent::CarDescriptionPtr InterceptorBaseComponent::LoadOpponentPrefab(const qx::String& prefabName,
                                                                              bool tutorial,
                                                                              gamedata::CareerType::CareerType side,
                                                                              const char* mode, const char* what)
{
    qx::String name = prefabName;
    // The service's tutorial car replaces the caller's name entirely. The suffix is added only on
    // this path, so prefabName has to arrive with its suffix already on it.
    if (tutorial && m_ChaseServices.m_GetTutorialCar) {
        name = m_ChaseServices.m_GetTutorialCar(side);
        // An empty answer must stay empty: with the suffix added it would pass the check below and
        // be loaded as a car.
        if (!name.empty())
            name += kPrefabSuffix;
    }
    if (name.empty())
        return CarDescriptionPtr();
    qx::String path(kCarPrefabFolder);
    path += name;
    // The actor is kept in the member because the description returned below is a component of it.
    m_OpponentPrefab = m_ChaseServices.m_LoadCarPrefab ? m_ChaseServices.m_LoadCarPrefab(path) : ActorPtr();
    if (!m_OpponentPrefab) {
        QX_LOG(g_EventWarn) << mode << ": " << what << " car " << path << " did not load\n";
        return CarDescriptionPtr();
    }
    return m_OpponentPrefab->FindComponent<car::CarDescriptionComponent>();
}

// Both services are needed for the tutorial car, one to name it and one to look it up. If either
// is unset, even a tutorial falls back to the player's usual car.
RaceComponent::CarDescriptionPtr
InterceptorBaseComponent::GetChasePlayerCar(bool tutorial, gamedata::CareerType::CareerType career) const
{
    if (tutorial && m_ChaseServices.m_GetTutorialCar && m_ChaseServices.m_GetGameCar)
        return m_ChaseServices.m_GetGameCar(m_ChaseServices.m_GetTutorialCar(career), career);
    return GetPlayerCarDescription();
}

// Without the selection service the lookup is still made, with an empty name. Without the lookup
// service the result is null.
RaceComponent::CarDescriptionPtr
InterceptorBaseComponent::GetSelectedGameCar(gamedata::CareerType::CareerType career) const
{
    const qx::String selected =
        m_ChaseServices.m_GetSelectedCar ? m_ChaseServices.m_GetSelectedCar(career) : qx::String();
    return m_ChaseServices.m_GetGameCar ? m_ChaseServices.m_GetGameCar(selected, career) : CarDescriptionPtr();
}

// White stands for no car at all. A car takes the service's colour when that service is set and
// its own default colour otherwise.
qx::Color InterceptorBaseComponent::GetChaseCarColour(const CarDescriptionPtr& car) const
{
    if (!car)
        return qx::Color::WHITE;
    return m_ChaseServices.m_GetCarColour ? m_ChaseServices.m_GetCarColour(*car) : car->m_DefaultColor;
}

// The drivers and the tutorial state must be set up before this call, because m_Cop, m_Racer and
// m_TutorialState are read here once and handed to the helicopter.
void InterceptorBaseComponent::LoadChaseChopper(EventLoaderTask& task)
{
    LoadChopper(task);
    const ChopperPtr& chopper = GetChopper();
    if (!chopper)
        return;
    chopper->SetCopDriver(m_Cop);
    // The tutorial's helicopter stays with the cop.
    if (!m_TutorialState)
        chopper->SetTargetDriver(m_Racer);
    // The reset comes last so that it runs with the drivers already assigned.
    chopper->ResetChopper();
}

// Hands both cars, the start line and the track to one cinematic. A null start line leaves the
// position the state already has, and a null state is skipped, so callers can pass optional states
// unchecked.
void InterceptorBaseComponent::SetupCinematicLocators(const CinematicPtr& state, const TrackPositionPtr& startLine)
{
    if (!state)
        return;
    state->SetRacer(m_Racer);
    state->SetCop(m_Cop);
    if (startLine)
        state->SetStartLinePosition(startLine);
    if (const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene())
        state->SetTrackComponent(scene->GetTrackComponent());
}

void InterceptorBaseComponent::SetupChaseLocators(const TrackPositionPtr& startLine)
{
    SetupCinematicLocators(cs::component_ptr_cast<state::CinematicStateComponent>(GetIntroState()), startLine);
    for (const CinematicPtr& state :
         {m_RacerEscapeOutro, m_CopLostRacerOutro, m_CopCaughtRacerOutro, m_RacerCrashOutro, m_CopCrashOutro})
        SetupCinematicLocators(state, startLine);
    // The tutorial's two cinematics are treated as a pair: if one is missing, the other is not set
    // up either.
    if (m_TutorialIntro && m_TutorialOutro) {
        SetupCinematicLocators(m_TutorialIntro, startLine);
        SetupCinematicLocators(m_TutorialOutro, startLine);
    }
}

// The callbacks capture a plain this, so the component must outlive any call the states make
// through them. Run this after the states are loaded: a state that is still null here gets no
// callback.
void InterceptorBaseComponent::BindChaseCallbacks()
{
    if (const StatePtr& intro = GetIntroState())
        intro->SetOnCompleteCallback([this]() { OnIntroComplete(); });
    // The tutorial's intro ends in the same handler as the normal one, so OnIntroComplete has to
    // tell the two cases apart if they should lead to different states.
    if (m_TutorialIntro)
        m_TutorialIntro->SetOnCompleteCallback([this]() { OnIntroComplete(); });
    if (m_TutorialState)
        m_TutorialState->SetOnCompleteCallback([this]() { OnTutorialComplete(); });
    if (m_TutorialOutro)
        m_TutorialOutro->SetOnCompleteCallback([this]() { OnTutorialOutroComplete(); });
    for (const CinematicPtr& outro :
         {m_RacerEscapeOutro, m_CopLostRacerOutro, m_CopCaughtRacerOutro, m_RacerCrashOutro})
        if (outro)
            outro->SetOnCompleteCallback([this]() { OnOutroComplete(); });
    if (m_ResultState)
        m_ResultState->SetOnCompleteCallback([this]() { OnResultStateComplete(); });
    // This is what drives the mode's rules: InRaceCallback runs from the in-race state's fixed
    // update, not from the component itself.
    if (const StatePtr& inRace = GetInRaceState())
        inRace->SetOnFixedUpdateCallback([this](const qx::Timestep& step) { InRaceCallback(step); });
}

InterceptorBaseComponent::HealthPtr InterceptorBaseComponent::GetLocalDriverHealthComponent() const
{
    return GetHealthLink(GetLocalDriver().get());
}

InterceptorBaseComponent::HealthPtr InterceptorBaseComponent::GetOpponentHealthComponent() const
{
    return GetHealthLink(GetOpponent().get());
}

// Queues the in-race state without advancing to it, so the caller still has to call AdvanceState.
// The race timer is optional and is set running downwards; the escape timer must exist, and only
// its seconds change here, not its running flag.
void InterceptorBaseComponent::SetChaseClocks(float raceSeconds, float escapeSeconds)
{
    SetNextState(GetInRaceState());
    if (const TimerPtr& timer = GetRaceTimer()) {
        timer->m_Running = true;
        timer->m_CountingDown = true;
        timer->SetSeconds(raceSeconds);
    }
    m_EscapeTimer->SetSeconds(escapeSeconds);
}

// Unlike SetChaseClocks this also advances, so the tutorial state is entered before the method
// returns. Collision effects stay on for the local car and go off for the opponent.
void InterceptorBaseComponent::GoToTutorialState()
{
    const RaycastDriverPtr local = boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver());
    const RaycastDriverPtr opponent = GetOpponent();
    if (local)
        local->SetCollisionEffectsEnabled(true);
    if (opponent)
        opponent->SetCollisionEffectsEnabled(false);
    SetNextState(m_TutorialState);
    m_EscapeTimer->SetSeconds(debug::Tweaks::GetInstance()->m_InterceptorWinTimer);
    AdvanceState(false);
    // The race controller is handed over after the state change, and only if the car has one;
    // otherwise it keeps its present controller.
    if (local && local->GetRaceController())
        local->SetController(local->GetRaceController());
}

void InterceptorBaseComponent::PostToLocal(const qx::Event& event) const
{
    if (GetLocalDriver())
        GetLocalDriver()->PostEvent(event);
}

// Gives at most one warning per call, testing the critical mark before the low one. Each warning
// has a flag that stops it from repeating until the flag is cleared elsewhere. It watches the
// racer's health, whichever side the local player drives.
void InterceptorBaseComponent::UpdateHealthLines(const qx::Timestep& step, const car::RaycastDriver* voice)
{
    if (!m_RacerHealth)
        return;
    m_RacerHealth->Update(step);
    // Written as a negated comparison so that a NaN maximum is turned away along with zero and
    // negative ones; the division below relies on it.
    if (!(m_RacerHealth->GetMaxHealth() > 0.0f))
        return;
    // Health of 30 out of 120 gives 25 percent. At zero or below the method leaves without a
    // warning, since the car is already finished.
    const float p = m_RacerHealth->GetHealth() / m_RacerHealth->GetMaxHealth() * 100.0f;
    if (!(p > 0.0f))
        return;
    // A missing voice silences only the spoken line; the event is still posted and the flag still
    // set.
    car::CarSoundComponent* sound = voice ? voice->GetSoundComponent().get() : nullptr;
    if (!IsCriticalHealthLineGiven() && p <= kCriticalHealthPercent) {
        if (sound)
            sound->PlayVOCareer(qx::String(kCriticalHealthVoice), kHealthVoicePriority);
        PostToLocal(CriticalHealthEvent());
        SetCriticalHealthLineGiven(true);
    } else if (!IsLowHealthLineGiven() && p <= kLowHealthPercent) {
        if (sound)
            sound->PlayVOCareer(qx::String(kLowHealthVoice), kHealthVoicePriority);
        PostToLocal(LowHealthEvent());
        SetLowHealthLineGiven(true);
    }
}

// A warning is posted in the step that carries the clock from above a mark to the mark or below
// it. With a mark of 60, going from 60.02 to 60.00 posts, and the next step, starting at 60.00,
// does not. Only the change made by this Update counts. A clock that falls below zero is set back
// to zero and posts nothing.
void InterceptorBaseComponent::UpdateRaceTimer(const qx::Timestep& step)
{
    const TimerPtr& raceTimer = GetRaceTimer();
    if (!raceTimer)
        return;
    const float before = raceTimer->GetSeconds();
    raceTimer->Update(step);
    const float after = raceTimer->GetSeconds();
    if (after < 0.0f)
        raceTimer->SetSeconds(0.0f);
    else if (before > kOneMinuteLeftSeconds && after <= kOneMinuteLeftSeconds)
        PostToLocal(OneMinuteLeftEvent());
    else if (before > kThirtySecondsLeftSeconds && after <= kThirtySecondsLeftSeconds)
        PostToLocal(ThirtySecondsLeftEvent());
}

// The type is the local driver's outcome, and the rating goes to whoever completed. A local win
// rates the local driver and marks the opponent NotCompleted; any other type gives the opponent
// Completed with the rating and the local driver that type with no rating.
void InterceptorBaseComponent::SetResults(EventResultType::EventResultType type, Rating::Rating rating)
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

void InterceptorBaseComponent::OnTutorialComplete()
{
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    // The scene's player is preferred, and the local driver stands in when there is no scene or it
    // has no player.
    const DriverPtr player = scene && scene->GetPlayer() ? DriverPtr(scene->GetPlayer()) : GetLocalDriver();
    if (player)
        player->PostEvent(TutorialCompleteEvent());
    // The achievements are committed after the event has been posted and before the race is
    // completed.
    if (m_ChaseServices.m_CommitAchievements)
        m_ChaseServices.m_CommitAchievements();
    CompleteRace();
}

void InterceptorBaseComponent::OnTutorialOutroComplete()
{
    AdvanceState(false);
}

// Enables both cars again and queues the intro. The state is not advanced here, so the current one
// stays until the caller moves on.
void InterceptorBaseComponent::ResetChaseCars()
{
    if (const RaycastDriverPtr opponent = GetOpponent())
        opponent->SetEnabled(true);
    if (car::RaycastDriver* local = dynamic_cast<car::RaycastDriver*>(GetLocalDriver().get()))
        local->SetEnabled(true);
    SetNextState(GetIntroState());
}

// The list own carries the states that only the calling mode has, and null entries in it are
// allowed. The intro and in-race states are not reset here.
void InterceptorBaseComponent::ResetChaseStates(std::initializer_list<CinematicPtr> own)
{
    if (m_Cop && m_Cop->GetSoundComponent())
        m_Cop->GetSoundComponent()->StopSirenSound();
    for (const CinematicPtr& state :
         {m_RacerEscapeOutro, m_CopLostRacerOutro, m_CopCaughtRacerOutro, m_RacerCrashOutro, m_CopCrashOutro})
        if (state)
            state->Reset();
    for (const CinematicPtr& state : own)
        if (state)
            state->Reset();
    for (const CinematicPtr& state : {m_TutorialIntro, m_TutorialOutro})
        if (state)
            state->Reset();
    if (m_TutorialState)
        m_TutorialState->Reset();
    if (m_ResultState)
        m_ResultState->Reset();
}

// Stops the escape clock and the cars' collision effects; it does not touch their speed, their
// controllers or the race timer.
void InterceptorBaseComponent::StopChaseCars()
{
    m_EscapeTimer->SetSeconds(0.0f);
    m_EscapeTimer->m_Running = false;
    for (const RaycastDriverPtr& car : {m_Racer, m_Cop})
        if (car)
            car->SetCollisionEffectsEnabled(false);
}

// Expects the mode to have queued its outro already, if it wants one. The queued state is read
// before anything advances, because it decides both the gadget handling and the order of the state
// changes.
void InterceptorBaseComponent::PlayOutroThenResult()
{
    const StatePtr queued = GetNextState();
    // The test for a queued state comes first because a null queue would otherwise equal a crash
    // outro that is null too, and count as a crash.
    const bool crash = queued && (queued == StatePtr(m_RacerCrashOutro) || queued == StatePtr(m_CopCrashOutro));
    CancelChaseGadgets(crash);

    // Advancing enters the queued outro, and only then is the result queued behind it. Queueing
    // the result first would replace the outro. With nothing queued, the result is queued and
    // entered at once.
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

void InterceptorBaseComponent::PlayOutroVoice() const
{
    if (m_ChaseServices.m_PlaySound && !m_OutroVoiceLine.empty())
        m_ChaseServices.m_PlaySound(m_OutroVoiceLine);
}

// The siren is stopped on the cop's car, whoever drives it, but the engine sound only on the local
// car.
void InterceptorBaseComponent::OnChaseResultStateComplete()
{
    if (m_Cop && m_Cop->GetSoundComponent())
        m_Cop->GetSoundComponent()->StopSirenSound();
    if (const car::RaycastDriver* local = dynamic_cast<const car::RaycastDriver*>(GetLocalDriver().get()))
        if (local->GetSoundComponent())
            local->GetSoundComponent()->StopEngineSound();
    AdvanceState(false);
}

// The sending half of ApplyHostTimers. The seconds go out as they stand, and the receiver corrects
// the escape clock for the time in transit. Without a race timer the race seconds are 0.
void InterceptorBaseComponent::FillHostTimers(float& escapeSeconds, bool& escapeRunning, float& raceSeconds) const
{
    escapeSeconds = m_EscapeTimer->GetSeconds();
    escapeRunning = m_EscapeTimer->m_Running;
    raceSeconds = GetRaceTimer() ? GetRaceTimer()->GetSeconds() : 0.0f;
}

// Brings the local clocks in line with the host's. Seconds that InternalHostSeconds turns down
// leave the local clock's value as it was, but the running flag still follows the host.
void InterceptorBaseComponent::ApplyHostTimers(bool escapeRunning, float escapeSeconds, float raceSeconds,
                                               const qx::Timestep& sinceSent, float limit, const char* mode,
                                               bool logKeptSeconds)
{
    if (escapeRunning) {
        // The host's seconds counted down by the record's age.
        float seconds = 0.0f;
        // With 5.0 seconds sent and a record 0.2 seconds old, 4.8 goes into the check. The race
        // seconds below are passed on without this correction.
        if (InternalHostSeconds(mode, "escape", escapeSeconds - sinceSent.GetSeconds(), limit,
                                m_EscapeTimer->GetSeconds(), logKeptSeconds, seconds))
            m_EscapeTimer->SetSeconds(seconds);
        m_EscapeTimer->m_Running = true;
    } else {
        // A stopped escape clock is also set to zero, whatever seconds the host sent with it.
        m_EscapeTimer->m_Running = false;
        m_EscapeTimer->SetSeconds(0.0f);
    }
    if (const TimerPtr& timer = GetRaceTimer()) {
        float seconds = 0.0f;
        if (InternalHostSeconds(mode, "race", raceSeconds, limit, timer->GetSeconds(), logKeptSeconds, seconds))
            timer->SetSeconds(seconds);
    }
}

// Returns whether out holds seconds to use. When it returns false for a value that is not finite,
// out is left untouched, so the caller must test the result before reading it.
bool InterceptorBaseComponent::InternalHostSeconds(const char* mode, const char* clock, float seconds, float limit,
                                                   float kept, bool logKeptSeconds, float& out) const
{
    // The one-on-one chase's line gives the seconds it kept.
    if (logKeptSeconds && !std::isfinite(seconds)) {
        QX_LOG(g_EventWarn) << mode << ": the host's " << clock << " seconds are not a number; kept " << kept
                            << "\n";
        return false;
    }
    return peer::ClampedSeconds(mode, clock, seconds, limit, out);
}

}  // namespace event
}  // namespace zarn
