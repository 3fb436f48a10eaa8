// The AI's driving assists, one call each, as the AI makes them for every
// car each step: the brake assist's update and the steering assist's turn
// towards a point, on the box car moving at 12 m/s on a flat road held at
// its pose. The rig has no track path, so the brake assist stops before
// its look-ahead and the centre-line steering is not measured here.

#include <benchmark/benchmark.h>

#include "zarn/car/CarRig.h"
#include "zarn/car/control/BrakeAssistController.h"
#include "zarn/car/control/SteeringAssistController.h"

namespace {

using Vectormath::Aos::Vector3;

struct MovingCar {
    MovingCar()
    {
        rig.Step(2 * cartest::kStepsPerSecond);
        rig.Body().SetLinearVelocity(Vector3(0.0f, 0.0f, -12.0f));
        rig.Car().Update(33);
    }
    cartest::CarRig rig;
};

void BM_BrakeAssistUpdate(benchmark::State& state)
{
    MovingCar moving;
    zarn::car::BrakeAssistController assist(cartest::On<zarn::car::RaycastCarComponent>(moving.rig.CarActor()),
                                            zarn::car::BrakeAssistController::TrackPositionPtr(),
                                            zarn::car::SteeringAssistController::kAlongSpline);
    for (auto _ : state) {
        assist.Update(33);
        benchmark::DoNotOptimize(assist.GetCurrentBrake());
    }
}
BENCHMARK(BM_BrakeAssistUpdate);

void BM_SteeringAssistTowardsPoint(benchmark::State& state)
{
    MovingCar moving;
    const zarn::car::SteeringAssistController assist(
        cartest::On<zarn::car::RaycastCarComponent>(moving.rig.CarActor()),
        zarn::car::SteeringAssistController::TrackPositionPtr(), zarn::car::SteeringAssistController::kAlongSpline);
    const Vector3 target(4.0f, 0.6f, -20.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(assist.SteerTowardsPoint(0.033f, target));
}
BENCHMARK(BM_SteeringAssistTowardsPoint);

}  // namespace
