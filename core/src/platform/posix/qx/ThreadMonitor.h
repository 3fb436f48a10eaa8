#pragma once
// A condition lock over one signed integer, C. Threads hand work to each
// other by waiting for one value of C and setting the next; the test of C
// and its change happen under the monitor's lock, so no thread sees C in
// between. There is no time-out: Wait blocks until another thread sets the
// value it expects.

#include <cstdint>

#include <pthread.h>

namespace qx {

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

private:
    pthread_mutex_t m_Mutex;
    pthread_cond_t m_Changed;
    int32_t m_Value;
};

}  // namespace qx
