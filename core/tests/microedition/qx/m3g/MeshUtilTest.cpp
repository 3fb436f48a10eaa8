/*
 * Tests three MeshUtil operations: joining two index buffers, copying an index buffer with its
 * vertices shifted, and writing scaled and biased vertex values to a float array. Small helpers
 * build the inputs and turn the results into plain vectors that gtest can compare. Refusals are
 * run with stderr captured, which separates a quiet null result from one that logs. The operations
 * meet in one test, where a triangle strip is first offset into a triangle list because a buffer
 * with strips cannot be joined.
 */
#include "microedition/qx/m3g/MeshUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/VertexBuffer.h"
#include "support/Captured.h"
#include "support/IntArray.h"

namespace {

using qx::m3g::MeshUtil;
using IndexPtr = MeshUtil::IndexBufferPtr;
using ArrayPtr = MeshUtil::VertexArrayPtr;

constexpr int kTriangles = m3g::IndexBuffer::kTriangles;
constexpr int kLines = m3g::IndexBuffer::kLines;

using qx::testsupport::Ints;

// The count is passed on as given, not worked out from the indices, so the caller keeps the two in
// step: three indices per triangle, two per line.
IndexPtr Explicit(int type, int primitives, std::initializer_list<int> indices)
{
    return IndexPtr(new m3g::IndexBuffer(type, primitives, Ints(indices)));
}

// The primitive count set here is the number of strips, so {4} gives 1 although that strip holds
// two triangles. Nothing here checks that the lengths fit the indices, and the broken-strip case
// below depends on that.
IndexPtr WithStrips(int type, std::initializer_list<int> strips, std::initializer_list<int> indices)
{
    // Made as a plain explicit buffer with strips set afterwards: the strip
    // constructor would collapse them.
    IndexPtr buffer(new m3g::IndexBuffer(type, static_cast<int>(strips.size()), Ints(indices)));
    buffer->SetStripLengths(Ints(strips));
    return buffer;
}

// Widens the 16-bit indices to int so that they compare directly with the int lists in the tests.
std::vector<int> Indices(const IndexPtr& buffer)
{
    const midp::array<unsigned short>& a = buffer->GetIndexArray();
    return std::vector<int>(a.begin(), a.end());
}

std::vector<int> Strips(const IndexPtr& buffer)
{
    const midp::array<unsigned short>& a = buffer->GetStripLengths();
    return std::vector<int>(a.begin(), a.end());
}

// Each pair is a first vertex and a count, not a first and last vertex: indices 0 to 3 give {0,
// 4}.
std::vector<std::pair<int, int>> Ranges(const IndexPtr& buffer)
{
    std::vector<std::pair<int, int>> out;
    for (const m3g::IndexBuffer::IndexRange& r : buffer->GetIndexRanges())
        out.emplace_back(r.first, r.count);
    return out;
}


// ---------------------------------------------------------------- joining

TEST(MeshUtilConcatTest, AppendsIndicesCountsAndRangesOfBothBuffers)
{
    const IndexPtr first = Explicit(kTriangles, 2, {0, 1, 2, 2, 1, 3});
    const IndexPtr second = Explicit(kTriangles, 1, {7, 8, 9});

    const IndexPtr joined = MeshUtil::ConcatIndexBuffers(first, second);

    ASSERT_TRUE(joined);
    EXPECT_TRUE(joined->IsExplicit());
    EXPECT_EQ(kTriangles, joined->GetPrimitiveType());
    // The counts add up, 2 + 1, which matches the nine indices at three per triangle.
    EXPECT_EQ(3, joined->GetPrimitiveCount());
    // The second buffer's indices are not shifted: both index one vertex
    // buffer.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 2, 1, 3, 7, 8, 9}), Indices(joined));
    // Two ranges, not one spanning vertices 4 to 6 that no index uses.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 4}, {7, 3}}), Ranges(joined));
    EXPECT_TRUE(Strips(joined).empty());

    // The sources are left as they were.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 2, 1, 3}), Indices(first));
    EXPECT_EQ((std::vector<int>{7, 8, 9}), Indices(second));
    EXPECT_EQ(2, first->GetPrimitiveCount());
}

TEST(MeshUtilConcatTest, JoiningAJoinedBufferKeepsEveryRangeInOrder)
{
    const IndexPtr ab =
        MeshUtil::ConcatIndexBuffers(Explicit(kTriangles, 1, {0, 1, 2}), Explicit(kTriangles, 1, {10, 11, 12}));
    ASSERT_TRUE(ab);
    // A joined buffer is itself a valid input: it is explicit, has no strips and carries a real
    // primitive count.
    const IndexPtr abc = MeshUtil::ConcatIndexBuffers(ab, Explicit(kTriangles, 1, {5, 6, 7}));
    ASSERT_TRUE(abc);
    EXPECT_EQ(3, abc->GetPrimitiveCount());
    // Ranges stay in the order of joining and are not sorted by vertex, so {5, 3} comes after {10,
    // 3}.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 3}, {10, 3}, {5, 3}}), Ranges(abc));
}

TEST(MeshUtilConcatTest, BuffersThatCannotBeJoinedGiveNothingAndStayApartQuietly)
{
    struct Case {
        const char* name;
        IndexPtr first;
        IndexPtr second;
    };
    // Each row breaks one condition and pairs the odd buffer with a plain one, so a failure points
    // at that condition. A single strip of 3 is just one triangle, yet it is still refused.
    const Case cases[] = {
        {"strips on the first", WithStrips(kTriangles, {3}, {0, 1, 2}), Explicit(kTriangles, 1, {3, 4, 5})},
        {"strips on the second", Explicit(kTriangles, 1, {0, 1, 2}), WithStrips(kTriangles, {3}, {3, 4, 5})},
        {"implicit first", IndexPtr(new m3g::IndexBuffer(kTriangles, 1, 0)), Explicit(kTriangles, 1, {3, 4, 5})},
        {"implicit second", Explicit(kTriangles, 1, {0, 1, 2}), IndexPtr(new m3g::IndexBuffer(kTriangles, 1, 3))},
        {"different types", Explicit(kTriangles, 1, {0, 1, 2}), Explicit(kLines, 1, {3, 4})},
    };
    for (const Case& c : cases) {
        IndexPtr joined;
        // The lambda hands its result out through the captured variable, because CapturedStderr
        // returns the logged text.
        const std::string log = qx::testsupport::CapturedStderr([&] { joined = MeshUtil::ConcatIndexBuffers(c.first, c.second); });
        EXPECT_FALSE(joined) << c.name;
        // Keeping buffers apart is the draw cache's normal business.
        EXPECT_EQ("", log) << c.name;
    }
}

TEST(MeshUtilConcatTest, MissingBuffersAreRefusedWithALogLine)
{
    const IndexPtr some = Explicit(kTriangles, 1, {0, 1, 2});
    // Null is tried on either side and on both, so checking one argument alone would not pass.
    const IndexPtr pairs[][2] = {{IndexPtr(), some}, {some, IndexPtr()}, {IndexPtr(), IndexPtr()}};
    for (const auto& pair : pairs) {
        IndexPtr joined;
        const std::string log = qx::testsupport::CapturedStderr([&] { joined = MeshUtil::ConcatIndexBuffers(pair[0], pair[1]); });
        EXPECT_FALSE(joined);
        EXPECT_NE(std::string::npos, log.find("MeshUtil")) << log;
    }
}

TEST(MeshUtilConcatTest, ABufferWithoutAPrimitiveCountIsRefusedWithALogLine)
{
    // A default-made buffer given indices still has primitive count -1.
    IndexPtr uncounted(new m3g::IndexBuffer());
    uncounted->SetIndices(Ints({0, 1, 2}));
    // The type matches the other buffer's, because a type mismatch is refused without a log line
    // and would hide the reason tested here.
    uncounted->SetPrimitiveType(kTriangles);

    IndexPtr joined;
    const std::string log =
        qx::testsupport::CapturedStderr([&] { joined = MeshUtil::ConcatIndexBuffers(Explicit(kTriangles, 1, {3, 4, 5}), uncounted); });
    EXPECT_FALSE(joined);
    EXPECT_NE(std::string::npos, log.find("MeshUtil")) << log;
}

// ---------------------------------------------------------------- offsetting

TEST(MeshUtilOffsetTest, AddsTheOffsetToEveryIndex)
{
    const IndexPtr copy = MeshUtil::DuplicateOffsetIndexBuffer(Explicit(kTriangles, 1, {0, 1, 2}), 100);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsExplicit());
    EXPECT_EQ(kTriangles, copy->GetPrimitiveType());
    EXPECT_EQ(1, copy->GetPrimitiveCount());
    EXPECT_EQ((std::vector<int>{100, 101, 102}), Indices(copy));
    // The range moves along with the indices: {0, 3} becomes {100, 3}.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{100, 3}}), Ranges(copy));
}

