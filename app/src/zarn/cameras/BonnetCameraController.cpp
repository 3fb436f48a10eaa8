/*
 * Copies the tuning table's bonnet offset into the fixed view's eye offset on each update, and
 * keeps the constructor's extra offset apart from it.
 */
#include "zarn/cameras/BonnetCameraController.h"

#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace cameras {

BonnetCameraController::BonnetCameraController() {}

BonnetCameraController::BonnetCameraController(const Vectormath::Aos::Vector3& extra)
{
    extraOffset = extra;
}

void BonnetCameraController::OnUpdate(const qx::Timestep& step)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    offset = Vectormath::Aos::Vector3(tweaks.m_CameraBonnetOffsetX, tweaks.m_CameraBonnetOffsetY,
                                      tweaks.m_CameraBonnetOffsetZ);
    // Runs last so that the base works with this frame's offset.
    FixedPositionCameraController::OnUpdate(step);
}

}  // namespace cameras
}  // namespace zarn
