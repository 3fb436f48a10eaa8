#include "microedition/m3g/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qx/Orientation.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/debug/ActionList.h"

namespace {

using midp::ReferenceCountedPointer;
using Vectormath::Aos::Matrix4;

// A back end that writes down what the flattening side asks of it.
class RecordingRenderer : public m3g::Renderer {
public:
    std::vector<std::string> calls;
    std::map<const m3g::IndexBuffer*, std::string> names;
    std::vector<Matrix4> pushed;
    std::vector<float> alphas;

    void SetProjectionAndViewTransform(const Matrix4&, const Matrix4&) override { calls.push_back("camera"); }
    void PushModelTransform(const Matrix4& m) override
    {
        calls.push_back("push");
        pushed.push_back(m);
    }
    void PopModelTransform() override { calls.push_back("pop"); }
    void SetViewport(int, int, int, int) override {}
    void GetViewport(int&, int&, int&, int&) override {}
    void Clear(const m3g::Background*) override { calls.push_back("clear"); }
    void Bind(const boost::shared_ptr<qx::m3g::IFrameBuffer>&) override {}
    void Release() override {}
    boost::shared_ptr<qx::m3g::IFrameBuffer> GetFrameBuffer() const override { return {}; }
    void SetFog(const ReferenceCountedPointer<m3g::Fog>&) override {}
    using m3g::Renderer::Render;
    void Render(const m3g::VertexBuffer*, const m3g::IndexBuffer* ib, const m3g::AppearanceBase*, float alpha,
                const m3g::MeshExtensions*) override
    {
        calls.push_back("draw " + names[ib]);
        alphas.push_back(alpha);
    }
    void Render(const m3g::VertexBuffer*, const m3g::VertexArray*, const m3g::VertexArray*,
                const orvostl::vector<m3g::Transform>&, const m3g::IndexBuffer* ib, const m3g::AppearanceBase*,
                float, const m3g::MeshExtensions*) override
    {
        calls.push_back("skinned " + names[ib]);
    }
    // A merged run as the back end would receive it.
    struct MergedRun {
        std::vector<qx::m3g::VBO::Vertex> vertices;
        std::vector<int> indices;  // as GL reads them: unsigned
        const m3g::Appearance* appearance;
        bool changed;
    };
    std::vector<MergedRun> runs;
    void RenderVBO(qx::m3g::VBO& vbo, const m3g::MergeIndexList& indices, const m3g::Appearance* look) override
    {
        MergedRun run;
        run.vertices.assign(vbo.GetVertices(), vbo.GetVertices() + vbo.GetVertexCount());
        for (short i : indices)
            run.indices.push_back(static_cast<uint16_t>(i));
        run.appearance = look;
        run.changed = vbo.IsChanged();
        vbo.SetChanged(false);
        runs.push_back(run);
        calls.push_back("merged");
    }
    using m3g::Renderer::RenderRenderNodeList;

    int GetMaxSamples() const override { return 0; }
    boost::shared_ptr<qx::m3g::IFrameBuffer> CreateFrameBuffer() override { return {}; }
    boost::shared_ptr<qx::m3g::IRenderBuffer> CreateColorRenderBuffer(int, int, int) override { return {}; }
    boost::shared_ptr<qx::m3g::IRenderBuffer> CreateDepthRenderBuffer(int, int, int, int) override { return {}; }
    void ValidateTexture(const boost::intrusive_ptr<m3g::Texture2D>&) override {}
    void DeleteImage2DPlatformData(m3g::Image2DPlatformData&) override {}

    std::vector<std::string> Draws() const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("draw ", 0) == 0 || c.rfind("skinned ", 0) == 0)
                out.push_back(c);
        return out;
    }
};

// Owns the objects of one small scene.
struct Scene {
    RecordingRenderer renderer;
    ReferenceCountedPointer<m3g::World> world{new m3g::World()};
    ReferenceCountedPointer<m3g::VertexBuffer> vertices{new m3g::VertexBuffer()};
    std::vector<ReferenceCountedPointer<m3g::Object3D>> keep;

    m3g::IndexBuffer* Indices(const std::string& name)
    {
        m3g::IndexBuffer* ib = new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 1, 0);
        keep.push_back(ReferenceCountedPointer<m3g::Object3D>(ib));
        renderer.names[ib] = name;
        return ib;
    }
    m3g::Appearance* Look(int layer, int blending)
    {
        m3g::Appearance* a = new m3g::Appearance();
        keep.push_back(ReferenceCountedPointer<m3g::Object3D>(a));
        a->SetLayer(layer);
        if (blending != 68) {
            m3g::CompositingMode* c = new m3g::CompositingMode();
            c->SetBlending(blending);
            a->SetCompositingMode(c);
        }
        return a;
    }
    m3g::Mesh* AddMesh(m3g::Group* parent, const std::string& name, m3g::Appearance* look,
                       m3g::VertexBuffer* vb = nullptr)
    {
        m3g::Mesh* mesh = new m3g::Mesh(vb ? vb : vertices.get(), Indices(name), look);
        parent->AddChild(mesh);
        return mesh;
    }
};