TEST(MeshUtilOffsetTest, OffsetsDownwardsAndUpToTheLastSixteenBitIndex)
{
    const IndexPtr down = MeshUtil::DuplicateOffsetIndexBuffer(Explicit(kTriangles, 1, {10, 11, 12}), -10);
    ASSERT_TRUE(down);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Indices(down));

    // 65000 + 535 is 65535, the largest value an unsigned short holds. The refusal test below uses
    // 536, one step further.
    const IndexPtr top = MeshUtil::DuplicateOffsetIndexBuffer(Explicit(kTriangles, 1, {0, 1, 65000}), 535);
    ASSERT_TRUE(top);
    EXPECT_EQ((std::vector<int>{535, 536, 65535}), Indices(top));
}

TEST(MeshUtilOffsetTest, TriangleStripsComeBackAsTheirTriangleListAndCanThenBeJoined)
{
    // A strip of four indices describes two triangles, 0 1 2 and 1 2 3. The second winds the other
    // way, so the list form swaps its first two indices to 2 1 3.
    const IndexPtr strips = WithStrips(kTriangles, {4}, {0, 1, 2, 3});

    const IndexPtr copy = MeshUtil::DuplicateOffsetIndexBuffer(strips, 10);

    ASSERT_TRUE(copy);
    EXPECT_EQ(kTriangles, copy->GetPrimitiveType());
    // This counts triangles, while the source buffer's count was its single strip.
    EXPECT_EQ(2, copy->GetPrimitiveCount());
    // The same two triangles, both facing the same way.
    EXPECT_EQ((std::vector<int>{10, 11, 12, 12, 11, 13}), Indices(copy));
    // Having no strips left is what lets the join further down accept this copy.
    EXPECT_TRUE(Strips(copy).empty());
    EXPECT_EQ((std::vector<int>{4}), Strips(strips));

    // Merging meshes offsets each buffer and then joins them.
    const IndexPtr joined = MeshUtil::ConcatIndexBuffers(Explicit(kTriangles, 1, {0, 1, 2}), copy);
    ASSERT_TRUE(joined);
    EXPECT_EQ(3, joined->GetPrimitiveCount());
}

