// Draw merging (RendererMerge.cpp) through the recording back end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "microedition/m3g/Appearance.h"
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
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/QXString.h"
#include "qx/debug/ActionList.h"
#include "support/LogChannelSwitch.h"
#include "support/RecordingRenderer.h"

namespace {

using midp::ReferenceCountedPointer;
using Vectormath::Aos::Matrix4;
using support::RecordingRenderer;

// Small textured props as the merge pass sees them: 16-bit positions
// (i, 2i, 3i) and texture coordinates (i, -i) for vertex i, explicit
// triangle lists and one shared texture. The list is handed to the pass in
// the order built, without the sort.
struct Props {
    // Records ordinary draws as strings in calls, and merged runs with their vertices and indices
    // in runs, so a test can inspect what the pass produced.
    RecordingRenderer renderer;
    ReferenceCountedPointer<m3g::Image2D> image{new m3g::Image2D(m3g::Image2D::RGBA, 1, 1)};
    ReferenceCountedPointer<m3g::Texture2D> texture{new m3g::Texture2D(image.get())};
    // Holds a reference to the objects the tests build. The nodes in the list point into their
    // meshes, so a mesh must live at least until the last Draw.
    std::vector<ReferenceCountedPointer<m3g::Object3D>> keep;
    m3g::RenderNodeList list;

    // A new renderer has merging switched off.
    Props() { renderer.SetMergeDrawCalls(true); }

