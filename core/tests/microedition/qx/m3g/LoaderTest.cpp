/*
 * Builds M3G files in memory, puts them on the virtual file system and checks what qx::m3g::Loader
 * returns for them, from a complete mesh to truncated and absurd records. The helpers append
 * fields to an M3GRecord; M3GBuilder::Add returns the record's index, which later records write as
 * a reference, so a record is normally added before those that name it. The fixture's LoadBytes
 * stores the built bytes under the /t mount and runs a new Loader on them, while one ObjectCache
 * lasts the whole test. Objects that no other record names come back as roots, and the tests pick
 * them by position with As. The last part mounts a file system that also maps files and compares
 * both ways of loading through a text summary.
 */
#include "microedition/qx/m3g/Loader.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/TriangleStripArray.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/MemoryBuffer.h"
#include "qx/Symbol.h"
#include "qx/VFS.h"
#include "support/Captured.h"
#include "support/Hex.h"
#include "support/M3GBuilder.h"
#include "support/MemoryFileSystem.h"

namespace {

using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;
using ObjectList = qx::m3g::Loader::ObjectList;

// Record types as the format numbers them.
enum : uint8_t {
    // The numbers go straight into a record's type byte. A number missing here, such as the 200
    // used further down, serves as a type the loader doesn't know.
    kController = 1,
    kTrack = 2,
    kAppearance = 3,
    kBackground = 4,
    kCamera = 5,
    kCompositing = 6,
    kPolygon = 8,
    kGroup = 9,
    kImage = 10,
    kStrips = 11,
    kMesh = 14,
    kSkinned = 16,
    kTexture = 17,
    kKeyframes = 19,
    kVertexArray = 20,
    kVertexBuffer = 21,
    kWorld = 22,
    kSubmesh = 100,
};

// Goes through the record's own float writer, so the bytes match those of float fields inside a
// record: four per value. Tests can then cut the string to get a wrong size, as when 12 bytes are
// kept of a four-channel colour's 16.
std::string FloatBytes(std::initializer_list<float> values)
{
    M3GRecord r;
    r.Floats(values);
    return r.Data();
}

// Writes component type 4, the float one, and then the values as they stand. Nothing checks the
// number of values against the counts: the caller must pass components times vertices of them, as
// in nine floats for three vertices of three components. The vertex count has to fit 16 bits.
M3GRecord FloatArray(int components, int vertices, std::initializer_list<float> values)
{
    M3GRecord r;
    r.Object3D().U8(4).U8(static_cast<uint32_t>(components)).U8(0).U16(static_cast<uint32_t>(vertices)).Floats(values);
    return r;
}

// The zero after the sides is the palette's length, so the bytes that follow are pixels and not
// indices. Their length is taken from the string and not from the sides, which lets a test state a
// size that its data doesn't fill: 16 bytes for a 4 by 4 RGBA image, say, which needs 64.
M3GRecord ImmutableImage(uint32_t format, uint32_t width, uint32_t height, const std::string& pixels,
                         const std::vector<M3GRecord::Parameter>& parameters = {})
{
    M3GRecord r;
    r.Object3D(0, {}, parameters).U8(format).Bool(false).U32(width).U32(height).U32(0).U32(
        static_cast<uint32_t>(pixels.size()));
    r.Bytes(pixels);
    return r;
}

// Texture over an image: black blend colour, replace, repeat both ways,
// base level only, nearest filtering.
M3GRecord PlainTexture(uint32_t image)
{
    // The order is blend colour, blending, wrapping S, wrapping T and the two filters. The mesh
    // test below writes different numbers into the same order and checks them one by one against
    // the getters.
    return M3GRecord().Object3D().NoTransform().Ref(image).U8(0).U8(0).U8(0).U8(228).U8(241).U8(241).U8(208).U8(210);
}

// Strip array with 16-bit explicit indices.
M3GRecord ExplicitStrips(const std::vector<uint32_t>& indices, const std::vector<int32_t>& strips)
{
    M3GRecord r;
    // The encoding byte splits in two: 128 says the indices are listed, and the low part gives
    // their width, so 130 is 128 + 2 for 16 bits. Likewise 128 alone means 32 bits and 129 means
    // 8. Without the 128 just a first index follows.
    r.Object3D().U8(130).U32(static_cast<uint32_t>(indices.size()));
    for (uint32_t i : indices)
        r.U16(i);
    // The strips take the listed indices in turn, so their lengths should add up to the index
    // count, as 100 and 200 do over 300 indices.
    r.U32(static_cast<uint32_t>(strips.size()));
    for (int32_t s : strips)
        r.I32(s);
    return r;
}

// Holds the fields a plain mesh and a skinned mesh have in common. The skinned mesh test takes the
// result and appends its skeleton, influences and bone palette, which works because those fields
// come after the submesh references.
M3GRecord MeshRecord(uint32_t vertexBuffer, const std::vector<uint32_t>& submeshes,
                     const std::vector<M3GRecord::Parameter>& parameters = {})
{
    M3GRecord r;
    r.Object3D(0, {}, parameters).NoTransform().NodeFields().Ref(vertexBuffer).U32(
        static_cast<uint32_t>(submeshes.size()));
    for (uint32_t s : submeshes)
        r.Ref(s);
    return r;
}

// The child count comes from the vector, so it agrees with the references written after it. Tests
// that want a false count write the fields by hand. A world is the same record with a camera and a
// background reference appended.
M3GRecord GroupRecord(const std::vector<uint32_t>& children, const std::vector<M3GRecord::Parameter>& parameters = {})
{
    M3GRecord r;
    r.Object3D(0, {}, parameters).NoTransform().NodeFields().U32(static_cast<uint32_t>(children.size()));
    for (uint32_t c : children)
        r.Ref(c);
    return r;
}

// Gives null both when the list is too short and when the object has another class, so one
// ASSERT_NE covers the two. The pointer is borrowed from the list's smart pointer: keep the list
// in scope while using it.
template <class T>
T* As(const ObjectList& list, size_t i)
{
    return i < list.size() ? dynamic_cast<T*>(list[i].get()) : nullptr;
}

// Gives each test its own memory file system, mounted in the process-wide VFS, and its own cache.
// GoogleTest makes a new fixture object per test, so cached textures don't pass from one test to
// the next, but they do pass between the cases looped over inside one test.
class LoaderTest : public ::testing::Test {
protected:
    // The VFS is shared by the whole process, so it is cleared before the mount as well as after
    // the test. A file added as /models/file.m3g is then opened as /t/models/file.m3g. The mount
    // is read-only, and the tests add files through m_Files itself.
    void SetUp() override
    {
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/t", qx::VFS::ReadOnly);
    }
    // Also takes away mounts a test made for itself, such as /m in the mapping test.
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // Stores the bytes under the given path and loads them from there. The path must begin with
    // the two characters of the mount point /t. Calls in a loop reuse the default path, each
    // putting its bytes in place of the last ones.
    ObjectList LoadBytes(const std::string& bytes, const qx::String& path = L"/t/models/file.m3g",
                         bool external = true)
    {
        // Drops the mount point: /t/models/file.m3g is /models/file.m3g inside the file system.
        m_Files->AddFile(path.substr(2), bytes);
        // This loader is gone once the function returns, so the objects a test looks at live
        // through the returned list, or through the cache where that holds them.
        qx::m3g::Loader loader(m_Cache);
        return loader.Load(path, external);
    }

    // One record, then a group named "after" that must load whatever the
    // record did.
    ObjectList LoadBeforeAGroup(uint8_t type, const M3GRecord& record)
    {
        // Both records sit in one section, so the group loads only if the loader finds its way
        // past the first record. Callers read the count as the verdict: one root means the record
        // was refused, two mean its object was kept. The group is the last root in either case.
        M3GBuilder file;
        file.Add(type, record);
        file.Add(kGroup, GroupRecord({}, {M3GRecord::Name("after")}));
        return LoadBytes(file.Build());
    }