TEST(MeshUtilOffsetTest, LinesAndLineStripsKeepTheirTypeCountAndStrips)
{
    const IndexPtr lines = MeshUtil::DuplicateOffsetIndexBuffer(Explicit(kLines, 2, {0, 1, 1, 2}), 5);
    ASSERT_TRUE(lines);
    EXPECT_EQ(kLines, lines->GetPrimitiveType());
    EXPECT_EQ(2, lines->GetPrimitiveCount());
    EXPECT_EQ((std::vector<int>{5, 6, 6, 7}), Indices(lines));

    // Line strips are not expanded as triangle strips are: the result is 5 6 7, not the list 5 6 6
    // 7. Strip lengths count indices, so the offset leaves them alone.
    const IndexPtr strip = MeshUtil::DuplicateOffsetIndexBuffer(WithStrips(kLines, {3}, {0, 1, 2}), 5);
    ASSERT_TRUE(strip);
    EXPECT_EQ(kLines, strip->GetPrimitiveType());
    EXPECT_EQ((std::vector<int>{5, 6, 7}), Indices(strip));
    EXPECT_EQ((std::vector<int>{3}), Strips(strip));
}

TEST(MeshUtilOffsetTest, AnImplicitBufferStartsOffsetVerticesFurtherOn)
{
    const IndexPtr copy = MeshUtil::DuplicateOffsetIndexBuffer(IndexPtr(new m3g::IndexBuffer(kTriangles, 2, 4)), 6);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->IsExplicit());
    // With no index array to rewrite, only the first vertex moves: 4 + 6 = 10.
    EXPECT_EQ(10, copy->GetFirstIndex());
    EXPECT_EQ(2, copy->GetPrimitiveCount());
    EXPECT_EQ(kTriangles, copy->GetPrimitiveType());
}

