/*
 * Runs a ControllerTimer against a controller made by ServiceRig, with a MainThreadQueue playing
 * the main thread. The timer passes its ticks to the post function it was built with, and a posted
 * tick runs only when the test thread takes it off the queue, so a test chooses when the
 * controller moves. The tests cover a tick left waiting, a stop from either side, a timer
 * destroyed with a tick still queued, a post that fails, and requests queued from a second thread.
 */
#include "qx/pelio/ControllerTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "ServiceRig.h"
#include "platform/linux/qx/MainThreadQueue.h"

namespace {

using qx::MainThreadQueue;
using qx::pelio::ControllerTimer;
using qx::pelio::OrvoMTX_Controller;
using qx::pelio::testing::ServiceRig;

class ControllerTimerTest : public ::testing::Test {
protected:
    void SetUp() override { controller = rig.MakeController(); }

    ControllerTimer::PostFunction Poster()
    {
        // The lambda holds the queue's address, so the queue must outlive the timer. It does: the
        // timers are locals of a test body, the queue a member of the fixture.
        MainThreadQueue* queue = &mainThread;
        return [queue](const boost::function<void()>& work) { return queue->Post(work); };
    }

    // Runs the main thread's queue for `seconds`; returns the ticks run.
    int Drain(double seconds)
    {
        int ran = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Each wait is short, so the deadline is checked again even when no tick arrives.
        while (std::chrono::steady_clock::now() < end)
            ran += mainThread.RunNextFor(20) ? 1 : 0;
        return ran;
    }

    MainThreadQueue mainThread;
    ServiceRig rig;
    // Declared last and so destroyed first, while the rig that made it still exists.
    std::unique_ptr<OrvoMTX_Controller> controller;
};

TEST_F(ControllerTimerTest, ATickStillQueuedIsNotPostedAgain)
{
    ControllerTimer timer(*controller, Poster());
    ASSERT_TRUE(timer.StartMTXTimer());
    EXPECT_TRUE(timer.IsValid());
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    // About five periods have passed, but the first tick was never taken off the queue, so one is
    // all there is to run.
    EXPECT_EQ(1, mainThread.RunPending());
    EXPECT_TRUE(controller->bProcessStarted);
    // Drained, it goes on ticking about six times a second.
    const int ticks = Drain(1.5);
    // Six a second for 1.5 seconds gives about nine ticks; the wide bounds allow for a slow or
    // busy machine.
    EXPECT_GE(ticks, 3);
    EXPECT_LE(ticks, 12);
    timer.StopMTXTimer();
    EXPECT_FALSE(timer.IsValid());
    EXPECT_FALSE(controller->bProcessStarted);
    // A tick posted just before the stop may still be queued. It is run here so that the drain
    // below counts only ticks posted after the stop.
    mainThread.RunPending();
    EXPECT_EQ(0, Drain(0.5));
}

TEST_F(ControllerTimerTest, AStoppingControllerStopsTheTimerThatTicked)
{
    ControllerTimer timer(*controller, Poster());
    ASSERT_TRUE(timer.StartMTXTimer());
    controller->iCurrState = 5;
    ASSERT_TRUE(mainThread.RunNextFor(2000));
    EXPECT_FALSE(timer.IsValid());
    EXPECT_EQ(0, Drain(0.5));
    // Started again, it ticks again.
    controller->iCurrState = 0;
    ASSERT_TRUE(timer.StartMTXTimer());
    EXPECT_TRUE(mainThread.RunNextFor(2000));
}

TEST_F(ControllerTimerTest, ATickPostedBeforeTheTimerWentDoesNothing)
{
    {
        ControllerTimer timer(*controller, Poster());
        ASSERT_TRUE(timer.StartMTXTimer());
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
    // The tick outlives its timer and still counts as run, but it must not touch the controller,
    // so the process flag stays false.
    EXPECT_EQ(1, mainThread.RunPending());
    EXPECT_FALSE(controller->bProcessStarted);
}

TEST_F(ControllerTimerTest, APostThatFailsIsTriedAgainNextPeriod)
{
    int attempts = 0;
    ControllerTimer timer(*controller, [&attempts](const boost::function<void()>&) {
        ++attempts;
        return false;
    });
    ASSERT_TRUE(timer.StartMTXTimer());
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    timer.StopMTXTimer();
    // 700 milliseconds hold about four periods; a second attempt is enough to show that a refused
    // post does not block later ones.
    EXPECT_GE(attempts, 2);
}

TEST_F(ControllerTimerTest, RequestsQueuedFromAnotherThreadMeetTheTicksSafely)
{
    // The builder queues a request to a port nobody listens on: each fails
    // at once and gives its id back.
    rig.settings.prepareAndQueueRequest = [](OrvoMTX_Controller& target, int32_t state, int32_t id) {
        qx::pelio::QueuedRequest request = ServiceRig::Get(target, "https://127.0.0.1:1/none", state);
        // The built request arrives with an id of its own. That one is released and replaced by
        // the id the game thread reserved, or ids would leak and the last check of the test would
        // fail.
        target.ReleaseRequestId(std::stoi(request.fields["requestId"]));
        request.fields["requestId"] = std::to_string(id);
        target.QueueRequest(request);
    };
    std::unique_ptr<OrvoMTX_Controller> shared = rig.MakeController();
    ControllerTimer timer(*shared, Poster());
    ASSERT_TRUE(timer.StartMTXTimer());
    std::atomic<bool> done{false};
    // A plain int is enough: the game thread alone changes it, and it is read after the join.
    int queued = 0;
    std::thread game([&] {
        for (int i = 0; i < 40; ++i) {
            const int32_t id = shared->getNextRequestId();
            if (id >= 0) {
                shared->addState(4, id);
                ++queued;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        done = true;
    });
    // The deadline turns a request that never finishes into failed expectations below instead of
    // an endless loop.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end &&
           (!done.load() || shared->GetQueuedRequestCount() > 0 || shared->GetInFlightCount() > 0 ||
            shared->GetQueuedAnswerCount() > 0))
        mainThread.RunNextFor(20);
    game.join();
    timer.StopMTXTimer();
    EXPECT_EQ(40, queued);
    EXPECT_EQ(0u, shared->GetQueuedRequestCount());
    EXPECT_EQ(0u, shared->GetInFlightCount());
    EXPECT_EQ(0, shared->getNextRequestId());
}

}  // namespace
