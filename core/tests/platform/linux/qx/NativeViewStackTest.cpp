/*
 * Checks a stack of native views by the calls it makes on its views and its window, and by their
 * order. FakeView and RecordingWindow append to one shared list, which the tests compare whole. A
 * push shows the view and then offers it the device orientation; a pop hides the top view and
 * stores the orientation of that moment. A push from another thread is carried out only when the
 * main thread runs its queue, and the last test reaches the stack through the Platform object.
 */
#include "platform/linux/qx/NativeViewStack.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/linux/qx/DeviceOrientation.h"
#include "platform/linux/qx/HostWindow.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "qx/Orientation.h"
#include "qx/Platform.h"

namespace {

// The views and the window write into the same list by reference, which keeps the order of calls
// between them and requires the list to outlive them.
typedef std::vector<std::string> Calls;

// A view named by a number; its native view pointer carries the name.
class FakeView : public qx::IView {
public:
    FakeView(Calls& calls, int name, int flags, bool takesOrientation)
        : m_Calls(calls), m_Name(name), m_Flags(flags), m_Takes(takesOrientation)
    {
    }
    qx::ViewHandle GetViewHandle() override
    {
        qx::ViewHandle h;
        // RecordingWindow::NameOf casts this pointer back to FakeView to find the name.
        h.view = this;
        h.flags = m_Flags;
        return h;
    }
    int GetUntransformedWidth() override { return 768; }
    int GetUntransformedHeight() override { return 1024; }
    void ClearInput() override {}
    const boost::shared_ptr<qx::Orientation>& GetOrientation() override { return m_Orientation; }
    bool SetOrientation(const boost::shared_ptr<qx::Orientation>& o) override
    {
        // Kept whether or not the view takes the orientation; only the return value differs.
        m_Orientation = o;
        m_Calls.push_back("orient " + std::to_string(m_Name) + " " + std::to_string(o->GetAngle()));
        // True ends the offering; false lets the stack go on to the view below.
        return m_Takes;
    }
    qx::IEventListener* GetListener() override { return nullptr; }
    int Name() const { return m_Name; }

private:
    Calls& m_Calls;
    int m_Name;
    int m_Flags;
    bool m_Takes;
    boost::shared_ptr<qx::Orientation> m_Orientation;
};

class RecordingWindow : public qx::HostWindow {
public:
    explicit RecordingWindow(Calls& calls) : m_Calls(calls) {}
    void MakeKeyAndVisible() override {}
    void ShowView(const qx::ViewHandle& h) override { m_Calls.push_back("show " + NameOf(h)); }
    void HideView(const qx::ViewHandle& h) override { m_Calls.push_back("hide " + NameOf(h)); }
    // The seconds are cut to a whole number, so "flip 1" stands for anything from 1 up to just
    // under 2.
    void BeginTransition(double seconds) override { m_Calls.push_back("flip " + std::to_string(int(seconds))); }
    void CommitTransition() override { m_Calls.push_back("commit"); }
    // The unnamed second argument is not recorded, so no test here depends on it.
    void SetStatusBarStyle(int style, bool) override { m_Calls.push_back("style " + std::to_string(style)); }
    void SetStatusBarHidden(bool hidden) override { m_Calls.push_back(hidden ? "bar hidden" : "bar shown"); }

private:
    static std::string NameOf(const qx::ViewHandle& h)
    {
        // Valid only for handles made by FakeView::GetViewHandle.
        return std::to_string(static_cast<FakeView*>(h.view)->Name());
    }
    Calls& m_Calls;
};

class NativeViewStackTest : public ::testing::Test {
protected:
    NativeViewStackTest() : window(calls), device(768.0f, 1024.0f), stack(window, mainThread, device)
    {
        // Landscape right reads as -90 in the tests. As this is not 0, an orientation that never
        // reached the views would show.
        device.SetOrientation(qx::DeviceOrientation::kLandscapeRight);
    }

    // With the default flags a push records just "show" and "orient": no transition and no status
    // bar calls.
    boost::shared_ptr<qx::IView> View(int name, int flags = 0, bool takes = false)
    {
        return boost::shared_ptr<qx::IView>(new FakeView(calls, name, flags, takes));
    }

