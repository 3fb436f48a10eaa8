/*
 * Checks the two lookups of SparseGrid, FindContaining and FindNearest, against plain passes over
 * the entries written here. Three of the tests fill a grid through Add, put the same probe points
 * to the grid and to ScanContaining and ScanNearest, and expect the same item from both; the other
 * one states its answers as numbers. The probes gather at borders, overlaps and values that are
 * not finite, where a lookup by cells could part from a pass in order. The passes read x and z and
 * ignore y, so heights in the test data have no effect on the expected answers.
 */
#include "general/partitioning/SparseGrid.h"

#include <gtest/gtest.h>

#include "support/Captured.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using general::partitioning::SparseGrid;
using Vectormath::Aos::Vector3;

// The items used in these tests are 0 or more, which leaves -1 free to mean "no entry" in the two
// passes and in ItemOf.
typedef SparseGrid<int> Grid;

// The answers every lookup must give: the first entry in order whose
// rectangle holds the point, and the first of the nearest (squared
// distance in the X-Z plane, 0 inside).
int ScanContaining(const std::vector<Grid::Entry>& entries, const Vector3& p)
{
    // Borders count as inside on all four sides. A NaN in the point or in a tested corner makes
    // its comparison false, so such an entry holds nothing; neither does an inverted one, as no x
    // can be at least 10 and at most -10.
    for (const Grid::Entry& e : entries)
        if (e.minimum.getX() <= p.getX() && p.getX() <= e.maximum.getX() && e.minimum.getZ() <= p.getZ() &&
            p.getZ() <= e.maximum.getZ())
            return e.item;
    return -1;
}

int ScanNearest(const std::vector<Grid::Entry>& entries, const Vector3& p)
{
    int best = -1;
    // With the strict comparison below, a distance has to be under FLT_MAX to be taken at all. A
    // point at infinity, or one so far off that the square overflows, therefore leaves the answer
    // at -1 even when entries exist.
    float bestDistance = FLT_MAX;
    for (const Grid::Entry& e : entries) {
        // Differences that are not numbers stay so and never win.
        float dx = e.minimum.getX() - p.getX();
        // The larger of the two signed gaps is the distance along this axis, negative when the
        // point lies between the borders. For a rectangle from 0 to 10 and a point at 13 the gaps
        // are -13 and 3, so dx is 3; at 4 they are -4 and -6, so dx is -4 and counts as 0 below.
        if (p.getX() - e.maximum.getX() > dx)
            dx = p.getX() - e.maximum.getX();
        float dz = e.minimum.getZ() - p.getZ();
        if (p.getZ() - e.maximum.getZ() > dz)
            dz = p.getZ() - e.maximum.getZ();
        const float distance = (dx < 0.0f ? 0.0f : dx) * (dx < 0.0f ? 0.0f : dx) +
                               (dz < 0.0f ? 0.0f : dz) * (dz < 0.0f ? 0.0f : dz);
        // Strictly less, so of two entries equally near the earlier one stays.
        if (distance < bestDistance) {
            best = e.item;
            bestDistance = distance;
            // Nothing can be nearer than 0, and a later 0 would lose the tie anyway, so stopping
            // here does not change the answer.
            if (distance == 0.0f)
                break;
        }
    }
    return best;
}

// Brings the grid's pointer answer into the form the passes use, with null becoming -1, so that
// one EXPECT_EQ covers both a hit and a miss.
int ItemOf(const Grid::Entry* entry)
{
    return entry ? entry->item : -1;
}

