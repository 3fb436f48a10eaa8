#include "qx/IRunLoop.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/qx/ThreadedDisplayLinkRunLoop.h"
#include "platform/posix/qx/ThreadedRunLoop.h"
#include "qx/IView.h"

namespace {

class RecordingView : public qx::IViewM3G {
public:
    qx::ViewHandle GetViewHandle() override { return qx::ViewHandle(); }
    int GetUntransformedWidth() override { return 0; }
    int GetUntransformedHeight() override { return 0; }
    void ClearInput() override {}
    const boost::shared_ptr<qx::Orientation>& GetOrientation() override { return m_Orientation; }
    bool SetOrientation(const boost::shared_ptr<qx::Orientation>&) override { return false; }
    qx::IEventListener* GetListener() override { return nullptr; }
    const boost::shared_ptr<qx::m3g::IRenderBuffer>& GetRenderBuffer() override { return m_Buffer; }
    void Present(const boost::shared_ptr<qx::m3g::IRenderBuffer>&) override
    {
        std::lock_guard<std::mutex> guard(lock);
        presentedOn.push_back(std::this_thread::get_id());
        calls.push_back({"present", std::this_thread::get_id()});
    }
    // A view whose context is current on one thread at a time, when
    // handsOver is set.
    bool HandOverForPresent() override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (handsOver)
            calls.push_back({"hand over", std::this_thread::get_id()});
        return handsOver;
    }
    void TakeBackFromPresent() override
    {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back({"take back", std::this_thread::get_id()});
    }
    struct Call {
        std::string what;
        std::thread::id thread;
    };
    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
    size_t Presented()
    {
        std::lock_guard<std::mutex> guard(lock);
        return presentedOn.size();
    }

    std::mutex lock;
    std::vector<std::thread::id> presentedOn;
    std::vector<Call> calls;
    bool handsOver = false;

private:
    boost::shared_ptr<qx::Orientation> m_Orientation;
    boost::shared_ptr<qx::m3g::IRenderBuffer> m_Buffer;
};

// Draws one frame per tick, each tick released by the test: the test
// decides exactly when the game thread moves on.
class SteppedDelegate : public qx::IRunLoopDelegate {
public:
    void OnRunLoopTick() override
    {
        std::unique_lock<std::mutex> l(lock);
        wake.wait(l, [&] { return allowed > ticks || quit; });
        if (quit)
            return;
        l.unlock();
        loop->BeginRender();
        if (beforeEnd)
            beforeEnd();
        loop->EndRender(view, boost::shared_ptr<qx::m3g::IRenderBuffer>());
        l.lock();
        ++ticks;
        done.notify_all();
    }
    void Step(int n = 1)
    {
        std::unique_lock<std::mutex> l(lock);
        allowed += n;
        wake.notify_all();
        done.wait(l, [&] { return ticks >= allowed; });
    }
    // Lets one tick start without waiting for it to finish.
    void Release()
    {
        std::lock_guard<std::mutex> l(lock);
        ++allowed;
        wake.notify_all();
    }
    void WaitTicks(int n)
    {
        std::unique_lock<std::mutex> l(lock);
        done.wait(l, [&] { return ticks >= n; });
    }
    void Quit()
    {
        std::lock_guard<std::mutex> l(lock);
        quit = true;
        wake.notify_all();
    }

    qx::IRunLoop* loop = nullptr;
    RecordingView view;
    std::function<void()> beforeEnd;
    std::mutex lock;
    std::condition_variable wake, done;
    int allowed = 0, ticks = 0;
    bool quit = false;
};

class RunLoopTest : public testing::Test {
protected:
    void TearDown() override
    {
        qx::g_SafeMode = false;
        qx::DisplayRefresh::SetAvailable(false);
    }
};

