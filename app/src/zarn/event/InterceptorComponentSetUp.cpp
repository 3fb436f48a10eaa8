// The one-on-one chase's set-up while the event loads, and its start and
// restart.

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "zarn/car/CarDescriptionComponent.h"
#include "zarn/car/CarSoundComponent.h"
#include "zarn/car/Controller.h"
#include "zarn/car/EngineComponent.h"
#include "zarn/car/HealthComponent.h"
#include "zarn/car/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/ChaseActions.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/driveractions/EventActions.h"
#include "zarn/event/EventLoaderTask.h"
#include "zarn/event/EventLog.h"
#include "zarn/event/InterceptorComponent.h"
#include "zarn/event/StartPositionComponent.h"
#include "zarn/event/TimerComponent.h"
#include "zarn/event/description/InterceptorDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/layers/ZARNScene.h"
#include "zarn/multiplayer/ZARNSessionData.h"
#include "zarn/objects/ChopperComponent.h"
#include "zarn/track/CrossableLine.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

namespace {

// Loads the two cars and wires up the chase while the event loads, then starts it, moves it out of
// the intro and rewinds it for another run. Initialize works in a fixed order: the chase
// description is found first, then the cars are loaded, and the start positions, driver actions
// and cinematics are built around them. After that the states drive the flow: OnStartRace enters
// the queued state, the intro's callback leads to the chase or the tutorial, and the in-race
// state's fixed update runs the rules.
const wchar_t* const kRacerName = L"Racer";
const wchar_t* const kCopName = L"Cop";
const wchar_t* const kPursuitActionName = L"PursuitAction";
const wchar_t* const kEvadeActionName = L"EvadeAction";
const wchar_t* const kTakedownActionName = L"TakedownAction";

}  // namespace

// Each early return leaves the event marked as failed and the later members unset, so
// HasInitialisationFailed has to be checked before the chase is used.
void InterceptorComponent::Initialize(EventLoaderTask& task)
{
    InterceptorBaseComponent::Initialize(task);
    if (HasInitialisationFailed())
        return;
    const DescriptionPtr& race = GetRaceDescription();
    const ActorPtr data = race ? race->GetActor() : ActorPtr();
    m_Description = data ? data->FindComponent<description::InterceptorDescriptionComponent>() : ChaseDescriptionPtr();
    if (!m_Description) {
        QX_LOG(g_EventWarn) << "one-on-one chase: the event data has no chase description\n";
        SetInitialisationFailed();
        return;
    }
    // The bronze time is also the time limit. With a silver time of 60 and a bronze time of 90, a
    // win at 75 seconds earns bronze, and after 90 the race timer is empty.
    m_TimeLimit = m_Description->m_BronzeTime;

    InitialiseDrivers(task);
    if (!m_Racer || !m_Cop) {
        QX_LOG(g_EventWarn) << "one-on-one chase: the two cars did not both load\n";
        SetInitialisationFailed();
        return;
    }

    // The chopper is given both cars, so this has to wait until they are loaded. A tutorial, or an
    // event whose opponent entry was not read, skips this step.
    if (m_Description->m_OpponentRead && !m_TutorialState) {
        LoadChopper(task);
        if (const ChopperPtr& chopper = GetChopper()) {
            chopper->SetCopDriver(m_Cop);
            chopper->SetTargetDriver(m_Racer);
            chopper->ResetChopper();
        }
    }

    SetNextState(m_TutorialState ? StatePtr(m_TutorialIntro) : GetIntroState());
    GenerateStartPositions(task);
    RaceComponent::Initialize(task);
    InitialiseEvadePursuitActions(task);
    InitialiseTakedownAction(task);

    SetupCinematicLocators(cs::component_ptr_cast<state::CinematicStateComponent>(GetIntroState()));
    for (const CinematicPtr& outro :
         {m_RacerEscapeOutro, m_CopLostRacerOutro, m_CopCaughtRacerOutro, m_RacerCrashOutro, m_CopCrashOutro})
        SetupCinematicLocators(outro);
    if (m_TutorialIntro && m_TutorialOutro) {
        SetupCinematicLocators(m_TutorialIntro);
        SetupCinematicLocators(m_TutorialOutro);
        // The general set-up has just given both cinematics both cars, so the opponent's car has
        // to be cleared after it; done earlier, it would be put back. A cop player clears the
        // racer and keeps the cop, a racer player the reverse.
        const bool copPlayer = GetLocalDriver() == m_Cop;
        // The tutorial films the player's car alone.
        m_TutorialIntro->SetRacer(copPlayer ? RaycastDriverPtr() : m_Racer);
        m_TutorialOutro->SetRacer(copPlayer ? RaycastDriverPtr() : m_Racer);
        if (!copPlayer) {
            m_TutorialIntro->SetCop(RaycastDriverPtr());
            m_TutorialOutro->SetCop(RaycastDriverPtr());
        }
        m_TutorialOutro->SetTarget(copPlayer ? state::kCinematicTargetCop : state::kCinematicTargetRacer);
    }
    InternalBindCallbacks();
}

