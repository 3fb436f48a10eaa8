#pragma once
// The closest hit of a ray test against a triangle mesh, and the library
// callbacks that find it without the physics world.

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "vectormath/Vectormath.h"
#include "zarn/physics/GroundMaterial.h"

class btBvhTriangleMeshShape;

namespace zarn {
namespace physics {

struct RaycastResult {
    // No hit yet: everything 0, no material.
    RaycastResult();
    RaycastResult(const Vectormath::Aos::Vector3& start, const Vectormath::Aos::Vector3& end, float fraction,
                  const Vectormath::Aos::Vector3& point, const Vectormath::Aos::Vector3& normal, int part,
                  int triangle);

    float hitFraction;
    float distance;
    Vectormath::Aos::Vector3 hitPoint;
    Vectormath::Aos::Vector3 hitNormal;
    int partIndex;
    int triangleIndex;
    GroundMaterial groundMaterial;
    // Set by the ground collider after every hit; road until then.
    GroundMaterialType groundMaterialType;
};

// Keeps the closest hit with the part and triangle it lies on.
class ClosestGroundRayResultCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    ClosestGroundRayResultCallback(const btVector3& from, const btVector3& to);
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& rayResult, bool normalInWorldSpace) override;

    int partIndex;
    int triangleIndex;
};

// Hands every triangle the ray crosses to the result callback, normals
// turned into world orientation by meshTransform.
class TriangleMeshRaycastCallback : public btTriangleRaycastCallback {
public:
    TriangleMeshRaycastCallback(const btVector3& from, const btVector3& to, ClosestGroundRayResultCallback* result,
                                btBvhTriangleMeshShape* shape, const btTransform& transform);
    btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId, int triangleIndex) override;

    ClosestGroundRayResultCallback* resultCallback;
    btBvhTriangleMeshShape* meshShape;
    btTransform meshTransform;
};

}  // namespace physics
}  // namespace zarn
