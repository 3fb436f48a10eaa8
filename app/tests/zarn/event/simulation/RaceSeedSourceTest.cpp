#include "zarn/event/simulation/RaceSeedSource.h"

#include <gtest/gtest.h>

namespace zarn {
namespace event {
namespace {

class ScriptedSeeds : public IRaceSeedSource {
public:
    uint32_t NextSeed() override { return next++; }
    uint32_t next = 7;
};

TEST(RaceSeedSourceTest, AnInstalledSourceGivesTheSeedsUntilTheClockIsRestored)
{
    ScriptedSeeds seeds;
    SetRaceSeedSource(&seeds);
    EXPECT_EQ(7u, NextRaceSeed());
    EXPECT_EQ(8u, NextRaceSeed());
    SetRaceSeedSource(nullptr);
    // The clock again: the scripted source is asked no more.
    NextRaceSeed();
    EXPECT_EQ(9u, seeds.next);
}

TEST(RaceSeedSourceTest, RepeatableSeedsFollowFromTheMasterAlone)
{
    RepeatableRaceSeedSource first(42);
    RepeatableRaceSeedSource again(42);
    RepeatableRaceSeedSource other(43);
    uint32_t previous = 0;
    int sameAsOther = 0;
    for (int i = 0; i < 64; ++i) {
        const uint32_t seed = first.NextSeed();
        EXPECT_EQ(seed, again.NextSeed()) << "draw " << i;
        if (i > 0) {
            EXPECT_NE(previous, seed) << "draw " << i;
        }
        sameAsOther += seed == other.NextSeed() ? 1 : 0;
        previous = seed;
    }
    EXPECT_EQ(0, sameAsOther);
}

TEST(RaceSeedSourceTest, TheDefaultSourceGivesDifferentSeedsWithinOneMillisecond)
{
    // The engine's clock, without a host, reads the same millisecond for
    // both draws almost always: the count keeps them apart.
    const uint32_t a = NextRaceSeed();
    const uint32_t b = NextRaceSeed();
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace event
}  // namespace zarn
