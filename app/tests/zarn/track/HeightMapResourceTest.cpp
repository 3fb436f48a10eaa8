/*
 * Checks the height grid and the loader that reads it from collection files. A test describes
 * pieces with HeightMapFileBuilder, stores the bytes in the in-memory file system, loads a piece
 * by path and name, and queries it by position. Two kinds of failure are kept apart: a missing
 * file or section gives a null resource, while a piece with unusable sizes or squares gives a
 * resource whose queries answer false. The last tests call HeightMapCollection::Load directly and
 * so bypass the loader's cache.
 */
#include "zarn/track/HeightMapResource.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "HeightMapFileBuilder.h"
#include "TrackSceneTest.h"
#include "support/Captured.h"
#include "zarn/track/HeightMapLoader.h"

namespace zarn {
namespace track {
namespace {

using Vectormath::Aos::Vector3;
using testing::HeightMapFileBuilder;

const wchar_t* const kPath = L"/heights.sb";

// The in-memory file system of the track scene tests serves the files.
class HeightMapTest : public TrackSceneTest {
protected:
    void Write(const HeightMapFileBuilder& file, const wchar_t* path = kPath)
    {
        m_Files->AddFile(path, file.BuildString());
    }

    // The grid of one piece, read back through a fresh loader.
    boost::shared_ptr<HeightMapResource> LoadPiece(const HeightMapFileBuilder::Piece& piece)
    {
        // Every call overwrites the same path. The loader has to be new each time, since one that
        // had read the path before would answer with the earlier piece.
        Write(HeightMapFileBuilder().Add(piece));
        HeightMapLoader loader;
        // The name is widened character by character, which is enough for the ASCII names used
        // here. The returned pointer keeps the grid alive after the loader is gone.
        return loader.Load(kPath, qx::String(piece.name.begin(), piece.name.end()));
    }
};

// One 2 x 2 grid; only cell (0, 0) holds corners 1, 2, 3, 4 and cell (1, 1)
// a flat 7.
HeightMapFileBuilder::Piece TwoByTwo()
{
    return {"piece_a", 2, 2, 0.0f, 0.0f, {{0, 0, {1, 2, 3, 4}}, {1, 1, {7, 7, 7, 7}}}};
}

// A cell is 3 units on a side. Its corners run from low x, low z (1) to high z (2), then high x
// and high z (3), then high x, low z (4). Half way along z on the low-x edge is thus (1 + 2) / 2 =
// 1.5, half way along x on the low-z edge (1 + 4) / 2 = 2.5, and the middle is the mean of all
// four, 2.5.
TEST_F(HeightMapTest, CellInterpolatesBetweenItsCorners)
{
    const boost::shared_ptr<HeightMapResource> grid = LoadPiece(TwoByTwo());
    ASSERT_TRUE(grid);
    struct Case {
        const char* name;
        Vector3 position;
        float expected;
    } const cases[] = {
        {"low corner", Vector3(0.0f, 0.0f, 0.0f), 1.0f},
        {"middle", Vector3(1.5f, 0.0f, 1.5f), 2.5f},
        {"half way along z on the low-x edge", Vector3(0.0f, 5.0f, 1.5f), 1.5f},
        {"half way along x on the low-z edge", Vector3(1.5f, 0.0f, 0.0f), 2.5f},
        {"just below zero falls into the first cell", Vector3(-1.5f, 0.0f, 0.0f), -0.5f},
        {"flat cell", Vector3(4.0f, 0.0f, 5.0f), 7.0f},
    };
    // The row at x = -1.5 is extrapolated: -1.5 / 3 is cut towards zero to cell 0, but the
    // fraction stays -0.5, giving 1 - 0.5 * (4 - 1) = -0.5. The y of a position is ignored.
    for (const Case& c : cases) {
        float height = -100.0f;
        EXPECT_TRUE(grid->get(c.position, height)) << c.name;
        EXPECT_NEAR(c.expected, height, 1e-5f) << c.name;
    }
    // On the corner itself the stored value must come back exactly, without the tolerance allowed
    // above.
    float exact = 0.0f;
    ASSERT_TRUE(grid->get(Vector3(0.0f, 0.0f, 0.0f), exact));
    EXPECT_EQ(1.0f, exact);
}

// The low limit is -3, where -3 / 3 gives cell -1; the high limit is 6, which gives cell 2 of a
// grid two cells wide. Position (4, 1) is inside, but no square was stored for cell (1, 0).
TEST_F(HeightMapTest, OutsideTheGridOrInAnEmptyCellAnswersFalse)
{
    const boost::shared_ptr<HeightMapResource> grid = LoadPiece(TwoByTwo());
    ASSERT_TRUE(grid);
    // Converting a NaN or a float beyond the range of int to an int is undefined in C++, so the
    // lookup has to turn these away before it computes a cell index.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    struct Case {
        const char* name;
        Vector3 position;
    } const cases[] = {
        {"x at -3", Vector3(-3.0f, 0.0f, 0.0f)},
        {"z at -3", Vector3(0.0f, 0.0f, -3.0f)},
        {"far x edge", Vector3(6.0f, 0.0f, 0.0f)},
        {"far z edge", Vector3(0.0f, 0.0f, 6.0f)},
        {"cell without data", Vector3(4.0f, 0.0f, 1.0f)},
        {"x not a number", Vector3(nan, 0.0f, 0.0f)},
        {"z not a number", Vector3(0.0f, 0.0f, nan)},
        {"x beyond any int", Vector3(huge, 0.0f, 0.0f)},
        {"z below any int", Vector3(0.0f, 0.0f, -huge)},
    };
    for (const Case& c : cases) {
        float height = 42.0f;
        EXPECT_FALSE(grid->get(c.position, height)) << c.name;
        // A false answer must leave the caller's height as it was.
        EXPECT_EQ(42.0f, height) << c.name;
    }
}

TEST_F(HeightMapTest, GridOffsetsShiftTheLookup)
{
    const boost::shared_ptr<HeightMapResource> grid =
        LoadPiece({"shifted", 1, 1, 3.0f, 6.0f, {{0, 0, {1, 2, 3, 4}}}});
    ASSERT_TRUE(grid);
    float height = 0.0f;
    // Offsets are added to the position: -3 + 3 and -6 + 6 give the low corner. The origin becomes
    // (3, 6), which is cell (1, 2) and outside a grid of one cell.
    ASSERT_TRUE(grid->get(Vector3(-3.0f, 0.0f, -6.0f), height));
    EXPECT_EQ(1.0f, height);
    EXPECT_FALSE(grid->get(Vector3(0.0f, 0.0f, 0.0f), height));
}

TEST_F(HeightMapTest, LaterSquaresAndEntriesOfTheSameNameWin)
{
    // The 9 is lost because a later entry has the same name, and the 5 because a later square
    // names the same cell; 6 is left.
    Write(HeightMapFileBuilder()
              .Add({"piece", 1, 1, 0.0f, 0.0f, {{0, 0, {9, 9, 9, 9}}}})
              .Add({"piece", 1, 1, 0.0f, 0.0f, {{0, 0, {5, 5, 5, 5}}, {0, 0, {6, 6, 6, 6}}}}));
    HeightMapLoader loader;
    const boost::shared_ptr<HeightMapResource> grid = loader.Load(kPath, L"piece");
    ASSERT_TRUE(grid);
    float height = 0.0f;
    ASSERT_TRUE(grid->get(Vector3(1.0f, 0.0f, 1.0f), height));
    EXPECT_EQ(6.0f, height);
}

// Sizes from the file are outside input: they are bounded before the grid is
// allocated, and squares are placed only inside the grid.
TEST_F(HeightMapTest, SizesAndSquaresOutOfBoundsAreLoggedAndLeaveNoData)
{
    // In the "huge product" row each side fits an int, but 70000 * 70000 = 4,900,000,000 does not.
    // Cut to 32 bits it would be 605,032,704, a positive number that a check for negative sizes
    // alone would let through.
    struct Case {
        const char* name;
        HeightMapFileBuilder::Piece piece;
    } const cases[] = {
        {"negative width", {"p", -1, 2, 0.0f, 0.0f, {{0, 0, {1, 1, 1, 1}}}}},
        {"negative height", {"p", 2, -5, 0.0f, 0.0f, {{0, 0, {1, 1, 1, 1}}}}},
        {"huge width", {"p", 2000000000, 2, 0.0f, 0.0f, {{0, 0, {1, 1, 1, 1}}}}},
        {"huge product", {"p", 70000, 70000, 0.0f, 0.0f, {{0, 0, {1, 1, 1, 1}}}}},
        {"square beyond width", {"p", 1, 1, 0.0f, 0.0f, {{1, 0, {1, 1, 1, 1}}}}},
        {"square beyond height", {"p", 1, 1, 0.0f, 0.0f, {{0, 1, {1, 1, 1, 1}}}}},
        {"negative square", {"p", 1, 1, 0.0f, 0.0f, {{-1, 0, {1, 1, 1, 1}}}}},
    };
    for (const Case& c : cases) {
        boost::shared_ptr<HeightMapResource> grid;
        const std::string log = qx::testsupport::CapturedStderr([&] { grid = LoadPiece(c.piece); });
        // Bad sizes do not fail the load: the resource exists and has no data, and the log names
        // it.
        ASSERT_TRUE(grid) << c.name;
        EXPECT_NE(std::string::npos, log.find("HeightMapResource")) << c.name << ": " << log;
        float height = 42.0f;
        // The last point falls into cell (1, 0), the place the square beyond the width asks for.
        for (const Vector3& p : {Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 1.0f), Vector3(4.0f, 0.0f, 1.0f)})
            EXPECT_FALSE(grid->get(p, height)) << c.name;
        EXPECT_EQ(42.0f, height) << c.name;
    }
}

TEST_F(HeightMapTest, EmptyGridsAnswerFalseEverywhere)
{
    struct Case {
        const char* name;
        HeightMapFileBuilder::Piece piece;
    } const cases[] = {
        {"width 0", {"p", 0, 2, 0.0f, 0.0f, {}}},
        {"height 0", {"p", 2, 0, 0.0f, 0.0f, {}}},
        {"no grid object", {"p", 0, 0, 0.0f, 0.0f, {}, false}},
    };
    for (const Case& c : cases) {
        const boost::shared_ptr<HeightMapResource> grid = LoadPiece(c.piece);
        // A named entry without a grid object still loads as a resource, unlike a name that the
        // file does not have.
        ASSERT_TRUE(grid) << c.name;
        float height = 0.0f;
        // The strip just below zero belongs to the first cell of a side
        // that has one; of a side of no cells it is as outside as the rest.
        for (const Vector3& p : {Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, -1.5f), Vector3(-1.5f, 0.0f, 1.0f),
                                 Vector3(-1.5f, 0.0f, -1.5f)})
            EXPECT_FALSE(grid->get(p, height)) << c.name << " at " << p.getX() << ", " << p.getZ();
    }
}

