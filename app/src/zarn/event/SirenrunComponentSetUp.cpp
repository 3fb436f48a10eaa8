// The Sirenrun chase's set-up while the event loads, and its start and
// restart.

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "zarn/car/CarDescriptionComponent.h"
#include "zarn/car/CarSoundComponent.h"
#include "zarn/car/Controller.h"
#include "zarn/car/CopSpawner.h"
#include "zarn/car/HealthComponent.h"
#include "zarn/car/IDriverHealth.h"
#include "zarn/car/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/driveractions/EventActions.h"
#include "zarn/event/EventLoaderTask.h"
#include "zarn/event/EventLog.h"
#include "zarn/event/IRaceHUD.h"
#include "zarn/event/SirenrunComponent.h"
#include "zarn/event/StartPositionComponent.h"
#include "zarn/event/TimerComponent.h"
#include "zarn/event/description/FinishLineNameComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/SirenrunDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/event/state/TutorialStateComponent.h"
#include "zarn/layers/ZARNScene.h"
#include "zarn/objects/ChopperComponent.h"
#include "zarn/track/CrossableLine.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

namespace {

const wchar_t* const kRacerName = L"Racer";
const wchar_t* const kCopName = L"Cop";

}  // namespace

// Builds the chase in dependency order: event data, cars, chopper, first state, lines, cinematics,
// callbacks. The lines and the chopper need both cars, and the cinematics need the cars and the
// start line. Any failure marks the initialisation as failed and returns at once, leaving the
// later members unset, so the caller has to check HasInitialisationFailed before it starts the
// race.
void SirenrunComponent::Initialize(EventLoaderTask& task)
{
    if (IsMultiplayer()) {
        // Both cars would need a driver of their own; the set-up builds a
        // computer cop, so the two-player race is not offered.
        QX_LOG(g_EventWarn) << "SirenrunComponent: a two-player Sirenrun chase is not raced; the event is refused\n";
        SetInitialisationFailed();
        return;
    }
    InterceptorBaseComponent::Initialize(task);
    if (HasInitialisationFailed())
        return;
    const DescriptionPtr& race = GetRaceDescription();
    const cs::Actor* data = race ? race->GetActorPointer() : nullptr;
    m_Description = data ? data->FindComponent<description::SirenrunDescriptionComponent>() : SirenrunDescriptionPtr();
    // Only the presence of the two name components is tested here, so that bad event data is
    // refused before any car is loaded. InitialiseStartFinishLine reads the names themselves.
    const bool startName = data && data->FindComponent<description::StartLineNameComponent>();
    const bool finishName = data && data->FindComponent<description::FinishLineNameComponent>();
    if (!m_Description || !startName || !finishName) {
        // Names the first missing piece only: with neither description nor finish line name, the
        // log mentions the description.
        QX_LOG(g_EventWarn) << "SirenrunComponent: the event data has no "
                            << (!m_Description ? "Sirenrun description" : !startName ? "start line name"
                                                                                     : "finish line name")
                            << "; the event is refused\n";
        SetInitialisationFailed();
        return;
    }
    // Copied before the drivers and lines are set up, since the cop spawner and the cinematic
    // start position both read m_Reverse.
    m_Reverse = m_Description->m_ReverseTrack;
    m_InitialTime = m_Description->m_InitialTime;

    if (!InitialiseDrivers(task)) {
        QX_LOG(g_EventWarn) << "SirenrunComponent: the two cars did not both load; the event is refused\n";
        SetInitialisationFailed();
        return;
    }

    // Comes after InitialiseDrivers because the chopper is given both cars. In a tutorial it gets
    // the cop but no target here.
    if (m_Description->m_Chopper && !IsMultiplayer()) {
        LoadChopper(task);
        if (const ChopperPtr& chopper = GetChopper()) {
            chopper->SetCopDriver(m_Cop);
            if (!m_TutorialState)
                chopper->SetTargetDriver(m_Racer);
            chopper->ResetChopper();
        }
    }

    if (m_TutorialState) {
        SetNextState(m_TutorialIntro);
    } else {
        // The computer drives the player's car while the intro plays.
        SetNextState(GetIntroState());
        if (const DriverPtr local = GetLocalDriver())
            local->SetController(local->GetAIController());
    }

    // Needs both cars for their start positions, and supplies m_FinishLinePosition to
    // CreateFinishLineMesh and m_CinematicStartPosition to SetupCinematicLocators below.
    if (!InitialiseStartFinishLine(task)) {
        SetInitialisationFailed();
        return;
    }
    RaceComponent::Initialize(task);
    CreateFinishLineMesh(task);
    InitialiseCopTakedownAction(task);

    SetupCinematicLocators(cs::component_ptr_cast<state::CinematicStateComponent>(GetIntroState()));
    for (const CinematicPtr& state :
         {m_RacerEscapeOutro, m_CopLostRacerOutro, m_CopCaughtRacerOutro, m_RacerCrashOutro, m_CopCrashCinematic})
        SetupCinematicLocators(state);
    if (m_TutorialIntro && m_TutorialOutro) {
        SetupCinematicLocators(m_TutorialIntro);
        SetupCinematicLocators(m_TutorialOutro);
        // The tutorial intro films the player's car alone.
        const RaycastDriverPtr opponent = GetOpponent();
        // Both cars were set just above, so the opponent is taken out again: when it is the cop
        // the cop is cleared, otherwise the racer.
        if (opponent && opponent->IsCop())
            m_TutorialIntro->SetCop(RaycastDriverPtr());
        else
            m_TutorialIntro->SetRacer(RaycastDriverPtr());
    }
    // Bound once, after every state has been set up. A restart need not bind again, because
    // resetting a state keeps its callbacks.
    InternalBindCallbacks();
    m_FirstStepCounter = 1;
}

