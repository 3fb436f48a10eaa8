#pragma once
// The walls of a track gathered into one triangle mesh when the actor
// enters its scene, for the track component to answer wall queries with.
// Built on the loader thread on a scene no other thread sees yet.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/componentsold/Component.h"
#include "zarn/physics/TriangleMeshShape.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace physics {
class MeshShapeComponent;
}

namespace track {

class TrackWallShapeComponent : public qx::componentsold::Component {
public:
    TrackWallShapeComponent();
    ~TrackWallShapeComponent() override;

    // "WallShapeComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Builds the wall mesh; none without wall meshes.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    // "WallMeshShapes".
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Replaces the wall mesh with one made from the whole list.
    void BuildInternalTriangleMeshShape(const physics::TriangleMeshShape::MeshShapeList& meshShapes);

    // In data order; an unresolved entry stays as a null reference.
    physics::TriangleMeshShape::MeshShapeList wallMeshShapes;
    boost::shared_ptr<physics::TriangleMeshShape> triangleMeshShape;
};

}  // namespace track
}  // namespace zarn