    // The order of these members matters: the window refers to calls, and the stack is built from
    // the three members before it. They are destroyed in reverse, so the stack goes first.
    Calls calls;
    RecordingWindow window;
    qx::MainThreadQueue mainThread;
    qx::DeviceOrientation device;
    qx::NativeViewStack stack;
};

TEST_F(NativeViewStackTest, PushShowsTheViewAndGivesItTheDeviceOrientationWithoutStoringIt)
{
    ASSERT_TRUE(stack.PushView(View(1, qx::NativeViewStack::kShowStatusBar | qx::NativeViewStack::kAnimate)));
    // The transition encloses only the showing; the status bar follows the commit, and the
    // orientation comes last.
    EXPECT_EQ(calls, (Calls{"flip 1", "show 1", "commit", "style 0", "bar shown", "orient 1 -90"}));
    // Nothing stored: the view orientation follows the device until a pop.
    device.SetOrientation(qx::DeviceOrientation::kPortrait);
    // A stored orientation would still answer -90 here.
    EXPECT_EQ(stack.GetViewOrientation()->GetAngle(), 0);
}

TEST_F(NativeViewStackTest, PopHidesTheTopAndStoresTheDeviceOrientationOfThatMoment)
{
    stack.PushView(View(1));
    stack.PushView(View(2, qx::NativeViewStack::kShowStatusBar));
    // Drops what the pushes recorded, so the list below holds the pop's calls alone.
    calls.clear();
    device.SetOrientation(qx::DeviceOrientation::kLandscapeLeft);
    ASSERT_TRUE(stack.PopView());
    // The view below does not ask for the status bar: it goes.
    EXPECT_EQ(calls, (Calls{"hide 2", "bar hidden", "orient 1 90"}));
    device.SetOrientation(qx::DeviceOrientation::kPortrait);
    // The device is back at 0, yet the answer stays 90: from the pop on, the stored value counts.
    EXPECT_EQ(stack.GetViewOrientation()->GetAngle(), 90);
    EXPECT_EQ(stack.GetViewCount(), 1u);
}

TEST_F(NativeViewStackTest, StatusBarStaysWhenTheViewBelowAsksForIt)
{
    stack.PushView(View(1, qx::NativeViewStack::kShowStatusBar));
    stack.PushView(View(2, qx::NativeViewStack::kShowStatusBar));
    calls.clear();
    stack.PopView();
    // No status bar call at all, since the bar is wanted both before and after the pop.
    EXPECT_EQ(calls, (Calls{"hide 2", "orient 1 -90"}));
}

TEST_F(NativeViewStackTest, OrientationIsOfferedTopDownUntilAViewTakesIt)
{
    struct Case {
        std::vector<bool> takes;  // bottom first
        Calls expected;
    };
    // In the last case views 1 and 3 would both take it, but 3 is on top and is asked first, so 1
    // hears nothing.
    const Case cases[] = {
        {{false, false, false}, {"orient 3 180", "orient 2 180", "orient 1 180"}},
        {{false, true, false}, {"orient 3 180", "orient 2 180"}},
        {{true, false, true}, {"orient 3 180"}},
    };
    for (const Case& c : cases) {
        qx::NativeViewStack s(window, mainThread, device);
        for (size_t i = 0; i < c.takes.size(); ++i)
            s.PushView(View(int(i) + 1, 0, c.takes[i]));
        calls.clear();
        s.SetViewOrientation(boost::shared_ptr<qx::Orientation>(new qx::Orientation(768, 1024, 180)));
        EXPECT_EQ(calls, c.expected);
        // The orientation is stored even in the first case, where no view takes it.
        EXPECT_EQ(s.GetViewOrientation()->GetAngle(), 180);
        s.PopAllViews();
        EXPECT_EQ(s.GetViewCount(), 0u);
    }
}

TEST_F(NativeViewStackTest, PreviousViewAndHeapGrowthKeepTheOrder)
{
    std::vector<boost::shared_ptr<qx::IView>> views;
    for (int i = 1; i <= 10; ++i)
        views.push_back(View(i));
    stack.PushView(views[0]);
    // A single view has nothing below it, so the previous view is null.
    EXPECT_FALSE(stack.GetPreviousView());
    stack.PushView(views[1]);
    stack.PushView(views[2]);
    EXPECT_EQ(stack.GetPreviousView(), views[1]);
    for (size_t i = 3; i < views.size(); ++i)
        stack.PushView(views[i]);
    // Ten views no longer fit the inline storage. The loop below then shows that the move to the
    // heap lost and reordered nothing.
    EXPECT_FALSE(stack.IsInline());
    // The test comes before the decrement, so the unsigned index runs from 9 down to 0 without
    // wrapping.
    for (size_t i = views.size(); i-- > 0;) {
        EXPECT_EQ(stack.GetView(), views[i]);
        ASSERT_TRUE(stack.PopView());
    }
}

TEST_F(NativeViewStackTest, BadCallsAreRefused)
{
    EXPECT_FALSE(stack.PushView(boost::shared_ptr<qx::IView>()));
    EXPECT_FALSE(stack.PopView());
    EXPECT_FALSE(stack.GetView());
    stack.SetViewOrientation(boost::shared_ptr<qx::Orientation>());
    // The null orientation was ignored, and the answer still follows the device.
    EXPECT_EQ(stack.GetViewOrientation()->GetAngle(), -90);
    // None of the refused calls reached the window or a view.
    EXPECT_TRUE(calls.empty());
}

TEST_F(NativeViewStackTest, PushFromAnotherThreadRunsTheWindowWorkOnTheMainThread)
{
    std::thread::id windowThread;
    // Notes which thread shows the view, then records the call as usual.
    struct ThreadWindow : RecordingWindow {
        ThreadWindow(Calls& c, std::thread::id& t) : RecordingWindow(c), seen(t) {}
        void ShowView(const qx::ViewHandle& h) override
        {
            seen = std::this_thread::get_id();
            RecordingWindow::ShowView(h);
        }
        std::thread::id& seen;
    } threadWindow(calls, windowThread);
    qx::NativeViewStack s(threadWindow, mainThread, device);
    bool pushed = false;
    std::thread game([&] { pushed = s.PushView(View(1)); });
    // The test's own thread acts as the main thread. One piece of queued work covers the whole
    // push; if it were not run here, the game thread would not finish and the join would hang.
    ASSERT_TRUE(mainThread.RunNext());
    game.join();
    EXPECT_TRUE(pushed);
    EXPECT_EQ(windowThread, std::this_thread::get_id());
    EXPECT_EQ(calls, (Calls{"show 1", "orient 1 -90"}));

    // Once the host has closed its queue a push from elsewhere is refused
    // and leaves the stack as it was.
    mainThread.Close();
    // Nothing runs the queue this time, so the push has to come back by itself for the join to
    // return.
    std::thread late([&] { pushed = s.PushView(View(2)); });
    late.join();
    EXPECT_FALSE(pushed);
    EXPECT_EQ(s.GetViewCount(), 1u);
}

}  // namespace

