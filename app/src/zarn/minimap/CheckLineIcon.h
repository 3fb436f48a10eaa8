#pragma once
// A start, finish or checkpoint line on the minimap: a fixed place, turned
// across the road's direction there.

#include "zarn/minimap/MinimapIcon.h"

namespace zarn {
namespace minimap {

class CheckLineIcon : public MinimapIcon {
public:
    // Yaw = atan2(direction.x, direction.z).
    CheckLineIcon(MinimapIconType type, const qx::String& textureFile, const qx::Color& colour, int layer,
                  bool indicator, const Vectormath::Aos::Vector3& position, const Vectormath::Aos::Vector3& direction);

    Vectormath::Aos::Vector3 GetWorldPosition() const override { return m_Position; }
    void SetWorldPosition(const Vectormath::Aos::Vector3& position) override { m_Position = position; }
    float GetYaw() const override { return m_Yaw; }
    // The base update, then shown again (a disabled layer lasts a frame).
    void OnUpdate(const qx::Timestep& step) override;

private:
    float m_Yaw;
    Vectormath::Aos::Vector3 m_Position;
};

}  // namespace minimap
}  // namespace zarn
