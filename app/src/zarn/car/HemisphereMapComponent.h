#pragma once
// The environment map on a car's paint. rotateWithCar chooses whether the
// map turns with the car's world transform (the bumper and chase views) or
// stays unturned (the bonnet view, where the turned map swims across the
// bonnet). Written by the race scene when the in-game view changes.

#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace car {

class HemisphereMapComponent : public qx::componentsold::Component {
public:
    HemisphereMapComponent();
    ~HemisphereMapComponent() override;

    // "HemisphereMapComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // The record carries nothing the component reads.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    bool rotateWithCar;
};

}  // namespace car
}  // namespace zarn
