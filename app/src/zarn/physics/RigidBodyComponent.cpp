/*
 * Ties one Bullet rigid body to an actor. Registration with a physics world is the central step:
 * it gathers the colliders, builds the compound shape and the swept-test box from them, places the
 * body at the actor's pose and copies the collision filter to the broadphase proxy. Until that
 * proxy exists, group and mask live in fields alone. From then on poses flow through the motion
 * state, which reads the body itself, so a change of pose has to reach the body before the motion
 * state is told. Velocity and pose setters check for finite values before they touch the body.
 */
#include "zarn/physics/RigidBodyComponent.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cfloat>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Object.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "zarn/physics/BoxColliderComponent.h"
#include "zarn/physics/BulletConversions.h"
#include "zarn/physics/ColliderComponent.h"
#include "zarn/physics/DynamicsWorld.h"
#include "zarn/physics/PhysicsWorld.h"

namespace zarn {
namespace physics {

namespace {

qx::log::LogBuffer g_Warn("Physics/RigidBodyComponent/warn", &qx::log::warn, true, false);

// Construction settings of every body; friction 1 where the library's
// default is 0.5, and the library's own continuous collision off (the
// swept-box integrator does that work).
constexpr float kInitialMass = 1.0f;
constexpr float kFriction = 1.0f;
// Bullet lets a body fall asleep after its linear and angular speeds have both stayed under these
// two limits for a while.
constexpr float kLinearSleepingThreshold = 0.8f;
constexpr float kAngularSleepingThreshold = 1.0f;
// This value and the three after it take effect only with additional damping switched on; the
// constructor passes them on with it off.
constexpr float kAdditionalDampingFactor = 0.005f;
constexpr float kAdditionalLinearDampingThresholdSqr = 0.01f;
constexpr float kAdditionalAngularDampingThresholdSqr = 0.01f;
constexpr float kAdditionalAngularDampingFactor = 0.01f;
// The swept-test box stays this far inside the box colliders on every side.
constexpr float kCCDInset = 0.05f;

using qx::componentsold::Actor;
using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::component_ptr;
using qx::componentsold::transforms::TransformComponent;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// Works on each axis separately, so the result may be neither input: (1, 5, 2) and (3, 4, 2) give
// (1, 4, 2). Together with MaxPerElement it grows the bounds in CalculateCCDBoundingBox.
Vector3 MinPerElement(const Vector3& a, const Vector3& b)
{
    return Vector3(std::min(a.getX(), b.getX()), std::min(a.getY(), b.getY()), std::min(a.getZ(), b.getZ()));
}

Vector3 MaxPerElement(const Vector3& a, const Vector3& b)
{
    return Vector3(std::max(a.getX(), b.getX()), std::max(a.getY(), b.getY()), std::max(a.getZ(), b.getZ()));
}

}  // namespace

// ---------------------------------------------------------------------------
// Motion state

RigidBodyComponent::MotionState::MotionState(RigidBodyComponent* owner)
    : m_Owner(owner), m_WorldTransform(btTransform::getIdentity())
{
}

RigidBodyComponent::MotionState::~MotionState() {}

// Bullet asks for this pose while it constructs the body, and again in each step for a kinematic
// body. A stale value here would therefore pull a kinematic body back to its old place.
void RigidBodyComponent::MotionState::getWorldTransform(btTransform& worldTrans) const
{
    worldTrans = m_WorldTransform;
}

void RigidBodyComponent::MotionState::setWorldTransform(const btTransform&)
{
    // During a step Bullet may pass an interpolated pose, so the pose is read from the body
    // instead. Code in this class that calls this method must have moved the body already, or the
    // old pose is written again.
    m_WorldTransform = m_Owner->m_Body->getWorldTransform();
    Actor* actor = m_Owner->GetActorPointer();
    // The pose is stored above even when there is no actor or transform to receive it, so
    // getWorldTransform stays current either way.
    TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    if (!transform)
        return;
    const btQuaternion q = m_WorldTransform.getRotation();
    // Position and rotation are written and nothing else; the actor's scale is not touched.
    transform->SetLocalPosition(FromBullet(m_WorldTransform.getOrigin()));
    transform->SetLocalRotation(Quat(q.x(), q.y(), q.z(), q.w()));
}

// ---------------------------------------------------------------------------
// Life cycle

RigidBodyComponent::RigidBodyComponent()
    : m_PhysicsWorld(nullptr),
      m_CompoundShape(new btCompoundShape(true)),
      m_MotionState(new MotionState(this)),
      m_Body(nullptr),
      m_Mass(kInitialMass),
      m_CollisionMask(-1),
      m_CollisionGroup(-1),
      m_StepStartTransform(Matrix4::identity())
{
    // The compound shape and the motion state are made in the initializer list because the body
    // needs both here. The inertia is zero while there is no child shape; AddCollider computes it
    // afresh for each collider it attaches.
    btRigidBody::btRigidBodyConstructionInfo info(kInitialMass, m_MotionState, m_CompoundShape,
                                                  btVector3(0.0f, 0.0f, 0.0f));
    // With a motion state present, Bullet takes the first pose from it, which is the identity too.
    info.m_startWorldTransform = btTransform::getIdentity();
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    info.m_friction = kFriction;
    info.m_restitution = 0.0f;
    info.m_linearSleepingThreshold = kLinearSleepingThreshold;
    info.m_angularSleepingThreshold = kAngularSleepingThreshold;
    info.m_additionalDamping = false;
    info.m_additionalDampingFactor = kAdditionalDampingFactor;
    info.m_additionalLinearDampingThresholdSqr = kAdditionalLinearDampingThresholdSqr;
    info.m_additionalAngularDampingThresholdSqr = kAdditionalAngularDampingThresholdSqr;
    info.m_additionalAngularDampingFactor = kAdditionalAngularDampingFactor;
    m_Body = new btRigidBody(info);
    m_Body->setDamping(0.0f, 0.0f);
    m_Body->setCcdSweptSphereRadius(0.0f);
    // Bullet skips its own swept-sphere test while the motion threshold is zero.
    m_Body->setCcdMotionThreshold(0.0f);
    // Leads from the library body back to this component.
    m_Body->setUserPointer(this);
    // Bullet reports an added contact to the global contact callback when at least one of the two
    // objects carries this flag.
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

RigidBodyComponent::~RigidBodyComponent()
{
    // A body still in its world leaves it first: the world would otherwise
    // keep the freed body in its registry, and the library its contact pairs.
    if (m_PhysicsWorld)
        m_PhysicsWorld->RemoveRigidBody(m_WorldEntry ? m_WorldEntry : BodyHandle(this));
    // Bodies that still list this one as a partner must not keep the pointer.
    for (const auto& partner : m_CollisionPartners) {
        // An entry for this body itself is skipped: erasing it would change the table the loop is
        // walking.
        if (partner.first && partner.first != this)
            partner.first->m_CollisionPartners.erase(this);
    }
    // The colliders are told while the body and the compound shape still exist.
    for (const component_ptr<ColliderComponent>& collider : m_Colliders) {
        if (collider)
            collider->OnRemovedFromRigidBody();
    }
    // The body goes first because it holds plain pointers to the motion state and the shape and
    // owns neither. Deleting the compound shape leaves its child shapes alone.
    delete m_Body;
    delete m_MotionState;
    delete m_CompoundShape;
}

const ComponentType* RigidBodyComponent::Type()
{
    return qx::componentsold::DefineComponentType<RigidBodyComponent>(L"RigidBodyComponent", Component::Type(),
                                                                      &Create, &Deserialize);
}

const ComponentType* RigidBodyComponent::GetType() const
{
    return Type();
}

component_ptr<Component> RigidBodyComponent::Create()
{
    return component_ptr<Component>(new RigidBodyComponent());
}

void RigidBodyComponent::Deserialize(const component_ptr<Component>& component,
                                     const qx::serialization::Object& record,
                                     qx::componentsold::SceneDeserializer& deserializer)
{
    component_ptr<RigidBodyComponent> body = qx::componentsold::component_ptr_cast<RigidBodyComponent>(component);
    if (body)
        body->LoadData(deserializer, record);
}

void RigidBodyComponent::AddRequiredComponents(Actor* actor)
{
    Component::AddRequiredComponents(actor);
    if (!actor)
        return;
    if (!actor->GetTransformComponent())
        actor->AddComponent(TransformComponent::Create());
    // An events component the actor already has is reused. When one has to be added, it is looked
    // up again afterwards, so the handle kept is the one the actor gives out.
    m_EventsComponent = qx::componentsold::component_ptr_cast<general::components::EventsComponent>(
        actor->GetComponent(general::components::EventsComponent::Type()));
    if (!m_EventsComponent) {
        actor->AddComponent(component_ptr<Component>(new general::components::EventsComponent()));
        m_EventsComponent = qx::componentsold::component_ptr_cast<general::components::EventsComponent>(
            actor->GetComponent(general::components::EventsComponent::Type()));
    }
}

void RigidBodyComponent::OnActorAddedToScene(qx::componentsold::Scene* scene)
{
    Component::OnActorAddedToScene(scene);
    if (Actor* actor = GetActorPointer()) {
        // The motion state writes world poses through the local setters. Under an unrotated parent
        // at x = 4, a body at x = 10 would otherwise put its actor at x = 14.
        if (TransformComponent* transform = actor->GetTransformComponent())
            transform->SetWorldSpace(true, true);
    }
}

void RigidBodyComponent::OnActorReset()
{
    Actor* actor = GetActorPointer();
    TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    if (!transform)
        return;
    if (!transform->IsWorldSpace())
        transform->SetWorldSpace(true, true);
    // Kept as a copy, because SetTransform writes to the same transform through the motion state.
    const Matrix4 world = transform->GetWorldTransform();
    SetTransform(world);
    SetAngularVelocity(Vector3(0.0f));
    SetLinearVelocity(Vector3(0.0f));
    // The start-of-step pose jumps along with the body, so a sweep that begins there does not
    // cross the distance of the reset.
    m_StepStartTransform = world;
}

void RigidBodyComponent::OnActorEnabled()
{
    // Sends the remembered group through the normal setter. The setter stops early for a disabled
    // actor, so the actor must already report itself enabled when this runs.
    SetCollisionGroup(m_CollisionGroup);
    // Forced, because setActivationState does not take a body out of DISABLE_SIMULATION.
    m_Body->forceActivationState(ACTIVE_TAG);
}

void RigidBodyComponent::OnActorDisabled()
{
    if (btBroadphaseProxy* proxy = m_Body->getBroadphaseHandle()) {
        // Written to the proxy directly, leaving m_CollisionGroup as it was, so that
        // OnActorEnabled has the group to restore.
        proxy->m_collisionFilterGroup = CollisionGroup::None;
        InternalFilterChanged();
    }
    // Bullet ignores this call while the body is in DISABLE_DEACTIVATION, which is why a body kept
    // awake stays so.
    m_Body->setActivationState(DISABLE_SIMULATION);
}

void RigidBodyComponent::OnActorDestroyed()
{
    // RemoveCollider erases the entry it is given, so the front is a different collider on each
    // turn and the loop ends with the list empty.
    while (!m_Colliders.empty())
        RemoveCollider(m_Colliders.front());
}

void RigidBodyComponent::LoadData(qx::componentsold::ISceneLookup&, const qx::serialization::Object& record)
{
    // A record without a mass gives a static body, in place of the mass of 1 set by the
    // constructor.
    float mass = record.Get<float>(L"Mass", 0.0f);
    if (!qx::IsFinite(mass) || mass < 0.0f) {
        QX_LOG(g_Warn) << "LoadData: refused, mass " << mass << " of " << GetDebugID() << "; the body is static\n";
        mass = 0.0f;
    }
    SetMass(mass);
    // The low 16 bits are kept: 65535 becomes -1, which has all bits set, and 65536 becomes 0.
    SetCollisionGroup(static_cast<int16_t>(record.Get<int>(L"CollisionGroup", 0)));
}

// ---------------------------------------------------------------------------
// Registration and colliders

void RigidBodyComponent::OnAddedToPhysicsWorld(PhysicsWorld& world)
{
    Actor* actor = GetActorPointer();
    if (actor) {
        // Colliders are collected first and attached afterwards, so the callbacks made by
        // AddCollider do not run while the actor's lists are being walked.
        orvostl::vector<component_ptr<ColliderComponent>> found;
        for (const qx::componentsold::owner_component_ptr& entry : actor->GetComponents()) {
            const component_ptr<ColliderComponent> collider = entry.Handle<ColliderComponent>();
            if (collider)
                found.push_back(collider);
            // The destructor passes this handle to RemoveRigidBody; a handle made from the bare
            // pointer is its fallback.
            if (entry.component.get() == this)
                m_WorldEntry = entry.Handle<RigidBodyComponent>();
        }
        for (const Actor::ActorPtr& child : actor->GetChildren())
            actor->GetComponentsInChildren<ColliderComponent>(child, found);
        // AddCollider skips colliders already attached, so registering a second time does not
        // double the child shapes.
        for (const component_ptr<ColliderComponent>& collider : found)
            AddCollider(collider);
    }
    // Has to follow the attaching, since the box is computed from m_Colliders.
    CalculateCCDBoundingBox();
    TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    // Without a transform on the actor the body stays where it is.
    const Matrix4 placed = transform ? transform->GetWorldTransform() : GetWorldTransform();
    SetTransform(placed);
    m_StepStartTransform = placed;
    // Brings over a group and mask set before there was a proxy. A disabled actor gets group None
    // here, and its real group later from OnActorEnabled.
    if (btBroadphaseProxy* proxy = m_Body->getBroadphaseHandle()) {
        proxy->m_collisionFilterMask = m_CollisionMask;
        proxy->m_collisionFilterGroup = InternalIsActorEnabled() ? int(m_CollisionGroup) : int(CollisionGroup::None);
    }
    // Set last: while it is null, InternalFilterChanged does nothing, so the set-up above asks the
    // world for no pair refresh.
    m_PhysicsWorld = &world;
}

// On false, the output matrix is left unwritten and must not be read.
bool RigidBodyComponent::InternalColliderTransform(const ColliderComponent& collider, Matrix4& out) const
{
    const Actor* bodyActor = GetActorPointer();
    const Actor* colliderActor = collider.GetActorPointer();
    TransformComponent* bodyTransform = bodyActor ? bodyActor->GetTransformComponent() : nullptr;
    TransformComponent* colliderTransform = colliderActor ? colliderActor->GetTransformComponent() : nullptr;
    if (!bodyTransform || !colliderTransform)
        return false;
    out = bodyTransform->CalculateRelativeTransformTo(colliderTransform->GetWorldTransform());
    return true;
}

void RigidBodyComponent::AddCollider(const component_ptr<ColliderComponent>& collider)
{
    if (!collider || !collider->GetActorPointer())
        return;
    // A second entry for the same collider would add its shape twice and count it twice in the
    // bounds that give the inertia.
    if (std::find(m_Colliders.begin(), m_Colliders.end(), collider) != m_Colliders.end())
        return;
    btCollisionShape* shape = collider->GetCollisionShape();
    // A collider without a shape (refused or missing data) has nothing to
    // add; attached, it would be a child the compound shape cannot hold.
    QX_FAIL_COND(!shape, g_Warn, collider->GetDebugID() << " has no shape; not attached to " << GetDebugID());
    // The checks all come before the first change, so a refused collider leaves the compound
    // shape, the mass properties and both lists as they were.
    Matrix4 relative;
    QX_FAIL_COND(!InternalColliderTransform(*collider, relative), g_Warn,
                 collider->GetDebugID() << " or its body has no transform");
    QX_FAIL_COND(!IsFiniteMatrix(relative), g_Warn, collider->GetDebugID() << " is placed at a transform not finite");

    // The compound carries the user pointer of the first attached shape that has one.
    // RemoveCollider passes the role on when that shape leaves.
    if (!m_CompoundShape->getUserPointer() && shape->getUserPointer())
        m_CompoundShape->setUserPointer(shape->getUserPointer());
    // The relative pose is taken once, here; this component does not follow a collider actor that
    // moves against the body later.
    m_CompoundShape->addChildShape(ToBullet(relative), shape);
    // Needs the new child in place, because the inertia comes from the bounds of the whole
    // compound.
    InternalUpdateMassProperties();
    // The two lists run in parallel: entry i of one belongs to entry i of the other, so they must
    // grow and shrink together.
    m_Colliders.push_back(collider);
    m_ColliderShapes.push_back(shape);
    collider->OnAddedToRigidBody(*this);
    // The new child may have enlarged the body's bounding box.
    InternalSetForceUpdateMark();
}

void RigidBodyComponent::RemoveCollider(const component_ptr<ColliderComponent>& collider)
{
    const auto found = std::find(m_Colliders.begin(), m_Colliders.end(), collider);
    if (found == m_Colliders.end())
        return;
    const size_t index = static_cast<size_t>(found - m_Colliders.begin());
    btCollisionShape* shape = m_ColliderShapes[index];
    // Taken before the erase, because the argument may refer to the very entry that goes, as it
    // does when called from OnActorDestroyed, and would then name the next collider.
    ColliderComponent* detached = found->get();
    m_Colliders.erase(found);
    m_ColliderShapes.erase(m_ColliderShapes.begin() + static_cast<std::ptrdiff_t>(index));

    // The compound shape only refers to the collider's shape, which goes
    // with the collider: the child must go now.
    m_CompoundShape->removeChildShape(shape);
    // If the compound carried the removed shape's user pointer, the first remaining shape with one
    // takes over; with none left it stays null.
    if (m_CompoundShape->getUserPointer() == shape->getUserPointer()) {
        m_CompoundShape->setUserPointer(nullptr);
        for (btCollisionShape* remaining : m_ColliderShapes) {
            if (remaining->getUserPointer()) {
                m_CompoundShape->setUserPointer(remaining->getUserPointer());
                break;
            }
        }
    }
    // The smaller compound has other bounds and so another inertia. With the last child gone the
    // inertia becomes zero.
    InternalUpdateMassProperties();
    InternalSetForceUpdateMark();
    // Comes last, when the compound shape no longer refers to the collider's shape.
    detached->OnRemovedFromRigidBody();
}

void RigidBodyComponent::CalculateCCDBoundingBox()
{
    // Starts inside out, so the first box replaces both corners whatever its position.
    Vector3 lo(FLT_MAX);
    Vector3 hi(-FLT_MAX);
    bool any = false;
    for (const component_ptr<ColliderComponent>& collider : m_Colliders) {
        // The cast of an empty handle is null too, so it also ends the calculation and keeps the
        // previous box.
        const BoxColliderComponent* box = dynamic_cast<const BoxColliderComponent*>(collider.get());
        // Only boxes give a swept-test box; a body with any other collider
        // keeps the one it had.
        if (!box)
            return;
        // The corners are taken in the body actor's frame, so boxes on different child actors can
        // be merged directly.
        Matrix4 relative;
        Vector3 first;
        Vector3 second;
        if (!InternalColliderTransform(*box, relative) || !box->CalculateMinAndMaxPoints(relative, first, second))
            return;
        lo = MinPerElement(lo, first);
        hi = MaxPerElement(hi, second);
        any = true;
    }
    // Without any box there are no bounds to shrink; the box stays as it is.
    if (!any)
        return;
    // For an x range of -1 to 3, the inset gives -0.95 to 2.95, hence a centre of 1 and a half
    // extent of 1.95. Minimum and maximum are then rebuilt from those two, so the four stored
    // values agree.
    lo += Vector3(kCCDInset);
    hi -= Vector3(kCCDInset);
    m_CCDCentre = lo + (hi - lo) * 0.5f;
    m_CCDHalfExtents = hi - m_CCDCentre;
    m_CCDMin = m_CCDCentre - m_CCDHalfExtents;
    m_CCDMax = m_CCDCentre + m_CCDHalfExtents;
}

// ---------------------------------------------------------------------------
// Mass and motion

void RigidBodyComponent::SetMass(float mass)
{
    QX_FAIL_NOT_FINITE(g_Warn, mass);
    QX_FAIL_COND(mass < 0.0f, g_Warn, "mass " << mass);
    m_Mass = mass;
    InternalUpdateMassProperties();
}

void RigidBodyComponent::InternalUpdateMassProperties()
{
    // The library takes a compound by the box of its bounds; with no child
    // those bounds are inverted and the inertia would overflow.
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // Bullet treats the bounds as a solid box: for mass 12 and bounds of 2 by 1 by 4, x is 12 / 12
    // * (1 + 16) = 17, y is 20 and z is 5.
    if (m_CompoundShape->getNumChildShapes() > 0)
        m_CompoundShape->calculateLocalInertia(m_Mass, inertia);
    m_LocalInertia = FromBullet(inertia);
    // A mass of zero makes Bullet flag the body static with zero inverse mass; another mass clears
    // the flag again. A zero inertia component gives zero inverse inertia, so torque about that
    // axis does not turn the body.
    m_Body->setMassProps(m_Mass, inertia);
    // setMassProps changes the local inertia; the world-space tensor, which also depends on the
    // orientation, has to be recomputed from it.
    m_Body->updateInertiaTensor();
}

void RigidBodyComponent::SetDamping(float linear, float angular)
{
    QX_FAIL_NOT_FINITE(g_Warn, linear, angular);
    m_Body->setDamping(linear, angular);
}

Vector3 RigidBodyComponent::GetLinearVelocity() const
{
    return FromBullet(m_Body->getLinearVelocity());
}

Vector3 RigidBodyComponent::GetAngularVelocity() const
{
    return FromBullet(m_Body->getAngularVelocity());
}

void RigidBodyComponent::SetLinearVelocity(const Vector3& velocity)
{
    QX_FAIL_NOT_FINITE(g_Warn, velocity.getX(), velocity.getY(), velocity.getZ());
    InternalWake();
    m_Body->setLinearVelocity(ToBullet(velocity));
}

void RigidBodyComponent::SetAngularVelocity(const Vector3& velocity)
{
    QX_FAIL_NOT_FINITE(g_Warn, velocity.getX(), velocity.getY(), velocity.getZ());
    InternalWake();
    m_Body->setAngularVelocity(ToBullet(velocity));
}

Vector3 RigidBodyComponent::GetLocalPointVelocity(Vector3 offset) const
{
    // The spin adds angular velocity cross offset: velocity (10, 0, 0), spin (0, 2, 0) and offset
    // (0, 0, 3) give (10, 0, 0) + (6, 0, 0) = (16, 0, 0).
    return GetLinearVelocity() + cross(GetAngularVelocity(), offset);
}

Vector3 RigidBodyComponent::GetWorldPointVelocity(const Vector3& point) const
{
    // Subtracting the origin leaves the offset along the world axes, as GetLocalPointVelocity
    // expects it.
    return GetLocalPointVelocity(point - FromBullet(m_Body->getWorldTransform().getOrigin()));
}

void RigidBodyComponent::ApplyImpulse(const Vector3& impulse)
{
    QX_FAIL_NOT_FINITE(g_Warn, impulse.getX(), impulse.getY(), impulse.getZ());
    InternalWake();
    // The velocity changes by impulse times inverse mass: an impulse of 10 on a mass of 2 adds 5,
    // and on a static body nothing.
    m_Body->applyCentralImpulse(ToBullet(impulse));
}

// The world point becomes an offset from the body's origin, so an impulse whose line passes
// through the origin adds no spin.
void RigidBodyComponent::ApplyImpulse(const Vector3& impulse, const Vector3& worldPoint)
{
    QX_FAIL_NOT_FINITE(g_Warn, impulse.getX(), impulse.getY(), impulse.getZ(), worldPoint.getX(), worldPoint.getY(),
                       worldPoint.getZ());
    InternalWake();
    // The library skips a body without inverse mass itself.
    m_Body->applyImpulse(ToBullet(impulse), ToBullet(worldPoint) - m_Body->getWorldTransform().getOrigin());
}

void RigidBodyComponent::ApplyLocalImpulse(const Vector3& impulse, const Vector3& offset, bool wake)
{
    QX_FAIL_NOT_FINITE(g_Warn, impulse.getX(), impulse.getY(), impulse.getZ(), offset.getX(), offset.getY(),
                       offset.getZ());
    // With wake false the activation state is left as it is, so a sleeping body is not roused by
    // the call.
    if (wake)
        InternalWake();
    // The offset is passed on unrotated: it is measured from the body's origin along the world
    // axes.
    m_Body->applyImpulse(ToBullet(impulse), ToBullet(offset));
}

void RigidBodyComponent::ApplyTorque(const Vector3& torque)
{
    QX_FAIL_NOT_FINITE(g_Warn, torque.getX(), torque.getY(), torque.getZ());
    InternalWake();
    m_Body->applyTorqueImpulse(ToBullet(torque));
}

// ---------------------------------------------------------------------------
// Collision filter, flags and activation

bool RigidBodyComponent::InternalIsActorEnabled() const
{
    // A body without an actor counts as disabled, so its group is remembered but not sent to the
    // proxy.
    const Actor* actor = GetActorPointer();
    return actor && actor->IsEnabled();
}

void RigidBodyComponent::SetCollisionGroup(int16_t group)
{
    // Stored before the early return, so a group chosen while the actor is disabled takes effect
    // when OnActorEnabled runs.
    m_CollisionGroup = group;
    if (!InternalIsActorEnabled())
        return;
    if (btBroadphaseProxy* proxy = m_Body->getBroadphaseHandle()) {
        proxy->m_collisionFilterGroup = group;
        InternalSetForceUpdateMark();
        InternalFilterChanged();
    }
}

void RigidBodyComponent::SetCollisionMask(int16_t mask)
{
    // Needs no check for an enabled actor: in Bullet's default pair test a group of 0 matches no
    // mask, so a disabled body stays out of contacts whatever its mask is.
    m_CollisionMask = mask;
    if (btBroadphaseProxy* proxy = m_Body->getBroadphaseHandle()) {
        proxy->m_collisionFilterMask = mask;
        InternalSetForceUpdateMark();
        InternalFilterChanged();
    }
}

bool RigidBodyComponent::IsCollidingWith(const RigidBodyComponent& other) const
{
    // The table is keyed by non-const pointers; the cast serves the lookup and nothing is changed
    // through it.
    return m_CollisionPartners.count(const_cast<RigidBodyComponent*>(&other)) != 0;
}

void RigidBodyComponent::AddCollisionPartner(RigidBodyComponent* other)
{
    const CollisionPartners::iterator found = m_CollisionPartners.find(other);
    if (found != m_CollisionPartners.end()) {
        // A partner already listed keeps its entry and has its value set back to 1.
        found->second = 1;
        return;
    }
    if (m_SparePartnerNodes.empty()) {
        m_CollisionPartners.emplace(other, 1);
        return;
    }
    // A node taken out of the table may have its key changed, which is what allows it to be reused
    // for another partner.
    CollisionPartners::node_type node = std::move(m_SparePartnerNodes.back());
    m_SparePartnerNodes.pop_back();
    node.key() = other;
    node.mapped() = 1;
    // Cannot meet an equal key, because the search above found none.
    m_CollisionPartners.insert(std::move(node));
}

void RigidBodyComponent::RemoveCollisionPartner(RigidBodyComponent* other)
{
    // For a body that is not listed the extracted node is empty, and nothing is kept.
    CollisionPartners::node_type node = m_CollisionPartners.extract(other);
    if (!node.empty())
        m_SparePartnerNodes.push_back(std::move(node));
}

void RigidBodyComponent::EnableKinematic()
{
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
}

void RigidBodyComponent::DisableKinematic()
{
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
}

bool RigidBodyComponent::IsKinematic() const
{
    return m_Body->isKinematicObject();
}

void RigidBodyComponent::EnableDeactivation()
{
    // Forced, because setActivationState cannot lead out of DISABLE_DEACTIVATION. In the new state
    // the body is a candidate for sleep at once.
    m_Body->forceActivationState(WANTS_DEACTIVATION);
}

void RigidBodyComponent::DisableDeactivation()
{
    // Not forced, so a body whose simulation was switched off by OnActorDisabled stays off.
    m_Body->setActivationState(DISABLE_DEACTIVATION);
}

void RigidBodyComponent::EnableCustomMaterialCallback()
{
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

void RigidBodyComponent::SetCollisionCallback(const CollisionCallback& callback)
{
    m_CollisionCallback = callback;
    // RemoveCollisionCallback clears the flag, so setting a callback has to raise it again for
    // contacts to be reported.
    EnableCustomMaterialCallback();
}

void RigidBodyComponent::RemoveCollisionCallback()
{
    m_CollisionCallback.clear();
    // With the flag gone, this body no longer causes contact reports itself; a partner that
    // carries the flag still does.
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

void RigidBodyComponent::NotifyCollisionCallback(const BodyHandle& other)
{
    // Calling an empty boost::function throws, so a body without a callback returns here.
    if (!m_CollisionCallback)
        return;
    // A callback may remove itself (a traffic car that crashes does): the
    // copy keeps the bound object alive until the call returns, and later
    // contacts of the step find none.
    const CollisionCallback callback = m_CollisionCallback;
    callback(other);
}

void RigidBodyComponent::InternalWake()
{
    // Forced, so it replaces whatever activation state the body had, sleep and switched-off
    // simulation included.
    m_Body->forceActivationState(ACTIVE_TAG);
}

// ---------------------------------------------------------------------------
// Transforms

void RigidBodyComponent::SetTransform(const Matrix4& transform)
{
    QX_FAIL_COND(!IsFiniteMatrix(transform), g_Warn, "transform not finite for " << GetDebugID());
    const btTransform t = ToBullet(transform);
    m_Body->setCenterOfMassTransform(t);
    // Must follow the line above: the motion state ignores its argument and copies the pose the
    // body has now.
    m_MotionState->setWorldTransform(t);
    InternalSetForceUpdateMark();
}

void RigidBodyComponent::ProceedToTransform(const Matrix4& transform)
{
    QX_FAIL_COND(!IsFiniteMatrix(transform), g_Warn, "transform not finite for " << GetDebugID());
    const btTransform t = ToBullet(transform);
    // Sets the body's pose and refreshes its world inertia tensor; the velocities stay as they
    // are.
    m_Body->proceedToTransform(t);
    m_MotionState->setWorldTransform(t);
}

void RigidBodyComponent::SetPosition(const Vector3& position)
{
    QX_FAIL_NOT_FINITE(g_Warn, position.getX(), position.getY(), position.getZ());
    // The body's interpolation transform stays at the old place, and Bullet derives a kinematic
    // body's speed from the gap: moved by 1 unit before a step of 0.02 s, it reads 50 units per
    // second.
    m_Body->getWorldTransform().setOrigin(ToBullet(position));
    // Without this, the next step would fetch the old pose from the motion state and undo the move
    // of a kinematic body.
    m_MotionState->setWorldTransform(m_Body->getWorldTransform());
}

void RigidBodyComponent::SetRotation(const Quat& rotation)
{
    QX_FAIL_NOT_FINITE(g_Warn, rotation.getX(), rotation.getY(), rotation.getZ(), rotation.getW());
    // A zero quaternion has no rotation to give.
    QX_FAIL_COND(norm(rotation) == 0.0f, g_Warn, "zero quaternion for " << GetDebugID());
    // Bullet divides by the squared length, so the quaternion need not be a unit one: (0, 0, 0, 2)
    // gives the same rotation as (0, 0, 0, 1).
    m_Body->getWorldTransform().setRotation(
        btQuaternion(rotation.getX(), rotation.getY(), rotation.getZ(), rotation.getW()));
    m_MotionState->setWorldTransform(m_Body->getWorldTransform());
}

void RigidBodyComponent::ForgetMotion()
{
    // Closes the gap between the old and the present pose from which Bullet would read a kinematic
    // body's speed.
    m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
    SetLinearVelocity(Vector3(0.0f));
    SetAngularVelocity(Vector3(0.0f));
}

Matrix4 RigidBodyComponent::GetWorldTransform() const
{
    return FromBullet(m_Body->getWorldTransform());
}

Matrix4 RigidBodyComponent::PredictTransform(float seconds) const
{
    btTransform predicted;
    // Extrapolates from the current velocities into a separate transform; the body itself does not
    // move.
    m_Body->predictIntegratedTransform(seconds, predicted);
    return FromBullet(predicted);
}

void RigidBodyComponent::Simulate(const qx::Timestep& step)
{
    const float seconds = step.GetSeconds();
    // Velocity is updated and damped before the move, so the move uses the new value. From rest,
    // with mass 1, force 10, no damping and a step of 0.1 s, the velocity becomes 1 and the body
    // moves 0.1.
    m_Body->integrateVelocities(seconds);
    m_Body->applyDamping(seconds);
    btTransform predicted;
    m_Body->predictIntegratedTransform(seconds, predicted);
    // The motion state is not told, which is why the actor keeps its old pose.
    m_Body->proceedToTransform(predicted);
}

void RigidBodyComponent::OnStartPhysicsStep()
{
    // Has to run before the body moves in the step, since it is the pose the swept test starts
    // from.
    m_StepStartTransform = FromBullet(m_Body->getWorldTransform());
}

void RigidBodyComponent::ForceBroadphaseUpdate()
{
    InternalSetForceUpdateMark();
}

void RigidBodyComponent::InternalSetForceUpdateMark()
{
    // A body without a proxy has no broadphase box to update, so calls made before registration
    // pass through without effect.
    if (m_Body->getBroadphaseHandle())
        SetForceUpdateMark(*m_Body);
}

void RigidBodyComponent::InternalFilterChanged()
{
    // Needs both the world and the proxy. A filter changed before registration has no pairs to
    // drop, and OnAddedToPhysicsWorld copies it over later.
    if (m_PhysicsWorld && m_Body->getBroadphaseHandle())
        m_PhysicsWorld->RefreshCollisionFilter(*m_Body);
}

}  // namespace physics
}  // namespace zarn
