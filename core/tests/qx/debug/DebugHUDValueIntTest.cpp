/*
 * Checks that the frame counter, the timer and the plain integer value share one behaviour through
 * their common base: a fixed name and a count that starts at zero and belongs to that object
 * alone.
 */
#include "qx/debug/DebugHUDValueInt.h"

#include <gtest/gtest.h>

#include "qx/debug/DebugHUDFrameCounter.h"
#include "qx/debug/DebugHUDTimer.h"

namespace {

using qx::debug::DebugHUDValueInt;

TEST(DebugHUDValueIntTest, CountersKeepTheirNameAndCount)
{
    qx::debug::DebugHUDFrameCounter fps("FPS");
    qx::debug::DebugHUDTimer render("time-render");
    DebugHUDValueInt unnamed;
    // A null name is accepted and reads back as an empty string.
    DebugHUDValueInt fromNull(nullptr);
    struct Case {
        DebugHUDValueInt* value;
        const char* name;
    };
    const Case cases[] = {{&fps, "FPS"}, {&render, "time-render"}, {&unnamed, ""}, {&fromNull, ""}};
    for (const Case& c : cases) {
        EXPECT_STREQ(c.value->GetName(), c.name);
        EXPECT_EQ(c.value->GetValue(), 0) << c.name;
        // Adding 3 and then -1 leaves 2, while SetValue replaces the count instead of adding to
        // it.
        c.value->Add(3);
        c.value->Add(-1);
        EXPECT_EQ(c.value->GetValue(), 2) << c.name;
        c.value->SetValue(60);
        EXPECT_EQ(c.value->GetValue(), 60) << c.name;
    }
    fps.Add(1);
    EXPECT_EQ(fps.GetValue(), 61);
    EXPECT_EQ(render.GetValue(), 60) << "each counter counts alone";
}

}  // namespace
