#include "qx/TaskLockstep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Captured.h"

namespace {

// A gate the test opens: a worker stuck in a step until the test says so,
// whatever the machine does meanwhile.
class Gate {
public:
    void Open()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Open = true;
        m_Changed.notify_all();
    }
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Changed.wait(lock, [this] { return m_Open; });
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Open = false;
};

// A worker of `steps` steps, each asking for its turn first and counting
// itself once done; `slow` steps yield the processor many times on the way,
// as a loader on a busy machine would.
class SteppedWorker {
public:
    SteppedWorker(qx::TaskLockstep& lockstep, int steps, bool slow) : m_Lockstep(lockstep), m_Steps(steps), m_Slow(slow)
    {
    }
    ~SteppedWorker() { Join(); }
    void Start()
    {
        m_Thread = std::thread([this] {
            for (int step = 0; step < m_Steps; ++step) {
                m_Lockstep.WaitForTurn();
                if (m_Slow)
                    for (int i = 0; i < 2000; ++i)
                        std::this_thread::yield();
                ++done;
            }
            finished = true;
        });
    }
    void Join()
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }

    std::atomic<int> done{0};
    std::atomic<bool> finished{false};

private:
    qx::TaskLockstep& m_Lockstep;
    int m_Steps;
    bool m_Slow;
    std::thread m_Thread;
};

TEST(TaskLockstepTest, OffNeitherSideWaitsAndNoTurnIsCounted)
{
    qx::TaskLockstep lockstep;
    EXPECT_FALSE(lockstep.IsEnabled());
    lockstep.WaitForTurn();
    int works = 0;
    EXPECT_FALSE(lockstep.RunStep([&] { ++works; }, [] { return false; }));
    EXPECT_EQ(works, 0);
    EXPECT_EQ(lockstep.GetTurnsGranted(), 0u);
    EXPECT_EQ(lockstep.GetTurnsAsked(), 0u);
}

// However fast or slow the worker, after the game thread's k-th step the
// worker has done exactly k steps: what a frame sees of it follows the frame
// count alone.
TEST(TaskLockstepTest, EachStepOfTheGameThreadLetsTheWorkerDoExactlyOneStep)
{
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow worker" : "fast worker");
        qx::TaskLockstep lockstep;
        lockstep.SetEnabled(true);
        constexpr int kSteps = 5;
        SteppedWorker worker(lockstep, kSteps, slow);
        worker.Start();
        // Before the first step nothing of the work has been done.
        std::this_thread::yield();
        EXPECT_EQ(worker.done.load(), 0);
        const auto finished = [&] { return worker.finished.load(); };
        std::vector<int> seen;
        for (int frame = 0; frame < kSteps + 2; ++frame) {
            EXPECT_TRUE(lockstep.RunStep(boost::function<void()>(), finished));
            seen.push_back(worker.done.load());
        }
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 5, 5}));
        worker.Join();
        // The last step ended the work; no turn was granted after it.
        EXPECT_EQ(lockstep.GetTurnsGranted(), static_cast<uint64_t>(kSteps));
        EXPECT_EQ(lockstep.GetTurnsAsked(), static_cast<uint64_t>(kSteps));
    }
}

// The game thread runs its work (the task's graphics jobs) while it waits:
// a step that needs the game thread ends inside the same step.
TEST(TaskLockstepTest, TheWorkRunsWhileTheGameThreadWaitsForAStepThatNeedsIt)
{
    qx::TaskLockstep lockstep;
    lockstep.SetEnabled(true);
    std::atomic<bool> jobPosted{false}, jobRan{false}, finished{false};
    std::thread worker([&] {
        lockstep.WaitForTurn();
        jobPosted = true;
        while (!jobRan)
            std::this_thread::yield();
        lockstep.WaitForTurn();
        finished = true;
    });
    int works = 0;
    EXPECT_TRUE(lockstep.RunStep(
        [&] {
            ++works;
            if (jobPosted)
                jobRan = true;
        },
        [&] { return finished.load(); }));
    EXPECT_TRUE(jobRan.load());
    EXPECT_GE(works, 1);
    EXPECT_TRUE(lockstep.RunStep(boost::function<void()>(), [&] { return finished.load(); }));
    worker.join();
}

