#pragma once
// Makes an actor a physics body. The component owns one library rigid body
// whose shape is a compound of the shapes of every collider on the actor
// and its descendants, and keeps the body and the actor's transform in step
// through its motion state: the actor moves the body when it is registered,
// reset or placed by game code; the body moves the actor after every step.
// A body's actor is always in world space (the component switches its
// transform when the actor enters a scene), so the actor's local position
// and rotation are the body's world pose.
//
// Per body it also keeps what the collision machinery needs: a collision
// callback for the contact rules, the table of current collision partners
// the collision event dispatcher keeps, and the box and start-of-step
// transform of the swept oriented-box test.
//
// The body enters the library world only through PhysicsWorld::AddRigidBody
// and leaves it through RemoveRigidBody; a component destroyed while still
// registered removes itself, so the world never keeps a freed body (or its
// contact pairs) behind.
//
// Game thread. The physics world calls the step operations from inside its
// step; game code calls the rest between steps or from fixed-update
// callbacks.

#include <cstdint>
#include <vector>

#include <LinearMath/btMotionState.h>
#include <LinearMath/btTransform.h>
#include <boost/function.hpp>

#include "general/components/EventsComponent.h"
#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Vectormath.h"
#include "zarn/physics/CollisionGroup.h"

class btCollisionShape;
class btCompoundShape;
class btRigidBody;

namespace zarn {
namespace physics {

class ColliderComponent;
class PhysicsWorld;

class RigidBodyComponent : public qx::componentsold::Component {
public:
    // Hands the library the pose last taken from the body and, when the
    // library reports a new one, writes the body's own world transform to
    // the actor (local equals world for a body's actor).
    class MotionState : public btMotionState {
    public:
        explicit MotionState(RigidBodyComponent* owner);
        ~MotionState() override;

        void getWorldTransform(btTransform& worldTrans) const override;
        // Ignores the transform it is given: the body's own world transform
        // is the one that counts.
        void setWorldTransform(const btTransform& worldTrans) override;

    private:
        RigidBodyComponent* m_Owner;
        btTransform m_WorldTransform;
    };

    using BodyHandle = qx::componentsold::component_ptr<RigidBodyComponent>;
    using CollisionCallback = boost::function<void(const BodyHandle& other)>;
    // Kept by the collision event dispatcher, on both bodies of a pair (a
    // body that goes takes itself out of its partners' tables); the value
    // is the dispatcher's own.
    using CollisionPartners = orvostl::hash_map<RigidBodyComponent*, int>;

    // A dynamic body of mass 1 with an empty compound shape, in no world,
    // filter group and mask -1.
    RigidBodyComponent();
    ~RigidBodyComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Ensures a transform and an events component on the actor.
    void AddRequiredComponents(qx::componentsold::Actor* actor) override;
    // Switches the actor's transform to world space, keeping its pose.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    // Back to the actor's transform, at rest and awake.
    void OnActorReset() override;
    // Restores the broadphase group and wakes the body.
    void OnActorEnabled() override;
    // Broadphase group 0 and simulation off (a body kept awake stays so).
    void OnActorDisabled() override;
    // Detaches every collider.
    void OnActorDestroyed() override;
    // "Mass" (float, 0: static) and "CollisionGroup" (16 bits, 0). A mass
    // that is negative or not finite is refused with a log line: static.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // The world the body is registered in, or null.
    PhysicsWorld* GetPhysicsWorld() const { return m_PhysicsWorld; }
    // Called by the world right after it added or removed the library body.
    void OnAddedToPhysicsWorld(PhysicsWorld& world);
    void OnRemovedFromPhysicsWorld() { m_PhysicsWorld = nullptr; }

    // A collider without an actor, or without a shape, is not attached (the
    // second with a log line); one already attached is left alone.
    void AddCollider(const qx::componentsold::component_ptr<ColliderComponent>& collider);
    // Takes the collider's shape out of the compound shape and recomputes
    // the mass properties. A collider that is not attached is ignored.
    void RemoveCollider(const qx::componentsold::component_ptr<ColliderComponent>& collider);
    const orvostl::vector<qx::componentsold::component_ptr<ColliderComponent>>& GetColliders() const
    {
        return m_Colliders;
    }

    float GetMass() const { return m_Mass; }
    // 0 makes the body static. A negative or non-finite mass is refused
    // with a log line and the mass stays as it was.
    void SetMass(float mass);
    const Vectormath::Aos::Vector3& GetLocalInertia() const { return m_LocalInertia; }
    // The library clamps both to 0..1.
    void SetDamping(float linear, float angular);

    Vectormath::Aos::Vector3 GetLinearVelocity() const;
    Vectormath::Aos::Vector3 GetAngularVelocity() const;
    // Each wakes the body first.
    void SetLinearVelocity(const Vectormath::Aos::Vector3& velocity);
    void SetAngularVelocity(const Vectormath::Aos::Vector3& velocity);
    // The velocity of the point at an offset from the centre (world
    // orientation), or of a world point.
    Vectormath::Aos::Vector3 GetLocalPointVelocity(Vectormath::Aos::Vector3 offset) const;
    Vectormath::Aos::Vector3 GetWorldPointVelocity(const Vectormath::Aos::Vector3& point) const;

    // Impulses change the velocities at once. Non-finite arguments are
    // refused with a log line.
    void ApplyImpulse(const Vectormath::Aos::Vector3& impulse);
    void ApplyImpulse(const Vectormath::Aos::Vector3& impulse, const Vectormath::Aos::Vector3& worldPoint);
    void ApplyLocalImpulse(const Vectormath::Aos::Vector3& impulse, const Vectormath::Aos::Vector3& offset, bool wake);
    // An angular impulse applied at once, not a force for the next step.
    void ApplyTorque(const Vectormath::Aos::Vector3& torque);

