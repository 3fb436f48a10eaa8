/*
 * Backs a collider component with a Bullet box shape that the component owns. Loading runs from
 * Deserialize through LoadData to SetHalfExtents, the one place here that builds the shape. Until
 * valid half extents have arrived there is no shape: GetCollisionShape returns null and
 * CalculateMinAndMaxPoints returns false.
 */
#include "zarn/physics/BoxColliderComponent.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include "general/math/MathUtilities.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Object.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "zarn/physics/BulletConversions.h"

namespace zarn {
namespace physics {

namespace {

qx::log::LogBuffer g_Warn("Physics/BoxColliderComponent/warn", &qx::log::warn, true, false);

}  // namespace

using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::component_ptr;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

BoxColliderComponent::BoxColliderComponent() : m_BoxShape(nullptr) {}

BoxColliderComponent::~BoxColliderComponent()
{
    // Out of the body's compound shape before the box goes.
    InternalDetachFromRigidBody();
    delete m_BoxShape;
}

const ComponentType* BoxColliderComponent::Type()
{
    return qx::componentsold::DefineComponentType<BoxColliderComponent>(
        L"BoxColliderComponent", ColliderComponent::Type(), &Create, &Deserialize);
}

const ComponentType* BoxColliderComponent::GetType() const
{
    return Type();
}

component_ptr<Component> BoxColliderComponent::Create()
{
    return component_ptr<Component>(new BoxColliderComponent());
}

void BoxColliderComponent::Deserialize(const component_ptr<Component>& component,
                                       const qx::serialization::Object& record,
                                       qx::componentsold::SceneDeserializer& deserializer)
{
    component_ptr<BoxColliderComponent> box = qx::componentsold::component_ptr_cast<BoxColliderComponent>(component);
    if (box)
        box->LoadData(deserializer, record);
}

void BoxColliderComponent::LoadData(qx::componentsold::ISceneLookup&, const qx::serialization::Object& record)
{
    SetHalfExtents(
        general::math::MathUtilities::DeserializeVector(record.Get<qx::serialization::Object>(L"HalfExtents")));
}

// Returns false on a non-finite, zero or negative extent. Both checks run before the delete, so a
// refused call keeps the previous box, or null if there was none.
bool BoxColliderComponent::SetHalfExtents(const Vector3& halfExtents)
{
    const float x = halfExtents.getX();
    const float y = halfExtents.getY();
    const float z = halfExtents.getZ();
    QX_FAIL_NOT_FINITE_V(g_Warn, false, x, y, z);
    // The library keeps its margin inside the box: a box no larger than zero
    // would have a negative inner box.
    QX_FAIL_COND_V(!(x > 0.0f && y > 0.0f && z > 0.0f), g_Warn, false,
                   "half extents " << x << ", " << y << ", " << z);
    delete m_BoxShape;
    m_BoxShape = new btBoxShape(ToBullet(halfExtents));
    return true;
}

// The component keeps ownership, and each accepted SetHalfExtents replaces the shape, so a pointer
// from an earlier call is then stale.
btCollisionShape* BoxColliderComponent::GetCollisionShape()
{
    return m_BoxShape;
}

bool BoxColliderComponent::CalculateMinAndMaxPoints(const Matrix4& m, Vector3& first, Vector3& second) const
{
    if (!m_BoxShape)
        return false;
    // Bullet stores the extents reduced by the margin, so adding it back restores the full size:
    // with a margin of 0.04, a half extent of 1 is stored as 0.96.
    const btVector3 h = m_BoxShape->getHalfExtentsWithoutMargin() +
                        btVector3(m_BoxShape->getMargin(), m_BoxShape->getMargin(), m_BoxShape->getMargin());
    const Vector3 t = m.getTranslation();
    // Multiplying a Vector3 applies no translation, so arm is only the turned half diagonal.
    // Unrotated half extents (1, 2, 3) at (10, 0, 0) give (9, -2, -3) and (11, 2, 3).
    const Vector3 arm = m * Vector3(h.x(), h.y(), h.z());
    first = t - arm;
    second = t + arm;
    return true;
}

}  // namespace physics
}  // namespace zarn
