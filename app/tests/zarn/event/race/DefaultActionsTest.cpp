/*
 * Checks which driver actions a race creates by default and which cars its near-miss, nudge and
 * grind actions watch. AddDefaultActions puts ten named actions into a DriverActionManager, and
 * the race keeps the three proximity actions at hand through GetProximityActions. Cars present at
 * that time become targets, and drivers added later are offered to the same actions, so both
 * orders are tested. The player's own car must not become a target in either order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RaceDriversRig.h"
#include "support/Captured.h"
#include "zarn/Application.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/driveractions/DrivingStyleActions.h"
#include "zarn/driveractions/EventActions.h"
#include "zarn/driveractions/GrindAction.h"
#include "zarn/driveractions/NearMissAction.h"
#include "zarn/driveractions/NudgeAction.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/traffic/TrafficDriver.h"

namespace zarn {
namespace event {
namespace {

using racetest::CarOptions;
using racetest::CarParts;
using racetest::DriversRig;
namespace da = driveractions;

// The cast gives null for an empty action as well as for a wrong type, so both count as a
// mismatch.
template <class T>
bool IsA(const da::DriverActionManager::ActionPtr& action)
{
    return dynamic_cast<const T*>(action.get()) != nullptr;
}

// The cars a proximity action watches, by actor name, in the order added.
std::vector<std::wstring> Watched(const da::DriverAction& action)
{
    std::vector<std::wstring> names;
    for (const auto& tracked : action.GetTrackedQueries()) {
        // Tracked actors are held weakly. One that has been destroyed is left out, so the result
        // can be shorter than the action's own list.
        if (const boost::shared_ptr<qx::componentsold::Actor> actor = tracked.first.lock())
            names.push_back(std::wstring(actor->GetName().begin(), actor->GetName().end()));
    }
    return names;
}

// The local player is in the race before any test body runs, so a test starts with one car that
// must not be watched.
class DefaultActionsTest : public ::testing::Test {
protected:
    DefaultActionsTest() : manager(boost::make_shared<da::DriverActionManager>(rig.scene))
    {
        CarOptions local;
        local.local = true;
        player = rig.AddCar(L"player", local);
    }

    void ExpectEveryProximityActionWatches(const std::vector<std::wstring>& names) const
    {
        const RaceComponent::ProximityActions& proximity = rig.race.race->GetProximityActions();
        // This assertion leaves only this helper, not the calling test, but that is enough to keep
        // the lines below from dereferencing an empty action.
        ASSERT_TRUE(proximity.nearMiss && proximity.nudge && proximity.grind);
        EXPECT_EQ(names, Watched(*proximity.nearMiss)) << "near miss";
        EXPECT_EQ(names, Watched(*proximity.nudge)) << "nudge";
        EXPECT_EQ(names, Watched(*proximity.grind)) << "grind";
    }

    // Must stay above the manager, because members are built in the order of declaration and the
    // manager's initializer reads the rig's scene.
    DriversRig rig;
    boost::shared_ptr<da::DriverActionManager> manager;
    CarParts player;
};

TEST_F(DefaultActionsTest, TheTenActionsGoIntoTheManagerUnderTheirNames)
{
    rig.race.race->AddDefaultActions(rig.scene, manager);
    const struct {
        const wchar_t* name;
        bool (*isA)(const da::DriverActionManager::ActionPtr&);
    } expected[] = {
        {L"NearMissAction", &IsA<da::NearMissAction>},   {L"NudgeAction", &IsA<da::NudgeAction>},
        {L"NitroAction", &IsA<da::NitroAction>},         {L"GrindAction", &IsA<da::GrindAction>},
        {L"DriftAction", &IsA<da::DriftAction>},         {L"CleanRunAction", &IsA<da::CleanRunAction>},
        {L"HandbrakeAction", &IsA<da::HandbrakeAction>}, {L"WinEventAction", &IsA<da::WinEventAction>},
        {L"CheckpointAction", &IsA<da::CheckpointAction>}, {L"PowerupAction", &IsA<da::PowerupAction>},
    };
    // The exact count together with the lookup of ten different names shows that there are no
    // extra actions.
    EXPECT_EQ(10u, manager->GetDriverActions().size());
    for (const auto& e : expected) {
        const da::DriverActionManager::ActionPtr action = manager->GetDriverAction(qx::String(e.name));
        ASSERT_TRUE(action) << std::string(e.name, e.name + wcslen(e.name));
        EXPECT_TRUE(e.isA(action)) << std::string(e.name, e.name + wcslen(e.name));
        EXPECT_EQ(da::DriverAction::kDriverActionTypeOther, action->GetActionType());
    }
    // The race must hold the very objects that are in the manager. With separate copies, cars
    // offered to the race later would never reach the managed actions.
    const RaceComponent::ProximityActions& proximity = rig.race.race->GetProximityActions();
    EXPECT_EQ(manager->GetDriverAction(L"NearMissAction"), proximity.nearMiss);
    EXPECT_EQ(manager->GetDriverAction(L"NudgeAction"), proximity.nudge);
    EXPECT_EQ(manager->GetDriverAction(L"GrindAction"), proximity.grind);
}

TEST_F(DefaultActionsTest, TheOtherDriversAndEveryTrafficCarAreWatchedButNotThePlayer)
{
    rig.AddCar(L"rival");
    rig.AddCar(L"cop");
    rig.AddTraffic();
    rig.race.race->AddDefaultActions(rig.scene, manager);

    // Drivers come first, in the order they were added, followed by the traffic cars. A traffic
    // actor carries its prefab path as its name, which gives one expected entry per path.
    std::vector<std::wstring> expected = {L"rival", L"cop"};
    for (const wchar_t* path : traffic::TrafficManager::kPrefabPaths)
        expected.push_back(path);
    ExpectEveryProximityActionWatches(expected);
}

TEST_F(DefaultActionsTest, ADriverAddedAfterTheActionsIsWatchedOnceAndALateLocalCarNever)
{
    rig.AddCar(L"rival");
    rig.race.race->AddDefaultActions(rig.scene, manager);
    // The speed trap's cop comes after the base Initialize.
    const CarParts cop = rig.AddCar(L"cop");
    ExpectEveryProximityActionWatches({L"rival", L"cop"});

    // Offered again, it stays one target.
    rig.race.race->OnDriverAdded(cop.driver);
    ExpectEveryProximityActionWatches({L"rival", L"cop"});

    // A mode that loads its local car late does not watch itself.
    DriversRig late;
    // A second rig is needed because the fixture's player joined before the actions existed, and
    // here the local car has to arrive after them.
    const boost::shared_ptr<da::DriverActionManager> lateManager =
        boost::make_shared<da::DriverActionManager>(late.scene);
    late.race.race->AddDefaultActions(late.scene, lateManager);
    CarOptions local;
    local.local = true;
    late.AddCar(L"player", local);
    late.AddCar(L"rival");
    EXPECT_EQ(std::vector<std::wstring>{L"rival"}, Watched(*late.race.race->GetProximityActions().nearMiss));
}

TEST_F(DefaultActionsTest, ATwoPlayerRaceWithNoOtherCarsYetStartsWithNoTargets)
{
    // The player is the only car here. The three actions must still be created, with empty target
    // lists, so that later cars have something to be added to.
    rig.race.race->AddDefaultActions(rig.scene, manager);
    ExpectEveryProximityActionWatches({});
}

TEST_F(DefaultActionsTest, WithoutAManagerNothingIsMadeAndLaterDriversAreNotWatched)
{
    const std::string log = qx::testsupport::CapturedStderr([&] {
        rig.race.race->AddDefaultActions(rig.scene, boost::shared_ptr<da::DriverActionManager>());
    });
    EXPECT_NE(std::string::npos, log.find("no driver-action manager")) << log;
    EXPECT_FALSE(rig.race.race->GetProximityActions().nearMiss);
    // Adding a driver while the three actions are empty must neither crash nor create them.
    rig.AddCar(L"rival");
    EXPECT_FALSE(rig.race.race->GetProximityActions().nearMiss);
}

TEST_F(DefaultActionsTest, InitializeFillsTheTasksManager)
{
    qx::app::Application app;
    EventLoaderTask task(app, EventLoaderTask::RacePointer(&rig.description));
    // The manager has to be on the task before Initialize, which takes it from there to add the
    // default actions.
    task.SetDriverActionManager(manager);
    rig.race.race->Initialize(task);
    EXPECT_EQ(10u, manager->GetDriverActions().size());
    EXPECT_TRUE(rig.race.race->GetProximityActions().grind);
}

}  // namespace
}  // namespace event
}  // namespace zarn