    template <class T>
    T* Keep(T* object)
    {
        // The counted pointer takes the reference; the raw pointer that is returned is only for
        // building further objects.
        keep.emplace_back(object);
        return object;
    }
    m3g::VertexBuffer* Vertices(int count, float scale = 1.0f, const float* bias = nullptr)
    {
        std::vector<short> p, t;
        for (int i = 0; i < count; ++i) {
            // The values repeat after 1000 vertices so that the z value 3 * k stays at 2997 or
            // less and fits a short, even for the buffers of 32768 vertices used below.
            const short k = static_cast<short>(i % 1000);
            p.insert(p.end(), {k, static_cast<short>(2 * k), static_cast<short>(3 * k)});
            t.insert(t.end(), {k, static_cast<short>(-k)});
        }
        // The two arrays are not passed to Keep, because the vertex buffer holds them once they
        // are set.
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
        // The recorder prints this name for an ordinary draw, so a list called "a" shows up as
        // "draw a".
        renderer.names[ib] = name;
        return ib;
    }
    m3g::Appearance* Look(m3g::Texture2D* unit0 = nullptr)
    {
        m3g::Appearance* look = Keep(new m3g::Appearance());
        // The look has a texture and no compositing mode, polygon mode or fog. Tests that compare
        // looks add those themselves.
        look->SetTexture(0, unit0 ? unit0 : texture.get());
        return look;
    }
    // A mesh translated along x, its world matrix up to date.
    m3g::Mesh* Prop(m3g::VertexBuffer* vb, m3g::IndexBuffer* ib, m3g::Appearance* look, float x = 0.0f,
                    m3g::Mesh* mesh = nullptr)
    {
        // When a mesh is passed in, vb and ib are not used; the node below takes whatever the mesh
        // already holds.
        if (!mesh)
            mesh = Keep(new m3g::Mesh(vb, ib, look));
        mesh->SetTranslation(x, 0, 0);
        // The mesh has no parent here, so its composite transform is also its world transform. No
        // scene traversal runs in these tests to update it, so it has to be done before the draw.
        mesh->GetCompositeTransform(&mesh->GetWorldTransform());
        m3g::SortedRenderNode node;
        node.mesh = mesh;
        // Points at the matrix inside the mesh and is not a copy.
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
        // Each call makes its own vertex buffer, so the draws of a test share only the look.
        return Prop(Vertices(3), List(name, {0, 1, 2}), look, x);
    }
    void Draw() { renderer.RenderRenderNodeList(list); }
    bool AnyMerged() const { return !renderer.runs.empty(); }
};

// Both draws use one vertex buffer with a scale and a bias. The run must hold a separate copy of
// the vertices for each draw, already decoded and moved to world space, because a single call
// cannot apply two mesh matrices.
TEST(RendererMerge, TwoDrawsOfOneAppearanceBecomeOneRunInWorldSpace)
{
    Props p;
    const float bias[3] = {1.0f, 0.0f, 0.0f};
    m3g::VertexBuffer* vb = p.Vertices(3, 0.5f, bias);
    m3g::Appearance* look = p.Look();
    p.Prop(vb, p.List("a", {0, 1, 2}), look, 10.0f);
    p.Prop(vb, p.List("b", {2, 1, 0}), look, 20.0f);
    p.Draw();

    // Exactly one call: the merged draws must not also be drawn one by one.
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
    // The bias and the translation act on x only, so y is 0.5 x 2 and z is 0.5 x 3.
    EXPECT_FLOAT_EQ(run.vertices[1].y, 1.0f);
    EXPECT_FLOAT_EQ(run.vertices[1].z, 1.5f);
    // Vertex 4 is vertex 1 of the second draw: 1 + 0.5 + 20.
    EXPECT_FLOAT_EQ(run.vertices[4].x, 21.5f);
    // Vertex 5 is vertex 2 of the second draw. Its texture coordinates are not affected by the
    // mesh's translation.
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

// Each case places one draw that cannot be merged between two that could. The pass does not
// reorder the list to bring "f" and "g" together, so each is left as a run of one and takes the
// ordinary path.
TEST(RendererMerge, IneligibleDrawsAreDrawnAloneAndSoIsTheirLonelyNeighbour)
{
    struct Case {
        const char* what;
        // Builds the second draw of the list.
        void (*make)(Props& p, m3g::Appearance* look);
        // The expected record of the middle draw; only the skinned case replaces it, since that
        // draw is recorded under another word.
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
             // Built from a first index instead of a list, so there is no explicit index data to
             // rebase. List is bypassed, which is why the name is entered by hand.
             m3g::IndexBuffer* ib = p.Keep(new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 1, 0));
             p.renderer.names[ib] = "n";
             p.Prop(p.Vertices(3), ib, look);
         }},
        {"strips", [](Props& p, m3g::Appearance* look) {
             m3g::IndexBuffer* ib = p.List("n", {0, 1, 2});
             midp::array<int> lengths(1);
             lengths[0] = 3;
             // One strip of three is still a single triangle, yet having strip lengths at all
             // rules the draw out.
             ib->SetStripLengths(lengths);
             p.Prop(p.Vertices(3), ib, look);
         }},
        {"lines", [](Props& p, m3g::Appearance* look) {
             m3g::IndexBuffer* ib = p.List("n", {0, 1, 2});
             // The indices remain the same three; only the primitive type makes the draw
             // ineligible.
             ib->SetPrimitiveType(m3g::IndexBuffer::kLines);
             p.Prop(p.Vertices(3), ib, look);
         }},
        {"float positions", [](Props& p, m3g::Appearance* look) {
             m3g::VertexBuffer* vb = p.Vertices(3);
             // Replaces the 16-bit positions set by Vertices. The array has the same size, so the
             // element type is the only difference.
             vb->SetPositions(new m3g::VertexArray(3, 3, m3g::VertexArray::kFloat), 1.0f,
                              static_cast<const float*>(nullptr));
             p.Prop(vb, p.List("n", {0, 1, 2}), look);
         }},
        {"no texture coordinates", [](Props& p, m3g::Appearance* look) {
             m3g::VertexBuffer* vb = p.Vertices(3);
             // Removes the coordinates of unit 0, while the look still has its texture there.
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
             // Three vertices allow indices 0 to 2, so index 3 would make the pass read beyond the
             // arrays.
             p.Prop(p.Vertices(3), p.List("n", {0, 1, 3}), look);
         }},
        {"skinned", [](Props& p, m3g::Appearance* look) {
             // Set up completely before Prop, which gets it as a finished mesh; that is why the
             // two buffer arguments are null.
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
        // The exact order matters as well: the draws must come out in the order they were listed.
        EXPECT_EQ(p.renderer.Draws(), (std::vector<std::string>{"draw f", c.drawn, "draw g"}));
    }
}

TEST(RendererMerge, PrimitiveLimitDecidesWhichDrawsAreSmallEnough)
{
    // Seventeen copies of the same triangle, one more than the default limit. It is triangles that
    // count, as the draw uses just three vertices.
    std::vector<int> seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.insert(seventeen.end(), {0, 1, 2});
    struct Case {
        int limit;
        bool merged;
    };
    {
        Props p;
        // Out of range values are ignored and not clamped: after 0, 129 and -5 the default of 16
        // is still in force.
        for (int refused : {0, 129, -5})
            p.renderer.SetMergePrimitiveLimit(refused);
        EXPECT_EQ(p.renderer.GetMergePrimitiveLimit(), 16);
    }
    // The limit is inclusive: 17 triangles are too many for 16 and just fit 17. When "b" is too
    // large, "a" has no partner either and nothing is merged.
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
            // Three indices from "a" and 17 x 3 from "b". Repeated triangles are kept.
            EXPECT_EQ(p.renderer.runs[0].indices.size(), 3u + 51u);
        }
    }
}

