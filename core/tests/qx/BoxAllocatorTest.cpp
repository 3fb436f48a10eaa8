// Packing boxes into one area: where each box lands, what no longer fits,
// and emptying the area again.

#include "qx/BoxAllocator.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/Captured.h"

namespace {

using qx::BaseRectangle;
using qx::BoxAllocator;

struct PackCase {
    const char* name;
    int width, height;                       // of the area
    std::vector<BaseRectangle<int>> boxes;   // only width and height are asked for
    std::vector<BaseRectangle<int>> placed;  // where each lands; width 0 and height -1 for "does not fit"
};

void PrintTo(const PackCase& c, std::ostream* os)
{
    *os << c.name;
}

const BaseRectangle<int> kNoRoom(0, 0, 0, -1);

class BoxAllocatorPack : public ::testing::TestWithParam<PackCase> {};

TEST_P(BoxAllocatorPack, BoxesLandWhereTheTreeSplits)
{
    const PackCase& c = GetParam();
    BoxAllocator allocator(c.width, c.height);
    ASSERT_EQ(c.boxes.size(), c.placed.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
        BaseRectangle<int> out(-7, -7, -7, -7);
        const bool fits = allocator.Alloc(c.boxes[i].width, c.boxes[i].height, out);
        if (c.placed[i] == kNoRoom) {
            EXPECT_FALSE(fits) << "box " << i;
            EXPECT_EQ(out, (BaseRectangle<int>(-7, -7, -7, -7))) << "box " << i << ": out untouched";
        } else {
            EXPECT_TRUE(fits) << "box " << i;
            EXPECT_EQ(out, c.placed[i]) << "box " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Areas, BoxAllocatorPack,
    ::testing::Values(
        // More room across than down: the first box opens a column as wide
        // as itself; the next goes below it; a wider one beside the column.
        PackCase{"ColumnThenBeside", 256, 256, {{0, 0, 20, 31}, {0, 0, 10, 31}, {0, 0, 30, 31}},
                 {{0, 0, 20, 31}, {0, 31, 10, 31}, {20, 0, 30, 31}}},
        // A tie splits into rows: the second box goes beside the first, the
        // third, with the row full, starts the next row.
        PackCase{"TiesSplitIntoRows", 256, 256, {{0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 100, 100}},
                 {{0, 0, 100, 100}, {100, 0, 100, 100}, {0, 100, 100, 100}}},
        PackCase{"ExactFitFillsTheArea", 64, 32, {{0, 0, 64, 32}, {0, 0, 1, 1}}, {{0, 0, 64, 32}, kNoRoom}},
        PackCase{"TooWideOrTooHigh", 64, 32, {{0, 0, 65, 1}, {0, 0, 1, 33}, {0, 0, 64, 1}},
                 {kNoRoom, kNoRoom, {0, 0, 64, 1}}},
        // A box without width (a space) gets a place but takes no room.
        PackCase{"EmptyBox", 16, 16, {{0, 0, 0, 5}, {0, 0, 16, 16}, {0, 0, 1, 1}},
                 {{0, 0, 0, 5}, {0, 0, 16, 16}, kNoRoom}}));

TEST(BoxAllocatorTest, EqualBoxesTileTheAreaWithoutOverlap)
{
    BoxAllocator allocator(256, 256);
    std::vector<bool> taken(16 * 16, false);
    for (int i = 0; i < 16 * 16; ++i) {
        BaseRectangle<int> out;
        ASSERT_TRUE(allocator.Alloc(16, 16, out)) << "box " << i;
        ASSERT_EQ(out.x % 16, 0);
        ASSERT_EQ(out.y % 16, 0);
        ASSERT_GE(out.x, 0);
        ASSERT_GE(out.y, 0);
        ASSERT_LT(out.x, 256);
        ASSERT_LT(out.y, 256);
        const size_t cell = static_cast<size_t>(out.y / 16 * 16 + out.x / 16);
        ASSERT_FALSE(taken[cell]) << "box " << i << " at " << out.x << ", " << out.y;
        taken[cell] = true;
    }
    BaseRectangle<int> out;
    EXPECT_FALSE(allocator.Alloc(1, 1, out));
}

TEST(BoxAllocatorTest, ClearFreesTheWholeArea)
{
    BoxAllocator allocator(128, 128);
    BaseRectangle<int> out;
    ASSERT_TRUE(allocator.Alloc(100, 100, out));
    ASSERT_FALSE(allocator.Alloc(100, 100, out));
    allocator.Clear();
    ASSERT_TRUE(allocator.Alloc(128, 128, out));
    EXPECT_EQ(out, (BaseRectangle<int>(0, 0, 128, 128)));
}

TEST(BoxAllocatorTest, NegativeSizesAreRefusedWithALine)
{
    BoxAllocator allocator(64, 64);
    BaseRectangle<int> out;
    const std::string logged = qx::testsupport::CapturedStderr([&] {
        EXPECT_FALSE(allocator.Alloc(-1, 10, out));
        EXPECT_FALSE(allocator.Alloc(10, -1, out));
    });
    EXPECT_EQ(logged,
              "Alloc: refused, width < 0 || height < 0: -1 x 10\n"
              "Alloc: refused, width < 0 || height < 0: 10 x -1\n");
    ASSERT_TRUE(allocator.Alloc(64, 64, out)) << "the area is untouched";
}

TEST(BoxAllocatorTest, InsertReturnsTheOccupiedLeaf)
{
    BoxAllocator::Node root(0, 0, 32, 32);
    BoxAllocator::Node* leaf = root.Insert(8, 4);
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(leaf->m_Occupied);
    EXPECT_EQ(leaf->m_Child[0], nullptr);
    EXPECT_EQ(leaf->m_Child[1], nullptr);
    EXPECT_EQ(leaf->m_Rectangle, (BaseRectangle<int>(0, 0, 8, 4)));
    ASSERT_NE(root.m_Child[0], nullptr);
    ASSERT_NE(root.m_Child[1], nullptr);
    EXPECT_FALSE(root.m_Occupied);
    EXPECT_EQ(root.Insert(33, 1), nullptr);
}

}  // namespace
