#include "zarn/physics/SingleAxisConstraint.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "zarn/physics/BulletConversions.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace physics {

using Vectormath::Aos::Vector3;

SingleAxisConstraint::SingleAxisConstraint(const RigidBodyComponent& body, const Vector3& axis,
                                           const Vector3& worldPoint)
    : impulseMagnitude(CalculateImpulseMagnitude(body, axis, worldPoint))
{
}

float SingleAxisConstraint::CalculateImpulseMagnitude(const RigidBodyComponent& body, const Vector3& axis,
                                                      const Vector3& worldPoint)
{
    const btRigidBody& b = *body.GetBody();
    const btTransform& world = b.getWorldTransform();
    const btVector3 n = ToBullet(axis);
    const btVector3 r = ToBullet(worldPoint) - world.getOrigin();
    const btVector3 v = b.getLinearVelocity() + b.getAngularVelocity().cross(r);
    // The axis's rotational arm in the body's own frame, where the inverse
    // inertia is diagonal.
    const btVector3 a = world.getBasis().transpose() * r.cross(n);
    const btVector3& inverseInertia = b.getInvInertiaDiagLocal();
    const float denominator = b.getInvMass() + a.x() * a.x() * inverseInertia.x() +
                              a.y() * a.y() * inverseInertia.y() + a.z() * a.z() * inverseInertia.z();
    // A body that nothing can move needs no impulse (and the quotient
    // would not be finite).
    if (!(denominator > 0.0f))
        return 0.0f;
    return -v.dot(n) / denominator;
}

}  // namespace physics
}  // namespace zarn
