/*
 * Feeds platform touches to the interactive view and compares the pointer events that reach its
 * listener. The view recognises a finger by matching a touch's previous position with the last
 * position it stored, so the tests describe each touch by both positions. They cover how ids are
 * given out and reused, what happens when positions coincide, cancelling, and the effect of the
 * orientation.
 */
#include "platform/linux/qx/ViewInteractive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qx/IEventListener.h"
#include "qx/Orientation.h"
#include "qx/PointerEvent.h"

namespace {

struct Sent {
    int id, x, y, pointer;
    bool operator==(const Sent& o) const { return id == o.id && x == o.x && y == o.y && pointer == o.pointer; }
};

// Lets a failed comparison print the events in readable form.
std::ostream& operator<<(std::ostream& os, const Sent& s)
{
    return os << "{" << s.id << ", " << s.x << ", " << s.y << ", " << s.pointer << "}";
}

class Recorder : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& e) override
    {
        // The id decides which class the event is cast to, so the two must agree. An unknown id
        // fails the test.
        switch (e.GetEventId()) {
        case 1: Add(static_cast<const qx::PointerPressEvent&>(e)); break;
        case 2: Add(static_cast<const qx::PointerMoveEvent&>(e)); break;
        case 3: Add(static_cast<const qx::PointerReleaseEvent&>(e)); break;
        case 4: Add(static_cast<const qx::PointerCancelEvent&>(e)); break;
        default: ADD_FAILURE() << "unexpected event " << e.GetEventId();
        }
        return true;
    }
    // One template serves all four event classes, as each has the same getters.
    template <class E>
    void Add(const E& p)
    {
        sent.push_back({p.GetEventId(), p.GetX(), p.GetY(), p.GetPointer()});
    }
    std::vector<Sent> sent;
};

qx::PlatformTouch At(float x, float y) { return {x, y, x, y}; }
// The fields hold the present position first and the previous one second, the reverse of the
// arguments here.
qx::PlatformTouch Move(float fromX, float fromY, float x, float y) { return {x, y, fromX, fromY}; }

class ViewInteractiveTest : public testing::Test {
protected:
    Recorder recorder;
    // Declared after the recorder, so it is destroyed before the listener it points to.
    qx::ViewInteractive view{&recorder};
};

TEST_F(ViewInteractiveTest, NewFingerTakesTheSmallestFreeId)
{
    view.TouchesBegan({At(10, 10), At(20, 20)});
    view.TouchesEnded({At(10, 10)});
    view.TouchesBegan({At(30, 30)});
    const std::vector<Sent> expected = {
        {1, 10, 10, 0}, {1, 20, 20, 1}, {3, 10, 10, 0}, {1, 30, 30, 0},
    };
    EXPECT_EQ(recorder.sent, expected);

    view.TouchesBegan({At(40, 40)});
    view.TouchesEnded({At(30, 30)});  // id 0 lifts; ids 1 and 2 stay
    view.TouchesBegan({At(50, 50)});
    // Ids 1 and 2 are still held, so the new finger gets 0 and not 3.
    EXPECT_EQ(recorder.sent.back(), (Sent{1, 50, 50, 0}));
}

TEST_F(ViewInteractiveTest, UntrackedMoveIsIgnoredAndReleaseUsesTheLastKnownPosition)
{
    view.TouchesBegan({At(5, 5)});
    view.TouchesMoved({Move(100, 100, 101, 101)});  // matches nothing
    view.TouchesMoved({Move(5, 5, 8, 9)});
    // Found by its previous position (8, 9). The release is reported there, and (12, 14) is never
    // sent.
    view.TouchesEnded({Move(8, 9, 12, 14)});  // the last movement arrives with the end
    const std::vector<Sent> expected = {{1, 5, 5, 0}, {2, 8, 9, 0}, {3, 8, 9, 0}};
    EXPECT_EQ(recorder.sent, expected);
    EXPECT_TRUE(view.GetTouches().empty());
}

TEST_F(ViewInteractiveTest, ClearInputCancelsEveryTouchInTrackingOrder)
{
    view.TouchesBegan({At(1, 1), At(2, 2), At(3, 3)});
    recorder.sent.clear();
    view.ClearInput();
    const std::vector<Sent> expected = {{4, 1, 1, 0}, {4, 2, 2, 1}, {4, 3, 3, 2}};
    EXPECT_EQ(recorder.sent, expected);
    EXPECT_TRUE(view.GetTouches().empty());
    view.TouchesBegan({At(9, 9)});
    EXPECT_EQ(recorder.sent.back().pointer, 0);
}

TEST_F(ViewInteractiveTest, SamePositionMatchesTheOlderEntry)
{
    view.TouchesBegan({At(7, 7)});
    view.TouchesBegan({At(7, 7)});  // found, not added
    // Its previous position (0, 0) matches no entry, so it is added at (3, 3) with id 1.
    view.TouchesBegan({Move(0, 0, 3, 3)});
    ASSERT_EQ(view.GetTouches().size(), 2u);
    view.TouchesEnded({At(3, 3)});
    EXPECT_EQ(recorder.sent.back(), (Sent{3, 3, 3, 1}));
}

TEST_F(ViewInteractiveTest, CoincidentFingersLeaveNoStuckEntry)
{
    view.TouchesBegan({At(4, 4), At(6, 6)});
    view.TouchesMoved({Move(6, 6, 4, 4)});  // the second finger slides onto the first
    // Both entries now stand at (4, 4), and each ended touch must remove one of them, not match
    // the same one twice.
    view.TouchesEnded({At(4, 4), At(4, 4)});
    EXPECT_TRUE(view.GetTouches().empty());
    view.TouchesBegan({At(1, 1)});
    EXPECT_EQ(recorder.sent.back().pointer, 0);
}

TEST_F(ViewInteractiveTest, PositionsAreTruncatedThenTurnedToTheOrientation)
{
    qx::Orientation turned(768, 1024, 90);
    view.SetQXOrientation(&turned);
    view.TouchesBegan({At(10.9f, 20.2f)});
    int x = 10, y = 20;
    // Turns x and y in place. The input is already cut to 10 and 20, because truncation comes
    // before the turn.
    turned.Transform(x, y);
    EXPECT_EQ(recorder.sent.back(), (Sent{1, x, y, 0}));
}

TEST(ViewInteractiveStatusBarTest, StatusBarFollowsTheAngle)
{
    struct Case {
        int angle;
        int status;
    };
    // An angle outside the four quarter turns, such as 45, gives the same status as -90.
    const Case cases[] = {{0, 1}, {90, 3}, {180, 2}, {-90, 4}, {45, 4}};
    qx::ViewInteractive view(nullptr);
    for (const Case& c : cases) {
        qx::Orientation o(768, 1024, c.angle);
        EXPECT_FALSE(view.SetQXOrientation(&o));
        EXPECT_EQ(view.GetStatusBarOrientation(), c.status) << c.angle;
    }
}

TEST(ViewInteractiveNoListenerTest, TouchesAreTrackedWithoutAListener)
{
    qx::ViewInteractive view(nullptr);
    view.TouchesBegan({At(1, 1), At(2, 2)});
    ASSERT_EQ(view.GetTouches().size(), 2u);
    // Ids are handed out as usual, so the second finger has 1.
    EXPECT_EQ(view.GetTouches().back().pointer, 1);
}

}  // namespace