// Links the end of each state to the step that follows it. The callbacks hold a plain pointer to
// this component, so it must outlive any state that can still finish. A state that was not created
// is skipped, as the tutorial ones may be.
void SirenrunComponent::InternalBindCallbacks()
{
    if (const StatePtr& intro = GetIntroState())
        intro->SetOnCompleteCallback([this]() { OnIntroComplete(); });
    // Both intros end in the same handler, which chooses between tutorial and race by looking at
    // m_TutorialState.
    if (m_TutorialIntro)
        m_TutorialIntro->SetOnCompleteCallback([this]() { OnIntroComplete(); });
    if (m_TutorialState)
        m_TutorialState->SetOnCompleteCallback([this]() { OnTutorialComplete(); });
    if (m_TutorialOutro)
        m_TutorialOutro->SetOnCompleteCallback([this]() { OnTutorialOutroComplete(); });
    // The four ways the chase can end share one handler. The cop's crash has its own below, as it
    // is also started by the cop spawner.
    for (const CinematicPtr& outro : {m_RacerEscapeOutro, m_CopLostRacerOutro, m_CopCaughtRacerOutro, m_RacerCrashOutro})
        if (outro)
            outro->SetOnCompleteCallback([this]() { OnOutroComplete(); });
    if (m_CopCrashCinematic)
        m_CopCrashCinematic->SetOnCompleteCallback([this]() { OnCopCrashCinematicComplete(); });
    if (m_SpawnOpponentCinematic)
        m_SpawnOpponentCinematic->SetOnCompleteCallback([this]() { OnSpawnOpponentCinematicComplete(); });
    if (m_ResultState)
        m_ResultState->SetOnCompleteCallback([this]() { OnResultStateComplete(); });
    // Chase logic hangs on the fixed step, so it stops whenever the in-race state is paused or
    // finished.
    if (const StatePtr& inRace = GetInRaceState())
        inRace->SetOnFixedUpdateCallback([this](const qx::Timestep& step) { InRaceCallback(step); });
}

// White without a car; otherwise the colour service decides, and the description's default colour
// stands in when there is no such service.
qx::Color SirenrunComponent::InternalCarColour(const CarDescriptionPtr& car) const
{
    if (!car)
        return qx::Color::WHITE;
    return m_ChaseServices.m_GetCarColour ? m_ChaseServices.m_GetCarColour(*car) : car->m_DefaultColor;
}