// A long track's pieces: rectangles along an oval of two long straights,
// overlapping where they meet, with a crossing laid over the first
// straight later in the order.
Grid LongTrack(std::vector<Vector3>& probes)
{
    Grid grid;
    int item = 0;
    for (int side = 0; side < 2; ++side) {
        const float z = side == 0 ? 100.0f : -100.0f;
        for (int k = 0; k < 90; ++k) {
            // Pieces are 50 apart but 51 long: the first runs from -2250.5 to -2199.5 and the
            // second starts at -2200.5, so neighbours share a strip 1 wide where the earlier must
            // win.
            const float x = -2250.0f + 50.0f * k;
            grid.Add(Vector3(x - 0.5f, 3.0f, z - 12.0f), Vector3(x + 50.5f, 9.0f, z + 12.0f), item++);
        }
    }
    // This is item 180, after the 2 * 90 pieces. At (0, 100) it overlaps piece 45, which comes
    // earlier and wins; at (0, 0), between the straights, it is the one entry that holds the
    // point.
    grid.Add(Vector3(-20.0f, 0.0f, -150.0f), Vector3(20.0f, 0.0f, 150.0f), item++);
    // Points on every border and corner, inside, just outside, far away.
    std::mt19937 random(7u);
    std::uniform_real_distribution<float> x(-2400.0f, 2400.0f);
    std::uniform_real_distribution<float> z(-160.0f, 160.0f);
    for (int i = 0; i < 4000; ++i)
        probes.push_back(Vector3(x(random), 0.0f, z(random)));
    for (const Grid::Entry& e : grid.GetEntries()) {
        // Nine probes an entry: both borders and the next float beyond one of them, on each axis.
        // That last step is the smallest by which a point can be outside, so rounding while
        // choosing a cell would show here.
        for (float px : {e.minimum.getX(), e.maximum.getX(), std::nextafter(e.maximum.getX(), FLT_MAX)})
            for (float pz : {e.minimum.getZ(), e.maximum.getZ(), std::nextafter(e.minimum.getZ(), -FLT_MAX)})
                probes.push_back(Vector3(px, 0.0f, pz));
    }
    probes.push_back(Vector3(1e6f, 0.0f, 0.0f));
    probes.push_back(Vector3(0.0f, 0.0f, 0.0f));
    probes.push_back(Vector3(1e-30f, 0.0f, -1e-30f));
    return grid;
}

TEST(SparseGrid, LookupsOnALongTrackAnswerAsAPassOverEveryEntry)
{
    std::vector<Vector3> probes;
    const Grid grid = LongTrack(probes);
    for (const Vector3& p : probes) {
        SCOPED_TRACE(testing::Message() << "at " << p.getX() << ", " << p.getZ());
        EXPECT_EQ(ItemOf(grid.FindContaining(p)), ScanContaining(grid.GetEntries(), p));
        EXPECT_EQ(ItemOf(grid.FindNearest(p)), ScanNearest(grid.GetEntries(), p));
    }
}

// The earlier of two entries that both hold a point wins, whichever cells
// they fill; an entry added after a lookup is found by the next.
TEST(SparseGrid, TheEarlierEntryWinsAndALaterAddIsSeen)
{
    Grid grid;
    grid.Add(Vector3(0.0f, 0.0f, 0.0f), Vector3(1000.0f, 0.0f, 10.0f), 1);
    grid.Add(Vector3(400.0f, 0.0f, 0.0f), Vector3(410.0f, 0.0f, 10.0f), 2);
    const Vector3 inBoth(405.0f, 0.0f, 5.0f);
    EXPECT_EQ(ItemOf(grid.FindContaining(inBoth)), 1);
    EXPECT_EQ(ItemOf(grid.FindNearest(inBoth)), 1);
    // Outside both entries: entry 1 ends 1000 away and entry 2 ends 1590 away, so entry 1 is the
    // nearest by distance and not just by order.
    const Vector3 beyond(2000.0f, 0.0f, 5.0f);
    EXPECT_EQ(ItemOf(grid.FindContaining(beyond)), -1);
    EXPECT_EQ(ItemOf(grid.FindNearest(beyond)), 1);
    // Lookups have already run on this grid. Anything kept from them and not brought up to date
    // would go on answering -1 and 1 for this point.
    grid.Add(Vector3(1990.0f, 0.0f, 0.0f), Vector3(2010.0f, 0.0f, 10.0f), 3);
    EXPECT_EQ(ItemOf(grid.FindContaining(beyond)), 3);
    EXPECT_EQ(ItemOf(grid.FindNearest(beyond)), 3);
}

