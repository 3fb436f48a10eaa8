#pragma once
// A recording back end at the renderer's seam: it writes down what the
// flattening side asks of it (camera, model pushes and pops, clears, draws
// named by their index buffer, merged runs) instead of drawing, for the
// tests of the renderer and of the passes that hand it meshes. RecordingScene
// owns the 3D objects of one small world drawn through it.

#include <map>
#include <string>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/m3g/VBO.h"
#include "vectormath/Matrix4.h"

namespace m3g {
class Appearance;
class Group;
class IndexBuffer;
class Mesh;
class Object3D;
class VertexBuffer;
class World;
}  // namespace m3g

namespace support {

class RecordingRenderer : public m3g::Renderer {
public:
    std::vector<std::string> calls;
    // The name each draw of an index buffer is recorded under.
    std::map<const m3g::IndexBuffer*, std::string> names;
    std::vector<Vectormath::Aos::Matrix4> pushed;
    std::vector<float> alphas;

    void SetProjectionAndViewTransform(const Vectormath::Aos::Matrix4&, const Vectormath::Aos::Matrix4&) override;
    void PushModelTransform(const Vectormath::Aos::Matrix4& m) override;
    void PopModelTransform() override;
    void SetViewport(int, int, int, int) override {}
    void GetViewport(int&, int&, int&, int&) override {}
    void Clear(const m3g::Background*) override;
    void Bind(const boost::shared_ptr<qx::m3g::IFrameBuffer>&) override {}
    void Release() override {}
    boost::shared_ptr<qx::m3g::IFrameBuffer> GetFrameBuffer() const override;
    void SetFog(const midp::ReferenceCountedPointer<m3g::Fog>&) override {}
    using m3g::Renderer::Render;
    void Render(const m3g::VertexBuffer*, const m3g::IndexBuffer* ib, const m3g::AppearanceBase*, float alpha,
                const m3g::MeshExtensions*) override;
    void Render(const m3g::VertexBuffer*, const m3g::VertexArray*, const m3g::VertexArray*,
                const orvostl::vector<m3g::Transform>&, const m3g::IndexBuffer* ib, const m3g::AppearanceBase*,
                float, const m3g::MeshExtensions*) override;
    // A merged run as the back end would receive it.
    struct MergedRun {
        std::vector<qx::m3g::VBO::Vertex> vertices;
        std::vector<int> indices;  // as GL reads them: unsigned
        const m3g::Appearance* appearance;
        bool changed;
    };
    std::vector<MergedRun> runs;
    void RenderVBO(qx::m3g::VBO& vbo, const m3g::MergeIndexList& indices, const m3g::Appearance* look) override;
    // The merge tests hand the pass a list in the order they built it.
    using m3g::Renderer::RenderRenderNodeList;

    int GetMaxSamples() const override { return 0; }
    boost::shared_ptr<qx::m3g::IFrameBuffer> CreateFrameBuffer() override;
    boost::shared_ptr<qx::m3g::IRenderBuffer> CreateColorRenderBuffer(int, int, int) override;
    boost::shared_ptr<qx::m3g::IRenderBuffer> CreateDepthRenderBuffer(int, int, int, int) override;
    void ValidateTexture(const boost::intrusive_ptr<m3g::Texture2D>&) override {}
    void DeleteImage2DPlatformData(m3g::Image2DPlatformData&) override {}

    // The draws among the calls, ordinary and skinned.
    std::vector<std::string> Draws() const;
};

// Owns the objects of one small scene: a world, one shared vertex buffer and
// whatever index buffers and appearances the test makes.
struct RecordingScene {
    RecordingRenderer renderer;
    midp::ReferenceCountedPointer<m3g::World> world;
    midp::ReferenceCountedPointer<m3g::VertexBuffer> vertices;
    std::vector<midp::ReferenceCountedPointer<m3g::Object3D>> keep;

    RecordingScene();
    ~RecordingScene();

    // One triangle, recorded under the name.
    m3g::IndexBuffer* Indices(const std::string& name);
    // An appearance of the layer; blending 68 (replace) is the default
    // compositing, which needs no compositing mode.
    m3g::Appearance* Look(int layer, int blending);
    m3g::Mesh* AddMesh(m3g::Group* parent, const std::string& name, m3g::Appearance* look,
                       m3g::VertexBuffer* vb = nullptr);
};

}  // namespace support
