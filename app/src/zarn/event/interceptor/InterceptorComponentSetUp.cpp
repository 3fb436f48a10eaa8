// The one-on-one chase's set-up while the event loads, and its start and
// restart.

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/ChaseActions.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/driveractions/EventActions.h"
#include "zarn/event/description/InterceptorDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/StartPositionComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/multiplayer/ZARNSessionData.h"
#include "zarn/objects/ChopperComponent.h"
#include "zarn/track/CrossableLine.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

namespace {

const wchar_t* const kRacerName = L"Racer";
const wchar_t* const kCopName = L"Cop";
const wchar_t* const kPursuitActionName = L"PursuitAction";
const wchar_t* const kEvadeActionName = L"EvadeAction";
const wchar_t* const kTakedownActionName = L"TakedownAction";
// The mode's name in the event log's lines.
const char* const kMode = "one-on-one chase";

}  // namespace

// Runs in dependent order: the chase description first, since the opponent and the time limit come
// from it, then the two cars, then the start positions, driver actions and state bindings that
// take those cars. Each refusal marks the initialisation failed and returns at once, so none of
// the later steps sees a missing description or car.
void InterceptorComponent::Initialize(EventLoaderTask& task)
{
    InterceptorBaseComponent::Initialize(task);
    if (HasInitialisationFailed())
        return;
    const DescriptionPtr& race = GetRaceDescription();
    const ActorPtr data = race ? race->GetActor() : ActorPtr();
    // The chase description is looked up on the same actor that holds the race description, so
    // event data must carry both together.
    m_Description = data ? data->FindComponent<description::InterceptorDescriptionComponent>() : ChaseDescriptionPtr();
    if (!m_Description) {
        QX_LOG(g_EventWarn) << "one-on-one chase: the event data has no chase description\n";
        SetInitialisationFailed();
        return;
    }
    // The bronze time doubles as the chase's time limit. GoToInRaceState puts it on the clock
    // later.
    m_TimeLimit = m_Description->m_BronzeTime;

    InitialiseDrivers(task);
    // InitialiseDrivers returns nothing; a car that did not load shows only as a null pointer
    // here.
    if (!m_Racer || !m_Cop) {
        QX_LOG(g_EventWarn) << "one-on-one chase: the two cars did not both load\n";
        SetInitialisationFailed();
        return;
    }

    if (m_Description->m_OpponentRead && !m_TutorialState)
        LoadChaseChopper(task);

    // Only queues the first state. OnStartRace advances into it once the cars stand on their start
    // positions.
    SetNextState(m_TutorialState ? StatePtr(m_TutorialIntro) : GetIntroState());
    GenerateStartPositions(task);
    RaceComponent::Initialize(task);
    InitialiseEvadePursuitActions(task);
    InitialiseTakedownAction(task);

    SetupChaseLocators(GetStartLine() ? GetStartLine()->position : TrackPositionPtr());
    if (m_TutorialIntro && m_TutorialOutro) {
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
    BindChaseCallbacks();
    // Here the police car's crash ends the chase like every other outro.
    if (m_CopCrashOutro)
        m_CopCrashOutro->SetOnCompleteCallback([this]() { OnOutroComplete(); });
}

// Works in two steps. First it decides the local side and collects a controller, car description
// and colour for the player and for the opponent; then it maps those two onto the racer and cop
// slots the rest of the chase uses. After that, code should ask for m_Racer and m_Cop, and compare
// with the local driver where the side matters.
void InterceptorComponent::InitialiseDrivers(EventLoaderTask& task)
{
    using gamedata::CareerType::CareerType;
    const bool multiplayer = IsMultiplayer();
    const multiplayer::ZARNSessionData& session = task.GetSessionData();
    // The event's own career when it belongs to one, else the progression's.
    const DescriptionPtr& race = GetRaceDescription();
    const cs::component_ptr<gamedata::TierDescriptionComponent> tier =
        race ? race->GetTierDescription() : cs::component_ptr<gamedata::TierDescriptionComponent>();
    // Without a career service the racer career is assumed, and a tier on the event overrides
    // either answer. For example, a player whose progression says cop still drives the racer in an
    // event of a racer tier.
    CareerType career = m_ChaseServices.m_GetCareer ? m_ChaseServices.m_GetCareer() : gamedata::CareerType::Racer;
    if (tier)
        career = tier->m_IsCopTier ? gamedata::CareerType::Cop : gamedata::CareerType::Racer;
    // A two-player race takes the side from the session alone; the career worked out above has no
    // say in it.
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
        // With no remote player in the session, the opponent's controller and car description both
        // stay null.
        if (const multiplayer::Opponent* remote = session.GetFirstRemotePlayer()) {
            opponentController = CreateMultiplayerController(task, *remote);
            opponentCar = remote->m_CarDescription;
            opponentColour = remote->m_CarColour;
        }
    } else {
        const OpponentsComponent::OpponentDescription& opponent = m_Description->m_Opponent;
        // The opponent takes the career the player does not have, so the prefab and the fallback
        // car below both come from the other side.
        const CareerType opponentCareer = copPlayer ? gamedata::CareerType::Racer : gamedata::CareerType::Cop;
        opponentCar = LoadOpponentPrefab(opponent.PrefabName, tutorial, opponentCareer, kMode, "opponent");
        playerCar = GetChasePlayerCar(tutorial, career);
        if (copPlayer) {
            opponentController = CreateRacerAIController(task, opponent);
            opponentColour = opponent.Color;
        } else {
            opponentController = CreateCopAIController(task, opponent);
            playerColour = GetChaseCarColour(playerCar);
        }
        // The colour is replaced along with the car, because the event's opponent colour was meant
        // for the prefab that did not load.
        if (!opponentCar) {
            // The fallback: the player's own car of the other career.
            opponentCar = GetSelectedGameCar(opponentCareer);
            opponentColour = GetChaseCarColour(opponentCar);
        }
    }

    // Each car is loaded on its side without touching its description:
    // the descriptions are shared with the game content and the session.
    if (copPlayer) {
        // In the LoadCar calls of both branches, the first flag is true for the local player's car
        // and the second for the police car. Only the racer's car gets a worked-out colour, which
        // in a tutorial is the car's default; the police car is loaded with white on either side.
        if (tutorial && opponentCar)
            opponentColour = opponentCar->m_DefaultColor;
        m_Racer = LoadCar(task, kRacerName, opponentCar, opponentController, false, false, opponentColour);
        m_Cop = LoadCar(task, kCopName, playerCar, playerController, true, true, qx::Color::WHITE);
        // The intro voice name comes from the racer's car in both branches, so the cop player
        // hears about the opponent's car and the racer player about their own.
        m_IntroVoiceName = opponentCar ? opponentCar->m_SoundBaseName : qx::String();
    } else {
        if (tutorial && playerCar)
            playerColour = playerCar->m_DefaultColor;
        m_Racer = LoadCar(task, kRacerName, playerCar, playerController, true, false, playerColour);
        m_Cop = LoadCar(task, kCopName, opponentCar, opponentController, false, true, qx::Color::WHITE);
        m_IntroVoiceName = playerCar ? playerCar->m_SoundBaseName : qx::String();
        // The target is the racer's car, so this has to wait until that car is loaded. It is
        // needed only when the opponent is the cop.
        if (opponentController)
            opponentController->SetTarget(m_Racer);
    }

    // The health components belong to the loaded cars, so they are fetched after both LoadCar
    // calls and before the maximum values are set.
    m_CopHealth = GetCarHealth(m_Cop.get());
    m_RacerHealth = GetCarHealth(m_Racer.get());
    InternalSetMaxHealth(copPlayer, static_cast<bool>(m_Description));
}

