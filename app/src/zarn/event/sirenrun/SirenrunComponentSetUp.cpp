// The Sirenrun chase's set-up while the event loads, and its start and
// restart.

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "zarn/car/ai/CopSpawner.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/damage/IDriverHealth.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/driveractions/EventActions.h"
#include "zarn/event/description/FinishLineNameComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/SirenrunDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/event/race/StartPositionComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/event/state/TutorialStateComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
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
// The mode's name in the event log's lines.
const char* const kMode = "SirenrunComponent";

}  // namespace

// The order of the steps matters. InitialiseDrivers needs the description and the direction read
// above it, InitialiseStartFinishLine needs both cars, and the finish mesh and the cinematic
// locators need the positions which that step stores. Each refusal marks the initialisation as
// failed and returns at once, so the later steps never run on half-built state.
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
    // The base class has its own reasons to refuse an event, and its failure is already recorded,
    // so this path only returns.
    if (HasInitialisationFailed())
        return;
    const DescriptionPtr& race = GetRaceDescription();
    const cs::Actor* data = race ? race->GetActorPointer() : nullptr;
    // An empty race leaves data null, and then all three lookups come out empty or false. One test
    // below therefore covers a missing race as well as missing components.
    m_Description = data ? data->FindComponent<description::SirenrunDescriptionComponent>() : SirenrunDescriptionPtr();
    const bool startName = data && data->FindComponent<description::StartLineNameComponent>();
    const bool finishName = data && data->FindComponent<description::FinishLineNameComponent>();
    // The message names only the first thing missing. An event with neither a description nor a
    // start line name is logged as having no "Sirenrun description".
    if (!m_Description || !startName || !finishName) {
        QX_LOG(g_EventWarn) << "SirenrunComponent: the event data has no "
                            << (!m_Description ? "Sirenrun description" : !startName ? "start line name"
                                                                                     : "finish line name")
                            << "; the event is refused\n";
        SetInitialisationFailed();
        return;
    }
    // Set before the drivers and the lines are made: InitialiseDrivers passes the direction to the
    // cop spawner, and InitialiseStartFinishLine uses it to choose the side on which the cinematic
    // position lies.
    m_Reverse = m_Description->m_ReverseTrack;
    m_InitialTime = m_Description->m_InitialTime;

    if (!InitialiseDrivers(task)) {
        QX_LOG(g_EventWarn) << "SirenrunComponent: the two cars did not both load; the event is refused\n";
        SetInitialisationFailed();
        return;
    }

    if (m_Description->m_Chopper && !IsMultiplayer())
        LoadChaseChopper(task);

    // The chase opens with the tutorial's intro or with the ordinary one. Only the ordinary intro
    // hands the local car to its AI controller here.
    if (m_TutorialState) {
        SetNextState(m_TutorialIntro);
    } else {
        SetNextState(GetIntroState());
        if (const DriverPtr local = GetLocalDriver())
            local->SetController(local->GetAIController());
    }

    // This has to follow InitialiseDrivers, because the start positions are built around m_Racer
    // and m_Cop. It logs its own reason for a failure, so nothing more is logged here.
    if (!InitialiseStartFinishLine(task)) {
        SetInitialisationFailed();
        return;
    }
    RaceComponent::Initialize(task);
    CreateFinishLineMesh(task);
    InitialiseCopTakedownAction(task);

    // The cinematics look at the start line from a little way down the road.
    SetupChaseLocators(m_CinematicStartPosition);
    if (m_TutorialIntro && m_TutorialOutro) {
        // The tutorial intro films the player's car alone.
        const RaycastDriverPtr opponent = GetOpponent();
        // The opponent's side tells which slot to empty. If the opponent is the cop, the player is
        // the racer and the cop is taken out of the shot; otherwise the racer is.
        if (opponent && opponent->IsCop())
            m_TutorialIntro->SetCop(RaycastDriverPtr());
        else
            m_TutorialIntro->SetRacer(RaycastDriverPtr());
    }
    BindChaseCallbacks();
    // Here the police car's crash is a cinematic inside the race, and the
    // cop's arrival has one of its own.
    if (m_CopCrashOutro)
        m_CopCrashOutro->SetOnCompleteCallback([this]() { OnCopCrashCinematicComplete(); });
    if (m_SpawnOpponentCinematic)
        m_SpawnOpponentCinematic->SetOnCompleteCallback([this]() { OnSpawnOpponentCinematicComplete(); });
    // OnReset puts back the same value, so a restarted chase counts its first steps like a freshly
    // loaded one.
    m_FirstStepCounter = 1;
}