    // Shared with the VFS mount, so files added here after SetUp are visible to the loader at
    // once.
    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    // Every loader in a test is given this same cache, and external textures fetched by one load
    // stay in it for the next.
    qx::m3g::ObjectCache m_Cache;
};

// --- identifiers and sections -------------------------------------------------

TEST_F(LoaderTest, EachIdentifierSetsItsVersion)
{
    // The standard identifier and the first QX one both report version 1; only the second QX one
    // reports 2. The tests of named animations depend on this, since those are read from version 2
    // files.
    const struct {
        M3GBuilder::Identifier identifier;
        int version;
    } cases[] = {{M3GBuilder::kStandard, 1}, {M3GBuilder::kQX, 1}, {M3GBuilder::kQX2, 2}};
    for (const auto& c : cases) {
        M3GBuilder file(c.identifier);
        file.AddHeader();
        // A compositing mode refers to nothing, so it makes the smallest complete root.
        file.Add(kCompositing, M3GRecord().Object3D().Bool(true).Bool(true).Bool(true).Bool(true).I32(64).Floats(
                                   {0.0f, 0.0f, 0.0f}));
        m_Files->AddFile(L"/v.m3g", file.Build());
        // The loader is made here and not by LoadBytes because its version is asked for after the
        // load.
        qx::m3g::Loader loader(m_Cache);
        const ObjectList roots = loader.Load(L"/t/v.m3g", true);
        // The file holds two records, header and compositing mode, yet gives one root: the header
        // is not returned as an object.
        EXPECT_EQ(1u, roots.size());
        EXPECT_EQ(c.version, loader.GetVersion());
    }
}

// Four inputs hold no model: an identifier with no section after it, an identifier with its second
// byte changed, an empty file and a path that doesn't exist. Each must give an empty list and not
// an exception.
TEST_F(LoaderTest, NotAModelFileGivesNothing)
{
    const std::string identifierOnly = M3GBuilder::IdentifierBytes(M3GBuilder::kStandard);
    std::string wrong = identifierOnly;
    wrong[1] = 'X';
    EXPECT_TRUE(LoadBytes(identifierOnly).empty());
    EXPECT_TRUE(LoadBytes(wrong).empty());
    EXPECT_TRUE(LoadBytes("").empty());
    // LoadBytes would create the file, so the missing path needs a loader of its own.
    qx::m3g::Loader loader(m_Cache);
    EXPECT_TRUE(loader.Load(L"/t/missing.m3g", true).empty());
}

// The texture in the second section names the image in the first by the index Add returned. If
// numbering began again with each section, the reference would miss: the texture would have no
// image, and the image, named by nothing, would come back as a second root.
TEST_F(LoaderTest, RecordsAcrossSectionsShareOneIndexSpace)
{
    M3GBuilder file;
    file.AddHeader();
    const uint32_t image = file.Add(kImage, ImmutableImage(96, 1, 1, "\x7f"));
    file.NewSection();
    file.Add(kTexture, PlainTexture(image));
    const ObjectList roots = LoadBytes(file.Build());
    ASSERT_EQ(1u, roots.size());
    m3g::Texture2D* texture = As<m3g::Texture2D>(roots, 0);
    ASSERT_NE(nullptr, texture);
    ASSERT_NE(nullptr, texture->GetImage());
    EXPECT_EQ(96, texture->GetImage()->GetFormatCode());
}

// --- meshes, vertex and index data ------------------------------------------

TEST_F(LoaderTest, MeshWithVerticesIndicesAndAppearance)
{
    M3GBuilder file;
    file.AddHeader();
    const uint32_t positions = file.Add(kVertexArray, FloatArray(3, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}));
    const uint32_t uv0 = file.Add(kVertexArray, FloatArray(2, 3, {0, 0, 1, 0, 0, 1}));
    const uint32_t uv1 = file.Add(kVertexArray, FloatArray(2, 3, {0, 0, 0.5f, 0, 0, 0.5f}));
    const uint32_t uv2 = file.Add(kVertexArray, FloatArray(2, 3, {1, 1, 1, 1, 1, 1}));
    M3GRecord vb;
    // The channels are written red, green, blue, alpha, while GetDefaultColor packs alpha into the
    // top byte. So 10 20 30 40 in the file is expected back as 0x40102030.
    vb.Object3D().U8(0x10).U8(0x20).U8(0x30).U8(0x40);
    // Positions are followed by their bias and then their scale. The two null references stand for
    // normals and colours the mesh doesn't have, and the 3 announces the texture coordinate
    // arrays, each with its own bias and scale.
    vb.Ref(positions).Floats({1.0f, 2.0f, 3.0f}).F32(0.5f).Ref(0).Ref(0).U32(3);
    vb.Ref(uv0).Floats({0.25f, 0.5f, 0}).F32(2.0f);
    vb.Ref(uv1).Floats({0, 0, 0}).F32(1.0f);
    vb.Ref(uv2).Floats({0, 0, 0}).F32(1.0f);
    const uint32_t vertices = file.Add(kVertexBuffer, vb);
    // One strip of three indices is a single triangle, which the checks on the primitive and index
    // counts expect.
    const uint32_t strips = file.Add(kStrips, ExplicitStrips({0, 1, 2}, {3}));
    const uint32_t image = file.Add(kImage, ImmutableImage(99, 1, 1, "\x01\x02\x03"));
    // The two wrapping modes differ, 240 and 241, so a loader that swapped S and T would fail the
    // checks below. The three colour channels differ for the same reason.
    const uint32_t texture = file.Add(
        kTexture, M3GRecord().Object3D().NoTransform().Ref(image).U8(0x11).U8(0x22).U8(0x33).U8(227).U8(240).U8(241).U8(
                      209).U8(209));
    // The four switches are depth test, depth write, colour write and alpha write, and the floats
    // are alpha threshold, depth offset factor and depth offset units. Depth test is off and depth
    // write on, so reading them in the wrong order shows.
    const uint32_t compositing = file.Add(
        kCompositing, M3GRecord().Object3D().Bool(false).Bool(true).Bool(true).Bool(false).I32(66).Floats(
                          {0.5f, 1.0f, 2.0f}));
    const uint32_t polygon =
        file.Add(kPolygon, M3GRecord().Object3D().U8(161).U8(165).U8(168).Bool(true).Bool(false).Bool(true));
    // The null references between the others are the fog and the material. The layer is signed,
    // and -2 checks that it isn't read as 254.
    const uint32_t appearance = file.Add(
        kAppearance, M3GRecord().Object3D().I8(-2).Ref(compositing).Ref(0).Ref(polygon).Ref(0).U32(1).Ref(texture));
    // The submesh pairs an index buffer with an appearance. The mesh names only the submesh, and
    // GetIndexBuffer and GetAppearance with the same number give its two halves.
    const uint32_t submesh = file.Add(kSubmesh, M3GRecord().Object3D().Ref(strips).Ref(appearance));
    file.Add(kMesh, MeshRecord(vertices, {submesh}));

    const ObjectList roots = LoadBytes(file.Build());
    // Ten records after the header are reached through the mesh, so just the mesh is left as a
    // root. A reference the loader failed to count would raise this number.
    ASSERT_EQ(1u, roots.size());
    m3g::Mesh* mesh = As<m3g::Mesh>(roots, 0);
    ASSERT_NE(nullptr, mesh);

    m3g::VertexBuffer* buffer = mesh->GetVertexBuffer();
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(static_cast<int>(0x40102030), buffer->GetDefaultColor());
    // GetPositions returns the scale first and the three bias values after it, the reverse of the
    // file's order. The array ends up as 0.5, 1, 2, 3, which is why element 0 is the scale and
    // element 3 the bias in z.
    float scaleBias[4] = {};
    m3g::VertexArray* p = buffer->GetPositions(scaleBias);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0.5f, scaleBias[0]);
    EXPECT_EQ(3.0f, scaleBias[3]);
    float values[9] = {};
    ASSERT_TRUE(p->Get(0, 3, values));
    // Three floats per vertex: element 3 is x of the second vertex and element 7 is y of the
    // third, the two ones written above.
    EXPECT_EQ(1.0f, values[3]);
    EXPECT_EQ(1.0f, values[7]);
    float unit0[4] = {};
    ASSERT_NE(nullptr, buffer->GetTexCoords(0, unit0));
    EXPECT_EQ(2.0f, unit0[0]);
    EXPECT_EQ(0.25f, unit0[1]);
    // The scale and bias are optional for the caller: null leaves them out.
    EXPECT_NE(nullptr, buffer->GetTexCoords(1, nullptr));

    ASSERT_EQ(1, mesh->GetSubmeshCount());
    m3g::IndexBuffer* indices = mesh->GetIndexBuffer(0);
    ASSERT_NE(nullptr, indices);
    // The strip array arrives as its triangle list.
    EXPECT_EQ(nullptr, dynamic_cast<m3g::TriangleStripArray*>(indices));
    EXPECT_EQ(m3g::IndexBuffer::kTriangles, indices->GetPrimitiveType());
    EXPECT_EQ(1, indices->GetPrimitiveCount());
    ASSERT_EQ(3, indices->GetIndexCount());

    m3g::Appearance* look = dynamic_cast<m3g::Appearance*>(mesh->GetAppearance(0));
    ASSERT_NE(nullptr, look);
    EXPECT_EQ(-2, look->GetLayer());
    ASSERT_NE(nullptr, look->GetCompositingMode());
    EXPECT_EQ(66, look->GetCompositingMode()->GetBlending());
    EXPECT_FALSE(look->GetCompositingMode()->IsDepthTestEnabled());
    EXPECT_TRUE(look->GetCompositingMode()->IsDepthWriteEnabled());
    EXPECT_EQ(2.0f, look->GetCompositingMode()->GetDepthOffsetUnits());
    ASSERT_NE(nullptr, look->GetPolygonMode());
    EXPECT_EQ(161, look->GetPolygonMode()->GetCulling());
    EXPECT_EQ(168, look->GetPolygonMode()->GetWinding());
    EXPECT_TRUE(look->GetPolygonMode()->IsTwoSidedLightingEnabled());
    m3g::Texture2D* tex = look->GetTexture(0);
    ASSERT_NE(nullptr, tex);
    // Red lands in the highest of the three bytes, so 11 22 33 in the file reads 0x112233.
    EXPECT_EQ(0x112233, tex->GetBlendColor());
    EXPECT_EQ(227, tex->GetBlending());
    EXPECT_EQ(240, tex->GetWrappingS());
    EXPECT_EQ(241, tex->GetWrappingT());
    ASSERT_NE(nullptr, tex->GetImage());
    ASSERT_NE(nullptr, tex->GetImage()->GetMipMapData(0));
    // The RGB pixel was written as 1, 2, 3; its second byte must still be the green one, with no
    // padding or swapping of channels.
    EXPECT_EQ(2, tex->GetImage()->GetMipMapData(0)[1]);
}

// A strip a, b, c, d must arrive as the triangles a b c and b d c. The second one has its last two
// corners exchanged to keep the winding, so 10 to 13 become 10 11 12 and 11 13 12. The cases run
// this through three widths of an implicit first index and three widths of listed indices.
TEST_F(LoaderTest, IndexEncodingsAndStrips)
{
    struct Case {
        const char* what;
        M3GRecord record;
        std::vector<int> expected;
    };
    // Builds a strip whose indices aren't stored: they count up from the first one. The encoding
    // decides the width of that first index: 0 for 32 bits, 1 for 8 and 2 for 16. One strip of
    // four vertices follows.
    auto implicit = [](uint32_t encoding, uint32_t first) {
        M3GRecord r;
        r.Object3D().U8(encoding);
        if (encoding == 0)
            r.U32(first);
        else if (encoding == 1)
            r.U8(first);
        else
            r.U16(first);
        r.U32(1).I32(4);
        return r;
    };
    M3GRecord bytes;
    bytes.Object3D().U8(129).U32(4).U8(5).U8(6).U8(7).U8(8).U32(1).I32(4);
    M3GRecord ints;
    // A strip of three gives one triangle and no exchanged corners, so the list equals the input.
    ints.Object3D().U8(128).U32(3).I32(9).I32(10).I32(11).U32(1).I32(3);
    const Case cases[] = {
        {"implicit 32-bit first", implicit(0, 10), {10, 11, 12, 11, 13, 12}},
        {"implicit 8-bit first", implicit(1, 2), {2, 3, 4, 3, 5, 4}},
        {"implicit 16-bit first", implicit(2, 300), {300, 301, 302, 301, 303, 302}},
        {"8-bit indices", bytes, {5, 6, 7, 6, 8, 7}},
        {"32-bit indices", ints, {9, 10, 11}},
        {"16-bit indices", ExplicitStrips({1, 2, 3, 4}, {4}), {1, 2, 3, 2, 4, 3}},
    };
    for (const Case& c : cases) {
        M3GBuilder file;
        file.Add(kStrips, c.record);
        const ObjectList roots = LoadBytes(file.Build());
        // Nothing names the strip array, so it is itself the root. The case's text in the message
        // tells which encoding failed, since an ASSERT ends the loop.
        ASSERT_EQ(1u, roots.size()) << c.what;
        m3g::IndexBuffer* list = As<m3g::IndexBuffer>(roots, 0);
        ASSERT_NE(nullptr, list) << c.what;
        // GetIndices writes into the caller's buffer, so the vector gets its full size first.
        std::vector<int> got(static_cast<size_t>(list->GetIndexCount()));
        list->GetIndices(got.data(), list->GetIndexCount());
        EXPECT_EQ(c.expected, got) << c.what;
    }
}

