/*
 * Holds the handling values of one car axle and passes wheel settings on to the wheels found on
 * the actor's direct children. Sideways force comes from a curve over the slip angle in degrees,
 * scaled by the grip factor; setting a curve also records the angle of its highest point. The
 * values come from the constructor or from a scene record, which replaces them all.
 * FindRaycastWheelComponents fills the wheel list; while that list is empty, the rest length and
 * radius getters give 0 and their setters change nothing.
 */
#include "zarn/car/simulation/RaycastAxleComponent.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"

namespace zarn {
namespace car {

namespace {

qx::log::LogBuffer g_Warn("Car/RaycastAxleComponent/warn", &qx::log::warn, true, false);

// The tuned curve of an axle made in code: grip peaks early, dips while
// the tyre lets go and settles at full slide.
std::vector<Vectormath::Aos::Vector2> DefaultFrictionCurve()
{
    using Vectormath::Aos::Vector2;
    // X is the slip angle in degrees, Y the force before the grip factor.
    return {Vector2(0.0f, 0.0f),   Vector2(2.0f, 90.0f),  Vector2(10.0f, 60.0f),
            Vector2(12.0f, 100.0f), Vector2(32.0f, 100.0f), Vector2(360.0f, 100.0f)};
}

}  // namespace

namespace sb = qx::serialization;
using qx::componentsold::Actor;
using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::component_ptr;
using Vectormath::Aos::Vector2;

RaycastAxleComponent::RaycastAxleComponent()
    : m_Driven(false),
      m_Steerable(false),
      m_SuspensionStiffness(55.0f),
      m_SuspensionDampening(4.5f),
      m_GripFactor(1.0f),
      m_FrontAxle(true),
      m_MaxFrictionSlipAngle(0.0f)
{
    // The force lookup dereferences the curve without a null check, so one must exist from
    // construction on.
    SetFrictionCurve(DefaultFrictionCurve());
}

RaycastAxleComponent::~RaycastAxleComponent() {}

const ComponentType* RaycastAxleComponent::Type()
{
    return qx::componentsold::DefineComponentType<RaycastAxleComponent>(L"RaycastAxleComponent", Component::Type(),
                                                                        &Create, &Deserialize);
}

const ComponentType* RaycastAxleComponent::GetType() const
{
    return Type();
}

component_ptr<Component> RaycastAxleComponent::Create()
{
    return component_ptr<Component>(new RaycastAxleComponent());
}

void RaycastAxleComponent::Deserialize(const component_ptr<Component>& component, const sb::Object& record,
                                       qx::componentsold::SceneDeserializer& deserializer)
{
    // A component of another type casts to null and is left alone.
    if (const component_ptr<RaycastAxleComponent> axle = qx::componentsold::component_ptr_cast<RaycastAxleComponent>(component))
        axle->LoadData(deserializer, record);
}

void RaycastAxleComponent::LoadData(qx::componentsold::ISceneLookup&, const sb::Object& record)
{
    // A missing key does not keep the constructor's value: without "FrontAxle" the axle becomes a
    // rear one, though one made in code starts as a front one.
    m_FrontAxle = record.Get<bool>(L"FrontAxle", false);
    m_Driven = record.Get<bool>(L"Driven", false);
    m_Steerable = record.Get<bool>(L"Steerable", false);
    // What a missing key stands for; a refused value leaves it so.
    m_GripFactor = 0.0f;
    m_SuspensionDampening = 0.0f;
    m_SuspensionStiffness = 0.0f;
    SetGripFactor(record.Get<float>(L"GripFactor", 0.0f));
    SetSuspensionDampening(record.Get<float>(L"Dampening", 0.0f));
    SetSuspensionStiffness(record.Get<float>(L"Stiffness", 0.0f));

    const sb::Array nodes = record.Get<sb::Array>(L"FrictionCurve");
    const int count = nodes.Size();
    std::vector<Vector2> points;
    points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const sb::Object node = nodes.Get<sb::Object>(i);
        const float x = node.Get<float>(L"X", 0.0f);
        const float y = node.Get<float>(L"Y", 0.0f);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            QX_LOG(g_Warn) << "LoadData: refused, friction curve node " << i << " (" << x << ", " << y << ") of "
                           << GetDebugID() << "; the axle has no grip\n";
            // One bad node discards the whole curve, including the good points before it; the
            // empty list still goes to SetFrictionCurve, which replaces the old curve and puts the
            // peak angle at 0.
            points.clear();
            break;
        }
        points.push_back(Vector2(x, y));
    }
    SetFrictionCurve(points);
}