// The callbacks hold a bare pointer to this component, so it has to outlive any state that can
// still call them. Both intros end in OnIntroComplete, which picks the next state by
// m_TutorialState.
void InterceptorComponent::InternalBindCallbacks()
{
    if (const StatePtr& intro = GetIntroState())
        intro->SetOnCompleteCallback([this]() { OnIntroComplete(); });
    if (m_TutorialState) {
        if (m_TutorialIntro)
            m_TutorialIntro->SetOnCompleteCallback([this]() { OnIntroComplete(); });
        m_TutorialState->SetOnCompleteCallback([this]() { OnTutorialComplete(); });
        if (m_TutorialOutro)
            m_TutorialOutro->SetOnCompleteCallback([this]() { OnTutorialOutroComplete(); });
    }
    for (const CinematicPtr& outro :
         {m_RacerEscapeOutro, m_CopLostRacerOutro, m_CopCaughtRacerOutro, m_RacerCrashOutro, m_CopCrashOutro})
        if (outro)
            outro->SetOnCompleteCallback([this]() { OnOutroComplete(); });
    if (m_ResultState)
        m_ResultState->SetOnCompleteCallback([this]() { OnResultStateComplete(); });
    if (const StatePtr& inRace = GetInRaceState())
        inRace->SetOnFixedUpdateCallback([this](const qx::Timestep& step) { InRaceCallback(step); });
}

qx::Color InterceptorComponent::InternalCarColour(const CarDescriptionPtr& car) const
{
    if (!car)
        return qx::Color::WHITE;
    return m_ChaseServices.m_GetCarColour ? m_ChaseServices.m_GetCarColour(*car) : car->m_DefaultColor;
}

// A prefab that loads without a car description comes back empty too, though its actor stays in
// m_OpponentPrefab. An empty result is not fatal, since InitialiseDrivers then tries another car.
RaceComponent::CarDescriptionPtr InterceptorComponent::InternalLoadOpponentPrefab(const qx::String& path)
{
    m_OpponentPrefab = m_ChaseServices.m_LoadCarPrefab ? m_ChaseServices.m_LoadCarPrefab(path) : ActorPtr();
    if (!m_OpponentPrefab) {
        QX_LOG(g_EventWarn) << "one-on-one chase: opponent car " << path << " did not load\n";
        return CarDescriptionPtr();
    }
    return m_OpponentPrefab->FindComponent<car::CarDescriptionComponent>();
}