// Type 1 is a signed byte: ff is -1. Type 2 is a signed 16-bit number, low byte first: fe ff is
// -2. Type 3 is fixed point with 16 fraction bits: 00 80 00 00 is 32768, and 32768 / 65536 is 0.5.
// Type 4 is a float. Whatever the type, Get returns floats.
TEST_F(LoaderTest, VertexArrayComponentTypes)
{
    struct Case {
        uint32_t size;
        std::string bytes;
        std::vector<float> expected;
    };
    // The strings with zero bytes in them state their length, as a plain literal would end at the
    // first zero.
    const Case cases[] = {
        {1, std::string("\x01\xff", 2), {1.0f, -1.0f}},
        {2, std::string("\x02\x00\xfe\xff", 4), {2.0f, -2.0f}},
        {3, std::string("\x00\x80\x00\x00\x00\x00\x01\x00", 8), {0.5f, 1.0f}},
        {4, FloatBytes({1.5f, -2.5f}), {1.5f, -2.5f}},
    };
    for (const Case& c : cases) {
        M3GBuilder file;
        // One vertex of two components, so each case's bytes are exactly two values.
        file.Add(kVertexArray, M3GRecord().Object3D().U8(c.size).U8(2).U8(0).U16(1).Bytes(c.bytes));
        const ObjectList roots = LoadBytes(file.Build());
        m3g::VertexArray* array = As<m3g::VertexArray>(roots, 0);
        ASSERT_NE(nullptr, array) << c.size;
        EXPECT_EQ(static_cast<int>(c.size), array->GetComponentType());
        float got[2] = {};
        ASSERT_TRUE(array->Get(0, 1, got));
        // Exact comparison works here because each expected value has an exact float form.
        EXPECT_EQ(c.expected, std::vector<float>(got, got + 2)) << c.size;
    }
}

// Unsigned fields stay unsigned where the loader widens them: a colour
// channel above 127 and a first index above 32767 read as signed would
// turn into other colours and indices.
TEST_F(LoaderTest, UnsignedFieldsAboveTheSignedRangeKeepTheirValue)
{
    struct Case {
        const char* what;
        uint8_t type;
        M3GRecord record;
        // A vertex buffer and an index list are checked in different ways, so each case brings its
        // own check.
        std::function<void(const ObjectList&)> check;
    };
    M3GRecord colour;
    // The positions reference is null: a vertex buffer without positions still loads and keeps its
    // colour.
    colour.Object3D().U8(0x80).U8(0x90).U8(0xA0).U8(0xFF).Ref(0).Floats({0, 0, 0}).F32(1).Ref(0).Ref(0).U32(0);
    M3GRecord highFirst;
    // Read as signed, 40000 would be 40000 - 65536 = -25536, and the list would begin there.
    highFirst.Object3D().U8(2).U16(40000).U32(1).I32(3);
    // From 40000, strips of 30000 vertices leave the 16-bit index range.
    M3GRecord pastTheRange;
    // The last index would be 40000 + 29999 = 69999, beyond 65535, so the whole record is refused.
    // With the first index misread as -25536 the strip would end at 4463 and seem to fit.
    pastTheRange.Object3D().U8(2).U16(40000).U32(1).I32(30000);
    const Case cases[] = {
        {"8-bit colour channels", kVertexBuffer, colour,
         [](const ObjectList& roots) {
             m3g::VertexBuffer* buffer = As<m3g::VertexBuffer>(roots, 0);
             ASSERT_NE(nullptr, buffer);
             EXPECT_EQ(static_cast<int>(0xFF8090A0u), buffer->GetDefaultColor());
         }},
        {"16-bit first index", kStrips, highFirst,
         [](const ObjectList& roots) {
             m3g::IndexBuffer* list = As<m3g::IndexBuffer>(roots, 0);
             ASSERT_NE(nullptr, list);
             std::vector<int> got(static_cast<size_t>(list->GetIndexCount()));
             list->GetIndices(got.data(), list->GetIndexCount());
             EXPECT_EQ((std::vector<int>{40000, 40001, 40002}), got);
         }},
        {"16-bit first index bounding implicit strips", kStrips, pastTheRange,
         [](const ObjectList& roots) { EXPECT_TRUE(roots.empty()); }},
    };
    for (const Case& c : cases) {
        // The checks are lambdas that don't know their case, so the trace adds its text to their
        // failures. An ASSERT inside a lambda leaves just that lambda, and the loop goes on.
        SCOPED_TRACE(c.what);
        M3GBuilder file;
        file.Add(c.type, c.record);
        c.check(LoadBytes(file.Build()));
    }
}

// --- references and roots -----------------------------------------------------

TEST_F(LoaderTest, ReferencedObjectsAreNotRootsAndAreShared)
{
    M3GBuilder file;
    file.AddHeader();
    const uint32_t compositing = file.Add(
        kCompositing, M3GRecord().Object3D().Bool(true).Bool(true).Bool(true).Bool(true).I32(64).Floats({0, 0, 0}));
    const uint32_t polygon =
        file.Add(kPolygon, M3GRecord().Object3D().U8(160).U8(164).U8(168).Bool(false).Bool(false).Bool(false));
    // The second appearance names the polygon mode where a compositing mode
    // belongs: the field stays empty and the polygon mode is still no root.
    const uint32_t first =
        file.Add(kAppearance, M3GRecord().Object3D().I8(0).Ref(compositing).Ref(0).Ref(0).Ref(0).U32(0));
    // The reference is valid but names an object of the wrong class, so the loader has to test the
    // class and not only the index.
    file.Add(kAppearance, M3GRecord().Object3D().I8(0).Ref(polygon).Ref(0).Ref(0).Ref(0).U32(0));
    file.Add(kAppearance, M3GRecord().Object3D().I8(0).Ref(compositing).Ref(0).Ref(0).Ref(0).U32(0));
    // References to index 0, to itself and beyond the records read.
    file.Add(kAppearance, M3GRecord().Object3D().I8(0).Ref(0).Ref(0).Ref(first + 4).Ref(999).U32(0));
    const ObjectList roots = LoadBytes(file.Build());
    // The four appearances are the roots, in the order of the file. The compositing mode and the
    // polygon mode are each named by some appearance and so are left out.
    ASSERT_EQ(4u, roots.size());
    m3g::Appearance* a = As<m3g::Appearance>(roots, 0);
    m3g::Appearance* b = As<m3g::Appearance>(roots, 1);
    m3g::Appearance* c = As<m3g::Appearance>(roots, 2);
    m3g::Appearance* d = As<m3g::Appearance>(roots, 3);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_NE(nullptr, a->GetCompositingMode());
    // Compares addresses: the two appearances must hold the same object and not equal copies.
    EXPECT_EQ(a->GetCompositingMode(), c->GetCompositingMode());
    EXPECT_EQ(nullptr, b->GetCompositingMode());
    EXPECT_EQ(nullptr, d->GetPolygonMode());
}

TEST_F(LoaderTest, UnknownAndSkippedTypesTakeAnIndexAndResolveToNothing)
{
    M3GBuilder file;
    file.AddHeader();
    // The type has a constant above, but the loader makes no object of it: the world's background
    // is expected to be null.
    const uint32_t background = file.Add(kBackground, M3GRecord().Object3D().U8(1).U8(2).U8(3).U8(4));
    // If an unknown record took no index, the camera added next would sit one lower than the index
    // the world names, and GetActiveCamera would come back empty.
    const uint32_t unknown = file.Add(200, M3GRecord().U32(7));
    // Projection kind 50 is followed by field of view, aspect ratio, near plane and far plane.
    const uint32_t camera = file.Add(kCamera, M3GRecord().Object3D().NoTransform().NodeFields().U8(50).Floats(
                                                  {60.0f, 1.5f, 0.1f, 100.0f}));
    M3GRecord world = GroupRecord({unknown});
    // A world record continues where a group ends, with the camera first and the background
    // second.
    world.Ref(camera).Ref(background);
    file.Add(kWorld, world);
    const ObjectList roots = LoadBytes(file.Build());
    ASSERT_EQ(1u, roots.size());
    m3g::World* w = As<m3g::World>(roots, 0);
    ASSERT_NE(nullptr, w);
    // A child that resolves to nothing is left out; the world doesn't get an empty child slot.
    EXPECT_EQ(0, w->GetChildCount());
    EXPECT_EQ(nullptr, w->GetBackground());
    ASSERT_NE(nullptr, w->GetActiveCamera());
    EXPECT_EQ(60.0f, w->GetActiveCamera()->GetFovy());
    EXPECT_EQ(100.0f, w->GetActiveCamera()->GetFarClip());
}

TEST_F(LoaderTest, RootsWithoutANameAreNamedAfterThePath)
{
    M3GBuilder file;
    file.AddHeader();
    // The name is itself a user parameter. The second parameter, 42, checks that others are kept
    // as raw bytes alongside it.
    file.Add(kGroup, GroupRecord({}, {M3GRecord::Name("car_body"), {42, "extra"}}));
    file.Add(kGroup, GroupRecord({}));
    const ObjectList roots = LoadBytes(file.Build(), L"/t/cars/car.m3g");
    ASSERT_EQ(2u, roots.size());
    EXPECT_EQ(qx::String(L"car_body"), roots[0]->GetName());
    // The second group has no name parameter and gets the full path given to Load, mount point
    // included.
    EXPECT_EQ(qx::String(L"/t/cars/car.m3g"), roots[1]->GetName());
    const qx::MemoryBuffer extra = roots[0]->GetUserData(42);
    // Five bytes: parameter data is kept at its stored length, with no terminator added.
    ASSERT_EQ(5u, extra.GetSize());
    EXPECT_EQ(0, std::memcmp(extra.GetData(), "extra", 5));
}

