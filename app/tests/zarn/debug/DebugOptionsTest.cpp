#include "zarn/debug/DebugOptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace zarn {
namespace debug {
namespace {

// The in-race slow motion stands apart from the global one: each scales
// only the steps it is applied to.
class DebugOptionsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        DebugOptions::SetGlobalSlowMotionScale(DebugOptions::kNormalSpeed);
        DebugOptions::SetInEventSlowMotionScale(DebugOptions::kNormalSpeed);
    }
};

TEST_F(DebugOptionsTest, TheInRaceScaleTruncatesAndLeavesTheGlobalOneAlone)
{
    struct Case {
        const char* name;
        float scale;
        int32_t step;
        int32_t expected;
    };
    const Case cases[] = {
        {"normal speed", 1.0f, 33, 33},
        {"half speed truncates", 0.5f, 33, 16},
        {"fast forward", 2.0f, 40, 80},
        {"fast forward of a huge step stays positive", 4.0f, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(DebugOptions::SetInEventSlowMotionScale(c.scale)) << c.name;
        EXPECT_EQ(DebugOptions::ApplyInEventSlowMotionScale(c.step), c.expected) << c.name;
        EXPECT_EQ(DebugOptions::ApplyGlobalSlowMotionScale(c.step), c.step) << c.name;
    }
}

TEST_F(DebugOptionsTest, BadInRaceScalesAreRefusedAndTheLastOneKept)
{
    ASSERT_TRUE(DebugOptions::SetInEventSlowMotionScale(0.5f));
    const float bad[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float scale : bad) {
        EXPECT_FALSE(DebugOptions::SetInEventSlowMotionScale(scale)) << scale;
        EXPECT_EQ(DebugOptions::GetInEventSlowMotionScale(), 0.5f) << scale;
    }
}

}  // namespace
}  // namespace debug
}  // namespace zarn