RaceComponent::CarDescriptionPtr SirenrunComponent::InternalLoadCopPrefab(const qx::String& path)
{
    // The prefab is kept in a member rather than a local, and a failed load replaces the previous
    // one with null. The caller takes the null description as the sign to use its fallback car.
    m_CopCarPrefab = m_ChaseServices.m_LoadCarPrefab ? m_ChaseServices.m_LoadCarPrefab(path) : ActorPtr();
    if (!m_CopCarPrefab) {
        QX_LOG(g_EventWarn) << "SirenrunComponent: cop car " << path << " did not load\n";
        return CarDescriptionPtr();
    }
    return m_CopCarPrefab->FindComponent<car::CarDescriptionComponent>();
}

// Picks a description, controller and colour for each car, loads both, then links health, target
// and spawner. The racer is the player's car and the cop is the computer's. False means that at
// least one car is missing; the other may already be stored in its member.
bool SirenrunComponent::InitialiseDrivers(EventLoaderTask& task)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const bool tutorial = task.IsTutorial();
    float copHealth = tweaks.m_InterceptorCopHealth;
    // A racer of no health would be wrecked at once.
    float racerHealth = kDefaultPlayerHealth;
    const OpponentsComponent::OpponentDescription opponent =
        m_Description ? m_Description->m_Opponent : OpponentsComponent::OpponentDescription();
    CarDescriptionPtr copCar;
    if (m_Description) {
        copHealth = m_Description->m_Opponent.Health;
        // Zero or a negative value in the event data means the default: 0 gives
        // kDefaultPlayerHealth, while 150 gives 150.
        if (m_Description->m_PlayerHealth > 0.0f)
            racerHealth = m_Description->m_PlayerHealth;
        qx::String name = opponent.PrefabName;
        // A tutorial replaces the event's cop with its own. The service returns a bare car name,
        // so the suffix is added to form a prefab name; an empty name stays empty and skips the
        // load.
        if (tutorial && m_ChaseServices.m_GetTutorialCar) {
            name = m_ChaseServices.m_GetTutorialCar(gamedata::CareerType::Cop);
            if (!name.empty())
                name += kPrefabSuffix;
        }
        if (!name.empty()) {
            qx::String path(kCarPrefabFolder);
            path += name;
            copCar = InternalLoadCopPrefab(path);
        }
    }

    CarDescriptionPtr playerCar;
    // The tutorial car is used only when both services are there, one to name it and one to find
    // it. Otherwise even a tutorial takes the player's own car.
    if (tutorial && m_ChaseServices.m_GetTutorialCar && m_ChaseServices.m_GetGameCar)
        playerCar = m_ChaseServices.m_GetGameCar(m_ChaseServices.m_GetTutorialCar(gamedata::CareerType::Racer),
                                                 gamedata::CareerType::Racer);
    else
        playerCar = GetPlayerCarDescription();

    // Both controllers are made before the cars because LoadCar takes them. The cop's target has
    // to wait until the racer exists.
    const boost::shared_ptr<car::Controller> playerController = CreatePlayerController(task);
    const boost::shared_ptr<car::Controller> copController = CreateCopAIController(task, opponent);
    qx::Color racerColour = InternalCarColour(playerCar);
    // A tutorial shows its car in the default colour, whatever the colour service returned.
    if (tutorial && playerCar)
        racerColour = playerCar->m_DefaultColor;
    // Reached with no car when the name was empty or the prefab failed to load. The selected cop
    // car then takes its place, so one bad prefab name does not refuse the event.
    if (!copCar) {
        const qx::String fallback = m_ChaseServices.m_GetSelectedCar
                                        ? m_ChaseServices.m_GetSelectedCar(gamedata::CareerType::Cop)
                                        : qx::String();
        copCar = m_ChaseServices.m_GetGameCar ? m_ChaseServices.m_GetGameCar(fallback, gamedata::CareerType::Cop)
                                              : CarDescriptionPtr();
    }

    // Each car is loaded on its side without touching its description: the
    // descriptions are shared with the game content.
    m_Racer = LoadCar(task, kRacerName, playerCar, playerController, true, false, racerColour);
    m_Cop = LoadCar(task, kCopName, copCar, copController, false, true, qx::Color::WHITE);
    // Everything below uses both drivers without a further check, so a missing car has to stop
    // here.
    if (!m_Racer || !m_Cop)
        return false;
    if (copController)
        copController->SetTarget(m_Racer);
    m_IntroVoiceName = playerCar ? playerCar->m_SoundBaseName : qx::String();

    // Kept for the whole event: OnStartRace refills these same components on each start. A car
    // without one leaves null, and each use checks for that.
    m_RacerHealth = GetCarHealth(m_Racer.get());
    m_CopHealth = GetCarHealth(m_Cop.get());
    for (const RaycastDriverPtr& car : {m_Racer, m_Cop}) {
        const HealthPtr health = GetCarHealth(car.get());
        // The car actor owns the component; the link keeps the actor alive.
        car->SetHealthComponent(health ? boost::shared_ptr<car::IDriverHealth>(car->GetCarActor(), health.get())
                                       : boost::shared_ptr<car::IDriverHealth>());
    }
    if (m_RacerHealth)
        m_RacerHealth->SetMaxHealth(racerHealth);
    if (m_CopHealth)
        m_CopHealth->SetMaxHealth(copHealth);

    // Made last because it takes the finished cop driver. It calls back into this component for a
    // crash and for a spawn, and like the state callbacks it must not outlive it.
    m_CopSpawner = boost::make_shared<car::CopSpawner>(
        m_Cop, [this]() { StartCopCrashCinematic(); }, [this]() { OnSpawnCop(); }, m_Reverse);
    return true;
}

