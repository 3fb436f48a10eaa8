/*
 * Runs a button through scripted pointer events and frame updates and checks what it answers,
 * which state it shows and when its click is reported. Each script runs against a new button: a
 * pointer step checks the return value at once, while state and click count are compared only
 * after an update, because the button moves through its states frame by frame. The other tests
 * follow a click up through the parent widgets, show that an update stays with the button itself,
 * and send events the button has to turn away.
 */
#include "qx/ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "WidgetTestKit.h"
#include "qx/LayerResizeEvent.h"
#include "qx/Timestep.h"
#include "support/Captured.h"

namespace {

using qx::ui::Button;
using widgettest::Rect;

// One step of a scripted touch: a pointer event with what the button
// answers, or a frame's update with the state it shows afterwards. Clicks
// are the number reported so far.
using widgettest::PointerKind;

// The kind decides which fields count: a pointer step is compared on consumed alone, an update
// step on shown and clicks alone. The other fields are filler.
struct Step {
    enum Kind { Pointer, Update } kind;
    PointerKind pointerKind;
    int x;
    int y;
    int pointer;
    bool consumed;
    Button::ButtonState shown;
    int clicks;
};

// The rectangle is x, y, width, height, so it spans x from 10 to 110 and y from 10 to 50; the
// outside point misses by x alone.
constexpr int kInX = 50, kInY = 30;      // inside the button {10, 10, 100, 40}
constexpr int kOutX = 200, kOutY = 30;   // outside it

// Normal and 0 fill the fields that the runner reads only for an update step.
Step Touch(PointerKind kind, bool inside, int pointer, bool consumed)
{
    return {Step::Pointer, kind, inside ? kInX : kOutX, inside ? kInY : kOutY, pointer, consumed, Button::Normal, 0};
}
Step PressIn(int pointer, bool consumed) { return Touch(PointerKind::Press, true, pointer, consumed); }
Step PressOut(int pointer, bool consumed) { return Touch(PointerKind::Press, false, pointer, consumed); }
Step MoveIn(int pointer, bool consumed) { return Touch(PointerKind::Move, true, pointer, consumed); }
Step MoveOut(int pointer, bool consumed) { return Touch(PointerKind::Move, false, pointer, consumed); }
Step ReleaseIn(int pointer, bool consumed) { return Touch(PointerKind::Release, true, pointer, consumed); }
Step ReleaseOut(int pointer, bool consumed) { return Touch(PointerKind::Release, false, pointer, consumed); }
// A cancel is expected to go unconsumed whichever finger it names, so the result is fixed here and
// not a parameter.
Step CancelOf(int pointer) { return Touch(PointerKind::Cancel, true, pointer, false); }
Step Frame(Button::ButtonState shown, int clicks)
{
    return {Step::Update, PointerKind::Press, 0, 0, 0, false, shown, clicks};
}

struct Script {
    const char* name;
    std::vector<Step> steps;
};

// Clicks are counted on the frame that first shows Released, not when the release event arrives.
// In the first script press and release both come before any frame, yet the first frame shows
// Pressed with 0 clicks, the second Released with 1 and the third Normal. A release inside after
// leaving likewise passes through Pressed again before Released.
std::vector<Script> Scripts()
{
    using B = Button;
    return {
        {"a tap within one frame still shows Pressed, then Released, then Normal",
         {PressIn(1, true), ReleaseIn(1, true), Frame(B::Pressed, 0), Frame(B::Released, 1), Frame(B::Normal, 1),
          Frame(B::Normal, 1)}},
        {"press, hold, release",
         {PressIn(1, true), Frame(B::Pressed, 0), Frame(B::Pressed, 0), ReleaseIn(1, true), Frame(B::Released, 1),
          Frame(B::Normal, 1)}},
        {"moving out and back in",
         {PressIn(1, true), Frame(B::Pressed, 0), MoveOut(1, true), Frame(B::PressedOutside, 0), MoveIn(1, true),
          Frame(B::Pressed, 0), ReleaseIn(1, true), Frame(B::Released, 1), Frame(B::Normal, 1)}},
        {"released outside: no click",
         {PressIn(1, true), Frame(B::Pressed, 0), MoveOut(1, true), ReleaseOut(1, true), Frame(B::Normal, 0),
          Frame(B::Normal, 0)}},
        {"released inside after leaving: a click",
         {PressIn(1, true), MoveOut(1, true), Frame(B::PressedOutside, 0), ReleaseIn(1, true), Frame(B::Pressed, 0),
          Frame(B::Released, 1), Frame(B::Normal, 1)}},
        {"a second finger is refused and its events are declined",
         {PressIn(1, true), Frame(B::Pressed, 0), PressIn(2, false), MoveOut(2, false), ReleaseIn(2, false),
          CancelOf(2), Frame(B::Pressed, 0), ReleaseIn(1, true), Frame(B::Released, 1)}},
        {"a cancel resets the button and is not consumed",
         {PressIn(1, true), Frame(B::Pressed, 0), CancelOf(1), Frame(B::Normal, 0), ReleaseIn(1, false),
          Frame(B::Normal, 0)}},
        {"a press while Released still shows is refused",
         {PressIn(1, true), ReleaseIn(1, true), Frame(B::Pressed, 0), Frame(B::Released, 1), PressIn(2, false),
          Frame(B::Normal, 1), PressIn(2, true), Frame(B::Pressed, 1)}},
        {"a press outside is refused, and so is what follows",
         {PressOut(1, false), MoveIn(1, false), ReleaseIn(1, false), Frame(B::Normal, 0)}},
    };
}

TEST(Button, FollowsOneFingerFromPressToRelease)
{
    for (const Script& script : Scripts()) {
        // A new button and a new counter for each script keep state and clicks from carrying over.
        auto button = boost::make_shared<Button>(L"ok");
        button->bounds = Rect(10, 10, 100, 40);
        int clicks = 0;
        button->SetClickHandler([&clicks] { ++clicks; });
        int index = 0;
        for (const Step& s : script.steps) {
            const std::string where = std::string(script.name) + ", step " + std::to_string(index++);
            if (s.kind == Step::Pointer) {
                EXPECT_EQ(widgettest::SendPointer(*button, s.pointerKind, s.x, s.y, s.pointer), s.consumed) << where;
                // The state is not compared after an event, since it is expected to follow only
                // with the next update.
                continue;
            }
            button->OnUpdate(qx::Timestep(16));
            EXPECT_EQ(button->GetState(), s.shown) << where;
            EXPECT_EQ(clicks, s.clicks) << where;
        }
    }
}

TEST(Button, WithoutAHandlerTheClickBubblesUpWithTheButtonsName)
{
    auto taker = boost::make_shared<widgettest::ReportTaker>();
    auto middle = boost::make_shared<widgettest::RecordingWidget>(L"middle");
    auto button = boost::make_shared<Button>(L"Back");
    button->bounds = Rect(0, 0, 10, 10);
    taker->AppendChild(middle);
    middle->AppendChild(button);

    EXPECT_TRUE(taker->SendEvent(qx::PointerPressEvent(5, 5, 0)));
    EXPECT_TRUE(taker->SendEvent(qx::PointerReleaseEvent(5, 5, 0)));
    // The first frame shows the press and the second the release, so the list must still be empty
    // between the two updates.
    taker->OnUpdate(qx::Timestep(16));
    EXPECT_TRUE(taker->clicks.empty());
    taker->OnUpdate(qx::Timestep(16));
    // An assertion that stops the test, because the element access below needs the entry to exist.
    ASSERT_EQ(taker->clicks.size(), 1u);
    EXPECT_EQ(taker->clicks[0], qx::String(L"Back"));
    ASSERT_FALSE(middle->seen.empty());
    EXPECT_EQ(middle->seen.back().id, qx::kClickEventId) << "the parents in between see it on its way up";

    // With a handler, nothing is posted.
    int handled = 0;
    button->SetClickHandler([&handled] { ++handled; });
    // Called directly, without a press or a frame, so the choice between handler and report is
    // tested in OnClick alone. The one click the taker still holds is from the first half.
    button->OnClick();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(taker->clicks.size(), 1u);
}

TEST(Button, ItsUpdateUpdatesNeitherItsChildrenNorItsAnimation)
{
    auto button = boost::make_shared<Button>(L"outer");
    auto inner = boost::make_shared<Button>(L"inner");
    button->AppendChild(inner);
    // SetState does not show at once: GetState gives Normal until inner's own update has run. That
    // delay is what reveals whether the outer button's update reached the child.
    inner->SetState(Button::Pressed);
    button->OnUpdate(qx::Timestep(16));
    EXPECT_EQ(inner->GetState(), Button::Normal);
    inner->OnUpdate(qx::Timestep(16));
    EXPECT_EQ(inner->GetState(), Button::Pressed);
}

// Only real pointer events reach the handlers; a finger numbered below 0
// (the button's "nobody") is refused with a line.
TEST(Button, TakesOnlyPointerEventsOfRealFingers)
{
    using Impostor = widgettest::ImpostorEvent<qx::kPointerPressEventId>;
    Button button(L"b");
    button.bounds = Rect(0, 0, 10, 10);
    // The impostor is built with the press event's id, so a matching id alone must not be enough
    // to be taken.
    EXPECT_FALSE(button.OnEvent(Impostor()));
    // A layer resize must neither be consumed nor replace the 10 by 10 bounds.
    EXPECT_FALSE(button.OnEvent(qx::LayerResizeEvent(100, 100)));
    EXPECT_EQ(button.bounds, Rect(0, 0, 10, 10));

    // An idle button's pointer id is itself -1, so a release numbered -1 would pass a plain
    // comparison with the finger being followed.
    std::string log = qx::testsupport::CapturedStderr(
        [&] { EXPECT_FALSE(button.OnEvent(qx::PointerReleaseEvent(5, 5, -1))); });
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
    EXPECT_NE(log.find("pointer -1"), std::string::npos) << log;
    // Two frames are enough for an accepted release to reach Released, as in the scripts above, so
    // Normal after both means that nothing was started.
    button.OnUpdate(qx::Timestep(16));
    button.OnUpdate(qx::Timestep(16));
    EXPECT_EQ(button.GetState(), Button::Normal) << "no click from a finger that never pressed";
    EXPECT_EQ(button.GetPointerId(), -1);
}

}  // namespace
