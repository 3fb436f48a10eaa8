#include "qx/Task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

// The thread-creation call a test stands in is the platform's.
#include "platform/posix/qx/IThread.h"

namespace {

// The renderer handed to jobs. The renderer does not exist in this build, so
// the handle is a null one made in place and never destroyed (destroying it
// would need the counting hooks).
const boost::intrusive_ptr<m3g::Renderer>& TestRenderer()
{
    typedef boost::intrusive_ptr<m3g::Renderer> Handle;
    alignas(Handle) static unsigned char storage[sizeof(Handle)];
    static const Handle* handle = new (storage) Handle();
    return *handle;
}

// A loader that hands `jobs` render jobs to the game thread, setting its
// progress after each one.
class LoaderTask : public qx::Task {
public:
    LoaderTask(float idle, int jobs) : Task(idle), m_Jobs(jobs) {}
    void Run() override
    {
        for (int i = 0; i < m_Jobs; ++i) {
            RunWithRenderer([this, i](boost::intrusive_ptr<m3g::Renderer> const& r) {
                sawRenderer = sawRenderer && &r == &TestRenderer();
                order.push_back(i);
            });
            // The job has run by the time RunWithRenderer returns.
            returnedAfterJob = returnedAfterJob && static_cast<int>(order.size()) == i + 1;
            SetProgress(static_cast<float>(i + 1) / static_cast<float>(m_Jobs));
        }
        done = true;
    }

    std::vector<int> order;
    bool sawRenderer = true;
    bool returnedAfterJob = true;
    std::atomic<bool> done{false};

private:
    int m_Jobs;
};

TEST(TaskTest, IdleSleepIsSplitIntoSecondsAndNanoseconds)
{
    struct Case {
        float idle;
        int32_t seconds;
        int32_t nanos;
    };
    const Case cases[] = {
        {0.05f, 0, 50000000},
        {1.5f, 1, 500000000},
        {0.01f, 0, 10000000},
        {-1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        LoaderTask task(c.idle, 0);
        EXPECT_EQ(task.GetIdleSleepSeconds(), c.seconds) << c.idle;
        EXPECT_EQ(task.GetIdleSleepNanoseconds(), c.nanos) << c.idle;
        EXPECT_EQ(task.GetProgress(), 0.0f);
    }
}

TEST(TaskTest, JobsRunOnTheThreadThatCallsUpdateRenderInOrder)
{
    LoaderTask task(0.0f, 3);
    ASSERT_TRUE(task.Start());
    // The game thread's frames: each call runs a waiting job or idles.
    while (!task.done)
        task.UpdateRender(TestRenderer());
    ASSERT_TRUE(task.Join());
    EXPECT_EQ(task.order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(task.sawRenderer);
    EXPECT_TRUE(task.returnedAfterJob);
    EXPECT_EQ(task.GetProgress(), 1.0f);
}

// A worker with a job to hand over stays blocked while no frame takes it.
class BlockedTask : public qx::Task {
public:
    BlockedTask() : Task(0.0f) {}
    void Run() override
    {
        RunWithRenderer([this](boost::intrusive_ptr<m3g::Renderer> const&) { ran = true; });
        returned = true;
    }
    std::atomic<bool> ran{false};
    std::atomic<bool> returned{false};
};

TEST(TaskTest, WorkerWaitsForTheNextUpdateRender)
{
    BlockedTask task;
    ASSERT_TRUE(task.Start());
    EXPECT_FALSE(task.returned.load());
    while (!task.ran)
        task.UpdateRender(TestRenderer());
    ASSERT_TRUE(task.Join());
    EXPECT_TRUE(task.returned.load());
}

class EmptyJobTask : public qx::Task {
public:
    EmptyJobTask() : Task(0.0f) {}
    void Run() override {}
};

// Two workers posting at once: the second waits for the slot, so neither
// job is lost or run twice.
TEST(TaskTest, TwoWorkersTakeTurnsForTheSlot)
{
    constexpr int kJobsEach = 20;
    EmptyJobTask task;
    std::atomic<int> ran[2] = {{0}, {0}};
    std::atomic<int> finished(0);
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kJobsEach; ++i)
                task.RunWithRenderer([&ran, w](boost::intrusive_ptr<m3g::Renderer> const&) { ++ran[w]; });
            ++finished;
        });
    while (finished < 2)
        task.UpdateRender(TestRenderer());
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(ran[0].load(), kJobsEach);
    EXPECT_EQ(ran[1].load(), kJobsEach);
}

