/*
 * Builds small scenes or loose draw records and checks what a recording renderer makes of them. In
 * the scene tests a node tree is flattened into a list of draws, the list is sorted, and each step
 * leaves a string in the renderer's calls, from which Draws() gives the draws alone. Other tests
 * hand records straight to RenderNodeLess, where ties and memory addresses can be controlled. The
 * remaining ones cover the state that shapes a render: the camera with its scope mask and view
 * transform, and the screen orientation.
 */
#include "microedition/m3g/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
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
    // In each row draw a must come out first. Layer outranks blending: a 64 in layer -1 precedes a
    // 68 in layer 0. Inside one layer 68 precedes both the smaller 64 and the larger 80, so the
    // blend values are not simply compared as numbers.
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
        // Rendered as a plain node, the world needs no active camera, and no camera or clear call
        // is logged.
        s.renderer.Render(static_cast<const m3g::Node*>(s.world.get()), nullptr);
        EXPECT_EQ(s.renderer.Draws(), (std::vector<std::string>{"draw a", "draw b"}));
    }
}

TEST(RendererOrder, BlendedDrawsAreGroupedByTextureNotBlendMode)
{
    Scene s;
    // The two are initialised from left to right, so first is made before second, and that is what
    // decides the order below.
    ReferenceCountedPointer<m3g::Texture2D> first(new m3g::Texture2D()), second(new m3g::Texture2D());
    // The blend values pull the other way: ordered by number, 64 would put the second texture's
    // draw in front of this 65. The meshes are also added second before first, so only the texture
    // key can give the expected result.
    m3g::Appearance* addOnFirst = s.Look(0, 65);
    addOnFirst->SetTexture(0, first.get());
    m3g::Appearance* alphaOnSecond = s.Look(0, 64);
    alphaOnSecond->SetTexture(0, second.get());
    s.AddMesh(s.world.get(), "second", alphaOnSecond);
    s.AddMesh(s.world.get(), "first", addOnFirst);
    s.renderer.Render(static_cast<const m3g::Node*>(s.world.get()), nullptr);
    EXPECT_EQ(s.renderer.Draws(), (std::vector<std::string>{"draw first", "draw second"}));
}

TEST(RendererOrder, SameAppearanceAndVerticesGoByIndexBuffer)
{
    Scene s;
    // Both submeshes share one look and one vertex buffer, which leaves the index buffer as the
    // only key that can tell them apart. x is made before y, so x has to be drawn first although
    // the mesh lists y first.
    m3g::Appearance* look = s.Look(0, 68);
    m3g::IndexBuffer* x = s.Indices("x");
    m3g::IndexBuffer* y = s.Indices("y");
    // Listed in the reverse of the order they were made in.
    midp::array<m3g::IndexBuffer*> ibs(2);
    midp::array<m3g::Appearance*> looks(2);
    ibs[0] = y;
    ibs[1] = x;
    looks[0] = looks[1] = look;
    s.world->AddChild(new m3g::Mesh(s.vertices.get(), ibs, looks));
    s.renderer.Render(static_cast<const m3g::Node*>(s.world.get()), nullptr);
    EXPECT_EQ(s.renderer.Draws(), (std::vector<std::string>{"draw x", "draw y"}));
}

// Two objects of one class in storage the test lays out: the one made first
// at the higher address, the opposite of an allocator that hands out rising
// addresses, so that an order by address and the order of making disagree.
template <class T>
class MadeFirstHigher {
public:
    // Members are initialised in the order they are declared, not the order written here. first
    // must therefore stay declared above second, or the object in the higher slot would no longer
    // be the one made first.
    MadeFirstHigher() : first(new (m_Storage[1]) T()), second(new (m_Storage[0]) T())
    {
        // Held by the test, so that no holder's last release deletes
        // storage nobody allocated.
        first->_incRef();
        second->_incRef();
    }
    // Objects made by placement new are not destroyed on their own, so their destructors are
    // called here, the later one first. The bytes themselves go with this object.
    ~MadeFirstHigher()
    {
        second->~T();
        first->~T();
    }
    // A copy would point into the other object's storage, and both would then run the destructors
    // of the same two objects.
    MadeFirstHigher(const MadeFirstHigher&) = delete;
    MadeFirstHigher& operator=(const MadeFirstHigher&) = delete;

private:
    // Slot 1 begins sizeof(T) bytes above slot 0. As sizeof(T) is a multiple of T's alignment,
    // aligning the array aligns both slots.
    alignas(T) unsigned char m_Storage[2][sizeof(T)];

public:
    T* const first;
    T* const second;
};