TEST_F(LoaderTest, TransformsNodeSwitchesAndCameras)
{
    M3GBuilder file;
    M3GRecord parallel;
    // The user ID is 77. The first switch announces a translation, a scale, and a rotation as
    // angle and axis; the second says that no full matrix follows.
    parallel.Object3D(77).Bool(true).Floats({1, 2, 3, 2, 2, 2, 90, 0, 0, 1}).Bool(false);
    // Rendering is off, picking on, the alpha byte is 51 and the scope 6. Alpha is a byte out of
    // 255, so the node's factor is 51 / 255 = 0.2. Kind 49 is the parallel projection, with four
    // floats like the perspective one.
    parallel.NodeFields(false, true, 51, 6, 0).U8(49).Floats({10, 2, 1, 50});
    file.Add(kCamera, parallel);
    M3GRecord generic;
    // Kind 48 is a projection given as a whole matrix of sixteen floats. Its corners differ, 2 and
    // 1, so that the first and last elements can be told apart.
    generic.Object3D().NoTransform().NodeFields().U8(48).Floats({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    file.Add(kCamera, generic);
    const ObjectList roots = LoadBytes(file.Build());
    ASSERT_EQ(2u, roots.size());
    m3g::Camera* camera = As<m3g::Camera>(roots, 0);
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(77, camera->GetUserID());
    float t[3] = {};
    camera->GetTranslation(t);
    EXPECT_EQ(3.0f, t[2]);
    EXPECT_FALSE(camera->IsRenderingEnabled());
    EXPECT_EQ(6, camera->GetScope());
    // 51 / 255 has no exact float form, hence the tolerance.
    EXPECT_NEAR(0.2f, camera->GetAlphaFactor(), 1e-4f);
    m3g::Transform projection;
    EXPECT_EQ(m3g::Camera::PARALLEL, camera->GetProjection(&projection));
    m3g::Camera* second = As<m3g::Camera>(roots, 1);
    ASSERT_NE(nullptr, second);
    // Fills the same transform again, so the matrix read below is the second camera's and not the
    // parallel one's.
    EXPECT_EQ(m3g::Camera::GENERIC, second->GetProjection(&projection));
    float m[16] = {};
    projection.Get(m);
    EXPECT_EQ(2.0f, m[0]);
    EXPECT_EQ(1.0f, m[15]);
}

// --- animation ---------------------------------------------------------------

TEST_F(LoaderTest, KeyframeSequencesControllersAndTracks)
{
    M3GBuilder file;
    M3GRecord floats;
    // The header fields are interpolation, repeat mode, encoding, duration, first and last valid
    // keyframe, component count and keyframe count: here three components and two keyframes.
    // Encoding 0 then stores each keyframe as a time and its floats.
    floats.Object3D().U8(176).U8(193).U8(0).I32(1000).I32(0).I32(1).I32(3).I32(2);
    floats.I32(0).Floats({1, 2, 3}).I32(500).Floats({4, 5, 6});
    const uint32_t sequence = file.Add(kKeyframes, floats);
    M3GRecord shorts;
    // Encoding 2 stores 16-bit values, preceded by one bias and one scale per component. This
    // sequence has a single component and a single keyframe.
    shorts.Object3D().U8(180).U8(192).U8(2).I32(100).I32(0).I32(0).I32(1).I32(1);
    shorts.Floats({10.0f}).Floats({65535.0f}).I32(0).U16(32768);
    file.Add(kKeyframes, shorts);
    // Speed and weight come first, then the active interval from 10 to 20, then the reference
    // times of sequence and world.
    const uint32_t controller = file.Add(kController, M3GRecord().Object3D().Floats({2.0f, 0.5f}).I32(10).I32(20).F32(
                                                          3.0f).I32(40));
    const uint32_t track = file.Add(kTrack, M3GRecord().Object3D().Ref(sequence).Ref(controller).I32(275));
    M3GRecord group;
    // Animation tracks are part of the base object's fields, ahead of the transform, so a group
    // with no children can still have one.
    group.Object3D(0, {track}).NoTransform().NodeFields().U32(0);
    file.Add(kGroup, group);

    const ObjectList roots = LoadBytes(file.Build());
    ASSERT_EQ(2u, roots.size());  // the 16-bit sequence and the group
    m3g::KeyframeSequence* packed = As<m3g::KeyframeSequence>(roots, 0);
    ASSERT_NE(nullptr, packed);
    EXPECT_TRUE(packed->IsShortStorage());
    // A raw value maps its range 0 to 65535 onto the scale and adds the bias. The constant is 1 /
    // 65535, so the result is about 10 + 32768 = 32778. Floats of that size are roughly 0.004
    // apart, which the tolerance allows for.
    EXPECT_NEAR(10.0f + 32768.0f * 65535.0f * 1.5259022e-05f, packed->GetKeyframeValue(0, 0), 1e-2f);

    m3g::Group* node = As<m3g::Group>(roots, 1);
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(1, node->GetAnimationTrackCount());
    m3g::AnimationTrack* t = node->GetAnimationTrack(0);
    EXPECT_EQ(275, t->GetProperty());
    ASSERT_NE(nullptr, t->GetController());
    EXPECT_EQ(0.5f, t->GetController()->m_Weight);
    EXPECT_EQ(2.0f, t->GetController()->GetSpeed());
    EXPECT_EQ(20, t->GetController()->GetActiveIntervalEnd());
    m3g::KeyframeSequence* s = t->GetKeyframeSequence();
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(2, s->GetKeyframeCount());
    EXPECT_EQ(500, s->GetKeyframeTime(1));
    // Keyframe 1, component 1: the middle one of 4, 5, 6.
    EXPECT_EQ(5.0f, s->GetKeyframeValue(1, 1));
    EXPECT_EQ(1000, s->GetDuration());
    EXPECT_EQ(193, s->GetRepeatMode());
}

// Writes a group with an animation block between the node fields and the child list. The last node
// flag announces the block, which version 2 files carry. The target is named in the block in any
// case; targetIsChild decides whether it is also a child, and so whether the animated group holds
// it.
M3GRecord AnimatedGroup(uint32_t sequence, uint32_t target, bool targetIsChild = true)
{
    M3GRecord r;
    r.Object3D().NoTransform().NodeFields(true, true, 255, 1, 1);
    // Animation group: one target, then two clips of which "run" repeats.
    r.I16(1).I32(275).Ref(target).Ref(sequence);
    // Three entries for two names. The tests expect a map of two clips.
    r.I16(3);
    // A clip is the length of its name, the name without a terminator, a first and a last time,
    // and a flag byte.
    r.I16(4).Bytes("idle").I32(0).I32(100).U8(1);
    r.I16(3).Bytes("run").I32(100).I32(200).U8(0);
    r.I16(3).Bytes("run").I32(300).I32(400).U8(2);
    if (targetIsChild)
        r.U32(1).Ref(target);  // the target is the group's child
    else
        r.U32(0);
    return r;
}

TEST_F(LoaderTest, VersionTwoNodesCarryNamedAnimations)
{
    M3GBuilder file(M3GBuilder::kQX2);
    M3GRecord sequence;
    // A complete sequence of one keyframe with three zero components; its values don't matter, as
    // the target just needs a sequence to name.
    sequence.Object3D().U8(176).U8(193).U8(0).I32(10).I32(0).I32(0).I32(3).I32(1).I32(0).Floats({0, 0, 0});
    const uint32_t s = file.Add(kKeyframes, sequence);
    const uint32_t target = file.Add(kGroup, GroupRecord({}));
    file.Add(kGroup, AnimatedGroup(s, target));
    const ObjectList roots = LoadBytes(file.Build());
    // The target is a child and the sequence is named by the block, so neither is a root.
    ASSERT_EQ(1u, roots.size());
    m3g::Group* node = As<m3g::Group>(roots, 0);
    ASSERT_NE(nullptr, node);
    m3g::AnimationGroup* group = node->GetAnimationGroup();
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(1, group->GetTargetCount());
    EXPECT_EQ(275, group->GetTarget(0)->m_Property);
    ASSERT_TRUE(group->GetAnimationMap());
    const auto& clips = *group->GetAnimationMap();
    ASSERT_EQ(2u, clips.size());
    // The later of two clips with the same name wins: 300 to 400 with flag 2 replaces 100 to 200
    // with flag 0.
    const m3g::Animation& run = clips.at(qx::Symbol("run"));
    EXPECT_EQ(300, run.m_First);
    EXPECT_EQ(400, run.m_Second);
    EXPECT_EQ(2, run.m_Flag);
    EXPECT_EQ(1, clips.at(qx::Symbol("idle")).m_Flag);
}

TEST_F(LoaderTest, AnimationTargetsOutsideTheirNodeAreDropped)
{
    // The target is no part of the animated group: nothing else would keep
    // it alive once the file is read.
    M3GBuilder file(M3GBuilder::kQX2);
    M3GRecord sequence;
    sequence.Object3D().U8(176).U8(193).U8(0).I32(10).I32(0).I32(0).I32(3).I32(1).I32(0).Floats({0, 0, 0});
    const uint32_t s = file.Add(kKeyframes, sequence);
    const uint32_t stranger = file.Add(kGroup, GroupRecord({}));
    // Passing false writes no children, so the animation block is the one place that names the
    // stranger.
    file.Add(kGroup, AnimatedGroup(s, stranger, false));
    const ObjectList roots = LoadBytes(file.Build());
    // Named by the group, the stranger is no root: it goes with the table.
    ASSERT_EQ(1u, roots.size());
    m3g::Group* node = As<m3g::Group>(roots, 0);
    ASSERT_NE(nullptr, node);
    // Losing its single target doesn't cost the node its animation group.
    ASSERT_NE(nullptr, node->GetAnimationGroup());
    EXPECT_EQ(0, node->GetAnimationGroup()->GetTargetCount());
    // The clips stay.
    EXPECT_EQ(2u, node->GetAnimationGroup()->GetAnimationMap()->size());
}

TEST_F(LoaderTest, VersionOneNodesIgnoreTheAnimationFlag)
{
    M3GBuilder file(M3GBuilder::kStandard);
    M3GRecord flagged;
    // The flag is set but no animation block follows: the zero is the child count. A version 1
    // node must take it as that and not go looking for targets.
    flagged.Object3D().NoTransform().NodeFields(true, true, 255, 1, 1).U32(0);
    file.Add(kGroup, flagged);
    file.Add(kGroup, GroupRecord({}));
    const ObjectList roots = LoadBytes(file.Build());
    ASSERT_EQ(2u, roots.size());
    // Both groups load, and the flagged one, first in the file, has no animation group.
    EXPECT_EQ(nullptr, As<m3g::Group>(roots, 0)->GetAnimationGroup());
}

// --- skinned meshes ----------------------------------------------------------

TEST_F(LoaderTest, SkinnedMeshGetsSkeletonPaletteAndInfluences)
{
    M3GBuilder file;
    const uint32_t positions = file.Add(kVertexArray, FloatArray(3, 2, {0, 0, 0, 1, 1, 1}));
    M3GRecord vb;
    vb.Object3D().U8(255).U8(255).U8(255).U8(255).Ref(positions).Floats({0, 0, 0}).F32(1).Ref(0).Ref(0).U32(0);
    const uint32_t vertices = file.Add(kVertexBuffer, vb);
    // One signed byte per vertex: the first vertex uses palette entry 0, the second entry 1.
    const uint32_t boneIndices =
        file.Add(kVertexArray, M3GRecord().Object3D().U8(1).U8(1).U8(0).U16(2).U8(0).U8(1));
    const uint32_t boneWeights = file.Add(kVertexArray, FloatArray(1, 2, {1, 1}));
    const uint32_t bone = file.Add(kGroup, GroupRecord({}, {M3GRecord::Name("bone")}));
    // The bone hangs under the skeleton and is also named by the palette. The palette entry must
    // lead to that same named node.
    const uint32_t skeleton = file.Add(kGroup, GroupRecord({bone}));
    // A submesh with neither indices nor appearance is enough here, as the test is about the
    // bones.
    const uint32_t submesh = file.Add(kSubmesh, M3GRecord().Object3D().Ref(0).Ref(0));
    M3GRecord skinned = MeshRecord(vertices, {submesh});
    // The fields after the plain mesh part: skeleton, bone indices, weights, then the palette's
    // count and its nodes. The second entry is null on purpose.
    skinned.Ref(skeleton).Ref(boneIndices).Ref(boneWeights).U32(2).Ref(bone).Ref(0);
    file.Add(kSkinned, skinned);

    const ObjectList roots = LoadBytes(file.Build());
    ASSERT_EQ(1u, roots.size());
    m3g::SkinnedMesh* mesh = As<m3g::SkinnedMesh>(roots, 0);
    ASSERT_NE(nullptr, mesh);
    ASSERT_NE(nullptr, mesh->GetSkeleton());
    EXPECT_EQ(1, mesh->GetSkeleton()->GetChildCount());
    // The null bone keeps its slot. Vertices name bones by position in the palette, so closing the
    // gap would move the later entries to wrong numbers.
    ASSERT_EQ(2, mesh->GetBonePaletteSize());
    EXPECT_EQ(qx::String(L"bone"), mesh->GetBonePalette()[0].node->GetName());
    EXPECT_FALSE(mesh->GetBonePalette()[1].node);
    ASSERT_NE(nullptr, mesh->GetSkinIndices());
    EXPECT_EQ(2, mesh->GetSkinIndices()->GetVertexCount());
    EXPECT_NE(nullptr, mesh->GetSkinWeights());
}

// --- appearance extras and images ---------------------------------------------

TEST_F(LoaderTest, AppearanceExtrasNeedTheirExactSizes)
{
    // Parameter 601 holds four floats, 16 bytes, and parameter 600 one float, 4 bytes. The second
    // case gives 12 and 8 bytes, and both parameters must then be ignored, not read in part.
    const std::string color = FloatBytes({0.25f, 0.5f, 0.75f, 1.0f});
    const struct {
        std::vector<M3GRecord::Parameter> parameters;
        // A negative number here is no value to compare with; it means that the appearance should
        // have kept its default.
        float lodBias;
        float red;
    } cases[] = {
        {{{600, FloatBytes({1.5f})}, {601, color}}, 1.5f, 0.25f},
        {{{600, FloatBytes({1.5f, 2.0f})}, {601, color.substr(0, 12)}}, -1.0f, -1.0f},
    };
    // An untouched appearance supplies the defaults, so the test holds whatever they are.
    m3g::Appearance reference;
    float defaults[4] = {};
    reference.GetColor(defaults);
    for (const auto& c : cases) {
        M3GBuilder file;
        file.Add(kAppearance, M3GRecord().Object3D(0, {}, c.parameters).I8(0).Ref(0).Ref(0).Ref(0).Ref(0).U32(0));
        const ObjectList roots = LoadBytes(file.Build());
        m3g::Appearance* look = As<m3g::Appearance>(roots, 0);
        ASSERT_NE(nullptr, look);
        float rgba[4] = {};
        look->GetColor(rgba);
        EXPECT_EQ(c.lodBias < 0 ? reference.GetLODBias() : c.lodBias, look->GetLODBias());
        EXPECT_EQ(c.red < 0 ? defaults[0] : c.red, rgba[0]);
    }
}

TEST_F(LoaderTest, PaletteImagesExpandTheirIndices)
{
    M3GBuilder file;
    M3GRecord image;
    // The palette is 6 bytes, two RGB colours: 0a 0b 0c and 14 15 16. The two pixels are then one
    // index byte each.
    image.Object3D().U8(99).Bool(false).U32(2).U32(1).U32(6).Bytes(std::string("\x0a\x0b\x0c\x14\x15\x16", 6));
    // Indices 1 and 0 expand to 14 15 16 0a 0b 0c. The first byte is therefore 0x14 and the last
    // 0x0c, which the checks below look at. The length is stated because the string contains a
    // zero byte.
    image.U32(2).Bytes(std::string("\x01\x00", 2));
    file.Add(kImage, image);
    const ObjectList roots = LoadBytes(file.Build());
    m3g::Image2D* i = As<m3g::Image2D>(roots, 0);
    ASSERT_NE(nullptr, i);
    ASSERT_NE(nullptr, i->GetMipMapData(0));
    EXPECT_EQ(0x14, i->GetMipMapData(0)[0]);
    EXPECT_EQ(0x0c, i->GetMipMapData(0)[5]);
}

TEST_F(LoaderTest, EachImageFormatNeedsItsPixelBytes)
{
    // Each byte count is the exact amount the loader needs for that side: 2 by 2 RGB takes 2 * 2 *
    // 3 = 12, and 8 by 8 at 4 bits per pixel takes 32. The 5-6-5 image still reads three bytes per
    // pixel, since the file stores 8-bit channels.
    const struct {
        const char* what;
        uint32_t format;
        uint32_t side;
        size_t bytes;
    } cases[] = {
        {"alpha", 96, 2, 4},
        {"rgb", 99, 2, 12},
        {"rgba", 100, 2, 16},
        {"rgb 5-6-5 from 8-bit rgb", 101, 2, 12},
        {"atc with its level header", 120, 4, 20},
        {"pvrtc 4-bit, small levels sharing one block", 124, 8, 32},
        {"pvrtc 2-bit, levels filled by the image", 122, 8, 0},
    };
    for (const auto& c : cases) {
        // Runs each case twice, with all its bytes and with one fewer. The short form must drop
        // the image altogether.
        for (const bool complete : {true, false}) {
            // With no bytes to take away there is no short form, and 0 - 1 would wrap round in
            // size_t.
            if (!complete && c.bytes == 0)
                continue;
            const size_t n = complete ? c.bytes : c.bytes - 1;
            M3GBuilder file;
            file.Add(kImage, ImmutableImage(c.format, c.side, c.side, std::string(n, '\x21')));
            const ObjectList roots = LoadBytes(file.Build());
            if (!complete) {
                EXPECT_TRUE(roots.empty()) << c.what;
                continue;
            }
            m3g::Image2D* image = As<m3g::Image2D>(roots, 0);
            ASSERT_NE(nullptr, image) << c.what;
            EXPECT_EQ(static_cast<int>(c.format), image->GetFormatCode()) << c.what;
            EXPECT_TRUE(image->HasMipMapData()) << c.what;
            EXPECT_NE(nullptr, image->GetMipMapData(0)) << c.what;
        }
    }
}

TEST_F(LoaderTest, ExternalTexturesComeThroughTheCache)
{
    M3GBuilder texture;
    // The external pixel is 0x55 and the embedded one 0x11, so a single byte tells which image the
    // loader chose.
    texture.Add(kImage, ImmutableImage(96, 1, 1, "\x55"));
    m_Files->AddFile(L"/models/tex/grass.m3g", texture.Build());
    m_Files->AddFile(L"/shared/rock.m3g", texture.Build());
    M3GBuilder notAnImage;
    // A well-formed file whose root is no image: naming it has to fall back to the embedded
    // pixels.
    notAnImage.Add(kPolygon, M3GRecord().Object3D().U8(160).U8(164).U8(168).Bool(false).Bool(false).Bool(false));
    m_Files->AddFile(L"/models/poly.m3g", notAnImage.Build());

    // A relative path starts from the folder of the file that names it, so tex/grass.m3g becomes
    // /t/models/tex/grass.m3g; a path with a leading slash is taken as it is. The third case
    // repeats the first with external textures turned off. The first has already put that image in
    // the cache, and the embedded one must be used even so.
    const struct {
        const char* path;
        bool external;
        const wchar_t* fetched;  // null: the embedded image is used
    } cases[] = {
        {"tex/grass.m3g", true, L"/t/models/tex/grass.m3g"},
        {"/t/shared/rock.m3g", true, L"/t/shared/rock.m3g"},
        {"tex/grass.m3g", false, nullptr},
        {"tex/missing.m3g", true, nullptr},
        {"poly.m3g", true, nullptr},
    };
    for (const auto& c : cases) {
        M3GBuilder file;
        file.Add(kImage, ImmutableImage(96, 1, 1, "\x11", {{900, c.path}}));
        const ObjectList roots = LoadBytes(file.Build(), L"/t/models/file.m3g", c.external);
        m3g::Image2D* image = As<m3g::Image2D>(roots, 0);
        ASSERT_NE(nullptr, image) << c.path;
        if (c.fetched) {
            const ObjectList cached = m_Cache.GetObjects(c.fetched);
            ASSERT_EQ(1u, cached.size()) << c.path;
            // The same address: the loader hands out the cache's object and makes no copy of it.
            EXPECT_EQ(cached[0].get(), image) << c.path;
            EXPECT_EQ(0x55, image->GetMipMapData(0)[0]);
        } else {
            EXPECT_EQ(0x11, image->GetMipMapData(0)[0]) << c.path;
        }
    }
}

// Each file names the other as its external texture. The load starts from the cache, as it is
// there that a fetch for a file already being loaded comes back round. The test asks that this
// ends with an image and leaves open which of the two it is.
TEST_F(LoaderTest, ExternalTexturesNamingEachOtherDoNotRecurseForever)
{
    M3GBuilder a;
    a.Add(kImage, ImmutableImage(96, 1, 1, "\x0a", {{900, "b.m3g"}}));
    M3GBuilder b;
    b.Add(kImage, ImmutableImage(96, 1, 1, "\x0b", {{900, "a.m3g"}}));
    m_Files->AddFile(L"/a.m3g", a.Build());
    m_Files->AddFile(L"/b.m3g", b.Build());
    const ObjectList roots = m_Cache.GetObjects(L"/t/a.m3g");
    ASSERT_EQ(1u, roots.size());
    EXPECT_NE(nullptr, As<m3g::Image2D>(roots, 0));
}

// --- damaged files -------------------------------------------------------------

std::string WellFormedModel()
{
    // Two sections: vertex data, strips and image in the first, and the objects that use them in
    // the second. Every record leads up to the mesh, so the whole file has one root, and cutting
    // it at different points loses different links.
    M3GBuilder file;
    file.AddHeader();
    const uint32_t positions = file.Add(kVertexArray, FloatArray(3, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}));
    M3GRecord vb;
    vb.Object3D().U8(1).U8(2).U8(3).U8(4).Ref(positions).Floats({0, 0, 0}).F32(1).Ref(0).Ref(0).U32(0);
    const uint32_t vertices = file.Add(kVertexBuffer, vb);
    const uint32_t strips = file.Add(kStrips, ExplicitStrips({0, 1, 2}, {3}));
    const uint32_t image = file.Add(kImage, ImmutableImage(100, 2, 2, std::string(16, '\x40')));
    file.NewSection();
    const uint32_t texture = file.Add(kTexture, PlainTexture(image));
    const uint32_t appearance =
        file.Add(kAppearance, M3GRecord().Object3D().I8(0).Ref(0).Ref(0).Ref(0).Ref(0).U32(1).Ref(texture));
    const uint32_t submesh = file.Add(kSubmesh, M3GRecord().Object3D().Ref(strips).Ref(appearance));
    file.Add(kMesh, MeshRecord(vertices, {submesh}, {M3GRecord::Name("model")}));
    return file.Build();
}

// Cuts the model at each length from nothing to one byte short. Objects whose user was lost become
// roots themselves: with the second section gone, the vertex buffer, the strips and the image have
// nothing naming them. The number of roots can therefore rise above one.
TEST_F(LoaderTest, EveryTruncationLoadsConsistently)
{
    const std::string whole = WellFormedModel();
    ASSERT_EQ(1u, LoadBytes(whole).size());
    for (size_t n = 0; n < whole.size(); ++n) {
        const ObjectList roots = LoadBytes(whole.substr(0, n));
        // Whatever survived is whole: a record cut short is dropped, never
        // kept half-read.
        EXPECT_LE(roots.size(), 4u) << n;
        for (const auto& root : roots) {
            // The mesh is the last record and refers back to the others, so if it is there at all
            // it must have its name and its three vertices.
            if (m3g::Mesh* mesh = dynamic_cast<m3g::Mesh*>(root.get())) {
                EXPECT_EQ(qx::String(L"model"), mesh->GetName()) << n;
                ASSERT_NE(nullptr, mesh->GetVertexBuffer()) << n;
                EXPECT_EQ(3, mesh->GetVertexBuffer()->GetVertexCount()) << n;
            }
            if (m3g::Image2D* image = dynamic_cast<m3g::Image2D*>(root.get())) {
                EXPECT_NE(nullptr, image->GetMipMapData(0)) << n;
            }
            if (m3g::IndexBuffer* indices = dynamic_cast<m3g::IndexBuffer*>(root.get())) {
                EXPECT_EQ(3, indices->GetIndexCount()) << n;
            }
        }
    }
}

TEST_F(LoaderTest, WrongChecksumChangesNothing)
{
    std::string bytes = WellFormedModel();
    // The last byte belongs to the checksum that closes the last section. An XOR with a nonzero
    // number is sure to change it.
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0x5a);
    const ObjectList roots = LoadBytes(bytes);
    ASSERT_EQ(1u, roots.size());
    EXPECT_EQ(qx::String(L"model"), roots[0]->GetName());
}

