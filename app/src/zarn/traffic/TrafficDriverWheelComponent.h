#pragma once
// A traffic car's wheel model, spun to match the distance its car covers
// along the lane (the car is kinematic, so nothing else turns it).
// Loaded with the prefab; driven by its car's moves on the game thread.

#include "qx/componentsold/Component.h"
#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace serialization {
class Object;
}
namespace componentsold {
class ComponentType;
class SceneDeserializer;
namespace m3g {
class NodeComponent;
}
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace traffic {

class TrafficDriverWheelComponent : public qx::componentsold::Component {
public:
    // Distance per quarter turn is this times the radius (2/pi, which the
    // wheels' look was tuned on; not pi/2).
    static constexpr double kDistanceFactor = 0.6366197723675814;
    // Radians per unit of the accumulated value, negative so that driving
    // forwards rolls the wheel forwards about its local x axis.
    static constexpr double kAngleFactor = -1.5707963267948966;

    TrafficDriverWheelComponent();

    // "TrafficDriverWheelComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "Radius" (metres, 0 when missing); a value that is not finite is
    // refused with a log line and reads 0.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Caches the actor's node and transform components.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;

    // Turns the wheel for a distance (metres, negative backwards). The
    // accumulated value is never wrapped. A wheel without a positive radius
    // stays still: dividing by it would give the wheel a NaN rotation.
    void UpdateRotation(float distance);

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetAccumulated() const { return m_Accumulated; }
    // The angle of the last UpdateRotation (radians about local x).
    float GetAngle() const;

private:
    qx::componentsold::m3g::NodeComponent* m_Node;
    qx::componentsold::transforms::TransformComponent* m_Transform;
    float m_Radius;
    float m_Accumulated;
};

}  // namespace traffic
}  // namespace zarn