// Points and rectangles a grid cannot hold are answered all the same.
TEST(SparseGrid, PointsAndRectanglesOutsideTheGridAreAnsweredByThePass)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        Vector3 minimum;
        Vector3 maximum;
    } rectangles[] = {
        {"an unbounded rectangle", Vector3(-inf, 0.0f, -5.0f), Vector3(10.0f, 0.0f, 5.0f)},
        {"a rectangle with a NaN", Vector3(nan, 0.0f, -5.0f), Vector3(10.0f, 0.0f, 5.0f)},
        {"an inverted rectangle", Vector3(10.0f, 0.0f, 5.0f), Vector3(-10.0f, 0.0f, -5.0f)},
        {"a point of a rectangle", Vector3(3.0f, 0.0f, 3.0f), Vector3(3.0f, 0.0f, 3.0f)},
    };
    const Vector3 points[] = {Vector3(0.0f, 0.0f, 0.0f), Vector3(3.0f, 0.0f, 3.0f), Vector3(nan, 0.0f, 1.0f),
                              Vector3(inf, 0.0f, 0.0f), Vector3(50.0f, 0.0f, 50.0f)};
    for (const auto& r : rectangles) {
        SCOPED_TRACE(r.name);
        Grid grid;
        // An ordinary entry beside the odd one, so that a wrong answer for the odd rectangle can
        // change which item comes back.
        grid.Add(Vector3(20.0f, 0.0f, 20.0f), Vector3(60.0f, 0.0f, 60.0f), 0);
        // An inverted rectangle holds no point yet can still be nearest. From the origin, the one
        // from (10, 5) to (-10, -5) has gaps of 10 and 5, so 125, against 20 * 20 + 20 * 20 = 800
        // for item 0: FindContaining gives -1 and FindNearest gives 1.
        grid.Add(r.minimum, r.maximum, 1);
        for (const Vector3& p : points) {
            SCOPED_TRACE(testing::Message() << "at " << p.getX() << ", " << p.getZ());
            EXPECT_EQ(ItemOf(grid.FindContaining(p)), ScanContaining(grid.GetEntries(), p));
            EXPECT_EQ(ItemOf(grid.FindNearest(p)), ScanNearest(grid.GetEntries(), p));
        }
    }
    const Grid empty;
    EXPECT_EQ(empty.FindContaining(Vector3(0.0f)), nullptr);
    EXPECT_EQ(empty.FindNearest(Vector3(0.0f)), nullptr);
}