// Two appearance objects may share a run when their settings would draw alike, even if the objects
// they refer to are different ones. Each case changes the pair in one respect and says whether a
// run is still expected.
TEST(RendererMerge, DifferentAppearancesMergeOnlyWhenTheyLookTheSame)
{
    struct Case {
        const char* what;
        // Called after both looks exist and before either is drawn, so its changes are in place
        // for the comparison.
        void (*differ)(Props& p, m3g::Appearance* a, m3g::Appearance* b);
        bool merged;
    };
    const Case cases[] = {
        {"same texture, no modes", [](Props&, m3g::Appearance* a, m3g::Appearance* b) {
             // Two separate mode objects with the same default settings count as equal, so modes
             // are compared by what they say and not by address.
             a->SetCompositingMode(new m3g::CompositingMode());
             b->SetCompositingMode(new m3g::CompositingMode());
         }, true},
        {"other texture over the same image", [](Props& p, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             b->SetCompositingMode(a->GetCompositingMode());
             // A different texture object over the same image still merges; what matters is the
             // image, as the next case confirms with a second one.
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
             // Differing alpha writes do not keep two draws apart.
             noAlpha->SetAlphaWriteEnable(false);
             b->SetCompositingMode(noAlpha);
         }, true},
        {"compositing differs in blending", [](Props&, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             m3g::CompositingMode* blended = new m3g::CompositingMode();
             // Blending does count, unlike alpha writes: one call can use only one blend setting.
             blended->SetBlending(m3g::CompositingMode::ALPHA);
             b->SetCompositingMode(blended);
         }, false},
        {"one without compositing mode", [](Props&, m3g::Appearance* a, m3g::Appearance*) {
             // Here "b" stays without a mode. A mode on one side only is enough to separate the
             // two, which is why the cases that follow give both looks the same one first.
             a->SetCompositingMode(new m3g::CompositingMode());
         }, false},
        {"different layers", [](Props&, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             b->SetCompositingMode(a->GetCompositingMode());
             // The layer is part of the comparison although the rest of the two looks is the same.
             b->SetLayer(1);
         }, false},
        {"polygon modes alike", [](Props&, m3g::Appearance* a, m3g::Appearance* b) {
             a->SetCompositingMode(new m3g::CompositingMode());
             b->SetCompositingMode(a->GetCompositingMode());
             // Again two separate objects with default settings, so equal contents are enough for
             // polygon modes too.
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
            // A run is drawn with the appearance of its first draw.
            EXPECT_EQ(p.renderer.runs[0].appearance, a);
        } else {
            EXPECT_EQ(p.renderer.Draws(), (std::vector<std::string>{"draw a", "draw b"}));
        }
    }
}

// The line is written for every pair the pass compares: it belongs on a
// channel that can be switched off, never on standard output.
TEST(RendererMerge, AMissingCompositingModeIsTracedOnTheRendererChannel)
{
    for (bool traced : {false, true}) {
        SCOPED_TRACE(traced ? "channel on" : "channel off");
        Props p;
        m3g::Appearance* a = p.Look();
        // Only "a" gets a mode, so comparing the pair is certain to meet the missing one and write
        // the line.
        a->SetCompositingMode(new m3g::CompositingMode());
        p.Triangle("a", a);
        p.Triangle("b", p.Look());
        // Switched on for this pass of the loop only; the pointer destroys the switch at the end
        // of it. With a null pointer the channel keeps its normal state.
        std::unique_ptr<qx::testsupport::LogChannelSwitch> on(
            traced ? new qx::testsupport::LogChannelSwitch(L"renderer/trace") : nullptr);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // Both streams are captured just before this call, so that nothing written while the scene
        // was built is counted.
        p.Draw();
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "");
        // The line must be there exactly when the channel is on. Standard output has to stay empty
        // in both cases.
        EXPECT_EQ(err.find("different cm\n") != std::string::npos, traced) << err;
        EXPECT_FALSE(p.AnyMerged());
    }
}

