/*
 * Checks how CarLoader packs, converts and joins car geometry, from fitting floats into 16-bit
 * values up to joining two whole meshes. The small operations are tried first on hand-worked
 * numbers; the CombineMesh tests then build pairs of meshes, join the second into the first and
 * compare the decoded result with the builders' own lists. The join changes its target in place,
 * so what is expected of it comes from the builder or is read before the call. Expected positions
 * of a moved source come from TransformArray, so those checks lean on its own test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CarMeshBuilder.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "zarn/car/loading/CarLoader.h"

namespace {

using cartest::MeshBuilder;
using cartest::MeshPtr;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using zarn::car::CarLoader;

// ---- BoxFit -----------------------------------------------------------

TEST(CarLoaderBoxFitTest, OneComponentFitsTheRangeAroundItsMiddle)
{
    // The range runs from -2 to 6, so the middle is 2 and the extent 8. Each value is stored as
    // (value - 2) * 65500 / 8: -2 gives -32750, 0 gives -16375 and 6 gives 32750.
    const float input[] = {-2.0f, 0.0f, 6.0f};
    short output[3] = {};
    // The record holds the scale and then up to three biases. It is preset to 9, so the zeros
    // expected in the two unused bias slots must have been written by BoxFit.
    float record[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    ASSERT_TRUE(CarLoader::BoxFit(input, output, record, 1, 3));
    EXPECT_FLOAT_EQ(8.0f / 65500.0f, record[0]);
    EXPECT_FLOAT_EQ(2.0f, record[1]);
    EXPECT_EQ(0.0f, record[2]);
    EXPECT_EQ(0.0f, record[3]);
    EXPECT_EQ(-32750, output[0]);
    EXPECT_EQ(-16375, output[1]);
    EXPECT_EQ(32750, output[2]);
}

TEST(CarLoaderBoxFitTest, OneScaleServesEveryAxisFromTheWidest)
{
    // x spans 2, y spans 10, z spans 0: y sets the scale for all three.
    const float input[] = {0.0f, -5.0f, 3.0f, 2.0f, 5.0f, 3.0f};
    short output[6] = {};
    float record[4];
    ASSERT_TRUE(CarLoader::BoxFit(input, output, record, 3, 2));
    EXPECT_FLOAT_EQ(10.0f / 65500.0f, record[0]);
    EXPECT_FLOAT_EQ(1.0f, record[1]);
    EXPECT_FLOAT_EQ(0.0f, record[2]);
    EXPECT_FLOAT_EQ(3.0f, record[3]);
    // x lies 1 to either side of its middle, and 1 * 65500 / 10 is 6550, a fifth of the range that
    // y fills. z equals its bias and is stored as 0.
    const short expected[] = {-6550, -32750, 0, 6550, 32750, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(expected[i], output[i]) << "value " << i;
        // Decoding is scale * stored + bias, with the bias picked by axis. Value 3 is x again, so
        // it takes record[1]: 6550 * 10 / 65500 + 1 gives back 2.
        EXPECT_NEAR(input[i], record[0] * output[i] + record[1 + i % 3], 1e-3f) << "value " << i;
    }
}

// An extent of 0 would give a scale of 0 and a division by it. A scale of 1 with the value itself
// as the bias lets the stored zeros decode exactly: 1 * 0 + 4 is 4.
TEST(CarLoaderBoxFitTest, ZeroExtentAndNoVectorsNeedNoDivision)
{
    struct Case {
        const char* name;
        std::vector<float> input;
        int vertices;
    };
    const Case cases[] = {
        {"one vertex", {4.0f, -1.0f}, 1},
        {"all equal", {4.0f, -1.0f, 4.0f, -1.0f, 4.0f, -1.0f}, 3},
    };
    for (const Case& c : cases) {
        std::vector<short> output(c.input.size(), 77);
        float record[4];
        ASSERT_TRUE(CarLoader::BoxFit(c.input.data(), output.data(), record, 2, c.vertices)) << c.name;
        EXPECT_EQ(1.0f, record[0]) << c.name;
        EXPECT_EQ(4.0f, record[1]) << c.name;
        EXPECT_EQ(-1.0f, record[2]) << c.name;
        for (short value : output)
            EXPECT_EQ(0, value) << c.name;
    }
    // With no vertices the call succeeds although the input is null, and the scale keeps what the
    // caller had put there. The record is therefore no fit to decode with after an empty call.
    short untouched = 77;
    float record[4] = {5.0f, 5.0f, 5.0f, 5.0f};
    EXPECT_TRUE(CarLoader::BoxFit(nullptr, &untouched, record, 3, 0));
    EXPECT_EQ(77, untouched);
    EXPECT_EQ(5.0f, record[0]);
}

// A refusal must come before the first write, so output and scale keep their presets. The third
// case has finite ends, but 3e38 - -3e38 is 6e38, above the largest float of about 3.4e38, so the
// extent itself overflows.
TEST(CarLoaderBoxFitTest, RefusesWhatCannotBeFitted)
{
    struct Case {
        const char* name;
        std::vector<float> input;
        int components;
    };
    const Case cases[] = {
        {"NaN", {0.0f, NAN, 1.0f}, 1},
        {"infinity", {0.0f, INFINITY, 1.0f}, 1},
        {"extent beyond float range", {-3e38f, 3e38f, 0.0f}, 1},
        {"four components", {0.0f, 1.0f, 2.0f, 3.0f}, 4},
        {"no components", {0.0f, 1.0f, 2.0f}, 0},
    };
    for (const Case& c : cases) {
        std::vector<short> output(c.input.size(), 77);
        float record[4] = {5.0f, 5.0f, 5.0f, 5.0f};
        // With 0 components there is nothing to divide by. Passing 3 instead of 0 vertices
        // matters, because an empty input succeeds and would hide the refusal.
        const int vertices = c.components > 0 ? static_cast<int>(c.input.size()) / c.components : 3;
        EXPECT_FALSE(CarLoader::BoxFit(c.input.data(), output.data(), record, c.components, vertices)) << c.name;
        EXPECT_EQ(5.0f, record[0]) << c.name;
        for (short value : output)
            EXPECT_EQ(77, value) << c.name;
    }
}

// ---- Small operations ---------------------------------------------------

TEST(CarLoaderMeshOpsTest, ReverseWindingSwapsTheLastTwoCornersAndDropsAPartialTriangle)
{
    // Seven indices hold two triangles and one left over: (0, 1, 2) becomes (0, 2, 1), (3, 4, 5)
    // becomes (3, 5, 4), and the 6 goes. Swapping two corners turns the facing round while the
    // triangle keeps its vertices.
    midp::array<int> list(7);
    const int values[] = {0, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 7; ++i)
        list[i] = values[i];
    midp::ReferenceCountedPointer<m3g::IndexBuffer> source(new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 2, list));
    const CarLoader::IndexBufferPtr reversed = CarLoader::ReverseWinding(source.get());
    ASSERT_TRUE(reversed);
    EXPECT_EQ((std::vector<int>{0, 2, 1, 3, 5, 4}), cartest::IndicesOf(reversed.get()));
    EXPECT_EQ(2, reversed->GetPrimitiveCount());
    EXPECT_EQ(m3g::IndexBuffer::kTriangles, reversed->GetPrimitiveType());
    EXPECT_FALSE(CarLoader::ReverseWinding(nullptr));
}

// The order matters because one index picks the position, normal and colour of a vertex, so each
// joined array must put the target's vertices first. Arrays of different component count or type
// have no common stride and cannot be appended.
TEST(CarLoaderMeshOpsTest, ByteArraysJoinFirstThenSecondAndRefuseMismatches)
{
    midp::ReferenceCountedPointer<m3g::VertexArray> a(new m3g::VertexArray(2, 3, m3g::VertexArray::kByte));
    midp::ReferenceCountedPointer<m3g::VertexArray> b(new m3g::VertexArray(1, 3, m3g::VertexArray::kByte));
    const signed char aBytes[] = {1, 2, 3, 4, 5, 6};
    const signed char bBytes[] = {-7, -8, -9};
    a->Set(0, 2, aBytes);
    b->Set(0, 1, bBytes);
    const CarLoader::VertexArrayPtr joined = CarLoader::CombineByteVertexArray(a.get(), b.get());
    ASSERT_TRUE(joined);
    EXPECT_EQ(3, joined->GetVertexCount());
    EXPECT_EQ((std::vector<signed char>{1, 2, 3, 4, 5, 6, -7, -8, -9}), cartest::BytesOf(joined.get()));

    // Each partner differs from the first array in one respect, component count or type, so that
    // each check is tested alone.
    midp::ReferenceCountedPointer<m3g::VertexArray> four(new m3g::VertexArray(1, 4, m3g::VertexArray::kByte));
    midp::ReferenceCountedPointer<m3g::VertexArray> shorts(new m3g::VertexArray(1, 3, m3g::VertexArray::kShort));
    EXPECT_FALSE(CarLoader::CombineByteVertexArray(a.get(), four.get()));
    EXPECT_FALSE(CarLoader::CombineByteVertexArray(a.get(), shorts.get()));
    EXPECT_FALSE(CarLoader::CombineByteVertexArray(nullptr, b.get()));
}

// The product is cut, not rounded: -127 * 0.5 is -63.5 and gives -63, and -1 * 0.5 gives 0. 200
// and -200 are held at 127 and -128; without the clamp the conversion of such a float to a signed
// byte would be undefined.
TEST(CarLoaderMeshOpsTest, ScaleNormalsTruncatesTowardZeroAndClamps)
{
    struct Case {
        float factor;
        signed char in;
        signed char out;
    };
    const Case cases[] = {
        {0.5f, -127, -63}, {0.5f, 127, 63}, {2.0f, 100, 127}, {2.0f, -100, -128}, {0.5f, -1, 0}, {1.0f, -128, -128},
    };
    for (const Case& c : cases) {
        MeshBuilder b = MeshBuilder::Strip(3);
        // The value sits in x of vertex 0, y of vertex 1 and z of vertex 2, which are bytes 0, 4
        // and 8, so one mesh shows that the factor reaches each axis and each vertex.
        b.normals = {c.in, 0, 1, 0, c.in, 0, 0, 0, c.in};
        const MeshPtr mesh = b.Build();
        CarLoader::ScaleNormals(mesh.get(), c.factor);
        const std::vector<signed char> n = cartest::BytesOf(mesh->GetVertexBuffer()->GetNormals());
        EXPECT_EQ(c.out, n[0]) << c.factor << " x " << int(c.in);
        EXPECT_EQ(c.out, n[4]) << c.factor << " x " << int(c.in);
        EXPECT_EQ(c.out, n[8]) << c.factor << " x " << int(c.in);
    }
}

// Unit 1 gets the very array that holds the normals, not a copy. A later change to the normals
// therefore moves these coordinates too.
TEST(CarLoaderMeshOpsTest, NormalsAlsoServeAsUnitOneCoordinates)
{
    const MeshPtr mesh = MeshBuilder::Strip(4).Build();
    const float scale = 4.0f / 255.0f;
    CarLoader::ConvertNormalsToTexCoords(mesh.get(), scale);
    float record[4];
    const m3g::VertexBuffer* vertices = mesh->GetVertexBuffer();
    EXPECT_EQ(vertices->GetNormals(), vertices->GetTexCoords(1, record));
    EXPECT_EQ(scale, record[0]);
    EXPECT_EQ(0.0f, record[1]);
    EXPECT_EQ(0.0f, record[2]);

    // Plastic parts carry normals of -128, which read as coordinates just
    // past -2: the data was made for that.
    MeshBuilder plastic = MeshBuilder::Strip(3);
    plastic.normals.assign(9, -128);
    const MeshPtr flat = plastic.Build();
    CarLoader::ConvertNormalsToTexCoords(flat.get(), scale);
    const m3g::VertexArray* coords = flat->GetVertexBuffer()->GetTexCoords(1, record);
    ASSERT_NE(nullptr, coords);
    signed char first[3] = {};
    // Get hands out the stored bytes without scale or bias, so the decoding is done by hand: -128
    // * 4 / 255 + 0 is about -2.008.
    coords->Get(0, 1, first);
    EXPECT_NEAR(-2.008f, record[0] * first[0] + record[1], 1e-3f);

    MeshBuilder noNormals = MeshBuilder::Strip(4);
    // Without normals there is no array to share, so the call leaves the mesh without a unit 1.
    noNormals.normals.clear();
    const MeshPtr bare = noNormals.Build();
    CarLoader::ConvertNormalsToTexCoords(bare.get(), scale);
    EXPECT_EQ(nullptr, bare->GetVertexBuffer()->GetTexCoords(1, nullptr));
}

// The right factor of the product acts first, so a point is scaled and then moved: (0, 2, -1)
// becomes (0, 4, -1) and then (10, 24, 29). The array is changed in place, and the last argument
// counts points, not floats.
TEST(CarLoaderMeshOpsTest, TransformArrayCarriesPointsWithTheTranslation)
{
    float points[] = {1.0f, 0.0f, 0.0f, 0.0f, 2.0f, -1.0f};
    const Matrix4 m = Matrix4::translation(Vector3(10.0f, 20.0f, 30.0f)) * Matrix4::scale(Vector3(-1.0f, 2.0f, 1.0f));
    CarLoader::TransformArray(points, m, 2);
    const float expected[] = {9.0f, 20.0f, 30.0f, 10.0f, 24.0f, 29.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(expected[i], points[i]) << "value " << i;
}

// ---- CombineMesh ----------------------------------------------------------

// Too long a row for 16-bit storage: stored as floats.
MeshBuilder Large(int count)
{
    MeshBuilder b = MeshBuilder::Strip(count);
    b.storeType = m3g::VertexArray::kFloat;
    return b;
}

// Within one quantisation step of a join spanning extent.
float StepOf(float extent)
{
    // An extent of 12 allows 12 / 65500 * 1.01 + 0.0001, about 0.000285. The fixed part keeps the
    // tolerance above zero for an extent of 0.
    return extent / 65500.0f * 1.01f + 1e-4f;
}

// Compares decoded values, because the stored shorts depend on the scale and bias that the join
// chose. The size check is fatal but returns from this helper alone, so the calling test carries
// on.
void ExpectPositions(const std::vector<float>& expected, const m3g::Mesh& mesh, float extent, const char* what)
{
    const std::vector<float> got = cartest::DecodedPositions(mesh);
    ASSERT_EQ(expected.size(), got.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(expected[i], got[i], StepOf(extent)) << what << " value " << i;
}

TEST(CarLoaderCombineMeshTest, SourceVerticesAndIndicesFollowTheTarget)
{
    // Stored three ways, so that each side's own scale and bias is applied.
    const int types[] = {m3g::VertexArray::kFloat, m3g::VertexArray::kShort, m3g::VertexArray::kByte};
    for (int type : types) {
        MeshBuilder aBuilder = MeshBuilder::Strip(10);
        MeshBuilder bBuilder = MeshBuilder::Strip(6, -3.0f);
        aBuilder.storeType = type;
        // The source has its own scale of 0.5 and a bias, so a join that copied stored values, or
        // used the target's scale for both sides, would put it in the wrong place.
        bBuilder.storeType = m3g::VertexArray::kShort;
        bBuilder.storeScale = 0.5f;
        bBuilder.storeBias[1] = 0.5f;
        if (type == m3g::VertexArray::kByte)
            aBuilder.storeScale = 0.25f;
        const MeshPtr a = aBuilder.Build();
        const MeshPtr b = bBuilder.Build();
        // Read before the join, which extends the target's index list.
        const std::vector<int> aIndices = cartest::IndicesOf(a->GetIndexBuffer(0));

        ASSERT_TRUE(CarLoader::CombineMesh(a.get(), b.get(), nullptr)) << type;
        const m3g::VertexBuffer* joined = a->GetVertexBuffer();
        EXPECT_EQ(16, joined->GetVertexCount()) << type;
        float record[4];
        const m3g::VertexArray* positions = joined->GetPositions(record);
        EXPECT_EQ(m3g::VertexArray::kShort, positions->GetComponentType()) << type;
        EXPECT_EQ(3, positions->GetComponentCount()) << type;
        const m3g::VertexArray* coords = joined->GetTexCoords(0, record);
        ASSERT_NE(nullptr, coords) << type;
        EXPECT_EQ(m3g::VertexArray::kShort, coords->GetComponentType()) << type;
        EXPECT_EQ(2, coords->GetComponentCount()) << type;
        // Two-component coordinates use record[1] and record[2]; the third bias has no axis and
        // must be 0, as BoxFit leaves it.
        EXPECT_EQ(0.0f, record[3]) << type;

        std::vector<float> expected = aBuilder.positions;
        expected.insert(expected.end(), bBuilder.positions.begin(), bBuilder.positions.end());
        ExpectPositions(expected, *a, 12.0f, "joined positions");

        // The target's indices come first and unchanged. Each source index moves up by the
        // target's 10 vertices, so 0 becomes 10 and 5 becomes 15.
        std::vector<int> expectedIndices = aIndices;
        for (int index : bBuilder.indices)
            expectedIndices.push_back(index + 10);
        EXPECT_EQ(expectedIndices, cartest::IndicesOf(a->GetIndexBuffer(0))) << type;
        EXPECT_EQ(16 * 3, joined->GetNormals()->GetVertexCount() * 3) << type;
    }
}

// The matrix places geometry and has no bearing on the texture image. If it were applied here as
// well, a coordinate u would come out as 3u + 5.
TEST(CarLoaderCombineMeshTest, TexCoordsKeepTheirValuesAndAreNeverTransformed)
{
    MeshBuilder aBuilder = MeshBuilder::Strip(4);
    MeshBuilder bBuilder = MeshBuilder::Strip(3);
    const MeshPtr a = aBuilder.Build();
    const MeshPtr b = bBuilder.Build();
    const Matrix4 m = Matrix4::translation(Vector3(5.0f, 0.0f, 0.0f)) * Matrix4::scale(Vector3(3.0f));
    ASSERT_TRUE(CarLoader::CombineMesh(a.get(), b.get(), &m));
    float record[4];
    const m3g::VertexArray* coords = a->GetVertexBuffer()->GetTexCoords(0, record);
    std::vector<float> got(7 * 2);
    coords->Get(0, 7, got.data());
    std::vector<float> expected = aBuilder.texCoords;
    expected.insert(expected.end(), bBuilder.texCoords.begin(), bBuilder.texCoords.end());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(expected[i], record[0] * got[i] + record[1 + i % 2], StepOf(1.0f)) << "value " << i;
}

// A mirror turns the corner order of each triangle round, so its front would count as its back.
// The join makes up for this by swapping two corners: source triangle (0, 1, 2) becomes (10, 12,
// 11) after the offset of 10, while a plain translation leaves (10, 11, 12).
TEST(CarLoaderCombineMeshTest, AMatrixCarriesTheSourceAndAMirrorReversesItsWinding)
{
    struct Case {
        const char* name;
        Matrix4 matrix;
        std::vector<int> firstSourceTriangle;
    };
    const Case cases[] = {
        {"translation", Matrix4::translation(Vector3(2.0f, 0.0f, -1.0f)), {10, 11, 12}},
        {"mirror in x", Matrix4::scale(Vector3(-1.0f, 1.0f, 1.0f)), {10, 12, 11}},
        {"mirror and move", Matrix4::translation(Vector3(1.5f, 0.0f, 0.0f)) * Matrix4::scale(Vector3(-1.0f, 1.0f, 1.0f)),
         {10, 12, 11}},
    };
    for (const Case& c : cases) {
        MeshBuilder aBuilder = MeshBuilder::Strip(10);
        MeshBuilder bBuilder = MeshBuilder::Strip(6, 1.0f);
        const MeshPtr a = aBuilder.Build();
        const MeshPtr b = bBuilder.Build();
        ASSERT_TRUE(CarLoader::CombineMesh(a.get(), b.get(), &c.matrix)) << c.name;
        const std::vector<int> indices = cartest::IndicesOf(a->GetIndexBuffer(0));
        ASSERT_EQ(aBuilder.indices.size() + bBuilder.indices.size(), indices.size()) << c.name;
        const std::vector<int> first(indices.begin() + aBuilder.indices.size(), indices.begin() + aBuilder.indices.size() + 3);
        EXPECT_EQ(c.firstSourceTriangle, first) << c.name;

        std::vector<float> expected = aBuilder.positions;
        // The target's points stay where they are, so the source's list alone is transformed for
        // the comparison.
        std::vector<float> moved = bBuilder.positions;
        CarLoader::TransformArray(moved.data(), c.matrix, 6);
        expected.insert(expected.end(), moved.begin(), moved.end());
        ExpectPositions(expected, *a, 15.0f, c.name);
    }
}

// When one side has no colours, there are none for its vertices in the joined array, so the join
// drops colours and still succeeds. A caller that wants to keep them must first give the other
// mesh colours of its own.
TEST(CarLoaderCombineMeshTest, ColoursJoinOnlyWhenBothSidesHaveThem)
{
    struct Case {
        const char* name;
        bool targetColours;
        bool sourceColours;
    };
    const Case cases[] = {
        {"both", true, true},
        {"target only", true, false},
        {"source only", false, true},
        {"neither", false, false},
    };
    for (const Case& c : cases) {
        MeshBuilder aBuilder = MeshBuilder::Strip(3);
        MeshBuilder bBuilder = MeshBuilder::Strip(3);
        if (c.targetColours)
            aBuilder.WithColour(10, 20, 30, -1);
        if (c.sourceColours)
            bBuilder.WithColour(-5, 6, 7, 8);
        const MeshPtr a = aBuilder.Build();
        const MeshPtr b = bBuilder.Build();
        ASSERT_TRUE(CarLoader::CombineMesh(a.get(), b.get(), nullptr)) << c.name;
        const m3g::VertexArray* colours = a->GetVertexBuffer()->GetColors();
        if (!(c.targetColours && c.sourceColours)) {
            EXPECT_EQ(nullptr, colours) << c.name;
            continue;
        }
        ASSERT_NE(nullptr, colours) << c.name;
        const std::vector<signed char> bytes = cartest::BytesOf(colours);
        ASSERT_EQ(24u, bytes.size());
        EXPECT_EQ((std::vector<signed char>{10, 20, 30, -1}), std::vector<signed char>(bytes.begin(), bytes.begin() + 4));
        EXPECT_EQ((std::vector<signed char>{-5, 6, 7, 8}), std::vector<signed char>(bytes.end() - 4, bytes.end()));
    }
}

// The matrix mirrors x, so a transformed source normal of 127 would turn into -127, yet 127 is
// expected. As unit 1 is dropped, coordinates made from normals have to be set after the last
// join.
TEST(CarLoaderCombineMeshTest, NormalsJoinUntransformedAndUnitOneIsDropped)
{
    MeshBuilder aBuilder = MeshBuilder::Strip(3);
    aBuilder.unitOne = true;
    MeshBuilder bBuilder = MeshBuilder::Strip(3);
    bBuilder.normals = {127, 0, 0, 127, 0, 0, 127, 0, 0};
    const MeshPtr a = aBuilder.Build();
    const MeshPtr b = bBuilder.Build();
    const Matrix4 mirror = Matrix4::scale(Vector3(-1.0f, 1.0f, 1.0f));
    ASSERT_TRUE(CarLoader::CombineMesh(a.get(), b.get(), &mirror));
    std::vector<signed char> expected = aBuilder.normals;
    expected.insert(expected.end(), bBuilder.normals.begin(), bBuilder.normals.end());
    EXPECT_EQ(expected, cartest::BytesOf(a->GetVertexBuffer()->GetNormals()));
    EXPECT_EQ(nullptr, a->GetVertexBuffer()->GetTexCoords(1, nullptr));
}

// The source's triangles go into submesh 0. Submesh 1 can keep its buffer object because the
// target's vertices stay at the front under their old numbers.
TEST(CarLoaderCombineMeshTest, FurtherTargetSubmeshesKeepTheirIndices)
{
    MeshBuilder aBuilder = MeshBuilder::Strip(5);
    aBuilder.submeshes = 2;
    const MeshPtr a = aBuilder.Build();
    const MeshPtr b = MeshBuilder::Strip(4).Build();
    m3g::IndexBuffer* second = a->GetIndexBuffer(1);
    ASSERT_TRUE(CarLoader::CombineMesh(a.get(), b.get(), nullptr));
    EXPECT_EQ(2, a->GetSubmeshCount());
    EXPECT_EQ(second, a->GetIndexBuffer(1));
    EXPECT_EQ(aBuilder.indices, cartest::IndicesOf(a->GetIndexBuffer(1)));
}

// A join that stopped half way would leave indices and vertices that do not belong together, so a
// refusal must come before the first change. In the first case 40000 + 30000 is 70000, more than
// 16-bit indices can reach.
TEST(CarLoaderCombineMeshTest, RefusedJoinsLeaveTheTargetAsItWas)
{
    struct Case {
        const char* name;
        MeshBuilder target;
        MeshBuilder source;
    };
    auto withoutNormals = [] {
        MeshBuilder b = MeshBuilder::Strip(4);
        b.normals.clear();
        return b;
    };
    auto withoutCoords = [] {
        MeshBuilder b = MeshBuilder::Strip(4);
        b.texCoords.clear();
        return b;
    };
    auto pastItsVertices = [] {
        MeshBuilder b = MeshBuilder::Strip(4);
        // Index 9 is out of range for 4 vertices. In a join with a larger partner such an index
        // could land on a vertex of the other mesh.
        b.indices.insert(b.indices.end(), {0, 1, 9});
        return b;
    };
    Case cases[] = {
        {"more than 65,536 vertices", Large(40000), Large(30000)},
        {"source without normals", MeshBuilder::Strip(4), withoutNormals()},
        {"target without normals", withoutNormals(), MeshBuilder::Strip(4)},
        {"source without unit 0", MeshBuilder::Strip(4), withoutCoords()},
        {"source index past its vertices", MeshBuilder::Strip(4), pastItsVertices()},
        {"target index past its vertices", pastItsVertices(), MeshBuilder::Strip(4)},
    };
    for (Case& c : cases) {
        const MeshPtr a = c.target.Build();
        const MeshPtr b = c.source.Build();
        m3g::VertexBuffer* vertices = a->GetVertexBuffer();
        m3g::IndexBuffer* indices = a->GetIndexBuffer(0);
        const int count = vertices->GetVertexCount();
        EXPECT_FALSE(CarLoader::CombineMesh(a.get(), b.get(), nullptr)) << c.name;
        EXPECT_EQ(vertices, a->GetVertexBuffer()) << c.name;
        EXPECT_EQ(indices, a->GetIndexBuffer(0)) << c.name;
        EXPECT_EQ(count, a->GetVertexBuffer()->GetVertexCount()) << c.name;
    }
    const MeshPtr a = MeshBuilder::Strip(3).Build();
    EXPECT_FALSE(CarLoader::CombineMesh(a.get(), nullptr, nullptr));
    EXPECT_FALSE(CarLoader::CombineMesh(nullptr, a.get(), nullptr));
}

TEST(CarLoaderCombineMeshTest, ExactlyTheIndexLimitStillJoins)
{
    // 40000 + 25536 is 65536 vertices, numbered 0 to 65535, the largest 16-bit index. The source's
    // last vertex, 25535, becomes 65535.
    const MeshPtr a = Large(40000).Build();
    const MeshPtr b = Large(25536).Build();
    ASSERT_TRUE(CarLoader::CombineMesh(a.get(), b.get(), nullptr));
    EXPECT_EQ(65536, a->GetVertexBuffer()->GetVertexCount());
    const std::vector<int> indices = cartest::IndicesOf(a->GetIndexBuffer(0));
    EXPECT_EQ(65535, indices.back());
}

}  // namespace
