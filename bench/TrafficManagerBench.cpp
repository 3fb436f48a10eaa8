// One physics sub-step of the traffic manager with the whole pool of seven
// cars on the sample oval: the take-back test, the look-ahead passes and
// seven kinematic moves. A race sub-step has about 150 us in all; the
// traffic's share should stay under 10 us.

#include <benchmark/benchmark.h>

#if defined(QX_SAMPLE_CONTENT_TOOL) && __has_include("support/TempDir.h")

#include "zarn/traffic/TrafficRig.h"

namespace {

using namespace traffictest;

void BM_TrafficManagerSubStepSevenCars(benchmark::State& state)
{
    TrafficRig rig;
    if (!rig.Load()) {
        state.SkipWithError("the sample oval does not load");
        return;
    }
    const boost::shared_ptr<TrafficManager> manager = rig.MakeManager(7, 0.0f, 0.0f);
    rig.PlacePlayer(10.0f, kForwards, 6.0f);
    manager->SetTrafficEnabled(true);
    manager->spawningEnabled = true;
    // Spread round the loop, alternating directions, so that nobody brakes
    // for anybody and every car stays on the road.
    for (size_t i = 0; i < manager->GetCars().size(); ++i) {
        const CarPtr& car = manager->GetCars()[i];
        const CarDirection direction = i % 2 == 0 ? kForwards : kBackwards;
        car->SetCurrentPath(rig.MainPath());
        car->SetPlayerDirection(kForwards);
        car->SetSpeed(TrafficDriver::GetSpeedForDirection(direction, kForwards), 25.0f);
        car->SpawnCar(zarn::track::TrackSplineCoordinate(40.0f + 40.0f * static_cast<float>(i),
                                                         direction == kForwards ? 1.7f : -1.7f),
                      direction);
    }
    const qx::Timestep step(kStepMs);
    for (auto _ : state)
        manager->Update(step, rig.Player());
    int active = 0;
    for (const CarPtr& car : manager->GetCars())
        active += TrafficManager::IsActive(*car) ? 1 : 0;
    state.counters["active"] = active;
}
BENCHMARK(BM_TrafficManagerSubStepSevenCars)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif
