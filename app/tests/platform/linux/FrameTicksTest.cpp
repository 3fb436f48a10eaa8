#include "platform/linux/FrameTicks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/Captured.h"
#include "support/EnvironmentSwitch.h"

namespace zarntest {
namespace {

using zarn::FrameTicks;

TEST(FrameTicksTest, OnlyAOneInTheEnvironmentAsksForTheTicks)
{
    qx::testsupport::ExpectOnlyAOneTurnsOn("ZARN_FRAME_TICKS", &FrameTicks::IsWanted);
}

// Turn by turn, as a window's loop calls it: a count that stands still
// (a turn that showed no frame) or stays within one interval logs nothing;
// a slow turn past several multiples logs one line with the count reached.
TEST(FrameTicksTest, OneLineEachTimeTheCountPassesAMultipleOfTheInterval)
{
    static_assert(FrameTicks::kInterval == 5, "the table below counts in fives");
    FrameTicks ticks;
    const struct {
        uint64_t shown;
        const char* line;  // empty: none
    } turns[] = {
        {0, ""}, {1, ""}, {4, ""}, {4, ""}, {5, "frame ticks: 5 frames shown\n"}, {5, ""}, {6, ""}, {9, ""},
        {11, "frame ticks: 11 frames shown\n"}, {14, ""}, {27, "frame ticks: 27 frames shown\n"}, {29, ""},
        {30, "frame ticks: 30 frames shown\n"},
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.shown);
        const std::string log = qx::testsupport::CapturedStderr([&] { ticks.Update(turn.shown); });
        EXPECT_EQ(turn.line, log);
    }
}

}  // namespace
}  // namespace zarntest
