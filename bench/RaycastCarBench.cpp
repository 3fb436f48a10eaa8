// The raycast car's step: one box car's step alone (four ground rays and
// their forces, on a flat road, the body held at its resting pose so every
// iteration does the same work), and a physics frame of 20 box cars at four
// fixed sub-steps (every car stepped after each). Both run warm: the speed
// samples have filled their ring, so no iteration allocates.

#include <benchmark/benchmark.h>

#include "zarn/car/CarRig.h"

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

void BM_RaycastCarStep(benchmark::State& state)
{
    cartest::CarRig rig;
    rig.Step(4 * cartest::kStepsPerSecond);
    const Matrix4 pose = rig.Body().GetWorldTransform();
    rig.SetInput(zarn::car::VehicleInputStateComponent::kThrottle, 0.5f);
    rig.SetInput(zarn::car::VehicleInputStateComponent::kSteeringAngle, 5.0f);
    for (auto _ : state) {
        rig.Body().SetTransform(pose);
        rig.Body().SetLinearVelocity(Vector3(0.5f, 0.0f, -12.0f));
        rig.Body().SetAngularVelocity(Vector3(0.0f));
        rig.Car().Update(33);
        benchmark::DoNotOptimize(rig.Car().GetForwardSpeed());
    }
}
BENCHMARK(BM_RaycastCarStep);

void BM_TwentyCarsFourSubSteps(benchmark::State& state)
{
    cartest::CarRig rig(cartest::BoxCarOptions(), true, L"t_road_asphalt", 20);
    rig.World().SetUseFixedSubSteps(true);
    for (const cartest::ActorPtr& car : rig.CarActors())
        cartest::On<zarn::car::VehicleInputStateComponent>(car)->SetInput(
            zarn::car::VehicleInputStateComponent::kThrottle, 0.3f);
    for (int i = 0; i < 3 * cartest::kStepsPerSecond; ++i)
        rig.World().StepSimulation(4.0f * cartest::kStepSeconds);
    for (auto _ : state) {
        rig.World().StepSimulation(4.0f * cartest::kStepSeconds);
        benchmark::DoNotOptimize(rig.Car().GetForwardSpeed());
    }
    state.counters["car steps"] = benchmark::Counter(80.0 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwentyCarsFourSubSteps);

}  // namespace
