/*
 * Drives the swipe detector with scripted pointer events and frame steps, and compares the swipe
 * events it posts with lists of expected text lines. Feed installs a callback, plays the inputs in
 * order and returns what was heard, so a case is just a list of inputs and a list of lines.
 * Further tests read the per-pointer records directly, run a detector that has no callback, and go
 * through the layer factory's detector to a listener. Time passes in the steps alone, so no result
 * depends on the real clock.
 */
#include "zarn/ui/SwipeGestureDetector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/SwipeEvent.h"
#include "ScreenTestKit.h"

namespace zarn {
namespace ui {
namespace {

// One input to the detector: a pointer event, or a frame step ('t', the
// milliseconds in x).
struct Input {
    // Feed treats each letter outside p, m, r and c as a step of x milliseconds; y and pointer are
    // then not read.
    char kind;  // 'p' press, 'm' move, 'r' release, 'c' cancel, 't' step
    int32_t x;
    int32_t y;
    int32_t pointer;
};

// Writes out only when the event really is a Swipe, so a caller can preset a fallback text and try
// one type after another.
template <class Swipe>
bool ReadSwipe(const qx::Event& event, std::string& out)
{
    // The pointer form of dynamic_cast yields null on another type, where the reference form would
    // throw.
    const Swipe* swipe = dynamic_cast<const Swipe*>(&event);
    if (swipe)
        out = std::to_string(event.GetEventId()) + " " + std::to_string(swipe->GetPointer()) + " " +
              std::to_string(static_cast<int>(swipe->GetX())) + " " + std::to_string(static_cast<int>(swipe->GetY()));
    return swipe != nullptr;
}

std::string SwipeText(const qx::Event& event)
{
    std::string text = "not a swipe " + std::to_string(event.GetEventId());
    // The chain stops at the first type that matches, and its own result is not needed. The text
    // holds either the swipe line or the fallback with the event's ID, so an unexpected event
    // still shows up in a failed comparison.
    ReadSwipe<SwipeLeftStartedEvent>(event, text) || ReadSwipe<SwipeRightStartedEvent>(event, text) ||
        ReadSwipe<SwipeUpStartedEvent>(event, text) || ReadSwipe<SwipeDownStartedEvent>(event, text) ||
        ReadSwipe<SwipeLeftFinishedEvent>(event, text) || ReadSwipe<SwipeRightFinishedEvent>(event, text) ||
        ReadSwipe<SwipeUpFinishedEvent>(event, text) || ReadSwipe<SwipeDownFinishedEvent>(event, text);
    return text;
}

// "ID POINTER X Y" for each swipe event the callback heard.
std::vector<std::string> Feed(SwipeGestureDetector& detector, const std::vector<Input>& inputs)
{
    std::vector<std::string> heard;
    // The callback refers to this call's local list, so it is valid only until Feed returns. A
    // detector may be fed again, since each call installs a new callback first, but it must not be
    // driven directly afterwards.
    detector.SetPostEventCallback([&heard](const qx::Event& event) { heard.push_back(SwipeText(event)); });
    for (const Input& in : inputs) {
        switch (in.kind) {
        case 'p':
            detector.OnEvent(qx::PointerPressEvent(in.x, in.y, in.pointer));
            break;
        case 'm':
            detector.OnEvent(qx::PointerMoveEvent(in.x, in.y, in.pointer));
            break;
        case 'r':
            detector.OnEvent(qx::PointerReleaseEvent(in.x, in.y, in.pointer));
            break;
        case 'c':
            detector.OnEvent(qx::PointerCancelEvent(in.x, in.y, in.pointer));
            break;
        default:
            detector.OnUpdate(qx::Timestep(in.x));
            break;
        }
    }
    return heard;
}

// A steady drag from x0 to x1 at y, one move every 17 ms frame at the speed.
std::vector<Input> SteadyDrag(int32_t x0, int32_t x1, int32_t y, float pixelsPerSecond)
{
    std::vector<Input> inputs{{'p', x0, y, 0}};
    float x = static_cast<float>(x0);
    // At 2000 px/s a move covers 34 px, so a drag from 100 to 200 visits 134, 168 and 202 and then
    // stops: the last move can pass x1, while the release lands exactly on it.
    while (x < static_cast<float>(x1)) {
        inputs.push_back({'t', 17, 0, 0});
        x += pixelsPerSecond * 0.017f;
        // x keeps its fraction from frame to frame and just the posted position is truncated;
        // otherwise the 1.7 px steps at 100 px/s would shrink to 1 px.
        inputs.push_back({'m', static_cast<int32_t>(x), y, 0});
    }
    inputs.push_back({'r', x1, y, 0});
    return inputs;
}

struct GestureCase {
    const char* name;
    std::vector<Input> inputs;
    std::vector<std::string> heard;
};

// A move of 101 px across or 61 px up or down starts a swipe, while exactly 100 px across does
// not. Coming back past the threshold posts the opposite started event and then silences the touch
// until its release: from 190 to 291 is 101 px, and the later move to 500 adds nothing.
TEST(SwipeGestureDetectorTest, GesturesPostTheirStartedAndFinishedEvents)
{
    // In the window cases 300 + 290 ms stays below 0.6 s, so 201 is still measured from 100. After
    // a 601 ms step the origin is 160, the finger's last position: 201 is then 41 px away and 261
    // is 101 px away. The 100 px/s drag covers about 61 px per window, so it stays below the
    // threshold.
    const GestureCase cases[] = {
        {"101 px right: started at the crossing move, finished at the release",
         {{'p', 100, 300, 0}, {'m', 150, 300, 0}, {'m', 201, 300, 0}, {'r', 210, 300, 0}},
         {"1117 0 201 300", "1121 0 210 300"}},
        {"exactly 100 px right: nothing", {{'p', 100, 300, 0}, {'m', 200, 300, 0}, {'r', 200, 300, 0}}, {}},
        {"101 px left", {{'p', 300, 300, 0}, {'m', 199, 300, 0}, {'r', 199, 300, 0}},
         {"1116 0 199 300", "1120 0 199 300"}},
        {"61 px up", {{'p', 300, 300, 0}, {'m', 300, 239, 0}, {'r', 300, 239, 0}},
         {"1118 0 300 239", "1122 0 300 239"}},
        {"61 px down", {{'p', 300, 300, 0}, {'m', 300, 361, 0}, {'r', 300, 361, 0}},
         {"1119 0 300 361", "1123 0 300 361"}},
        {"61 px up and 150 px right at once counts as horizontal",
         {{'p', 300, 300, 0}, {'m', 450, 239, 0}, {'r', 450, 239, 0}},
         {"1117 0 450 239", "1121 0 450 239"}},
        {"a left swipe come back right past the threshold: right started, no finished",
         {{'p', 300, 300, 0}, {'m', 190, 300, 0}, {'m', 291, 300, 0}, {'m', 500, 300, 0}, {'r', 500, 300, 0}},
         {"1116 0 190 300", "1117 0 291 300"}},
        {"a down swipe come back up", {{'p', 300, 300, 0}, {'m', 300, 370, 0}, {'m', 300, 309, 0}, {'r', 300, 309, 0}},
         {"1119 0 300 370", "1118 0 300 309"}},
        {"pointer index 11 and -1 are ignored",
         {{'p', 100, 300, 11}, {'m', 300, 300, 11}, {'r', 300, 300, 11}, {'p', 100, 300, -1}, {'m', 300, 300, -1}},
         {}},
        {"pointer index 10 is the last one tracked", {{'p', 100, 300, 10}, {'m', 300, 300, 10}, {'r', 300, 300, 10}},
         {"1117 10 300 300", "1121 10 300 300"}},
        {"a release with no press before it", {{'r', 300, 300, 0}}, {}},
        {"two fingers in opposite directions at once",
         {{'p', 500, 100, 0}, {'p', 500, 600, 1}, {'m', 620, 100, 0}, {'m', 380, 600, 1}, {'r', 620, 100, 0},
          {'r', 380, 600, 1}},
         {"1117 0 620 100", "1116 1 380 600", "1121 0 620 100", "1120 1 380 600"}},
        {"a cancel is ignored: the swipe still finishes at the release",
         {{'p', 100, 300, 0}, {'m', 250, 300, 0}, {'c', 250, 300, 0}, {'r', 250, 300, 0}},
         {"1117 0 250 300", "1121 0 250 300"}},
        {"the threshold covered within the 0.6 s window",
         {{'p', 100, 300, 0}, {'t', 300, 0, 0}, {'m', 160, 300, 0}, {'t', 290, 0, 0}, {'m', 201, 300, 0}},
         {"1117 0 201 300"}},
        {"a window over pulls the origin to the finger",
         {{'p', 100, 300, 0}, {'m', 160, 300, 0}, {'t', 601, 0, 0}, {'m', 201, 300, 0}, {'m', 261, 300, 0}},
         {"1117 0 261 300"}},
        {"a drag at 100 px/s: nothing", SteadyDrag(100, 900, 300, 100.0f), {}},
        {"a flick at 2000 px/s", SteadyDrag(100, 200, 300, 2000.0f), {"1117 0 202 300", "1121 0 200 300"}},
    };
    for (const GestureCase& c : cases) {
        // A new detector for each case keeps a touch that is not released, as in the 0.6 s window
        // case, from reaching into the next one.
        SwipeGestureDetector detector(0.6f);
        // Comparing whole lists checks order and count too, so an extra event fails a case just as
        // a missing one does.
        EXPECT_EQ(c.heard, Feed(detector, c.inputs)) << c.name;
    }
}

TEST(SwipeGestureDetectorTest, AReversalIsMeasuredFromTheLatestWindowStart)
{
    // Recognised at 400, held at 420 past the window: the origin moves to
    // 420, so 319 (81 px back from the recognition point) already cancels.
    SwipeGestureDetector detector(0.6f);
    EXPECT_EQ((std::vector<std::string>{"1117 0 400 300", "1116 0 319 300"}),
              Feed(detector, {{'p', 100, 300, 0}, {'m', 400, 300, 0}, {'m', 420, 300, 0}, {'t', 700, 0, 0},
                             {'m', 319, 300, 0}, {'r', 319, 300, 0}}));
    // Within the window the same move is measured from 400 and holds.
    SwipeGestureDetector within(0.6f);
    // The finished event keeps the recognised direction, right, although the finger ends 81 px to
    // the left of where the swipe was recognised.
    EXPECT_EQ((std::vector<std::string>{"1117 0 400 300", "1121 0 319 300"}),
              Feed(within, {{'p', 100, 300, 0}, {'m', 400, 300, 0}, {'m', 420, 300, 0}, {'t', 500, 0, 0},
                           {'m', 319, 300, 0}, {'r', 319, 300, 0}}));
}

TEST(SwipeGestureDetectorTest, RecordsFollowTheStatesAndTimersStopWhenIdle)
{
    SwipeGestureDetector detector(0.6f);
    EXPECT_EQ(nullptr, detector.GetPointerRecord(11));
    EXPECT_EQ(nullptr, detector.GetPointerRecord(-1));
    Feed(detector, {{'p', 10, 20, 3}, {'t', 100, 0, 0}});
    // Fetched once and read again after later feeds, which relies on the detector updating the
    // record in place.
    const SwipeGestureDetector::PointerRecord* record = detector.GetPointerRecord(3);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(SwipeGestureDetector::Tracking, record->state);
    // Steps are given in milliseconds while the timer counts seconds, so 100 becomes 0.1.
    EXPECT_FLOAT_EQ(0.1f, record->windowTimer);
    Feed(detector, {{'m', 200, 20, 3}});
    EXPECT_EQ(SwipeGestureDetector::Swiping, record->state);
    EXPECT_EQ(SwipeGestureDetector::Right, record->direction);
    // Recognition restarts the window, so a reversal is timed from here and not from the press.
    EXPECT_EQ(0.0f, record->windowTimer);
    // From 200 back to 50 is 150 px against the swipe, enough to cancel it. The step that follows
    // would raise a running timer to 0.1.
    Feed(detector, {{'m', 50, 20, 3}, {'t', 100, 0, 0}});
    EXPECT_EQ(SwipeGestureDetector::Cancelled, record->state);
    EXPECT_EQ(0.0f, record->windowTimer) << "a cancelled touch keeps its timer";
    Feed(detector, {{'r', 50, 20, 3}});
    EXPECT_EQ(SwipeGestureDetector::Idle, record->state);
}

TEST(SwipeGestureDetectorTest, WithoutACallbackGesturesAreTrackedButNothingIsPosted)
{
    // No callback is set, so the detector has to skip the post instead of calling an empty
    // function; the record is then the one place where progress shows.
    SwipeGestureDetector detector(0.6f);
    detector.OnEvent(qx::PointerPressEvent(100, 300, 0));
    detector.OnEvent(qx::PointerMoveEvent(300, 300, 0));
    EXPECT_EQ(SwipeGestureDetector::Swiping, detector.GetPointerRecord(0)->state);
    detector.OnEvent(qx::PointerReleaseEvent(300, 300, 0));
    EXPECT_EQ(SwipeGestureDetector::Idle, detector.GetPointerRecord(0)->state);
}

TEST(SwipeGestureDetectorTest, TheFactoryFeedsItsDetectorAndPostsItsSwipesToTheListeners)
{
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    ASSERT_NE(nullptr, factory);
    ASSERT_NE(nullptr, factory->GetSwipeGestureDetector());
    EXPECT_FLOAT_EQ(0.6f, factory->GetSwipeGestureDetector()->GetTimeout());
    zarntest::RecordingUIListener listener;
    // False from OnEvent means the factory does not claim the touch, even on the move and the
    // release that produce swipes.
    EXPECT_FALSE(factory->OnEvent(qx::PointerPressEvent(100, 300, 0)));
    factory->OnUpdate(qx::Timestep(100));
    EXPECT_FALSE(factory->OnEvent(qx::PointerMoveEvent(201, 300, 0)));
    EXPECT_FALSE(factory->OnEvent(qx::PointerReleaseEvent(201, 300, 0)));
    EXPECT_EQ((std::vector<std::string>{"1117 _SwipeRightStartedEvent", "1121 _SwipeRightFinishedEvent"}),
              listener.Texts());
    // The factory's steps advance the window: a slow drag makes nothing.
    listener.Clear();
    // From 100 to 220 is 120 px, enough for a swipe if the factory did not pass its step on. After
    // 601 ms the origin is 160, which leaves 60 px.
    factory->OnEvent(qx::PointerPressEvent(100, 300, 0));
    factory->OnEvent(qx::PointerMoveEvent(160, 300, 0));
    factory->OnUpdate(qx::Timestep(601));
    factory->OnEvent(qx::PointerMoveEvent(220, 300, 0));
    factory->OnEvent(qx::PointerReleaseEvent(220, 300, 0));
    EXPECT_TRUE(listener.Texts().empty());
}

}  // namespace
}  // namespace ui
}  // namespace zarn
