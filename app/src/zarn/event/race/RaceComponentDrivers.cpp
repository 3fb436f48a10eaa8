// The race component's drivers: the switch that puts every car in the state
// a race state wants (controller, activity, body, collision group) and the
// traffic with them, the cars loaded into the race, the controllers the
// modes build, the AI cars' gadget charge times and the player's car.

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/car/ai/MultiplayerTestAIController.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/control/CutsceneCarController.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/IRaceHost.h"
#include "zarn/event/race/IRaceView.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/simulation/IPowerUpChargeTimes.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/multiplayer/records/Settings.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/EMPPowerUp.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/traffic/TrafficManager.h"

namespace zarn {
namespace event {

namespace {

bool Has(RaceComponent::DriverStateMod mods, RaceComponent::DriverStateMod bit)
{
    return (mods & bit) != 0;
}

void InternalChooseController(car::RaycastDriver& driver, RaceComponent::DriverStateMod mods)
{
    const car::Driver::ControllerPtr& current = driver.GetController();
    if (Has(mods, RaceComponent::kUseAISubstitute)) {
        // Without a substitute the car keeps what drives it; the other
        // controller bits are not looked at.
        if (driver.GetAIController() && driver.GetAIController() != current)
            driver.SetController(driver.GetAIController());
        return;
    }
    if (Has(mods, RaceComponent::kUseCutsceneController)) {
        if (!current || current != driver.GetCutsceneController())
            driver.CreateCutsceneControllerAndSetCurrent();
        return;
    }
    if (Has(mods, RaceComponent::kUseOwnController) && driver.GetRaceController() &&
        driver.GetRaceController() != current)
        driver.SetController(driver.GetRaceController());
}

void InternalSetActivity(car::RaycastDriver& driver, RaceComponent::DriverStateMod mods)
{
    car::Controller* controller = driver.GetController().get();
    if (!controller)
        return;
    if (Has(mods, RaceComponent::kActivateController)) {
        controller->SetActive(true);
    } else if (Has(mods, RaceComponent::kDeactivateController)) {
        controller->SetActive(false);
    } else if (Has(mods, RaceComponent::kDeactivateAndBrake)) {
        controller->SetActive(false);
        controller->ApplyBrake();
    }
}

void InternalSetBody(car::RaycastDriver& driver, RaceComponent::DriverStateMod mods)
{
    physics::RigidBodyComponent* body = driver.GetRigidBody().get();
    if (!body)
        return;
    if (Has(mods, RaceComponent::kMakeKinematic)) {
        if (!body->IsKinematic())
            body->EnableKinematic();
    } else if (Has(mods, RaceComponent::kMakeDynamic)) {
        if (body->IsKinematic())
            body->DisableKinematic();
    }
    const car::Driver::ActorPtr& actor = driver.GetActor();
    const bool active = actor && actor->IsEnabled();
    if (Has(mods, RaceComponent::kCollisionGroupRacing)) {
        // A car that is not in the scene's active tree may hold a stale
        // group, so it is set without looking.
        if (!active || body->GetCollisionGroup() != RaceComponent::kRacingCollisionGroup)
            body->SetCollisionGroup(RaceComponent::kRacingCollisionGroup);
    } else if (Has(mods, RaceComponent::kCollisionGroupNone)) {
        if ((active || !actor) && body->GetCollisionGroup() != RaceComponent::kNoCollisionGroup)
            body->SetCollisionGroup(RaceComponent::kNoCollisionGroup);
    }
}

void InternalApplyTrafficState(traffic::TrafficManager& traffic, RaceComponent::TrafficState state)
{
    switch (state) {
    case RaceComponent::kTrafficOnAndMoving:
        traffic.SetTrafficEnabled(true);
        traffic.spawningEnabled = true;
        return;
    case RaceComponent::kTrafficRespawnOn:
        traffic.spawningEnabled = true;
        return;
    case RaceComponent::kTrafficRespawnOff:
        traffic.spawningEnabled = false;
        return;
    case RaceComponent::kTrafficOffAndStill:
        traffic.SetTrafficEnabled(false);
        traffic.spawningEnabled = false;
        return;
    default:
        QX_LOG(g_EventWarn) << "SetDriverStates: traffic state " << state << " refused; the traffic is left as it is\n";
        return;
    }
}

}  // namespace

boost::shared_ptr<car::RaycastDriver>
RaceComponent::LoadRaycastDriver(EventLoaderTask& task, const qx::String& name, const CarDescriptionPtr& car,
                                 const boost::shared_ptr<car::Controller>& controller, bool local, bool cop,
                                 const qx::Color& colour)
{
    const boost::shared_ptr<car::RaycastDriver> driver =
        m_DriverLoader ? m_DriverLoader(task, car, controller, name, local, cop, true, colour)
                       : task.LoadRaycastDriver(car, controller, name, local, cop, true, colour);
    QX_FAIL_COND_V(!driver, g_EventWarn, driver, "driver " << name << " did not load");
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    // Known before the driver joins the race, so that the race never takes
    // the local car for one of the others.
    if (local) {
        if (scene)
            scene->SetPlayer(driver);
        SetLocalDriver(driver);
    }
    InitWheelSmoke(driver->GetCarActor(), qx::String(local ? kLocalWheelSmokePath : kEnemyWheelSmokePath));
    // The local player's touches and tilt reach the car through the task's
    // driving input layer.
    if (car::PlayerCarController* player = dynamic_cast<car::PlayerCarController*>(controller.get()))
        task.AddInputEventListener(player);
    AddDriver(driver);
    // The scene also switches the car's lights by its environment variant.
    if (scene)
        scene->AddDriver(driver);
    SetAiPowerupChargeTimes(driver);
    return driver;
}

boost::shared_ptr<car::Controller> RaceComponent::CreatePlayerController(EventLoaderTask& task)
{
    // The two-player debug run with an AI at the wheel: the test AI drives
    // the local car, banding against the other racer.
    if (task.IsMultiplayer() && multiplayer::Settings::GetInstance().useAIDriver) {
        const boost::shared_ptr<layers::ZARNScene>& scene = task.GetRaceScene();
        return boost::make_shared<car::MultiplayerTestAIController>(
            scene ? scene->GetTrafficManager() : boost::shared_ptr<traffic::TrafficManager>());
    }
    return boost::make_shared<car::PlayerCarController>();
}

boost::shared_ptr<car::Controller> RaceComponent::CreateMultiplayerController(EventLoaderTask& task,
                                                                              const multiplayer::Opponent& opponent)
{
    // The controller is the two-player side's: the game that runs the race
    // makes it.
    return task.GetRaceHost().CreateTwoPlayerCarController(opponent);
}

boost::shared_ptr<car::Controller>
RaceComponent::CreateAIController(EventLoaderTask& task, const OpponentsComponent::OpponentDescription& opponent,
                                  car::SteeringAssistController::TrackDirection direction, bool uTurnAllowed,
                                  bool forkPrediction)
{
    const boost::shared_ptr<layers::ZARNScene>& scene = task.GetRaceScene();
    const boost::shared_ptr<car::AICarController> ai = boost::make_shared<car::AICarController>(
        scene ? scene->GetTrafficManager() : boost::shared_ptr<traffic::TrafficManager>(), direction, uTurnAllowed,
        car::AICarController::RaceServices(scene ? scene->GetScene().get() : nullptr));
    ai->SetOpponentDescription(opponent);
    ai->SetForkPrediction(forkPrediction);
    return ai;
}

void RaceComponent::SetStateForRaycastDriver(car::RaycastDriver* driver, DriverStateMod mods)
{
    QX_FAIL_COND(!driver, g_EventWarn, "no driver");
    if (Has(mods, kEnableCar))
        driver->SetEnabled(true);
    InternalChooseController(*driver, mods);
    InternalSetActivity(*driver, mods);
    if (Has(mods, kDisableCar)) {
        driver->SetEnabled(false);
        return;
    }
    if (driver->IsEnabled())
        driver->SetVisibility(true);
    InternalSetBody(*driver, mods);
}

void RaceComponent::SetDriverStates(DriverStateMod local, DriverStateMod others, TrafficState traffic)
{
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    // Copied: a controller's activation may reach back into the race.
    const DriverList drivers = m_Drivers;
    for (const DriverPtr& driver : drivers) {
        car::RaycastDriver* raycast = dynamic_cast<car::RaycastDriver*>(driver.get());
        if (!raycast)
            continue;
        SetStateForRaycastDriver(raycast, driver == m_LocalDriver ? local : others);
    }
    if (traffic != kTrafficUnchanged && scene && scene->GetTrafficManager())
        InternalApplyTrafficState(*scene->GetTrafficManager(), traffic);
    if (m_Services.m_SetDriverStates)
        m_Services.m_SetDriverStates(local, others, traffic);
}

void RaceComponent::SetAiPowerupChargeTimes(const boost::shared_ptr<car::RaycastDriver>& driver)
{
    if (!driver || !driver->GetPowerUpManager())
        return;
    const IPowerUpChargeTimes* ai = dynamic_cast<const IPowerUpChargeTimes*>(driver->GetRaceController().get());
    if (!ai)
        return;
    static const powerups::PowerUpID kSlots[] = {powerups::Overdrive,  powerups::OilSlick,   powerups::Jammer,
                                                 powerups::Roadblock, powerups::SpikeStrip, powerups::EMP};
    const powerups::PowerUpManager& manager = *driver->GetPowerUpManager();
    for (powerups::PowerUpID slot : kSlots) {
        powerups::PowerUpState* state = manager.GetPowerUpState(slot);
        if (!manager.IsPowerUpAvailable(slot) || !state)
            continue;
        float minimum = 0.0f;
        float maximum = 0.0f;
        ai->GetPowerUpChargeTimes(slot, minimum, maximum);
        // The state reads two zeros as its own default times; anything not a
        // time at all leaves the slot's times as they are.
        if (!qx::IsFinite(minimum, maximum) || minimum < 0.0f || maximum < minimum) {
            QX_LOG(g_EventWarn) << "SetAiPowerupChargeTimes: refused AI charge times " << minimum << " to "
                                << maximum << " for gadget " << slot << "\n";
            continue;
        }
        state->SetChargeTimes(minimum, maximum);
    }
    // An AI police car locks its EMP on from closer than the player can.
    if (powerups::EMPPowerUp* emp = dynamic_cast<powerups::EMPPowerUp*>(manager.GetPowerUpUnsafe(powerups::EMP)))
        emp->SetLockRange(debug::Tweaks::GetInstance()->m_PowerUpsAIEMPRange);
}

RaceComponent::CarDescriptionPtr RaceComponent::GetPlayerCarDescription() const
{
    if (IsQuickRace())
        return m_Services.m_GetQuickRaceCar ? m_Services.m_GetQuickRaceCar() : CarDescriptionPtr();
    return m_Services.m_GetCareerCar ? m_Services.m_GetCareerCar() : CarDescriptionPtr();
}

RaceComponent::CarDescriptionPtr RaceComponent::GetApplicationCareerCar(IRaceHost* host)
{
    if (!host || !host->GetProgressionManager() || !host->GetGameDescription())
        return CarDescriptionPtr();
    const gamedata::ProgressionManager& progression = *host->GetProgressionManager();
    const gamedata::CareerType::CareerType career = progression.GetSelectedCareer();
    return host->GetGameDescription()->GetCarDescription(progression.GetSelectedCar(career), career);
}

}  // namespace event
}  // namespace zarn
