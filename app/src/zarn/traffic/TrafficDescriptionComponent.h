#pragma once
// What a traffic car prefab says about the car's size: the radius its
// neighbours keep clear of and the height of its body above the road line.
// Loaded with the prefab; read by its driver on the game thread.

#include "qx/componentsold/Component.h"
#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace serialization {
class Object;
}
namespace componentsold {
class ComponentType;
class SceneDeserializer;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace traffic {

class TrafficDescriptionComponent : public qx::componentsold::Component {
public:
    TrafficDescriptionComponent();

    // "TrafficDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "Radius" and "ChassisRestHeight" (metres, 0 when missing). A value
    // that is not finite, or a negative radius, is refused with a log line
    // and reads 0.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    float radius;
    float chassisRestHeight;
};

}  // namespace traffic
}  // namespace zarn