// Turns the two line names into track positions, then builds the lines, the grid positions and the
// distances from them. Every lookup is checked before the first member is assigned, so a false
// return leaves the members as they were.
bool SirenrunComponent::InitialiseStartFinishLine(EventLoaderTask& task)
{
    const boost::shared_ptr<layers::ZARNScene>& scene = task.GetRaceScene();
    const DescriptionPtr& race = GetRaceDescription();
    const cs::Actor* data = race ? race->GetActorPointer() : nullptr;
    QX_FAIL_COND_V(!data || !scene, g_EventWarn, false, "SirenrunComponent: no event data or race scene for the lines");
    const cs::component_ptr<description::StartLineNameComponent> startName =
        data->FindComponent<description::StartLineNameComponent>();
    const cs::component_ptr<description::FinishLineNameComponent> finishName =
        data->FindComponent<description::FinishLineNameComponent>();
    QX_FAIL_COND_V(!startName || !finishName, g_EventWarn, false, "SirenrunComponent: the event names no line");
    const TrackPositionPtr start = GetPositionOfLine(startName->GetStartLineName(), scene);
    const TrackPositionPtr finish = GetPositionOfLine(finishName->GetFinishLineName(), scene);
    QX_FAIL_COND_V(!start || !start->path, g_EventWarn, false,
                   "SirenrunComponent: the start line " << startName->GetStartLineName() << " is on no path");
    QX_FAIL_COND_V(!finish || !finish->path, g_EventWarn, false,
                   "SirenrunComponent: the finish line " << finishName->GetFinishLineName() << " is on no path");
    // Lines may lie on a side path, so the main path is needed as a common measure; its end
    // distance becomes m_MainPathLength.
    const cs::component_ptr<track::PathComponent> main = finish->path->GetMainPath();
    QX_FAIL_COND_V(!main, g_EventWarn, false, "SirenrunComponent: the finish line's path has no main path");

    m_StartLine = boost::make_shared<track::CrossableLine>(start, track::CrossableLine::Default);
    m_FinishLine = boost::make_shared<track::CrossableLine>(finish, track::CrossableLine::Default);
    // Both cars are placed relative to the same start line and differ only in grid slot, metres
    // behind and lateral offset.
    m_RacerStart = boost::make_shared<StartPositionComponent>(m_Racer, scene->GetTrackComponent(), start,
                                                              kRacerGridSlot, kRacerMetresBehind, kRacerLateralOffset);
    m_CopStart = boost::make_shared<StartPositionComponent>(m_Cop, scene->GetTrackComponent(), start, kCopGridSlot,
                                                            kCopMetresBehind, kCopLateralOffset);
    // Mapped to the main path so that two lines on different paths can be compared. The unmapped
    // distance is still right for the start position below, which stays on the line's own path.
    m_StartDistance = start->path->MapCurrentPathToMainPath(start->GetDistance());
    m_FinishDistance = finish->path->MapCurrentPathToMainPath(finish->GetDistance());
    m_StartLinePosition = start;
    m_FinishLinePosition = finish;
    m_MainPathLength = main->endDistance;
    // The cinematics look at the start line from a little way down the road.
    const float ahead = m_Reverse ? -kCinematicStartAhead : kCinematicStartAhead;
    // The distance grows in the forward direction, so a reversed chase subtracts the offset. With
    // a start line at 200 and an offset of 10, the point is at 210, or at 190 in reverse.
    m_CinematicStartPosition = CreatePlaceholderState<track::TrackFixedPositionComponent>(
        nullptr, new track::TrackFixedPositionComponent(start->path, start->GetDistance() + ahead, 0.0f));
    return true;
}

