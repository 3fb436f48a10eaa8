#pragma once
// One axle of a raycast car: up to two wheel actors below it, whether they
// drive and steer, their spring and damper rates, and the tyre friction
// curve (friction against the absolute slip angle in degrees) with its
// grip factor. The car collects the wheels once when it enters the scene
// and writes each wheel's three impulses of the step into its attachment.
//
// An axle made in code has the tuned default curve; one read from data has
// the nodes it lists. The curve is shared: a curve handed out lives on
// while its holders keep it, even after SetFrictionCurve replaced it.
//
// Game thread only.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "general/math/Spline2D.h"
#include "qx/OrvoSTL.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Vector2.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace car {

class RaycastAxleComponent : public qx::componentsold::Component {
public:
    static constexpr int kMaxWheels = 2;

    // A wheel and what the car's force step made of it, world space, each
    // already multiplied by the step length.
    struct WheelAttachment {
        explicit WheelAttachment(const qx::componentsold::component_ptr<RaycastWheelComponent>& w)
            : wheel(w), suspensionImpulse(0.0f), sidewaysImpulse(0.0f), driveImpulse(0.0f)
        {
        }

        const Vectormath::Aos::Vector3& GetImpulsePosition() const { return wheel->GetCollisionInfo().collisionPoint; }

        qx::componentsold::component_ptr<RaycastWheelComponent> wheel;
        Vectormath::Aos::Vector3 suspensionImpulse;
        Vectormath::Aos::Vector3 sidewaysImpulse;
        Vectormath::Aos::Vector3 driveImpulse;
    };
    using WheelAttachmentList = orvostl::vector<WheelAttachment>;

    RaycastAxleComponent();
    ~RaycastAxleComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "FrontAxle", "Driven", "Steerable" (bool), "GripFactor", "Dampening",
    // "Stiffness" (float) and "FrictionCurve" ([{"X", "Y"}...]); a missing
    // key reads as 0 or false. A rate that is not finite is refused with a
    // log line and reads as 0; a curve with a node that is not finite is
    // refused whole (no nodes: no grip).
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // The wheels of the axle actor's children, in child order, the first
    // two only.
    void FindRaycastWheelComponents();
    WheelAttachmentList& GetWheelAttachments() { return m_WheelAttachments; }
    const WheelAttachmentList& GetWheelAttachments() const { return m_WheelAttachments; }

    bool GetDriven() const { return m_Driven; }
    void SetDriven(bool driven) { m_Driven = driven; }
    bool GetSteerable() const { return m_Steerable; }
    void SetSteerable(bool steerable) { m_Steerable = steerable; }
    bool IsFrontAxle() const { return m_FrontAxle; }
    void SetFrontAxle(bool front) { m_FrontAxle = front; }

    // Non-finite values are refused with a log line.
    float GetSuspensionStiffness() const { return m_SuspensionStiffness; }
    void SetSuspensionStiffness(float stiffness);
    float GetSuspensionDampening() const { return m_SuspensionDampening; }
    void SetSuspensionDampening(float dampening);
    float GetGripFactor() const { return m_GripFactor; }
    void SetGripFactor(float gripFactor);

    // curve(|angle|) x grip factor, negative for a negative angle (0 counts
    // as positive). A curve without nodes gives 0, with one node its y.
    float GetSidewaysFrictionForce(float slipAngleDegrees) const;
    // A new curve through the points, in the order given.
    void SetFrictionCurve(const std::vector<Vectormath::Aos::Vector2>& points);
    const boost::shared_ptr<general::math::Spline2D>& GetFrictionCurve() const { return m_FrictionCurve; }
    // The x of the curve's first node of largest y (a later node only with
    // a strictly greater y; 0 when no node rises above 0).
    float GetMaxFrictionSlipAngle() const { return m_MaxFrictionSlipAngle; }

    // The first wheel's, 0 without wheels; the setters set every wheel.
    float GetRestLength() const;
    void SetRestLength(float restLength);
    float GetRadius() const;
    void SetRadius(float radius);

private:
    WheelAttachmentList m_WheelAttachments;
    bool m_Driven;
    bool m_Steerable;
    float m_SuspensionStiffness;
    float m_SuspensionDampening;
    float m_GripFactor;
    bool m_FrontAxle;
    boost::shared_ptr<general::math::Spline2D> m_FrictionCurve;
    float m_MaxFrictionSlipAngle;
};

}  // namespace car
}  // namespace zarn