TEST_F(HeightMapTest, LoaderAnswersNullForMissingFilesSectionsAndNonDatabases)
{
    Write(HeightMapFileBuilder().Add(TwoByTwo()));
    m_Files->AddFile(L"/junk.sb", "not a database at all");
    HeightMapLoader loader;
    // The good pair comes first, so that the nulls below are known to come from the changed path
    // or section and not from the file.
    EXPECT_TRUE(loader.Load(kPath, L"piece_a"));
    EXPECT_FALSE(loader.Load(kPath, L"piece_b"));
    EXPECT_FALSE(loader.Load(kPath, L""));
    EXPECT_FALSE(loader.Load(L"/missing.sb", L"piece_a"));
    EXPECT_FALSE(loader.Load(L"", L"piece_a"));
    // A file that exists but cannot be parsed is logged, with the same null result.
    const std::string log = qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(loader.Load(L"/junk.sb", L"piece_a")); });
    EXPECT_NE(std::string::npos, log.find("not a readable database")) << log;
    // Cached as unreadable: asked again, the file is not read (or logged) again.
    EXPECT_EQ("", qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(loader.Load(L"/junk.sb", L"piece_a")); }));
}

TEST_F(HeightMapTest, LoaderReadsEachCollectionOnce)
{
    Write(HeightMapFileBuilder().Add(TwoByTwo()).Add({"piece_b", 1, 1, 0.0f, 0.0f, {{0, 0, {3, 3, 3, 3}}}}));
    HeightMapLoader loader;
    const boost::shared_ptr<HeightMapResource> a = loader.Load(kPath, L"piece_a");
    // Gone from the file system, the collection still answers from the cache.
    m_Files->RemoveFile(kPath);
    // This piece is asked for the first time after the file is gone, so the first request must
    // have kept the whole collection and not just piece_a.
    const boost::shared_ptr<HeightMapResource> b = loader.Load(kPath, L"piece_b");
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    // Compares pointers: a repeated request hands out the same grid object, not a new copy.
    EXPECT_EQ(a, loader.Load(kPath, L"piece_a"));
    float height = 0.0f;
    ASSERT_TRUE(b->get(Vector3(1.0f, 0.0f, 1.0f), height));
    EXPECT_EQ(3.0f, height);
}

