#include "zarn/minimap/CarIcon.h"

#include <cmath>

#include "qx/componentsold/Actor.h"
#include "vectormath/Matrix4.h"
#include "zarn/car/damage/HealthComponent.h"

namespace zarn {
namespace minimap {

CarIcon::CarIcon(MinimapIconType type, const qx::String& textureFile, const qx::Color& colour, int layer,
                 bool indicator, const TransformPtr& transform)
    : MinimapIcon(type, textureFile, colour, layer, indicator), m_Transform(transform), m_Position(0.0f, 0.0f, 0.0f)
{
}

Vectormath::Aos::Vector3 CarIcon::GetWorldPosition() const
{
    return m_Transform ? m_Transform->GetWorldPosition() : m_Position;
}

void CarIcon::SetWorldPosition(const Vectormath::Aos::Vector3& position)
{
    m_Position = position;
}

float CarIcon::GetYaw() const
{
    if (!m_Transform)
        return 0.0f;
    const Vectormath::Aos::Vector4 z = m_Transform->GetWorldTransform().getCol(2);
    return std::atan2(z.getX(), z.getZ());
}

void CarIcon::OnUpdate(const qx::Timestep& step)
{
    if (m_Transform) {
        // Only a change of the car's state is passed on: enabling shows the
        // icon mesh, which would undo the off-map hiding that holds between
        // the two distances of the base update.
        if (const qx::componentsold::Actor* actor = m_Transform->GetActorPointer()) {
            const bool shown = actor->IsSelfEnabled() && actor->IsParentEnabled();
            if (shown != IsEnabledFlag())
                SetEnabled(shown);
        }
    }
    MinimapIcon::OnUpdate(step);
}

bool CarIcon::IsDead() const
{
    if (!m_Transform)
        return false;
    const qx::componentsold::Actor* actor = m_Transform->GetActorPointer();
    if (!actor)
        return false;
    const qx::componentsold::component_ptr<car::HealthComponent> health = actor->FindComponent<car::HealthComponent>();
    return health && health->GetHealth() <= 0.0f;
}

}  // namespace minimap
}  // namespace zarn
