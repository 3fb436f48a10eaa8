#include "microedition/JRandom.h"

#include <gtest/gtest.h>

namespace {

TEST(JRandomTest, SeedZeroGivesTheKnownDrand48Sequence)
{
    // The drand48 family's scrambled seed 0, top 24 bits of each step.
    midp::JRandom random(0);
    EXPECT_FLOAT_EQ(0.73096776f, random.NextFloat());
    EXPECT_FLOAT_EQ(0.83144099f, random.NextFloat());
    EXPECT_FLOAT_EQ(0.24053639f, random.NextFloat());
}

TEST(JRandomTest, SameMillisecondGivesSameSequenceInUnitRange)
{
    midp::JRandom a(1734230000123);
    midp::JRandom b(1734230000123);
    midp::JRandom c(1734230000124);
    bool anyDifferent = false;
    for (int i = 0; i < 1000; ++i) {
        const float x = a.NextFloat();
        EXPECT_EQ(x, b.NextFloat());
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
        anyDifferent = anyDifferent || x != c.NextFloat();
    }
    EXPECT_TRUE(anyDifferent);
}

}  // namespace
