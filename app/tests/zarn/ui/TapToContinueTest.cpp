/*
 * Checks the pulsing caption prompt in two ways: the alpha it gives its caption after a given
 * time, and which pointer events it reports as a tap. The caption is shared with the test, which
 * reads its colour and visibility back after each call on the prompt.
 */
#include "zarn/ui/TapToContinue.h"

#include <gtest/gtest.h>

#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "qx/layout/FillRect.h"

namespace zarn {
namespace ui {
namespace prompttest {

int Alpha(const qx::layout::AbstractColoredEntity& entity)
{
    return static_cast<int>(entity.color.GetARGB() >> 24);
}

// (sin(6 t) + 1) * 127.5: half at 0, full at pi/12 s, nothing at pi/4 s.
TEST(TapToContinueTest, TheCaptionPulsesByAlpha)
{
    struct Case {
        int milliseconds;  // since the prompt was made
        int alpha;
    };
    const double pi = 3.14159265358979;
    // Whole milliseconds miss the peak slightly: pi/12 s is 261.8 ms, rounded to 262, and the
    // value just under 255 is cut to 254.
    const Case cases[] = {
        {0, 127},
        {static_cast<int>(std::lround(pi / 12 * 1000)), 254},  // 262 ms: just short of the top
        {static_cast<int>(std::lround(pi / 4 * 1000)), 0},    // 785 ms
        {static_cast<int>(std::lround(pi / 6 * 1000)), 127},  // 524 ms: half again, dimming
    };
    for (const Case& c : cases) {
        auto caption = boost::make_shared<qx::layout::FillRect>();
        TapToContinue prompt(caption, true);
        prompt.Update(qx::Timestep(c.milliseconds));
        EXPECT_NEAR(c.alpha, Alpha(*caption), 1) << c.milliseconds << " ms";
    }
    // Without the rounding to milliseconds the peak gives a full 255, and the 127.5 at time zero
    // is cut to 127.
    EXPECT_EQ(255, TapToContinue::GetPulseAlpha(static_cast<float>(pi / 12)));
    EXPECT_EQ(127, TapToContinue::GetPulseAlpha(0.0f));
}

TEST(TapToContinueTest, EveryReleaseIsATapAndTheCaptionGetsFullAlphaBack)
{
    auto caption = boost::make_shared<qx::layout::FillRect>();
    {
        TapToContinue prompt(caption, false);
        EXPECT_FALSE(caption->visible);
        prompt.SetVisible(true);
        EXPECT_TRUE(caption->visible);
        // Brings the alpha to 0 first, so the 255 read after the scope can only come from the
        // prompt's destruction.
        prompt.Update(qx::Timestep(785));
        EXPECT_EQ(0, Alpha(*caption));
        EXPECT_FALSE(prompt.OnEvent(qx::PointerPressEvent(5, 5, 0))) << "a press alone is no tap";
        EXPECT_FALSE(prompt.OnEvent(qx::PointerMoveEvent(5, 5, 0)));
        EXPECT_TRUE(prompt.OnEvent(qx::PointerReleaseEvent(5, 5, 0)));
        // Pointer 1 was not pressed before, so a release needs no matching press to count.
        EXPECT_TRUE(prompt.OnEvent(qx::PointerReleaseEvent(1000, 700, 1))) << "anywhere";
    }
    EXPECT_EQ(255, Alpha(*caption));
    // No caption: still a tap.
    TapToContinue bare(boost::shared_ptr<qx::layout::AbstractColoredEntity>(), true);
    bare.Update(qx::Timestep(100));
    EXPECT_TRUE(bare.OnEvent(qx::PointerReleaseEvent(0, 0, 0)));
}

}  // namespace prompttest
}  // namespace ui
}  // namespace zarn
