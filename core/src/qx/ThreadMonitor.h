#pragma once
// A condition lock over one signed integer, C. Threads hand work to each
// other by waiting for one value of C and setting the next; the test of C
// and its change happen under the monitor's lock, so no thread sees C in
// between. There is no time-out: Wait blocks until another thread sets the
// value it expects.
//
// Like ThreadLock (see ThreadLock.h for the rule on locks), the system's
// lock and condition live inside the object, in storage the platform's file
// checks at compile time: a monitor never allocates.

#include <cstddef>
#include <cstdint>

namespace qx {

struct ThreadMonitorImpl;

class ThreadMonitor {
public:
    explicit ThreadMonitor(int32_t initial);
    ~ThreadMonitor();

    ThreadMonitor(const ThreadMonitor&) = delete;
    ThreadMonitor& operator=(const ThreadMonitor&) = delete;

    // Waits until C equals expected, then sets C to next.
    void Wait(int32_t expected, int32_t next);
    // Sets C to next and returns true when C equals expected; false at once
    // otherwise. Also false when another thread holds the monitor for a
    // moment: the game thread never blocks here and polls again next frame.
    bool Poll(int32_t expected, int32_t next);
    // Sets C whatever it was and wakes the waiters.
    void Set(int32_t value);
    // Sets C to next and returns true when C equals expected, else false;
    // unlike Poll it waits for the monitor's lock, so the answer is exact.
    // Threads that move C from different values use it so that neither
    // overwrites the other's step.
    bool CompareAndSet(int32_t expected, int32_t next);
    // Waits until C equals either value, sets C to next and returns the
    // value it saw.
    int32_t WaitEither(int32_t first, int32_t second, int32_t next);
    // Waits until C equals either value and returns the value it saw,
    // leaving C as it is.
    int32_t WaitUntilEither(int32_t first, int32_t second);
    int32_t Get() const;

private:
    // Room for the system's lock and condition together, in bytes, and
    // their alignment.
    static constexpr std::size_t kStorageBytes = 128;
    static constexpr std::size_t kStorageAlignment = 8;

    ThreadMonitorImpl& InternalImpl() const;
    // With the lock held: sets C to next when it equals expected, then
    // releases the lock.
    bool InternalSwapAndUnlock(int32_t expected, int32_t next);

    // Mutable: Get takes the lock to read C.
    alignas(kStorageAlignment) mutable unsigned char m_Storage[kStorageBytes];
    int32_t m_Value;
};

}  // namespace qx