TEST(RendererMerge, IndicesAreRebasedOntoTheVerticesTheyUse)
{
    Props p;
    // Thirteen vertices, of which the draws use only 10 to 12. Copying whole buffers would give 26
    // vertices and not the 6 expected below.
    m3g::VertexBuffer* vb = p.Vertices(13);
    m3g::Appearance* look = p.Look();
    p.Prop(vb, p.List("a", {10, 11, 12}), look);
    p.Prop(vb, p.List("b", {12, 10, 11}), look);
    p.Draw();
    ASSERT_EQ(p.renderer.runs.size(), 1u);
    const RecordingRenderer::MergedRun& run = p.renderer.runs[0];
    // Each draw's lowest index, 10, is subtracted first, then the vertices already in the run are
    // added: 12, 10, 11 becomes 2, 0, 1 and, with 3 added, 5, 3, 4.
    EXPECT_EQ(run.indices, (std::vector<int>{0, 1, 2, 5, 3, 4}));
    ASSERT_EQ(run.vertices.size(), 6u);
    EXPECT_FLOAT_EQ(run.vertices[0].x, 10.0f);
    // Vertex 3 of the run is source vertex 10 of the second draw, whose z is 3 x 10.
    EXPECT_FLOAT_EQ(run.vertices[3].z, 30.0f);
}

TEST(RendererMerge, WorldSpaceMeshKeepsItsPositionsButNotItsScaleAndBias)
{
    Props p;
    const float bias[3] = {1.0f, 0.0f, 0.0f};
    m3g::Appearance* look = p.Look();
    m3g::Mesh* inWorld = p.Prop(p.Vertices(3, 0.5f, bias), p.List("a", {0, 1, 2}), look, 10.0f);
    // Set after the node was queued, so the pass has to read the flag from the mesh when it draws.
    inWorld->SetUseWorldSpaceTransform(true);
    p.Triangle("b", look, 10.0f);
    p.Draw();
    ASSERT_EQ(p.renderer.runs.size(), 1u);
    // Bias 1 plus 0.5 x 1. The translation of 10 is left out because the positions count as world
    // space already.
    EXPECT_FLOAT_EQ(p.renderer.runs[0].vertices[1].x, 1.5f);
    // Vertex 1 of the ordinary mesh, 1 + 10, shows that the flag of one draw does not carry over
    // to the next in the run.
    EXPECT_FLOAT_EQ(p.renderer.runs[0].vertices[4].x, 11.0f);
}

