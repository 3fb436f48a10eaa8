// An input held to a CPU-time limit ends the target when it spends more,
// and not once the entry function has finished with it.

#include "fuzz/support/FuzzTarget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace qx {
namespace fuzz {
namespace {

// Works until the process has spent seconds of CPU time more than now.
void Spin(double seconds)
{
    const std::clock_t start = std::clock();
    volatile unsigned sink = 0;
    while (static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC < seconds)
        sink = sink + 1;
}

TEST(InputCpuLimitDeathTest, AnInputPastItsLimitAbortsWithALine)
{
    EXPECT_DEATH(
        {
            SetInputCpuLimit(1);
            InputStarted();
            Spin(3.0);
            InputEnded();
        },
        "an input took more CPU time than its limit");
}

TEST(InputCpuLimitTest, TheLimitEndsWithItsInputAndNoneIsTheDefault)
{
    EXPECT_EXIT(
        {
            SetInputCpuLimit(1);
            InputStarted();
            Spin(0.2);
            InputEnded();
            Spin(1.5);  // after the input: the limit no longer counts
            SetInputCpuLimit(0);
            InputStarted();
            Spin(1.5);  // no limit set
            InputEnded();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace fuzz
}  // namespace qx
