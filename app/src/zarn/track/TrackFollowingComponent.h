#pragma once
// Links an actor's track position and rigid body for the traffic cars
// that carry it; its update does nothing.

#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace physics {
class RigidBodyComponent;
}

namespace track {

class TrackPositionComponent;

class TrackFollowingComponent : public qx::componentsold::Component {
public:
    TrackFollowingComponent();
    ~TrackFollowingComponent() override;

    // "TrackFollowingComponent"; the scene data carry nothing for it.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Caches the actor's track position and rigid body (null when absent).
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;

    void Update();

    qx::componentsold::component_ptr<TrackPositionComponent> trackPosition;
    qx::componentsold::component_ptr<physics::RigidBodyComponent> rigidBody;
};

}  // namespace track
}  // namespace zarn
