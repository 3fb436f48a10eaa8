/*
 * Pins down how a HUD message queue admits, ages and drops messages, and how a message's alpha
 * follows its state. Each test builds its own queue or message, so nothing carries over between
 * tests. Messages go in through AddMessage, whose flag picks waiting in line or replacing, and
 * time moves only through Update with a fixed step. Results are read back through the front
 * message and the whole list, so frame counts are exact. Two tables drive the parameterised tests
 * for a message's life and for its alpha.
 */
#include "zarn/layers/HUDMessageQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zarn {
namespace layers {
namespace {

// Only text, priority and duration vary: type stays 0 and both flags stay false. The default of
// 0.6 s equals the tuning default, so a message made without a duration lives as long as one from
// the two-argument form.
HUDMessage Message(const wchar_t* text, int32_t priority, float duration = 0.6f)
{
    return HUDMessage(HUDMessageOptions(text, 0, false, duration, priority, false));
}

TEST(HUDMessageOptionsTest, TheTwoArgumentFormTakesTheTuningDefaults)
{
    const HUDMessageOptions options(L"UNIVERSAL_ACTION_DRIFT", 120);
    EXPECT_EQ(qx::String(L"UNIVERSAL_ACTION_DRIFT"), options.m_Text);
    EXPECT_EQ(120, options.m_MessageType);
    EXPECT_FALSE(options.m_HideBackground);
    EXPECT_FLOAT_EQ(0.6f, options.m_Duration);
    EXPECT_EQ(0, options.m_Priority);
    EXPECT_FALSE(options.m_RawText);
}

TEST(HUDMessageQueueTest, AnEmptyQueueHandsOutTheDefaultMessage)
{
    HUDMessageQueue queue;
    queue.Update(qx::Timestep(500));
    EXPECT_FLOAT_EQ(0.5f, queue.GetClock()) << "the clock runs while empty";
    const HUDMessage message = queue.GetActiveMessage();
    EXPECT_TRUE(message.m_Text.empty());
    EXPECT_EQ(0, message.m_MessageType);
    EXPECT_FLOAT_EQ(0.6f, message.m_Duration);
    EXPECT_EQ(0, message.m_Priority);
    EXPECT_FALSE(message.m_RawText);
    EXPECT_EQ(HUDMessage::kStateFadingIn, message.m_State);
    EXPECT_FLOAT_EQ(0.0f, message.m_StateTime);
    EXPECT_FLOAT_EQ(0.0f, message.m_StartTime);
    EXPECT_FALSE(message.m_Done);
}

// Frames of one step size a default message lasts: 0.2 + 0.6 + 0.2 s with
// each change of state on the first frame past its time.
struct LifeCase {
    const char* name;
    int stepMilliseconds;
    int framesToFirstShown;
    int framesToFadingOut;
    int framesToGone;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case name rather
// than the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const LifeCase& c)
{
    return out << c.name;
}

// The state time restarts at zero on each change and the excess is not carried over. With 100 ms
// steps the fade-in ends at 0.3 s on frame 3, and seven more frames are needed to pass 0.6 s,
// giving frame 10. Carrying the spare 0.1 s over would give 9.
const LifeCase kLifeCases[] = {
    {"eighth_seconds", 125, 2, 7, 9},      // 0.25 > 0.2; 0.625 > 0.6; 0.25 > 0.2
    {"tenth_seconds", 100, 3, 10, 13},     // 0.3; 0.7 (0.6 is not past 0.6); 0.3
    {"one_long_frame", 2000, 1, 2, 3},     // one change of state a frame at most
};

class HUDMessageLifeTest : public ::testing::TestWithParam<LifeCase> {};

TEST_P(HUDMessageLifeTest, FadesInStaysAndFadesOutOneStateAFrame)
{
    const LifeCase& c = GetParam();
    HUDMessageQueue queue;
    queue.AddMessage(HUDMessage(HUDMessageOptions(L"M", 0)), true);
    int frame = 0;
    int shownAt = 0;
    int fadingOutAt = 0;
    // The cap stops the test from hanging if a message never ends. The loop leaves on the very
    // update that empties the queue, so the final frame count is also the frame the message went.
    while (!queue.IsEmpty() && frame < 1000) {
        queue.Update(qx::Timestep(c.stepMilliseconds));
        ++frame;
        const int32_t state = queue.GetActiveMessage().m_State;
        // Zero means not seen yet, so only the first frame in a state is recorded. The queue must
        // be checked for being empty because it then hands out a default message, whose state says
        // nothing about the one under test.
        if (!shownAt && !queue.IsEmpty() && state == HUDMessage::kStateShown)
            shownAt = frame;
        if (!fadingOutAt && !queue.IsEmpty() && state == HUDMessage::kStateFadingOut)
            fadingOutAt = frame;
    }
    EXPECT_EQ(c.framesToFirstShown, shownAt);
    EXPECT_EQ(c.framesToFadingOut, fadingOutAt);
    EXPECT_EQ(c.framesToGone, frame);
}

// The case name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HUDMessageLifeTest, ::testing::ValuesIn(kLifeCases),
                         [](const ::testing::TestParamInfo<LifeCase>& param) { return std::string(param.param.name); });

TEST(HUDMessageQueueTest, AMessageBelowTheOneOnScreenIsDroppedOthersWait)
{
    HUDMessageQueue queue;
    // Running the clock before the first add makes the expected start time 0.25, which can't be
    // mistaken for the default of 0.
    queue.Update(qx::Timestep(250));
    queue.AddMessage(Message(L"UI_INTENSITY_1_MIN", 1), true);
    EXPECT_FLOAT_EQ(0.25f, queue.GetActiveMessage().m_StartTime) << "stamped with the clock";
    queue.AddMessage(Message(L"LOW", 0), true);
    EXPECT_EQ(1u, queue.GetMessages().size()) << "priority 0 under priority 1 is not queued";
    // Equal priority is enough to be queued; only a strictly lower one is refused. Order of
    // arrival then decides, so the later priority 2 lands behind this one.
    queue.AddMessage(Message(L"SAME", 1), true);
    queue.AddMessage(Message(L"HIGHER", 2), true);
    ASSERT_EQ(3u, queue.GetMessages().size());
    EXPECT_EQ(qx::String(L"UI_INTENSITY_1_MIN"), queue.GetActiveMessage().m_Text) << "a higher one waits its turn";
    EXPECT_EQ(qx::String(L"SAME"), queue.GetMessages()[1].m_Text);
    EXPECT_EQ(qx::String(L"HIGHER"), queue.GetMessages()[2].m_Text);

    // The comparison is with the front message only.
    queue.AddMessage(Message(L"LOW_AGAIN", 0), true);
    EXPECT_EQ(3u, queue.GetMessages().size());
}

TEST(HUDMessageQueueTest, TheNextMessageStartsItsFadeInFromTheFollowingUpdate)
{
    HUDMessageQueue queue;
    queue.AddMessage(Message(L"FIRST", 0, 0.1f), true);
    queue.AddMessage(Message(L"SECOND", 0, 0.1f), true);
    int frames = 0;
    // With a 0.1 s duration and 150 ms steps, FIRST fades in for two frames, stays for one and
    // fades out for two, so it leaves on the fifth update. That same update must not age SECOND.
    while (queue.GetActiveMessage().m_Text == qx::String(L"FIRST") && frames < 100) {
        queue.Update(qx::Timestep(150));
        ++frames;
    }
    ASSERT_EQ(qx::String(L"SECOND"), queue.GetActiveMessage().m_Text);
    EXPECT_EQ(HUDMessage::kStateFadingIn, queue.GetActiveMessage().m_State);
    EXPECT_FLOAT_EQ(0.0f, queue.GetActiveMessage().m_StateTime) << "it waited without advancing";
    // 100 ms is short of the 0.2 s fade, so the time adds up without a change of state resetting
    // it.
    queue.Update(qx::Timestep(100));
    EXPECT_FLOAT_EQ(0.1f, queue.GetActiveMessage().m_StateTime);
}

TEST(HUDMessageQueueTest, AReplacingAddThrowsOutEveryMessageAndStartsAtFadeIn)
{
    HUDMessageQueue queue;
    queue.AddMessage(Message(L"A", 0), true);
    queue.AddMessage(Message(L"B", 0), true);
    // 300 ms takes A past its fade-in, so finding the fade-in state afterwards shows that C began
    // afresh and did not inherit A's progress.
    queue.Update(qx::Timestep(300));
    queue.AddMessage(Message(L"C", 0), false);
    ASSERT_EQ(1u, queue.GetMessages().size());
    EXPECT_EQ(qx::String(L"C"), queue.GetActiveMessage().m_Text);
    EXPECT_EQ(HUDMessage::kStateFadingIn, queue.GetActiveMessage().m_State);

    // Even a replacing add is refused under a higher message on screen.
    HUDMessageQueue high;
    // The priority check comes before the replace flag: refusing LOW must also leave HIGH in
    // place, not clear the queue first.
    high.AddMessage(Message(L"HIGH", 1), true);
    high.AddMessage(Message(L"LOW", 0), false);
    EXPECT_EQ(qx::String(L"HIGH"), high.GetActiveMessage().m_Text);

    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(HUDMessageQueueTest, AFinishedFrontMessageNoLongerHoldsBackLowerOnes)
{
    HUDMessageQueue queue;
    queue.AddMessage(Message(L"HIGH", 1, 0.0f), true);
    // One update per state: 0.3 s passes the 0.2 s fade-in, then the zero duration, then the 0.2 s
    // fade-out.
    for (int frame = 0; frame < 3; ++frame)
        queue.Update(qx::Timestep(300));
    EXPECT_TRUE(queue.IsEmpty());
    queue.AddMessage(Message(L"LOW", 0), true);
    EXPECT_EQ(qx::String(L"LOW"), queue.GetActiveMessage().m_Text);
}

// Every ordered comparison with NaN is false, so a plain test for time past the duration would
// never succeed and the message would block the queue for good. The expected result treats NaN as
// a time already over, leaving after three updates like a zero duration.
TEST(HUDMessageQueueTest, ADurationOfNaNEndsRatherThanHoldingTheBanner)
{
    HUDMessageQueue queue;
    queue.AddMessage(Message(L"BAD", 0, std::numeric_limits<float>::quiet_NaN()), true);
    queue.AddMessage(Message(L"NEXT", 0), true);
    for (int frame = 0; frame < 3; ++frame)
        queue.Update(qx::Timestep(300));
    EXPECT_EQ(qx::String(L"NEXT"), queue.GetActiveMessage().m_Text);
}

// Alpha is the state time over the 0.2 s fade, clamped to 0..1: 0.1 s into the fade-in gives 0.5.
// Fading out takes that share from one, so 0.05 s gives 1 - 0.25 = 0.75. While shown, the time has
// no effect.
struct AlphaCase {
    const char* name;
    int32_t state;
    float stateTime;
    float alpha;
};

std::ostream& operator<<(std::ostream& out, const AlphaCase& c)
{
    return out << c.name;
}

const AlphaCase kAlphaCases[] = {
    {"fading_in_start", HUDMessage::kStateFadingIn, 0.0f, 0.0f},
    {"fading_in_half", HUDMessage::kStateFadingIn, 0.1f, 0.5f},
    {"fading_in_past_clamped", HUDMessage::kStateFadingIn, 1.0f, 1.0f},
    {"fading_in_negative_clamped", HUDMessage::kStateFadingIn, -1.0f, 0.0f},
    {"shown", HUDMessage::kStateShown, 5.0f, 1.0f},
    {"fading_out_quarter", HUDMessage::kStateFadingOut, 0.05f, 0.75f},
    {"fading_out_past_clamped", HUDMessage::kStateFadingOut, 0.5f, 0.0f},
};

class HUDMessageAlphaTest : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(HUDMessageAlphaTest, FollowsTheStateOverTheFadeTime)
{
    const AlphaCase& c = GetParam();
    HUDMessage message;
    // State and time are set directly, without a queue, so that values such as a negative time can
    // be tried too.
    message.m_State = c.state;
    message.m_StateTime = c.stateTime;
    EXPECT_NEAR(c.alpha, message.GetAlphaFactor(), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, HUDMessageAlphaTest, ::testing::ValuesIn(kAlphaCases),
                         [](const ::testing::TestParamInfo<AlphaCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace layers
}  // namespace zarn
