/*
 * Collects mesh shapes from scene data and bakes them into one triangle mesh when the actor enters
 * a scene. Loading therefore has to come before entering the scene, or there is nothing to build.
 * Each build goes through InternalSetTriangleMesh, which also manages the lifetime of a mesh that
 * a body may still be using.
 */
#include "zarn/physics/MeshColliderComponent.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>

#include <boost/make_shared.hpp>

#include "qx/componentsold/ISceneLookup.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "zarn/physics/MeshShapeComponent.h"

namespace zarn {
namespace physics {

using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::component_ptr;
namespace sb = qx::serialization;

MeshColliderComponent::MeshColliderComponent() {}

MeshColliderComponent::~MeshColliderComponent()
{
    // Out of the body's compound shape before the mesh goes.
    InternalDetachFromRigidBody();
}

const ComponentType* MeshColliderComponent::Type()
{
    return qx::componentsold::DefineComponentType<MeshColliderComponent>(
        L"MeshColliderComponent", ColliderComponent::Type(), &Create, &Deserialize);
}

const ComponentType* MeshColliderComponent::GetType() const
{
    return Type();
}

component_ptr<Component> MeshColliderComponent::Create()
{
    return component_ptr<Component>(new MeshColliderComponent());
}

void MeshColliderComponent::Deserialize(const component_ptr<Component>& component, const sb::Object& record,
                                        qx::componentsold::SceneDeserializer& deserializer)
{
    component_ptr<MeshColliderComponent> collider =
        qx::componentsold::component_ptr_cast<MeshColliderComponent>(component);
    // The cast gives null when the component is not a mesh collider, and the record is then
    // ignored.
    if (collider)
        collider->LoadData(deserializer, record);
}

void MeshColliderComponent::OnActorAddedToScene(qx::componentsold::Scene*)
{
    if (!m_MeshShapes.empty())
        BuildInternalTriangleMeshShape(m_MeshShapes);
}

// Appends without clearing, so loading a second record adds its shapes to those already listed.
void MeshColliderComponent::LoadData(qx::componentsold::ISceneLookup& lookup, const sb::Object& record)
{
    const sb::Array shapes = record.Get<sb::Array>(L"MeshShapes");
    for (int i = 0; i < shapes.Size(); ++i)
        m_MeshShapes.push_back(lookup.FindComponent<MeshShapeComponent>(shapes.Get<sb::Object>(i)));
}

void MeshColliderComponent::BuildInternalTriangleMeshShape(const TriangleMeshShape::MeshShapeList& meshShapes)
{
    InternalSetTriangleMesh(boost::make_shared<TriangleMeshShape>(meshShapes));
}

// While a body is attached, only the first replacement saves the old mesh. Going from A to B keeps
// A; going on to C still keeps A, and this collider drops B, which the body never took. After the
// body has let go, A is released at the next replacement or with the collider.
void MeshColliderComponent::InternalSetTriangleMesh(const boost::shared_ptr<TriangleMeshShape>& mesh)
{
    // The body refers to the shape it attached until it lets the collider
    // go; that mesh has to outlive the rebuild.
    if (GetRigidBody() && !m_AttachedMesh)
        m_AttachedMesh = m_TriangleMeshShape;
    else if (!GetRigidBody())
        m_AttachedMesh.reset();
    m_TriangleMeshShape = mesh;
}

// Returns the newest mesh's shape, which after a rebuild while attached is not the one the body
// holds.
btCollisionShape* MeshColliderComponent::GetCollisionShape()
{
    return m_TriangleMeshShape ? m_TriangleMeshShape->GetTriangleMeshShape() : nullptr;
}

}  // namespace physics
}  // namespace zarn
