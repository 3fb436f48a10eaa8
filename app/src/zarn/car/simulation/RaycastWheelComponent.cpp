/*
 * Models one wheel as a ray cast from its actor down the suspension, and turns the hit into
 * contact data and a suspension length. Loading fills radius and rest length, which set the reach
 * of the ray. UpdateCollisionInfo has to run each step before the suspension getters are read,
 * since they answer from the contact flag and record it leaves behind. Separately, the spin angle
 * is accumulated and shown on a child actor found by its name, whose index is cached until the
 * actor's parent changes.
 */
#include "zarn/car/simulation/RaycastWheelComponent.h"

#include <cmath>

#include "general/math/PerlinNoise.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Object.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/GroundColliderComponent.h"
#include "zarn/physics/RaycastResult.h"

namespace zarn {
namespace car {

namespace {

qx::log::LogBuffer g_Warn("Car/RaycastWheelComponent/warn", &qx::log::warn, true, false);

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr wchar_t kMeshPrefix[] = L"mesh";
// The array size counts the terminating zero, hence the minus one: 5 - 1 = 4 characters.
constexpr size_t kMeshPrefixLength = sizeof kMeshPrefix / sizeof kMeshPrefix[0] - 1;

}  // namespace

using qx::componentsold::Actor;
using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::component_ptr;
using qx::componentsold::transforms::TransformComponent;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// With radius and rest length at zero the ray has no length, so the wheel needs LoadData or the
// setters before it can reach any ground.
RaycastWheelComponent::RaycastWheelComponent()
    : m_Radius(0.0f),
      m_RestLength(0.0f),
      m_InContact(false),
      m_OffroadNoiseClock(0.0f),
      m_SpinAngle(0.0f),
      m_SlipAngle(0.0f),
      m_ContactSpeed(0.0f),
      m_MeshChildIndex(kMeshChildUnknown)
{
}

RaycastWheelComponent::~RaycastWheelComponent() {}

const ComponentType* RaycastWheelComponent::Type()
{
    return qx::componentsold::DefineComponentType<RaycastWheelComponent>(L"RaycastWheelComponent", Component::Type(),
                                                                         &Create, &Deserialize);
}

const ComponentType* RaycastWheelComponent::GetType() const
{
    return Type();
}

component_ptr<Component> RaycastWheelComponent::Create()
{
    return component_ptr<Component>(new RaycastWheelComponent());
}

void RaycastWheelComponent::Deserialize(const component_ptr<Component>& component,
                                        const qx::serialization::Object& record,
                                        qx::componentsold::SceneDeserializer& deserializer)
{
    // A component of another type casts to null and is left untouched.
    if (const component_ptr<RaycastWheelComponent> wheel = qx::componentsold::component_ptr_cast<RaycastWheelComponent>(component))
        wheel->LoadData(deserializer, record);
}

// The ray's origin and direction both come from the actor's transform; an existing transform is
// kept.
void RaycastWheelComponent::AddRequiredComponents(Actor* actor)
{
    if (actor && !actor->GetTransformComponent())
        actor->AddComponent(TransformComponent::Create());
}

void RaycastWheelComponent::OnActorParentChanged()
{
    m_MeshChildIndex = kMeshChildUnknown;
}

// Both lengths are cleared before the setters run, so a value they refuse leaves 0 and not the one
// from an earlier load.
void RaycastWheelComponent::LoadData(qx::componentsold::ISceneLookup&, const qx::serialization::Object& record)
{
    // A missing key stands for 0, as the data was authored against.
    m_Radius = 0.0f;
    m_RestLength = 0.0f;
    SetRadius(record.Get<float>(L"Radius", 0.0f));
    SetRestLength(record.Get<float>(L"RestLength", 0.0f));
}

void RaycastWheelComponent::SetRadius(float radius)
{
    // NaN compares false with < 0, so the range check below would let it through; this one has to
    // stand beside it.
    QX_FAIL_NOT_FINITE(g_Warn, radius);
    QX_FAIL_COND(radius < 0.0f, g_Warn, "radius " << radius << " of " << GetDebugID());
    m_Radius = radius;
}

void RaycastWheelComponent::SetRestLength(float restLength)
{
    QX_FAIL_NOT_FINITE(g_Warn, restLength);
    QX_FAIL_COND(restLength < 0.0f, g_Warn, "rest length " << restLength << " of " << GetDebugID());
    m_RestLength = restLength;
}

void RaycastWheelComponent::UpdateCollisionInfo(const physics::GroundColliderComponent* groundCollider,
                                                const qx::Timestep& step)
{
    const Actor* actor = GetActorPointer();
    TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    // Without ground or a placement the wheel counts as airborne, so the getters fall back to the
    // fully extended suspension.
    if (!groundCollider || !transform) {
        m_InContact = false;
        return;
    }
    const Vector3 origin = transform->GetWorldTransform().getTranslation();
    const Vector3 direction = GetSuspensionDirection();
    physics::RaycastResult hit;
    if (!groundCollider->RayTest(origin, direction, m_Radius + m_RestLength, hit)) {
        // The old record stays for whoever still reads it; nobody uses it
        // while the wheel is off the ground.
        m_InContact = false;
        return;
    }
    // The ray covers suspension plus radius, so the radius comes off again. With radius 0.3 and
    // rest length 0.2 the ray is 0.5 long; a hit at 0.4 leaves 0.1. A hit nearer than the radius
    // gives a negative length, which only the off-road branch clamps.
    float suspensionLength = hit.distance - m_Radius;
    if (hit.groundMaterialType == physics::kGroundOffroad) {
        const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
        // The clock advances with contact speed as well as time, so the bumps stand still under a
        // wheel whose contact speed is zero.
        m_OffroadNoiseClock += m_ContactSpeed * tweaks.m_CarsOffroadNoiseFrequency * step.GetSeconds();
        // Positive noise shortens the suspension as if the ground rose. The bump scales with the
        // rest length: rest length 0.2, height 0.5 and noise 0.4 take off 0.04.
        suspensionLength -= m_RestLength * tweaks.m_CarsOffroadNoiseHeight *
                            general::math::PerlinNoise::Noise1(m_OffroadNoiseClock);
        // Noise can push the length past either end of the travel; the clamp keeps compression
        // between 0 and the rest length.
        suspensionLength = std::fmax(0.0f, std::fmin(suspensionLength, m_RestLength));
    }
    m_CollisionInfo.collisionPoint = hit.hitPoint;
    m_CollisionInfo.collisionNormal = hit.hitNormal;
    m_CollisionInfo.suspensionLength = suspensionLength;
    m_CollisionInfo.restLength = m_RestLength;
    m_CollisionInfo.groundMaterial = hit.groundMaterial;
    m_CollisionInfo.groundMaterialType = hit.groundMaterialType;
    m_InContact = true;
}

// Answers the actor's negated world Y axis, or straight down without a transform. The axis is not
// normalised, so it has unit length only while the world transform carries no scale.
Vector3 RaycastWheelComponent::GetSuspensionDirection() const
{
    const Actor* actor = GetActorPointer();
    TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    if (!transform)
        return Vector3(0.0f, -1.0f, 0.0f);
    return -transform->GetWorldTransform().getCol(1).getXYZ();
}

float RaycastWheelComponent::GetSuspensionLength() const
{
    return m_InContact ? m_CollisionInfo.suspensionLength : m_RestLength;
}

// Complements GetSuspensionLength: the two add up to the rest length, both on the ground and in
// the air.
float RaycastWheelComponent::GetSuspensionCompression() const
{
    return m_InContact ? m_RestLength - m_CollisionInfo.suspensionLength : 0.0f;
}

float RaycastWheelComponent::GetCircumference() const
{
    return kTwoPi * m_Radius;
}

// Takes radians. The angle is wrapped so that it keeps its precision over a long drive; fmod keeps
// the sign, so backward spin stays negative. From 6.0 a turn of 1.0 gives about 0.717. The angle
// advances even without a mesh, and the mesh's whole local rotation is replaced by the spin.
void RaycastWheelComponent::RotateWheelAroundAxle(float angle)
{
    m_SpinAngle = std::fmod(m_SpinAngle + angle, kTwoPi);
    const boost::shared_ptr<Actor> mesh = GetMeshActor();
    if (mesh && mesh->GetTransformComponent())
        mesh->GetTransformComponent()->SetLocalRotation(Quat::rotationX(m_SpinAngle));
}

int RaycastWheelComponent::GetMeshActorChildIndex()
{
    if (m_MeshChildIndex != kMeshChildUnknown)
        return m_MeshChildIndex;
    // Stored before the search so that a failed one is remembered too and the children are not
    // scanned again on every call.
    m_MeshChildIndex = kNoMeshChild;
    if (const Actor* actor = GetActorPointer()) {
        const Actor::ChildList& children = actor->GetChildren();
        for (size_t i = 0; i < children.size(); ++i) {
            // Only the first four characters are compared, so "mesh" and "mesh_left" both match;
            // the first such child wins.
            if (children[i]->GetName().compare(0, kMeshPrefixLength, kMeshPrefix) == 0) {
                m_MeshChildIndex = static_cast<int>(i);
                break;
            }
        }
    }
    return m_MeshChildIndex;
}

boost::shared_ptr<Actor> RaycastWheelComponent::GetMeshActor()
{
    const int index = GetMeshActorChildIndex();
    const Actor* actor = GetActorPointer();
    // The cached index may outlive a change to the child list, so it is checked against the
    // current size before use.
    if (index < 0 || !actor || index >= static_cast<int>(actor->GetChildren().size()))
        return boost::shared_ptr<Actor>();
    return actor->GetChildren()[static_cast<size_t>(index)];
}

}  // namespace car
}  // namespace zarn
