/*
 * Computes a line's yaw once from the road's direction, so moving the icon later leaves its turn
 * as it was.
 */
#include "zarn/minimap/CheckLineIcon.h"

#include <cmath>

namespace zarn {
namespace minimap {

CheckLineIcon::CheckLineIcon(MinimapIconType type, const qx::String& textureFile, const qx::Color& colour, int layer,
                             bool indicator, const Vectormath::Aos::Vector3& position,
                             const Vectormath::Aos::Vector3& direction)
    : MinimapIcon(type, textureFile, colour, layer, indicator),
      m_Yaw(static_cast<float>(std::atan2(static_cast<double>(direction.getX()), static_cast<double>(direction.getZ())))),
      m_Position(position)
{
}

void CheckLineIcon::OnUpdate(const qx::Timestep& step)
{
    MinimapIcon::OnUpdate(step);
    // Has to follow the base update, so that whatever it did to the enabled state is overridden.
    SetEnabled(true);
}

}  // namespace minimap
}  // namespace zarn
