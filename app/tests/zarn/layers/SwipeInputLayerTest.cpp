// The swipe recogniser with the registrations a race makes: up reports its
// start, down its start and finish, left and right only catch sideways
// strokes. Strokes, slow drags, several fingers, cancel, pause and the
// tracks' states.

#include "zarn/layers/SwipeInputLayer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "InputRecorder.h"
#include "support/Captured.h"

namespace {

using inputtest::InputRecorder;
using inputtest::Play;
using inputtest::Step;
using zarn::layers::SwipeInputLayer;

// The race's registrations with the tuning defaults.
void RegisterAsInARace(SwipeInputLayer& layer)
{
    layer.SetGameTimeout(0.85f);
    // The numbers after the direction are the register type, the minimum distance and the sideways
    // tolerance. Type 2 posts the start only, 6 posts start and finish, and 1 recognises the
    // stroke without posting anything.
    layer.SetRegisterSwipe(SwipeInputLayer::Up, 2, 80, 80);
    // Down needs only 40 points but allows just 30 of drift, so it triggers sooner than the others
    // and is stricter about direction.
    layer.SetRegisterSwipe(SwipeInputLayer::Down, 6, 40, 30);
    layer.SetRegisterSwipe(SwipeInputLayer::Left, 1, 80, 80);
    layer.SetRegisterSwipe(SwipeInputLayer::Right, 1, 80, 80);
}

struct SwipeCase {
    const char* name;
    // Each step is a kind and three numbers. Press, move, release and cancel ('p', 'm', 'r', 'c')
    // take x, y and the pointer; 'u' is an update whose first number is the milliseconds that
    // pass.
    std::vector<Step> steps;
    // The posts in order, separated by spaces, each as event@pointer(x,y). 1118 is the start of an
    // up swipe, 1119 the start of a down swipe and 1123 its finish.
    const char* heard;
};

void PrintTo(const SwipeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SwipeInputLayerScriptTest : public ::testing::TestWithParam<SwipeCase> {};

// Every script gets its own layer, so no track, anchor or timer carries over from one case to
// another.
TEST_P(SwipeInputLayerScriptTest, PostsTheSwipesOfTheScript)
{
    SwipeInputLayer layer;
    RegisterAsInARace(layer);
    InputRecorder recorder;
    layer.AddEventListener(&recorder);
    Play(layer, GetParam().steps);
    EXPECT_EQ(recorder.Take(), GetParam().heard);
}

// A finger crawling up at 60 points a second, in steps of 100 ms.
std::vector<Step> Crawl()
{
    // The finger covers 240 points in all, three times what an up swipe needs. But at 6 points per
    // 100 ms it makes only about 50 within the 0.85 s timeout, after which the anchor moves on, so
    // no stretch ever reaches 80.
    std::vector<Step> steps = {{'p', 500, 600, 0}};
    for (int i = 1; i <= 40; ++i) {
        steps.push_back({'u', 100, 0, 0});
        steps.push_back({'m', 500, 600 - 6 * i, 0});
    }
    return steps;
}

// Distances run from the anchor, with y growing downwards, and both limits are inclusive: 600 to
// 520 is exactly the 80 an up swipe needs, 521 is one short, and a drift of 30 still passes for
// down. An update of 850 ms does not yet expire the timeout, so 600 to 500 counts as 100 points;
// after 900 ms the old anchor at 600 no longer counts. The last case spans the whole int range,
// where a plain int subtraction would overflow.
INSTANTIATE_TEST_SUITE_P(
    Strokes, SwipeInputLayerScriptTest,
    ::testing::Values(
        SwipeCase{"upOncePerStroke",
                  {{'p', 500, 600, 0}, {'u', 100, 0, 0}, {'m', 510, 515, 0}, {'m', 510, 400, 0}, {'r', 510, 400, 0}},
                  "1118@0(510,515)"},
        // A drift of 80 would itself be a sideways stroke.
        SwipeCase{"upAtDistanceWithWidestDrift", {{'p', 500, 600, 0}, {'m', 579, 520, 0}}, "1118@0(579,520)"},
        SwipeCase{"upDriftOf80IsCaughtByRight", {{'p', 500, 600, 0}, {'m', 580, 520, 0}}, ""},
        SwipeCase{"upShortByOnePoint", {{'p', 500, 600, 0}, {'m', 500, 521, 0}}, ""},
        SwipeCase{"downStartAndFinish",
                  {{'p', 500, 300, 0}, {'m', 520, 341, 0}, {'m', 530, 500, 0}, {'r', 530, 520, 0}},
                  "1119@0(520,341) 1123@0(530,520)"},
        SwipeCase{"downDriftsTooFar", {{'p', 500, 300, 0}, {'m', 535, 341, 0}, {'r', 535, 341, 0}}, ""},
        SwipeCase{"downDriftAtTolerance", {{'p', 500, 300, 0}, {'m', 470, 340, 0}}, "1119@0(470,340)"},
        // Left qualifies first and reports nothing.
        SwipeCase{"diagonalCaughtByLeft", {{'p', 500, 600, 0}, {'m', 420, 520, 0}}, ""},
        SwipeCase{"rightPostsNothing", {{'p', 100, 300, 0}, {'m', 300, 300, 0}, {'r', 300, 300, 0}}, ""},
        // Caught sideways, the touch may still go on into a swipe.
        SwipeCase{"leftThenUp", {{'p', 500, 600, 0}, {'m', 400, 600, 0}, {'m', 420, 500, 0}}, "1118@0(420,500)"},
        SwipeCase{"cancelEndsADownSwipe", {{'p', 500, 300, 0}, {'m', 500, 360, 0}, {'c', 505, 380, 0}},
                  "1119@0(500,360) 1123@0(505,380)"},
        SwipeCase{"slowCrawlNeverSwipes", Crawl(), ""},
        SwipeCase{"timeoutMovesTheAnchor",
                  {{'p', 500, 600, 0}, {'m', 500, 550, 0}, {'u', 900, 0, 0}, {'m', 500, 500, 0}}, ""},
        SwipeCase{"withinTimeoutCounts",
                  {{'p', 500, 600, 0}, {'m', 500, 550, 0}, {'u', 850, 0, 0}, {'m', 500, 500, 0}}, "1118@0(500,500)"},
        SwipeCase{"twoFingersDown",
                  {{'p', 200, 300, 0},
                   {'p', 700, 300, 1},
                   {'m', 200, 350, 0},
                   {'m', 700, 350, 1},
                   {'r', 200, 360, 0},
                   {'r', 700, 370, 1}},
                  "1119@0(200,350) 1119@1(700,350) 1123@0(200,360) 1123@1(700,370)"},
        SwipeCase{"sixthTouchIgnored", {{'p', 500, 300, 5}, {'m', 500, 400, 5}, {'r', 500, 400, 5}}, ""},
        SwipeCase{"negativePointerIgnored", {{'p', 500, 300, -1}, {'m', 500, 400, -1}}, ""},
        SwipeCase{"moveWithoutPressIgnored", {{'m', 500, 400, 2}, {'r', 500, 400, 2}}, ""},
        SwipeCase{"farApartTouchesDoNotOverflow",
                  {{'p', std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0},
                   {'m', std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0}},
                  ""}),
    [](const ::testing::TestParamInfo<SwipeCase>& param) { return param.param.name; });

TEST(SwipeInputLayerTest, StartsWithNothingRegistered)
{
    SwipeInputLayer layer;
    EXPECT_EQ(layer.GetGameTimeout(), 0.0f);
    EXPECT_STREQ(layer.GetName(), "SpriteGraphicsLayer");
    for (int pointer = 0; pointer < SwipeInputLayer::kPointerCount; ++pointer) {
        EXPECT_EQ(layer.GetPointerTrack(pointer).state, SwipeInputLayer::kIdle);
        EXPECT_EQ(layer.GetPointerTrack(pointer).timer, 0.0f);
    }
    // A register type of 0 marks a direction as not registered.
    for (int type = 0; type < SwipeInputLayer::kSwipeTypeCount; ++type)
        EXPECT_EQ(layer.GetRegisteredSwipe(static_cast<SwipeInputLayer::SwipeType>(type)).registerType, 0);
    // Nothing registered, nothing recognised.
    InputRecorder recorder;
    layer.AddEventListener(&recorder);
    // 500 points straight up would be a swipe under any sensible minimum, so the silence comes
    // from the missing registration alone.
    Play(layer, {{'p', 500, 600, 0}, {'m', 500, 100, 0}, {'r', 500, 100, 0}});
    EXPECT_EQ(recorder.Take(), "");
}

TEST(SwipeInputLayerTest, TracksFollowPressSwipeAndRelease)
{
    SwipeInputLayer layer;
    RegisterAsInARace(layer);
    Play(layer, {{'p', 500, 300, 1}, {'u', 100, 0, 0}});
    EXPECT_EQ(layer.GetPointerTrack(1).state, SwipeInputLayer::kPressed);
    // Updates arrive in milliseconds but the timer counts seconds, the unit SetGameTimeout uses.
    EXPECT_FLOAT_EQ(layer.GetPointerTrack(1).timer, 0.1f);
    Play(layer, {{'m', 500, 350, 1}});
    const SwipeInputLayer::PointerTrack& track = layer.GetPointerTrack(1);
    // After a recognised stroke the state holds the swipe's own type. The anchor jumps to where it
    // was recognised and the timer restarts, so a further stroke by the same finger is measured
    // from there.
    EXPECT_EQ(track.state, SwipeInputLayer::Down);
    EXPECT_EQ(track.anchorY, 350);
    EXPECT_EQ(track.timer, 0.0f);
    Play(layer, {{'r', 500, 350, 1}});
    EXPECT_EQ(layer.GetPointerTrack(1).state, SwipeInputLayer::kIdle);
    // Lifted before any swipe: the track stays pressed until the next press.
    Play(layer, {{'p', 10, 10, 2}, {'r', 10, 10, 2}});
    EXPECT_EQ(layer.GetPointerTrack(2).state, SwipeInputLayer::kPressed);
}

TEST(SwipeInputLayerTest, ResetFinishesTheStrokesInProgress)
{
    SwipeInputLayer layer;
    RegisterAsInARace(layer);
    InputRecorder recorder;
    layer.AddEventListener(&recorder);
    // Finger 0 swipes down, finger 1 up, finger 2 only rests.
    Play(layer, {{'p', 200, 300, 0}, {'m', 200, 350, 0}, {'m', 210, 380, 0}, {'p', 700, 600, 1},
                 {'m', 700, 500, 1}, {'p', 400, 400, 2}});
    // Take also empties the recorder, so the next one holds only what Reset posts.
    EXPECT_EQ(recorder.Take(), "1119@0(200,350) 1118@1(700,500)");
    layer.Reset();
    // Only finger 0 has a finish to report, and it goes out at the last position seen, (210,380),
    // not where the swipe began. Up is registered without a finish, so finger 1 goes idle
    // silently.
    EXPECT_EQ(recorder.Take(), "1123@0(210,380)");
    EXPECT_EQ(layer.GetPointerTrack(0).state, SwipeInputLayer::kIdle);
    EXPECT_EQ(layer.GetPointerTrack(1).state, SwipeInputLayer::kIdle);
    // Reset ends swipes only; a finger that is down but has not swiped keeps its track.
    EXPECT_EQ(layer.GetPointerTrack(2).state, SwipeInputLayer::kPressed);
    // The finger lifted after the pause posts nothing more.
    Play(layer, {{'r', 210, 390, 0}});
    EXPECT_EQ(recorder.Take(), "");
}

TEST(SwipeInputLayerTest, EveryListenerHearsEverySwipeInOrder)
{
    SwipeInputLayer layer;
    RegisterAsInARace(layer);
    InputRecorder first;
    InputRecorder second(false);
    layer.AddEventListener(&first);
    layer.AddEventListener(&second);
    // Adding the same listener again is not filtered out: it is called once for each registration
    // and so hears the one swipe twice.
    layer.AddEventListener(&first);
    Play(layer, {{'p', 500, 300, 3}, {'m', 500, 350, 3}});
    EXPECT_EQ(first.Take(), "1119@3(500,350) 1119@3(500,350)");
    EXPECT_EQ(second.Take(), "1119@3(500,350)");
}

TEST(SwipeInputLayerTest, NeverConsumesATouch)
{
    SwipeInputLayer layer;
    RegisterAsInARace(layer);
    EXPECT_FALSE(layer.OnEvent(qx::PointerPressEvent(500, 300, 0)));
    // This move is 50 points down and so completes a swipe, yet it still returns false like the
    // rest.
    EXPECT_FALSE(layer.OnEvent(qx::PointerMoveEvent(500, 350, 0)));
    EXPECT_FALSE(layer.OnEvent(qx::PointerReleaseEvent(500, 350, 0)));
    EXPECT_FALSE(layer.OnUpdate(qx::Timestep(16)));
}

TEST(SwipeInputLayerTest, BadRegistrationsAreRefused)
{
    SwipeInputLayer layer;
    RegisterAsInARace(layer);
    struct Bad {
        const char* name;
        // A plain function pointer is enough because none of the lambdas below captures anything;
        // the layer comes in as the argument.
        void (*call)(SwipeInputLayer&);
    };
    // 4 and -1 lie just outside the four directions on either side, so accepting either would
    // index past the registrations.
    const Bad bad[] = {
        {"kind 4", [](SwipeInputLayer& l) { l.SetRegisterSwipe(static_cast<SwipeInputLayer::SwipeType>(4), 2, 1, 1); }},
        {"kind -1", [](SwipeInputLayer& l) { l.SetRegisterSwipe(static_cast<SwipeInputLayer::SwipeType>(-1), 2, 1, 1); }},
        {"negative distance", [](SwipeInputLayer& l) { l.SetRegisterSwipe(SwipeInputLayer::Up, 2, -1, 80); }},
        {"negative tolerance", [](SwipeInputLayer& l) { l.SetRegisterSwipe(SwipeInputLayer::Up, 2, 80, -5); }},
        {"negative timeout", [](SwipeInputLayer& l) { l.SetGameTimeout(-1.0f); }},
        {"NaN timeout", [](SwipeInputLayer& l) { l.SetGameTimeout(std::numeric_limits<float>::quiet_NaN()); }},
        {"null listener", [](SwipeInputLayer& l) { l.AddEventListener(nullptr); }},
    };
    for (const Bad& b : bad) {
        // A refusal has to be reported on stderr as well as ignored, and the name tells which
        // entry stayed quiet.
        const std::string log = qx::testsupport::CapturedStderr([&] { b.call(layer); });
        EXPECT_NE(log.find("refused"), std::string::npos) << b.name << ": " << log;
    }
    // The refused calls must leave the values from RegisterAsInARace whole, with no field of a bad
    // registration taken over.
    EXPECT_EQ(layer.GetGameTimeout(), 0.85f);
    EXPECT_EQ(layer.GetRegisteredSwipe(SwipeInputLayer::Up).minimumDistance, 80);
    EXPECT_EQ(layer.GetRegisteredSwipe(SwipeInputLayer::Up).tolerance, 80);
    // Still recognising as before, and the null listener was never added.
    InputRecorder recorder;
    layer.AddEventListener(&recorder);
    // 85 points up, enough for the original minimum of 80.
    Play(layer, {{'p', 500, 600, 0}, {'m', 500, 515, 0}});
    EXPECT_EQ(recorder.Take(), "1118@0(500,515)");
}

}  // namespace
