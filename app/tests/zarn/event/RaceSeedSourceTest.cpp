#include "zarn/event/RaceSeedSource.h"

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

}  // namespace
}  // namespace event
}  // namespace zarn