TEST(MeshUtilOffsetTest, IndicesLeavingSixteenBitsAndBrokenStripsAreRefusedWithALogLine)
{
    struct Case {
        const char* name;
        IndexPtr source;
        int offset;
    };
    // The offsets land just outside the valid range: 65000 + 536 = 65536, 3 - 4 = -1 and 2 - 3 =
    // -1. The strips ask for 3 + 3 = 6 indices where the buffer has 4.
    const Case cases[] = {
        {"past 65535", Explicit(kTriangles, 1, {0, 1, 65000}), 536},
        {"below 0", Explicit(kTriangles, 1, {3, 4, 5}), -4},
        {"implicit below 0", IndexPtr(new m3g::IndexBuffer(kTriangles, 1, 2)), -3},
        {"strips past the indices", WithStrips(kTriangles, {3, 3}, {0, 1, 2, 3}), 1},
        {"missing source", IndexPtr(), 1},
    };
    for (const Case& c : cases) {
        IndexPtr copy;
        const std::string log = qx::testsupport::CapturedStderr([&] { copy = MeshUtil::DuplicateOffsetIndexBuffer(c.source, c.offset); });
        EXPECT_FALSE(copy) << c.name;
        EXPECT_NE(std::string::npos, log.find("MeshUtil")) << c.name << ": " << log;
    }
}

// ---------------------------------------------------------------- scale and bias

ArrayPtr FloatArray(int vertices, int components, std::initializer_list<float> values)
{
    ArrayPtr array(new m3g::VertexArray(vertices, components, m3g::VertexArray::kFloat));
    const std::vector<float> v(values);
    // Set gets a bare pointer without a length, so values must hold vertices times components
    // floats. EXPECT is used because ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(array->Set(0, vertices, v.data()));
    return array;
}

// Comparing these vectors is exact, with no tolerance, so the tests using it keep to values that
// binary floats hold exactly.
std::vector<float> Floats(const midp::array<float>& a)
{
    return std::vector<float>(a.begin(), a.end());
}

TEST(MeshUtilScaleAndBiasTest, ThreeComponentVerticesGetScaleAndAllThreeBiases)
{
    const ArrayPtr positions = FloatArray(2, 3, {1.0f, 2.0f, 3.0f, -1.0f, 0.0f, 0.5f});
    // The scale comes first, then the biases for x, y and z. The first x gives 1 * 2 + 10 = 12 and
    // the last z gives 0.5 * 2 + 30 = 31.
    const float scaleAndBias[4] = {2.0f, 10.0f, 20.0f, 30.0f};
    midp::array<float> out(6);

    ASSERT_TRUE(MeshUtil::ApplyScaleAndBias(out, positions, scaleAndBias));

    EXPECT_EQ((std::vector<float>{12.0f, 24.0f, 36.0f, 8.0f, 20.0f, 31.0f}), Floats(out));
}

TEST(MeshUtilScaleAndBiasTest, AVertexBuffersPositionScaleAndBiasGiveModelUnits)
{
    const ArrayPtr positions = FloatArray(1, 3, {2.0f, 4.0f, -6.0f});
    midp::ReferenceCountedPointer<m3g::VertexBuffer> buffer(new m3g::VertexBuffer());
    const float bias[3] = {1.0f, 2.0f, 3.0f};
    buffer->SetPositions(positions.get(), 0.5f, bias);
    float scaleAndBias[4];
    // GetPositions fills the four floats in the order ApplyScaleAndBias reads them, so they pass
    // straight through. For z that gives -6 * 0.5 + 3 = 0.
    ASSERT_EQ(positions.get(), buffer->GetPositions(scaleAndBias));
    midp::array<float> out(3);

    ASSERT_TRUE(MeshUtil::ApplyScaleAndBias(out, positions, scaleAndBias));

    EXPECT_EQ((std::vector<float>{2.0f, 4.0f, 0.0f}), Floats(out));
}

TEST(MeshUtilScaleAndBiasTest, ShortValuesAreConvertedThenScaled)
{
    ArrayPtr positions(new m3g::VertexArray(1, 3, m3g::VertexArray::kShort));
    const short raw[3] = {100, 0, -50};
    ASSERT_TRUE(positions->Set(0, 1, raw));
    // Shorts count as plain numbers and are not normalized: 100 * 0.01 + 1 = 2. As 0.01 has no
    // exact float form, the results are compared with EXPECT_FLOAT_EQ.
    const float scaleAndBias[4] = {0.01f, 1.0f, 2.0f, 3.0f};
    midp::array<float> out(3);

    ASSERT_TRUE(MeshUtil::ApplyScaleAndBias(out, positions, scaleAndBias));

    EXPECT_FLOAT_EQ(2.0f, out[0]);
    EXPECT_FLOAT_EQ(2.0f, out[1]);
    EXPECT_FLOAT_EQ(2.5f, out[2]);
}

