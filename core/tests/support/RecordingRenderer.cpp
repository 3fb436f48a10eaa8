/*
 * Stands in for a drawing back end by turning drawing requests into short text entries, so a test
 * can compare their order with what it expects. The scene helper builds meshes and registers a
 * name for each index buffer with its recorder, and by those names the draws are told apart.
 * Matrices, alphas and merged runs also go to lists of their own, in order of arrival. Nothing
 * here empties the lists, so entries pile up until the test clears them.
 */
#include "support/RecordingRenderer.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"

namespace support {

void RecordingRenderer::SetProjectionAndViewTransform(const Vectormath::Aos::Matrix4&,
                                                      const Vectormath::Aos::Matrix4&)
{
    calls.push_back("camera");
}

void RecordingRenderer::PushModelTransform(const Vectormath::Aos::Matrix4& m)
{
    calls.push_back("push");
    pushed.push_back(m);
}

void RecordingRenderer::PopModelTransform()
{
    calls.push_back("pop");
}

void RecordingRenderer::Clear(const m3g::Background*)
{
    calls.push_back("clear");
}

boost::shared_ptr<qx::m3g::IFrameBuffer> RecordingRenderer::GetFrameBuffer() const
{
    return {};
}

void RecordingRenderer::Render(const m3g::VertexBuffer*, const m3g::IndexBuffer* ib, const m3g::AppearanceBase*,
                               float alpha, const m3g::MeshExtensions*)
{
    // The lookup adds an empty name for an index buffer that was not registered, so its draw is
    // recorded as "draw " with nothing after it.
    calls.push_back("draw " + names[ib]);
    // Skinned draws add no alpha, so once the two kinds mix, positions here no longer match those
    // in Draws.
    alphas.push_back(alpha);
}

void RecordingRenderer::Render(const m3g::VertexBuffer*, const m3g::VertexArray*, const m3g::VertexArray*,
                               const orvostl::vector<m3g::Transform>&, const m3g::IndexBuffer* ib,
                               const m3g::AppearanceBase*, float, const m3g::MeshExtensions*)
{
    calls.push_back("skinned " + names[ib]);
}

void RecordingRenderer::RenderVBO(qx::m3g::VBO& vbo, const m3g::MergeIndexList& indices, const m3g::Appearance* look)
{
    MergedRun run;
    run.vertices.assign(vbo.GetVertices(), vbo.GetVertices() + vbo.GetVertexCount());
    // An index above 32767 has wrapped negative in the short: 40000 arrives as -25536 and the cast
    // brings back 40000.
    for (short i : indices)
        run.indices.push_back(static_cast<uint16_t>(i));
    run.appearance = look;
    run.changed = vbo.IsChanged();
    // Cleared only after the flag is recorded, so a later run shows a change only if the flag was
    // set again.
    vbo.SetChanged(false);
    runs.push_back(run);
    calls.push_back("merged");
}

boost::shared_ptr<qx::m3g::IFrameBuffer> RecordingRenderer::CreateFrameBuffer()
{
    return {};
}

boost::shared_ptr<qx::m3g::IRenderBuffer> RecordingRenderer::CreateColorRenderBuffer(int, int, int)
{
    return {};
}

boost::shared_ptr<qx::m3g::IRenderBuffer> RecordingRenderer::CreateDepthRenderBuffer(int, int, int, int)
{
    return {};
}

std::vector<std::string> RecordingRenderer::Draws() const
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind("draw ", 0) == 0 || c.rfind("skinned ", 0) == 0)
            out.push_back(c);
    return out;
}

RecordingScene::RecordingScene() : world(new m3g::World()), vertices(new m3g::VertexBuffer()) {}

RecordingScene::~RecordingScene() = default;

// The scene's hold on the buffer keeps the returned pointer valid, and keeps its address, the key
// in names, from being reused by another buffer.
m3g::IndexBuffer* RecordingScene::Indices(const std::string& name)
{
    m3g::IndexBuffer* ib = new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 1, 0);
    keep.push_back(midp::ReferenceCountedPointer<m3g::Object3D>(ib));
    renderer.names[ib] = name;
    return ib;
}

m3g::Appearance* RecordingScene::Look(int layer, int blending)
{
    m3g::Appearance* a = new m3g::Appearance();
    keep.push_back(midp::ReferenceCountedPointer<m3g::Object3D>(a));
    a->SetLayer(layer);
    if (blending != 68) {
        m3g::CompositingMode* c = new m3g::CompositingMode();
        c->SetBlending(blending);
        a->SetCompositingMode(c);
    }
    return a;
}

// Each mesh gets an index buffer of its own, which lets its draw be named. The mesh is not put in
// keep, so its lifetime rests on the parent.
m3g::Mesh* RecordingScene::AddMesh(m3g::Group* parent, const std::string& name, m3g::Appearance* look,
                                   m3g::VertexBuffer* vb)
{
    m3g::Mesh* mesh = new m3g::Mesh(vb ? vb : vertices.get(), Indices(name), look);
    parent->AddChild(mesh);
    return mesh;
}

}  // namespace support
