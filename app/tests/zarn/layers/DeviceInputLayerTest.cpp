// The touch and tilt layer on a 1024 x 768 race stack: the three regions
// and the dead corner, fingers sliding between regions, several fingers,
// the touch the HUD claims, pausing and resuming under manual acceleration,
// and tilt steering on every update.

#include "zarn/layers/DeviceInputLayer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "InputRecorder.h"
#include "general/ui/SloppyButton.h"
#include "qx/BackgroundLayer.h"
#include "qx/Color.h"
#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "support/Captured.h"
#include "support/FakeAccelerometer.h"
#include "support/GLRendererTarget.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/layers/SwipeInputLayer.h"

namespace {

using inputtest::InputRecorder;
using inputtest::Play;
using inputtest::Step;
using zarn::layers::DeviceInputLayer;

// The layer on a stack of the given size, with a recorder listening.
class DeviceInputFixture {
public:
    // Sets the swipe flag before the layer is built, so the layer finds the chosen setting whether
    // it reads it at construction or later. The recorder listens before the layer joins the stack,
    // so anything posted while joining would show up in the first Take().
    explicit DeviceInputFixture(bool handBrakeBySwipe, int width = 1024, int height = 768) : m_Tweaks(3)
    {
        m_Tweaks.m_ControlsSwipeTriggersHandbrake = handBrakeBySwipe;
        layer = boost::make_shared<DeviceInputLayer>(&m_Tweaks);
        layer->AddEventListener(&recorder);
        stack.SetOrientation(boost::make_shared<qx::Orientation>(width, height, 0));
        stack.Push(layer);
    }

    // Sends the steps through the stack rather than straight to the layer, so the swipe layer gets
    // them too and its strokes end up in the same log. The qualified name is needed: a plain Play
    // here would find this member and not the free function.
    void Play(const std::vector<Step>& steps) { inputtest::Play(stack, steps); }