TEST_F(RunLoopTest, WithoutDisplayRefreshThePlainLoopIsChosen)
{
    SteppedDelegate d;
    qx::DisplayRefresh::SetAvailable(false);
    auto plain = qx::IRunLoop::CreateRunLoop(d);
    EXPECT_NE(dynamic_cast<qx::ThreadedRunLoop*>(plain.get()), nullptr);
    EXPECT_TRUE(plain->IsThreaded());
    qx::DisplayRefresh::SetAvailable(true);
    auto paced = qx::IRunLoop::CreateRunLoop(d);
    EXPECT_NE(dynamic_cast<qx::ThreadedDisplayLinkRunLoop*>(paced.get()), nullptr);
}

TEST_F(RunLoopTest, PlainLoopPresentsOnTheGameThreadAndJoinWaitsForTheTick)
{
    SteppedDelegate d;
    qx::ThreadedRunLoop loop(d);
    d.loop = &loop;
    ASSERT_TRUE(loop.Start());
    d.Step(3);
    ASSERT_EQ(d.view.Presented(), 3u);
    EXPECT_NE(d.view.presentedOn[0], std::this_thread::get_id());
    EXPECT_FALSE(qx::allowRender);
    d.Quit();  // the next tick returns at once without drawing
    loop.Join();
    EXPECT_TRUE(loop.IsFinished());
    EXPECT_EQ(d.view.Presented(), 3u);
}

TEST_F(RunLoopTest, DisplayLoopWithoutSafeModePresentsOnTheGameThread)
{
    SteppedDelegate d;
    qx::ThreadedDisplayLinkRunLoop loop(d);
    d.loop = &loop;
    ASSERT_TRUE(loop.Start());
    d.Step(2);
    EXPECT_EQ(d.view.Presented(), 2u);
    EXPECT_NE(d.view.presentedOn[0], std::this_thread::get_id());
    EXPECT_NE(loop.GetPresentState(), qx::ThreadedDisplayLinkRunLoop::kWaiting);
    qx::DisplayRefresh::Refresh();  // nothing waits: nothing happens
    EXPECT_EQ(d.view.Presented(), 2u);
    d.Quit();
}

TEST_F(RunLoopTest, SafeModeHandsFramesToTheMainThreadAndHoldsTheNextOne)
{
    SteppedDelegate d;
    qx::ThreadedDisplayLinkRunLoop loop(d);
    d.loop = &loop;
    ASSERT_TRUE(loop.Start());
    loop.SetSafeMode(true);
    d.Step();
    EXPECT_EQ(loop.GetPresentState(), qx::ThreadedDisplayLinkRunLoop::kWaiting);
    EXPECT_EQ(d.view.Presented(), 0u);

    d.Release();  // the second frame waits in BeginRender for the refresh
    qx::DisplayRefresh::Refresh();
    d.WaitTicks(2);
    ASSERT_GE(d.view.Presented(), 1u);
    EXPECT_EQ(d.view.presentedOn[0], std::this_thread::get_id());
    EXPECT_EQ(loop.GetPresentState(), qx::ThreadedDisplayLinkRunLoop::kWaiting);
    qx::DisplayRefresh::Refresh();
    EXPECT_EQ(d.view.Presented(), 2u);
    EXPECT_EQ(loop.GetPresentState(), qx::ThreadedDisplayLinkRunLoop::kIdle);
    d.Quit();
}

// Until the state the game thread brings about is reached; fails after a
// long while rather than hanging the run.
bool EventuallyInState(qx::ThreadedDisplayLinkRunLoop& loop, int state)
{
    for (int i = 0; i < 20000000 && loop.GetPresentState() != state; ++i)
        std::this_thread::yield();
    return loop.GetPresentState() == state;
}

int Ticks(SteppedDelegate& d)
{
    std::lock_guard<std::mutex> l(d.lock);
    return d.ticks;
}

// Starts the loop in safe mode with a view that hands its context over,
// and lets one frame be drawn: true once it waits for the main thread.
bool DrawAFrameThatWaitsWithoutItsContext(SteppedDelegate& d, qx::ThreadedDisplayLinkRunLoop& loop)
{
    d.view.handsOver = true;
    d.loop = &loop;
    if (!loop.Start())
        return false;
    loop.SetSafeMode(true);
    d.Release();
    return EventuallyInState(loop, qx::ThreadedDisplayLinkRunLoop::kWaiting);
}