// A run has one set of vertices and no material colour per draw, so the look's colour, the mesh's
// alpha factor, the alpha gain and the extension tint are all multiplied into the vertex colours.
TEST(RendererMerge, ColourFactorsAreBakedIntoEachVertex)
{
    struct Case {
        const char* what;
        int colourComponents;  // 0: no colour array
        float look[4];
        float alphaFactor;
        float alphaGain;
        // Packed as alpha, red, green, blue from the top byte down: 0x80FF0000 is red 255 with
        // alpha 128.
        uint32_t defaultColour;
        float extension[4];
        uint8_t expected[4];
    };
    // Results are cut off, not rounded: 255 x 0.5 gives 127. In the first case 200 x 0.5 is 100
    // and the alpha factor halves 255 to 127. In the last, 200 x 2 is held at 255 while 100 and 50
    // double to 200 and 100.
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
                // Stored as signed bytes, 200 becomes -56, so the pass must read the colours as
                // unsigned to get 200 back.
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
        // The mesh is in the list already; this is early enough because the tint is read during
        // Draw.
        std::copy(c.extension, c.extension + 4, tint.color);
        // A plain partner, needed because a single draw would not form a run.
        p.Triangle("b", look);
        p.Draw();
        ASSERT_EQ(p.renderer.runs.size(), 1u);
        // Vertex 2 is the last vertex of the first draw, the one with the colours under test.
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
    // Two draws of 30000 make 60000, and a third would reach 90000, so it opens a second run. Two
    // of 32768 fill 65536 exactly, which is still allowed as the highest index is 65535. The third
    // of that size is left alone and is drawn in the ordinary way.
    const Case cases[] = {
        {30000, 4, {60000, 60000}, 0},
        {32768, 2, {65536}, 0},
        {32768, 3, {65536}, 1},
    };
    for (const Case& c : cases) {
        // Gives each case its own number in the failure trace, such as 327682 and 327683 for the
        // last two.
        SCOPED_TRACE(c.span * 10 + c.draws);
        Props p;
        m3g::VertexBuffer* vb = p.Vertices(c.span);
        m3g::Appearance* look = p.Look();
        // Three indices are enough to claim the whole span, since the pass copies every vertex
        // from the lowest index used to the highest.
        for (int i = 0; i < c.draws; ++i)
            p.Prop(vb, p.List("d" + std::to_string(i), {0, c.span - 1, c.span / 2}), look);
        p.Draw();
        std::vector<size_t> sizes;
        for (const RecordingRenderer::MergedRun& run : p.renderer.runs) {
            sizes.push_back(run.vertices.size());
            // The highest index names the last vertex, so no index has wrapped and no vertex lies
            // beyond the reach of the indices.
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
    // The list is not changed by a draw, so the second call yields the same run again.
    p.Draw();
    ASSERT_EQ(p.renderer.runs.size(), 2u);
    // Each run is recorded with the flag set, which tells the back end that the vertices are new.
    // It is cleared once the run has been drawn, as the check on the buffer below shows.
    EXPECT_TRUE(p.renderer.runs[0].changed);
    EXPECT_TRUE(p.renderer.runs[1].changed);
    EXPECT_FALSE(p.renderer.GetMergeVertexBuffer().IsChanged());
    // Between frames the buffers hold the last run drawn.
    EXPECT_EQ(p.renderer.GetMergeVertexBuffer().GetVertexCount(), 6u);
    // Six and not twelve: the buffers are emptied before each run and do not grow from frame to
    // frame.
    EXPECT_EQ(p.renderer.GetMergeIndexList().size(), 6u);
}

// The one test here that goes through Render on a scene, so the node list is collected by the
// renderer and not by Props.
TEST(RendererMerge, SortedSceneMergesItsPropsThroughTheSwitchedOnPass)
{
    Props p;
    ReferenceCountedPointer<m3g::Group> scene(new m3g::Group());
    m3g::Appearance* look = p.Look();
    m3g::VertexBuffer* vb = p.Vertices(3);
    for (float x : {1.0f, 2.0f, 3.0f}) {
        // Not passed to Keep, as the group holds the mesh once it is added.
        m3g::Mesh* mesh = new m3g::Mesh(vb, p.List("prop", {0, 1, 2}), look);
        mesh->SetTranslation(x, 0, 0);
        scene->AddChild(mesh);
    }
    // The cast selects the overload of Render that takes a node.
    p.renderer.Render(static_cast<const m3g::Node*>(scene.get()), nullptr);
    EXPECT_EQ(p.renderer.calls, (std::vector<std::string>{"merged"}));
    ASSERT_EQ(p.renderer.runs.size(), 1u);
    // Three meshes with three vertices each, copied separately although they share one vertex
    // buffer.
    EXPECT_EQ(p.renderer.runs[0].vertices.size(), 9u);
}

TEST(RendererMerge, SwitchAndLimitAreDebugMenuItemsWhileTheRendererLives)
{
    // The list must exist before the renderer is built, because the renderer enters its items on
    // construction. It is shut down only after the renderer is gone.
    qx::debug::ActionList::Init();
    std::vector<std::string> paths;
    {
        RecordingRenderer r;
        // The names are copied out, so they can be checked after the renderer and its entries no
        // longer exist.
        for (const qx::debug::NamedAction& e : qx::debug::ActionList::GetActionList()->GetEntries())
            paths.push_back(qx::StringToStdString(e.name));
        EXPECT_FALSE(r.GetMergeDrawCalls());
    }
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Core/Renderer/Merge Draw Calls"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Core/Renderer/Merge Mesh Primitive Limit"), paths.end());
    std::vector<std::string> after;
    for (const qx::debug::NamedAction& e : qx::debug::ActionList::GetActionList()->GetEntries())
        after.push_back(qx::StringToStdString(e.name));
    // The entry must disappear with its renderer, or the menu would keep an action for a destroyed
    // object.
    EXPECT_EQ(std::find(after.begin(), after.end(), "Core/Renderer/Merge Draw Calls"), after.end());
    qx::debug::ActionList::Shutdown();
}

}  // namespace
