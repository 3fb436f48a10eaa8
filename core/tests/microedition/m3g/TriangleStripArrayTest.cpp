#include "microedition/m3g/TriangleStripArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/StripListUnit.h"

namespace {

using IndexPtr = midp::ReferenceCountedPointer<m3g::IndexBuffer>;

midp::array<int> Ints(const std::vector<int>& values)
{
    midp::array<int> out(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        out[static_cast<int>(i)] = values[i];
    return out;
}

std::vector<int> AllIndices(const m3g::IndexBuffer& buffer)
{
    std::vector<int> out(static_cast<size_t>(buffer.GetIndexCount()));
    buffer.GetIndices(out.data(), buffer.GetIndexCount());
    return out;
}

using StripsPtr = midp::ReferenceCountedPointer<m3g::TriangleStripArray>;

// Strips from a first index (implicit) or, for -1, from explicit indices.
StripsPtr Strips(int firstIndex, const std::vector<int>& indices, const std::vector<int>& lengths)
{
    StripsPtr strips(new m3g::TriangleStripArray());
    if (firstIndex >= 0)
        strips->SetFirstIndex(firstIndex);
    else
        strips->SetIndices(Ints(indices));
    strips->SetStripLengths(Ints(lengths));
    return strips;
}

TEST(TriangleStripArrayTest, StripsBecomeATriangleListFacingOneWay)
{
    struct Case {
        const char* what;
        int firstIndex;  // -1: explicit
        std::vector<int> indices;
        std::vector<int> lengths;
        std::vector<int> list;
    };
    const Case cases[] = {
        {"explicit strip of four", -1, {0, 1, 2, 3}, {4}, {0, 1, 2, 1, 3, 2}},
        {"degenerate triangle dropped", -1, {0, 0, 1, 2}, {4}, {0, 2, 1}},
        {"two explicit strips", -1, {0, 1, 2, 7, 8, 9, 6}, {3, 4}, {0, 1, 2, 7, 8, 9, 8, 6, 9}},
        {"implicit strips from vertex 4", 4, {}, {3, 3}, {4, 5, 6, 7, 8, 9}},
        {"implicit strip of five", 0, {}, {5}, {0, 1, 2, 1, 3, 2, 2, 3, 4}},
        {"implicit keeps degenerates of none", 2, {}, {2}, {}},
        {"too short", -1, {0, 1}, {2}, {}},
    };
    for (const Case& c : cases) {
        StripsPtr strips = Strips(c.firstIndex, c.indices, c.lengths);
        EXPECT_EQ(8, strips->GetPrimitiveType());

        IndexPtr list(strips->CommitDuplicate());
        ASSERT_TRUE(list) << c.what;
        EXPECT_NE(strips.get(), list.get()) << c.what;
        EXPECT_EQ(27, list->GetM3GUniqueClassID()) << c.what;
        EXPECT_EQ(8, list->GetPrimitiveType()) << c.what;
        EXPECT_EQ(static_cast<int>(c.list.size() / 3), list->GetPrimitiveCount()) << c.what;
        EXPECT_EQ(c.list, AllIndices(*list)) << c.what;
        EXPECT_TRUE(list->IsExplicit()) << c.what;
        EXPECT_EQ(1u, list->GetIndexRanges().size()) << c.what;
        // The strip array itself is unchanged.
        EXPECT_EQ(static_cast<int>(c.lengths.size()), strips->GetStripLengths().length()) << c.what;
    }
}

TEST(TriangleStripArrayTest, StripsReachingPastTheIndicesAreRefused)
{
    midp::ReferenceCountedPointer<m3g::TriangleStripArray> strips(new m3g::TriangleStripArray());
    strips->SetIndices(Ints({0, 1, 2, 3}));
    strips->SetStripLengths(Ints({3, 3}));
    EXPECT_EQ(nullptr, strips->CommitDuplicate());
}

TEST(TriangleStripArrayTest, ClassAndNewInstance)
{
    midp::ReferenceCountedPointer<m3g::TriangleStripArray> strips(new m3g::TriangleStripArray());
    EXPECT_EQ(11, strips->GetM3GUniqueClassID());
    midp::ReferenceCountedPointer<m3g::Object3D> fresh(strips->NewInstance());
    EXPECT_EQ(11, fresh->GetM3GUniqueClassID());
}


// The list carries the range its builder tracked; it must be the one a walk
// over the list's own indices gives.
TEST(TriangleStripArrayTest, TheListsRangeIsTheOneItsIndicesGive)
{
    struct Case {
        const char* what;
        int firstIndex;  // -1: explicit
        std::vector<int> indices;
        std::vector<int> lengths;
        int32_t first;
        int32_t count;
    };
    const Case cases[] = {
        {"explicit strips", -1, {7, 3, 9, 12, 5, 6, 8}, {4, 3}, 3, 10},
        {"an index only in a dropped triangle", -1, {50, 50, 3, 4, 5, 6}, {3, 3}, 4, 3},
        {"implicit strips from vertex 4", 4, {}, {3, 3}, 4, 6},
        {"implicit strip past 16 bits", 65534, {}, {4}, 0, 65536},
        {"nothing but degenerates", -1, {1, 1, 1}, {3}, INT32_MAX, static_cast<int32_t>(0 - INT32_MAX + 1)},
    };
    for (const Case& c : cases) {
        IndexPtr list(Strips(c.firstIndex, c.indices, c.lengths)->CommitDuplicate());
        ASSERT_TRUE(list) << c.what;

        IndexPtr walked(new m3g::IndexBuffer(8, list->GetPrimitiveCount(), Ints(AllIndices(*list))));
        ASSERT_EQ(1u, list->GetIndexRanges().size()) << c.what;
        ASSERT_EQ(1u, walked->GetIndexRanges().size()) << c.what;
        EXPECT_EQ(walked->GetIndexRanges()[0].first, list->GetIndexRanges()[0].first) << c.what;
        EXPECT_EQ(walked->GetIndexRanges()[0].count, list->GetIndexRanges()[0].count) << c.what;
        EXPECT_EQ(c.first, list->GetIndexRanges()[0].first) << c.what;
        EXPECT_EQ(c.count, list->GetIndexRanges()[0].count) << c.what;
    }
}


// The list built the plain way, one triangle at a time, with the range of
// the triangles it keeps.
struct PlainList {
    std::vector<int> indices;
    int32_t first = INT32_MAX;
    int32_t last = 0;
};

PlainList PlainListOf(const std::vector<int>& indices, const std::vector<int>& lengths)
{
    PlainList out;
    size_t start = 0;
    for (const int length : lengths) {
        for (int k = 0; k + 2 < length; ++k) {
            const int a = indices[start + static_cast<size_t>(k)];
            const int b = indices[start + static_cast<size_t>(k) + ((k & 1) ? 2 : 1)];
            const int c = indices[start + static_cast<size_t>(k) + ((k & 1) ? 1 : 2)];
            if (a == b || b == c || a == c)
                continue;
            for (const int index : {a, b, c}) {
                out.indices.push_back(index);
                out.first = std::min(out.first, index);
                out.last = std::max(out.last, index);
            }
        }
        start += static_cast<size_t>(length);
    }
    return out;
}

// Explicit strips of every length from shortest to longest, with unused
// indices stored after them, over the given number of vertices; the
// indices come from a fixed linear congruential sequence.
struct RandomStrips {
    std::vector<int> indices;
    std::vector<int> lengths;
};

RandomStrips RandomStripsOf(uint32_t vertices, int shortest, int longest, int unusedIndices, uint32_t seed)
{
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    RandomStrips out;
    for (int length = shortest; length <= longest; ++length) {
        out.lengths.push_back(length);
        for (int k = 0; k < length; ++k)
            out.indices.push_back(static_cast<int>(next() % vertices));
    }
    for (int k = 0; k < unusedIndices; ++k)
        out.indices.push_back(static_cast<int>(next() % vertices));
    return out;
}

// Strips of every length up to past two 64-triangle windows, over few
// vertices (many dropped triangles, runs starting on odd and even ones) and
// over the whole 16-bit range (few), must give the list the plain way gives.
TEST(TriangleStripArrayTest, LongAndDegenerateStripsGiveThePlainList)
{
    struct Case {
        const char* what;
        uint32_t vertices;
        int longest;
    };
    const Case cases[] = {
        {"three vertices", 3, 140},
        {"five vertices", 5, 140},
        {"forty vertices", 40, 140},
        {"the whole 16-bit range", 65536, 140},
        {"one strip of 1000 over seven vertices", 7, 1000},
    };
    for (const Case& c : cases) {
        const RandomStrips strips = RandomStripsOf(c.vertices, c.longest == 1000 ? 1000 : 0, c.longest, 0, 12345);
        const PlainList expected = PlainListOf(strips.indices, strips.lengths);

        IndexPtr list(Strips(-1, strips.indices, strips.lengths)->CommitDuplicate());
        ASSERT_TRUE(list) << c.what;
        EXPECT_EQ(expected.indices, AllIndices(*list)) << c.what;
        EXPECT_EQ(static_cast<int>(expected.indices.size() / 3), list->GetPrimitiveCount()) << c.what;
        ASSERT_EQ(1u, list->GetIndexRanges().size()) << c.what;
        EXPECT_EQ(expected.first, list->GetIndexRanges()[0].first) << c.what;
        EXPECT_EQ(expected.last - expected.first + 1, list->GetIndexRanges()[0].count) << c.what;
    }
}

// Restores the conversions' unit limit when a test ends, passed or not.
class StripListUnitLimit {
public:
    explicit StripListUnitLimit(m3g::StripListUnit limit) : m_Previous(m3g::SetStripListUnitLimit(limit)) {}
    ~StripListUnitLimit() { m3g::SetStripListUnitLimit(m_Previous); }

private:
    m3g::StripListUnit m_Previous;
};

// Each vector unit the processor has must give the list the plain way
// gives: strips of every length across the units' steps (8, 10, 32 and 64
// triangles), strips that end at the last stored index or before unused
// ones, lists that come out empty, and lists shorter and longer than the
// block the wide unit gathers them in before streaming them out.
TEST(TriangleStripArrayTest, EveryUnitGivesThePlainList)
{
    struct Case {
        const char* what;
        uint32_t vertices;
        int shortest;
        int longest;
        int unusedIndices;  // stored after the last strip
    };
    const Case cases[] = {
        {"two vertices: every triangle dropped", 2, 0, 70, 0},
        {"three vertices", 3, 0, 140, 0},
        {"six vertices, unused indices after the strips", 6, 0, 140, 37},
        {"forty vertices", 40, 0, 140, 0},
        {"the whole 16-bit range", 65536, 0, 140, 1},
        {"long strips over nine vertices", 9, 300, 333, 0},
        {"a list shorter than the wide unit's staging block", 40, 0, 12, 0},
    };
    const m3g::StripListUnit units[] = {m3g::StripListUnit::kPortable, m3g::StripListUnit::kShuffles,
                                        m3g::StripListUnit::kWide};
    for (const m3g::StripListUnit unit : units) {
        StripListUnitLimit limit(unit);
        ASSERT_LE(static_cast<int>(m3g::GetStripListUnit()), static_cast<int>(unit));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", unit " << static_cast<int>(m3g::GetStripListUnit()));
            const RandomStrips strips = RandomStripsOf(c.vertices, c.shortest, c.longest, c.unusedIndices, 777);
            const PlainList expected = PlainListOf(strips.indices, strips.lengths);

            IndexPtr list(Strips(-1, strips.indices, strips.lengths)->CommitDuplicate());
            ASSERT_TRUE(list);
            EXPECT_EQ(expected.indices, AllIndices(*list));
            EXPECT_EQ(static_cast<int>(expected.indices.size()), list->GetIndexArray().length());
            EXPECT_EQ(static_cast<int>(expected.indices.size() / 3), list->GetPrimitiveCount());
            ASSERT_EQ(1u, list->GetIndexRanges().size());
            // An empty list keeps the range that covers no vertex.
            EXPECT_EQ(expected.first, list->GetIndexRanges()[0].first);
            EXPECT_EQ(expected.last - expected.first + 1, list->GetIndexRanges()[0].count);
        }
    }
}

}  // namespace
