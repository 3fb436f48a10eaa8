#pragma once
// A minimap icon that follows a car actor's transform (car arrows and the
// rings around cars), or stays where it is put when it has none (the
// roadblock's ring). It shows while the car's actor is enabled, and is
// grey while the car's health is gone.

#include "qx/componentsold/ComponentPtr.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/minimap/MinimapIcon.h"

namespace zarn {
namespace minimap {

class CarIcon : public MinimapIcon {
public:
    typedef qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> TransformPtr;

    CarIcon(MinimapIconType type, const qx::String& textureFile, const qx::Color& colour, int layer, bool indicator,
            const TransformPtr& transform = TransformPtr());

    // The transform's world position, else the stored one.
    Vectormath::Aos::Vector3 GetWorldPosition() const override;
    void SetWorldPosition(const Vectormath::Aos::Vector3& position) override;
    // atan2 of the transform's world z axis (x over z); 0 without one.
    float GetYaw() const override;
    void OnUpdate(const qx::Timestep& step) override;
    // The car's actor has a health component at 0 or below.
    bool IsDead() const override;

private:
    TransformPtr m_Transform;
    Vectormath::Aos::Vector3 m_Position;
};

}  // namespace minimap
}  // namespace zarn
