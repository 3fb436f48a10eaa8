/*
 * Builds the ground mesh when the actor enters a scene and records a ground for each part the mesh
 * accepts. The table has no part numbers of its own, so both are filled in the same loop and must
 * stay in step. A ray test then uses the part index of the hit to look up the ground in that
 * table.
 */
#include "zarn/physics/GroundColliderComponent.h"

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/LogBuffer.h"
#include "zarn/physics/MeshShapeComponent.h"

namespace zarn {
namespace physics {

using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::component_ptr;

namespace {

qx::log::LogBuffer g_Warn("Physics/GroundCollider/warn", &qx::log::warn, true, false);

}  // namespace

GroundColliderComponent::GroundColliderComponent() : m_GroundMaterials(new GroundMaterialsComponent()) {}

// The table is created in the constructor and owned through a plain pointer, so it is freed here.
GroundColliderComponent::~GroundColliderComponent()
{
    delete m_GroundMaterials;
}

const ComponentType* GroundColliderComponent::Type()
{
    // Scene data are read by the parent's Deserialize, so a ground collider takes the same record
    // as a mesh collider; only the building differs.
    return qx::componentsold::DefineComponentType<GroundColliderComponent>(
        L"GroundColliderComponent", MeshColliderComponent::Type(), &Create, &MeshColliderComponent::Deserialize);
}

const ComponentType* GroundColliderComponent::GetType() const
{
    return Type();
}

component_ptr<Component> GroundColliderComponent::Create()
{
    return component_ptr<Component>(new GroundColliderComponent());
}

// Takes the place of the parent's build rather than adding to it. With no mesh shapes it returns
// before clearing, so an earlier mesh and its table stay together.
void GroundColliderComponent::OnActorAddedToScene(qx::componentsold::Scene*)
{
    const TriangleMeshShape::MeshShapeList& shapes = GetMeshShapes();
    if (shapes.empty())
        return;
    // Parts are numbered from 0 again in the new mesh; entries left from a
    // previous build would give them the old mesh's grounds.
    m_GroundMaterials->Clear();
    boost::shared_ptr<TriangleMeshShape> mesh = boost::make_shared<TriangleMeshShape>();
    for (size_t s = 0; s < shapes.size(); ++s) {
        const MeshShapeComponent* shape = shapes[s].get();
        if (!shape) {
            QX_LOG(g_Warn) << "GroundCollider: mesh shape " << s << " is missing; left out\n";
            continue;
        }
        // A shape without an actor or a transform contributes its vertices untransformed.
        Vectormath::Aos::Matrix4 transform = Vectormath::Aos::Matrix4::identity();
        qx::componentsold::Actor* actor = shape->GetActorPointer();
        if (actor && actor->GetTransformComponent())
            transform = actor->GetTransformComponent()->GetWorldTransform();
        if (!mesh->AddVertexBuffer(shape->GetVertexBuffer().get(), transform))
            continue;
        const orvostl::vector<MeshShapeComponent::IndexBufferPtr>& indexBuffers = shape->GetIndexBuffers();
        const orvostl::vector<qx::String>& names = shape->GetMaterialNames();
        for (size_t i = 0; i < indexBuffers.size(); ++i) {
            const int part = mesh->AddIndexBuffer(indexBuffers[i].get(), false);
            // AddMaterial appends whatever index it is given, so a refused buffer must add
            // nothing. If the second of three buffers is refused, the third becomes part 1 and its
            // ground has to be entry 1.
            if (part < 0)
                continue;
            // Names pair with index buffers by position in the shape, not by part number, so a
            // refused buffer still uses up its name.
            const GroundMaterialDefinition ground =
                i < names.size() ? GroundMaterialsComponent::ParseMaterialName(names[i])
                                 : GroundMaterialsComponent::ParseMaterialName(qx::String());
            m_GroundMaterials->AddMaterial(part, ground.type, ground.material);
        }
    }
    mesh->Finalise();
    InternalSetTriangleMesh(mesh);
}

bool GroundColliderComponent::RayTest(const Vectormath::Aos::Vector3& start, const Vectormath::Aos::Vector3& direction,
                                      float length, RaycastResult& result) const
{
    const boost::shared_ptr<TriangleMeshShape>& mesh = GetTriangleMesh();
    if (!mesh || !mesh->RayTest(result, start, direction, length))
        return false;
    // The lookup relies on the mesh having set partIndex for the hit; an index outside the table
    // gives road without material.
    const GroundMaterialDefinition ground = m_GroundMaterials->GetMaterialForPart(result.partIndex);
    result.groundMaterial = ground.material;
    result.groundMaterialType = ground.type;
    return true;
}

}  // namespace physics
}  // namespace zarn
