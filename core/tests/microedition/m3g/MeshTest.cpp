/*
 * Checks how a mesh turns its submeshes into draws, and how it holds, copies and reports what it
 * is built from. The draw tests share a fixture whose three submeshes have index buffers but no
 * appearances: a test assigns appearances, takes the draw count, then reads draws by index, since
 * changes show up at the next count. The other tests build their own meshes for ownership, refused
 * indices, colour, duplication and references. Getters hand back raw pointers, so comparing
 * addresses tells a shared object from a copy.
 */
#include "microedition/m3g/Mesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexBuffer.h"

namespace {

template <class T>
using Ptr = midp::ReferenceCountedPointer<T>;

// The primitive count is the index count divided by three and rounded down, so six indices make
// two triangles. The counted pointer owns the new buffer.
Ptr<m3g::IndexBuffer> Triangles(const std::vector<int>& indices)
{
    midp::array<int> a(static_cast<int>(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i)
        a[static_cast<int>(i)] = indices[i];
    return Ptr<m3g::IndexBuffer>(new m3g::IndexBuffer(8, static_cast<int>(indices.size() / 3), a));
}

std::vector<int> AllIndices(const m3g::IndexBuffer* buffer)
{
    std::vector<int> out(static_cast<size_t>(buffer->GetIndexCount()));
    buffer->GetIndices(out.data(), buffer->GetIndexCount());
    return out;
}

// A mesh of three submeshes, each with its own explicit triangle list.
class MeshDraws : public ::testing::Test {
protected:
    MeshDraws()
        : a(new m3g::Appearance()), b(new m3g::Appearance()), vertices(new m3g::VertexBuffer()),
          mesh(new m3g::Mesh(3, 0))
    {
        // The third list spans six indices but just four vertices, 6 to 9, which keeps index
        // counts and vertex counts apart in the range checks. Without an appearance none of the
        // three submeshes is drawn yet.
        buffers = {Triangles({0, 1, 2}), Triangles({3, 4, 5}), Triangles({6, 7, 8, 8, 7, 9})};
        mesh->SetVertexBuffer(vertices.get());
        for (int i = 0; i < 3; ++i)
            mesh->SetIndexBuffer(i, buffers[static_cast<size_t>(i)].get());
    }

    struct Draw {
        m3g::IndexBuffer* indices;
        m3g::AppearanceBase* appearance;
    };
    // The count comes first because it sizes the list and bounds the indices asked for. The
    // pointers in the result take no reference, so the mesh has to stay alive and unchanged while
    // they are used.
    std::vector<Draw> Draws() const
    {
        std::vector<Draw> out(static_cast<size_t>(mesh->GetDrawCount()));
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_TRUE(mesh->GetDrawInformation(static_cast<int>(i), out[i].indices, out[i].appearance));
        return out;
    }

    Ptr<m3g::Appearance> a, b;
    Ptr<m3g::VertexBuffer> vertices;
    Ptr<m3g::Mesh> mesh;
    std::vector<Ptr<m3g::IndexBuffer>> buffers;
};

TEST_F(MeshDraws, SubmeshesSharingAnAppearanceAreJoinedIntoOneDraw)
{
    // The two users of a are not neighbours: submesh 2 is joined to submesh 0 across submesh 1,
    // and the joined draw takes the earlier place.
    mesh->SetAppearance(0, a.get());
    mesh->SetAppearance(1, b.get());
    mesh->SetAppearance(2, a.get());
    const std::vector<Draw> draws = Draws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(a.get(), draws[0].appearance);
    EXPECT_EQ(b.get(), draws[1].appearance);
    // An appearance with a single submesh needs no joining, so that submesh's own buffer is handed
    // out without a copy.
    EXPECT_EQ(buffers[1].get(), draws[1].indices);

    const m3g::IndexBuffer* joined = draws[0].indices;
    EXPECT_NE(buffers[0].get(), joined);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 6, 7, 8, 8, 7, 9}), AllIndices(joined));
    EXPECT_EQ(3, joined->GetPrimitiveCount());
    // Ranges are in vertices, not indices. The first list uses vertices 0 to 2, giving first 0 and
    // count 3; the last uses 6 to 9, giving first 6 and count 4. Vertices 3 to 5 belong to the
    // other draw and must not be covered, so one range from 0 to 9 would be wrong.
    ASSERT_EQ(2u, joined->GetIndexRanges().size());
    EXPECT_EQ(0, joined->GetIndexRanges()[0].first);
    EXPECT_EQ(3, joined->GetIndexRanges()[0].count);
    EXPECT_EQ(6, joined->GetIndexRanges()[1].first);
    EXPECT_EQ(4, joined->GetIndexRanges()[1].count);
    // The submeshes' own buffers are untouched.
    EXPECT_EQ(3, buffers[0]->GetIndexCount());
}

