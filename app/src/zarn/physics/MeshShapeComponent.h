#pragma once
// The collision geometry of one mesh, taken from the scene's 3D assets: a
// vertex buffer, its index buffers (each read as a triangle list) and the
// material name of each index buffer, by position. Not a collider itself:
// mesh colliders name mesh shapes by scene path and bake them into one
// triangle mesh when their actor enters a scene.
//
// Loading thread, then game thread; the buffers are only read after load.

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace physics {

class MeshShapeComponent : public qx::componentsold::Component {
public:
    using VertexBufferPtr = midp::ReferenceCountedPointer<m3g::VertexBuffer>;
    using IndexBufferPtr = midp::ReferenceCountedPointer<m3g::IndexBuffer>;

    MeshShapeComponent();
    ~MeshShapeComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Nothing happens when the actor enters a scene.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    // "VertexBuffer" (asset reference; empty when it names no vertex
    // buffer), "IndexBuffers" (asset references; other kinds skipped) and
    // "MaterialNames" ([{"Name"}], an empty name where "Name" is missing).
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    const VertexBufferPtr& GetVertexBuffer() const { return m_VertexBuffer; }
    const orvostl::vector<IndexBufferPtr>& GetIndexBuffers() const { return m_IndexBuffers; }
    const orvostl::vector<qx::String>& GetMaterialNames() const { return m_MaterialNames; }

    // For shapes made in code.
    void SetVertexBuffer(const VertexBufferPtr& buffer) { m_VertexBuffer = buffer; }
    void AddIndexBuffer(const IndexBufferPtr& buffer, const qx::String& materialName);

private:
    VertexBufferPtr m_VertexBuffer;
    orvostl::vector<IndexBufferPtr> m_IndexBuffers;
    orvostl::vector<qx::String> m_MaterialNames;
};

}  // namespace physics
}  // namespace zarn