// The 1 passed to NewSection is the section's compression scheme. The loader doesn't read such a
// section and stops there, keeping the objects it already has.
TEST_F(LoaderTest, CompressedSectionEndsTheFile)
{
    M3GBuilder file;
    file.Add(kGroup, GroupRecord({}, {M3GRecord::Name("first")}));
    file.NewSection(1);
    file.Add(kGroup, GroupRecord({}, {M3GRecord::Name("second")}));
    const ObjectList roots = LoadBytes(file.Build());
    ASSERT_EQ(1u, roots.size());
    EXPECT_EQ(qx::String(L"first"), roots[0]->GetName());
}

TEST_F(LoaderTest, RecordsLongerThanTheirFieldsContinueAtTheirEndAndShorterOnesAreRefused)
{
    M3GBuilder file;
    M3GRecord padded = GroupRecord({}, {M3GRecord::Name("padded")});
    // These bytes count towards the record's length but belong to no field. The next record is
    // found by that length, not by where the last field ended.
    padded.Bytes("trailing bytes of a newer exporter");
    file.Add(kGroup, padded);
    // Shorter than its fields: the rest of them would come from the next
    // record, which is read whole from where the short one said it ended.
    file.Add(kCompositing, M3GRecord().Object3D(5));
    file.Add(kGroup, GroupRecord({}, {M3GRecord::Name("next")}));
    // Declared outside the lambda, because the capture returns the log and the roots are needed as
    // well.
    ObjectList roots;
    const std::string log = qx::testsupport::CapturedStderr([&] { roots = LoadBytes(file.Build()); });
    ASSERT_EQ(2u, roots.size());
    EXPECT_EQ(qx::String(L"padded"), roots[0]->GetName());
    EXPECT_EQ(qx::String(L"next"), roots[1]->GetName());
    // Numbering starts at 1 with the first record, as 0 is the null reference. The short record is
    // therefore object 2, and type 6 is the compositing mode.
    EXPECT_NE(log.find("object 2 of type 6 is cut short or corrupt"), std::string::npos) << log;
}

