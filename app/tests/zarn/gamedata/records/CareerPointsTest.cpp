/*
 * Checks how career points are read from the save root, with one field for each career, and how
 * they are clamped to a signed 32-bit number for comparison.
 */
#include "zarn/gamedata/records/CareerPoints.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

namespace zarn {
namespace gamedata {
namespace {

TEST(CareerPointsTest, EachCareerReadsItsOwnFieldAndAbsentPointsAreNone)
{
    qx::serialization::Database save;
    const qx::serialization::Object root = save.GetRoot();
    EXPECT_EQ(ReadCareerPoints(root, CareerType::Cop), 0u);
    EXPECT_EQ(ReadCareerPoints(root, CareerType::Racer), 0u);
    // 3000000000 does not fit a signed 32-bit int, so this also shows that the points are read as
    // unsigned.
    ASSERT_TRUE(root.Set<unsigned int>(L"CopCareerPoints", 3000000000u));
    ASSERT_TRUE(root.Set<unsigned int>(L"RacerCareerPoints", 1234u));
    EXPECT_EQ(ReadCareerPoints(root, CareerType::Cop), 3000000000u);
    EXPECT_EQ(ReadCareerPoints(root, CareerType::Racer), 1234u);
    // Anything but 2 is the cop career.
    EXPECT_EQ(ReadCareerPoints(root, CareerType::Both), 3000000000u);
    // A default-constructed object stands for no save at all, and it too must read as 0 points.
    EXPECT_EQ(ReadCareerPoints(qx::serialization::Object(), CareerType::Racer), 0u);
}

TEST(CareerPointsTest, PointsPastTheSignedRangeAreHeldToItsTop)
{
    const struct {
        uint32_t points;
        int32_t compared;
    } cases[] = {{0u, 0},
                 {1u, 1},
                 {2147483647u, 2147483647},
                 {2147483648u, 2147483647},
                 {4294967295u, std::numeric_limits<int32_t>::max()}};
    // 2147483648 is the first number past the signed range. A plain cast would typically make it
    // negative, and a very high score would then compare as less than none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(ClampCareerPoints(c.points), c.compared);
    }
}

}  // namespace
}  // namespace gamedata
}  // namespace zarn
