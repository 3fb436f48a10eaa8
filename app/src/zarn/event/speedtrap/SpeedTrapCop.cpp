// The speed trap's cop: its loading, its takedown action and the cycle the
// spawner drives (spawn cinematic in, crash cinematic out).

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "general/components/EventsComponent.h"
#include "qx/Color.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "zarn/car/ai/CopSpawner.h"
#include "zarn/car/ai/InterceptorCopAIController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/driveractions/EventActions.h"
#include "zarn/event/description/SpeedTrapDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/simulation/RaceOutcomeEvents.h"
#include "zarn/event/speedtrap/SpeedTrapComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/powerups/PowerUpManager.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

namespace {

// The blue of the flash into the busted outro.
constexpr float kBlueFlashBlue = 255.0f;

}  // namespace

// Null comes back when there is no object cache, when the prefab fails to load, or when its root
// carries no description. The first two log a warning. LoadCop treats all three alike and falls
// back to the career car.
RaceComponent::CarDescriptionPtr SpeedTrapComponent::LoadCopCarDescription(const qx::String& prefabName)
{
    qx::m3g::ObjectCache* cache = GetServices().m_GetObjectCache ? GetServices().m_GetObjectCache() : nullptr;
    QX_FAIL_COND_V(!cache, g_EventWarn, CarDescriptionPtr(), "no object cache for the cop car " << prefabName);
    const ActorPtr root = cs::SceneDeserializer::DeserializePrefab(qx::String(kCopCarFolder) + prefabName,
                                                                   qx::String(kPrefabRootName), *cache,
                                                                   cs::AssetCollection::AssetFilter());
    QX_FAIL_COND_V(!root, g_EventWarn, CarDescriptionPtr(), "the cop car " << prefabName << " did not load");
    // The description lives as long as its prefab.
    m_CopCarPrefab = root;
    return root->FindComponent<car::CarDescriptionComponent>();
}

// The fallback car: the one selected in the cop career, looked up in the game description. The
// host, its progression manager and its game description must all be there, otherwise the result
// is null and LoadCop goes on with no car.
RaceComponent::CarDescriptionPtr SpeedTrapComponent::GetCopCareerCarDescription()
{
    const IRaceHost* host = GetRaceHost();
    if (!host || !host->GetProgressionManager() || !host->GetGameDescription())
        return CarDescriptionPtr();
    const gamedata::ProgressionManager& progression = *host->GetProgressionManager();
    return host->GetGameDescription()->GetCarDescription(progression.GetSelectedCar(gamedata::CareerType::Cop),
                                                                 gamedata::CareerType::Cop);
}

