// The multi-takedown's set-up while the event loads: the cop and the racers
// with their cars, controllers and health, their start positions, the two
// driver actions, the state callbacks and the event clock.

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "qx/log/Guard.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/ChaseActions.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/driveractions/EventActions.h"
#include "zarn/event/crackdown/CrackdownComponent.h"
#include "zarn/event/description/CrackdownDescriptionComponent.h"
#include "zarn/event/description/OpponentsComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/StartPositionComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/objects/ChopperComponent.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

namespace {

// The actor that carries the event's race description and the mode's data.
CrackdownComponent::ActorPtr DataActor(const EventLoaderTask& task)
{
    // A missing race description and an actor that no longer exists both come out as an empty
    // pointer, so callers need a single test.
    const EventLoaderTask::RacePointer& race = task.GetRaceDescription();
    return race ? race.GetActorReference().lock() : CrackdownComponent::ActorPtr();
}

// Racer i stands i % 2 metres behind the line, 2 - 4 i metres to the side.
float RacerMetresBehind(size_t index)
{
    return static_cast<float>(index % 2);
}

float RacerSidewaysOffset(size_t index)
{
    // The index is turned into a float before the multiplication; in unsigned arithmetic the
    // result would wrap from index 1 on instead of going negative. Index 0 gives 2, index 1 gives
    // -2 and index 2 gives -6.
    return 2.0f - 4.0f * static_cast<float>(index);
}

constexpr int32_t kCopStartKind = 2;
constexpr int32_t kRacerStartKind = 1;
constexpr float kCopMetresBehind = 1.0f;
constexpr float kCopSidewaysOffset = -2.0f;

}  // namespace

// Builds the event in order of dependency: description, cars, chopper, start positions, driver
// actions, then the state callbacks and the clock. Failures up to the loading of the cars mark the
// event as refused and return, so the later steps can count on a description and a cop. The outros
// and the other cinematic states are optional and tested one by one.
void CrackdownComponent::Initialize(EventLoaderTask& task)
{
    // The race description, the start line (refused without one) and the
    // objectives.
    InterceptorBaseComponent::Initialize(task);
    if (HasInitialisationFailed())
        return;
    // What the rules lean on is checked before any car is loaded: a
    // refused event loads none.
    const ActorPtr data = DataActor(task);
    m_Description = data ? data->FindComponent<description::CrackdownDescriptionComponent>()
                         : CrackdownDescriptionPtr();
    if (!m_Description)
        return InternalRefuse("the event data has no CrackdownDescriptionComponent");
    // data can be used without a test here: m_Description is found through it, so an empty data
    // pointer has already been refused.
    if (!data->FindComponent<OpponentsComponent>())
        return InternalRefuse("the event data has no OpponentsComponent");
    if (!InitialiseDrivers(task))
        return InternalRefuse("the cars did not load");
    // Has to follow InitialiseDrivers, because the chopper is given the local driver as its cop.
    if (m_Description->hasChopper && !IsMultiplayer()) {
        LoadChopper(task);
        // Loading may leave no chopper, and the event then goes on without one.
        if (GetChopper()) {
            GetChopper()->SetCopDriver(boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver()));
            GetChopper()->ResetChopper();
        }
    }
    m_TotalTime = m_Description->m_TotalTime;
    m_EventIntroVoiceName = m_Description->m_IntroVO;
    SetNextState(GetIntroState());
    // Needs the cop and the racers that InitialiseDrivers has stored, since each start position is
    // built around a driver.
    GenerateStartPositions(task);
    RaceComponent::Initialize(task);
    InitialiseTakedownAction(task);
    InitialiseEvadePursuitActions(task);
    SetupCinematicLocators(GetIntroState());
    SetupCinematicLocators(m_TimeUpOutro);
    SetupCinematicLocators(m_CompleteOutro);

    // The callbacks capture this, so the component has to stay alive for as long as a state may
    // still call them.
    if (const StatePtr& intro = GetIntroState())
        intro->SetOnCompleteCallback([this]() { OnIntroComplete(); });
    if (m_TimeUpOutro)
        m_TimeUpOutro->SetOnCompleteCallback([this]() { OnOutroComplete(); });
    if (m_CompleteOutro)
        m_CompleteOutro->SetOnCompleteCallback([this]() { OnOutroComplete(); });
    if (m_DefeatState)
        m_DefeatState->SetOnCompleteCallback([this]() { OnDefeatOpponentCinematicComplete(); });
    if (m_SpawnState)
        m_SpawnState->SetOnCompleteCallback([this]() { OnSpawnOpponentCinematicComplete(); });
    if (m_ResultState)
        m_ResultState->SetOnCompleteCallback([this]() { OnResultStateComplete(); });
    // The whole rule check hangs on this one callback, so spawning, takedowns and the event clock
    // stand still while a cinematic state has taken over from the in-race state.
    if (const StatePtr& inRace = GetInRaceState())
        inRace->SetOnFixedUpdateCallback([this](const qx::Timestep& step) { InRaceCallback(step); });

    // Set to the full time but left stopped, so that loading and the intro cost the player
    // nothing; OnIntroComplete starts it.
    m_EventClock->m_CountingDown = true;
    m_EventClock->SetSeconds(m_TotalTime);
    m_EventClock->m_Running = false;
}