void SirenrunComponent::CreateFinishLineMesh(EventLoaderTask& task)
{
    // Uses the position that InitialiseStartFinishLine stored, so it must follow it.
    CreateCrossableLine(task.GetRaceScene(), qx::String(kFinishLinePrefab), m_FinishLinePosition);
}

void SirenrunComponent::InitialiseCopTakedownAction(EventLoaderTask& task)
{
    const boost::shared_ptr<driveractions::DriverActionManager>& manager = task.GetDriverActionManager();
    // The takedown action is optional: without a manager the chase goes on and nothing is marked
    // as failed.
    if (!manager)
        return;
    manager->AddDriverAction(boost::make_shared<driveractions::CopTakedownAction>(
        task.GetRaceScene(), manager, qx::String(kCopTakedownActionName),
        driveractions::DriverAction::kDriverActionTypeOther));
}

// Takes null because callers pass states that may not exist, or the result of a cast that may
// fail. The cars and the start position are copied into the state as they are now, so it must run
// after both have been set up.
void SirenrunComponent::SetupCinematicLocators(const CinematicPtr& state)
{
    if (!state)
        return;
    state->SetRacer(m_Racer);
    state->SetCop(m_Cop);
    if (m_CinematicStartPosition)
        state->SetStartLinePosition(m_CinematicStartPosition);
    if (const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene())
        state->SetTrackComponent(scene->GetTrackComponent());
}

// Puts the chase in its opening position: full health, both cars on the grid, the racer's engine
// running and the cop put away. The cop returns when OnIntroComplete enables it.
void SirenrunComponent::OnStartRace()
{
    InterceptorBaseComponent::OnStartRace();
    m_ResultReached = false;
    for (const HealthPtr& health : {m_RacerHealth, m_CopHealth})
        if (health)
            health->ResetHealth();
    if (m_Cop) {
        m_Cop->SetCollisionEffectsEnabled(false);
        if (m_Cop->GetSoundComponent())
            m_Cop->GetSoundComponent()->StopSirenSound();
    }
    if (m_Racer) {
        m_Racer->SetCollisionEffectsEnabled(true);
        if (m_Racer->GetSoundComponent())
            m_Racer->GetSoundComponent()->StartEngineSound();
    }
    if (m_CopStart)
        m_CopStart->SetDriverToStartPosition(false);
    if (m_RacerStart)
        m_RacerStart->SetDriverToStartPosition(false);
    // Enters the state that Initialize or OnReset chose through SetNextState. The cars are placed
    // first, so the intro opens with them on the grid.
    AdvanceState(false);
    // Follows the placing of the cop at its start position, so that it is switched off there and
    // not where the last run left it.
    if (m_CopSpawner)
        m_CopSpawner->DisableCop();
    DisableTraffic();
}