// A sequence of no keyframes is backed by no bytes whatever its component
// count, and a track over it sizes its sample by that count.
TEST_F(LoaderTest, KeyframeSequencesOfMoreThanFourComponentsAreRefusedAndTheirTracksGetNone)
{
    // The sizes run from the largest signed number down to 5, the first count past the limit. 2^30
    // components of four bytes each make 2^32 bytes, which is 0 in 32 bits, so a check on a
    // wrapped product would let that one pass.
    for (const int32_t components : {0x7fffffff, 1 << 30, 1 << 28, 1 << 24, 5}) {
        SCOPED_TRACE(components);
        M3GBuilder file;
        M3GRecord empty;
        // The keyframe count at the end is 0, so no data is missing from the record. The component
        // count alone has to get it refused.
        empty.Object3D().U8(176).U8(193).U8(0).I32(0).I32(0).I32(0).I32(components).I32(0);
        const uint32_t sequence = file.Add(kKeyframes, empty);
        const uint32_t controller = file.Add(kController, M3GRecord().Object3D().Floats({0.0f, 0.0f}).I32(0).I32(0).F32(
                                                              1.0f).I32(0));
        // Eight tracks share the one sequence, and each must cope with its absence.
        std::vector<uint32_t> tracks;
        for (int i = 0; i < 8; ++i)
            tracks.push_back(file.Add(kTrack, M3GRecord().Object3D().Ref(sequence).Ref(controller).I32(275)));
        M3GRecord group;
        group.Object3D(0, tracks, {M3GRecord::Name("after")}).NoTransform().NodeFields().U32(0);
        file.Add(kGroup, group);
        ObjectList roots;
        const std::string log = qx::testsupport::CapturedStderr([&] { roots = LoadBytes(file.Build()); });
        EXPECT_NE(log.find("a keyframe sequence of " + std::to_string(components) + " components"), std::string::npos)
            << log;
        ASSERT_FALSE(roots.empty());
        // The group was written last, so it is the last root.
        m3g::Group* after = As<m3g::Group>(roots, roots.size() - 1);
        ASSERT_NE(nullptr, after);
        EXPECT_EQ(qx::String(L"after"), after->GetName());
        ASSERT_EQ(8, after->GetAnimationTrackCount());
        for (int i = 0; i < 8; ++i) {
            m3g::AnimationTrack* track = after->GetAnimationTrack(i);
            // The tracks themselves survive: a refused sequence resolves to nothing, as any lost
            // reference does.
            ASSERT_NE(nullptr, track);
            EXPECT_EQ(nullptr, track->GetKeyframeSequence());
        }
        // Animating the group walks no sample.
        after->Animate(1000);
    }
    // Four components are a keyframe's most, and none holds nothing.
    for (const int32_t components : {4, 0}) {
        M3GRecord empty;
        empty.Object3D().U8(176).U8(193).U8(0).I32(0).I32(0).I32(0).I32(components).I32(0);
        const ObjectList roots = LoadBeforeAGroup(kKeyframes, empty);
        // Kept this time: the sequence is a root of its own ahead of the group.
        ASSERT_EQ(2u, roots.size()) << components;
        m3g::KeyframeSequence* kept = As<m3g::KeyframeSequence>(roots, 0);
        ASSERT_NE(nullptr, kept) << components;
        EXPECT_EQ(components, kept->GetComponentCount());
    }
}

