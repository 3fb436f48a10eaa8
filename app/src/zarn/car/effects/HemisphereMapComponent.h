#pragma once
// The environment map on a car's paint and glass: a top-down picture of the
// sky and scenery looked up by each vertex's normal, turned by the car's
// and the camera's transforms, so that the reflection slides over the body
// as both move. The component gives the car's reflective meshes a second
// texture unit holding its own copy of the map, feeds the meshes' byte
// normals into that unit as texture coordinates, and every frame rewrites
// the copy's texture transform.
//
// rotateWithCar chooses whether the map turns with the car's world
// transform (the bumper and chase views) or stays unturned (the bonnet
// view, where the turned map swims across the bonnet). Written by the race
// scene when the in-game view changes; true when made.
//
// Thread and owner: built with its meshes on a loader worker before the car
// enters a scene (the meshes are not yet shared with the game thread), then
// updated on the game thread only. The camera manager is held weakly: the
// map stops moving once the scene that owns the manager has gone.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "general/components/UpdateComponent.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qx/OrvoSTL.h"
#include "vectormath/Vectormath.h"

namespace m3g {
class Mesh;
class Texture2D;
}  // namespace m3g

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace cameras {
class CameraControllerManager;
}

namespace car {

class HemisphereMapComponent : public general::components::UpdateComponent {
public:
    typedef orvostl::vector<midp::ReferenceCountedPointer<m3g::Mesh>> MeshList;

    // Byte normals (-127 to 127) times this land at about -1 to 1.
    static constexpr float kNormalScale = 2.0f / 255.0f;
    // The map's unit; unit 0 keeps the paint.
    static constexpr int kMapTextureUnit = 1;

    // No texture and no meshes: a component that only carries the flag.
    HemisphereMapComponent();
    // Duplicates the texture and gives every mesh of the list the map in
    // unit 1 (each submesh gets its own copy of its appearance). A mesh
    // whose normals are not three bytes each gets no map, with a log line;
    // the meshes after it still do. With no texture no mesh is touched.
    HemisphereMapComponent(const MeshList& meshes, const midp::ReferenceCountedPointer<m3g::Texture2D>& texture,
                           const boost::shared_ptr<cameras::CameraControllerManager>& cameras);
    ~HemisphereMapComponent() override;

    // "HemisphereMapComponent", derived from the update component's type;
    // it has no create or deserialize operation: the map is added in code
    // by the car loaders, never from prefab data.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    // A component made in code without meshes (as the default constructor).
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // The record carries nothing the component reads.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Rewrites the copy's texture transform from the actor's world transform
    // (or the identity, see rotateWithCar) and the inverse of the composite
    // camera's local transform. Nothing once the camera manager has gone,
    // without a texture or without a transform on the actor.
    void Update(const qx::Timestep& step) override;

    // matrix becomes the texture matrix of matrix x second: for a normal n
    // the map is read at s = 0.5 (row 0 . n) + 0.5 and t = 0.5 (row 2 . n)
    // + 0.5 of the product, so that a normal pointing straight up or down
    // reads the middle of the map.
    static void TransformHemisphereMap(Vectormath::Aos::Matrix4& matrix, const Vectormath::Aos::Matrix4& second);

    // The component's own copy of the map (null without a texture).
    const midp::ReferenceCountedPointer<m3g::Texture2D>& GetTexture() const { return m_Texture; }

    bool rotateWithCar;

private:
    // Whether the mesh took the map; false (with a log line) for a mesh
    // without byte normals or whose vertex buffer is frozen.
    bool InternalPrepareMesh(m3g::Mesh& mesh, int index);

    midp::ReferenceCountedPointer<m3g::Texture2D> m_Texture;
    boost::weak_ptr<cameras::CameraControllerManager> m_Cameras;
};

}  // namespace car
}  // namespace zarn