// Builds the cop in dependency order: car and AI controller first, then the driver that takes
// both, then health, and last the spawner that holds the driver. Each early return leaves the
// spawner uncreated by this call, which is why the methods that use m_CopDriver or m_CopSpawner
// test them first.
void SpeedTrapComponent::LoadCop(EventLoaderTask& task)
{
    // The tweak counts only for an event without a description; with one, the opponent's own
    // health replaces it.
    float health = debug::Tweaks::GetInstance()->m_InterceptorCopHealth;
    CarDescriptionPtr car;
    OpponentsComponent::OpponentDescription opponent;
    if (m_Description) {
        opponent = m_Description->m_Opponent;
        health = opponent.Health;
        // An event without a cop prefab is raced without a cop.
        if (opponent.PrefabName.empty())
            return;
        car = LoadCopCarDescription(opponent.PrefabName);
    }
    const boost::shared_ptr<car::Controller> controller = CreateCopAIController(task, opponent);
    // Reached with a null car either because the event has no description or because the named
    // prefab gave none.
    if (!car)
        car = GetCopCareerCarDescription();

    // The car description may be the game content's, shared with later
    // races: it is police only while this cop loads.
    const bool wasCop = car && car->m_IsCop;
    if (car)
        car->m_IsCop = true;
    // The AI is given its quarry before the driver is loaded. The cast gives a null target when
    // the local driver is missing or is not a RaycastDriver.
    if (car::InterceptorCopAIController* ai = dynamic_cast<car::InterceptorCopAIController*>(controller.get()))
        ai->SetTarget(boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver()));
    m_CopDriver = LoadRaycastDriver(task, qx::String(kCopDriverName), car, controller, false, true, qx::Color::WHITE);
    // Put back before the check on m_CopDriver below, so that a failed load does not leave a
    // shared description marked as police.
    if (car)
        car->m_IsCop = wasCop;
    QX_FAIL_COND(!m_CopDriver, g_EventWarn, "the event runs without its cop");

    m_CopDriver->SetFlipResponse(car::RaycastDriver::FlipDamage);
    if (const ActorPtr carActor = m_CopDriver->GetCarActor()) {
        m_CopHealth = carActor->FindComponent<car::HealthComponent>();
        // This shared pointer points at the health component but shares ownership of the car
        // actor, so the actor, and the component with it, stays alive as long as the driver holds
        // the pointer.
        if (m_CopHealth)
            m_CopDriver->SetHealthComponent(boost::shared_ptr<car::IDriverHealth>(carActor, m_CopHealth.get()));
    }
    // Remembers the controller that OnSpawnOpponentCinematicComplete hands back to the cop. The
    // driver's current controller is preferred; the AI made above stands in when the driver has
    // none.
    m_CopDriver->SetRaceController(m_CopDriver->GetController() ? m_CopDriver->GetController() : controller);
    if (m_CopHealth)
        m_CopHealth->SetMaxHealth(health);
    // The two callbacks have the same signature, so swapping them would still compile: the crash
    // comes first, the spawn second. Both bind a bare this, which keeps nothing alive, so the
    // spawner must not call them once this component is gone.
    m_CopSpawner = boost::make_shared<car::CopSpawner>(
        m_CopDriver, boost::bind(&SpeedTrapComponent::StartCopCrashCinematic, this),
        boost::bind(&SpeedTrapComponent::OnSpawnCop, this), IsPathBackwards());
}

// Without a scene the controller is still built, with a null traffic manager and a null race
// scene. The steering direction follows the race path, so on a backwards path the cop drives
// against the spline.
boost::shared_ptr<car::Controller>
SpeedTrapComponent::CreateCopAIController(EventLoaderTask&, const OpponentsComponent::OpponentDescription& opponent)
{
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    const boost::shared_ptr<car::InterceptorCopAIController> controller =
        boost::make_shared<car::InterceptorCopAIController>(
            scene ? scene->GetTrafficManager() : boost::shared_ptr<traffic::TrafficManager>(),
            IsPathBackwards() ? car::SteeringAssistController::kAgainstSpline
                              : car::SteeringAssistController::kAlongSpline,
            car::AICarController::RaceServices(scene ? scene->GetScene().get() : nullptr));
    controller->SetOpponentDescription(opponent);
    return controller;
}

// Registers the takedown with the task's action manager. A missing manager costs only this action:
// a warning is logged and loading can go on.
void SpeedTrapComponent::InitialiseCopTakedownAction(EventLoaderTask& task)
{
    const boost::shared_ptr<driveractions::DriverActionManager>& manager = task.GetDriverActionManager();
    QX_FAIL_COND(!manager, g_EventWarn, "no driver-action manager: the cop takedown pays nothing");
    manager->AddDriverAction(boost::make_shared<driveractions::CopTakedownAction>(
        task.GetRaceScene(), manager, qx::String(kCopTakedownActionName),
        driveractions::DriverAction::kDriverActionTypeOther));
}

void SpeedTrapComponent::InternalSwitchPlayerToCutscene()
{
    if (const DriverPtr local = GetLocalDriver())
        local->CreateCutsceneControllerAndSetCurrent();
}

// Undoes InternalSwitchPlayerToCutscene by restoring the remembered race controller. If none was
// remembered, the current controller stays in place.
void SpeedTrapComponent::InternalSwitchPlayerToOwnController()
{
    const DriverPtr local = GetLocalDriver();
    if (local && local->GetRaceController())
        local->SetController(local->GetRaceController());
}

// Leaves the message alone unless the HUD reports it as own text, because InternalCheckBust calls
// this on every step in which the racer is out of the cop's reach.
void SpeedTrapComponent::InternalHideOwnWarning()
{
    IRaceHUD* hud = GetHUD();
    if (hud && hud->IsWarningMessageVisible() && hud->IsWarningMessageOwnText())
        hud->SetWarningMessageVisible(false);
}