TEST_F(MeshDraws, BuffersThatCannotBeJoinedStaySeparateUnderOneAppearance)
{
    // This buffer is built from a number instead of an index array, and the next one differs in
    // primitive type. Neither can be merged with the explicit triangle list of submesh 0, so one
    // shared appearance still yields three draws in submesh order.
    Ptr<m3g::IndexBuffer> implicitList(new m3g::IndexBuffer(8, 1, 10));
    Ptr<m3g::IndexBuffer> lines = Triangles({0, 1});
    lines->SetPrimitiveType(9);
    mesh->SetIndexBuffer(1, implicitList.get());
    mesh->SetIndexBuffer(2, lines.get());
    for (int i = 0; i < 3; ++i)
        mesh->SetAppearance(i, a.get());
    const std::vector<Draw> draws = Draws();
    ASSERT_EQ(3u, draws.size());
    EXPECT_EQ(buffers[0].get(), draws[0].indices);
    EXPECT_EQ(implicitList.get(), draws[1].indices);
    EXPECT_EQ(lines.get(), draws[2].indices);
}

TEST_F(MeshDraws, IncompleteOrDisabledSubmeshesAreNotDrawn)
{
    mesh->SetAppearance(0, a.get());
    mesh->SetAppearance(1, b.get());
    mesh->SetAppearance(2, b.get());
    // All three have appearances at this point. Submesh 1 then loses its indices and submesh 2 is
    // switched off, which leaves submesh 0 as the one draw.
    mesh->SetIndexBuffer(1, nullptr);
    mesh->GetSubmesh(2)->SetEnabled(false);
    EXPECT_EQ(1, mesh->GetDrawCount());

    mesh->SetAppearance(0, nullptr);
    // Asked before the next count, to show that the appearance change itself marks the cache.
    EXPECT_TRUE(mesh->IsDrawCacheDirty());
    EXPECT_EQ(0, mesh->GetDrawCount());
    EXPECT_EQ(0, Ptr<m3g::Mesh>(new m3g::Mesh())->GetDrawCount());
}

TEST_F(MeshDraws, AnimatedVisibilityTakesTheDrawAwayAtTheNextCount)
{
    for (int i = 0; i < 3; ++i)
        mesh->SetAppearance(i, i == 1 ? b.get() : a.get());
    // This count fills the cache, so the lower one below can only come from the animation sample
    // having invalidated it. Submeshes 0 and 2 share a draw and submesh 1 has its own, hence two
    // going to one.
    ASSERT_EQ(2, mesh->GetDrawCount());
    const float hidden = 0.0f;
    mesh->GetSubmesh(1)->UpdateAnimationProperty(m3g::Object3D::VISIBILITY, &hidden);
    EXPECT_EQ(1, mesh->GetDrawCount());
}

TEST_F(MeshDraws, ShrinkingTheSubmeshListDropsTheirDraws)
{
    for (int i = 0; i < 3; ++i)
        mesh->SetAppearance(i, i == 1 ? b.get() : a.get());
    ASSERT_EQ(2, mesh->GetDrawCount());
    mesh->SetSubmeshCount(1);
    const std::vector<Draw> draws = Draws();
    ASSERT_EQ(1u, draws.size());
    // The draw for a was joined from submeshes 0 and 2. With submesh 2 gone it must fall back to
    // the plain buffer of submesh 0, not keep the stale joined one.
    EXPECT_EQ(buffers[0].get(), draws[0].indices);
}

TEST_F(MeshDraws, DrawOutsideTheCacheIsRefused)
{
    mesh->SetAppearance(0, a.get());
    ASSERT_EQ(1, mesh->GetDrawCount());
    m3g::IndexBuffer* indices = nullptr;
    m3g::AppearanceBase* appearance = nullptr;
    // With one draw, index 1 is the first past the end. A refused call leaves the output pointers
    // as they were, here null.
    EXPECT_FALSE(mesh->GetDrawInformation(1, indices, appearance));
    EXPECT_FALSE(mesh->GetDrawInformation(-1, indices, appearance));
    EXPECT_EQ(nullptr, indices);
}