// Loads the player's car as the racer and a computer-driven car as the cop, then links their
// health and makes the spawner. It returns false as soon as either car is missing, before any
// health or spawner is set, and Initialize turns that into a refusal of the event.
bool SirenrunComponent::InitialiseDrivers(EventLoaderTask& task)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const bool tutorial = task.IsTutorial();
    float copHealth = tweaks.m_InterceptorCopHealth;
    // A racer of no health would be wrecked at once.
    float racerHealth = kDefaultPlayerHealth;
    // Without a description a default-made opponent stands in, so CreateCopAIController still gets
    // a complete object.
    const OpponentsComponent::OpponentDescription opponent =
        m_Description ? m_Description->m_Opponent : OpponentsComponent::OpponentDescription();
    CarDescriptionPtr copCar;
    if (m_Description) {
        copHealth = m_Description->m_Opponent.Health;
        // A player health of 0 or less keeps kDefaultPlayerHealth, while 150 in the data becomes
        // the racer's maximum.
        if (m_Description->m_PlayerHealth > 0.0f)
            racerHealth = m_Description->m_PlayerHealth;
        copCar = LoadOpponentPrefab(opponent.PrefabName, tutorial, gamedata::CareerType::Cop, kMode, "cop");
    }

    const CarDescriptionPtr playerCar = GetChasePlayerCar(tutorial, gamedata::CareerType::Racer);

    const boost::shared_ptr<car::Controller> playerController = CreatePlayerController(task);
    const boost::shared_ptr<car::Controller> copController = CreateCopAIController(task, opponent);
    qx::Color racerColour = GetChaseCarColour(playerCar);
    if (tutorial && playerCar)
        racerColour = playerCar->m_DefaultColor;
    // Reached without a cop car when there is no description or when the opponent's prefab did not
    // load. The car selected for the cop career then takes its place.
    if (!copCar)
        copCar = GetSelectedGameCar(gamedata::CareerType::Cop);

    // Each car is loaded on its side without touching its description: the
    // descriptions are shared with the game content.
    m_Racer = LoadCar(task, kRacerName, playerCar, playerController, true, false, racerColour);
    m_Cop = LoadCar(task, kCopName, copCar, copController, false, true, qx::Color::WHITE);
    // Both cars are needed from here on: the loop below calls into each of them without testing
    // the pointer again.
    if (!m_Racer || !m_Cop)
        return false;
    // The cop's controller is made before either car, since loading the cop needs it, so its
    // target can only be given once the racer exists.
    if (copController)
        copController->SetTarget(m_Racer);
    m_IntroVoiceName = playerCar ? playerCar->m_SoundBaseName : qx::String();

    m_RacerHealth = GetCarHealth(m_Racer.get());
    m_CopHealth = GetCarHealth(m_Cop.get());
    for (const RaycastDriverPtr& car : {m_Racer, m_Cop}) {
        // A car without the component gets an empty link. Aliasing a null pointer to the actor
        // instead would keep the actor alive for nothing.
        const HealthPtr health = GetCarHealth(car.get());
        // The car actor owns the component; the link keeps the actor alive.
        car->SetHealthComponent(health ? boost::shared_ptr<car::IDriverHealth>(car->GetCarActor(), health.get())
                                       : boost::shared_ptr<car::IDriverHealth>());
    }
    if (m_RacerHealth)
        m_RacerHealth->SetMaxHealth(racerHealth);
    if (m_CopHealth)
        m_CopHealth->SetMaxHealth(copHealth);

    // Made last because it takes the loaded cop. The two callbacks hold a bare pointer to this
    // component and do not keep it alive, so the spawner must not call them once the component is
    // gone.
    m_CopSpawner = boost::make_shared<car::CopSpawner>(
        m_Cop, [this]() { StartCopCrashCinematic(); }, [this]() { OnSpawnCop(); }, m_Reverse);
    return true;
}

// Finds the two named lines on the track and derives the chase's positions and distances from
// them. Every check comes before the first member is assigned, so a return of false leaves the
// members of an earlier state untouched.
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
    const cs::component_ptr<track::PathComponent> main = finish->path->GetMainPath();
    QX_FAIL_COND_V(!main, g_EventWarn, false, "SirenrunComponent: the finish line's path has no main path");

    m_StartLine = boost::make_shared<track::CrossableLine>(start, track::CrossableLine::Default);
    m_FinishLine = boost::make_shared<track::CrossableLine>(finish, track::CrossableLine::Default);
    // Both cars are placed relative to the same start line and differ only in grid slot, metres
    // behind it and lateral offset.
    m_RacerStartPosition = boost::make_shared<StartPositionComponent>(
        m_Racer, scene->GetTrackComponent(), start, kRacerGridSlot, kRacerMetresBehind, kRacerLateralOffset);
    m_CopStartPosition = boost::make_shared<StartPositionComponent>(m_Cop, scene->GetTrackComponent(), start,
                                                                    kCopGridSlot, kCopMetresBehind, kCopLateralOffset);
    // The start and finish lines may lie on different paths, whose own distances can't be
    // compared. Both are therefore mapped to the main path, and m_MainPathLength is kept on that
    // same scale.
    m_StartDistance = start->path->MapCurrentPathToMainPath(start->GetDistance());
    m_FinishDistance = finish->path->MapCurrentPathToMainPath(finish->GetDistance());
    m_StartLinePosition = start;
    m_FinishLinePosition = finish;
    m_MainPathLength = main->endDistance;
    // The cinematics look at the start line from a little way down the road.
    const float ahead = m_Reverse ? -kCinematicStartAhead : kCinematicStartAhead;
    m_CinematicStartPosition = CreatePlaceholderState<track::TrackFixedPositionComponent>(
        nullptr, new track::TrackFixedPositionComponent(start->path, start->GetDistance() + ahead, 0.0f));
    return true;
}

