#pragma once
// The mesh the renderer draws for an actor. Loaded components build a mesh
// object of their own from a vertex buffer, index buffers and appearances of
// a ".m3g" file (the buffers and appearances stay shared with the file); game
// code may also hand in a mesh it built. While the actor is in a scene the
// component is on the scene's mesh list. An actor whose world matrix mirrors
// gets its own appearance copies with swapped face culling, so that the
// faces the mirroring turned around are the ones culled.

#include <cstdint>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/m3g/NodeComponent.h"

namespace qx {
namespace componentsold {
namespace m3g {

class MeshComponent : public NodeComponent {
public:
    // Meshes load before transforms (-5) and the default components (0).
    static constexpr int32_t kDeserializePriority = -10;

    MeshComponent();
    // Shares the caller's mesh (no copy); a null pointer gives no mesh.
    explicit MeshComponent(const midp::ReferenceCountedPointer<::m3g::Mesh>& mesh);
    ~MeshComponent() override;

    static const ComponentType* Type();
    const ComponentType* GetType() const override;
    static component_ptr<Component> Create();
    static void Deserialize(const component_ptr<Component>& component, const serialization::Object& record,
                            SceneDeserializer& deserializer);

    // Binds the node, joins the scene's mesh list and gives a mirrored actor
    // its culling-swapped appearances. A component without a mesh stays off
    // the list: the renderer expects a mesh on every listed component.
    void OnActorAddedToScene(Scene* scene) override;
    void OnRemovedFromScene(Scene* scene) override;
    int32_t GetDeserializePriority() const override;
    // "VertexBuffer", "IndexBuffers" and "Appearances" through the asset
    // collection. Always makes a new mesh, even when nothing resolves.
    void LoadData(ISceneLookup& lookup, const serialization::Object& record) override;

    const midp::ReferenceCountedPointer<::m3g::Mesh>& GetMesh() const { return m_Mesh; }
    // Draws the donor's mesh (shared, not copied) from now on, as a track
    // piece takes the road of an environment's alternative. The mesh comes
    // with the donor's culling swap, so that a mirroring actor does not swap
    // it a second time; a component that entered its scene without a mesh
    // stays off the scene's mesh list.
    void TakeMesh(const MeshComponent& donor);

private:
    void SetMesh(const midp::ReferenceCountedPointer<::m3g::Mesh>& mesh);
    // Replaces each submesh's appearance by a copy whose culling is swapped.
    void SwapCulling();

    midp::ReferenceCountedPointer<::m3g::Mesh> m_Mesh;
    // Whether the submeshes hold culling-swapped copies, so that entering a
    // scene again does not swap them back while the actor still mirrors.
    bool m_CullingSwapped;
};

}  // namespace m3g
}  // namespace componentsold
}  // namespace qx