TEST(RendererOrder, DrawsGoByLayerThenOpaqueFirstThenStateThenGeometry)
{
    struct Case {
        const char* what;
        int layerA, blendA, layerB, blendB;
    };
    const Case cases[] = {
        {"lower layer first regardless of blending", -1, 64, 0, 68},
        {"replace before alpha in one layer", 0, 68, 0, 64},
        {"replace before an unlisted blend value", 3, 68, 3, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        // Added in the reverse of the expected order.
        s.AddMesh(s.world.get(), "b", s.Look(c.layerB, c.blendB));
        s.AddMesh(s.world.get(), "a", s.Look(c.layerA, c.blendA));
        s.renderer.Render(static_cast<const m3g::Node*>(s.world.get()), nullptr);
        EXPECT_EQ(s.renderer.Draws(), (std::vector<std::string>{"draw a", "draw b"}));
    }
}

TEST(RendererOrder, BlendedDrawsAreGroupedByTextureNotBlendMode)
{
    Scene s;
    ReferenceCountedPointer<m3g::Texture2D> t1(new m3g::Texture2D()), t2(new m3g::Texture2D());
    m3g::Texture2D* low = std::min(t1.get(), t2.get(), std::less<m3g::Texture2D*>());
    m3g::Texture2D* high = low == t1.get() ? t2.get() : t1.get();
    m3g::Appearance* addOnLow = s.Look(0, 65);
    addOnLow->SetTexture(0, low);
    m3g::Appearance* alphaOnHigh = s.Look(0, 64);
    alphaOnHigh->SetTexture(0, high);
    s.AddMesh(s.world.get(), "high", alphaOnHigh);
    s.AddMesh(s.world.get(), "low", addOnLow);
    s.renderer.Render(static_cast<const m3g::Node*>(s.world.get()), nullptr);
    EXPECT_EQ(s.renderer.Draws(), (std::vector<std::string>{"draw low", "draw high"}));
}

TEST(RendererOrder, SameAppearanceAndVerticesGoByIndexBuffer)
{
    Scene s;
    m3g::Appearance* look = s.Look(0, 68);
    m3g::IndexBuffer* x = s.Indices("x");
    m3g::IndexBuffer* y = s.Indices("y");
    const bool xFirst = std::less<m3g::IndexBuffer*>()(x, y);
    midp::array<m3g::IndexBuffer*> ibs(2);
    midp::array<m3g::Appearance*> looks(2);
    ibs[0] = xFirst ? y : x;
    ibs[1] = xFirst ? x : y;
    looks[0] = looks[1] = look;
    s.world->AddChild(new m3g::Mesh(s.vertices.get(), ibs, looks));
    s.renderer.Render(static_cast<const m3g::Node*>(s.world.get()), nullptr);
    EXPECT_EQ(s.renderer.Draws(), (std::vector<std::string>{xFirst ? "draw x" : "draw y", xFirst ? "draw y" : "draw x"}));
}

// The order must be a strict weak order, or the sort may misbehave: check
// irreflexivity, transitivity and transitivity of ties over a mix of
// skinned and unskinned, opaque and blended records.
TEST(RendererOrder, IsAStrictWeakOrder)
{
    std::vector<m3g::VertexBuffer*> vbs;
    std::vector<ReferenceCountedPointer<m3g::VertexBuffer>> keep;
    for (int i = 0; i < 3; ++i) {
        keep.emplace_back(new m3g::VertexBuffer());
        vbs.push_back(keep.back().get());
    }
    std::vector<m3g::SortedRenderNode> nodes;
    for (int layer : {0, 1})
        for (int blend : {68, 64})
            for (bool skinned : {false, true})
                for (m3g::VertexBuffer* vb : vbs) {
                    m3g::SortedRenderNode n;
                    n.layer = layer;
                    n.blending = blend;
                    n.skinned = skinned;
                    n.vertexBuffer = vb;
                    nodes.push_back(n);
                }
    auto less = m3g::RenderNodeLess;
    auto tie = [&](const m3g::SortedRenderNode& a, const m3g::SortedRenderNode& b) {
        return !less(a, b) && !less(b, a);
    };
    for (const auto& a : nodes) {
        ASSERT_FALSE(less(a, a));
        for (const auto& b : nodes)
            for (const auto& c : nodes) {
                if (less(a, b) && less(b, c)) {
                    ASSERT_TRUE(less(a, c));
                }
                if (tie(a, b) && tie(b, c)) {
                    ASSERT_TRUE(tie(a, c));
                }
            }
    }
    // A blended skinned draw never goes before an opaque one of its layer.
    m3g::SortedRenderNode blendedSkinned = nodes[0], opaqueSkinned = nodes[0];
    blendedSkinned.skinned = opaqueSkinned.skinned = true;
    blendedSkinned.blending = 64;
    blendedSkinned.vertexBuffer = std::min(vbs[0], vbs[1], std::less<m3g::VertexBuffer*>());
    opaqueSkinned.vertexBuffer = blendedSkinned.vertexBuffer == vbs[0] ? vbs[1] : vbs[0];
    EXPECT_TRUE(less(opaqueSkinned, blendedSkinned));
}

TEST(RendererFlatten, ScopeAndRenderingSwitchDecideWhatIsListed)
{
    Scene s;
    m3g::Mesh* inScope = s.AddMesh(s.world.get(), "in", s.Look(0, 68));
    inScope->SetScope(0x2);
    m3g::Mesh* outOfScope = s.AddMesh(s.world.get(), "out", s.Look(1, 68));
    outOfScope->SetScope(0x4);
    m3g::Group* hidden = new m3g::Group();
    s.world->AddChild(hidden);
    hidden->SetRenderingEnable(false);
    m3g::Mesh* underHidden = s.AddMesh(hidden, "hidden", s.Look(2, 68));
    underHidden->SetTranslation(5, 0, 0);
    m3g::Mesh* faded = s.AddMesh(s.world.get(), "faded", s.Look(3, 68));
    faded->SetAlphaFactor(0.0f);

    ReferenceCountedPointer<m3g::Camera> camera(new m3g::Camera());
    camera->SetScope(0x3);
    s.renderer.SetCamera(camera.get(), nullptr);
    s.renderer.Render(static_cast<const m3g::Node*>(s.world.get()), nullptr);
    EXPECT_EQ(s.renderer.Draws(), (std::vector<std::string>{"draw in", "draw faded"}));
    EXPECT_EQ(s.renderer.alphas.back(), 0.0f);
    // Nothing below a switched-off group is updated.
    EXPECT_EQ(underHidden->GetWorldTransform().GetElement(0, 3), 0.0f);

    s.renderer.calls.clear();
    s.renderer.SetCamera(nullptr, nullptr);
    EXPECT_EQ(s.renderer.GetScopeMask(), -1);
    s.renderer.Render(static_cast<const m3g::Node*>(s.world.get()), nullptr);
    EXPECT_EQ(s.renderer.Draws(), (std::vector<std::string>{"draw in", "draw out", "draw faded"}));
}

TEST(RendererFlatten, MeshesArePushedAtTheirWorldMatrixUnlessInWorldSpace)
{
    Scene s;
    m3g::Group* group = new m3g::Group();
    s.world->AddChild(group);
    group->SetTranslation(1, 0, 0);
    m3g::Mesh* placed = s.AddMesh(group, "placed", s.Look(0, 68));
    placed->SetTranslation(0, 2, 0);
    m3g::Mesh* worldSpace = s.AddMesh(s.world.get(), "world", s.Look(1, 68));
    worldSpace->SetUseWorldSpaceTransform(true);

    s.renderer.Render(static_cast<const m3g::Node*>(s.world.get()), nullptr);
    EXPECT_EQ(s.renderer.calls, (std::vector<std::string>{"push", "draw placed", "pop", "draw world"}));
    ASSERT_EQ(s.renderer.pushed.size(), 1u);
    EXPECT_EQ(s.renderer.pushed[0].getElem(3, 0), 1.0f);
    EXPECT_EQ(s.renderer.pushed[0].getElem(3, 1), 2.0f);
}

TEST(RendererFlatten, SkinnedMeshUpdatesItsSkeletonAndDrawsSkinned)
{
    Scene s;
    m3g::SkinnedMesh* skinned = new m3g::SkinnedMesh();
    skinned->SetVertexBuffer(s.vertices.get());
    skinned->SetSubmeshCount(1);
    skinned->SetIndexBuffer(0, s.Indices("skin"));
    skinned->SetAppearance(0, s.Look(0, 68));
    m3g::Group* skeleton = new m3g::Group();
    m3g::Group* bone = new m3g::Group();
    bone->SetTranslation(0, 0, 7);
    skeleton->AddChild(bone);
    skinned->SetSkeleton(skeleton);
    s.world->AddChild(skinned);
    skinned->SetTranslation(3, 0, 0);

    s.renderer.Render(static_cast<const m3g::Node*>(s.world.get()), nullptr);
    EXPECT_EQ(s.renderer.Draws(), (std::vector<std::string>{"skinned skin"}));
    EXPECT_EQ(bone->GetWorldTransform().GetElement(0, 3), 3.0f);
    EXPECT_EQ(bone->GetWorldTransform().GetElement(2, 3), 7.0f);
}

TEST(RendererWorld, DrawsWithItsCameraAndSkipsAWorldWhoseCameraIsDetached)
{
    Scene s;
    s.AddMesh(s.world.get(), "m", s.Look(0, 68));
    ReferenceCountedPointer<m3g::Camera> loose(new m3g::Camera());
    s.world->SetActiveCamera(loose.get());
    s.renderer.Render(s.world.get());
    EXPECT_TRUE(s.renderer.calls.empty());

    m3g::Camera* attached = new m3g::Camera();
    attached->SetTranslation(0, 0, 10);
    s.world->AddChild(attached);
    s.world->SetActiveCamera(attached);
    s.renderer.Render(s.world.get());
    EXPECT_EQ(s.renderer.calls, (std::vector<std::string>{"camera", "clear", "push", "draw m", "pop"}));
    m3g::Transform placement;
    EXPECT_EQ(s.renderer.GetCamera(&placement), attached);
    EXPECT_EQ(placement.GetElement(2, 3), 10.0f);
    EXPECT_EQ(s.renderer.GetViewTransform().GetElement(2, 3), -10.0f);
}

TEST(RendererWorld, CompiledListIsDrawnEachTimeItIsRendered)
{
    Scene s;
    s.AddMesh(s.world.get(), "m", s.Look(0, 68));
    m3g::RenderNodeList list;
    s.renderer.CompileRenderableNodeList(s.world.get(), list);
    s.renderer.Render(list);
    s.renderer.Render(list);
    EXPECT_EQ(s.renderer.Draws(), (std::vector<std::string>{"draw m", "draw m"}));
}

TEST(RendererCamera, NullCameraMeansIdentityAndAllScopes)
{
    RecordingRenderer r;
    ReferenceCountedPointer<m3g::Camera> camera(new m3g::Camera());
    m3g::Transform moved;
    moved.PostTranslate(1, 2, 3);
    r.SetCamera(camera.get(), &moved);
    EXPECT_EQ(camera->GetReferenceCount(), 2);
    r.SetCamera(camera.get(), &moved);
    EXPECT_EQ(camera->GetReferenceCount(), 2);
    r.SetCamera(nullptr, nullptr);
    EXPECT_EQ(camera->GetReferenceCount(), 1);
    m3g::Transform out;
    out.PostTranslate(9, 9, 9);
    EXPECT_EQ(r.GetCamera(&out), nullptr);
    const m3g::Transform identity;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out.GetMatrix()[i], identity.GetMatrix()[i]);
}