    // Declared first and so destroyed last: the layer is given its address and must not outlive
    // it.
    zarn::debug::Tweaks m_Tweaks;
    qx::LayerStack stack;
    boost::shared_ptr<DeviceInputLayer> layer;
    InputRecorder recorder;
};

// One script of touches and the log it must give. A step holds its kind ('p' press, 'm' move, 'r'
// release, 'c' cancel), the position and the pointer id; heard lists event ids in the order they
// are posted.
struct TouchCase {
    const char* name;
    bool handBrakeBySwipe;
    std::vector<Step> steps;
    const char* heard;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TouchCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TouchCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeviceInputLayerTouchTest : public ::testing::TestWithParam<TouchCase> {};

// Each case gets a fresh fixture, so no held finger carries over. The log is not cleared before
// the touches, so the expected text also proves that setting up posts nothing.
TEST_P(DeviceInputLayerTouchTest, PostsTheEventsOfTheScript)
{
    DeviceInputFixture f(GetParam().handBrakeBySwipe);
    f.Play(GetParam().steps);
    EXPECT_EQ(f.recorder.Take(), GetParam().heard);
}

// Start and stop ids come in pairs: 1001/1002 accelerate, 1003/1004 brake, 1005/1006 handbrake; a
// stroke adds its pointer and position, as in 1118@0(700,200). The edge cases pin half-open
// bounds: at y 255, x 511 is still handbrake and x 512 is the dead corner, while x 1024 is off the
// layer. In slideBrakeToAccelerate the press gives 1003, the move gives 1001 and then 1004, and
// the lift gives 1002. The lambda's names become part of the test names, so they must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Touches, DeviceInputLayerTouchTest,
    ::testing::Values(
        TouchCase{"deadCornerPostsNothing", false, {{'p', 800, 100, 0}, {'r', 800, 100, 0}}, ""},
        TouchCase{"deadCornerEdge", false, {{'p', 512, 255, 0}, {'r', 512, 255, 0}}, ""},
        TouchCase{"handBrakeTopLeft", false, {{'p', 0, 0, 0}, {'r', 0, 0, 0}}, "1005 1006"},
        TouchCase{"handBrakeBottomRight", false, {{'p', 511, 255, 0}, {'r', 511, 255, 0}}, "1005 1006"},
        TouchCase{"brakeTopRight", false, {{'p', 511, 256, 0}, {'r', 511, 256, 0}}, "1003 1004"},
        TouchCase{"brakeBottomLeft", false, {{'p', 0, 767, 0}, {'r', 0, 767, 0}}, "1003 1004"},
        TouchCase{"accelerateTopLeft", false, {{'p', 512, 256, 0}, {'r', 512, 256, 0}}, "1001 1002"},
        TouchCase{"accelerateBottomRight", false, {{'p', 1023, 767, 0}, {'r', 1023, 767, 0}}, "1001 1002"},
        TouchCase{"offTheLayer", false, {{'p', 1024, 500, 0}, {'p', 300, 768, 1}}, ""},
        TouchCase{"handBrakeBySwipePostsNothing", true, {{'p', 100, 100, 0}, {'m', 110, 110, 0}, {'r', 110, 110, 0}},
                  ""},
        TouchCase{"cancelReleases", true, {{'p', 700, 500, 0}, {'c', 700, 500, 0}}, "1001 1002"},
        // The regions hear the move in the order accelerate, brake. The
        // stroke to the right is caught by the swipe layer and reported by
        // nobody; the brake region stays held, dragged out, and lets go
        // silently.
        TouchCase{"slideBrakeToAccelerate",
                  true,
                  {{'p', 300, 500, 0}, {'m', 700, 500, 0}, {'r', 700, 500, 0}},
                  "1003 1001 1004 1002"},
        // Off into the dead corner (an upward stroke, the nitro gesture) and
        // back.
        TouchCase{"leaveAccelerateAndReturn",
                  true,
                  {{'p', 700, 500, 0}, {'m', 700, 200, 0}, {'m', 700, 500, 0}, {'r', 700, 500, 0}},
                  "1001 1002 1118@0(700,200) 1001 1002"},
        TouchCase{"twoFingersEachStopsItsOwn",
                  true,
                  {{'p', 300, 500, 0}, {'p', 700, 500, 1}, {'r', 700, 500, 1}, {'r', 300, 500, 0}},
                  "1003 1001 1002 1004"},
        TouchCase{"secondFingerOnAHeldRegion",
                  true,
                  {{'p', 700, 500, 0}, {'p', 800, 600, 1}, {'r', 800, 600, 1}, {'r', 700, 500, 0}},
                  "1001 1002"},
        // Down into the brake region: the brake region hears the move before
        // the handbrake region, and the stroke is a downward swipe as well.
        TouchCase{"handBrakeRegionWithoutSwipe",
                  false,
                  {{'p', 100, 100, 0}, {'m', 100, 300, 0}, {'r', 100, 300, 0}},
                  "1005 1003 1006 1119@0(100,300) 1004 1123@0(100,300)"},
        TouchCase{"downSwipeInTheBrakeRegion",
                  true,
                  {{'p', 300, 300, 0}, {'m', 300, 400, 0}, {'r', 300, 400, 0}},
                  "1003 1119@0(300,400) 1004 1123@0(300,400)"}),
    [](const ::testing::TestParamInfo<TouchCase>& param) { return param.param.name; });

TEST(DeviceInputLayerTest, RegionsAreNamedAndLaidOutByTheOrientation)
{
    DeviceInputFixture f(true);
    struct Region {
        const general::ui::SloppyButton& widget;
        const char* name;
        int x, y, width, height;
    };
    // The brake and accelerate regions share the rows from 256 down. Only the left half has a
    // region above them, which leaves x 512 to 1023, y 0 to 255 as the dead corner.
    const Region regions[] = {{*f.layer->GetHandBrakeRegion(), "HandBrake", 0, 0, 512, 256},
                              {*f.layer->GetBrakeRegion(), "Brake", 0, 256, 512, 512},
                              {*f.layer->GetAccelerateRegion(), "Accelerate", 512, 256, 512, 512}};
    for (const Region& r : regions) {
        EXPECT_EQ(qx::StringToStdString(r.widget.name), r.name);
        EXPECT_EQ(r.widget.bounds.x, r.x) << r.name;
        EXPECT_EQ(r.widget.bounds.y, r.y) << r.name;
        EXPECT_EQ(r.widget.bounds.width, r.width) << r.name;
        EXPECT_EQ(r.widget.bounds.height, r.height) << r.name;
    }
    // In the order accelerate, brake, handbrake under the root.
    const auto& children = f.layer->GetRootWidget()->GetChildren();
    // An assertion, since the lines below index the list. The order shows in the log: a finger
    // sliding from brake to accelerate posts the new start (1001) before the old stop (1004).
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], f.layer->GetAccelerateRegion());
    EXPECT_EQ(children[1], f.layer->GetBrakeRegion());
    EXPECT_EQ(children[2], f.layer->GetHandBrakeRegion());
    // A new orientation lays them out again.
    f.stack.SetOrientation(boost::make_shared<qx::Orientation>(2048, 1536, 0));
    // Both sides of the screen double, so each bound does too: x 512 becomes 1024, y 256 becomes
    // 512 and the brake's height 512 becomes 1024.
    EXPECT_EQ(f.layer->GetAccelerateRegion()->bounds.x, 1024);
    EXPECT_EQ(f.layer->GetAccelerateRegion()->bounds.y, 512);
    EXPECT_EQ(f.layer->GetBrakeRegion()->bounds.height, 1024);
}