TEST(MeshTest, ConstructorsMakeTheirSubmeshes)
{
    Ptr<m3g::Mesh> counted(new m3g::Mesh(2, 7));
    EXPECT_EQ(2, counted->GetSubmeshCount());
    EXPECT_EQ(counted.get(), counted->GetSubmesh(1)->GetOwner());

    Ptr<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    Ptr<m3g::IndexBuffer> first = Triangles({0, 1, 2});
    Ptr<m3g::IndexBuffer> second = Triangles({2, 1, 3});
    Ptr<m3g::Appearance> look(new m3g::Appearance());
    midp::array<m3g::IndexBuffer*> indices(2);
    indices[0] = first.get();
    indices[1] = second.get();
    // There are fewer appearances than index buffers on purpose: the index buffers decide the
    // number of submeshes, and those beyond the end of the appearance list get none.
    midp::array<m3g::Appearance*> looks(1);
    looks[0] = look.get();
    Ptr<m3g::Mesh> mesh(new m3g::Mesh(vertices.get(), indices, looks));
    EXPECT_EQ(vertices.get(), mesh->GetVertexBuffer());
    EXPECT_EQ(2, mesh->GetSubmeshCount());
    EXPECT_EQ(second.get(), mesh->GetIndexBuffer(1));
    EXPECT_EQ(look.get(), mesh->GetAppearance(0));
    EXPECT_EQ(nullptr, mesh->GetAppearance(1));
    EXPECT_EQ(14, mesh->GetM3GUniqueClassID());
}

TEST(MeshTest, BadSubmeshIndicesAndNullSubmeshesAreRefused)
{
    Ptr<m3g::Mesh> mesh(new m3g::Mesh(1, 0));
    Ptr<m3g::Submesh> submesh(new m3g::Submesh());
    EXPECT_FALSE(mesh->SetSubmesh(1, submesh));
    EXPECT_FALSE(mesh->SetSubmesh(-1, submesh));
    EXPECT_FALSE(mesh->SetSubmesh(0, Ptr<m3g::Submesh>()));
    // The refused null left the existing submesh in its slot. Reading past the end gives null, and
    // the setter below must simply return for such an index.
    EXPECT_NE(nullptr, mesh->GetSubmesh(0));
    EXPECT_EQ(nullptr, mesh->GetSubmesh(1));
    EXPECT_EQ(nullptr, mesh->GetIndexBuffer(5));
    mesh->SetIndexBuffer(5, nullptr);
    EXPECT_TRUE(mesh->SetSubmesh(0, submesh));
    EXPECT_EQ(mesh.get(), submesh->GetOwner());
}

TEST(MeshTest, SubmeshOutlivingItsMeshForgetsIt)
{
    Ptr<m3g::Submesh> submesh(new m3g::Submesh());
    {
        Ptr<m3g::Mesh> mesh(new m3g::Mesh(1, 0));
        mesh->SetSubmesh(0, submesh);
    }
    // The submesh survives through the pointer held outside the block, while the mesh died at its
    // end and had to clear the owner link.
    EXPECT_EQ(nullptr, submesh->GetOwner());
    // Would mark a freed mesh dirty if the back pointer had been kept.
    Ptr<m3g::Appearance> look(new m3g::Appearance());
    submesh->SetAppearance(look.get());
}

TEST(MeshTest, ColourPacksTruncatedChannelsAlphaFirst)
{
    struct Case {
        float r, g, b, a;
        unsigned argb;
    };
    // Half of 255 is 127.5, which is cut to 127, so the channel is 0x7F and not 0x80. In the last
    // row red is held at 0, blue and alpha at 255, giving FF 00 7F FF.
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, 1.0f, 0xFFFF7F00u},
        {1.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu},
        {0.0f, 0.0f, 0.0f, 0.0f, 0x00000000u},
        // Out of range channels are clamped, never spilled into a neighbour.
        {2.0f, 0.0f, 0.0f, 0.0f, 0x00FF0000u},
        {-1.0f, 0.5f, 7.0f, 1.5f, 0xFF007FFFu},
    };
    Ptr<m3g::Mesh> mesh(new m3g::Mesh());
    for (const Case& c : cases) {
        mesh->SetColor(c.r, c.g, c.b, c.a);
        EXPECT_EQ(c.argb, static_cast<unsigned>(mesh->GetColor()));
    }
}

