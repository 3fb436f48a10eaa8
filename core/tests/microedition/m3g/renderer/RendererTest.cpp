#include "microedition/m3g/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qx/Orientation.h"
#include "support/RecordingRenderer.h"

namespace {

using midp::ReferenceCountedPointer;
using Vectormath::Aos::Matrix4;
using support::RecordingRenderer;
using Scene = support::RecordingScene;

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

}  // namespace