// Called back by the spawner. The same state object serves each spawn, so it is reset and
// initialised before the roles are filled in, and the player loses the controls only after the
// state has been entered. With no spawn state the race simply carries on.
void SpeedTrapComponent::OnSpawnCop()
{
    if (!m_CopSpawnState)
        return;
    m_CopSpawnState->Reset();
    InitializeCinematic(m_CopSpawnState);
    if (m_CopDriver) {
        // The spawn cinematic films the arriving car in its racer role.
        m_CopSpawnState->SetCop(boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver()));
        m_CopSpawnState->SetRacer(m_CopDriver);
    }
    SetNextState(m_CopSpawnState);
    AdvanceState(true);
    InternalSwitchPlayerToCutscene();
}

// Gives the cop its race controller and turns traffic on before the shared ending returns the
// player to the race. Traffic then stays on until something such as OnCopCrashCinematicComplete
// turns it off.
void SpeedTrapComponent::OnSpawnOpponentCinematicComplete()
{
    if (m_CopDriver && m_CopDriver->GetRaceController())
        m_CopDriver->SetController(m_CopDriver->GetRaceController());
    EnableTraffic();
    OnInRaceCinematicComplete();
}

// The spawner is told and the player's power-ups aimed at the cop are cancelled even when there is
// no outro to show; only the cinematic itself depends on m_CopCrashOutroState.
void SpeedTrapComponent::StartCopCrashCinematic()
{
    if (m_CopSpawner)
        m_CopSpawner->OnStartCopCrashCinematic();
    const DriverPtr local = GetLocalDriver();
    if (local && local->GetPowerUpManager() && m_CopDriver)
        local->GetPowerUpManager()->CancelPowerUpsTargettingDriver(m_CopDriver.get());
    if (!m_CopCrashOutroState)
        return;
    m_CopCrashOutroState->Reset();
    // Here the player is the racer and the cop is the cop, the reverse of the casting in
    // OnSpawnCop.
    m_CopCrashOutroState->SetRacer(boost::dynamic_pointer_cast<car::RaycastDriver>(local));
    m_CopCrashOutroState->SetCop(m_CopDriver);
    InternalHideOwnWarning();
    SetNextState(m_CopCrashOutroState);
    AdvanceState(true);
    InternalSwitchPlayerToCutscene();
}

// The spawner closes the crash first, then the race resumes, and only then does the player get the
// full nitro charge and the takedown event. The reward and the event are independent: either is
// skipped if its component is missing.
void SpeedTrapComponent::OnCopCrashCinematicComplete()
{
    if (m_CopSpawner)
        m_CopSpawner->OnEndCopCrashCinematic();
    OnInRaceCinematicComplete();
    const DriverPtr local = GetLocalDriver();
    if (local && local->GetPowerUpManager())
        local->GetPowerUpManager()->SetNitroFullyCharged();
    if (local && local->GetActor())
        if (const cs::component_ptr<general::components::EventsComponent> events =
                local->GetActor()->FindComponent<general::components::EventsComponent>())
            events->OnEvent(SirenrunCopTakedownEvent());
    DisableTraffic();
}

// The common end of the spawn and crash cinematics. A trap message held back by OnCrossedCheckLine
// is posted only after the in-race state is set, and clearing the flag keeps the next cinematic
// from posting it again. One text is kept, so a later trap replaces an earlier one still waiting.
void SpeedTrapComponent::OnInRaceCinematicComplete()
{
    SetNextState(GetInRaceState());
    AdvanceState(false);
    InternalSwitchPlayerToOwnController();
    if (m_TrapMessagePending) {
        InternalPostTrapMessage();
        m_TrapMessagePending = false;
    }
}

// The flash is an optional service and is skipped when unset. It uses the same duration and alpha
// as the red flash in LoseRace, with blue as the only non-zero colour.
void SpeedTrapComponent::PlayBlueFlash()
{
    if (GetServices().m_PlayColouredFlash)
        GetServices().m_PlayColouredFlash(kBustFlashSeconds, 0.0f, 0.0f, kBlueFlashBlue, kBustFlashAlpha);
}

void SpeedTrapComponent::PlaySpawnOpponentVO() {}

}  // namespace event
}  // namespace zarn