void SirenrunComponent::OnIntroComplete()
{
    RaceComponent::OnIntroComplete();
    // The tutorial leaves before EnableCop, so the spawner does not bring the cop in at this
    // point.
    if (m_TutorialState) {
        GoToTutorialState();
        return;
    }
    GoToInRaceState();
    if (m_CopSpawner)
        m_CopSpawner->EnableCop();
}

// Sets every clock to its full value before AdvanceState, so the first in-race step does not see
// one left from an earlier run. The race timer runs down from m_InitialTime, while the escape
// timer is only filled here, not started.
void SirenrunComponent::GoToInRaceState()
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    if (m_Racer)
        m_Racer->SetCollisionEffectsEnabled(true);
    SetNextState(GetInRaceState());
    if (const TimerPtr& timer = GetRaceTimer()) {
        timer->m_Running = true;
        timer->m_CountingDown = true;
        timer->SetSeconds(m_InitialTime);
    }
    m_EscapeTimer->SetSeconds(tweaks.m_InterceptorWinTimer);
    m_BustCountdown = tweaks.m_InterceptorRacerCatchTimerSeconds;
    AdvanceState(false);
}

// Works with the local driver and the opponent rather than racer and cop, so it holds for either
// side. The race timer is left alone, unlike in GoToInRaceState.
void SirenrunComponent::GoToTutorialState()
{
    const DriverPtr local = GetLocalDriver();
    if (car::RaycastDriver* raycast = dynamic_cast<car::RaycastDriver*>(local.get()))
        raycast->SetCollisionEffectsEnabled(true);
    if (const RaycastDriverPtr opponent = GetOpponent())
        opponent->SetCollisionEffectsEnabled(false);
    SetNextState(m_TutorialState);
    m_EscapeTimer->SetSeconds(debug::Tweaks::GetInstance()->m_InterceptorWinTimer);
    AdvanceState(false);
    // The player gets the wheel only after the state has changed, and only if there is a race
    // controller; otherwise the present controller stays.
    if (local && local->GetRaceController())
        local->SetController(local->GetRaceController());
}

// Returns the chase to where it stood before the start without loading anything again: cars, lines
// and callbacks are kept. Health and grid positions are not touched here, since OnStartRace
// restores them.
void SirenrunComponent::OnReset()
{
    InterceptorBaseComponent::OnReset();
    // Either car may have been switched off during the run, so both are enabled again before the
    // next start.
    if (const RaycastDriverPtr opponent = GetOpponent())
        opponent->SetEnabled(true);
    const DriverPtr local = GetLocalDriver();
    if (car::RaycastDriver* raycast = dynamic_cast<car::RaycastDriver*>(local.get()))
        raycast->SetEnabled(true);
    SetNextState(GetIntroState());
    if (local)
        local->SetController(local->GetAIController());
    if (IRaceHUD* hud = GetHUD())
        hud->SetWarningMessageVisible(false);
    if (m_Cop && m_Cop->GetSoundComponent())
        m_Cop->GetSoundComponent()->StopSirenSound();
    // A finished state ignores every step until it is reset. Without this loop, an outro that had
    // played once would stand still on the next run and never report its end.
    for (const CinematicPtr& state : {m_RacerEscapeOutro, m_CopLostRacerOutro, m_CopCaughtRacerOutro,
                                      m_RacerCrashOutro, m_CopCrashCinematic, m_SpawnOpponentCinematic,
                                      m_TutorialIntro, m_TutorialOutro})
        if (state)
            state->Reset();
    if (m_TutorialState)
        m_TutorialState->Reset();
    if (m_ResultState)
        m_ResultState->Reset();
    // Progress of the last run is dropped and the step counter gets the value Initialize gave it,
    // so a restart begins like a first start.
    m_FirstStepCounter = 1;
    m_FinishArmed = true;
    m_PreviousDistance = 0.0f;
    m_CurrentDistance = 0.0f;
    // Read from the tuning table again, so a changed value takes effect on restart.
    // GoToInRaceState fills it once more when the chase itself begins.
    m_BustCountdown = debug::Tweaks::GetInstance()->m_InterceptorRacerCatchTimerSeconds;
}

}  // namespace event
}  // namespace zarn