// The window's GL view: its context cannot be current on two threads, so
// the game thread lets it go with the frame and waits, without it, until
// the main thread has presented.
TEST_F(RunLoopTest, AViewThatHandsItsContextOverHoldsTheGameThreadUntilTheMainThreadPresented)
{
    SteppedDelegate d;
    qx::ThreadedDisplayLinkRunLoop loop(d);
    ASSERT_TRUE(DrawAFrameThatWaitsWithoutItsContext(d, loop));
    EXPECT_EQ(Ticks(d), 0) << "the game thread went on without its context";
    qx::DisplayRefresh::Refresh();
    d.WaitTicks(1);
    EXPECT_EQ(loop.GetPresentState(), qx::ThreadedDisplayLinkRunLoop::kIdle);
    const std::vector<RecordingView::Call> calls = d.view.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].what, "hand over");
    EXPECT_EQ(calls[1].what, "present");
    EXPECT_EQ(calls[2].what, "take back");
    EXPECT_NE(calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[1].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[2].thread, calls[0].thread);
    d.Quit();
}

// A deactivation while the frame waits lets the game thread take its
// context back and finish; that frame is not shown, the next one is.
TEST_F(RunLoopTest, DeactivationReleasesAGameThreadThatWaitsWithoutItsContext)
{
    SteppedDelegate d;
    qx::ThreadedDisplayLinkRunLoop loop(d);
    ASSERT_TRUE(DrawAFrameThatWaitsWithoutItsContext(d, loop));
    loop.OnDeactivateThreadUnsafe();
    d.WaitTicks(1);
    EXPECT_EQ(loop.GetPresentState(), qx::ThreadedDisplayLinkRunLoop::kIdle);
    EXPECT_EQ(d.view.Presented(), 0u);
    EXPECT_EQ(d.view.Calls().back().what, "take back");
    qx::DisplayRefresh::Refresh();  // nothing waits: nothing is shown
    EXPECT_EQ(d.view.Presented(), 0u);

    d.Release();
    ASSERT_TRUE(EventuallyInState(loop, qx::ThreadedDisplayLinkRunLoop::kWaiting));
    qx::DisplayRefresh::Refresh();
    d.WaitTicks(2);
    EXPECT_EQ(d.view.Presented(), 1u);
    d.Quit();
}

TEST_F(RunLoopTest, DeactivationDropsTheFrameInProgress)
{
    SteppedDelegate d;
    qx::ThreadedDisplayLinkRunLoop loop(d);
    d.loop = &loop;
    d.beforeEnd = [&] {
        if (d.ticks == 0)
            loop.OnDeactivateThreadUnsafe();
    };
    ASSERT_TRUE(loop.Start());
    d.Step();
    EXPECT_EQ(d.view.Presented(), 0u);
    EXPECT_EQ(loop.GetPresentState(), qx::ThreadedDisplayLinkRunLoop::kIdle);
    d.Step();
    EXPECT_EQ(d.view.Presented(), 1u);
    d.Quit();
}

TEST_F(RunLoopTest, SafeModeFollowsTheCountOfRequests)
{
    SteppedDelegate d;
    auto loop = boost::shared_ptr<qx::ThreadedDisplayLinkRunLoop>(new qx::ThreadedDisplayLinkRunLoop(d));
    qx::IRunLoop::SetApplicationRunLoop(loop);
    const bool requests[] = {true, true, false, false};
    const bool expected[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i) {
        qx::IRunLoop::RequireSafeMode(requests[i]);
        EXPECT_EQ(qx::g_SafeMode.load(), expected[i]) << i;
    }
    EXPECT_TRUE(loop->IsPaused());  // safe mode off pauses the refresh callback
    qx::IRunLoop::SetApplicationRunLoop(boost::shared_ptr<qx::IRunLoop>());
}

}  // namespace