// Half of 1023 is 511 in whole numbers, and both halves get that width: brake covers x 0 to 510,
// accelerate 511 to 1021, and column 1022 is left over.
TEST(DeviceInputLayerTest, OddWidthLeavesTheRightmostColumnToNoRegion)
{
    struct Point {
        int x;
        const char* heard;
    };
    const Point points[] = {{1022, ""}, {511, "1001 1002"}, {510, "1003 1004"}};
    for (const Point& p : points) {
        DeviceInputFixture f(true, 1023, 768);
        f.Play({{'p', p.x, 500, 0}, {'r', p.x, 500, 0}});
        EXPECT_EQ(f.recorder.Take(), p.heard) << "x " << p.x;
    }
}

// Claiming a touch posts the stop of the region holding it, but the region goes on tracking the
// finger. Stops can therefore repeat: pointer 0 causes 1002 when claimed, when it slides out and
// when it lifts. A listener must accept a stop with no start before it.
TEST(DeviceInputLayerTest, ClaimedTouchStopsAtOnceAndAgainWhenLifted)
{
    DeviceInputFixture f(false);
    f.Play({{'p', 700, 500, 0}, {'p', 300, 500, 1}, {'p', 100, 100, 2}});
    EXPECT_EQ(f.recorder.Take(), "1001 1003 1005");
    f.layer->SetInvalidPointerId(0);
    EXPECT_EQ(f.recorder.Take(), "1002");
    EXPECT_EQ(f.layer->GetAccelerateRegion()->trackedPointer, 0);
    // Sliding on, the claimed finger starts nothing, not even in an idle
    // region.
    f.Play({{'m', 710, 520, 0}, {'m', 720, 100, 0}, {'m', 720, 500, 0}});
    // The 1002 comes from leaving the region at y 100, and the same move is an upward stroke.
    // Coming back at y 500 would post 1001 for an unclaimed finger.
    EXPECT_EQ(f.recorder.Take(), "1002 1118@0(720,100)");
    f.Play({{'r', 720, 500, 0}});
    EXPECT_EQ(f.recorder.Take(), "1002");
    f.layer->SetInvalidPointerId(1);
    f.layer->SetInvalidPointerId(2);
    EXPECT_EQ(f.recorder.Take(), "1004 1006");
    // A touch nobody holds changes nothing.
    f.layer->SetInvalidPointerId(7);
    // A region without a finger has -1 as its trackedPointer, so this id must not be taken for a
    // match with an idle region.
    f.layer->SetInvalidPointerId(-1);
    EXPECT_EQ(f.recorder.Take(), "");
}

// With the handbrake on the swipe, its region still takes the finger but posts neither start nor
// stop, so the claim has no stop to post either.
TEST(DeviceInputLayerTest, ClaimedTouchOnTheHandBrakeWithSwipe)
{
    DeviceInputFixture f(true);
    f.Play({{'p', 100, 100, 0}});
    f.layer->SetInvalidPointerId(0);
    f.Play({{'r', 100, 100, 0}});
    EXPECT_EQ(f.recorder.Take(), "");
}

