#include "microedition/JRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/FakeEngineClock.h"

namespace {

std::vector<float> Draws(midp::JRandom& random, int count)
{
    std::vector<float> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(random.NextFloat());
    return draws;
}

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

// The default seed is the engine clock's time combined with the engine seed;
// the clocks here are far from any wall-clock reading, so a generator that
// read the wall clock would not match the explicitly seeded one.
TEST(JRandomTest, DefaultSeedIsTheEngineClockAndSeed)
{
    struct Case {
        int64_t time;
        int64_t seed;
    };
    const Case cases[] = {{0, qx::EngineClock::kDefaultSeed}, {1234, qx::EngineClock::kDefaultSeed}, {1234, 99},
                          {50, 0x5EEDF00Dll}};
    for (const Case& c : cases) {
        qx::testsupport::FakeEngineClock clock(c.time, c.seed);
        midp::JRandom a;
        midp::JRandom b;
        midp::JRandom expected(c.time ^ c.seed);
        const std::vector<float> drawn = Draws(a, 100);
        EXPECT_EQ(drawn, Draws(b, 100)) << "same millisecond, same engine seed: time " << c.time << ", seed " << c.seed;
        EXPECT_EQ(drawn, Draws(expected, 100)) << "time " << c.time << ", seed " << c.seed;
    }
}

}  // namespace