TEST(MeshTest, ColourTrackSetsTheTint)
{
    struct Case {
        std::vector<int> values;
        float rgba[4];
    };
    // Track values run from 0 to 255, so 51 becomes 51 / 255 = 0.2. With three values the alpha
    // stays at 1.
    const Case cases[] = {
        {{255, 0, 0}, {1.0f, 0.0f, 0.0f, 1.0f}},
        {{0, 255, 0, 51}, {0.0f, 1.0f, 0.0f, 0.2f}},
    };
    for (const Case& c : cases) {
        Ptr<m3g::Mesh> mesh(new m3g::Mesh());
        midp::array<int> values(static_cast<int>(c.values.size()));
        for (size_t i = 0; i < c.values.size(); ++i)
            values[static_cast<int>(i)] = c.values[i];
        mesh->UpdateAnimationProperty(m3g::Object3D::COLOR, values);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(c.rgba[i], mesh->GetExtensions().color[i]);
    }
    Ptr<m3g::Mesh> mesh(new m3g::Mesh());
    // Two values cannot fill red, green and blue, so the whole sample is ignored and the tint
    // keeps its initial 1.
    midp::array<int> tooFew(2);
    mesh->UpdateAnimationProperty(m3g::Object3D::COLOR, tooFew);
    EXPECT_EQ(1.0f, mesh->GetExtensions().color[0]);
}

TEST(MeshTest, DuplicateSharesBuffersCopiesSubmeshesAndKeepsItsOwnTint)
{
    Ptr<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    Ptr<m3g::IndexBuffer> indices = Triangles({0, 1, 2});
    Ptr<m3g::Appearance> look(new m3g::Appearance());
    Ptr<m3g::Mesh> source(new m3g::Mesh(vertices.get(), indices.get(), look.get()));
    source->SetColor(0.5f, 0.5f, 0.5f, 0.5f);
    source->SetUseWorldSpaceTransform(true);

    Ptr<m3g::Mesh> copy(static_cast<m3g::Mesh*>(source->Duplicate()));
    EXPECT_EQ(vertices.get(), copy->GetVertexBuffer());
    ASSERT_EQ(1, copy->GetSubmeshCount());
    EXPECT_NE(source->GetSubmesh(0), copy->GetSubmesh(0));
    EXPECT_EQ(copy.get(), copy->GetSubmesh(0)->GetOwner());
    EXPECT_EQ(indices.get(), copy->GetIndexBuffer(0));
    EXPECT_NE(nullptr, copy->GetAppearance(0));
    // Vertex and index buffers are shared with the source, but the appearance is a copy, so
    // editing one mesh's look does not change the other's.
    EXPECT_NE(look.get(), copy->GetAppearance(0));
    EXPECT_TRUE(copy->GetUseWorldSpaceTransform());
    // The tint is not carried over: -1 is 0xFFFFFFFF, all four channels full, instead of the
    // source's half values.
    EXPECT_EQ(-1, copy->GetColor());
    EXPECT_EQ(1, copy->GetDrawCount());
}

TEST(MeshTest, ReferencesListSubmeshesThenTheVertexBuffer)
{
    Ptr<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    Ptr<m3g::Mesh> mesh(new m3g::Mesh(2, 0));
    midp::array<m3g::Object3D*> none;
    // An empty array asks for the number of references alone. That number sizes the array for a
    // second call, which fills it.
    EXPECT_EQ(2, mesh->GetReferences(none));
    mesh->SetVertexBuffer(vertices.get());
    midp::array<m3g::Object3D*> refs(mesh->GetReferences(none));
    ASSERT_EQ(3, mesh->GetReferences(refs));
    EXPECT_EQ(mesh->GetSubmesh(0), refs[0]);
    EXPECT_EQ(mesh->GetSubmesh(1), refs[1]);
    EXPECT_EQ(vertices.get(), refs[2]);

    vertices->SetUserID(77);
    // The vertex buffer is found by its user ID through the mesh, though it is not a submesh.
    EXPECT_EQ(vertices.get(), mesh->Find(77));
}

}  // namespace
