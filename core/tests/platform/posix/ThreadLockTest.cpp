/*
 * Checks that the thread holding a qx::ThreadLock can take it again, that other threads are kept
 * out until it has been released as often as taken, and that it keeps a plain counter exact.
 */
#include "qx/ThreadLock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Asks from another thread whether the lock is free, giving it back at once.
bool FreeForAnotherThread(qx::ThreadLock& lock)
{
    bool taken = false;
    // The probe needs a thread of its own, because a TryLock by the holder succeeds.
    std::thread other([&] {
        taken = lock.TryLock();
        if (taken)
            lock.Unlock();
    });
    // Joining orders the other thread's write to taken before the read below, so a plain bool is
    // enough.
    other.join();
    return taken;
}

TEST(ThreadLockTest, HolderTakesItAgainAndMustReleaseAsOften)
{
    qx::ThreadLock lock;
    EXPECT_TRUE(FreeForAnotherThread(lock));

    lock.Lock();
    EXPECT_TRUE(lock.TryLock());
    EXPECT_FALSE(FreeForAnotherThread(lock));
    lock.Unlock();
    EXPECT_FALSE(FreeForAnotherThread(lock)) << "one level still held";
    lock.Unlock();
    EXPECT_TRUE(FreeForAnotherThread(lock));
}

TEST(ThreadLockTest, KeepsCountersExactUnderContention)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    qx::ThreadLock lock;
    int counter = 0;
    std::thread threads[kThreads];
    for (std::thread& t : threads)
        t = std::thread([&] {
            for (int i = 0; i < kRounds; ++i) {
                qx::ThreadLockGuard guard(lock);
                // Nests inside the first guard, so each round also takes and releases a second
                // level.
                qx::ThreadLockGuard again(lock);
                ++counter;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, kThreads * kRounds);
}

}  // namespace
