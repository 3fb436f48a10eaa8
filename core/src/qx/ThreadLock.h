#pragma once
// A recursive mutual-exclusion lock: the holder may take it again any number
// of times and must release it as often. Owned by the object that embeds it;
// never copied.
//
// The rule for locks: engine code takes the engine's lock types, ThreadLock
// (with ThreadLockGuard for a scope) and ThreadMonitor. std::mutex,
// std::condition_variable, their guards and the system's thread calls are
// used only inside core/src/platform/, where these types are built. So no
// engine header carries a system thread header, and a port of the engine
// replaces the platform folder, not the code that takes locks. (Tests may
// use whatever they like.)
//
// The system's lock lives inside the object, in storage sized here and
// checked against the real lock at compile time by the platform's file:
// making, taking and releasing a lock never allocates, so the allocation
// statistics and the objects made during static initialisation can each
// hold one, and a lock costs what the system's lock costs.

#include <cstddef>

namespace qx {

struct ThreadLockImpl;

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
    // Room for the system's recursive lock, in bytes, and its alignment.
    static constexpr std::size_t kStorageBytes = 64;
    static constexpr std::size_t kStorageAlignment = 8;

    ThreadLockImpl& InternalImpl();

    alignas(kStorageAlignment) unsigned char m_Storage[kStorageBytes];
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