TEST_F(LoaderTest, AbsurdCountsAreRefusedWithoutAllocating)
{
    struct Case {
        const char* what;
        uint8_t type;
        M3GRecord record;
        bool keptEmpty = false;  // the object stays, holding nothing
    };
    M3GRecord hugeParameter;
    // Written by hand, since the helper would store the true length: user ID, no tracks, one
    // parameter, its number, then a length of almost 2 GiB backed by a single byte.
    hugeParameter.U32(0).U32(0).U32(1).U32(0).U32(0x7fffffff).Bytes("x");
    M3GRecord hugeTracks;
    // 0x40000000 references of four bytes are 2^32 bytes, which wraps to 0 in 32 bits. The count
    // itself has to be compared with what the record can hold.
    hugeTracks.U32(0).U32(0x40000000).U32(1);
    M3GRecord hugeIndices;
    hugeIndices.Object3D().U8(128).U32(0xffffffffu).I32(1).U32(0);
    M3GRecord hugeStrips;
    // Enough long strips that their triangle list would not fit in memory.
    constexpr uint32_t kManyStrips = 20000;
    // The strip lengths really are in the record, so comparing their count with the bytes left
    // isn't enough. Each strip of 65535 gives 65533 triangles, or 196599 indices, and 20000 of
    // them come to more than 3.9 billion.
    hugeStrips.Object3D().U8(0).U32(0).U32(kManyStrips);
    for (uint32_t i = 0; i < kManyStrips; ++i)
        hugeStrips.I32(65535);
    M3GRecord hugeNegativeFirst;
    // As a signed number the first index is -16, so this case has to be stopped without relying on
    // a first index of zero or more.
    hugeNegativeFirst.Object3D().U8(0).U32(0xfffffff0u).U32(kManyStrips);
    for (uint32_t i = 0; i < kManyStrips; ++i)
        hugeNegativeFirst.I32(65535);
    M3GRecord hugeKeyframes;
    // Four components are allowed, so here it is the keyframe count, with no bytes behind it, that
    // must be refused.
    hugeKeyframes.Object3D().U8(176).U8(193).U8(0).I32(0).I32(0).I32(0).I32(4).I32(0x00ffffff);
    M3GRecord hugeKeyframeValues;
    // Both factors are the largest signed 32-bit number, so their product overflows 32 bits long
    // before any size in bytes is worked out.
    hugeKeyframeValues.Object3D().U8(176).U8(193).U8(0).I32(0).I32(0).I32(0).I32(0x7fffffff).I32(0x7fffffff);
    M3GRecord emptyWideKeyframes;
    emptyWideKeyframes.Object3D().U8(176).U8(193).U8(0).I32(0).I32(0).I32(0).I32(0x7fffffff).I32(0);
    M3GRecord hugeVertices;
    // 65535 vertices of 255 floats would take 66,845,700 bytes, and the record holds eight.
    hugeVertices.Object3D().U8(4).U8(255).U8(0).U16(65535).Floats({1, 2});
    M3GRecord hugeImage;
    // The sides ask for 20000 * 20000 * 4 = 1.6 billion bytes, while the record states and holds
    // four.
    hugeImage.Object3D().U8(100).Bool(false).U32(20000).U32(20000).U32(0).U32(4).Bytes("abcd");
    M3GRecord hugeMutable;
    // A mutable image has no pixels in the file, so there is no data to measure its sides against
    // and the size needs a limit of its own.
    hugeMutable.Object3D().U8(124).Bool(true).U32(30000).U32(30000);
    M3GRecord hugeChildren;
    hugeChildren.Object3D().NoTransform().NodeFields().U32(0xfffffff0u);
    M3GRecord hugeSubmeshes;
    hugeSubmeshes.Object3D().NoTransform().NodeFields().Ref(0).U32(0x7ffffff0u);
    const Case cases[] = {
        {"user parameter length", kGroup, hugeParameter},
        {"animation track count", kGroup, hugeTracks},
        {"index count", kStrips, hugeIndices},
        {"implicit strips", kStrips, hugeStrips},
        {"implicit strips from a negative first index", kStrips, hugeNegativeFirst},
        {"keyframe count", kKeyframes, hugeKeyframes},
        {"keyframes of too many components", kKeyframes, hugeKeyframeValues},
        {"no keyframes of very many components", kKeyframes, emptyWideKeyframes},
        {"vertex count", kVertexArray, hugeVertices},
        {"image size", kImage, hugeImage},
        {"mutable image size", kImage, hugeMutable},
        {"child count", kGroup, hugeChildren},
        {"submesh count", kMesh, hugeSubmeshes},
    };
    for (const Case& c : cases) {
        const ObjectList roots = LoadBeforeAGroup(c.type, c.record);
        ASSERT_EQ(c.keptEmpty ? 2u : 1u, roots.size()) << c.what;
        // The group after the record proves that refusing it didn't stop the rest of the section.
        EXPECT_EQ(qx::String(L"after"), roots.back()->GetName()) << c.what;
    }
}

TEST_F(LoaderTest, HostileRecordsLoadEmptyOrAreRefused)
{
    struct Case {
        const char* what;
        uint8_t type;
        M3GRecord record;
        bool keptEmpty;  // the object stays, holding nothing
    };
    // One 16-bit keyframe of no components: nothing to copy per keyframe.
    M3GRecord noComponentShorts;
    // The sequence is valid in form: one keyframe, with a time but no values, and no bias or scale
    // since there are no components to have them. It stays, as a sequence of one empty keyframe.
    noComponentShorts.Object3D().U8(176).U8(193).U8(2).I32(10).I32(0).I32(0).I32(0).I32(1).I32(0);
    M3GRecord noComponentFloats;
    noComponentFloats.Object3D().U8(176).U8(193).U8(0).I32(10).I32(0).I32(0).I32(0).I32(1).I32(0);
    // Sides near 2^31, whose byte counts overflow before the side check.
    M3GRecord widestMutable;
    // The product of the sides is close to 2^62, and the three bytes per pixel take it past 63
    // bits.
    widestMutable.Object3D().U8(99).Bool(true).U32(0x7fffffffu).U32(0x7fffffffu);
    M3GRecord widestImmutable;
    widestImmutable.Object3D().U8(99).Bool(false).U32(0x7fffffffu).U32(0x7fffffffu).U32(0).U32(0);
    // Compressed levels are zero-filled when laid out: 1 GiB for four bytes.
    M3GRecord unbackedCompressed;
    unbackedCompressed.Object3D().U8(121).Bool(false).U32(32768).U32(32768).U32(0).U32(4).Bytes("abcd");
    const Case cases[] = {
        {"16-bit keyframes of no components", kKeyframes, noComponentShorts, true},
        {"float keyframes of no components", kKeyframes, noComponentFloats, true},
        {"mutable image of sides near 2^31", kImage, widestMutable, true},
        {"image of sides near 2^31", kImage, widestImmutable, true},
        {"compressed image without its pixels", kImage, unbackedCompressed, false},
    };
    for (const Case& c : cases) {
        const ObjectList roots = LoadBeforeAGroup(c.type, c.record);
        ASSERT_EQ(c.keptEmpty ? 2u : 1u, roots.size()) << c.what;
        EXPECT_EQ(qx::String(L"after"), roots.back()->GetName()) << c.what;
        // If the image was refused, root 0 is the group and the cast gives null, so this check
        // applies just to images that were kept. A kept one must have no width.
        if (m3g::Image2D* image = As<m3g::Image2D>(roots, 0)) {
            EXPECT_EQ(0, image->GetWidth()) << c.what;
        }
        if (m3g::KeyframeSequence* sequence = As<m3g::KeyframeSequence>(roots, 0)) {
            EXPECT_EQ(1, sequence->GetKeyframeCount()) << c.what;
            EXPECT_EQ(0, sequence->GetComponentCount()) << c.what;
        }
    }
}

// Whole files as found, checksums and all: each loads its one object empty.
TEST_F(LoaderTest, FilesFoundByFuzzingLoadTheirObjectEmpty)
{
    const struct {
        const char* what;
        const char* hex;
        // Gets the plain base object, since the two files hold different classes and each probe
        // casts for itself.
        std::function<void(m3g::Object3D*)> probe;
    } cases[] = {
        {"16-bit keyframe sequence of one keyframe and no components",
         "ab51582d4d3347bb0d0a1a0a00390000002c0000001327000000000000000000000000000000b0c1020a0000000000000000000000"
         "0000000001000000000000001e022e45",
         [](m3g::Object3D* object) {
             m3g::KeyframeSequence* sequence = dynamic_cast<m3g::KeyframeSequence*>(object);
             ASSERT_NE(nullptr, sequence);
             EXPECT_EQ(1, sequence->GetKeyframeCount());
             EXPECT_EQ(0, sequence->GetComponentCount());
         }},
        {"mutable RGB image of 2^31 - 1 pixels a side",
         "ab51582d4d3347bb0d0a1a0a00280000001b0000000a160000000000000000000000000000006301ffffff7fffffff7fc007ee30",
         [](m3g::Object3D* object) {
             m3g::Image2D* image = dynamic_cast<m3g::Image2D*>(object);
             ASSERT_NE(nullptr, image);
             EXPECT_EQ(0, image->GetWidth());
             EXPECT_FALSE(image->HasMipMapData());
         }},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = qx::testsupport::BytesFromHex(c.hex);
        // Built from a range and not from a character pointer, as the file contains zero bytes.
        const ObjectList roots = LoadBytes(std::string(bytes.begin(), bytes.end()));
        ASSERT_EQ(1u, roots.size()) << c.what;
        SCOPED_TRACE(c.what);
        c.probe(roots[0].get());
    }
}

TEST_F(LoaderTest, ImagesWithoutPixelsAreCappedForTheWholeFile)
{
    // Each image is within the cap for one image; together they are not.
    constexpr int64_t kImageBytes = int64_t{16} * 1024 * 1024;
    // 48 images of 16 MiB ask for 768 MiB in total, and each costs the file only a few bytes.
    constexpr int kImages = 48;
    // How many whole images fit under the cap, derived from the loader's own constant so that the
    // test follows a change to it.
    const size_t allowed = static_cast<size_t>(qx::m3g::Loader::kMaxUnbackedImageBytesPerFile / kImageBytes);
    // The test means something only while the images exceed the cap. If it is raised past them,
    // this fails and kImages has to grow.
    ASSERT_LT(allowed, static_cast<size_t>(kImages));
    // Both kinds come to the same 16 MiB: 2048 * 2048 * 4 bytes for RGBA, and 8192 * 8192 pixels
    // at 2 bits each for the compressed one.
    const struct {
        const char* what;
        M3GRecord record;
        int side;
    } cases[] = {
        {"mutable rgba", M3GRecord().Object3D().U8(100).Bool(true).U32(2048).U32(2048), 2048},
        {"2-bit pvrtc filled by the image",
         M3GRecord().Object3D().U8(122).Bool(false).U32(8192).U32(8192).U32(0).U32(0), 8192},
    };
    for (const auto& c : cases) {
        M3GBuilder file;
        for (int i = 0; i < kImages; ++i)
            file.Add(kImage, c.record);
        const ObjectList roots = LoadBytes(file.Build());
        // The images up to the cap stay, and those after it are dropped one by one; the load as a
        // whole still succeeds.
        ASSERT_EQ(allowed, roots.size()) << c.what;
        for (size_t i = 0; i < roots.size(); ++i) {
            m3g::Image2D* image = As<m3g::Image2D>(roots, i);
            ASSERT_NE(nullptr, image) << c.what << " " << i;
            EXPECT_EQ(c.side, image->GetWidth()) << c.what << " " << i;
        }
    }

    const int kSide = 2048;

    // The cap is per file: the same loader starts afresh on the next one.
    M3GBuilder one;
    one.Add(kImage, M3GRecord().Object3D().U8(100).Bool(true).U32(kSide).U32(kSide));
    m_Files->AddFile(L"/one.m3g", one.Build());
    qx::m3g::Loader loader(m_Cache);
    // Loads the file the loop's last pass left at LoadBytes' default path, which uses up the cap.
    // The next load by this same loader then has to start from zero, or its single image would be
    // refused.
    EXPECT_EQ(allowed, loader.Load(L"/t/models/file.m3g", true).size());
    EXPECT_EQ(1u, loader.Load(L"/t/one.m3g", true).size());
}