TEST_F(HeightMapTest, ADatabaseWithoutTheCollectionKeysIsAnEmptyCollection)
{
    support::SbObjectBuilder db;
    // The file is a well-formed database with other content, which gives an empty collection where
    // an unreadable file gives null.
    db.Int(support::SbObjectBuilder::kRoot, "Unrelated", 1);
    m_Files->AddFile(kPath, db.BuildString());
    const boost::shared_ptr<HeightMapCollection> collection = HeightMapCollection::Load(kPath);
    ASSERT_TRUE(collection);
    EXPECT_TRUE(collection->resources.empty());
}

// Every cut of a good file either fails to load, logged, or loads without
// reading outside what is there; nothing crashes.
TEST_F(HeightMapTest, TruncatedFilesAreRejectedOrReadSafely)
{
    const std::string whole =
        HeightMapFileBuilder().Add(TwoByTwo()).Add({"piece_b", 1, 1, 0.0f, 0.0f, {{0, 0, {3, 3, 3, 3}}}}).BuildString();
    // Starts with the empty file and stops one byte short of the whole one, so every length tried
    // is a real cut.
    for (size_t length = 0; length < whole.size(); ++length) {
        m_Files->AddFile(kPath, whole.substr(0, length));
        boost::shared_ptr<HeightMapCollection> collection;
        // Loaded without a HeightMapLoader, whose cache would answer for the path after the first
        // cut.
        const std::string log = qx::testsupport::CapturedStderr([&] { collection = HeightMapCollection::Load(kPath); });
        if (!collection) {
            EXPECT_NE(std::string::npos, log.find("not a readable database")) << length;
            continue;
        }
        // The answers are not compared, as a cut may have lost any of the values; the queries are
        // run to exercise the reads on whatever was loaded.
        for (const auto& entry : collection->resources) {
            float height = 0.0f;
            if (entry.second)
                entry.second->get(Vector3(1.0f, 0.0f, 1.0f), height);
        }
    }
}

}  // namespace
}  // namespace track
}  // namespace zarn