TEST(RendererOrientation, RotationTurnsByMinusTheAngle)
{
    RecordingRenderer r;
    r.SetOrientation(boost::shared_ptr<qx::Orientation>(new qx::Orientation(320, 480, 90)));
    const Matrix4& m = r.GetOrientationRotation();
    EXPECT_NEAR(m.getElem(0, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(m.getElem(0, 1), -1.0f, 1e-6f);
    EXPECT_NEAR(m.getElem(1, 0), 1.0f, 1e-6f);
    EXPECT_EQ(m.getElem(2, 2), 1.0f);
    r.SetOrientation(boost::shared_ptr<qx::Orientation>());
    EXPECT_FALSE(r.GetOrientation());
    EXPECT_EQ(r.GetOrientationRotation().getElem(0, 1), 0.0f);
    EXPECT_EQ(r.GetOrientationRotation().getElem(0, 0), 1.0f);
}

// ---------------------------------------------------------------- merging

// Small textured props as the merge pass sees them: 16-bit positions
// (i, 2i, 3i) and texture coordinates (i, -i) for vertex i, explicit
// triangle lists and one shared texture. The list is handed to the pass in
// the order built, without the sort.
struct Props {
    RecordingRenderer renderer;
    ReferenceCountedPointer<m3g::Image2D> image{new m3g::Image2D(m3g::Image2D::RGBA, 1, 1)};
    ReferenceCountedPointer<m3g::Texture2D> texture{new m3g::Texture2D(image.get())};
    std::vector<ReferenceCountedPointer<m3g::Object3D>> keep;
    m3g::RenderNodeList list;

    Props() { renderer.SetMergeDrawCalls(true); }

    template <class T>
    T* Keep(T* object)
    {
        keep.emplace_back(object);
        return object;
    }
    m3g::VertexBuffer* Vertices(int count, float scale = 1.0f, const float* bias = nullptr)
    {
        std::vector<short> p, t;
        for (int i = 0; i < count; ++i) {
            const short k = static_cast<short>(i % 1000);
            p.insert(p.end(), {k, static_cast<short>(2 * k), static_cast<short>(3 * k)});
            t.insert(t.end(), {k, static_cast<short>(-k)});
        }
        m3g::VertexArray* positions = new m3g::VertexArray(count, 3, m3g::VertexArray::kShort);
        positions->Set(0, count, p.data());
        m3g::VertexArray* coords = new m3g::VertexArray(count, 2, m3g::VertexArray::kShort);
        coords->Set(0, count, t.data());
        m3g::VertexBuffer* vb = Keep(new m3g::VertexBuffer());
        vb->SetPositions(positions, scale, bias);
        vb->SetTexCoords(0, coords, 1.0f, static_cast<const float*>(nullptr));
        return vb;
    }
    m3g::IndexBuffer* List(const std::string& name, const std::vector<int>& indices)
    {
        midp::array<int> values(static_cast<int>(indices.size()));
        for (size_t i = 0; i < indices.size(); ++i)
            values[static_cast<int>(i)] = indices[i];
        m3g::IndexBuffer* ib =
            Keep(new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, static_cast<int>(indices.size() / 3), values));
        renderer.names[ib] = name;
        return ib;
    }
    m3g::Appearance* Look(m3g::Texture2D* unit0 = nullptr)
    {
        m3g::Appearance* look = Keep(new m3g::Appearance());
        look->SetTexture(0, unit0 ? unit0 : texture.get());
        return look;
    }
    // A mesh translated along x, its world matrix up to date.
    m3g::Mesh* Prop(m3g::VertexBuffer* vb, m3g::IndexBuffer* ib, m3g::Appearance* look, float x = 0.0f,
                    m3g::Mesh* mesh = nullptr)
    {
        if (!mesh)
            mesh = Keep(new m3g::Mesh(vb, ib, look));
        mesh->SetTranslation(x, 0, 0);
        mesh->GetCompositeTransform(&mesh->GetWorldTransform());
        m3g::SortedRenderNode node;
        node.mesh = mesh;
        node.transform = reinterpret_cast<const Matrix4*>(mesh->GetWorldTransform().GetMatrix());
        node.layer = look ? look->GetLayer() : 0;
        node.skinned = dynamic_cast<m3g::SkinnedMesh*>(mesh) != nullptr;
        node.appearance = mesh->GetAppearance(0);
        node.indexBuffer = mesh->GetIndexBuffer(0);
        node.vertexBuffer = mesh->GetVertexBuffer();
        list.push_back(node);
        return mesh;
    }
    // An ordinary triangle of vertices 0 to 2 with the shared look.
    m3g::Mesh* Triangle(const std::string& name, m3g::Appearance* look, float x = 0.0f)
    {
        return Prop(Vertices(3), List(name, {0, 1, 2}), look, x);
    }
    void Draw() { renderer.RenderRenderNodeList(list); }
    bool AnyMerged() const { return !renderer.runs.empty(); }
};

TEST(RendererMerge, TwoDrawsOfOneAppearanceBecomeOneRunInWorldSpace)
{
    Props p;
    const float bias[3] = {1.0f, 0.0f, 0.0f};
    m3g::VertexBuffer* vb = p.Vertices(3, 0.5f, bias);
    m3g::Appearance* look = p.Look();
    p.Prop(vb, p.List("a", {0, 1, 2}), look, 10.0f);
    p.Prop(vb, p.List("b", {2, 1, 0}), look, 20.0f);
    p.Draw();

    EXPECT_EQ(p.renderer.calls, (std::vector<std::string>{"merged"}));
    ASSERT_EQ(p.renderer.runs.size(), 1u);
    const RecordingRenderer::MergedRun& run = p.renderer.runs[0];
    EXPECT_EQ(run.appearance, look);
    EXPECT_TRUE(run.changed);
    // The second draw's indices are offset by the first draw's three vertices.
    EXPECT_EQ(run.indices, (std::vector<int>{0, 1, 2, 5, 4, 3}));
    ASSERT_EQ(run.vertices.size(), 6u);
    // Vertex 1: bias + 0.5 x (1, 2, 3), then moved by its mesh.
    EXPECT_FLOAT_EQ(run.vertices[1].x, 11.5f);
    EXPECT_FLOAT_EQ(run.vertices[1].y, 1.0f);
    EXPECT_FLOAT_EQ(run.vertices[1].z, 1.5f);
    EXPECT_FLOAT_EQ(run.vertices[4].x, 21.5f);
    EXPECT_FLOAT_EQ(run.vertices[5].u, 2.0f);
    EXPECT_FLOAT_EQ(run.vertices[5].v, -2.0f);
}

TEST(RendererMerge, RunsAreOnlyForTheSwitchedOnPass)
{
    Props p;
    p.renderer.SetMergeDrawCalls(false);
    m3g::Appearance* look = p.Look();
    p.Triangle("a", look);
    p.Triangle("b", look);
    p.Draw();
    EXPECT_FALSE(p.AnyMerged());
    EXPECT_EQ(p.renderer.Draws(), (std::vector<std::string>{"draw a", "draw b"}));
}

TEST(RendererMerge, IneligibleDrawsAreDrawnAloneAndSoIsTheirLonelyNeighbour)
{
    struct Case {
        const char* what;
        // Builds the second draw of the list.
        void (*make)(Props& p, m3g::Appearance* look);
        const char* drawn = "draw n";
    };
    const Case cases[] = {
        {"texture on unit 1", [](Props& p, m3g::Appearance*) {
             m3g::Appearance* two = p.Look();
             two->SetTexture(1, p.texture.get());
             p.Triangle("n", two);
         }},
        {"no texture", [](Props& p, m3g::Appearance*) { p.Triangle("n", p.Keep(new m3g::Appearance())); }},
        {"no appearance", [](Props& p, m3g::Appearance*) {
             p.Prop(p.Vertices(3), p.List("n", {0, 1, 2}), nullptr);
         }},
        {"implicit indices", [](Props& p, m3g::Appearance* look) {
             m3g::IndexBuffer* ib = p.Keep(new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 1, 0));
             p.renderer.names[ib] = "n";
             p.Prop(p.Vertices(3), ib, look);
         }},
        {"strips", [](Props& p, m3g::Appearance* look) {
             m3g::IndexBuffer* ib = p.List("n", {0, 1, 2});
             midp::array<int> lengths(1);
             lengths[0] = 3;
             ib->SetStripLengths(lengths);
             p.Prop(p.Vertices(3), ib, look);
         }},
        {"lines", [](Props& p, m3g::Appearance* look) {
             m3g::IndexBuffer* ib = p.List("n", {0, 1, 2});
             ib->SetPrimitiveType(m3g::IndexBuffer::kLines);
             p.Prop(p.Vertices(3), ib, look);
         }},
        {"float positions", [](Props& p, m3g::Appearance* look) {
             m3g::VertexBuffer* vb = p.Vertices(3);
             vb->SetPositions(new m3g::VertexArray(3, 3, m3g::VertexArray::kFloat), 1.0f,
                              static_cast<const float*>(nullptr));
             p.Prop(vb, p.List("n", {0, 1, 2}), look);
         }},
        {"no texture coordinates", [](Props& p, m3g::Appearance* look) {
             m3g::VertexBuffer* vb = p.Vertices(3);
             vb->SetTexCoords(0, nullptr, 1.0f, static_cast<const float*>(nullptr));
             p.Prop(vb, p.List("n", {0, 1, 2}), look);
         }},
        {"float texture coordinates", [](Props& p, m3g::Appearance* look) {
             m3g::VertexBuffer* vb = p.Vertices(3);
             vb->SetTexCoords(0, new m3g::VertexArray(3, 2, m3g::VertexArray::kFloat), 1.0f,
                              static_cast<const float*>(nullptr));
             p.Prop(vb, p.List("n", {0, 1, 2}), look);
         }},
        {"float colours", [](Props& p, m3g::Appearance* look) {
             m3g::VertexBuffer* vb = p.Vertices(3);
             vb->SetColors(new m3g::VertexArray(3, 4, m3g::VertexArray::kFloat));
             p.Prop(vb, p.List("n", {0, 1, 2}), look);
         }},
        {"indices past the vertices", [](Props& p, m3g::Appearance* look) {
             p.Prop(p.Vertices(3), p.List("n", {0, 1, 3}), look);
         }},
        {"skinned", [](Props& p, m3g::Appearance* look) {
             m3g::SkinnedMesh* skinned = p.Keep(new m3g::SkinnedMesh());
             skinned->SetVertexBuffer(p.Vertices(3));
             skinned->SetSubmeshCount(1);
             skinned->SetIndexBuffer(0, p.List("n", {0, 1, 2}));
             skinned->SetAppearance(0, look);
             p.Prop(nullptr, nullptr, look, 0.0f, skinned);
         }, "skinned n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Props p;
        m3g::Appearance* look = p.Look();
        p.Triangle("f", look);
        c.make(p, look);
        p.Triangle("g", look);
        p.Draw();
        EXPECT_FALSE(p.AnyMerged());
        EXPECT_EQ(p.renderer.Draws(), (std::vector<std::string>{"draw f", c.drawn, "draw g"}));
    }
}

TEST(RendererMerge, PrimitiveLimitDecidesWhichDrawsAreSmallEnough)
{
    std::vector<int> seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.insert(seventeen.end(), {0, 1, 2});
    struct Case {
        int limit;
        bool merged;
    };
    {
        Props p;
        for (int refused : {0, 129, -5})
            p.renderer.SetMergePrimitiveLimit(refused);
        EXPECT_EQ(p.renderer.GetMergePrimitiveLimit(), 16);
    }
    for (const Case& c : {Case{16, false}, Case{17, true}}) {
        SCOPED_TRACE(c.limit);
        Props p;
        EXPECT_EQ(p.renderer.GetMergePrimitiveLimit(), 16);
        p.renderer.SetMergePrimitiveLimit(c.limit);
        m3g::Appearance* look = p.Look();
        p.Triangle("a", look);
        p.Prop(p.Vertices(3), p.List("b", seventeen), look);
        p.Draw();
        EXPECT_EQ(p.AnyMerged(), c.merged);
        if (c.merged) {
            EXPECT_EQ(p.renderer.runs[0].indices.size(), 3u + 51u);
        }
    }
}

TEST(RendererMerge, DifferentAppearancesMergeOnlyWhenTheyLookTheSame)
{
    struct Case {
        const char* what;
        void (*differ)(Props& p, m3g::Appearance* a, m3g::Appearance* b);
        bool merged;
    };
    const Case cases[] = {
        {"same texture, no modes", [](Props&, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             b->SetCompositingMode(new m3g::CompositingMode());
         }, true},
        {"other texture over the same image", [](Props& p, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             b->SetCompositingMode(a->GetCompositingMode());
             b->SetTexture(0, p.Keep(new m3g::Texture2D(p.image.get())));
         }, true},
        {"other image", [](Props& p, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             b->SetCompositingMode(a->GetCompositingMode());
             m3g::Image2D* other = p.Keep(new m3g::Image2D(m3g::Image2D::RGBA, 1, 1));
             b->SetTexture(0, p.Keep(new m3g::Texture2D(other)));
         }, false},
        {"compositing differs only in alpha writes", [](Props&, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             m3g::CompositingMode* noAlpha = new m3g::CompositingMode();
             noAlpha->SetAlphaWriteEnable(false);
             b->SetCompositingMode(noAlpha);
         }, true},
        {"compositing differs in blending", [](Props&, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             m3g::CompositingMode* blended = new m3g::CompositingMode();
             blended->SetBlending(m3g::CompositingMode::ALPHA);
             b->SetCompositingMode(blended);
         }, false},
        {"one without compositing mode", [](Props&, m3g::Appearance* a, m3g::Appearance*) {
             a->SetCompositingMode(new m3g::CompositingMode());
         }, false},
        {"different layers", [](Props&, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             b->SetCompositingMode(a->GetCompositingMode());
             b->SetLayer(1);
         }, false},
        {"polygon modes alike", [](Props&, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             b->SetCompositingMode(a->GetCompositingMode());
             a->SetPolygonMode(new m3g::PolygonMode());
             b->SetPolygonMode(new m3g::PolygonMode());
         }, true},
        {"one without polygon mode", [](Props&, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             b->SetCompositingMode(a->GetCompositingMode());
             a->SetPolygonMode(new m3g::PolygonMode());
         }, false},
        {"different fog", [](Props&, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             b->SetCompositingMode(a->GetCompositingMode());
             b->SetFog(new m3g::Fog());
         }, false},
        {"different level-of-detail bias", [](Props&, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             b->SetCompositingMode(a->GetCompositingMode());
             b->SetLODBias(0.5f);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Props p;
        m3g::Appearance* a = p.Look();
        m3g::Appearance* b = p.Look();
        c.differ(p, a, b);
        p.Triangle("a", a);
        p.Triangle("b", b);
        p.Draw();
        EXPECT_EQ(p.AnyMerged(), c.merged);
        if (c.merged) {
            EXPECT_EQ(p.renderer.runs[0].appearance, a);
        } else {
            EXPECT_EQ(p.renderer.Draws(), (std::vector<std::string>{"draw a", "draw b"}));
        }
    }
}

TEST(RendererMerge, IndicesAreRebasedOntoTheVerticesTheyUse)
{
    Props p;
    m3g::VertexBuffer* vb = p.Vertices(13);
    m3g::Appearance* look = p.Look();
    p.Prop(vb, p.List("a", {10, 11, 12}), look);
    p.Prop(vb, p.List("b", {12, 10, 11}), look);
    p.Draw();
    ASSERT_EQ(p.renderer.runs.size(), 1u);
    const RecordingRenderer::MergedRun& run = p.renderer.runs[0];
    EXPECT_EQ(run.indices, (std::vector<int>{0, 1, 2, 5, 3, 4}));
    ASSERT_EQ(run.vertices.size(), 6u);
    EXPECT_FLOAT_EQ(run.vertices[0].x, 10.0f);
    EXPECT_FLOAT_EQ(run.vertices[3].z, 30.0f);
}

TEST(RendererMerge, WorldSpaceMeshKeepsItsPositionsButNotItsScaleAndBias)
{
    Props p;
    const float bias[3] = {1.0f, 0.0f, 0.0f};
    m3g::Appearance* look = p.Look();
    m3g::Mesh* inWorld = p.Prop(p.Vertices(3, 0.5f, bias), p.List("a", {0, 1, 2}), look, 10.0f);
    inWorld->SetUseWorldSpaceTransform(true);
    p.Triangle("b", look, 10.0f);
    p.Draw();
    ASSERT_EQ(p.renderer.runs.size(), 1u);
    EXPECT_FLOAT_EQ(p.renderer.runs[0].vertices[1].x, 1.5f);
    EXPECT_FLOAT_EQ(p.renderer.runs[0].vertices[4].x, 11.0f);
}

TEST(RendererMerge, ColourFactorsAreBakedIntoEachVertex)
{
    struct Case {
        const char* what;
        int colourComponents;  // 0: no colour array
        float look[4];
        float alphaFactor;
        float alphaGain;
        uint32_t defaultColour;
        float extension[4];
        uint8_t expected[4];
    };
    const Case cases[] = {
        {"vertex colours by look and alpha factor", 4, {0.5f, 1, 1, 1}, 0.5f, 1.0f, 0xFFFFFFFFu, {1, 1, 1, 1},
         {100, 100, 50, 127}},
        {"no colour array", 0, {1, 0.5f, 0, 1}, 1.0f, 0.5f, 0xFFFFFFFFu, {1, 1, 1, 1}, {255, 127, 0, 127}},
        {"three channels are opaque", 3, {1, 1, 1, 1}, 1.0f, 1.0f, 0xFFFFFFFFu, {1, 1, 1, 1}, {200, 100, 50, 255}},
        {"default colour", 0, {1, 1, 1, 1}, 1.0f, 1.0f, 0x80FF0000u, {1, 1, 1, 1}, {255, 0, 0, 128}},
        {"extension tint", 0, {1, 1, 1, 1}, 1.0f, 1.0f, 0xFFFFFFFFu, {1, 0, 1, 0.5f}, {255, 0, 255, 127}},
        {"bright tint saturates", 4, {1, 1, 1, 1}, 1.0f, 1.0f, 0xFFFFFFFFu, {2, 2, 2, 1}, {255, 200, 100, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Props p;
        m3g::Appearance* look = p.Look();
        look->SetColor(c.look[0], c.look[1], c.look[2], c.look[3]);
        look->SetAlphaGain(c.alphaGain);
        m3g::VertexBuffer* vb = p.Vertices(3);
        vb->SetDefaultColor(static_cast<int>(c.defaultColour));
        if (c.colourComponents > 0) {
            m3g::VertexArray* colours = new m3g::VertexArray(3, c.colourComponents, m3g::VertexArray::kByte);
            std::vector<signed char> bytes;
            for (int v = 0; v < 3; ++v) {
                const unsigned char rgba[4] = {200, 100, 50, 255};
                for (int k = 0; k < c.colourComponents; ++k)
                    bytes.push_back(static_cast<signed char>(rgba[k]));
            }
            colours->Set(0, 3, bytes.data());
            vb->SetColors(colours);
        }
        m3g::Mesh* mesh = p.Prop(vb, p.List("a", {0, 1, 2}), look);
        mesh->SetAlphaFactor(c.alphaFactor);
        // The mesh offers its extension record for reading only; the model
        // loader fills it in place.
        m3g::MeshExtensions& tint = const_cast<m3g::MeshExtensions&>(mesh->GetExtensions());
        std::copy(c.extension, c.extension + 4, tint.color);
        p.Triangle("b", look);
        p.Draw();
        ASSERT_EQ(p.renderer.runs.size(), 1u);
        const qx::m3g::VBO::Vertex& v = p.renderer.runs[0].vertices[2];
        EXPECT_EQ((std::vector<int>{v.red, v.green, v.blue, v.alpha}),
                  (std::vector<int>{c.expected[0], c.expected[1], c.expected[2], c.expected[3]}));
    }
}

// Indices are 16-bit: a run ends before its vertices would pass 65,536 and
// the draw that did not fit starts the next run.
TEST(RendererMerge, RunsEndBeforeSixteenBitIndicesWrap)
{
    struct Case {
        int span;    // vertices each draw uses
        int draws;
        std::vector<size_t> runVertices;
        int alone;   // draws on the ordinary path
    };
    const Case cases[] = {
        {30000, 4, {60000, 60000}, 0},
        {32768, 2, {65536}, 0},
        {32768, 3, {65536}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span * 10 + c.draws);
        Props p;
        m3g::VertexBuffer* vb = p.Vertices(c.span);
        m3g::Appearance* look = p.Look();
        for (int i = 0; i < c.draws; ++i)
            p.Prop(vb, p.List("d" + std::to_string(i), {0, c.span - 1, c.span / 2}), look);
        p.Draw();
        std::vector<size_t> sizes;
        for (const RecordingRenderer::MergedRun& run : p.renderer.runs) {
            sizes.push_back(run.vertices.size());
            EXPECT_EQ(*std::max_element(run.indices.begin(), run.indices.end()),
                      static_cast<int>(run.vertices.size()) - 1);
        }
        EXPECT_EQ(sizes, c.runVertices);
        EXPECT_EQ(static_cast<int>(p.renderer.Draws().size()), c.alone);
    }
}

TEST(RendererMerge, EveryRunStartsWithTheChangedFlagSet)
{
    Props p;
    m3g::Appearance* look = p.Look();
    p.Triangle("a", look);
    p.Triangle("b", look);
    p.Draw();
    p.Draw();
    ASSERT_EQ(p.renderer.runs.size(), 2u);
    EXPECT_TRUE(p.renderer.runs[0].changed);
    EXPECT_TRUE(p.renderer.runs[1].changed);
    EXPECT_FALSE(p.renderer.GetMergeVertexBuffer().IsChanged());
    // Between frames the buffers hold the last run drawn.
    EXPECT_EQ(p.renderer.GetMergeVertexBuffer().GetVertexCount(), 6u);
    EXPECT_EQ(p.renderer.GetMergeIndexList().size(), 6u);
}

TEST(RendererMerge, SortedSceneMergesItsPropsThroughTheSwitchedOnPass)
{
    Props p;
    ReferenceCountedPointer<m3g::Group> scene(new m3g::Group());
    m3g::Appearance* look = p.Look();
    m3g::VertexBuffer* vb = p.Vertices(3);
    for (float x : {1.0f, 2.0f, 3.0f}) {
        m3g::Mesh* mesh = new m3g::Mesh(vb, p.List("prop", {0, 1, 2}), look);
        mesh->SetTranslation(x, 0, 0);
        scene->AddChild(mesh);
    }
    p.renderer.Render(static_cast<const m3g::Node*>(scene.get()), nullptr);
    EXPECT_EQ(p.renderer.calls, (std::vector<std::string>{"merged"}));
    ASSERT_EQ(p.renderer.runs.size(), 1u);
    EXPECT_EQ(p.renderer.runs[0].vertices.size(), 9u);
}

TEST(RendererMerge, SwitchAndLimitAreDebugMenuItemsWhileTheRendererLives)
{
    qx::debug::ActionList::Init();
    std::vector<std::string> paths;
    {
        RecordingRenderer r;
        for (const qx::debug::NamedAction& e : qx::debug::ActionList::GetActionList()->GetEntries())
            paths.push_back(qx::StringToStdString(e.name));
        EXPECT_FALSE(r.GetMergeDrawCalls());
    }
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Core/Renderer/Merge Draw Calls"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Core/Renderer/Merge Mesh Primitive Limit"), paths.end());
    std::vector<std::string> after;
    for (const qx::debug::NamedAction& e : qx::debug::ActionList::GetActionList()->GetEntries())
        after.push_back(qx::StringToStdString(e.name));
    EXPECT_EQ(std::find(after.begin(), after.end(), "Core/Renderer/Merge Draw Calls"), after.end());
    qx::debug::ActionList::Shutdown();
}

}  // namespace

// ------------------------------------------------------------ component scenes

namespace {

namespace cs = qx::componentsold;

// A component scene over the recording renderer: actors made in code, each
// mesh component holding a mesh of its own.
struct ComponentScene {
    Scene s;
    boost::shared_ptr<cs::Scene> scene{new cs::Scene()};

    boost::shared_ptr<cs::Actor> NewActor(const wchar_t* name) { return boost::shared_ptr<cs::Actor>(new cs::Actor(name)); }
    cs::m3g::MeshComponent* AddMesh(const boost::shared_ptr<cs::Actor>& actor, const std::string& name,
                                   m3g::Appearance* look)
    {
        ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh(s.vertices.get(), s.Indices(name), look));
        cs::m3g::MeshComponent* component = new cs::m3g::MeshComponent(mesh);
        actor->AddComponent(cs::component_ptr<cs::Component>(component));
        return component;
    }
};

TEST(RendererComponentScene, DrawsShownMeshComponentsAtTheirActorsWorldMatrix)
{
    ComponentScene c;
    boost::shared_ptr<cs::Actor> car = c.NewActor(L"car");
    boost::shared_ptr<cs::Actor> wheel = c.NewActor(L"wheel");
    car->AddComponent(cs::transforms::TransformComponent::Create());
    car->AddChild(wheel);
    c.AddMesh(wheel, "wheel", c.s.Look(0, 68));
    c.scene->AddRootActor(car);
    car->GetTransformComponent()->SetLocalPosition(Vectormath::Aos::Vector3(5, 0, 0));
    wheel->GetTransformComponent()->SetLocalPosition(Vectormath::Aos::Vector3(0, 2, 0));

    c.s.renderer.Render(c.scene);
    EXPECT_EQ(c.s.renderer.calls, (std::vector<std::string>{"push", "draw wheel", "pop"}));
    ASSERT_EQ(c.s.renderer.pushed.size(), 1u);
    EXPECT_EQ(c.s.renderer.pushed[0].getTranslation().getX(), 5.0f);
    EXPECT_EQ(c.s.renderer.pushed[0].getTranslation().getY(), 2.0f);
}

TEST(RendererComponentScene, HiddenOrDisabledComponentsAreSkippedAndTheMeshSwitchCountsInTheSceneFormOnly)
{
    struct Case {
        const char* what;
        void (*change)(cs::Actor& parent, cs::Actor& actor, cs::m3g::MeshComponent& mesh);
        bool sceneForm;
        bool worldAndSceneForm;
    };
    const Case cases[] = {
        {"shown", [](cs::Actor&, cs::Actor&, cs::m3g::MeshComponent&) {}, true, true},
        {"actor disabled", [](cs::Actor&, cs::Actor& a, cs::m3g::MeshComponent&) { a.SetEnabled(false); }, false, false},
        {"parent disabled", [](cs::Actor& p, cs::Actor&, cs::m3g::MeshComponent&) { p.SetEnabled(false); }, false, false},
        {"component hidden", [](cs::Actor&, cs::Actor&, cs::m3g::MeshComponent& m) { m.SetVisible(false); }, false, false},
        {"parent hidden", [](cs::Actor&, cs::Actor&, cs::m3g::MeshComponent& m) { m.SetParentVisibility(false); },
         false, false},
        {"mesh switched off",
         [](cs::Actor&, cs::Actor&, cs::m3g::MeshComponent& m) { m.GetMesh()->SetRenderingEnable(false); }, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ComponentScene c;
        boost::shared_ptr<cs::Actor> parent = c.NewActor(L"parent");
        boost::shared_ptr<cs::Actor> actor = c.NewActor(L"actor");
        parent->AddChild(actor);
        cs::m3g::MeshComponent* mesh = c.AddMesh(actor, "m", c.s.Look(0, 68));
        c.scene->AddRootActor(parent);
        k.change(*parent, *actor, *mesh);

        c.s.renderer.Render(c.scene);
        EXPECT_EQ(c.s.renderer.Draws().size(), k.sceneForm ? 1u : 0u);
        c.s.renderer.calls.clear();
        c.s.renderer.Render(static_cast<const m3g::World*>(nullptr), c.scene);
        EXPECT_EQ(c.s.renderer.Draws().size(), k.worldAndSceneForm ? 1u : 0u);
    }
}

TEST(RendererComponentScene, WorldAndSceneAreSortedTogetherWithoutCameraOrClear)
{
    ComponentScene c;
    c.s.AddMesh(c.s.world.get(), "world", c.s.Look(1, 68));
    boost::shared_ptr<cs::Actor> prop = c.NewActor(L"prop");
    c.AddMesh(prop, "prop", c.s.Look(-1, 68));
    c.scene->AddRootActor(prop);

    c.s.renderer.Render(c.s.world.get(), c.scene);
    // The scene's layer -1 draw goes before the world's layer 1 draw.
    EXPECT_EQ(c.s.renderer.calls, (std::vector<std::string>{"push", "draw prop", "pop", "push", "draw world", "pop"}));
}

TEST(RendererComponentScene, AnEmptySceneDrawsNothing)
{
    ComponentScene c;
    c.s.renderer.Render(boost::shared_ptr<cs::Scene>());
    c.s.renderer.Render(static_cast<const m3g::World*>(nullptr), boost::shared_ptr<cs::Scene>());
    c.s.renderer.Render(c.scene);
    EXPECT_TRUE(c.s.renderer.calls.empty());
}

TEST(RendererComponentScene, ComponentCameraReplacesTheNodeCameraAndKeepsTransformsConsistent)
{
    ComponentScene c;
    ReferenceCountedPointer<m3g::Camera> node(new m3g::Camera());
    c.s.renderer.SetCamera(node.get(), nullptr);

    boost::shared_ptr<cs::Actor> eye = c.NewActor(L"eye");
    cs::cameras::CameraComponent* camera = new cs::cameras::CameraComponent();
    eye->AddComponent(cs::component_ptr<cs::Component>(camera));
    camera->GetCamera()->SetScope(6);
    const cs::component_ptr<cs::cameras::CameraComponent> handle =
        eye->FindComponent<cs::cameras::CameraComponent>();
    ASSERT_TRUE(handle);

    const Matrix4 cameraToWorld = Matrix4::translation(Vectormath::Aos::Vector3(0, 0, 10));
    const Matrix4 view = Matrix4::translation(Vectormath::Aos::Vector3(0, 0, -10));
    c.s.renderer.calls.clear();
    c.s.renderer.SetCamera(handle, camera->GetProjectionTransform(), cameraToWorld, view);

    EXPECT_EQ(c.s.renderer.calls, (std::vector<std::string>{"camera"}));
    EXPECT_EQ(c.s.renderer.GetScopeMask(), 6);
    m3g::Transform placement;
    EXPECT_EQ(c.s.renderer.GetCamera(&placement), nullptr);
    EXPECT_EQ(placement.GetElement(2, 3), 10.0f);
    EXPECT_EQ(c.s.renderer.GetViewTransform().GetElement(2, 3), -10.0f);
    EXPECT_EQ(c.s.renderer.GetProjectionTransform().GetMatrix4().getElem(0, 0),
              camera->GetProjectionTransform().getElem(0, 0));
}

TEST(RendererComponentScene, DebugLabelsNameTheActorPathAndTheFirstTexture)
{
    ComponentScene c;
    boost::shared_ptr<cs::Actor> car = c.NewActor(L"Car");
    boost::shared_ptr<cs::Actor> wheel = c.NewActor(L"wheel");
    car->AddChild(wheel);
    m3g::Appearance* look = c.s.Look(0, 68);
    ReferenceCountedPointer<m3g::Image2D> image(new m3g::Image2D(m3g::Image2D::RGBA, 2, 2));
    image->SetName(L"tyre");
    look->SetTexture(0, new m3g::Texture2D(image.get()));
    cs::m3g::MeshComponent* textured = c.AddMesh(wheel, "wheel", look);
    cs::m3g::MeshComponent* plain = c.AddMesh(car, "body", c.s.Look(0, 68));

    EXPECT_EQ(m3g::GetDisplayName(wheel.get()), L"car/wheel");
    EXPECT_EQ(m3g::GetDisplayName(car.get()), L"car");
    EXPECT_EQ(m3g::GetTextureName(textured), L": [tyre] ");
    EXPECT_EQ(m3g::GetTextureName(plain), L": [] ");
    EXPECT_EQ(m3g::GetTextureName(nullptr), L": [] ");
    EXPECT_FALSE(m3g::g_debugRenderList);
}

}  // namespace