TEST(DeviceInputLayerTest, PauseLetsGoOfTheHeldRegions)
{
    struct PauseCase {
        const char* name;
        bool handBrakeBySwipe;
        const char* heardOnReset;
        int handBrakePointerAfter;
    };
    // With the handbrake on the swipe, Reset() leaves its region alone: pointer 2 stays tracked
    // and no 1006 is posted. Otherwise that region is let go like the other two.
    const PauseCase cases[] = {{"handbrake by swipe", true, "1002 1004", 2},
                               {"handbrake region", false, "1002 1004 1006", -1}};
    for (const PauseCase& c : cases) {
        DeviceInputFixture f(c.handBrakeBySwipe);
        f.Play({{'p', 700, 500, 0}, {'p', 300, 500, 1}, {'p', 100, 100, 2}});
        // Drops the start events, so the next Take() holds only what Reset() posts.
        f.recorder.Take();
        f.layer->Reset();
        EXPECT_EQ(f.recorder.Take(), c.heardOnReset) << c.name;
        EXPECT_EQ(f.layer->GetAccelerateRegion()->trackedPointer, -1) << c.name;
        EXPECT_EQ(f.layer->GetAccelerateRegion()->state, general::ui::SloppyButton::Idle) << c.name;
        EXPECT_EQ(f.layer->GetBrakeRegion()->trackedPointer, -1) << c.name;
        EXPECT_EQ(f.layer->GetHandBrakeRegion()->trackedPointer, c.handBrakePointerAfter) << c.name;
        // The fingers lifted after the pause post nothing more.
        f.Play({{'r', 700, 500, 0}, {'r', 300, 500, 1}});
        EXPECT_EQ(f.recorder.Take(), "") << c.name;
    }
}

// The stop was already posted when the finger left the region, so Reset() must not post a second
// one, yet it still has to forget the finger.
TEST(DeviceInputLayerTest, PauseWhileDraggedOutPostsNothing)
{
    DeviceInputFixture f(true);
    // Too slanted to be a stroke.
    f.Play({{'p', 700, 500, 0}, {'m', 900, 100, 0}});
    EXPECT_EQ(f.recorder.Take(), "1001 1002");
    f.layer->Reset();
    EXPECT_EQ(f.recorder.Take(), "");
    EXPECT_EQ(f.layer->GetAccelerateRegion()->trackedPointer, -1);
}

// ManualControlSet() looks at the accelerate region as it stands: an unclaimed finger on it gives
// a start, a claimed one gives nothing, and any other case here gives a stop.
TEST(DeviceInputLayerTest, ResumingUnderManualAcceleration)
{
    struct ResumeCase {
        const char* name;
        std::vector<Step> touches;
        // The pointer to claim before resuming, or -1 for none.
        int claimed;
        const char* heard;
    };
    const ResumeCase cases[] = {
        {"no finger", {}, -1, "1002"},
        {"finger on accelerate", {{'p', 700, 500, 0}}, -1, "1001"},
        {"claimed finger on accelerate", {{'p', 700, 500, 3}}, 3, ""},
        {"finger on brake only", {{'p', 300, 500, 0}}, -1, "1002"},
        // Dragged off, the finger has stopped the car and posts nothing when
        // it lifts out there: starting now would keep the throttle open.
        {"finger dragged off accelerate", {{'p', 700, 500, 0}, {'m', 900, 100, 0}}, -1, "1002"},
    };
    for (const ResumeCase& c : cases) {
        DeviceInputFixture f(true);
        f.Play(c.touches);
        if (c.claimed >= 0)
            f.layer->SetInvalidPointerId(c.claimed);
        // Drops the touches' own events, including the stop that a claim posts at once, so that
        // only the answer to ManualControlSet() is compared.
        f.recorder.Take();
        f.layer->ManualControlSet();
        EXPECT_EQ(f.recorder.Take(), c.heard) << c.name;
    }
}

// The same finger without the pause gives 1001 on resuming. Reset() has made the region forget it,
// so here it counts as no finger at all.
TEST(DeviceInputLayerTest, PauseThenResumeStopsEvenWithTheFingerDown)
{
    DeviceInputFixture f(true);
    f.Play({{'p', 700, 500, 0}});
    f.layer->Reset();
    f.recorder.Take();
    f.layer->ManualControlSet();
    EXPECT_EQ(f.recorder.Take(), "1002");
}

