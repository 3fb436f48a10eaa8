/*
 * Checks index buffers in both forms, implicit ones described by a first vertex and explicit ones
 * that hold a list, and the vertex ranges worked out for each. Explicit lists get their range when
 * the indices are set, while an implicit buffer has none until CalculateIndexRanges is called.
 * Indices are held as 16-bit values, and triangle strips are rewritten as a plain triangle list,
 * either by CollapseStrips or by the constructor that takes strip lengths. The helpers copy
 * results into vectors so that whole lists can be compared at once.
 */
#include "microedition/m3g/IndexBuffer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "support/IntArray.h"

namespace {

using IndexPtr = midp::ReferenceCountedPointer<m3g::IndexBuffer>;

using qx::testsupport::Ints;

// The vector is sized from GetIndexCount beforehand, because GetIndices writes into caller memory
// and has no other bound than the count passed to it.
std::vector<int> AllIndices(const m3g::IndexBuffer& buffer)
{
    std::vector<int> out(static_cast<size_t>(buffer.GetIndexCount()));
    buffer.GetIndices(out.data(), buffer.GetIndexCount());
    return out;
}

std::vector<int> Values(const midp::array<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

TEST(IndexBufferTest, ImplicitBufferHasAFirstVertexAndNoRanges)
{
    IndexPtr buffer(new m3g::IndexBuffer(8, 2, 10));
    EXPECT_FALSE(buffer->IsExplicit());
    EXPECT_EQ(10, buffer->GetFirstIndex());
    EXPECT_EQ(2, buffer->GetPrimitiveCount());
    EXPECT_EQ(8, buffer->GetPrimitiveType());
    EXPECT_TRUE(buffer->GetIndexRanges().empty());

    buffer->CalculateIndexRanges();
    ASSERT_EQ(1u, buffer->GetIndexRanges().size());
    EXPECT_EQ(10, buffer->GetIndexRanges()[0].first);
    // Two primitives of three vertices each, so the range covers vertices 10 to 15.
    EXPECT_EQ(6, buffer->GetIndexRanges()[0].count);
}

TEST(IndexBufferTest, ExplicitIndicesGiveOneRangeFromSmallestToLargest)
{
    struct Case {
        std::vector<int> indices;
        int first;
        int count;
    };
    // The count is largest - smallest + 1, so gaps are included: 5, 9, 7 spans 5 vertices. With no
    // indices the starting values remain, 2147483647 as smallest and 0 as largest, giving 0 -
    // 2147483647 + 1 = -2147483646. Code that uses a range must therefore accept a count below
    // zero.
    const Case cases[] = {
        {{5, 9, 7}, 5, 5},
        {{3}, 3, 1},
        {{0, 65535}, 0, 65536},
        {{}, 2147483647, -2147483646},  // covers no vertex
    };
    for (const Case& c : cases) {
        midp::array<int> indices(static_cast<int>(c.indices.size()));
        for (size_t i = 0; i < c.indices.size(); ++i)
            indices[static_cast<int>(i)] = c.indices[i];
        IndexPtr buffer(new m3g::IndexBuffer(8, 1, indices));
        ASSERT_EQ(1u, buffer->GetIndexRanges().size());
        EXPECT_EQ(c.first, buffer->GetIndexRanges()[0].first);
        EXPECT_EQ(c.count, buffer->GetIndexRanges()[0].count);
    }
}

TEST(IndexBufferTest, IndicesKeepTheirLow16Bits)
{
    // 70000 - 65536 = 4464, and -1 becomes 65535.
    IndexPtr buffer(new m3g::IndexBuffer(8, 1, Ints({0, 70000, -1})));
    EXPECT_EQ((std::vector<int>{0, 4464, 65535}), AllIndices(*buffer));
}

TEST(IndexBufferTest, ShortIndicesAreSharedNotCopied)
{
    midp::array<unsigned short> indices(3);
    indices[0] = 4;
    indices[1] = 2;
    indices[2] = 6;
    IndexPtr buffer(new m3g::IndexBuffer());
    buffer->SetIndices(indices);
    // Writing through the test's own array changes what the buffer returns, since both refer to
    // the same storage.
    indices[1] = 3;
    EXPECT_EQ((std::vector<int>{4, 3, 6}), AllIndices(*buffer));
    // The range was computed in SetIndices and doesn't follow the later write: it still starts at
    // 2, though the smallest index is now 3. Whoever edits a shared array has to have the ranges
    // recalculated.
    EXPECT_EQ(2, buffer->GetIndexRanges()[0].first);
}

TEST(IndexBufferTest, ReadingMoreIndicesThanStoredStopsAtTheLast)
{
    IndexPtr buffer(new m3g::IndexBuffer(8, 1, Ints({1, 2, 3})));
    // The filler -7 makes any write past the third element visible.
    int out[5] = {-7, -7, -7, -7, -7};
    EXPECT_EQ(3, buffer->GetIndices(out, 5));
    EXPECT_EQ(3, out[2]);
    EXPECT_EQ(-7, out[3]);
    EXPECT_EQ(0, buffer->GetIndices(out, 0));
}

TEST(IndexBufferTest, StripsCollapseIntoATriangleList)
{
    struct Case {
        const char* what;
        std::vector<int> lengths;
        std::vector<int> indices;
        std::vector<int> list;
    };
    // A strip of n indices gives n - 2 triangles. Each second triangle swaps its first two
    // vertices to keep the same winding, so 0, 1, 2, 3 becomes 0, 1, 2 and 2, 1, 3. Strips under
    // three indices give none and must count as 0: adding up length - 2 for {1, 5} would give -1 +
    // 3 = 2 triangles where 3 are needed.
    const Case cases[] = {
        {"one strip of four", {4}, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {"degenerates are kept", {4}, {0, 0, 1, 2}, {0, 0, 1, 1, 0, 2}},
        {"two strips", {3, 3}, {0, 1, 2, 5, 6, 7}, {0, 1, 2, 5, 6, 7}},
        {"too short for a triangle", {2}, {0, 1}, {}},
        // A short strip must not shrink the room of the strips after it.
        {"short strip then a long one", {1, 5}, {9, 0, 1, 2, 3, 4}, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {"no strips", {}, {}, {}},
    };
    for (const Case& c : cases) {
        midp::array<int> lengths(static_cast<int>(c.lengths.size()));
        for (size_t i = 0; i < c.lengths.size(); ++i)
            lengths[static_cast<int>(i)] = c.lengths[i];
        midp::array<int> indices(static_cast<int>(c.indices.size()));
        for (size_t i = 0; i < c.indices.size(); ++i)
            indices[static_cast<int>(i)] = c.indices[i];
        IndexPtr buffer(new m3g::IndexBuffer());
        EXPECT_EQ(c.list, Values(buffer->CollapseStrips(lengths, indices))) << c.what;
        EXPECT_EQ(static_cast<int>(c.list.size() / 3), buffer->GetPrimitiveCount()) << c.what;

        // The constructor takes the same path: it is given type 0 but ends with type 8, and the
        // strip lengths are gone because the list no longer needs them.
        IndexPtr made(new m3g::IndexBuffer(0, lengths, indices));
        EXPECT_EQ(8, made->GetPrimitiveType()) << c.what;
        EXPECT_EQ(c.list, AllIndices(*made)) << c.what;
        EXPECT_EQ(0, made->GetStripLengths().length()) << c.what;
    }
}

TEST(IndexBufferTest, StripsReachingPastTheIndicesAreRefused)
{
    IndexPtr buffer(new m3g::IndexBuffer());
    // The strips ask for 4 + 3 = 7 indices and 5 exist. The whole call is refused, even though the
    // first strip alone would fit. A negative length is refused too, although -1 + 3 stays within
    // the three indices.
    EXPECT_EQ(0, buffer->CollapseStrips(Ints({4, 3}), Ints({0, 1, 2, 3, 4})).length());
    EXPECT_EQ(0, buffer->GetPrimitiveCount());
    EXPECT_EQ(0, buffer->CollapseStrips(Ints({-1, 3}), Ints({0, 1, 2})).length());
}

TEST(IndexBufferTest, PlainBufferIsItsOwnDrawableList)
{
    IndexPtr buffer(new m3g::IndexBuffer(8, 1, Ints({0, 1, 2})));
    // The same object comes back, not a copy, and asking for it does not mark the buffer as
    // committed; Commit does that.
    EXPECT_EQ(buffer.get(), buffer->CommitDuplicate());
    EXPECT_FALSE(buffer->IsCommitted());
    buffer->Commit();
    EXPECT_TRUE(buffer->IsCommitted());
    EXPECT_EQ(27, buffer->GetM3GUniqueClassID());
}

TEST(IndexBufferTest, DuplicateCarriesOnlyTheObjectPart)
{
    IndexPtr buffer(new m3g::IndexBuffer(8, 1, Ints({0, 1, 2})));
    buffer->SetUserID(5);
    IndexPtr copy(static_cast<m3g::IndexBuffer*>(buffer->Duplicate()));
    EXPECT_EQ(5, copy->GetUserID());
    // These are the values of a buffer that was never filled, so a copy can't be drawn until
    // indices are set.
    EXPECT_EQ(-1, copy->GetFirstIndex());
    EXPECT_EQ(-1, copy->GetPrimitiveCount());
    EXPECT_EQ(0, copy->GetPrimitiveType());
    EXPECT_EQ(0, copy->GetIndexCount());
}

// Long buffers are walked in blocks: the smallest and largest index must be
// found wherever they sit, in a block or in the few after the last block.
TEST(IndexBufferTest, RangesOfLongBuffersFindTheExtremesAnywhere)
{
    struct Case {
        const char* what;
        int length;
        int lowAt;
        int highAt;
    };
    // Blocks are eight indices long. Of 19 indices, 16 fall in two blocks, and positions 17 and 18
    // are left for the loop after them; of 24, positions 13 and 22 sit in different lanes of the
    // second and third block.
    const Case cases[] = {
        {"both in the first block", 16, 0, 7},
        {"both in later lanes", 24, 13, 22},
        {"both after the last block", 19, 17, 18},
        {"exactly one block", 8, 5, 2},
    };
    for (const Case& c : cases) {
        midp::array<int> values(c.length);
        for (int i = 0; i < c.length; ++i)
            values[i] = 1000;
        values[c.lowAt] = 3;
        // 65535 is also a check on signedness: compared as a signed 16-bit number it would be -1
        // and be taken for the smallest. The expected count is 65535 - 3 + 1 = 65533.
        values[c.highAt] = 65535;
        IndexPtr buffer(new m3g::IndexBuffer(8, 1, values));
        ASSERT_EQ(1u, buffer->GetIndexRanges().size()) << c.what;
        EXPECT_EQ(3, buffer->GetIndexRanges()[0].first) << c.what;
        EXPECT_EQ(65533, buffer->GetIndexRanges()[0].count) << c.what;
    }
}

}  // namespace
