/*
 * Collects two sibling components of its actor when the actor enters the scene and keeps
 * references to them for others to read. Deserialize reads nothing, so both links are null until
 * OnActorAddedToScene has run.
 */
#include "zarn/track/TrackFollowingComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

}  // namespace

TrackFollowingComponent::TrackFollowingComponent() {}

TrackFollowingComponent::~TrackFollowingComponent() {}

const cs::ComponentType* TrackFollowingComponent::Type()
{
    return cs::DefineComponentType<TrackFollowingComponent>(L"TrackFollowingComponent", Component::Type(), &Create,
                                                            &Deserialize);
}

const cs::ComponentType* TrackFollowingComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TrackFollowingComponent::Create()
{
    return cs::component_ptr<cs::Component>(new TrackFollowingComponent());
}

void TrackFollowingComponent::Deserialize(const cs::component_ptr<cs::Component>&, const sb::Object&,
                                          cs::SceneDeserializer&)
{
}

void TrackFollowingComponent::OnActorAddedToScene(cs::Scene* scene)
{
    Component::OnActorAddedToScene(scene);
    // The lookup waits until now because Create returns the component before it belongs to an
    // actor, when it has no siblings to find. Both links are looked up once, so a component added
    // to the actor later is not picked up.
    trackPosition = GetComponent<TrackPositionComponent>();
    rigidBody = GetComponent<physics::RigidBodyComponent>();
}

void TrackFollowingComponent::Update() {}

}  // namespace track
}  // namespace zarn
