/*
 * Loads a traffic car's radius and body height from its record, taking both values or neither.
 * Deserialize reads them into locals, zeroes the fields and copies the values over only after both
 * checks have passed. TrafficDriver reports the radius as its own and adds the height to the road
 * position on each driving move.
 */
#include "zarn/traffic/TrafficDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/traffic/TrafficLog.h"

namespace zarn {
namespace traffic {

namespace cs = qx::componentsold;

TrafficDescriptionComponent::TrafficDescriptionComponent() : radius(0.0f), chassisRestHeight(0.0f) {}

const cs::ComponentType* TrafficDescriptionComponent::Type()
{
    return cs::DefineComponentType<TrafficDescriptionComponent>(L"TrafficDescriptionComponent", Component::Type(),
                                                                 &Create, &Deserialize);
}

const cs::ComponentType* TrafficDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TrafficDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new TrafficDescriptionComponent());
}

void TrafficDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                              const qx::serialization::Object& record, cs::SceneDeserializer&)
{
    const cs::component_ptr<TrafficDescriptionComponent> self = cs::component_ptr_cast<TrafficDescriptionComponent>(component);
    if (!self)
        return;
    const float radius = record.Get<float>(L"Radius", 0.0f);
    const float height = record.Get<float>(L"ChassisRestHeight", 0.0f);
    // Zeroed before the checks, because a failed check leaves the function at once: Radius 2 with
    // a NaN height ends as 0 and 0, not as 2 and 0.
    self->radius = 0.0f;
    self->chassisRestHeight = 0.0f;
    // A NaN radius would make every overlap test false and a NaN height
    // would poison the body's position: both are refused.
    QX_FAIL_COND(!qx::IsFinite(radius) || radius < 0.0f, g_TrafficWarn, "traffic description: bad Radius " << radius);
    QX_FAIL_COND(!qx::IsFinite(height), g_TrafficWarn, "traffic description: bad ChassisRestHeight " << height);
    self->radius = radius;
    self->chassisRestHeight = height;
}

}  // namespace traffic
}  // namespace zarn