// A two-player race gives both cars their health from the tuning table and returns before the
// event's opponent health is read. In a single-player race the player's car uses the tuning value
// of its side and the opponent the event's value. For a cop player that means
// m_InterceptorCopHealth for the cop and m_Opponent.Health for the racer, or
// m_InterceptorRacerHealth when there is no description.
void InterceptorComponent::InternalSetMaxHealth(bool copPlayer, bool descriptionPresent)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    if (IsMultiplayer()) {
        if (m_RacerHealth)
            m_RacerHealth->SetMaxHealth(tweaks.m_MultiplayerRacerHealth);
        if (m_CopHealth)
            m_CopHealth->SetMaxHealth(tweaks.m_MultiplayerCopHealth);
        // The scales go on the police car whichever side is local, so the cop drives with them on
        // the device that controls it and on the other one.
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

// Only builds the two positions; OnStartRace moves the cars onto them. The cop stands on the line
// at offset 2 and the racer one metre behind it at offset -2, so they start nearly side by side, 4
// apart across the track. Without a scene or start line both stay null and OnStartRace skips them.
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

// The manager gets one action, for the player's own side: a pursuit aimed at the racer or an
// evasion aimed at the cop. Both cars must be loaded by now, since they are handed over as
// targets.
void InterceptorComponent::InitialiseEvadePursuitActions(EventLoaderTask& task)
{
    const boost::shared_ptr<driveractions::DriverActionManager>& manager = task.GetDriverActionManager();
    const boost::shared_ptr<layers::ZARNScene>& scene = task.GetRaceScene();
    if (!manager)
        return;
    const boost::shared_ptr<car::RaycastDriver> player = scene ? scene->GetPlayer() : RaycastDriverPtr();
    // The scene's player decides the side when there is one; the local driver is compared with the
    // cop only as a fallback.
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

// Unlike the pursuit and evade actions, this one is added for either side and names no target car.
void InterceptorComponent::InitialiseTakedownAction(EventLoaderTask& task)
{
    const boost::shared_ptr<driveractions::DriverActionManager>& manager = task.GetDriverActionManager();
    if (!manager)
        return;
    manager->AddDriverAction(boost::make_shared<driveractions::TakedownAction>(
        task.GetRaceScene(), manager, qx::String(kTakedownActionName),
        driveractions::DriverAction::kDriverActionTypeOther));
}

// Puts both cars on the grid and switches their collision effects off for the intro;
// GoToInRaceState switches them on again. The state advances last, so the intro begins with the
// cars already in place.
void InterceptorComponent::OnStartRace()
{
    InterceptorBaseComponent::OnStartRace();
    for (const RaycastDriverPtr& car : {m_Racer, m_Cop})
        if (car)
            car->SetCollisionEffectsEnabled(false);
    if (m_RacerStartPosition)
        m_RacerStartPosition->SetDriverToStartPosition(false);
    if (m_CopStartPosition)
        m_CopStartPosition->SetDriverToStartPosition(false);
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    // Kept only for GetCatchTimerSeconds; the rule check does not use it.
    m_CatchTimerSeconds =
        IsMultiplayer() ? tweaks.m_MultiplayerCatchRacerTimer : tweaks.m_InterceptorRacerCatchTimerSeconds;
    AdvanceState(false);
}

void InterceptorComponent::OnIntroComplete()
{
    RaceComponent::OnIntroComplete();
    // The tutorial's states are made while the race type loads, before the
    // loader marks the race two-player: a two-player race never plays them
    // (they would switch the other player's car off).
    if (m_TutorialState && !IsMultiplayer())
        GoToTutorialState();
    else
        GoToInRaceState();
}

// The clocks are set here and not in OnStartRace, so the intro does not use up the time limit.
// They must be set before the state advances, because the rule check ends the chase as soon as it
// finds the race timer at zero.
void InterceptorComponent::GoToInRaceState()
{
    for (const RaycastDriverPtr& car : {m_Racer, m_Cop})
        if (car)
            car->SetCollisionEffectsEnabled(true);
    SetChaseClocks(m_TimeLimit, GetWinTimerSeconds());
    AdvanceState(false);
}

// This is where a restart clears the final countdown, which the running chase only ever sets.
void InterceptorComponent::OnReset()
{
    InterceptorBaseComponent::OnReset();
    m_FinalCountdown = false;
    ResetChaseCars();
    ResetChaseStates({});
    // The value true cannot trigger an entry line by itself: the cooldown set with it keeps the
    // first updates silent, and the first of them already replaces it with the real side of the
    // radius.
    m_RacerOutside = true;
    m_RadiusVoiceCooldown = kRadiusVoiceCooldownSeconds;
}

}  // namespace event
}  // namespace zarn
