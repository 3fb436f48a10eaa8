#include "qx/componentsold/transforms/TransformComponent.h"

#include <algorithm>

#include "microedition/m3g/Node.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/math/math.h"
#include "qx/serialization/Object.h"

namespace qx {
namespace componentsold {
namespace transforms {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace {

// Degrees to radians as the scene data was authored against it.
const float kRadiansPerDegree = 0.017453294f;

// The vector-math library's trace-based matrix-to-quaternion conversion of
// the upper 3x3 block. The block is taken as a pure rotation: scale is not
// divided out and the result is not normalised, which is what the placement
// code built on it expects.
Quat QuatFromRotationBlock(const Matrix4& m)
{
    float xx = m.getElem(0, 0);
    const float yx = m.getElem(0, 1);
    float zx = m.getElem(0, 2);
    float xy = m.getElem(1, 0);
    float yy = m.getElem(1, 1);
    const float zy = m.getElem(1, 2);
    const float xz = m.getElem(2, 0);
    float yz = m.getElem(2, 1);
    float zz = m.getElem(2, 2);

    const float trace = (xx + yy) + zz;
    const bool negTrace = trace < 0.0f;
    const bool zGreaterX = zz > xx;
    const bool zGreaterY = zz > yy;
    const bool yGreaterX = yy > xx;
    const bool largestXorY = (!zGreaterX || !zGreaterY) && negTrace;
    const bool largestYorZ = (yGreaterX || zGreaterX) && negTrace;
    const bool largestZorX = (zGreaterY || !yGreaterX) && negTrace;

    if (largestXorY) {
        zz = -zz;
        xy = -xy;
    }
    if (largestYorZ) {
        xx = -xx;
        yz = -yz;
    }
    if (largestZorX) {
        yy = -yy;
        zx = -zx;
    }

    const float radicand = ((xx + yy) + zz) + 1.0f;
    const float scale = 0.5f * (1.0f / std::sqrt(radicand));

    float tmpx = (zy - yz) * scale;
    const float tmpy = (xz - zx) * scale;
    float tmpz = (yx - xy) * scale;
    const float tmpw = radicand * scale;
    float qx = tmpx;
    float qy = tmpy;
    float qz = tmpz;
    float qw = tmpw;

    if (largestXorY) {
        qx = tmpw;
        qy = tmpz;
        qz = tmpy;
        qw = tmpx;
    }
    if (largestYorZ) {
        tmpx = qx;
        tmpz = qz;
        qx = qy;
        qy = tmpx;
        qz = qw;
        qw = tmpz;
    }
    return Quat(qx, qy, qz, qw);
}

Vector3 ReadVector(const serialization::Object& record, const wchar_t* x, const wchar_t* y, const wchar_t* z)
{
    return Vector3(record.Get<float>(x), record.Get<float>(y), record.Get<float>(z));
}

}  // namespace

TransformComponent::TransformComponent()
    : m_CachedParent(nullptr),
      m_WorldSpace(false),
      m_WorldStale(true),
      m_ChildrenStale(false),
      m_LocalStale(false),
      m_Manual(false),
      m_LocalPosition(0.0f, 0.0f, 0.0f),
      m_LocalScale(1.0f, 1.0f, 1.0f),
      m_LocalRotation(Quat::identity()),
      m_LocalMatrix(Matrix4::identity()),
      m_WorldMatrix(Matrix4::identity())
{
}

TransformComponent::~TransformComponent()
{
    if (m_CachedParent) {
        orvostl::vector<TransformComponent*>& siblings = m_CachedParent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // The children find a parent again on their next parent change; until
    // then they stand alone, so their world matrices follow their local ones.
    for (TransformComponent* child : m_Children) {
        child->m_CachedParent = nullptr;
        child->InvalidateWorldTransform();
    }
}

const ComponentType* TransformComponent::Type()
{
    return DefineComponentType<TransformComponent>(L"TransformComponent", Component::Type(), &Create,
                                                   &Deserialize);
}

const ComponentType* TransformComponent::GetType() const
{
    return Type();
}

component_ptr<Component> TransformComponent::Create()
{
    return component_ptr<Component>(new TransformComponent());
}

void TransformComponent::Deserialize(const component_ptr<Component>& component, const serialization::Object& record,
                                     SceneDeserializer& deserializer)
{
    component_ptr<TransformComponent> transform = component_ptr_cast<TransformComponent>(component);
    if (transform)
        transform->LoadData(deserializer, record);
}

void TransformComponent::AddRequiredComponents(Actor* actor)
{
    Component::AddRequiredComponents(actor);
}

void TransformComponent::OnActorAddedToScene(Scene* scene)
{
    Component::OnActorAddedToScene(scene);
    UpdateCachedParentTransform();
}

void TransformComponent::OnActorParentChanged()
{
    UpdateCachedParentTransform();
}

int32_t TransformComponent::GetDeserializePriority() const
{
    // After the mesh components (-10), before the ordinary ones (0).
    return -5;
}

void TransformComponent::LoadData(ISceneLookup& /*lookup*/, const serialization::Object& record)
{
    // Absent sub-objects and keys read as 0, the scale included: scene data
    // always writes all three.
    const serialization::Object translation = record.Get<serialization::Object>(L"LocalTranslation");
    const serialization::Object rotation = record.Get<serialization::Object>(L"LocalRotation");
    const serialization::Object scale = record.Get<serialization::Object>(L"LocalScale");
    const float yaw = rotation.Get<float>(L"yaw") * kRadiansPerDegree;
    const float pitch = rotation.Get<float>(L"pitch") * kRadiansPerDegree;
    const float roll = rotation.Get<float>(L"roll") * kRadiansPerDegree;
    const Quat q = qx::math::eulerRotation(yaw, pitch, roll);

    SetLocalPosition(ReadVector(translation, L"x", L"y", L"z"));
    SetLocalRotation(q);
    SetLocalScale(ReadVector(scale, L"x", L"y", L"z"));
    if (m_WorldSpace) {
        m_WorldSpace = false;
        UpdateCachedParentTransform();
    }
    InvalidateWorldTransform();
}

void TransformComponent::SetLocalPosition(const Vector3& position)
{
    if (m_Manual) {
        m_LocalMatrix.setTranslation(position);
    } else {
        m_LocalPosition = position;
        m_LocalStale = true;
    }
    InvalidateWorldTransform();
}

void TransformComponent::SetLocalRotation(const Quat& rotation)
{
    if (m_Manual)
        return;
    m_LocalRotation = rotation;
    m_LocalStale = true;
    InvalidateWorldTransform();
}

void TransformComponent::SetLocalScale(const Vector3& scale)
{
    if (m_Manual)
        return;
    m_LocalScale = scale;
    m_LocalStale = true;
    InvalidateWorldTransform();
}

void TransformComponent::SetLocalTransform(const Matrix4& transform)
{
    m_LocalMatrix = transform;
    // A rebuild pending from earlier setters must not overwrite the matrix.
    m_LocalStale = false;
    m_Manual = true;
    InvalidateWorldTransform();
}

void TransformComponent::ResetManualTransform()
{
    m_Manual = false;
    m_LocalStale = true;
    InvalidateWorldTransform();
}

Vector3 TransformComponent::GetLocalPosition() const
{
    if (!m_Manual)
        return m_LocalPosition;
    if (m_LocalStale)
        UpdateLocalTransform();
    return m_LocalMatrix.getTranslation();
}

const Quat& TransformComponent::GetLocalRotation() const
{
    return m_LocalRotation;
}

const Vector3& TransformComponent::GetLocalScale() const
{
    // A manual matrix has no separable scale.
    static const Vector3 kNoScale(0.0f, 0.0f, 0.0f);
    return m_Manual ? kNoScale : m_LocalScale;
}

const Matrix4& TransformComponent::GetLocalTransform()
{
    if (m_LocalStale)
        UpdateLocalTransform();
    return m_LocalMatrix;
}

const Matrix4& TransformComponent::GetWorldTransform()
{
    if (m_WorldStale)
        UpdateWorldTransform();
    return m_WorldMatrix;
}

Vector3 TransformComponent::GetWorldPosition() const
{
    if (m_WorldStale)
        UpdateWorldTransform();
    return m_WorldMatrix.getTranslation();
}

Vector3 TransformComponent::TransformPoint(const Vector3& point) const
{
    if (m_WorldStale)
        UpdateWorldTransform();
    return (m_WorldMatrix * Vector4(point, 1.0f)).getXYZ();
}

Vector3 TransformComponent::TransformDirection(const Vector3& direction) const
{
    if (m_WorldStale)
        UpdateWorldTransform();
    return m_WorldMatrix * direction;
}

Vector3 TransformComponent::InverseTransformDirection(const Vector3& direction) const
{
    if (m_WorldStale)
        UpdateWorldTransform();
    const Quat rotation = QuatFromRotationBlock(m_WorldMatrix);
    return Vectormath::Aos::rotate(Vectormath::Aos::conj(rotation), direction);
}

Matrix4 TransformComponent::CalculateRelativeTransformTo(const Matrix4& m) const
{
    if (m_WorldStale)
        UpdateWorldTransform();
    // No test for a singular world matrix: callers pass placements with scale.
    return Vectormath::Aos::inverse(m_WorldMatrix) * m;
}

void TransformComponent::SetWorldSpace(bool worldSpace, bool keepWorldPose)
{
    if (keepWorldPose) {
        // The world translation and rotation become the local values. When
        // leaving world space this is the same copy, read relative to the
        // parent from then on: every caller switches into world space, so
        // re-expressing the pose in the parent's frame is not done.
        const Matrix4& world = GetWorldTransform();
        m_LocalPosition = world.getTranslation();
        m_LocalRotation = QuatFromRotationBlock(world);
        // Rebuilt from the new values, in manual mode too.
        m_LocalStale = true;
    }
    m_WorldSpace = worldSpace;
    UpdateCachedParentTransform();
    InvalidateWorldTransform();
}

void TransformComponent::OverrideNode(const midp::ReferenceCountedPointer<::m3g::Node>& node)
{
    if (node != m_OverrideNode)
        m_OverrideNode = node;
}

void TransformComponent::ResetFromResettableComponent(const ResettableComponent::TransformComponentDataStore& store)
{
    SetLocalPosition(store.localPosition);
    SetLocalRotation(store.localRotation);
    SetLocalScale(store.localScale);
    if (m_WorldSpace) {
        m_WorldSpace = false;
        UpdateCachedParentTransform();
    }
    InvalidateWorldTransform();
}

void TransformComponent::UpdateLocalTransform() const
{
    // T(position) * R(rotation) * S(scale), with the rotation taken as it
    // was stored (not normalised).
    const float x = m_LocalRotation.getX();
    const float y = m_LocalRotation.getY();
    const float z = m_LocalRotation.getZ();
    const float w = m_LocalRotation.getW();
    const float sx = m_LocalScale.getX();
    const float sy = m_LocalScale.getY();
    const float sz = m_LocalScale.getZ();
    m_LocalMatrix.setCol(0, Vector4(1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z,
                                    2.0f * x * z - 2.0f * w * y, 0.0f) *
                                sx);
    m_LocalMatrix.setCol(1, Vector4(2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z,
                                    2.0f * y * z + 2.0f * w * x, 0.0f) *
                                sy);
    m_LocalMatrix.setCol(2, Vector4(2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x,
                                    1.0f - 2.0f * x * x - 2.0f * y * y, 0.0f) *
                                sz);
    m_LocalMatrix.setCol(3, Vector4(m_LocalPosition, 1.0f));
    m_LocalStale = false;
}

void TransformComponent::UpdateWorldTransform() const
{
    if (m_LocalStale)
        UpdateLocalTransform();
    if (!m_WorldSpace && m_CachedParent) {
        // A chain of stale ancestors is brought up to date from the top.
        if (m_CachedParent->m_WorldStale)
            m_CachedParent->UpdateWorldTransform();
        m_WorldMatrix = m_CachedParent->m_WorldMatrix * m_LocalMatrix;
    } else {
        m_WorldMatrix = m_LocalMatrix;
    }
    m_WorldStale = false;
    if (m_CachedParent)
        m_CachedParent->m_ChildrenStale = false;
}

void TransformComponent::UpdateCachedParentTransform()
{
    TransformComponent* parent = nullptr;
    const Actor* actor = GetActorPointer();
    if (!m_WorldSpace && actor) {
        for (const Actor* ancestor = actor->GetParent(); ancestor && !parent; ancestor = ancestor->GetParent())
            parent = dynamic_cast<TransformComponent*>(ancestor->GetComponent(Type()).get());
    }
    if (parent == m_CachedParent)
        return;
    if (m_CachedParent) {
        orvostl::vector<TransformComponent*>& siblings = m_CachedParent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    if (parent) {
        parent->m_Children.push_back(this);
        parent->m_ChildrenStale = false;
    }
    m_CachedParent = parent;
    InvalidateWorldTransform();
}

void TransformComponent::InvalidateChildrenWorldTransforms()
{
    // A body moved several times a step would otherwise visit every child
    // each time, though none has been read since the first.
    if (m_ChildrenStale)
        return;
    m_ChildrenStale = true;
    for (TransformComponent* child : m_Children) {
        // A stale child has stale descendants already.
        if (child->m_WorldStale)
            continue;
        child->m_WorldStale = true;
        child->InvalidateChildrenWorldTransforms();
    }
}

void TransformComponent::InvalidateWorldTransform()
{
    const bool wasClean = !m_WorldStale;
    m_WorldStale = true;
    if (wasClean)
        InvalidateChildrenWorldTransforms();
}

}  // namespace transforms
}  // namespace componentsold
}  // namespace qx