// Rectangles the grid cannot hold, among ones it can: each set is refused
// by the grid with a line (inverted ones left out of the cells, the others
// leaving every lookup to the pass), and every lookup still answers as the
// pass over every entry does.
TEST(SparseGrid, RectanglesTheGridCannotHoldAreRefusedWithALine)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Box {
        Vector3 minimum, maximum;
    };
    // One box 1000 wide on each axis and 99 rectangles without area, at x from 0 to 980 in steps
    // of 10, all at z 5.
    std::vector<Box> crowd;
    crowd.push_back({Vector3(0.0f, 0.0f, 0.0f), Vector3(1000.0f, 0.0f, 1000.0f)});
    for (int i = 0; i < 99; ++i)
        crowd.push_back({Vector3(10.0f * i, 0.0f, 5.0f), Vector3(10.0f * i, 0.0f, 5.0f)});
    const struct {
        const char* name;
        std::vector<Box> boxes;
        // Text that has to appear in the captured output; null demands that nothing is written at
        // all.
        const char* line;
        // What IsGridUsable must say once the boxes are in. An inverted box beside good ones keeps
        // it true, while the same kind of box alone makes it false, as no other entry is there to
        // fill cells. The widest finite box must stay usable although its width, twice FLT_MAX,
        // overflows a float.
        bool gridUsable;
    } cases[] = {
        {"inverted across x, beyond the others",
         {{Vector3(0.0f, 0.0f, 0.0f), Vector3(100.0f, 0.0f, 10.0f)},
          {Vector3(90.0f, 0.0f, 0.0f), Vector3(10.0f, 0.0f, 10.0f)}},
         "is inverted",
         true},
        {"inverted across z",
         {{Vector3(0.0f, 0.0f, 0.0f), Vector3(10.0f, 0.0f, 100.0f)},
          {Vector3(0.0f, 0.0f, 95.0f), Vector3(10.0f, 0.0f, -50.0f)}},
         "is inverted",
         true},
        {"inverted on both axes, alone",
         {{Vector3(500.0f, 0.0f, 500.0f), Vector3(-500.0f, 0.0f, -500.0f)}},
         "is inverted",
         false},
        {"inverted by a hair among many",
         {{Vector3(0.0f, 0.0f, 0.0f), Vector3(40.0f, 0.0f, 40.0f)},
          {Vector3(20.0f, 0.0f, 20.0f), Vector3(std::nextafter(20.0f, 0.0f), 0.0f, 30.0f)},
          {Vector3(40.0f, 0.0f, 0.0f), Vector3(80.0f, 0.0f, 40.0f)}},
         "is inverted",
         true},
        {"an infinite corner",
         {{Vector3(0.0f, 0.0f, 0.0f), Vector3(10.0f, 0.0f, 10.0f)},
          {Vector3(0.0f, 0.0f, -inf), Vector3(10.0f, 0.0f, 10.0f)}},
         "not finite",
         false},
        {"a NaN corner",
         {{Vector3(0.0f, 0.0f, 0.0f), Vector3(10.0f, 0.0f, 10.0f)},
          {Vector3(nan, 0.0f, 0.0f), Vector3(10.0f, 0.0f, 10.0f)}},
         "not finite",
         false},
        {"the widest finite box",
         {{Vector3(-FLT_MAX, 0.0f, -FLT_MAX), Vector3(FLT_MAX, 0.0f, FLT_MAX)},
          {Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 1.0f)}},
         nullptr,
         true},
        {"one box over a crowd of points: too many cells", crowd, "cell listings", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid;
        // Points shared by the cases. The squares for 1e30 overflow to infinity, so that probe has
        // a nearest entry just where a box holds it, and the NaN probe never has one.
        std::vector<Vector3> probes = {Vector3(0.0f), Vector3(5.0f, 0.0f, 5.0f), Vector3(50.0f, 0.0f, 5.0f),
                                       Vector3(20.0f, 0.0f, 25.0f), Vector3(-1e30f, 0.0f, 1e30f),
                                       Vector3(nan, 0.0f, 0.0f)};
        // The adding and the IsGridUsable call both run inside the capture, so a line counts
        // whichever of them writes it. The lookups further down run outside it.
        const std::string log = qx::testsupport::CapturedStderr([&] {
            int item = 0;
            for (const Box& b : c.boxes) {
                grid.Add(b.minimum, b.maximum, item++);
                // The corners of each box become probes as they stand, including the infinite and
                // NaN ones.
                for (float px : {b.minimum.getX(), b.maximum.getX()})
                    for (float pz : {b.minimum.getZ(), b.maximum.getZ()})
                        probes.push_back(Vector3(px, 0.0f, pz));
            }
            EXPECT_EQ(grid.IsGridUsable(), c.gridUsable);
        });
        if (c.line)
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
        for (const Vector3& p : probes) {
            SCOPED_TRACE(testing::Message() << "at " << p.getX() << ", " << p.getZ());
            EXPECT_EQ(ItemOf(grid.FindContaining(p)), ScanContaining(grid.GetEntries(), p));
            EXPECT_EQ(ItemOf(grid.FindNearest(p)), ScanNearest(grid.GetEntries(), p));
        }
    }
}

}  // namespace