void InterceptorComponent::InitialiseDrivers(EventLoaderTask& task)
{
    using gamedata::CareerType::CareerType;
    const bool multiplayer = IsMultiplayer();
    const multiplayer::ZARNSessionData& session = task.GetSessionData();
    // The event's own career when it belongs to one, else the progression's.
    const DescriptionPtr& race = GetRaceDescription();
    const cs::component_ptr<gamedata::TierDescriptionComponent> tier =
        race ? race->GetTierDescription() : cs::component_ptr<gamedata::TierDescriptionComponent>();
    CareerType career = m_ChaseServices.m_GetCareer ? m_ChaseServices.m_GetCareer() : gamedata::CareerType::Racer;
    if (tier)
        career = tier->m_IsCopTier ? gamedata::CareerType::Cop : gamedata::CareerType::Racer;
    // Two-player sides come from the session, whatever career the event or the progression names.
    const bool copPlayer = multiplayer ? session.m_LocalPlayer.m_IsCop : career == gamedata::CareerType::Cop;

    const boost::shared_ptr<car::Controller> playerController = CreatePlayerController(task);
    boost::shared_ptr<car::Controller> opponentController;
    CarDescriptionPtr playerCar;
    CarDescriptionPtr opponentCar;
    qx::Color playerColour = qx::Color::WHITE;
    qx::Color opponentColour = qx::Color::WHITE;
    const bool tutorial = task.IsTutorial();

    if (multiplayer) {
        playerCar = session.m_LocalPlayer.m_CarDescription;
        playerColour = session.m_LocalPlayer.m_CarColour;
        if (const multiplayer::Opponent* remote = session.GetFirstRemotePlayer()) {
            opponentController = CreateMultiplayerController(task, *remote);
            opponentCar = remote->m_CarDescription;
            opponentColour = remote->m_CarColour;
        }
    } else {
        const OpponentsComponent::OpponentDescription& opponent = m_Description->m_Opponent;
        const CareerType opponentCareer = copPlayer ? gamedata::CareerType::Racer : gamedata::CareerType::Cop;
        qx::String name = opponent.PrefabName;
        // The tuning table gives a bare car id, so it needs the suffix as well as the folder: abc
        // becomes /published/cars/abc.prefabs.sb. The event's own name gets only the folder.
        if (tutorial && m_ChaseServices.m_GetTutorialCar) {
            name = m_ChaseServices.m_GetTutorialCar(opponentCareer);
            if (!name.empty())
                name += kPrefabSuffix;
        }
        if (!name.empty()) {
            qx::String path(kCarPrefabFolder);
            path += name;
            opponentCar = InternalLoadOpponentPrefab(path);
        }
        if (tutorial && m_ChaseServices.m_GetTutorialCar && m_ChaseServices.m_GetGameCar)
            playerCar = m_ChaseServices.m_GetGameCar(m_ChaseServices.m_GetTutorialCar(career), career);
        else
            playerCar = GetPlayerCarDescription();
        // The event's colour is taken only for a racer opponent. Police cars are loaded with white
        // below, so a cop on either side needs no colour chosen.
        if (copPlayer) {
            opponentController = CreateRacerAIController(task, opponent);
            opponentColour = opponent.Color;
        } else {
            opponentController = CreateCopAIController(task, opponent);
            playerColour = InternalCarColour(playerCar);
        }
        if (!opponentCar) {
            // The fallback: the player's own car of the other career.
            const qx::String fallback =
                m_ChaseServices.m_GetSelectedCar ? m_ChaseServices.m_GetSelectedCar(opponentCareer) : qx::String();
            opponentCar = m_ChaseServices.m_GetGameCar ? m_ChaseServices.m_GetGameCar(fallback, opponentCareer)
                                                       : CarDescriptionPtr();
            opponentColour = InternalCarColour(opponentCar);
        }
    }

    // Each car is loaded on its side without touching its description:
    // the descriptions are shared with the game content and the session.
    if (copPlayer) {
        if (tutorial && opponentCar)
            opponentColour = opponentCar->m_DefaultColor;
        // In all four calls the first flag is true for the local player's car and the second for
        // the cop's car. The racer is loaded first on either side.
        m_Racer = LoadCar(task, kRacerName, opponentCar, opponentController, false, false, opponentColour);
        m_Cop = LoadCar(task, kCopName, playerCar, playerController, true, true, qx::Color::WHITE);
        // The intro voice follows the racer's car whoever drives it, so this takes the opponent's
        // sound name for a cop player and the player's own for a racer.
        m_IntroVoiceName = opponentCar ? opponentCar->m_SoundBaseName : qx::String();
    } else {
        if (tutorial && playerCar)
            playerColour = playerCar->m_DefaultColor;
        m_Racer = LoadCar(task, kRacerName, playerCar, playerController, true, false, playerColour);
        m_Cop = LoadCar(task, kCopName, opponentCar, opponentController, false, true, qx::Color::WHITE);
        m_IntroVoiceName = playerCar ? playerCar->m_SoundBaseName : qx::String();
        // The police side needs the racer's car as its target, and that exists only after the load
        // above. A remote player's controller gets the same target.
        if (opponentController)
            opponentController->SetTarget(m_Racer);
    }

    m_CopHealth = GetCarHealth(m_Cop.get());
    m_RacerHealth = GetCarHealth(m_Racer.get());
    InternalSetMaxHealth(copPlayer, static_cast<bool>(m_Description));
}

