/*
 * Checks how a tweened bounds value blends and how a keyframe drives the values it holds. A time
 * set on a keyframe becomes a fraction of its duration, passes through the easing function and
 * reaches the values as a factor, in the order they were appended. RecordingValue probes write
 * what they receive to a Journal, so one comparison covers calls, factors and order. Refused calls
 * are recognised by the line they leave on stderr and by the state they leave unchanged.
 */
#include "qx/scene2d/Keyframe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "Probes.h"
#include "support/Captured.h"

namespace qx {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the rectangle's own
// namespace. A failed comparison then shows four numbers instead of raw bytes.
void PrintTo(const BaseRectangle<int>& r, std::ostream* out)
{
    *out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
}  // namespace qx

namespace {

using qx::scene2d::Keyframe;
using Bounds = qx::BaseRectangle<int>;
using BoundsValue = qx::scene2d::KeyframeValue<Bounds>;
using scene2dtest::Journal;
using scene2dtest::RecordingValue;

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// Per component (float)from + f * (float)(to - from), truncated toward
// zero.
TEST(KeyframeValue, BoundsBlendPerComponentAndTruncateTowardZero)
{
    struct Case {
        const char* name;
        Bounds from;
        Bounds to;
        float f;
        Bounds blended;
    };
    // For the quarter blend, 10 + 0.25 * (3 - 10) is 8.25 and becomes 8, while -4 + 0.25 * 8 is
    // exactly -2. In the wide case the difference is 4000000000, which an int subtraction could
    // not hold. At factor 2 the same size of result is held at the int limits, because converting
    // an out-of-range float to int is undefined.
    const Case cases[] = {
        {"factor 0 is the start", {10, 20, 30, 40}, {110, 220, 330, 440}, 0.0f, {10, 20, 30, 40}},
        {"factor 1 is the end", {10, 20, 30, 40}, {110, 220, 330, 440}, 1.0f, {110, 220, 330, 440}},
        {"halves truncate toward zero on both sides", {0, 0, 0, 0}, {11, -11, 3, -3}, 0.5f, {5, -5, 1, -1}},
        {"each component blends on its own", {10, 7, -4, 100}, {3, 7, 4, 0}, 0.25f, {8, 7, -2, 75}},
        {"an easing past 1 overshoots", {0, 10, 0, 0}, {10, 0, 0, 0}, 1.5f, {15, -5, 0, 0}},
        {"a difference wider than int still blends",
         {-2000000000, 0, 0, 0},
         {2000000000, 0, 0, 0},
         0.5f,
         {0, 0, 0, 0}},
        {"a blend beyond int stops at its ends",
         {0, 0, 0, 0},
         {2000000000, -2000000000, 0, 0},
         2.0f,
         {kIntMax, kIntMin, 0, 0}},
        {"a factor that is not a number keeps the start", {1, 2, 3, 4}, {5, 6, 7, 8}, std::nanf(""), {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -1 in all four components, so an Apply that leaves the target untouched
        // fails, also in the case where the factor is not a number and the start must be written.
        Bounds target(-1, -1, -1, -1);
        BoundsValue value(&target, c.from, c.to);
        value.Apply(c.f);
        EXPECT_EQ(target, c.blended);
    }
}

TEST(KeyframeValue, BeginStartsFromTheTargetsCurrentBounds)
{
    Bounds target(5, 5, 5, 5);
    BoundsValue value(&target, Bounds(0, 0, 0, 0), Bounds(10, 10, 10, 10));
    value.Begin();
    EXPECT_EQ(value.GetFrom(), Bounds(5, 5, 5, 5));
    // Halfway from 5 to 10 is 7.5, truncated to 7. The start given to the constructor would have
    // led to 5.
    value.Apply(0.5f);
    EXPECT_EQ(target, Bounds(7, 7, 7, 7));
    EXPECT_EQ(value.GetTo(), Bounds(10, 10, 10, 10));
}

TEST(KeyframeValue, RefusesToWorkWithoutATarget)
{
    // Apply and Begin each check for the missing target themselves, since either may be the first
    // call; both log and return instead of writing through null.
    BoundsValue value(nullptr, Bounds(), Bounds(1, 1, 1, 1));
    std::string log = qx::testsupport::CapturedStderr([&] { value.Apply(0.5f); });
    EXPECT_NE(log.find("Apply: refused, !m_Target"), std::string::npos) << log;
    log = qx::testsupport::CapturedStderr([&] { value.Begin(); });
    EXPECT_NE(log.find("Begin: refused, !m_Target"), std::string::npos) << log;
}

// Easing t * t + 0.5 tells the eased factor from the plain time: at time 1
// of 2 it gives 0.75, at the end 1.5.
TEST(Keyframe, GivesEveryValueTheEasedFactorInOrder)
{
    Journal journal;
    Keyframe keyframe([](float t) { return t * t + 0.5f; }, 2.0f);
    keyframe.AppendValue(std::make_unique<RecordingValue>("v1", &journal));
    keyframe.AppendValue(std::make_unique<RecordingValue>("v2", &journal));
    int finished = 0;
    keyframe.SetOnFinish([&] { ++finished; });

    keyframe.SetCurrentTime(1.0f);
    EXPECT_EQ(keyframe.GetCurrentTime(), 1.0f);
    EXPECT_EQ(journal, (Journal{"v1 apply 0.75", "v2 apply 0.75"}));
    EXPECT_EQ(finished, 0);

    journal.clear();
    // Finish moves the time to the full duration, applies the end factor and runs the handler.
    // Merely setting a time halfway, as above, does not run it.
    keyframe.Finish();
    EXPECT_EQ(keyframe.GetCurrentTime(), 2.0f);
    EXPECT_EQ(journal, (Journal{"v1 apply 1.5", "v2 apply 1.5"}));
    EXPECT_EQ(finished, 1);

    journal.clear();
    // Begin rewinds the time and passes Begin on to the values without applying a factor, so no
    // apply line appears here.
    keyframe.Begin();
    EXPECT_EQ(keyframe.GetCurrentTime(), 0.0f);
    EXPECT_EQ(journal, (Journal{"v1 begin", "v2 begin"}));
}

TEST(Keyframe, BlendsLinearlyWithoutAnEasingFunction)
{
    Journal journal;
    // An empty easing must not be called; the fraction itself is the factor, 0.5 / 2 = 0.25.
    Keyframe keyframe(Keyframe::Easing(), 2.0f);
    keyframe.AppendValue(std::make_unique<RecordingValue>("v", &journal));
    keyframe.SetCurrentTime(0.5f);
    keyframe.Finish();
    EXPECT_EQ(journal, (Journal{"v apply 0.25", "v apply 1"}));
}

// A keyframe of no duration is always at its end; a duration below zero or
// not a number is taken as none.
TEST(Keyframe, AKeyframeWithoutDurationIsAtItsEnd)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float duration;
        const char* line;
    };
    const Case cases[] = {
        {0.0f, nullptr},
        {-1.0f, "Keyframe: duration -1 taken as 0"},
        {std::nanf(""), "Keyframe: duration nan taken as 0"},
        {inf, "Keyframe: duration inf taken as 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        Journal journal;
        std::unique_ptr<Keyframe> keyframe;
        // The duration is checked in the constructor, so construction has to happen inside the
        // capture; the pointer is declared outside to keep the keyframe for the checks below.
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { keyframe = std::make_unique<Keyframe>([](float t) { return t * 3; }, c.duration); });
        if (c.line) {
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
        EXPECT_EQ(keyframe->GetDuration(), 0.0f);
        keyframe->AppendValue(std::make_unique<RecordingValue>("v", &journal));
        keyframe->SetCurrentTime(0.0f);
        keyframe->Finish();
        // Dividing by a duration of 0 would give no usable fraction. The fraction is 1 instead,
        // even at time 0, and the easing still turns it into 3.
        EXPECT_EQ(journal, (Journal{"v apply 3", "v apply 3"}));
    }
}

TEST(Keyframe, RefusesATimeThatIsNotANumber)
{
    Journal journal;
    Keyframe keyframe(&Keyframe::Linear, 1.0f);
    keyframe.AppendValue(std::make_unique<RecordingValue>("v", &journal));
    keyframe.SetCurrentTime(0.5f);
    // Drops the line of the valid step, so that an empty journal at the end speaks for the refused
    // times alone.
    journal.clear();
    for (const float t : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        const std::string log = qx::testsupport::CapturedStderr([&] { keyframe.SetCurrentTime(t); });
        EXPECT_NE(log.find("SetCurrentTime: refused, not finite: t ="), std::string::npos) << log;
    }
    EXPECT_EQ(keyframe.GetCurrentTime(), 0.5f);
    EXPECT_TRUE(journal.empty());
}

// The handler runs from a copy, so it may hand the keyframe its successor.
TEST(Keyframe, AnOnFinishMayReplaceItself)
{
    Journal journal;
    Keyframe keyframe(&Keyframe::Linear, 1.0f);
    keyframe.SetOnFinish([&] {
        journal.push_back("first");
        keyframe.SetOnFinish([&] { journal.push_back("second"); });
    });
    // The first Finish installs the second handler without running it; it takes another Finish to
    // reach that one.
    keyframe.Finish();
    keyframe.Finish();
    EXPECT_EQ(journal, (Journal{"first", "second"}));
}

}  // namespace
