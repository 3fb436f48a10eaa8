/*
 * Turns the distance a car covers into the rotation of one wheel. A radius, loaded or set, and the
 * transform found by OnActorAddedToScene must both be there before UpdateRotation can turn the
 * model. The running total is kept in m_Accumulated in quarter turns, and the whole rotation is
 * rebuilt from it at each update, so no error builds up in the quaternion itself.
 */
#include "zarn/traffic/TrafficDriverWheelComponent.h"

#include <cmath>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "vectormath/Vectormath.h"
#include "zarn/traffic/TrafficLog.h"

namespace zarn {
namespace traffic {

namespace cs = qx::componentsold;

TrafficDriverWheelComponent::TrafficDriverWheelComponent()
    : m_Node(nullptr), m_Transform(nullptr), m_Radius(0.0f), m_Accumulated(0.0f)
{
}

const cs::ComponentType* TrafficDriverWheelComponent::Type()
{
    return cs::DefineComponentType<TrafficDriverWheelComponent>(L"TrafficDriverWheelComponent", Component::Type(),
                                                                 &Create, &Deserialize);
}

const cs::ComponentType* TrafficDriverWheelComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TrafficDriverWheelComponent::Create()
{
    return cs::component_ptr<cs::Component>(new TrafficDriverWheelComponent());
}

void TrafficDriverWheelComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                              const qx::serialization::Object& record, cs::SceneDeserializer&)
{
    const cs::component_ptr<TrafficDriverWheelComponent> self = cs::component_ptr_cast<TrafficDriverWheelComponent>(component);
    if (!self)
        return;
    const float radius = record.Get<float>(L"Radius", 0.0f);
    // Zero goes in ahead of the guard, which leaves the function on NaN or infinity, so a refused
    // record also clears a radius set earlier.
    self->m_Radius = 0.0f;
    QX_FAIL_NOT_FINITE(g_TrafficWarn, radius);
    self->m_Radius = radius;
}

void TrafficDriverWheelComponent::OnActorAddedToScene(cs::Scene*)
{
    cs::Actor* actor = GetActorPointer();
    m_Node = actor ? actor->GetNodeComponent() : nullptr;
    m_Transform = actor ? actor->GetTransformComponent() : nullptr;
}

float TrafficDriverWheelComponent::GetAngle() const
{
    return static_cast<float>(static_cast<double>(m_Accumulated) * kAngleFactor);
}

void TrafficDriverWheelComponent::UpdateRotation(float distance)
{
    // The negated comparison refuses a NaN radius along with zero and negative ones.
    if (!(m_Radius > 0.0f) || !std::isfinite(distance))
        return;
    // With a radius of 0.5, a distance of about 0.318 adds 1, which is one quarter turn.
    m_Accumulated = static_cast<float>(static_cast<double>(m_Accumulated) +
                                       static_cast<double>(distance) / (kDistanceFactor * static_cast<double>(m_Radius)));
    const double angle = static_cast<double>(m_Accumulated) * kAngleFactor;
    // The total has already grown by now, so GetAngle follows the distance even without a
    // transform.
    if (!m_Transform)
        return;
    m_Transform->SetLocalRotation(Vectormath::Aos::Quat(static_cast<float>(std::sin(angle * 0.5)), 0.0f, 0.0f,
                                                        static_cast<float>(std::cos(angle * 0.5))));
}

}  // namespace traffic
}  // namespace zarn
