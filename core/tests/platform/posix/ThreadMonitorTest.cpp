#include "qx/ThreadMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Poll with next == expected reads the value without changing it.
bool Holds(qx::ThreadMonitor& monitor, int32_t value)
{
    return monitor.Poll(value, value);
}

TEST(ThreadMonitorTest, PollChangesTheValueOnlyWhenItMatches)
{
    struct Case {
        int32_t initial;
        int32_t expected;
        int32_t next;
        bool taken;
        int32_t after;
    };
    const Case cases[] = {
        {3, 1, 2, false, 3},
        {1, 1, 2, true, 2},
        {-7, -7, 0, true, 0},
        {0, 1, 0, false, 0},
    };
    for (const Case& c : cases) {
        qx::ThreadMonitor monitor(c.initial);
        EXPECT_EQ(monitor.Poll(c.expected, c.next), c.taken) << "initial " << c.initial;
        EXPECT_TRUE(Holds(monitor, c.after)) << "initial " << c.initial;
    }
}

TEST(ThreadMonitorTest, SetOverridesAnyValueWithoutWaiters)
{
    for (int32_t initial : {0, 5, -1, 2147483647}) {
        qx::ThreadMonitor monitor(initial);
        monitor.Set(5);
        EXPECT_TRUE(Holds(monitor, 5)) << "initial " << initial;
    }
}

TEST(ThreadMonitorTest, WaitBlocksUntilItsValueIsSetThenMovesOn)
{
    qx::ThreadMonitor monitor(1);
    std::atomic<bool> released(false);
    std::thread waiter([&] {
        monitor.Wait(2, 4);
        released = true;
    });
    // Another value does not release it.
    monitor.Set(3);
    EXPECT_FALSE(released.load());
    monitor.Set(2);
    waiter.join();
    EXPECT_TRUE(released.load());
    EXPECT_TRUE(Holds(monitor, 4));
}

TEST(ThreadMonitorTest, HandsATokenBackAndForthWithoutLosingATurn)
{
    constexpr int kRounds = 500;
    qx::ThreadMonitor monitor(0);
    int turns = 0;
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) {
            monitor.Wait(1, 2);
            ++turns;
            monitor.Set(0);
        }
    });
    // 0: this thread's turn, 3: this thread busy, 1: the other's turn, 2:
    // the other busy. Each side counts only while it holds the turn, so the
    // monitor alone orders the two increments.
    for (int i = 0; i < kRounds; ++i) {
        monitor.Wait(0, 3);
        ++turns;
        monitor.Set(1);
    }
    other.join();
    EXPECT_EQ(turns, 2 * kRounds);
    EXPECT_TRUE(Holds(monitor, 0));
}

TEST(ThreadMonitorTest, CompareAndSetMovesOnlyFromTheExpectedValue)
{
    qx::ThreadMonitor monitor(2);
    EXPECT_FALSE(monitor.CompareAndSet(1, 5));
    EXPECT_EQ(2, monitor.Get());
    EXPECT_TRUE(monitor.CompareAndSet(2, 4));
    EXPECT_EQ(4, monitor.Get());
    // A value another thread moved on is not overwritten.
    EXPECT_FALSE(monitor.CompareAndSet(2, 1));
    EXPECT_EQ(4, monitor.Get());
}

TEST(ThreadMonitorTest, WaitEitherReturnsTheValueItSaw)
{
    const int32_t seenValues[] = {2, 3};
    for (int32_t value : seenValues) {
        qx::ThreadMonitor monitor(0);
        std::thread other([&] { monitor.Set(value); });
        EXPECT_EQ(value, monitor.WaitEither(2, 3, 4));
        EXPECT_EQ(4, monitor.Get());
        other.join();
    }
}

}  // namespace