// Draws a and b, alike but for one state object, the one made first in a:
// a goes first, wherever in memory the two lie.
template <class T, class Set>
void ExpectMadeFirstDrawnFirst(const char* what, Set set)
{
    SCOPED_TRACE(what);
    // Declared before the looks so that it is destroyed after them: an appearance may still refer
    // to one of these state objects until it goes itself.
    MadeFirstHigher<T> objects;
    // Guards the premise: unless the first object really lies higher, an order by address would
    // pass as well. std::less is used because it orders unrelated pointers in a defined way, which
    // the plain operator need not do.
    ASSERT_TRUE(std::less<T*>()(objects.second, objects.first));
    // Each record gets its own appearance, so that set can give a and b different state objects.
    ReferenceCountedPointer<m3g::Appearance> lookA(new m3g::Appearance()), lookB(new m3g::Appearance());
    m3g::SortedRenderNode a, b;
    a.appearance = lookA.get();
    b.appearance = lookB.get();
    set(a, objects.first);
    set(b, objects.second);
    // Both directions are asked, since a tie would answer false to each and leave the order to the
    // listing.
    EXPECT_TRUE(m3g::RenderNodeLess(a, b));
    EXPECT_FALSE(m3g::RenderNodeLess(b, a));
}

m3g::Appearance& LookOf(m3g::SortedRenderNode& node)
{
    // The cast is unchecked and the pointer must not be null. Both hold for the setters below,
    // because ExpectMadeFirstDrawnFirst fills in the appearance before it calls them.
    return *static_cast<m3g::Appearance*>(node.appearance);
}

// Addresses follow the allocator, which interleaves the threads'
// allocations as they come (a loader's beside the game thread's): ordered
// by them, the window and the body of a car, drawn at one depth, swapped
// places from run to run.
TEST(RendererOrder, StateObjectsGoInTheOrderTheyWereMadeNotByAddress)
{
    // Each setter changes a single key and runs once for a and once for b, so the records agree in
    // everything else that the test sets.
    typedef m3g::SortedRenderNode Node;
    ExpectMadeFirstDrawnFirst<m3g::Texture2D>("texture unit 0",
                                              [](Node& n, m3g::Texture2D* t) { LookOf(n).SetTexture(0, t); });
    ExpectMadeFirstDrawnFirst<m3g::Texture2D>("texture unit 1",
                                              [](Node& n, m3g::Texture2D* t) { LookOf(n).SetTexture(1, t); });
    ExpectMadeFirstDrawnFirst<m3g::Fog>("fog", [](Node& n, m3g::Fog* f) { LookOf(n).SetFog(f); });
    ExpectMadeFirstDrawnFirst<m3g::CompositingMode>(
        "compositing mode", [](Node& n, m3g::CompositingMode* c) { LookOf(n).SetCompositingMode(c); });
    ExpectMadeFirstDrawnFirst<m3g::PolygonMode>("polygon mode",
                                                [](Node& n, m3g::PolygonMode* p) { LookOf(n).SetPolygonMode(p); });
    ExpectMadeFirstDrawnFirst<m3g::VertexBuffer>("vertex buffer", [](Node& n, m3g::VertexBuffer* v) {
        n.vertexBuffer = v;
    });
    // The setter marks both records, so this compares skinned with skinned. Mixed pairs are left
    // to the strict weak order test.
    ExpectMadeFirstDrawnFirst<m3g::VertexBuffer>("vertex buffer of a skinned draw", [](Node& n, m3g::VertexBuffer* v) {
        n.skinned = true;
        n.vertexBuffer = v;
    });
    ExpectMadeFirstDrawnFirst<m3g::IndexBuffer>("index buffer", [](Node& n, m3g::IndexBuffer* i) {
        n.indexBuffer = i;
    });
}

// The order must be a strict weak order, or the sort may misbehave: check
// irreflexivity, transitivity and transitivity of ties over a mix of
// skinned and unskinned, opaque and blended records.
TEST(RendererOrder, IsAStrictWeakOrder)
{
    std::vector<m3g::VertexBuffer*> vbs;
    // Owns the buffers that vbs lists by bare pointer, so it has to live as long as the records
    // do.
    std::vector<ReferenceCountedPointer<m3g::VertexBuffer>> keep;
    for (int i = 0; i < 3; ++i) {
        keep.emplace_back(new m3g::VertexBuffer());
        vbs.push_back(keep.back().get());
    }
    // Two layers, two blend values, skinned or not, and three buffers make 24 records, no two
    // alike. The loops below then try all 24 * 24 * 24 = 13824 triples.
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
    // Two records tie when neither goes before the other. Ties must carry over from a-b and b-c to
    // a-c, or the groups of equal draws would overlap and the sorted order would depend on the
    // input.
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
    // The blended draw gets the buffer that was made first, so the check fails if vertex buffers
    // are compared ahead of blending for skinned draws.
    blendedSkinned.vertexBuffer = vbs[0];
    opaqueSkinned.vertexBuffer = vbs[1];
    EXPECT_TRUE(less(opaqueSkinned, blendedSkinned));
}

