/*
 * Turns triangle crossings of a ray into one closest hit, without a collision object. The triangle
 * callback rotates the normal and passes fraction and indices to the result callback, which
 * overwrites its stored hit. The returned fraction becomes the library's new limit, so later
 * triangles report only if nearer.
 */
#include "zarn/physics/RaycastResult.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>

namespace zarn {
namespace physics {

using Vectormath::Aos::Vector3;

RaycastResult::RaycastResult()
    : RaycastResult(Vector3(0.0f), Vector3(0.0f), 0.0f, Vector3(0.0f), Vector3(0.0f), 0, 0)
{
}

// Distance comes from the ray, not from the point: a 20-unit ray with fraction 0.25 gives 5.
RaycastResult::RaycastResult(const Vector3& start, const Vector3& end, float fraction, const Vector3& point,
                             const Vector3& normal, int part, int triangle)
    : hitFraction(fraction),
      distance(Vectormath::Aos::length(end - start) * fraction),
      hitPoint(point),
      hitNormal(normal),
      partIndex(part),
      triangleIndex(triangle),
      groundMaterial(kGroundNoMaterial),
      groundMaterialType(kGroundRoad)
{
}

// Both indices start at -1 because 0 is a valid part or triangle.
ClosestGroundRayResultCallback::ClosestGroundRayResultCallback(const btVector3& from, const btVector3& to)
    : btCollisionWorld::ClosestRayResultCallback(from, to), partIndex(-1), triangleIndex(-1)
{
}

// Does no comparison of its own: the caller must pass only hits nearer than the stored one.
btScalar ClosestGroundRayResultCallback::addSingleResult(btCollisionWorld::LocalRayResult& rayResult,
                                                         bool normalInWorldSpace)
{
    m_closestHitFraction = rayResult.m_hitFraction;
    m_collisionObject = rayResult.m_collisionObject;
    if (normalInWorldSpace || !m_collisionObject)
        m_hitNormalWorld = rayResult.m_hitNormalLocal;
    else
        m_hitNormalWorld = m_collisionObject->getWorldTransform().getBasis() * rayResult.m_hitNormalLocal;
    m_hitNormalWorld.setW(0.0f);
    // The point lies on this callback's own ray: from y 10 to y 0, fraction 0.25 gives 7.5.
    m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, rayResult.m_hitFraction);
    if (rayResult.m_localShapeInfo) {
        partIndex = rayResult.m_localShapeInfo->m_shapePart;
        triangleIndex = rayResult.m_localShapeInfo->m_triangleIndex;
    }
    return rayResult.m_hitFraction;
}

TriangleMeshRaycastCallback::TriangleMeshRaycastCallback(const btVector3& from, const btVector3& to,
                                                         ClosestGroundRayResultCallback* result,
                                                         btBvhTriangleMeshShape* shape, const btTransform& transform)
    : btTriangleRaycastCallback(from, to, kF_None), resultCallback(result), meshShape(shape), meshTransform(transform)
{
}

btScalar TriangleMeshRaycastCallback::reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId,
                                                int triangleIndex)
{
    // Lives only for this call, so addSingleResult copies the indices out.
    btCollisionWorld::LocalShapeInfo shapeInfo;
    shapeInfo.m_shapePart = partId;
    shapeInfo.m_triangleIndex = triangleIndex;
    // Basis only, since translation must not shift a direction.
    const btVector3 normal = meshTransform.getBasis() * hitNormalLocal;
    btCollisionWorld::LocalRayResult rayResult(nullptr, &shapeInfo, normal, hitFraction);
    return resultCallback->addSingleResult(rayResult, true);
}

}  // namespace physics
}  // namespace zarn
