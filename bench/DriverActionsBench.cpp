// One race frame of the driver actions with N other cars: the scene's
// proximity queries measured, then the action manager's update over the
// near-miss, nudge and grind actions, which watch every car. The cars
// stand in a loose pack around the player, none close enough to score, so
// the frame is the common one of watching without paying. Costs should grow
// linearly with the cars.

#include <benchmark/benchmark.h>

#include "zarn/driveractions/DriverActionDoubles.h"
#include "zarn/driveractions/GrindAction.h"
#include "zarn/driveractions/NearMissAction.h"
#include "zarn/driveractions/NudgeAction.h"
#include "zarn/queries/TrackObjectQueryManager.h"

namespace {

using Vectormath::Aos::Vector3;

void BM_DriverActionsFrame(benchmark::State& state)
{
    actiontest::ActionRig rig;
    namespace da = zarn::driveractions;
    const auto nearMiss = boost::make_shared<da::NearMissAction>(rig.scene, rig.manager, L"NearMissAction",
                                                                 da::DriverAction::kDriverActionTypeOther);
    const auto nudge = boost::make_shared<da::NudgeAction>(rig.scene, rig.manager, L"NudgeAction",
                                                           da::DriverAction::kDriverActionTypeOther);
    const auto grind = boost::make_shared<da::GrindAction>(rig.scene, rig.manager, L"GrindAction",
                                                           da::DriverAction::kDriverActionTypeOther);
    rig.manager->AddDriverAction(nearMiss);
    rig.manager->AddDriverAction(nudge);
    rig.manager->AddDriverAction(grind);
    std::vector<boost::shared_ptr<zarn::car::RaycastDriver>> cars;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        const float lane = static_cast<float>(i % 4) * 4.0f - 6.0f;
        const float ahead = -12.0f - 9.0f * static_cast<float>(i / 4);
        const auto car = boost::make_shared<zarn::car::RaycastDriver>(
            actiontest::CarActor(L"car", Vector3(lane, 0.0f, ahead), Vector3(0.0f, 0.0f, -20.0f)));
        cars.push_back(car);
        nearMiss->AddDriver(car);
        nudge->AddDriver(car);
        grind->AddDriver(car);
    }
    const qx::Timestep step(33);
    for (auto _ : state) {
        rig.scene->GetTrackObjectQueryManager()->OnUpdate();
        rig.manager->OnUpdate(step);
        benchmark::DoNotOptimize(rig.manager->GetBountyTotal());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DriverActionsFrame)->Arg(8)->Arg(15)->Arg(64)->Complexity(benchmark::oN);

}  // namespace

namespace {

// The proximity queries alone: one per car from the player, measured once.
void BM_ProximityQueriesFrame(benchmark::State& state)
{
    actiontest::ActionRig rig;
    std::vector<boost::shared_ptr<zarn::queries::TrackObjectQuery>> held;
    for (int i = 0; i < state.range(0); ++i) {
        held.push_back(rig.scene->GetTrackObjectQueryManager()->GetQuery(
            rig.playerActor, actiontest::CarActor(L"car", Vector3(0.0f, 0.0f, -10.0f * static_cast<float>(i)))));
    }
    for (auto _ : state)
        rig.scene->GetTrackObjectQueryManager()->OnUpdate();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProximityQueriesFrame)->Arg(8)->Arg(15)->Arg(64)->Complexity(benchmark::oN);

}  // namespace
