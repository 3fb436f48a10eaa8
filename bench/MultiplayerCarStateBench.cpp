// Applying one car-state record on the remote copy of a car, from the
// session's peer-data event to the blended pose: a record 300 ms old (the
// oldest the race replays, about ten car steps) and one due now (no
// replay). The record is the local box car's, sampled while it drives.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <boost/make_shared.hpp>

#include "zarn/car/RemoteCarRig.h"

namespace {

namespace mp = zarn::multiplayer;

void ApplyRecord(benchmark::State& state, int32_t age)
{
    cartest::RemoteCarRig rig;
    rig.rig.SetInput(zarn::car::VehicleInputStateComponent::kThrottle, 1.0f);
    rig.rig.Step(cartest::kStepsPerSecond);
    const boost::shared_ptr<zarn::car::RaycastDriver> local =
        boost::make_shared<zarn::car::RaycastDriver>(rig.LocalActor());
    const mp::RaycastCarUpdate record = zarn::car::RaycastDriverMonitor(local).PrepareUpdate(rig.race->clock - age);
    std::vector<uint8_t> bytes(mp::RaycastCarUpdate::kSize);
    mp::WriteRaycastCarUpdate(record, bytes.data());
    for (auto _ : state) {
        rig.Send(bytes);
        benchmark::DoNotOptimize(rig.RemoteBody().GetLinearVelocity());
    }
    state.counters["records"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ApplyCarStateRecord300MillisecondsOld(benchmark::State& state)
{
    ApplyRecord(state, 300);
}
BENCHMARK(BM_ApplyCarStateRecord300MillisecondsOld)->Unit(benchmark::kMicrosecond);

void BM_ApplyCarStateRecordDueNow(benchmark::State& state)
{
    ApplyRecord(state, 0);
}
BENCHMARK(BM_ApplyCarStateRecordDueNow)->Unit(benchmark::kMicrosecond);

}  // namespace