// Two-player maximums go by side, not by who is local, and only there is the cop's engine scaled.
// In a single-player race the player's maximum comes from the tuning table and the opponent's from
// the event: a cop player gets m_InterceptorCopHealth and the racer gets m_Opponent.Health. Only
// maximums are set here; OnStartRace resets the health itself.
void InterceptorComponent::InternalSetMaxHealth(bool copPlayer, bool descriptionPresent)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    if (IsMultiplayer()) {
        if (m_RacerHealth)
            m_RacerHealth->SetMaxHealth(tweaks.m_MultiplayerRacerHealth);
        if (m_CopHealth)
            m_CopHealth->SetMaxHealth(tweaks.m_MultiplayerCopHealth);
        const cs::component_ptr<car::EngineComponent> engine =
            m_Cop && m_Cop->GetCarActor() ? m_Cop->GetCarActor()->FindComponent<car::EngineComponent>()
                                          : cs::component_ptr<car::EngineComponent>();
        if (engine) {
            engine->SetAccelerationScale(tweaks.m_MultiplayerCopAccelerationScale);
            engine->SetSpeedScale(tweaks.m_MultiplayerCopSpeedScale);
        }
        return;
    }
    const HealthPtr& player = copPlayer ? m_CopHealth : m_RacerHealth;
    const HealthPtr& opponent = copPlayer ? m_RacerHealth : m_CopHealth;
    if (player)
        player->SetMaxHealth(copPlayer ? tweaks.m_InterceptorCopHealth : tweaks.m_InterceptorRacerHealth);
    if (opponent) {
        const float own = copPlayer ? tweaks.m_InterceptorRacerHealth : tweaks.m_InterceptorCopHealth;
        opponent->SetMaxHealth(descriptionPresent ? m_Description->m_Opponent.Health : own);
    }
}

// The cop stands at the line with offset 2 and the racer 1 metre behind it with offset -2, so they
// are 4 apart across the track. Without a scene or a start line both positions stay empty and
// OnStartRace skips the placing.
void InterceptorComponent::GenerateStartPositions(EventLoaderTask& task)
{
    const boost::shared_ptr<layers::ZARNScene>& scene = task.GetRaceScene();
    const boost::shared_ptr<track::CrossableLine>& line = GetStartLine();
    if (!scene || !line)
        return;
    m_CopStartPosition = boost::make_shared<StartPositionComponent>(
        m_Cop, scene->GetTrackComponent(), line->position, kCopGridSlot, kCopMetresBehind, kCopLateralOffset);
    m_RacerStartPosition = boost::make_shared<StartPositionComponent>(m_Racer, scene->GetTrackComponent(),
                                                                      line->position, kRacerGridSlot,
                                                                      kRacerMetresBehind, kRacerLateralOffset);
}

void InterceptorComponent::InitialiseEvadePursuitActions(EventLoaderTask& task)
{
    const boost::shared_ptr<driveractions::DriverActionManager>& manager = task.GetDriverActionManager();
    const boost::shared_ptr<layers::ZARNScene>& scene = task.GetRaceScene();
    if (!manager)
        return;
    const boost::shared_ptr<car::RaycastDriver> player = scene ? scene->GetPlayer() : RaycastDriverPtr();
    // The scene's player decides the side when there is one; otherwise the local driver is
    // compared with the cop. The side selects a single action, pursuit aimed at the racer or
    // evasion aimed at the cop.
    const bool copPlayer = player ? player->IsCop() : GetLocalDriver() == m_Cop;
    manager->SetPlayerIsRacer(!copPlayer);
    if (copPlayer) {
        const boost::shared_ptr<driveractions::PursuitAction> pursuit = boost::make_shared<driveractions::PursuitAction>(
            scene, manager, qx::String(kPursuitActionName), driveractions::DriverAction::kDriverActionTypePursuit);
        pursuit->AddTargetToPursuit(m_Racer);
        manager->AddDriverAction(pursuit);
    } else {
        const boost::shared_ptr<driveractions::EvadeAction> evade = boost::make_shared<driveractions::EvadeAction>(
            scene, manager, qx::String(kEvadeActionName), driveractions::DriverAction::kDriverActionTypeEvade);
        evade->AddTargetToEvade(m_Cop);
        manager->AddDriverAction(evade);
    }
}

void InterceptorComponent::InitialiseTakedownAction(EventLoaderTask& task)
{
    const boost::shared_ptr<driveractions::DriverActionManager>& manager = task.GetDriverActionManager();
    if (!manager)
        return;
    manager->AddDriverAction(boost::make_shared<driveractions::TakedownAction>(
        task.GetRaceScene(), manager, qx::String(kTakedownActionName),
        driveractions::DriverAction::kDriverActionTypeOther));
}

// Hands over both cars, even for an outro centred on one; a caller that wants a car left out
// clears it afterwards. An empty state is accepted, so intro and outros can be passed unchecked.
void InterceptorComponent::SetupCinematicLocators(const CinematicPtr& state)
{
    if (!state)
        return;
    state->SetRacer(m_Racer);
    state->SetCop(m_Cop);
    if (GetStartLine())
        state->SetStartLinePosition(GetStartLine()->position);
    if (const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene())
        state->SetTrackComponent(scene->GetTrackComponent());
}

// Collision effects stay off from here until GoToInRaceState or GoToTutorialState turns them on.
// The cars are placed before AdvanceState enters the queued state, so an intro begins with both at
// their start positions.
void InterceptorComponent::OnStartRace()
{
    InterceptorBaseComponent::OnStartRace();
    for (const HealthPtr& health : {m_RacerHealth, m_CopHealth})
        if (health)
            health->ResetHealth();
    for (const RaycastDriverPtr& car : {m_Racer, m_Cop})
        if (car)
            car->SetCollisionEffectsEnabled(false);
    if (m_RacerStartPosition)
        m_RacerStartPosition->SetDriverToStartPosition(false);
    if (m_CopStartPosition)
        m_CopStartPosition->SetDriverToStartPosition(false);
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    m_CatchTimerSeconds =
        IsMultiplayer() ? tweaks.m_MultiplayerCatchRacerTimer : tweaks.m_InterceptorRacerCatchTimerSeconds;
    AdvanceState(false);
}

void InterceptorComponent::OnIntroComplete()
{
    RaceComponent::OnIntroComplete();
    if (m_TutorialState)
        GoToTutorialState();
    else
        GoToInRaceState();
}

void InterceptorComponent::GoToInRaceState()
{
    for (const RaycastDriverPtr& car : {m_Racer, m_Cop})
        if (car)
            car->SetCollisionEffectsEnabled(true);
    SetNextState(GetInRaceState());
    // Both timers are filled before the state is entered, because the first rule check comes
    // before any timer update. A race timer still at zero would end the race in the racer's favour
    // at once, and OnRaceEnded leaves the escape timer at zero.
    if (const TimerPtr& timer = GetRaceTimer()) {
        timer->m_Running = true;
        timer->m_CountingDown = true;
        timer->SetSeconds(m_TimeLimit);
    }
    m_EscapeTimer->SetSeconds(GetWinTimerSeconds());
    AdvanceState(false);
}

// Only the player's car gets collision effects here, and the race timer is not started, unlike in
// GoToInRaceState. The win timer is read straight from the single-player value.
void InterceptorComponent::GoToTutorialState()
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
    if (local && local->GetRaceController())
        local->SetController(local->GetRaceController());
}

void InterceptorComponent::OnReset()
{
    InterceptorBaseComponent::OnReset();
    // Left set, this flag would hold the escape timer full from the first step of the next run,
    // and the racer could not win by distance.
    m_FinalCountdown = false;
    const RaycastDriverPtr opponent = GetOpponent();
    if (opponent)
        opponent->SetEnabled(true);
    if (car::RaycastDriver* local = dynamic_cast<car::RaycastDriver*>(GetLocalDriver().get()))
        local->SetEnabled(true);
    SetNextState(GetIntroState());
    if (m_Cop && m_Cop->GetSoundComponent())
        m_Cop->GetSoundComponent()->StopSirenSound();
    // All the outros are rewound, not just the one played, because the next run may end another
    // way.
    for (const CinematicPtr& state : {m_RacerEscapeOutro, m_CopLostRacerOutro, m_CopCaughtRacerOutro,
                                      m_RacerCrashOutro, m_CopCrashOutro, m_TutorialIntro, m_TutorialOutro})
        if (state)
            state->Reset();
    if (m_TutorialState)
        m_TutorialState->Reset();
    if (m_ResultState)
        m_ResultState->Reset();
    // The starting value does not trigger a line: the cooldown set below is still running on the
    // first step, and UpdateRacerOutsideRadius overwrites the flag with the measured side at the
    // end of each call. The cooldown also keeps the radius lines silent for the first 30 seconds.
    m_RacerOutside = true;
    m_RadiusVoiceCooldown = kRadiusVoiceCooldownSeconds;
}

}  // namespace event
}  // namespace zarn