// A job that throws on the game thread still frees the worker.
class ThrowingJobTask : public qx::Task {
public:
    ThrowingJobTask() : Task(0.0f) {}
    void Run() override
    {
        RunWithRenderer([](boost::intrusive_ptr<m3g::Renderer> const&) { throw std::runtime_error("upload failed"); });
        returned = true;
    }
    std::atomic<bool> returned{false};
};

TEST(TaskTest, AThrowingJobDoesNotStrandTheWorker)
{
    ThrowingJobTask task;
    ASSERT_TRUE(task.Start());
    bool thrown = false;
    while (!thrown) {
        try {
            task.UpdateRender(TestRenderer());
        } catch (const std::runtime_error&) {
            thrown = true;
        }
    }
    ASSERT_TRUE(task.Join());
    EXPECT_TRUE(task.returned.load());
}

TEST(TaskTest, EmptyJobIsRefusedAndFramesStayIdle)
{
    EmptyJobTask task;
    EXPECT_FALSE(task.RunWithRenderer(qx::Task::RenderJob()));
    // Nothing was posted: the frame idles and does not call an empty job.
    task.UpdateRender(TestRenderer());
}

int RefuseToCreate(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
{
    return EAGAIN;
}

TEST(TaskTest, AnOwnerSeesATaskWhoseThreadCannotStart)
{
    LoaderTask task(0.0f, 1);
    const qx::IThread::CreateFunction saved = qx::IThread::s_Create;
    qx::IThread::s_Create = &RefuseToCreate;
    const bool started = task.Start();
    qx::IThread::s_Create = saved;
    EXPECT_FALSE(started);
    // Nothing was posted, so the owner's frames only idle.
    task.UpdateRender(TestRenderer());
    EXPECT_TRUE(task.order.empty());
    EXPECT_FALSE(task.done.load());
    EXPECT_EQ(task.GetProgress(), 0.0f);
}

// A stage that waits for a latch the test opens: a task whose body does not
// check for a stop, as a long stage would not.
class LatchedTask : public qx::Task {
public:
    LatchedTask() : Task(0.0f) {}
    void Run() override
    {
        entered = true;
        while (!open.load())
            std::this_thread::yield();
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
};

// The tear-down's ways in: the worker is waiting to hand a job over (no
// frame will take it, as the game thread is parked or gone), or sleeping
// out its start delay, or between stages. Each is stopped without the game
// thread, its job never runs, and the wait ends within its bound.
TEST(TaskTest, AStopFreesAWorkerWaitingForTheGameThreadAndItsJobNeverRuns)
{
    enum Way { kOwnerStops, kTearDownStopsAll };
    for (Way way : {kOwnerStops, kTearDownStopsAll}) {
        for (int run = 0; run < 50; ++run) {
            BlockedTask task;
            ASSERT_TRUE(task.Start());
            if (way == kOwnerStops)
                ASSERT_TRUE(task.StopAndWait()) << "run " << run << ": the worker did not stop within the bound";
            else
                ASSERT_TRUE(qx::Task::StopAll()) << "run " << run << ": the worker did not stop within the bound";
            EXPECT_TRUE(task.returned.load());
            EXPECT_FALSE(task.ran.load()) << "a job no frame took must not run later";
            EXPECT_TRUE(task.IsCancelRequested());
            // A frame after the stop finds no job to run.
            task.UpdateRender(TestRenderer());
            EXPECT_FALSE(task.ran.load());
            ASSERT_TRUE(task.Join());
        }
    }
}

TEST(TaskTest, AStoppedTaskRefusesFurtherJobsAndItsSleepEndsAtOnce)
{
    EmptyJobTask task;
    task.RequestCancel();
    bool ran = false;
    EXPECT_FALSE(task.RunWithRenderer([&ran](boost::intrusive_ptr<m3g::Renderer> const&) { ran = true; }));
    task.UpdateRender(TestRenderer());
    EXPECT_FALSE(ran);
    // Far longer than any test runs: it returns only because of the stop.
    EXPECT_TRUE(task.SleepUnlessCancelled(1.0e6f));
    EmptyJobTask running;
    EXPECT_FALSE(running.SleepUnlessCancelled(0.0f));
    EXPECT_FALSE(running.IsCancelRequested());
}

TEST(TaskTest, ATaskNeverStartedIsStoppedAtOnce)
{
    EmptyJobTask task;
    EXPECT_TRUE(task.StopAndWait(0.0f));
    EXPECT_FALSE(task.IsInRun());
}

// A body that does not stop keeps the wait only up to its bound, and the
// answer says so; once the body ends the task is stopped.
TEST(TaskTest, ABodyThatDoesNotStopEndsTheWaitAtItsBoundWithFalse)
{
    LatchedTask task;
    ASSERT_TRUE(task.Start());
    while (!task.entered.load())
        std::this_thread::yield();
    EXPECT_FALSE(task.StopAndWait(0.0f));
    EXPECT_FALSE(qx::Task::StopAll(0.0f));
    EXPECT_TRUE(task.IsInRun());
    task.open = true;
    EXPECT_TRUE(task.StopAndWait()) << "the body ended but the wait did not see it";
    EXPECT_TRUE(task.Join());
}

// The tear-down's first call, before it waits for the game thread: every
// task is asked at once and nothing is waited for, so a body that runs on
// still runs; its later checks see the stop.
TEST(TaskTest, AskingEveryTaskToStopWaitsForNone)
{
    LatchedTask running;
    EmptyJobTask idle;
    ASSERT_TRUE(running.Start());
    while (!running.entered.load())
        std::this_thread::yield();
    qx::Task::RequestCancelAll();
    EXPECT_TRUE(running.IsCancelRequested());
    EXPECT_TRUE(idle.IsCancelRequested());
    EXPECT_TRUE(running.IsInRun()) << "the call waited for the body";
    EXPECT_FALSE(idle.RunWithRenderer([](boost::intrusive_ptr<m3g::Renderer> const&) {}))
        << "a stopped task still hands jobs over";
    running.open = true;
    EXPECT_TRUE(qx::Task::StopAll());
    EXPECT_TRUE(running.Join());
}

// A job the game thread has taken is waited for: the stop comes while it
// runs, and the worker returns only after it, with true.
TEST(TaskTest, AStopWhileTheGameThreadRunsTheJobWaitsForTheJob)
{
    std::atomic<bool> inJob{false};
    std::atomic<bool> finish{false};
    EmptyJobTask slot;
    std::atomic<int> result{-1};
    std::thread worker([&] {
        result = slot.RunWithRenderer([&](boost::intrusive_ptr<m3g::Renderer> const&) {
            inJob = true;
            while (!finish.load())
                std::this_thread::yield();
        }) ? 1 : 0;
    });
    std::thread game([&] {
        while (!inJob.load())
            slot.UpdateRender(TestRenderer());
    });
    while (!inJob.load())
        std::this_thread::yield();
    slot.RequestCancel();
    EXPECT_EQ(result.load(), -1) << "the worker left while its job ran";
    finish = true;
    game.join();
    worker.join();
    EXPECT_EQ(result.load(), 1);
}

TEST(TaskTest, ProgressIsReadAsWritten)
{
    EmptyJobTask task;
    for (float p : {0.25f, 1.0f, 0.0f}) {
        task.SetProgress(p);
        EXPECT_EQ(task.GetProgress(), p);
    }
}

}  // namespace
