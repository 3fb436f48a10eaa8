// The engine's share of a car step: 20 cars, each stepping its gearbox,
// RPM and clutch once per 0.033 s sub-step while its speed sweeps up and
// down through every gear, so that shifts and clutch moves are part of the
// measure. Reported as time per step of all 20 engines. No allocation
// happens per step once the engines exist.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "zarn/car/simulation/EngineComponent.h"

namespace {

constexpr int kCars = 20;
constexpr int kStepMilliseconds = 33;
constexpr float kTopSpeed = 70.0f;  // m/s, above the last gear's scaled limit

void BM_EngineStep(benchmark::State& state)
{
    std::vector<std::unique_ptr<zarn::car::EngineComponent>> engines;
    std::vector<float> speeds;
    for (int i = 0; i < kCars; ++i) {
        std::unique_ptr<zarn::car::EngineComponent> engine(new zarn::car::EngineComponent());
        engine->SetGears({{8.0f, 6.0f}, {15.0f, 11.0f}, {25.0f, 9.0f}, {38.0f, 7.5f}, {50.0f, 6.0f}, {62.0f, 4.5f}});
        engine->SetTopSpeed(62.0f);
        engine->SetRpmRange(900.0f, 7000.0f);
        engine->SetClutchTimes(0.1f, 0.2f);
        engines.push_back(std::move(engine));
        speeds.push_back(kTopSpeed * static_cast<float>(i) / kCars);
    }
    float direction = 1.0f;
    for (auto _ : state) {
        for (int i = 0; i < kCars; ++i) {
            zarn::car::EngineComponent& engine = *engines[static_cast<size_t>(i)];
            float& speed = speeds[static_cast<size_t>(i)];
            speed += direction * 0.3f;
            if (speed > kTopSpeed || speed < 0.0f)
                speed = speed < 0.0f ? 0.0f : kTopSpeed;
            engine.SetSpeed(speed);
            engine.SetThrottlePosition(direction > 0.0f ? 1.0f : 0.0f);
            engine.SetLaunchThrottle(speed < 15.0f ? 1.0f - speed / 15.0f : 0.0f);
            engine.Update(kStepMilliseconds);
        }
        if (speeds[0] >= kTopSpeed || speeds[0] <= 0.0f)
            direction = -direction;
        benchmark::DoNotOptimize(engines[0]->GetRpm());
    }
}
BENCHMARK(BM_EngineStep);

}  // namespace