TEST(TaskLockstepTest, FinishedWorkIsGrantedNoTurn)
{
    qx::TaskLockstep lockstep;
    lockstep.SetEnabled(true);
    int works = 0;
    EXPECT_TRUE(lockstep.RunStep([&] { ++works; }, [] { return true; }));
    EXPECT_EQ(works, 0);
    EXPECT_EQ(lockstep.GetTurnsGranted(), 0u);
}

// A worker stuck in its step: the game thread gives up at the bound, says
// so, and the lockstep is off for both sides from then on.
TEST(TaskLockstepTest, AStepThatDoesNotEndWithinTheBoundTurnsTheLockstepOff)
{
    qx::TaskLockstep lockstep(0.05f);
    lockstep.SetEnabled(true);
    Gate gate;
    std::atomic<int> done{0};
    std::thread worker([&] {
        lockstep.WaitForTurn();
        gate.Pass();
        ++done;
        lockstep.WaitForTurn();
        ++done;
    });
    bool stepped = true;
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { stepped = lockstep.RunStep(boost::function<void()>(), [] { return false; }); });
    EXPECT_FALSE(stepped);
    EXPECT_NE(log.find("did not end within"), std::string::npos) << log;
    EXPECT_FALSE(lockstep.IsEnabled());
    gate.Open();
    // Its next turn is not waited for.
    worker.join();
    EXPECT_EQ(done.load(), 2);
    EXPECT_FALSE(lockstep.RunStep(boost::function<void()>(), [] { return false; }));
}

// A game thread that gives no turn (it stopped drawing): the worker goes on
// at the bound, with a log line.
TEST(TaskLockstepTest, AWorkerGivenNoTurnWithinTheBoundGoesOnOutOfStep)
{
    qx::TaskLockstep lockstep(0.05f);
    lockstep.SetEnabled(true);
    const std::string log = qx::testsupport::CapturedStderr([&] { lockstep.WaitForTurn(); });
    EXPECT_NE(log.find("gave no turn 1"), std::string::npos) << log;
    EXPECT_FALSE(lockstep.IsEnabled());
}

// The owner going away frees a worker that waits for its turn at once.
TEST(TaskLockstepTest, TurningItOffFreesAWaitingWorker)
{
    qx::TaskLockstep lockstep;
    lockstep.SetEnabled(true);
    std::atomic<bool> past{false};
    std::thread worker([&] {
        lockstep.WaitForTurn();
        past = true;
    });
    while (lockstep.GetTurnsAsked() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(past.load());
    lockstep.SetEnabled(false);
    worker.join();
    EXPECT_TRUE(past.load());
    EXPECT_EQ(lockstep.GetTurnsGranted(), 0u);
}

TEST(TaskLockstepTest, ABadBoundIsRefusedForTheDefault)
{
    const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f,
                          0.0f};
    for (const float bad : kBad) {
        SCOPED_TRACE(bad);
        std::string log = qx::testsupport::CapturedStderr([&] { qx::TaskLockstep lockstep(bad); });
        EXPECT_NE(log.find("refusing a wait"), std::string::npos) << log;
    }
    const std::string log = qx::testsupport::CapturedStderr([] { qx::TaskLockstep lockstep(0.5f); });
    EXPECT_EQ(log, "");
}

}  // namespace

// A task asked to stop leaves its wait without a turn, and the lockstep stays
// on for whoever else steps it: the stop is the worker's, not the owner's.
TEST(TaskLockstepTest, AWorkerAskedToStopLeavesItsWaitWithoutATurn)
{
    qx::TaskLockstep lockstep;
    lockstep.SetEnabled(true);
    std::atomic<bool> stop{false};
    std::atomic<bool> past{false};
    std::thread worker([&] {
        lockstep.WaitForTurn([&] { return stop.load(); });
        past = true;
    });
    while (lockstep.GetTurnsAsked() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(past.load());
    stop = true;
    worker.join();
    EXPECT_TRUE(past.load());
    EXPECT_TRUE(lockstep.IsEnabled());
    EXPECT_EQ(lockstep.GetTurnsGranted(), 0u);
}
