// The world's registry of rigid-body components, the hooks that reach the
// bodies, and the debug drawing of their swept-test boxes.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "qx/Color.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/debug/LineGraphics.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace physics {

namespace {

qx::log::LogBuffer g_BodiesWarn("Physics/PhysicsWorld/bodies/warn", &qx::log::warn, true, false);

// The first caller of the shared debug batch sets its size; a batch of 16
// vertices would hold only seven of one box's twelve edges. Room for the
// boxes of a full race (24 vertices a body).
constexpr int kLineGraphicsCapacity = 4096;

}  // namespace

void PhysicsWorld::AddRigidBody(const RigidBodyPtr& body)
{
    QX_FAIL_COND(!body || !body->GetBody(), g_BodiesWarn, "no body");
    size_t index = 0;
    // A second registration would put the library body into the library
    // world twice; the one registration stands.
    QX_FAIL_COND(InternalFindRigidBody(body, index), g_BodiesWarn, "already registered at " << index);

    // Added as non-kinematic so that the library gives a body with mass the
    // world's gravity and puts it on its list of non-static bodies, the
    // list the transform integrator walks.
    const bool kinematic = body->IsKinematic();
    body->DisableKinematic();
    m_DynamicsWorld->addRigidBody(body->GetBody());
    m_RigidBodies.push_back(body);
    if (kinematic)
        body->EnableKinematic();
    body->OnAddedToPhysicsWorld(*this);
}

void PhysicsWorld::RemoveRigidBody(const RigidBodyPtr& body)
{
    QX_FAIL_COND(!body, g_BodiesWarn, "no body");
    size_t index = 0;
    const bool registered = InternalFindRigidBody(body, index);
    if (btRigidBody* libraryBody = body->GetBody()) {
        m_CollisionEventDispatcher.Forget(libraryBody);
        m_DynamicsWorld->removeRigidBody(libraryBody);
    }
    body->OnRemovedFromPhysicsWorld();
    if (registered)
        m_RigidBodies.erase(m_RigidBodies.begin() + static_cast<std::ptrdiff_t>(index));
}

void PhysicsWorld::RemoveRigidBodies()
{
    while (!m_RigidBodies.empty()) {
        // A copy: the removal erases the entry the reference would name.
        const RigidBodyPtr first = m_RigidBodies.front();
        RemoveRigidBody(first);
    }
}

void PhysicsWorld::OnActorAddedToScene(qx::componentsold::Actor& actor)
{
    orvostl::vector<RigidBodyPtr> found;
    for (const qx::componentsold::owner_component_ptr& entry : actor.GetComponents()) {
        const RigidBodyPtr body = entry.Handle<RigidBodyComponent>();
        if (body)
            found.push_back(body);
    }
    for (const qx::componentsold::Actor::ActorPtr& child : actor.GetChildren())
        actor.GetComponentsInChildren<RigidBodyComponent>(child, found);
    for (const RigidBodyPtr& body : found)
        AddRigidBody(body);
}

bool PhysicsWorld::InternalFindRigidBody(const RigidBodyPtr& body, size_t& index) const
{
    // By component: a body has one library body whatever handle names it
    // (the component's own destructor holds no share of its actor).
    for (size_t i = 0; i < m_RigidBodies.size(); ++i) {
        if (m_RigidBodies[i].get() == body.get()) {
            index = i;
            return true;
        }
    }
    return false;
}

void PhysicsWorld::AddCollisionObject(btCollisionObject* object)
{
    QX_FAIL_COND(!object, g_BodiesWarn, "no object");
    QX_FAIL_COND(object->getBroadphaseHandle() != nullptr, g_BodiesWarn, "already in a world");
    btRigidBody* body = btRigidBody::upcast(object);
    if (body)
        m_DynamicsWorld->addRigidBody(body);
    else
        m_DynamicsWorld->addCollisionObject(object);
}

void PhysicsWorld::RemoveCollisionObject(btCollisionObject* object)
{
    QX_FAIL_COND(!object, g_BodiesWarn, "no object");
    m_CollisionEventDispatcher.Forget(object);
    btRigidBody* body = btRigidBody::upcast(object);
    if (body)
        m_DynamicsWorld->removeRigidBody(body);
    else
        m_DynamicsWorld->removeCollisionObject(object);
}

void PhysicsWorld::RefreshCollisionFilter(btCollisionObject& object)
{
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!proxy)
        return;
    // The pair cache holds on to pairs the old filter allowed; a pair is
    // only tested against the filter when it is made. Dropping the object's
    // pairs ends its contacts now, and marking it lets the broadphase find,
    // on the next step, the pairs the new filter allows.
    m_Broadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, m_Dispatcher);
    m_DynamicsWorld->refreshBroadphaseProxy(&object);
    SetForceUpdateMark(object);
}

void PhysicsWorld::StartPhysicsStepCallback(btDynamicsWorld* world, float /*timeStep*/)
{
    if (!world || !world->getWorldUserInfo())
        return;
    // The count is re-read: a body's start-of-step work may not add or
    // remove bodies, but the walk stays in bounds if it does.
    for (int i = 0; i < world->getNumCollisionObjects(); ++i) {
        btCollisionObject* object = world->getCollisionObjectArray()[i];
        if (object->getInternalType() != btCollisionObject::CO_RIGID_BODY || !object->getUserPointer())
            continue;
        static_cast<RigidBodyComponent*>(object->getUserPointer())->OnStartPhysicsStep();
    }
}

void PhysicsWorld::RenderCCDOBBs() const
{
    using Vectormath::Aos::Point3;
    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;
    static const int kEdges[12][2] = {{0, 1}, {0, 4}, {4, 5}, {1, 2}, {1, 5}, {5, 6},
                                      {2, 3}, {2, 6}, {6, 7}, {3, 0}, {3, 7}, {7, 4}};
    qx::debug::LineGraphics* lines = qx::debug::LineGraphics::GetLineGraphics(kLineGraphicsCapacity);
    if (!lines)
        return;
    for (const RigidBodyPtr& body : m_RigidBodies) {
        const boost::shared_ptr<qx::componentsold::Actor> actor = body->GetActor();
        qx::componentsold::transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
        if (!transform)
            continue;
        const Vector3& lo = body->GetCCDMin();
        const Vector3& hi = body->GetCCDMax();
        const Vector3 local[8] = {
            Vector3(lo.getX(), lo.getY(), lo.getZ()), Vector3(lo.getX(), hi.getY(), lo.getZ()),
            Vector3(hi.getX(), hi.getY(), lo.getZ()), Vector3(hi.getX(), lo.getY(), lo.getZ()),
            Vector3(lo.getX(), lo.getY(), hi.getZ()), Vector3(lo.getX(), hi.getY(), hi.getZ()),
            Vector3(hi.getX(), hi.getY(), hi.getZ()), Vector3(hi.getX(), lo.getY(), hi.getZ()),
        };
        const Vectormath::Aos::Matrix4 world = transform->GetWorldTransform();
        Vector3 corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = (world * Point3(local[i])).getXYZ();
        for (const int* edge : kEdges)
            lines->DrawLine(corners[edge[0]], corners[edge[1]], qx::Color::GREEN);
    }
}

}  // namespace physics
}  // namespace zarn