// Logs the reason and marks the event as failed, but can't stop the caller, which has to return by
// itself; Initialize does both in one return statement.
void CrackdownComponent::InternalRefuse(const char* why)
{
    QX_LOG(g_EventWarn) << "CrackdownComponent: " << why << "; the event is refused\n";
    SetInitialisationFailed();
}

// Loads the cop first, then one racer per entry in the event's opponent list. The first car that
// can't be loaded ends the work with false, and Initialize then refuses the event, even though
// earlier racers may already be stored.
bool CrackdownComponent::InitialiseDrivers(EventLoaderTask& task)
{
    const boost::shared_ptr<car::Controller> player = CreatePlayerController(task);
    // The player's own choice (the quick race's car in a quick race), not
    // necessarily the career's selected car.
    const CarDescriptionPtr copCar = GetPlayerCarDescription();
    QX_FAIL_COND_V(!copCar, g_EventWarn, false, "CrackdownComponent: there is no player car to drive the cop");
    // The side goes to the loading: the player's description is shared
    // with the garage and keeps its own cop flag.
    m_Cop = LoadCar(task, kCopDriverName, copCar, player, true, true, qx::Color::WHITE);
    QX_FAIL_COND_V(!m_Cop, g_EventWarn, false, "CrackdownComponent: the cop's car did not load");
    m_CopHealth = GetCarHealth(m_Cop.get());
    // Health is optional for the cop and the racers: a car without the component still takes part,
    // but a racer without it can't be taken down, as InRaceCallback has no health to test.
    if (m_CopHealth)
        m_CopHealth->SetMaxHealth(debug::Tweaks::GetInstance()->m_CrackdownCopHealth);

    const ActorPtr data = DataActor(task);
    const cs::component_ptr<OpponentsComponent> list =
        data ? data->FindComponent<OpponentsComponent>() : cs::component_ptr<OpponentsComponent>();
    QX_FAIL_COND_V(!list, g_EventWarn, false, "CrackdownComponent: the event data has no OpponentsComponent");
    // Both lists are emptied together, as they are filled side by side from the same entries.
    m_Opponents.clear();
    m_OpponentCars.clear();
    for (size_t i = 0; i < list->opponents.size(); ++i) {
        const OpponentsComponent::OpponentDescription& description = list->opponents[i];
        const qx::String path = qx::String(kCarPrefabFolder) + description.PrefabName;
        // Without a loader the prefab stays empty, which leads to the same refusal as a car that
        // fails to load.
        const ActorPtr prefab = m_CarPrefabLoader ? m_CarPrefabLoader(path) : ActorPtr();
        const CarDescriptionPtr car =
            prefab ? prefab->FindComponent<car::CarDescriptionComponent>() : CarDescriptionPtr();
        QX_FAIL_COND_V(!car, g_EventWarn, false,
                       "CrackdownComponent: opponent " << i << "'s car " << path << " did not load");
        m_OpponentCars.push_back(prefab);
        // Unlike the cop's shared description, this one comes from the prefab loaded for the
        // opponent, so the flag is written on it directly, before LoadCar receives it.
        car->m_IsCop = false;
        qx::String name(L"Opp{0}");
        // Puts the list index into the name, giving Opp0, Opp1 and so on, so that two opponents
        // with the same car still have different driver names.
        qx::internal::Replace(qx::FormatOptions::Default, name, 0, static_cast<int>(i));
        CrackdownOpponent opponent;
        opponent.driver =
            LoadCar(task, name.c_str(), car, CreateRacerAIController(task, description), false, false, description.Color);
        QX_FAIL_COND_V(!opponent.driver, g_EventWarn, false, "CrackdownComponent: racer " << name << " did not load");
        opponent.health = GetCarHealth(opponent.driver.get());
        if (opponent.health)
            opponent.health->SetMaxHealth(description.Health);
        // Kept for PlaySpawnOpponentVO, which puts the intro prefix in front of it; an empty name
        // means no line for this racer.
        opponent.introVoiceName = car->m_SoundBaseName;
        // Added once all fields are filled, because the list takes its own copy and later changes
        // to the local one wouldn't reach it.
        m_Opponents.push_back(opponent);
    }
    return true;
}

