#pragma once
// One end of a proximity query: the actor, the components the query reads
// from it, and what the last measurement found about the other end. The
// end keeps only a weak pointer to its actor. Component handles own
// nothing, so once the actor is gone its components are too: the end then
// stops being measurable and keeps its last values.
//
// Game thread only.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"

namespace qx {
namespace componentsold {
class Actor;
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {
class RaycastCarComponent;
}
namespace physics {
class RigidBodyComponent;
}

namespace queries {

class QueryObject {
public:
    typedef qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> TransformPtr;
    typedef qx::componentsold::component_ptr<car::RaycastCarComponent> CarPtr;
    typedef qx::componentsold::component_ptr<physics::RigidBodyComponent> BodyPtr;

    // Looks up the actor's transform, raycast car and rigid body (any may be
    // missing; an empty actor finds none). The measured values stay zero
    // until the query's first update.
    explicit QueryObject(const boost::shared_ptr<qx::componentsold::Actor>& actor);

    // True when the end can be measured: its actor lives and has a
    // transform and a body.
    bool IsMeasurable() const { return m_Transform && m_Body && !m_Actor.expired(); }

    // The component of the relative velocity along this end's forward axis
    // (forward is -z): positive when the other end moves ahead of this one.
    float GetRelativeVelocityLocalForward() const { return -m_LocalRelativeVelocity.getZ(); }

    const boost::weak_ptr<qx::componentsold::Actor>& GetActor() const { return m_Actor; }
    const TransformPtr& GetTransform() const { return m_Transform; }
    const CarPtr& GetCar() const { return m_Car; }
    const BodyPtr& GetBody() const { return m_Body; }

    // The other end's velocity minus this end's, world axes (m/s).
    const Vectormath::Aos::Vector3& GetRelativeVelocity() const { return m_RelativeVelocity; }
    // The same in the first end's local axes (see TrackObjectQuery).
    const Vectormath::Aos::Vector3& GetLocalRelativeVelocity() const { return m_LocalRelativeVelocity; }
    // The other end's position minus this end's, first end's local axes (m).
    const Vectormath::Aos::Vector3& GetLocalRelativePosition() const { return m_LocalRelativePosition; }

    void SetRelativeVelocity(const Vectormath::Aos::Vector3& value) { m_RelativeVelocity = value; }
    void SetLocalRelativeVelocity(const Vectormath::Aos::Vector3& value) { m_LocalRelativeVelocity = value; }
    void SetLocalRelativePosition(const Vectormath::Aos::Vector3& value) { m_LocalRelativePosition = value; }

private:
    boost::weak_ptr<qx::componentsold::Actor> m_Actor;
    TransformPtr m_Transform;
    CarPtr m_Car;
    BodyPtr m_Body;
    Vectormath::Aos::Vector3 m_RelativeVelocity;
    Vectormath::Aos::Vector3 m_LocalRelativeVelocity;
    Vectormath::Aos::Vector3 m_LocalRelativePosition;
};

}  // namespace queries
}  // namespace zarn