void RaycastAxleComponent::FindRaycastWheelComponents()
{
    // Clearing first lets a repeated call rebuild the list without duplicates; with no actor it
    // stays empty.
    m_WheelAttachments.clear();
    const Actor* actor = GetActorPointer();
    if (!actor)
        return;
    for (const Actor::ActorPtr& child : actor->GetChildren()) {
        const component_ptr<RaycastWheelComponent> wheel =
            qx::componentsold::component_ptr_cast<RaycastWheelComponent>(child->GetComponent(RaycastWheelComponent::Type()));
        if (!wheel)
            continue;
        m_WheelAttachments.push_back(WheelAttachment(wheel));
        // Checked after each push, so the first wheels in child order win and later ones are
        // ignored.
        if (static_cast<int>(m_WheelAttachments.size()) == kMaxWheels)
            break;
    }
}

void RaycastAxleComponent::SetSuspensionStiffness(float stiffness)
{
    QX_FAIL_NOT_FINITE(g_Warn, stiffness);
    m_SuspensionStiffness = stiffness;
}

void RaycastAxleComponent::SetSuspensionDampening(float dampening)
{
    QX_FAIL_NOT_FINITE(g_Warn, dampening);
    m_SuspensionDampening = dampening;
}

void RaycastAxleComponent::SetGripFactor(float gripFactor)
{
    QX_FAIL_NOT_FINITE(g_Warn, gripFactor);
    m_GripFactor = gripFactor;
}

float RaycastAxleComponent::GetSidewaysFrictionForce(float slipAngleDegrees) const
{
    // The curve is read at the absolute angle and the sign put back afterwards, so left and right
    // slip give equal and opposite forces. With a curve value of 100 at 12 degrees and a grip
    // factor of 0.5, a slip of -12 gives -50.
    const float force = m_FrictionCurve->GetYValueAt(std::fabs(slipAngleDegrees)) * m_GripFactor;
    return slipAngleDegrees < 0.0f ? -force : force;
}

void RaycastAxleComponent::SetFrictionCurve(const std::vector<Vector2>& points)
{
    m_FrictionCurve = boost::make_shared<general::math::Spline2D>(points, false, 0.0f);
    float best = 0.0f;
    m_MaxFrictionSlipAngle = 0.0f;
    for (const Vector2& point : points) {
        // The strict comparison keeps the first of equal peaks: in the default curve 90 at 2
        // degrees gives way to 100 at 12, and the later 100s at 32 and 360 change nothing. A curve
        // with no point above 0 leaves the angle at 0.
        if (point.getY() > best) {
            best = point.getY();
            m_MaxFrictionSlipAngle = point.getX();
        }
    }
}

float RaycastAxleComponent::GetRestLength() const
{
    // The first wheel answers for the whole axle, which is exact only while its wheels agree.
    return m_WheelAttachments.empty() ? 0.0f : m_WheelAttachments.front().wheel->GetRestLength();
}

void RaycastAxleComponent::SetRestLength(float restLength)
{
    // The axle keeps no copy of the value, so wheels found by a later search do not receive it.
    for (WheelAttachment& attachment : m_WheelAttachments)
        attachment.wheel->SetRestLength(restLength);
}

float RaycastAxleComponent::GetRadius() const
{
    return m_WheelAttachments.empty() ? 0.0f : m_WheelAttachments.front().wheel->GetRadius();
}

void RaycastAxleComponent::SetRadius(float radius)
{
    for (WheelAttachment& attachment : m_WheelAttachments)
        attachment.wheel->SetRadius(radius);
}

}  // namespace car
}  // namespace zarn