// Creates the start positions that OnReset uses to park the cars again. Without a race scene, an
// empty track pointer is passed on.
void CrackdownComponent::GenerateStartPositions(EventLoaderTask& task)
{
    const boost::shared_ptr<layers::ZARNScene>& scene = task.GetRaceScene();
    const layers::ZARNScene::TrackPtr track = scene ? scene->GetTrackComponent() : layers::ZARNScene::TrackPtr();
    if (m_Cop)
        m_CopStartPosition = boost::make_shared<StartPositionComponent>(m_Cop, track, GetStartLinePosition(),
                                                                        kCopStartKind, kCopMetresBehind,
                                                                        kCopSidewaysOffset);
    for (size_t i = 0; i < m_Opponents.size(); ++i)
        m_Opponents[i].startPosition =
            boost::make_shared<StartPositionComponent>(m_Opponents[i].driver, track, GetStartLinePosition(),
                                                       kRacerStartKind, RacerMetresBehind(i), RacerSidewaysOffset(i));
}

// The manager is tested first, as the action is built with it and then registered there. Without
// one, a warning is logged and Initialize carries on.
void CrackdownComponent::InitialiseTakedownAction(EventLoaderTask& task)
{
    const boost::shared_ptr<driveractions::DriverActionManager>& manager = task.GetDriverActionManager();
    QX_FAIL_COND(!manager, g_EventWarn, "CrackdownComponent: no driver-action manager for the takedown action");
    manager->AddDriverAction(boost::make_shared<driveractions::TakedownAction>(
        task.GetRaceScene(), manager, qx::String(L"TakedownAction"),
        driveractions::DriverAction::kDriverActionTypeOther));
}

void CrackdownComponent::InitialiseEvadePursuitActions(EventLoaderTask& task)
{
    const boost::shared_ptr<driveractions::DriverActionManager>& manager = task.GetDriverActionManager();
    QX_FAIL_COND(!manager, g_EventWarn, "CrackdownComponent: no driver-action manager for the pursuit action");
    // The player drives the cop.
    manager->SetPlayerIsRacer(false);
    // Kept in a member as well as in the manager, because SpawnOpponent adds each new racer to it
    // as a target. If there is no manager it is never created here, and SpawnOpponent skips that
    // step.
    m_PursuitAction = boost::make_shared<driveractions::PursuitAction>(
        task.GetRaceScene(), manager, qx::String(L"PursuitAction"),
        driveractions::DriverAction::kDriverActionTypePursuit);
    manager->AddDriverAction(m_PursuitAction);
}

}  // namespace event
}  // namespace zarn
