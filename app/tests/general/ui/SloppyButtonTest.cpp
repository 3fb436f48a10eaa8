// The hold button: press, drift out and back, release and cancel by the
// tracked finger, fingers that are not tracked, and events it never keeps.

#include "general/ui/SloppyButton.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/LayerResizeEvent.h"
#include "support/Captured.h"

namespace {

using general::ui::SloppyButton;

// The button's bounds: x 10 to 29, y 20 to 39.
const qx::BaseRectangle<int> kBounds(10, 20, 20, 20);

// One touch: kind 'p' press, 'm' move, 'r' release, 'c' cancel.
struct Touch {
    char kind;
    int x;
    int y;
    int pointer;
};

// The callbacks in the order they came, e.g. "press touch(5,5) release".
class CallbackLog {
public:
    // Each callback writes its entry with a leading space, so entries join without knowing which
    // came first. The lambdas hold a pointer to this log, so the button must get no event once the
    // log is gone.
    void Attach(SloppyButton& button)
    {
        button.onPress = [this] { m_Out << " press"; };
        button.onRelease = [this] { m_Out << " release"; };
        button.onTouch = [this](int x, int y) { m_Out << " touch(" << x << "," << y << ")"; };
    }
    // Returns what was logged since the last call and empties the log, so every check sees the
    // callbacks of one step alone. The first leading space is cut: " press touch(5,5)" comes back
    // as "press touch(5,5)". An empty log is returned as it is, because substr(1) on an empty
    // string throws.
    std::string Take()
    {
        const std::string s = m_Out.str();
        m_Out.str("");
        return s.empty() ? s : s.substr(1);
    }

private:
    std::ostringstream m_Out;
};

// Passes back OnEvent's own result, which tells whether the button kept the event. Every letter
// other than p, m and r is sent as a cancel, so a mistyped kind in a table does not fail here but
// runs as a cancel.
bool Send(SloppyButton& button, const Touch& t)
{
    switch (t.kind) {
    case 'p':
        return button.OnEvent(qx::PointerPressEvent(t.x, t.y, t.pointer));
    case 'm':
        return button.OnEvent(qx::PointerMoveEvent(t.x, t.y, t.pointer));
    case 'r':
        return button.OnEvent(qx::PointerReleaseEvent(t.x, t.y, t.pointer));
    default:
        return button.OnEvent(qx::PointerCancelEvent(t.x, t.y, t.pointer));
    }
}

// One touch and what must hold right after it. The callbacks are those of this touch only, while
// state and tracked are what the button has come to over all the steps so far.
struct Step {
    Touch touch;
    const char* callbacks;
    SloppyButton::SloppyButtonState state;
    // The pointer the button follows, -1 in the rows that end idle. A dragged-out button still has
    // its finger here, which is how the same finger can press it again.
    int tracked;
};

struct ScriptCase {
    const char* name;
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

class SloppyButtonScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(SloppyButtonScript, FollowsTheTrackedFinger)
{
    // One button lives through all the steps of a case, so a row depends on the state its
    // predecessors left and rows can't be reordered freely.
    SloppyButton button(L"Accelerate");
    button.bounds = kBounds;
    CallbackLog log;
    log.Attach(button);
    const ScriptCase& c = GetParam();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        EXPECT_FALSE(Send(button, s.touch)) << "step " << i << ": a button never keeps a touch";
        // Take has to run at every step, even where nothing is expected, or the callbacks of one
        // step would show up in the next.
        EXPECT_EQ(log.Take(), s.callbacks) << "step " << i;
        EXPECT_EQ(button.state, s.state) << "step " << i;
        EXPECT_EQ(button.trackedPointer, s.tracked) << "step " << i;
    }
}

constexpr auto kIdle = SloppyButton::Idle;
constexpr auto kPressed = SloppyButton::Pressed;
constexpr auto kOut = SloppyButton::DraggedOut;

// Touches are given in the coordinates of the bounds, onTouch reports them from the button's
// corner: (15,25) less (10,20) gives touch(5,5). An idle button taken by a finger sliding on gets
// a press alone, and touch follows with the next move; a tracked finger coming back from outside
// gets press and touch from the same move.
INSTANTIATE_TEST_SUITE_P(
    Touches, SloppyButtonScript,
    ::testing::Values(
        ScriptCase{"PressMoveInsideRelease",
                   {{{'p', 15, 25, 0}, "press touch(5,5)", kPressed, 0},
                    {{'m', 29, 39, 0}, "touch(19,19)", kPressed, 0},
                    {{'r', 29, 39, 0}, "release", kIdle, -1}}},
        // Left and top edges are inside, right and bottom ones outside.
        ScriptCase{"PressOnTheFarEdgesIsOutside",
                   {{{'p', 30, 25, 0}, "", kIdle, -1},
                    {{'p', 15, 40, 1}, "", kIdle, -1},
                    {{'p', 10, 20, 2}, "press touch(0,0)", kPressed, 2}}},
        ScriptCase{"DriftOutAndBackThenLiftOutside",
                   {{{'p', 15, 25, 3}, "press touch(5,5)", kPressed, 3},
                    {{'m', 40, 25, 3}, "release", kOut, 3},
                    {{'m', 45, 25, 3}, "", kOut, 3},
                    {{'m', 12, 22, 3}, "press touch(2,2)", kPressed, 3},
                    {{'m', 5, 5, 3}, "release", kOut, 3},
                    {{'r', 5, 5, 3}, "", kIdle, -1}}},
        ScriptCase{"PressOutsideThenSlideOn",
                   {{{'p', 0, 0, 0}, "", kIdle, -1},
                    {{'m', 11, 21, 0}, "press", kPressed, 0},
                    {{'m', 12, 21, 0}, "touch(2,1)", kPressed, 0},
                    {{'m', 50, 21, 0}, "release", kOut, 0},
                    {{'m', 12, 21, 0}, "press touch(2,1)", kPressed, 0},
                    {{'m', 50, 21, 0}, "release", kOut, 0},
                    {{'r', 50, 21, 0}, "", kIdle, -1}}},
        ScriptCase{"TwoFingers",
                   {{{'p', 15, 25, 0}, "press touch(5,5)", kPressed, 0},
                    {{'p', 16, 26, 1}, "", kPressed, 0},
                    {{'m', 17, 26, 1}, "", kPressed, 0},
                    {{'r', 17, 26, 1}, "", kPressed, 0},
                    {{'p', 16, 26, 1}, "", kPressed, 0},
                    {{'r', 15, 25, 0}, "release", kIdle, -1},
                    {{'m', 16, 27, 1}, "press", kPressed, 1},
                    {{'r', 16, 27, 1}, "release", kIdle, -1}}},
        ScriptCase{"OtherFingerDoesNotTakeADraggedOutButton",
                   {{{'p', 15, 25, 0}, "press touch(5,5)", kPressed, 0},
                    {{'m', 99, 25, 0}, "release", kOut, 0},
                    {{'p', 15, 25, 1}, "", kOut, 0},
                    {{'m', 16, 25, 1}, "", kOut, 0},
                    {{'c', 16, 25, 1}, "", kOut, 0},
                    {{'c', 99, 25, 0}, "", kIdle, -1}}},
        ScriptCase{"CancelReleasesLikeALift",
                   {{{'p', 15, 25, 4}, "press touch(5,5)", kPressed, 4},
                    {{'c', 15, 25, 4}, "release", kIdle, -1},
                    {{'c', 15, 25, 4}, "", kIdle, -1},
                    {{'r', 15, 25, 4}, "", kIdle, -1}}},
        // The touch view numbers fingers from 0; -1 is the "no finger" mark
        // of an idle button and must not drive it.
        ScriptCase{"NegativePointerIsRefused",
                   {{{'m', 15, 25, -1}, "", kIdle, -1},
                    {{'p', 15, 25, -1}, "", kIdle, -1},
                    {{'p', 15, 25, 0}, "press touch(5,5)", kPressed, 0},
                    {{'r', 15, 25, -1}, "", kPressed, 0}}}),
    [](const ::testing::TestParamInfo<ScriptCase>& param) { return std::string(param.param.name); });

// The rule behind the table: entering Pressed from another state calls onPress, leaving it calls
// onRelease, and every other change, or none, is silent. Going from dragged out to idle is silent
// because the release was already told when the finger left.
TEST(SloppyButtonState, CallbacksFollowTheStateChange)
{
    struct Case {
        const char* name;
        SloppyButton::SloppyButtonState from;
        SloppyButton::SloppyButtonState to;
        const char* callbacks;
    };
    const Case cases[] = {
        {"idle to pressed", kIdle, kPressed, "press"},
        {"dragged out to pressed", kOut, kPressed, "press"},
        {"pressed to idle", kPressed, kIdle, "release"},
        {"pressed to dragged out", kPressed, kOut, "release"},
        {"dragged out to idle", kOut, kIdle, ""},
        {"idle to dragged out", kIdle, kOut, ""},
        {"pressed again", kPressed, kPressed, ""},
        {"idle again", kIdle, kIdle, ""},
    };
    for (const Case& c : cases) {
        SloppyButton button(L"Brake");
        CallbackLog log;
        log.Attach(button);
        // Written straight to the field so that reaching the starting state logs nothing; only
        // SetState below may call back.
        button.state = c.from;
        button.SetState(c.to);
        EXPECT_EQ(log.Take(), c.callbacks) << c.name;
        EXPECT_EQ(button.state, c.to) << c.name;
    }
}

TEST(SloppyButtonState, EmptyCallbacksAreSkipped)
{
    // No callback is set here, and the touches still go through press, move and release, the three
    // places where one would be called.
    SloppyButton button(L"Nitro");
    button.bounds = kBounds;
    EXPECT_EQ(button.state, kIdle);
    EXPECT_EQ(button.trackedPointer, -1);
    button.OnEvent(qx::PointerPressEvent(15, 25, 0));
    button.OnEvent(qx::PointerMoveEvent(16, 25, 0));
    button.OnEvent(qx::PointerReleaseEvent(16, 25, 0));
    EXPECT_EQ(button.state, kIdle);
}

TEST(SloppyButtonEvents, NegativePointerGetsALogLine)
{
    SloppyButton button(L"HandBrake");
    button.bounds = kBounds;
    // The pointer is -2 and not -1, so the refusal is shown to cover negative numbers beyond the
    // idle mark, and the log must name the number it refused.
    const std::string log = qx::testsupport::CapturedStderr([&] { button.OnEvent(qx::PointerPressEvent(15, 25, -2)); });
    EXPECT_NE(log.find("-2"), std::string::npos) << log;
    EXPECT_EQ(button.state, kIdle);
}

TEST(SloppyButtonEvents, OverlappingButtonsBothSeeTheSameTouch)
{
    qx::ui::Widget root(L"root");
    const auto accelerate = boost::make_shared<SloppyButton>(L"Accelerate");
    const auto nitro = boost::make_shared<SloppyButton>(L"Nitro");
    accelerate->bounds = kBounds;
    // This one spans x 20 to 39 and the first x 10 to 29, so they share 20 to 29 and the touch at
    // x 25 lies in both.
    nitro->bounds = qx::BaseRectangle<int>(20, 20, 20, 20);
    root.AppendChild(accelerate);
    root.AppendChild(nitro);
    EXPECT_FALSE(root.SendEvent(qx::PointerPressEvent(25, 25, 0)));
    EXPECT_EQ(accelerate->state, kPressed);
    EXPECT_EQ(nitro->state, kPressed);
    EXPECT_FALSE(root.SendEvent(qx::PointerReleaseEvent(25, 25, 0)));
    EXPECT_EQ(accelerate->state, kIdle);
    EXPECT_EQ(nitro->state, kIdle);
}

TEST(SloppyButtonEvents, OtherEventsAreIgnored)
{
    SloppyButton button(L"Accelerate");
    button.bounds = kBounds;
    // The widget base would take a resize and re-lay itself out; a hold
    // button's bounds are placed by its layer.
    EXPECT_FALSE(button.OnEvent(qx::LayerResizeEvent(100, 100)));
    // Still the 20 from kBounds, where taking the resize could have brought in its 100.
    EXPECT_EQ(button.bounds.width, 20);
    EXPECT_EQ(button.state, kIdle);
}

}  // namespace
