#include "qx/ThreadMonitor.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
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

// The kernel's id of the calling thread, as /proc names it.
pid_t KernelThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// The kernel's state letter of a thread of this process ('S' while it sleeps
// in a wait, 'R' while it runs or is about to), or '?' once it is gone.
char KernelState(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the name, which is in parentheses and may hold any
    // character, a closing parenthesis too.
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// Spins until the thread sleeps or has said it went on. That a waiter has
// not gone on proves something only once it sleeps inside its wait: before
// that it may simply not have got there yet.
void UntilAsleepOrGoneOn(pid_t thread, const std::atomic<bool>& wentOn)
{
    while (!wentOn.load() && KernelState(thread) != 'S')
        std::this_thread::yield();
}

TEST(ThreadMonitorTest, WaitBlocksUntilItsValueIsSetThenMovesOn)
{
    qx::ThreadMonitor monitor(1);
    std::atomic<pid_t> waiterId(0);
    std::atomic<bool> released(false);
    std::thread waiter([&] {
        waiterId = KernelThreadId();
        monitor.Wait(2, 4);
        released = true;
    });
    while (waiterId.load() == 0)
        std::this_thread::yield();
    UntilAsleepOrGoneOn(waiterId.load(), released);
    EXPECT_FALSE(released.load()) << "went on while C was 1";
    // Another value wakes it; it tests C again and goes back to sleep.
    monitor.Set(3);
    UntilAsleepOrGoneOn(waiterId.load(), released);
    EXPECT_FALSE(released.load()) << "went on when C became 3";
    EXPECT_EQ(3, monitor.Get());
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