TEST_F(LoaderTest, ImpossibleSectionLengthsStopTheFile)
{
    // 12 is one less than a section's own framing takes: one byte of compression scheme, two
    // lengths of four and a checksum of four make 13. The largest number reaches far past the end
    // of the file and would wrap if added to an offset.
    for (uint32_t length : {0u, 1u, 12u, 0xffffffffu}) {
        M3GBuilder file;
        file.Add(kGroup, GroupRecord({}, {M3GRecord::Name("only")}));
        std::string bytes = file.Build();
        // Total length of the first section, after the 12 identifier bytes
        // and the compression byte.
        for (int i = 0; i < 4; ++i)
            bytes[13 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
        const ObjectList roots = LoadBytes(bytes);
        // Whether the group survives a false length is left open; what counts is that the load
        // ends and gives nothing twice.
        EXPECT_LE(roots.size(), 1u) << length;
    }
}

TEST_F(LoaderTest, ShortPixelDataDropsTheImage)
{
    M3GBuilder file;
    // A 4 by 4 RGBA image needs 64 bytes and the text has 16. The stated length is true, so the
    // record is sound and it is the sides that ask for too much.
    const uint32_t image = file.Add(kImage, ImmutableImage(100, 4, 4, "only a few bytes"));
    file.Add(kTexture, PlainTexture(image));
    const ObjectList roots = LoadBytes(file.Build());
    // The dropped image still takes its index. The texture naming it loads with no image, instead
    // of being lost too.
    ASSERT_EQ(1u, roots.size());
    m3g::Texture2D* texture = As<m3g::Texture2D>(roots, 0);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(nullptr, texture->GetImage());
}

// Loads the version 2 file first, so that a version left over from it would show in the second
// load. The single root and its name show that the first file's objects don't carry over either.
TEST_F(LoaderTest, LoaderCanBeReused)
{
    M3GBuilder one;
    one.Add(kGroup, GroupRecord({}, {M3GRecord::Name("one")}));
    M3GBuilder two(M3GBuilder::kQX2);
    two.Add(kGroup, GroupRecord({}, {M3GRecord::Name("two")}));
    m_Files->AddFile(L"/one.m3g", one.Build());
    m_Files->AddFile(L"/two.m3g", two.Build());
    qx::m3g::Loader loader(m_Cache);
    EXPECT_EQ(1u, loader.Load(L"/t/two.m3g", true).size());
    EXPECT_EQ(2, loader.GetVersion());
    const ObjectList roots = loader.Load(L"/t/one.m3g", true);
    ASSERT_EQ(1u, roots.size());
    EXPECT_EQ(qx::String(L"one"), roots[0]->GetName());
    EXPECT_EQ(1, loader.GetVersion());
}

}  // namespace

// --- files the file system maps ----------------------------------------------

namespace {

// A memory file system that also maps its files, as a real one does, and
// counts the maps.
class MappingMemoryFileSystem : public qx::testsupport::MemoryFileSystem {
public:
    // Reads the whole file through the ordinary stream and hands the bytes over as a mapping. A
    // file that can't be opened or is empty gives null and isn't counted, so the counter stands
    // for mappings really handed out.
    qx::MappedFilePtr MapFile(const qx::String& path) override
    {
        qx::InputStreamPtr in = OpenInputStream(path);
        if (!in)
            return qx::MappedFilePtr();
        std::vector<uint8_t> bytes;
        in->Read(bytes);
        if (bytes.empty())
            return qx::MappedFilePtr();
        ++m_Maps;
        return qx::MappedFilePtr(new Copy(std::move(bytes)));
    }
    int GetMapCount() const { return m_Maps; }

private:
    // Owns its bytes, so the pointer from GetBytes holds as long as this object does, even if the
    // file is replaced in the file system meanwhile.
    class Copy : public qx::MappedFile {
    public:
        explicit Copy(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
        const uint8_t* GetBytes() const override { return m_Bytes.data(); }
        size_t GetSize() const override { return m_Bytes.size(); }

    private:
        std::vector<uint8_t> m_Bytes;
    };
    int m_Maps = 0;
};

// What a load gave, in a form two loads can be compared by: each root's
// class and name (a name after the file's path without its mount), a mesh's
// vertex values and a list's indices.
std::string Summary(const ObjectList& roots)
{
    std::string out;
    for (const auto& root : roots) {
        std::string name = qx::StringToStdString(root->GetName());
        // An unnamed root is named after its path, and the path differs between the two mounts.
        // Without one common name here, equal loads would compare as different.
        if (name == "/t/model.m3g" || name == "/m/model.m3g")
            name = "the path";
        out += std::to_string(root->GetM3GUniqueClassID()) + " " + name + ":";
        if (m3g::Mesh* mesh = dynamic_cast<m3g::Mesh*>(root.get())) {
            if (m3g::VertexBuffer* vertices = mesh->GetVertexBuffer()) {
                // A cut file can leave a mesh without vertices or positions, so each step is
                // checked and the summary just says less.
                if (m3g::VertexArray* positions = vertices->GetPositions(nullptr)) {
                    // The values by their FNV-1a hash.
                    const uint8_t* data = static_cast<const uint8_t*>(positions->GetData());
                    uint64_t hash = 14695981039346656037ull;
                    // Twelve bytes per vertex are three floats, so this holds for positions of
                    // three float components, which both models use. Other layouts would be read
                    // at the wrong length.
                    for (int i = 0; data && i < positions->GetVertexCount() * 12; ++i)
                        hash = (hash ^ data[i]) * 1099511628211ull;
                    out += " positions " + std::to_string(positions->GetVertexCount()) + " " + std::to_string(hash);
                }
            }
            for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
                m3g::IndexBuffer* list = mesh->GetIndexBuffer(i);
                if (!list)
                    continue;
                std::vector<int> indices(static_cast<size_t>(list->GetIndexCount()));
                list->GetIndices(indices.data(), list->GetIndexCount());
                out += " list";
                for (int v : indices)
                    out += " " + std::to_string(v);
            }
        }
        // A list that is a root by itself, as when the mesh was cut off, is described by its
        // length alone.
        if (m3g::IndexBuffer* list = dynamic_cast<m3g::IndexBuffer*>(root.get()))
            out += " indices " + std::to_string(list->GetIndexCount());
        out += "\n";
    }
    return out;
}

// A mesh whose positions are more than a plain copy's worth of bytes, and
// strips over them.
std::string LargeModel()
{
    // 2000 vertices of three floats make 24,000 bytes of positions.
    constexpr int kVertices = 2000;
    std::vector<float> values;
    // The values repeat after 997 numbers, which is no multiple of a vertex's three, so data read
    // from a wrong offset gives another hash in Summary.
    for (int v = 0; v < kVertices * 3; ++v)
        values.push_back(static_cast<float>(v % 997) * 0.5f);
    M3GRecord positionRecord;
    positionRecord.Object3D().U8(4).U8(3).U8(0).U16(kVertices);
    for (float f : values)
        positionRecord.F32(f);
    std::vector<uint32_t> indices;
    // The indices climb in sixes up to 299 * 6 = 1794, within the 2000 vertices. Number 150 breaks
    // the pattern: it repeats its own position less one, 149, where 900 would be expected.
    for (int k = 0; k < 300; ++k)
        indices.push_back(static_cast<uint32_t>(k == 150 ? k - 1 : k * 6));
    M3GBuilder file;
    file.AddHeader();
    const uint32_t positions = file.Add(kVertexArray, positionRecord);
    M3GRecord vb;
    vb.Object3D().U8(1).U8(2).U8(3).U8(4).Ref(positions).Floats({0, 0, 0}).F32(1).Ref(0).Ref(0).U32(0);
    const uint32_t vertices = file.Add(kVertexBuffer, vb);
    // Two strips, of 100 and 200, share the 300 indices, and the odd one falls inside the second.
    const uint32_t strips = file.Add(kStrips, ExplicitStrips(indices, {100, 200}));
    const uint32_t submesh = file.Add(kSubmesh, M3GRecord().Object3D().Ref(strips).Ref(0));
    file.Add(kMesh, MeshRecord(vertices, {submesh}, {M3GRecord::Name("large")}));
    return file.Build();
}

}  // namespace

// A file that its file system maps is parsed in memory and gives what the
// same bytes read through a stream give, whole or cut anywhere (the cuts of
// the large model fall in and around its vertex values).
TEST_F(LoaderTest, AMappedFileLoadsAsItsStreamDoes)
{
    // Mounted at /m beside the fixture's plain file system at /t, so the path alone decides which
    // way a file is read.
    auto mapping = boost::make_shared<MappingMemoryFileSystem>();
    qx::VFS::GetVFS()->Mount(mapping, L"/", L"/m", qx::VFS::ReadOnly);
    // Stores the same bytes in both file systems before each load. The summary is text, so the
    // objects themselves can go as soon as the call ends.
    const auto load = [&](const std::string& bytes, const qx::String& path) {
        m_Files->AddFile(L"/model.m3g", bytes);
        mapping->AddFile(L"/model.m3g", bytes);
        qx::m3g::Loader loader(m_Cache);
        return Summary(loader.Load(path, true));
    };

    const std::string large = LargeModel();
    const std::string whole = load(large, L"/m/model.m3g");
    // Proves that the mapping was used, and once. If the loader read the stream instead, the
    // comparisons below would pass without testing anything.
    EXPECT_EQ(1, mapping->GetMapCount());
    // These two look for known content, since two empty summaries would also be equal.
    EXPECT_NE(std::string::npos, whole.find("large: positions 2000")) << whole;
    EXPECT_NE(std::string::npos, whole.find(" list 0 6 12 ")) << whole;
    EXPECT_EQ(load(large, L"/t/model.m3g"), whole);

    // 100 + 12000 falls about halfway through the 24,000 bytes of vertex values, and the last cut
    // takes one byte off the closing checksum.
    const size_t cuts[] = {40, 100, 100 + 12000, large.size() - 700, large.size() - 1};
    for (const size_t n : cuts)
        EXPECT_EQ(load(large.substr(0, n), L"/t/model.m3g"), load(large.substr(0, n), L"/m/model.m3g")) << n;
    const std::string small = WellFormedModel();
    // The small model is tried at every length, the empty file and the complete one included.
    for (size_t n = 0; n <= small.size(); ++n)
        EXPECT_EQ(load(small.substr(0, n), L"/t/model.m3g"), load(small.substr(0, n), L"/m/model.m3g")) << n;
}
