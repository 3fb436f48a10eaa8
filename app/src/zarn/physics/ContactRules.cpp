#include "zarn/physics/ContactRules.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cstring>
#include <limits>

#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace physics {

namespace {

DriverOverdriveQuery g_DriverOverdriveQuery;

constexpr int kFactorMarks = kContactFactorsFirstSide | kContactFactorsSecondSide;

// Scales a body for the conversion of one group of points and puts it back
// from a saved image of the body afterwards: dividing back would turn a
// factor of 0 into NaN and an angular factor of 0 into 1, and the library
// offers no setter that restores its inverse mass and weight exactly. The
// conversion between only reads the body (its solver body exists already).
class ScaledBody {
public:
    ScaledBody(btRigidBody* body, btSolverBody& solverBody, const float factors[3])
        : m_Body(body && !body->isStaticOrKinematicObject() ? body : nullptr),
          m_SolverBody(solverBody),
          m_SolverVelocity(solverBody.m_linearVelocity)
    {
        solverBody.m_linearVelocity *= factors[0];
        if (!m_Body)
            return;
        std::memcpy(m_Image, static_cast<const void*>(m_Body), sizeof(btRigidBody));
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() * factors[0]);
        m_Body->setAngularFactor(m_Body->getAngularFactor() * factors[1]);
        if (factors[2] != 1.0f) {
            m_Body->setMassProps(m_Body->getMass() * factors[2], m_Body->getLocalInertia());
            m_Body->updateInertiaTensor();
        }
    }

    ~ScaledBody()
    {
        m_SolverBody.m_linearVelocity = m_SolverVelocity;
        if (m_Body)
            std::memcpy(static_cast<void*>(m_Body), m_Image, sizeof(btRigidBody));
    }

    ScaledBody(const ScaledBody&) = delete;
    ScaledBody& operator=(const ScaledBody&) = delete;

private:
    btRigidBody* m_Body;
    btSolverBody& m_SolverBody;
    btVector3 m_SolverVelocity;
    alignas(btRigidBody) unsigned char m_Image[sizeof(btRigidBody)];
};

}  // namespace

void SetDriverOverdriveQuery(const DriverOverdriveQuery& query)
{
    g_DriverOverdriveQuery = query;
}

DriverOverdrive GetDriverOverdrive(const RigidBodyComponent* body)
{
    return g_DriverOverdriveQuery ? g_DriverOverdriveQuery(body) : DriverOverdrive::kNoDriver;
}

ContactTuning& GetContactTuning()
{
    static ContactTuning tuning;
    return tuning;
}

btVector3 GetTriangleNormal(const btCollisionObjectWrapper& object)
{
    const btTriangleShape* triangle = static_cast<const btTriangleShape*>(object.getCollisionShape());
    const btVector3& p = triangle->m_vertices1[0];
    const btVector3& q = triangle->m_vertices1[1];
    const btVector3& r = triangle->m_vertices1[2];
    btVector3 normal = object.getWorldTransform().getBasis() * (r - p).cross(q - p).normalized();
    normal.setW(0.0f);
    return normal;
}

void GetContactFactors(int side, float first[3], float second[3])
{
    const float* values = debug::Tweaks::GetInstance()->m_CollisionsOverdriveContact.m_Values;
    const bool mirrored = side == kContactFactorsSecondSide;
    for (int k = 0; k < 3; ++k) {
        first[k] = values[2 * k + (mirrored ? 1 : 0)];
        second[k] = values[2 * k + (mirrored ? 0 : 1)];
    }
}

void ContactSolver::convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info)
{
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = manifolds[i];
        int marks = 0;
        for (int j = 0; j < manifold->getNumContacts(); ++j)
            marks |= manifold->getContactPoint(j).m_contactPointFlags;
        if (marks & (kContactAtBodyCentre | kFactorMarks))
            InternalConvertMarked(*manifold, info);
        else
            convertContact(manifold, info);
    }
}

// One library conversion per group of points (unmarked, first side's
// factors, second side's factors); the points outside the group are hidden
// behind an infinite distance for that pass, and every change to the
// manifold is put back from saved values.
void ContactSolver::InternalConvertMarked(btPersistentManifold& manifold, const btContactSolverInfo& info)
{
    const int count = manifold.getNumContacts();
    const btScalar threshold = manifold.getContactProcessingThreshold();
    btScalar distances[MANIFOLD_CACHE_SIZE];
    btVector3 onA[MANIFOLD_CACHE_SIZE];
    btVector3 onB[MANIFOLD_CACHE_SIZE];
    const btVector3& originA = manifold.getBody0()->getWorldTransform().getOrigin();
    const btVector3& originB = manifold.getBody1()->getWorldTransform().getOrigin();
    for (int j = 0; j < count; ++j) {
        btManifoldPoint& point = manifold.getContactPoint(j);
        distances[j] = point.m_distance1;
        onA[j] = point.m_positionWorldOnA;
        onB[j] = point.m_positionWorldOnB;
        if (point.m_contactPointFlags & kContactAtBodyCentre) {
            // No lever arm on the car, so the wall turns it not at all.
            point.m_positionWorldOnA = originA;
            point.m_positionWorldOnB = originB + originA;
        }
    }
    // Marked points are solved at any distance.
    manifold.setContactProcessingThreshold(std::numeric_limits<btScalar>::max());
    for (int side : {0, kContactFactorsFirstSide, kContactFactorsSecondSide}) {
        bool any = false;
        for (int j = 0; j < count; ++j) {
            btManifoldPoint& point = manifold.getContactPoint(j);
            const bool inGroup = (point.m_contactPointFlags & kFactorMarks) == side;
            const bool inReach = (point.m_contactPointFlags & kContactAtBodyCentre) || distances[j] <= threshold;
            point.m_distance1 = inGroup && inReach ? distances[j] : std::numeric_limits<btScalar>::infinity();
            any = any || (inGroup && inReach);
        }
        if (!any)
            continue;
        if (side == 0)
            convertContact(&manifold, info);
        else
            InternalConvertScaled(manifold, info, side);
    }
    manifold.setContactProcessingThreshold(threshold);
    for (int j = 0; j < count; ++j) {
        btManifoldPoint& point = manifold.getContactPoint(j);
        point.m_distance1 = distances[j];
        point.m_positionWorldOnA = onA[j];
        point.m_positionWorldOnB = onB[j];
    }
}

void ContactSolver::InternalConvertScaled(btPersistentManifold& manifold, const btContactSolverInfo& info, int side)
{
    float first[3];
    float second[3];
    GetContactFactors(side, first, second);
    if (first[0] == 1.0f && second[0] == 1.0f) {
        convertContact(&manifold, info);
        return;
    }
    btCollisionObject* objectA = const_cast<btCollisionObject*>(manifold.getBody0());
    btCollisionObject* objectB = const_cast<btCollisionObject*>(manifold.getBody1());
    // Both ids before any pointer: making the second may grow the pool.
    const int idA = getOrInitSolverBody(*objectA, info.m_timeStep);
    const int idB = getOrInitSolverBody(*objectB, info.m_timeStep);
    ScaledBody a(btRigidBody::upcast(objectA), m_tmpSolverBodyPool[idA], first);
    ScaledBody b(btRigidBody::upcast(objectB), m_tmpSolverBodyPool[idB], second);
    convertContact(&manifold, info);
}

}  // namespace physics
}  // namespace zarn
