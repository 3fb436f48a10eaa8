// One frame of the chase view behind a car driving a slow circle at full
// throttle: the filters, the noise shake and the fixed-step springs (three
// or four 10 ms steps a frame at 33 ms). Reported as time per update.

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include "zarn/cameras/CameraTestCar.h"
#include "zarn/cameras/ChaseCameraController.h"

namespace {

using zarn::cameras::ChaseCameraController;
using zarn::cameras::ICameraCar;
using zarn::cameras::testing::CameraTestCar;
using zarn::cameras::testing::TestRace;

constexpr int kFrameMilliseconds = 33;
constexpr float kTurnRadiansPerFrame = 0.01f;
constexpr float kSpeedMetresPerSecond = 30.0f;

void BM_ChaseCameraFrame(benchmark::State& state)
{
    CameraTestCar car;
    ChaseCameraController chase;
    chase.SetRace(boost::make_shared<TestRace>());
    chase.SetCarActor(car.actor);
    chase.ResetToCarRotation();
    car.simulation->inputs[ICameraCar::kInputThrottle] = 1.0f;
    float heading = 0.0f;
    for (auto _ : state) {
        heading += kTurnRadiansPerFrame;
        car.Place(car.Transform().GetWorldPosition(), Vectormath::Aos::Quat::rotationY(heading));
        car.Drive(kSpeedMetresPerSecond);
        chase.Update(kFrameMilliseconds);
        benchmark::DoNotOptimize(chase.position);
    }
}
BENCHMARK(BM_ChaseCameraFrame);

}  // namespace
