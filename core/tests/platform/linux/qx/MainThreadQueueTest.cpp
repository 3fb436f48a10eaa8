#include "platform/linux/qx/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <thread>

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