TEST(DeviceInputLayerTest, EveryUpdatePostsTheTiltAngle)
{
    // Created before the fixture, and so still there when the layer is destroyed.
    qx::testsupport::FakeAccelerometer device;
    DeviceInputFixture f(true);
    // Gravity for a 30 degree tilt: sin 30 is 0.5 and cos 30 is about 0.866. The angle has the
    // opposite sign to x, hence -30 here and 90 for x = -1 below.
    device.Feed(0.5f, 0.0f, -0.8660254f);
    f.Play({{'u', 16, 0, 0}});
    EXPECT_EQ(f.recorder.Take(), "1020:-30");
    // No new reading: the last angle again, with no finger on the glass.
    f.Play({{'u', 16, 0, 0}, {'u', 16, 0, 0}});
    EXPECT_EQ(f.recorder.Take(), "1020:-30 1020:-30");
    device.Feed(-1.0f, 0.0f, 0.0f);
    f.Play({{'p', 700, 500, 0}, {'u', 16, 0, 0}});
    EXPECT_EQ(f.recorder.Take(), "1001 1020:90");
    EXPECT_FALSE(f.layer->OnUpdate(qx::Timestep(16)));
}

TEST(DeviceInputLayerTest, ReadingsThatAreNotNumbersDoNotSteer)
{
    qx::testsupport::FakeAccelerometer device;
    DeviceInputFixture f(true);
    device.Feed(0.0f, 0.0f, -1.0f);
    f.Play({{'u', 16, 0, 0}});
    device.Feed(std::numeric_limits<float>::quiet_NaN(), 0.0f, -1.0f);
    // Only the update runs inside the capture, so the message has to come from the layer's update
    // and not from feeding the reading. The update still posts an angle, the 0 of the reading
    // before.
    const std::string log = qx::testsupport::CapturedStderr([&] { f.Play({{'u', 16, 0, 0}}); });
    EXPECT_NE(log.find("not finite"), std::string::npos) << log;
    EXPECT_EQ(f.recorder.Take(), "1020:0 1020:0");
}

TEST(DeviceInputLayerTest, NeverConsumesATouch)
{
    DeviceInputFixture f(false);
    for (const Step& s : std::vector<Step>{{'p', 700, 500, 0}, {'m', 300, 500, 0}, {'r', 300, 500, 0}}) {
        // Calls the layer directly, because the stack would hide its return value. The script
        // starts accelerate, slides to brake and lifts, so even touches that a region acts on are
        // left for other layers.
        const bool consumed = s.kind == 'p'   ? f.layer->OnEvent(qx::PointerPressEvent(s.x, s.y, s.pointer))
                              : s.kind == 'm' ? f.layer->OnEvent(qx::PointerMoveEvent(s.x, s.y, s.pointer))
                                              : f.layer->OnEvent(qx::PointerReleaseEvent(s.x, s.y, s.pointer));
        EXPECT_FALSE(consumed) << s.kind;
    }
}

TEST(DeviceInputLayerTest, NeitherInputLayerShowsOnTheScreen)
{
    // The 1024 x 768 layout scaled down by 16, so the regions meet at x 32, y 16, the point
    // sampled as the region border.
    constexpr int kWidth = 64;
    constexpr int kHeight = 48;
    std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(kWidth, kHeight);
    ASSERT_TRUE(target) << "no headless GL context";
    const boost::shared_ptr<qx::Orientation> orientation = boost::make_shared<qx::Orientation>(kWidth, kHeight, 0);
    target->GetRenderer()->SetOrientation(orientation);
    zarn::debug::Tweaks tweaks(3);
    qx::LayerStack stack;
    stack.SetOrientation(orientation);
    stack.Push(boost::make_shared<qx::BackgroundLayer>(qx::Color(40, 80, 120, 255)));
    const boost::shared_ptr<DeviceInputLayer> layer = boost::make_shared<DeviceInputLayer>(&tweaks);
    stack.Push(layer);
    // Two pushes give three layers: the device input layer brings the swipe layer with it, so the
    // drawing below covers both.
    ASSERT_EQ(stack.GetLayers().size(), 3u);
    // Fingers down on two regions change nothing either.
    inputtest::Play(stack, {{'p', 48, 30, 0}, {'p', 10, 5, 1}});
    stack.Draw(target->GetRenderer());
    // 0x285078FF is the background's own colour, 40, 80, 120, 255 in hex. Any tint from an input
    // layer would change a sample.
    support::ExpectPixels(*target, {
                                       {"handbrake region", 10, 5, 0x285078FFu},
                                       {"brake region", 10, 30, 0x285078FFu},
                                       {"accelerate region, held", 48, 30, 0x285078FFu},
                                       {"dead corner", 48, 5, 0x285078FFu},
                                       {"region border", 32, 16, 0x285078FFu},
                                   });
}

}  // namespace