    // The group reaches the broadphase only while the actor is enabled; the
    // mask always.
    void SetCollisionGroup(int16_t group);
    int16_t GetCollisionGroup() const { return m_CollisionGroup; }
    void SetCollisionMask(int16_t mask);
    int16_t GetCollisionMask() const { return m_CollisionMask; }

    bool IsCollidingWith(const RigidBodyComponent& other) const;
    CollisionPartners& GetCollisionPartners() { return m_CollisionPartners; }
    const CollisionPartners& GetCollisionPartners() const { return m_CollisionPartners; }
    // A partner in contact from now, and one no longer: the table keeps the
    // nodes it lets go for the partners to come, so that a contact that
    // begins allocates nothing once the body has had as many at once.
    void AddCollisionPartner(RigidBodyComponent* other);
    void RemoveCollisionPartner(RigidBodyComponent* other);

    // The kinematic flag alone; mass and activation stay.
    void EnableKinematic();
    void DisableKinematic();
    bool IsKinematic() const;
    void EnableDeactivation();
    void DisableDeactivation();
    void EnableCustomMaterialCallback();

    void SetCollisionCallback(const CollisionCallback& callback);
    void RemoveCollisionCallback();
    void NotifyCollisionCallback(const BodyHandle& other);

    // Places the body (and the actor through the motion state). A matrix
    // that is not finite is refused with a log line.
    void SetTransform(const Vectormath::Aos::Matrix4& transform);
    // The integrator's move: as SetTransform, without a bounding-box update mark.
    void ProceedToTransform(const Vectormath::Aos::Matrix4& transform);
    // A kinematic body placed by these moves there: its next step reads its
    // speed from where it was to where it is (a cutscene's car moves so).
    void SetPosition(const Vectormath::Aos::Vector3& position);
    void SetRotation(const Vectormath::Aos::Quat& rotation);
    // The body is at rest where it is now, as if it had always been there:
    // after a jump (a car put on its starting grid while kinematic) its next
    // step reads no speed from the places it had before, so that it does
    // not leave at the speed of the jump when it is let go.
    void ForgetMotion();
    Vectormath::Aos::Matrix4 GetWorldTransform() const;
    Vectormath::Aos::Matrix4 PredictTransform(float seconds) const;
    // Steps this body alone; the actor is not updated.
    void Simulate(const qx::Timestep& step);

    void OnStartPhysicsStep();
    const Vectormath::Aos::Matrix4& GetStepStartTransform() const { return m_StepStartTransform; }

    // The swept-test box in the body actor's frame, from the box colliders
    // (a body with any other collider keeps its previous box).
    void CalculateCCDBoundingBox();
    const Vectormath::Aos::Vector3& GetCCDCentre() const { return m_CCDCentre; }
    const Vectormath::Aos::Vector3& GetCCDHalfExtents() const { return m_CCDHalfExtents; }
    const Vectormath::Aos::Vector3& GetCCDMin() const { return m_CCDMin; }
    const Vectormath::Aos::Vector3& GetCCDMax() const { return m_CCDMax; }

    // Marks the body's bounding box for an update in the next step.
    void ForceBroadphaseUpdate();

    btRigidBody* GetBody() const { return m_Body; }
    btCompoundShape* GetCompoundShape() const { return m_CompoundShape; }
    const qx::componentsold::component_ptr<general::components::EventsComponent>& GetEventsComponent() const
    {
        return m_EventsComponent;
    }

private:
    // The collider's actor relative to this body's actor; false when either
    // actor or its transform is missing.
    bool InternalColliderTransform(const ColliderComponent& collider, Vectormath::Aos::Matrix4& out) const;
    void InternalUpdateMassProperties();
    bool InternalIsActorEnabled() const;
    // Marks the broadphase entry, when there is one, for a bounding-box
    // update in the next step.
    void InternalSetForceUpdateMark();
    // After the broadphase filter changed: the pairs made under the old
    // filter go, so that the new one takes effect at once.
    void InternalFilterChanged();
    void InternalWake();

    PhysicsWorld* m_PhysicsWorld;
    // This body as its actor lists it, the entry the world registered.
    BodyHandle m_WorldEntry;
    btCompoundShape* m_CompoundShape;
    MotionState* m_MotionState;
    btRigidBody* m_Body;
    orvostl::vector<qx::componentsold::component_ptr<ColliderComponent>> m_Colliders;
    // The shape each collider had when it was attached, by position: the one
    // to take out of the compound shape again, even if the collider has
    // since built another (or is being destroyed).
    orvostl::vector<btCollisionShape*> m_ColliderShapes;
    float m_Mass;
    Vectormath::Aos::Vector3 m_LocalInertia;
    int16_t m_CollisionMask;
    int16_t m_CollisionGroup;
    CollisionCallback m_CollisionCallback;
    qx::componentsold::component_ptr<general::components::EventsComponent> m_EventsComponent;
    CollisionPartners m_CollisionPartners;
    std::vector<CollisionPartners::node_type> m_SparePartnerNodes;
    Vectormath::Aos::Vector3 m_CCDCentre;
    Vectormath::Aos::Vector3 m_CCDHalfExtents;
    Vectormath::Aos::Vector3 m_CCDMin;
    Vectormath::Aos::Vector3 m_CCDMax;
    Vectormath::Aos::Matrix4 m_StepStartTransform;
};

}  // namespace physics
}  // namespace zarn
