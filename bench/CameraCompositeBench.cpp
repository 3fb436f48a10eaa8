// One frame of a race's cameras in the middle of a cross-fade: two
// controllers sharing the weight, the in-game state at rest, a running
// screen shake and the horizon roll, blended into a scene camera whose
// culling frustum is rebuilt. Reported as time per UpdateControllers plus
// UpdateCompositeCamera. The fade is restarted every 30 frames, so the
// weights keep moving and no state is ever dropped for good.

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "zarn/cameras/CameraController.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/debug/Tweaks.h"

namespace {

namespace cs = qx::componentsold;
using zarn::cameras::CameraController;
using zarn::cameras::CameraControllerManager;

constexpr int kFrameMilliseconds = 33;
constexpr int kFramesPerFade = 30;
constexpr float kFadeSeconds = 2.0f;

boost::shared_ptr<CameraController> MakePosed(float x, float yawRadians)
{
    const boost::shared_ptr<CameraController> controller = boost::make_shared<CameraController>();
    controller->position = Vectormath::Aos::Vector3(x, 2.0f, -5.0f);
    controller->rotation = Vectormath::Aos::Quat::rotationY(yawRadians);
    return controller;
}

void BM_CameraCompositeFrame(benchmark::State& state)
{
    const zarn::debug::Tweaks tweaks(0);
    CameraControllerManager manager;
    manager.SetTweaks(&tweaks);
    const boost::shared_ptr<cs::Actor> eye = boost::make_shared<cs::Actor>(L"eye");
    eye->AddComponent(cs::component_ptr<cs::Component>(new cs::cameras::CameraComponent()));
    manager.SetCameraComponent(eye->FindComponent<cs::cameras::CameraComponent>());
    manager.SetInGameCameras(MakePosed(0.0f, 0.0f), MakePosed(0.5f, 0.1f), MakePosed(1.0f, 0.2f));

    const boost::shared_ptr<CameraController> first = MakePosed(-10.0f, 1.0f);
    const boost::shared_ptr<CameraController> second = MakePosed(10.0f, -1.0f);
    manager.SnapTo(first);
    int frame = 0;
    bool towardSecond = true;
    for (auto _ : state) {
        if (frame % kFramesPerFade == 0) {
            manager.CrossFadeTo(towardSecond ? second : first, kFadeSeconds, true);
            manager.ApplyScreenShake(0.1f, 0.5f);
            towardSecond = !towardSecond;
        }
        manager.UpdateControllers(kFrameMilliseconds);
        manager.UpdateCompositeCamera(kFrameMilliseconds);
        benchmark::DoNotOptimize(manager.GetCullingFrustum());
        ++frame;
    }
}
BENCHMARK(BM_CameraCompositeFrame);

}  // namespace
