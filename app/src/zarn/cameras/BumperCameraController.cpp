/*
 * Refreshes the fixed view's eye offset from the tuning table, then runs the base update so that
 * it works with this frame's values.
 */
#include "zarn/cameras/BumperCameraController.h"

#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace cameras {

void BumperCameraController::OnUpdate(const qx::Timestep& step)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    offset = Vectormath::Aos::Vector3(tweaks.m_CameraBumperOffsetX, tweaks.m_CameraBumperOffsetY,
                                      tweaks.m_CameraBumperOffsetZ);
    FixedPositionCameraController::OnUpdate(step);
}

}  // namespace cameras
}  // namespace zarn
