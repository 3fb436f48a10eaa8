#pragma once
// One wheel of a raycast car: not a body, an actor below an axle actor
// whose ray down onto the track's ground stands in for the tyre. The car
// runs the wheel's ray every fixed step (UpdateCollisionInfo) and turns the
// hit into forces itself; the wheel keeps the contact record, the slip
// angle and contact speed the car wrote, and the spin of its mesh.
//
// The mesh that spins and steers is the first child actor whose name
// begins with "mesh" (car prefabs hang the wheel's geometry on a
// "MESH_wheel_*" pivot); it is looked up once per parent change.
//
// Game thread only, inside the fixed physics step.

#include <boost/shared_ptr.hpp>

#include "qx/Timestep.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/simulation/WheelCollisionInfo.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace physics {
class GroundColliderComponent;
}

namespace car {

class RaycastWheelComponent : public qx::componentsold::Component {
public:
    static constexpr int kMeshChildUnknown = -2;
    static constexpr int kNoMeshChild = -1;

    RaycastWheelComponent();
    ~RaycastWheelComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // A transform on the wheel actor: the ray starts there.
    void AddRequiredComponents(qx::componentsold::Actor* actor) override;
    // The mesh child may have changed with the parent.
    void OnActorParentChanged() override;
    // "Radius" and "RestLength" (float, 0 when missing). A value that is
    // negative or not finite is refused with a log line and reads as 0.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    float GetRadius() const { return m_Radius; }
    float GetRestLength() const { return m_RestLength; }
    // Negative or non-finite values are refused with a log line.
    void SetRadius(float radius);
    void SetRestLength(float restLength);

    // The ground ray: from the wheel actor, along the suspension direction,
    // radius + rest length long. Without a collider (or a transform) the
    // wheel is airborne.
    void UpdateCollisionInfo(const physics::GroundColliderComponent* groundCollider, const qx::Timestep& step);
    const WheelCollisionInfo& GetCollisionInfo() const { return m_CollisionInfo; }
    bool IsInContact() const { return m_InContact; }

    // Down the wheel actor's own Y axis, in world space.
    Vectormath::Aos::Vector3 GetSuspensionDirection() const;
    // The record's length in contact, the rest length in the air.
    float GetSuspensionLength() const;
    // 0 in the air.
    float GetSuspensionCompression() const;
    float GetCircumference() const;

    // Spins the mesh child about its local X axis; the angle is kept within
    // one turn, with the sign of the sum.
    void RotateWheelAroundAxle(float angle);
    float GetSpinAngle() const { return m_SpinAngle; }
    // The index of the first child named "mesh..." (names are lower case),
    // kNoMeshChild when there is none.
    int GetMeshActorChildIndex();
    // That child, or null.
    boost::shared_ptr<qx::componentsold::Actor> GetMeshActor();

    // Written by the car's force step; read by wheel effects and sound.
    float GetSlipAngle() const { return m_SlipAngle; }
    void SetSlipAngle(float degrees) { m_SlipAngle = degrees; }
    float GetContactSpeed() const { return m_ContactSpeed; }
    void SetContactSpeed(float speed) { m_ContactSpeed = speed; }

private:
    float m_Radius;
    float m_RestLength;
    WheelCollisionInfo m_CollisionInfo;
    bool m_InContact;
    float m_OffroadNoiseClock;
    float m_SpinAngle;
    float m_SlipAngle;
    float m_ContactSpeed;
    int m_MeshChildIndex;
};

}  // namespace car
}  // namespace zarn
