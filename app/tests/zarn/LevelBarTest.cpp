/*
 * Gives a fresh level bar one new level per case, then checks the level it holds and whether
 * standard error tells of a refusal.
 */
#include "zarn/LevelBar.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "support/Captured.h"

namespace {

TEST(LevelBarTest, LevelsOutsideTheTrackAreClampedAndNaNIsRefused)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float set;
        float level;
        bool refused;
    };
    // Each case starts from a level of 0.25.
    const Case cases[] = {
        {0.75f, 0.75f, false},
        {-0.5f, 0.0f, false},
        {1.5f, 1.0f, false},
        {inf, 1.0f, false},
        {-inf, 0.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), 0.25f, true},
    };
    for (const Case& c : cases) {
        zarn::LevelBar bar(L"Bar", 10, 20);
        // Starting at 0.25 tells a refusal from a clamp: NaN must leave 0.25, while -0.5 must give
        // 0.
        bar.SetLevel(0.25f);
        const std::string log = qx::testsupport::CapturedStderr([&] { bar.SetLevel(c.set); });
        EXPECT_EQ(bar.GetLevel(), c.level) << c.set;
        // Clamped values, infinities included, must not be logged as refused.
        EXPECT_EQ(log.find("SetLevel: refused") != std::string::npos, c.refused) << c.set << ": " << log;
    }
}

}  // namespace
