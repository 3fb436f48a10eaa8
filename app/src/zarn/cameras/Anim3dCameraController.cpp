#include "zarn/cameras/Anim3dCameraController.h"

#include "qx/log/Guard.h"
#include "qx/math/math.h"

namespace zarn {
namespace cameras {

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

qx::log::LogBuffer g_Warn("Cameras/Anim3dCameraController/warn", &qx::log::warn, true, false);

}  // namespace

Anim3dCameraController::Anim3dCameraController() {}

Anim3dCameraController::~Anim3dCameraController() {}

void Anim3dCameraController::SetTransform(const Matrix4& camera, const Matrix4& target, const Matrix4& placement)
{
    // A broken animation track would otherwise put NaN into the blended
    // scene camera and from there into every culling plane.
    QX_FAIL_COND(!qx::IsFinite(camera.data(), 16), g_Warn, "camera matrix");
    QX_FAIL_COND(!qx::IsFinite(target.data(), 16), g_Warn, "target matrix");
    QX_FAIL_COND(!qx::IsFinite(placement.data(), 16), g_Warn, "placement matrix");

    const Vector3 up = camera.getCol(1).getXYZ();
    const Point3 eye(camera.getTranslation());
    const Point3 at(target.getTranslation());
    CameraController::SetTransform(placement * qx::math::lookAt(eye, at, up));
}

bool Anim3dCameraController::OnEvent(const qx::Event&)
{
    return false;
}

void Anim3dCameraController::OnUpdate(const qx::Timestep&) {}

void Anim3dCameraController::OnReset() {}

}  // namespace cameras
}  // namespace zarn
