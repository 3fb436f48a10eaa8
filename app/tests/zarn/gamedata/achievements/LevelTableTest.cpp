/*
 * Checks the table that holds the reward and requirement of each level and turns a value into the
 * highest level whose requirement it meets. Levels count from 1, and 0 means that none is reached.
 */
#include "zarn/gamedata/achievements/LevelTable.h"

#include <gtest/gtest.h>

#include "zarn/gamedata/Achievements.h"
#include "zarn/gamedata/achievements/ActionAchievement.h"
#include "zarn/gamedata/achievements/EventTypeRatingAchievement.h"
#include "zarn/gamedata/achievements/FloatingPointAchievement.h"
#include "zarn/gamedata/achievements/StarAchievement.h"

namespace {

using zarn::gamedata::achievements::LevelTable;

// One value and the level it must give in the table of near-miss requirements.
struct ThresholdCase {
    const char* name;
    int value;
    int level;
};

// The near-miss levels: 10, 25, 50, 100, 200.
const ThresholdCase kNearMissCases[] = {
    {"BelowFirst", 9, 0},      {"OnFirst", 10, 1},  {"JumpsTwo", 30, 2},  {"OnLast", 200, 5},
    {"BeyondLastStaysTop", 5000, 5}, {"Negative", -1, 0},
};

TEST(LevelTableTest, ThresholdLevelIsTheLargestLevelReached) {
    LevelTable<int, 5> table;
    table.SetRequirements({10, 25, 50, 100, 200});
    // A value may pass several levels at once: 30 meets 10 and 25 but not 50, which gives level 2.
    for (const ThresholdCase& c : kNearMissCases) {
        EXPECT_EQ(c.level, table.GetThresholdLevel(c.value)) << c.name;
    }
}

TEST(LevelTableTest, FloatingValuesCompareWithoutRounding) {
    LevelTable<double, 5> table;
    table.SetRequirements({25000.0, 50000.0, 100000.0, 250000.0, 500000.0});
    // Rounded to a whole number this would be 25000 and reach level 1 too early.
    EXPECT_EQ(0, table.GetThresholdLevel(24999.999));
    EXPECT_EQ(1, table.GetThresholdLevel(25000.0));
}

TEST(LevelTableTest, LevelsOutsideTheTableAnswerZero) {
    LevelTable<int, 3> table;
    table.SetRewards({5000, 10000, 50000, 99});  // the extra entry is dropped
    table.SetRequirements({1, 2});                 // a missing one stays 0
    EXPECT_EQ(0, table.GetReward(0));
    EXPECT_EQ(5000, table.GetReward(1));
    EXPECT_EQ(50000, table.GetReward(3));
    // Levels 0 and 4 lie just outside a table of three, and both must answer 0 instead of reading
    // past its ends.
    EXPECT_EQ(0, table.GetReward(4));
    EXPECT_EQ(0, table.GetRequirement(3));
    EXPECT_EQ(0, table.GetRequirement(-7));
}

}  // namespace