namespace {

TEST_F(NativeViewStackTest, ThePlatformPopsAGivenViewByIdentityAndOnlyWhileItIsShown)
{
    qx::Platform& platform = qx::Platform::GetPlatform();
    // The platform outlives this test and refers to the fixture's stack, so it must be detached
    // again before the fixture goes.
    platform.SetViewStack(&stack);
    const boost::shared_ptr<qx::IView> bottom = View(1), page = View(2), top = View(3);
    stack.PushView(bottom);
    stack.PushView(page);
    stack.PushView(top);
    // The page lies under another view: only the page goes.
    EXPECT_TRUE(platform.IsViewShown(page));
    EXPECT_TRUE(platform.PopView(page));
    EXPECT_FALSE(platform.IsViewShown(page));
    EXPECT_TRUE(platform.IsViewShown(top));
    const std::vector<boost::shared_ptr<qx::IView>> left = stack.GetViewsTopFirst();
    // Guards the two index accesses below.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], top);
    EXPECT_EQ(left[1], bottom);
    // Asked again (a late failure of a page already closed): nothing goes.
    EXPECT_FALSE(platform.PopView(page));
    EXPECT_FALSE(platform.PopView(boost::shared_ptr<qx::IView>()));
    EXPECT_EQ(stack.GetViewCount(), 2u);
    platform.SetViewStack(nullptr);
    // Refused for want of a stack, although top is still on it; the views are then popped from the
    // stack directly.
    EXPECT_FALSE(platform.PopView(top));
    stack.PopAllViews();
}

}  // namespace
