#include "zarn/cameras/CameraControllerState.h"

#include <cmath>
#include <limits>

#include "qx/Event.h"
#include "qx/Timestep.h"
#include "qx/log/Guard.h"
#include "zarn/cameras/CameraController.h"

namespace {

qx::log::LogBuffer g_Warn("Cameras/CameraControllerState/warn", &qx::log::warn, true, false);

constexpr float kMillisecondsPerSecond = 1000.0f;

// int(1000 / rate) truncated toward zero; a rate of 0, or one so small
// that the duration would not fit an int, gives the largest int.
int FadeDurationMilliseconds(float ratePerSecond)
{
    const float milliseconds = kMillisecondsPerSecond / ratePerSecond;
    if (!(milliseconds < static_cast<float>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return static_cast<int>(milliseconds);
}

}  // namespace

namespace zarn {
namespace cameras {

CameraControllerState::CameraControllerState()
    : polarAngle(0.0f), polarRadius(0.0f), polarRotation(0.0f, 0.0f, 0.0f, 0.0f)
{
}

CameraControllerState::CameraControllerState(const boost::shared_ptr<CameraController>& heldController)
    : CameraControllerState()
{
    controller = heldController;
}

void CameraControllerState::SetWeight(float w)
{
    QX_FAIL_NOT_FINITE(g_Warn, w);
    weight.from = w;
    weight.to = w;
    weight.elapsed = 0;
    weight.duration = 0;
}

void CameraControllerState::SetTargetWeight(float target, float ratePerSecond)
{
    QX_FAIL_NOT_FINITE(g_Warn, target);
    QX_FAIL_COND(!(ratePerSecond >= 0.0f), g_Warn, "rate " << ratePerSecond);
    if (target == weight.to)
        return;
    const float present = weight.GetValue();
    weight.from = present;
    weight.to = target;
    weight.type = kSmoothstep;
    weight.elapsed = 0;
    // A fade that starts at its end has nothing to do; with a rate of 0 it
    // would otherwise last the largest int and keep its state for ever.
    weight.duration = (present == target) ? 0 : FadeDurationMilliseconds(ratePerSecond);
}

void CameraControllerState::UpdateWeight(const qx::Timestep& step)
{
    // Summed in 64 bits so that a fade of the largest int stays held at its
    // end instead of wrapping.
    const long long elapsed = static_cast<long long>(weight.elapsed) + step.GetMilliseconds();
    if (elapsed > weight.duration && weight.type != kRepeatingCosinePulse)
        weight.elapsed = weight.duration;
    else if (elapsed > std::numeric_limits<int>::max())
        weight.elapsed = std::numeric_limits<int>::max();
    else
        weight.elapsed = static_cast<int>(elapsed);
}

bool CameraControllerState::OnEvent(const qx::Event& event)
{
    return controller ? controller->OnEvent(event) : false;
}

void CameraControllerState::SetLateralPolarInterpolation(const Vectormath::Aos::Vector3& centre)
{
    if (!controller)
        return;
    const float dx = controller->position.getX() - centre.getX();
    const float dz = controller->position.getZ() - centre.getZ();
    polarAngle = std::atan2(dz, dx);
    polarRadius = std::sqrt(dx * dx + dz * dz);
    polarRotation = controller->rotation;
}

}  // namespace cameras
}  // namespace zarn
