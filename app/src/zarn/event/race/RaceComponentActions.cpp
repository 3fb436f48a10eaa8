// The race component's default driver actions: the ten feats that earn
// bounty in every mode, and the other cars the proximity feats watch.

#include <boost/make_shared.hpp>

#include "qx/log/Guard.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/driveractions/DrivingStyleActions.h"
#include "zarn/driveractions/EventActions.h"
#include "zarn/driveractions/GrindAction.h"
#include "zarn/driveractions/NearMissAction.h"
#include "zarn/driveractions/NudgeAction.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/traffic/TrafficManager.h"

namespace zarn {
namespace event {

namespace {

template <class Action>
boost::shared_ptr<Action> MakeAction(const boost::shared_ptr<layers::ZARNScene>& scene,
                                     const boost::shared_ptr<driveractions::DriverActionManager>& manager,
                                     const wchar_t* name)
{
    return boost::make_shared<Action>(scene, manager, qx::String(name),
                                      driveractions::DriverAction::kDriverActionTypeOther);
}

}  // namespace

void RaceComponent::AddDefaultActions(EventLoaderTask& task)
{
    AddDefaultActions(task.GetRaceScene(), task.GetDriverActionManager());
}

void RaceComponent::AddDefaultActions(const boost::shared_ptr<layers::ZARNScene>& scene,
                                      const boost::shared_ptr<driveractions::DriverActionManager>& manager)
{
    QX_FAIL_COND(!manager, g_EventWarn, "no driver-action manager; the race pays no bounty");
    namespace da = driveractions;
    // Made and added in table order: within a bucket of the manager's
    // table that order decides whose message shows first.
    const boost::shared_ptr<da::NearMissAction> nearMiss =
        MakeAction<da::NearMissAction>(scene, manager, L"NearMissAction");
    const boost::shared_ptr<da::NudgeAction> nudge = MakeAction<da::NudgeAction>(scene, manager, L"NudgeAction");
    const boost::shared_ptr<da::DriverAction> actions[] = {
        nearMiss,
        nudge,
        MakeAction<da::NitroAction>(scene, manager, L"NitroAction"),
        MakeAction<da::GrindAction>(scene, manager, L"GrindAction"),
        MakeAction<da::DriftAction>(scene, manager, L"DriftAction"),
        MakeAction<da::CleanRunAction>(scene, manager, L"CleanRunAction"),
        MakeAction<da::HandbrakeAction>(scene, manager, L"HandbrakeAction"),
        MakeAction<da::WinEventAction>(scene, manager, L"WinEventAction"),
        MakeAction<da::CheckpointAction>(scene, manager, L"CheckpointAction"),
        MakeAction<da::PowerupAction>(scene, manager, L"PowerupAction"),
    };
    m_ProximityActions.nearMiss = nearMiss;
    m_ProximityActions.nudge = nudge;
    m_ProximityActions.grind = boost::static_pointer_cast<da::GrindAction>(actions[3]);

    for (const DriverPtr& driver : m_Drivers)
        InternalAddProximityTarget(driver);
    // The loader makes the traffic before it initialises the race, so it is
    // all there by now when the race has any.
    if (scene && scene->GetTrafficManager()) {
        for (const boost::shared_ptr<car::Driver>& car : scene->GetTrafficManager()->GetTrafficDrivers())
            InternalAddProximityTarget(car);
    }
    for (const boost::shared_ptr<da::DriverAction>& action : actions)
        manager->AddDriverAction(action);
}

void RaceComponent::InternalAddProximityTarget(const DriverPtr& driver)
{
    // Before the default actions exist there is nothing to watch with;
    // AddDefaultActions takes the drivers loaded so far itself.
    if (!m_ProximityActions.nearMiss || !driver || !driver->GetVehicle())
        return;
    if (m_LocalDriver && m_LocalDriver->GetVehicle() == driver->GetVehicle())
        return;
    // Each action keeps a car once, however often it is offered.
    m_ProximityActions.nearMiss->AddDriver(driver);
    m_ProximityActions.nudge->AddDriver(driver);
    m_ProximityActions.grind->AddDriver(driver);
}

}  // namespace event
}  // namespace zarn
