#pragma once
// A loose prop along the road (a cone and the like): kinematic until a car,
// traffic or a roadblock hits it, then launched along the track's up
// direction with a random tumble; disabled more than 5 s after the hit and
// put back in place when its track pieces reset it. While standing it is
// shown only with its pieces. Placed by scene data under the type name
// "TrackCollidableComponent".
//
// Game thread, like the update manager and the physics step that drive it.
//
// A physics class kept among the track's files: its pieces list their props
// and each prop its pieces, and it reads the track and its positions.

#include "general/components/EventsComponent.h"
#include "general/components/UpdateComponent.h"
#include "qx/IEventListener.h"
#include "qx/OrvoSTL.h"
#include "qx/componentsold/Component.h"
#include "qx/componentsold/ISceneContext.h"
#include "vectormath/Vectormath.h"
#include "zarn/physics/CollisionEventDispatcher.h"

namespace qx {
namespace componentsold {
class ResettableComponent;
}
}  // namespace qx

namespace zarn {
namespace track {
class TrackPieceComponent;
class TrackPositionComponent;
}  // namespace track

namespace physics {

class RigidBodyComponent;

// What a prop needs from the running game: the shared fast random
// generator and the race scene's snap onto the road. The one who builds a
// scene may hand a race's own in as the scene's context
// (qx::componentsold::Scene::SetContext); a prop in a scene without them
// uses the game's. Virtually a scene context: one context object may answer
// for these and for other interfaces of the race at once.
class ITrackCollidableServices : public virtual qx::componentsold::ISceneContext {
public:
    ~ITrackCollidableServices() override {}
    // Uniform in [0, 1).
    virtual float NextRandomFast() = 0;
    virtual void SnapToTrack(qx::componentsold::Actor& actor) = 0;
};

class TrackCollidableComponent : public general::components::UpdateComponent, public qx::IEventListener {
public:
    static constexpr int16_t kStandingGroup = 1;
    // Race cars, traffic, the ground and roadblocks; not walls or other props.
    static constexpr int16_t kStandingMask = 46;
    static constexpr float kDamping = 0.4f;
    static constexpr float kLifetimeSeconds = 5.0f;

    TrackCollidableComponent();
    ~TrackCollidableComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    void OnActorReset() override;
    // "TrackPieces" (array of {"path"}); a reference that names no piece
    // stays as a null entry. The actor needs a track position and a rigid
    // body: without them the prop is left inert, with a log line.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;
    void Update(const qx::Timestep& step) override;
    void OnActivated() override;
    bool OnEvent(const qx::Event& event) override;

    void OnCollisionEnter(const OnCollisionEnterEvent& event);
    void UpdateVisibility();
    void Reset();

    bool activated;
    qx::componentsold::component_ptr<qx::componentsold::ResettableComponent> resettable;
    qx::componentsold::component_ptr<track::TrackPositionComponent> trackPosition;
    orvostl::vector<qx::componentsold::component_ptr<track::TrackPieceComponent>> trackPieces;
    qx::componentsold::component_ptr<RigidBodyComponent> rigidBody;
    Vectormath::Aos::Vector3 launchDirection;
    bool knockedOver;
    float knockedOverTime;

private:
    void InternalStand();

    general::components::EventRegistration m_Registration;
};

}  // namespace physics
}  // namespace zarn