// Uses m_FinishLinePosition, so it may only run after InitialiseStartFinishLine has succeeded.
void SirenrunComponent::CreateFinishLineMesh(EventLoaderTask& task)
{
    CreateCrossableLine(task.GetRaceScene(), qx::String(kFinishLinePrefab), m_FinishLinePosition);
}

void SirenrunComponent::InitialiseCopTakedownAction(EventLoaderTask& task)
{
    // A task without an action manager is no failure: the chase is set up all the same, only
    // without the takedown action.
    const boost::shared_ptr<driveractions::DriverActionManager>& manager = task.GetDriverActionManager();
    if (!manager)
        return;
    manager->AddDriverAction(boost::make_shared<driveractions::CopTakedownAction>(
        task.GetRaceScene(), manager, qx::String(kCopTakedownActionName),
        driveractions::DriverAction::kDriverActionTypeOther));
}

// Lets a caller pass just the state and adds this mode's camera position, which
// InitialiseStartFinishLine must have made by then.
void SirenrunComponent::SetupCinematicLocators(const CinematicPtr& state)
{
    InterceptorBaseComponent::SetupCinematicLocators(state, m_CinematicStartPosition);
}

// Puts both cars on the grid and moves on to the next state, with the cop out of play. The cop
// stays disabled, without collision effects or siren, until OnIntroComplete enables it through the
// spawner.
void SirenrunComponent::OnStartRace()
{
    InterceptorBaseComponent::OnStartRace();
    // Cleared at every start, because this class's own OnReset does not clear it itself.
    m_ResultReached = false;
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
    if (m_CopStartPosition)
        m_CopStartPosition->SetDriverToStartPosition(false);
    if (m_RacerStartPosition)
        m_RacerStartPosition->SetDriverToStartPosition(false);
    AdvanceState(false);
    if (m_CopSpawner)
        m_CopSpawner->DisableCop();
    DisableTraffic();
}

void SirenrunComponent::OnIntroComplete()
{
    // With a tutorial the function returns early, so neither the race clocks nor the cop are
    // started on that path. Without one the race state is entered first and the cop enabled after
    // it, so the clocks are already set when the cop comes into play.
    RaceComponent::OnIntroComplete();
    // As in the one-on-one chase: never the tutorial in a two-player race.
    if (m_TutorialState && !IsMultiplayer()) {
        GoToTutorialState();
        return;
    }
    GoToInRaceState();
    if (m_CopSpawner)
        m_CopSpawner->EnableCop();
}

// The clocks and the bust countdown are filled before the state advances, so that the race state
// starts from full values. The tweaks are read on each entry, so a changed tweak counts from the
// next one.
void SirenrunComponent::GoToInRaceState()
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    if (m_Racer)
        m_Racer->SetCollisionEffectsEnabled(true);
    SetChaseClocks(m_InitialTime, tweaks.m_InterceptorWinTimer);
    m_BustCountdown = tweaks.m_InterceptorRacerCatchTimerSeconds;
    AdvanceState(false);
}

// Puts back what a run has changed and keeps what loading built, such as the lines, the start
// positions and the spawner.
void SirenrunComponent::OnReset()
{
    InterceptorBaseComponent::OnReset();
    ResetChaseCars();
    // The intro drives the player's car.
    if (const DriverPtr local = GetLocalDriver())
        local->SetController(local->GetAIController());
    if (IRaceHUD* hud = GetHUD())
        hud->SetWarningMessageVisible(false);
    // The cop's arrival cinematic is passed in by hand because it belongs to this mode.
    ResetChaseStates({m_SpawnOpponentCinematic});
    m_FirstStepCounter = 1;
    m_FinishArmed = true;
    // Both distances go back to 0 together, so that nothing left from the last run can look like
    // progress in the new one.
    m_PreviousDistance = 0.0f;
    m_CurrentDistance = 0.0f;
    m_BustCountdown = debug::Tweaks::GetInstance()->m_InterceptorRacerCatchTimerSeconds;
}

}  // namespace event
}  // namespace zarn
