#pragma once
// A recursive mutual-exclusion lock: the holder may take it again any number
// of times and must release it as often. Owned by the object that embeds it;
// never copied.

#include <pthread.h>

namespace qx {

class ThreadLock {
public:
    ThreadLock();
    ~ThreadLock();

    ThreadLock(const ThreadLock&) = delete;
    ThreadLock& operator=(const ThreadLock&) = delete;

    void Lock();
    // Takes the lock when it is free or already held by the caller; false at
    // once otherwise.
    bool TryLock();
    // Releases one level of the caller's hold.
    void Unlock();

private:
    pthread_mutex_t m_Mutex;
};

// Holds a lock for one scope.
class ThreadLockGuard {
public:
    explicit ThreadLockGuard(ThreadLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~ThreadLockGuard() { m_Lock.Unlock(); }
    ThreadLockGuard(const ThreadLockGuard&) = delete;
    ThreadLockGuard& operator=(const ThreadLockGuard&) = delete;

private:
    ThreadLock& m_Lock;
};

}  // namespace qx