TEST(MeshUtilScaleAndBiasTest, TwoComponentVerticesIgnoreBiasZAndWriteNoThirdValue)
{
    const ArrayPtr coords = FloatArray(2, 2, {1.0f, 2.0f, 3.0f, 4.0f});
    // The z bias of 1000 would stand out if it reached any output. The second vertex gives 3 * 0.5
    // + 1 = 2.5 and 4 * 0.5 - 1 = 1.
    const float scaleAndBias[4] = {0.5f, 1.0f, -1.0f, 1000.0f};
    // Two spare floats after the four values show nothing past them moves.
    midp::array<float> out(6);
    out[4] = 77.0f;
    out[5] = 88.0f;

    ASSERT_TRUE(MeshUtil::ApplyScaleAndBias(out, coords, scaleAndBias));

    EXPECT_EQ((std::vector<float>{1.5f, 0.0f, 2.5f, 1.0f, 77.0f, 88.0f}), Floats(out));
}

TEST(MeshUtilScaleAndBiasTest, OtherComponentCountsStepByTheirOwnVertices)
{
    const float scaleAndBias[4] = {2.0f, 1.0f, 1.0f, 1.0f};

    // Four components: x, y and z of each vertex scaled, the fourth kept.
    midp::array<float> four(8);
    // The 9s would turn into 19 if the fourth component were scaled and biased like the others.
    ASSERT_TRUE(MeshUtil::ApplyScaleAndBias(four, FloatArray(2, 4, {1, 1, 1, 9, 2, 2, 2, 9}), scaleAndBias));
    EXPECT_EQ((std::vector<float>{3, 3, 3, 9, 5, 5, 5, 9}), Floats(four));

    // One component: each vertex is only x, with bias x.
    const float biasX[4] = {2.0f, 1.0f, 100.0f, 100.0f};
    midp::array<float> one(3);
    // The y and z biases of 100 would show up in the second and third values if the array were
    // walked in threes instead of vertex by vertex.
    ASSERT_TRUE(MeshUtil::ApplyScaleAndBias(one, FloatArray(3, 1, {1, 2, 3}), biasX));
    EXPECT_EQ((std::vector<float>{3, 5, 7}), Floats(one));
}

TEST(MeshUtilScaleAndBiasTest, AnEmptyArrayWritesNothing)
{
    const ArrayPtr empty(new m3g::VertexArray(0, 3, m3g::VertexArray::kFloat));
    const float scaleAndBias[4] = {2.0f, 1.0f, 1.0f, 1.0f};
    midp::array<float> out(1);
    out[0] = 5.0f;
    // Having no vertices counts as success, not as a refusal.
    EXPECT_TRUE(MeshUtil::ApplyScaleAndBias(out, empty, scaleAndBias));
    EXPECT_EQ(5.0f, out[0]);
}

TEST(MeshUtilScaleAndBiasTest, ShortOutputOrMissingArgumentsAreRefusedWithALogLineAndNothingWritten)
{
    const ArrayPtr positions = FloatArray(2, 3, {1, 2, 3, 4, 5, 6});
    const float scaleAndBias[4] = {2.0f, 1.0f, 1.0f, 1.0f};
    struct Case {
        const char* name;
        ArrayPtr array;
        const float* scaleAndBias;
        int outputFloats;
    };
    // Two vertices of three components need six floats, so five is the nearest size that must
    // fail.
    const Case cases[] = {
        {"output one float short", positions, scaleAndBias, 5},
        {"no array", ArrayPtr(), scaleAndBias, 6},
        {"no scale and bias", positions, nullptr, 6},
    };
    for (const Case& c : cases) {
        midp::array<float> out(c.outputFloats);
        // Successful results here would run from 3 to 13, so a leftover -7 proves that the element
        // was not written.
        for (float& v : out)
            v = -7.0f;
        bool done = true;
        const std::string log = qx::testsupport::CapturedStderr([&] { done = MeshUtil::ApplyScaleAndBias(out, c.array, c.scaleAndBias); });
        EXPECT_FALSE(done) << c.name;
        EXPECT_NE(std::string::npos, log.find("MeshUtil")) << c.name << ": " << log;
        // Checking the whole array rules out a partial write: the first vertex would fit even in
        // the short output, so the size has to be checked before writing starts.
        for (float v : out)
            EXPECT_EQ(-7.0f, v) << c.name;
    }
}

}  // namespace
