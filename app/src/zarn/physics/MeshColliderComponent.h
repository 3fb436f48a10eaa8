#pragma once
// A static triangle-mesh collider made of one or more collision mesh
// shapes, named by scene path. The mesh is baked in world coordinates when
// the actor enters a scene; the body that collects the collider must be
// registered after that (the physics world registers the bodies of actors
// already in the scene).
//
// Mesh shapes whose path does not resolve keep an empty entry and are
// skipped when the mesh is built, with a log line; a collider left without
// any triangles has no shape, and no body takes it.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "zarn/physics/ColliderComponent.h"
#include "zarn/physics/TriangleMeshShape.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace physics {

class MeshShapeComponent;

class MeshColliderComponent : public ColliderComponent {
public:
    MeshColliderComponent();
    ~MeshColliderComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Builds the triangle mesh (again, each time the actor enters a scene).
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    // "MeshShapes": [{"path"}], one entry each, empty where a path does not
    // name a mesh shape.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Replaces the triangle mesh. The body keeps the shape it attached
    // until it detaches the collider, so a rebuild while attached keeps the
    // old mesh alive until then.
    void BuildInternalTriangleMeshShape(const TriangleMeshShape::MeshShapeList& meshShapes);

    btCollisionShape* GetCollisionShape() override;
    const TriangleMeshShape::MeshShapeList& GetMeshShapes() const { return m_MeshShapes; }
    void AddMeshShape(const qx::componentsold::component_ptr<MeshShapeComponent>& shape)
    {
        m_MeshShapes.push_back(shape);
    }
    const boost::shared_ptr<TriangleMeshShape>& GetTriangleMesh() const { return m_TriangleMeshShape; }

protected:
    // Replaces the triangle mesh, keeping the attached one alive as
    // BuildInternalTriangleMeshShape does.
    void InternalSetTriangleMesh(const boost::shared_ptr<TriangleMeshShape>& mesh);

private:
    TriangleMeshShape::MeshShapeList m_MeshShapes;
    boost::shared_ptr<TriangleMeshShape> m_TriangleMeshShape;
    // The mesh whose shape the body holds, kept until it is detached.
    boost::shared_ptr<TriangleMeshShape> m_AttachedMesh;
};

}  // namespace physics
}  // namespace zarn
