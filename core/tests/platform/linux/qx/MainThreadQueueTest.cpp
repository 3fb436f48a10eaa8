#include "platform/linux/qx/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(MainThreadQueueTest, RunNextForRunsWhatCameAndGivesUpWhenNothingComes)
{
    qx::MainThreadQueue queue;
    // Nothing queued: the wait ends without running anything.
    EXPECT_FALSE(queue.RunNextFor(5));

    int ran = 0;
    std::thread other([&] { EXPECT_TRUE(queue.PerformAndWait([&] { ++ran; })); });
    // Waits as long as it takes for the other thread's work.
    while (!queue.RunNextFor(1000)) {
    }
    other.join();
    EXPECT_EQ(1, ran);

    // Off the main thread it is refused; a closed queue has nothing to run.
    bool refused = false;
    std::thread([&] { refused = !queue.RunNextFor(1); }).join();
    EXPECT_TRUE(refused);
    queue.Close();
    EXPECT_FALSE(queue.RunNextFor(1000));
}

}  // namespace

// While the main thread waits for the game thread, it runs only what a
// caller waits for: the posted work (frames to handle) stays, in order.
TEST(MainThreadQueueTest, RunWaitedRunsOnlyTheWaitedWorkAndLeavesThePostedInOrder)
{
    qx::MainThreadQueue queue;
    std::vector<int> order;
    ASSERT_TRUE(queue.Post([&] { order.push_back(1); }));
    std::atomic<bool> done{false};
    std::thread other([&] {
        EXPECT_TRUE(queue.PerformAndWait([&] { order.push_back(2); }));
        done = true;
    });
    ASSERT_TRUE(queue.Post([&] { order.push_back(3); }));
    // The waiting caller is served however long it takes to queue its work.
    while (!done.load())
        queue.RunWaited();
    other.join();
    EXPECT_EQ(std::vector<int>{2}, order);
    EXPECT_EQ(0, queue.RunWaited()) << "posted work ran as if waited for";
    EXPECT_EQ(2, queue.RunPending());
    EXPECT_EQ((std::vector<int>{2, 1, 3}), order);
}