TEST(RendererFlatten, ScopeAndRenderingSwitchDecideWhatIsListed)
{
    Scene s;
    m3g::Mesh* inScope = s.AddMesh(s.world.get(), "in", s.Look(0, 68));
    // A mesh is listed if its scope shares a bit with the camera's 0x3: 0x2 & 0x3 is 0x2, so this
    // one is in, while 0x4 & 0x3 is 0 and leaves the next one out.
    inScope->SetScope(0x2);
    m3g::Mesh* outOfScope = s.AddMesh(s.world.get(), "out", s.Look(1, 68));
    outOfScope->SetScope(0x4);
    m3g::Group* hidden = new m3g::Group();
    s.world->AddChild(hidden);
    hidden->SetRenderingEnable(false);
    m3g::Mesh* underHidden = s.AddMesh(hidden, "hidden", s.Look(2, 68));
    // The offset of 5 would show up in the world transform if the update went below the hidden
    // group, so the 0 read later proves it stopped there.
    underHidden->SetTranslation(5, 0, 0);
    m3g::Mesh* faded = s.AddMesh(s.world.get(), "faded", s.Look(3, 68));
    // An alpha factor of 0 does not take a mesh off the list: it is still drawn, with 0 as its
    // alpha. Layer 3 puts it last, which is why alphas.back() belongs to it.
    faded->SetAlphaFactor(0.0f);

    ReferenceCountedPointer<m3g::Camera> camera(new m3g::Camera());
    camera->SetScope(0x3);
    s.renderer.SetCamera(camera.get(), nullptr);
    s.renderer.Render(static_cast<const m3g::Node*>(s.world.get()), nullptr);
    EXPECT_EQ(s.renderer.Draws(), (std::vector<std::string>{"draw in", "draw faded"}));
    EXPECT_EQ(s.renderer.alphas.back(), 0.0f);
    // Nothing below a switched-off group is updated.
    EXPECT_EQ(underHidden->GetWorldTransform().GetElement(0, 3), 0.0f);

    // The recording grows over several renders, so it is emptied before the second one is
    // compared.
    s.renderer.calls.clear();
    s.renderer.SetCamera(nullptr, nullptr);
    // With no camera the mask is -1, all bits set, and the 0x4 mesh is listed too. The hidden mesh
    // stays out, because the rendering switch does not depend on the scope.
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
    // Only the placed mesh is wrapped in push and pop. The one in world space is drawn without a
    // matrix of its own.
    EXPECT_EQ(s.renderer.calls, (std::vector<std::string>{"push", "draw placed", "pop", "draw world"}));
    ASSERT_EQ(s.renderer.pushed.size(), 1u);
    // getElem takes the column first, so (3, 0) and (3, 1) are the x and y of the translation: 1
    // from the group and 2 from the mesh.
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
    // The skeleton hangs below the mesh for transforms: the mesh's x of 3 and the bone's own z of
    // 7 both reach the bone's world transform, where GetElement takes the row first.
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
    // This camera is not part of the world's tree, so it has no placement there. Such a render
    // logs nothing at all, not even the clear.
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
    // The view transform is the inverse of the camera's placement: a camera at z = 10 moves the
    // scene by -10.
    EXPECT_EQ(s.renderer.GetViewTransform().GetElement(2, 3), -10.0f);
}

TEST(RendererWorld, CompiledListIsDrawnEachTimeItIsRendered)
{
    Scene s;
    s.AddMesh(s.world.get(), "m", s.Look(0, 68));
    m3g::RenderNodeList list;
    s.renderer.CompileRenderableNodeList(s.world.get(), list);
    s.renderer.Render(list);
    // A render sorts the list but does not use it up, so the same list can be drawn again without
    // being compiled anew.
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
    // One reference is the test's and one the renderer's. Setting the same camera again must leave
    // the count at 2, and setting null gives the renderer's reference back.
    EXPECT_EQ(camera->GetReferenceCount(), 2);
    r.SetCamera(camera.get(), &moved);
    EXPECT_EQ(camera->GetReferenceCount(), 2);
    r.SetCamera(nullptr, nullptr);
    EXPECT_EQ(camera->GetReferenceCount(), 1);
    m3g::Transform out;
    // Filled with an offset first, so that the identity found below can only have been written by
    // GetCamera.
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
    // For 90 degrees the matrix turns by -90: column 0 is (cos, sin) = (0, -1) and column 1 is (1,
    // 0). The tolerance allows for a float cosine that is not exactly 0.
    EXPECT_NEAR(m.getElem(0, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(m.getElem(0, 1), -1.0f, 1e-6f);
    EXPECT_NEAR(m.getElem(1, 0), 1.0f, 1e-6f);
    EXPECT_EQ(m.getElem(2, 2), 1.0f);
    // An empty pointer takes the orientation away and brings the rotation back to identity.
    r.SetOrientation(boost::shared_ptr<qx::Orientation>());
    EXPECT_FALSE(r.GetOrientation());
    EXPECT_EQ(r.GetOrientationRotation().getElem(0, 1), 0.0f);
    EXPECT_EQ(r.GetOrientationRotation().getElem(0, 0), 1.0f);
}

}  // namespace
