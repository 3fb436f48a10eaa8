/*
 * Guards one integer with a mutex and wakes waiters through a condition variable whenever a method
 * writes it. Waiting methods sleep until the value matches, while Poll and CompareAndSet test it
 * once and return. Both of these finish in InternalSwapAndUnlock, which releases the mutex they
 * took.
 */
#include "qx/ThreadMonitor.h"

#include <pthread.h>

#include <new>

namespace qx {

// The system's lock and condition, made in place inside the ThreadMonitor.
struct ThreadMonitorImpl {
    pthread_mutex_t mutex;
    pthread_cond_t changed;
};

ThreadMonitor::ThreadMonitor(int32_t initial) : m_Value(initial)
{
    // A system whose lock and condition outgrow the room fails here, at
    // compile time.
    static_assert(sizeof(ThreadMonitorImpl) <= kStorageBytes, "ThreadMonitor: the system's lock needs more room");
    static_assert(alignof(ThreadMonitorImpl) <= kStorageAlignment,
                  "ThreadMonitor: the system's lock needs a wider alignment");
    ThreadMonitorImpl* impl = new (m_Storage) ThreadMonitorImpl;
    pthread_mutex_init(&impl->mutex, nullptr);
    pthread_cond_init(&impl->changed, nullptr);
}

ThreadMonitor::~ThreadMonitor()
{
    ThreadMonitorImpl& impl = InternalImpl();
    pthread_cond_destroy(&impl.changed);
    pthread_mutex_destroy(&impl.mutex);
    impl.~ThreadMonitorImpl();
}

ThreadMonitorImpl& ThreadMonitor::InternalImpl() const
{
    return *std::launder(reinterpret_cast<ThreadMonitorImpl*>(m_Storage));
}

void ThreadMonitor::Wait(int32_t expected, int32_t next)
{
    ThreadMonitorImpl& impl = InternalImpl();
    pthread_mutex_lock(&impl.mutex);
    // pthread_cond_wait releases the mutex while asleep and holds it again on return. The loop is
    // needed because wake-ups can be spurious, or another waiter may have changed the value first.
    // With the value at 0, Wait(1, 2) sleeps until some thread sets 1, then leaves 2.
    while (m_Value != expected)
        pthread_cond_wait(&impl.changed, &impl.mutex);
    m_Value = next;
    // Every waiter tests C again against its own expected value.
    pthread_cond_broadcast(&impl.changed);
    pthread_mutex_unlock(&impl.mutex);
}

bool ThreadMonitor::Poll(int32_t expected, int32_t next)
{
    // A busy mutex gives false even if the value matches, so false does not prove a mismatch.
    // CompareAndSet blocks for the mutex instead, and its false does.
    if (pthread_mutex_trylock(&InternalImpl().mutex) != 0)
        return false;
    return InternalSwapAndUnlock(expected, next);
}

// The caller must hold the mutex; it is released here on both outcomes. A mismatch changes nothing
// and wakes nobody.
bool ThreadMonitor::InternalSwapAndUnlock(int32_t expected, int32_t next)
{
    ThreadMonitorImpl& impl = InternalImpl();
    const bool taken = m_Value == expected;
    if (taken) {
        m_Value = next;
        pthread_cond_broadcast(&impl.changed);
    }
    pthread_mutex_unlock(&impl.mutex);
    return taken;
}

void ThreadMonitor::Set(int32_t value)
{
    ThreadMonitorImpl& impl = InternalImpl();
    pthread_mutex_lock(&impl.mutex);
    m_Value = value;
    pthread_cond_broadcast(&impl.changed);
    pthread_mutex_unlock(&impl.mutex);
}

bool ThreadMonitor::CompareAndSet(int32_t expected, int32_t next)
{
    pthread_mutex_lock(&InternalImpl().mutex);
    return InternalSwapAndUnlock(expected, next);
}

// Returns the value that ended the wait, saved before next overwrites it, so the caller can tell
// which of the two it was.
int32_t ThreadMonitor::WaitEither(int32_t first, int32_t second, int32_t next)
{
    ThreadMonitorImpl& impl = InternalImpl();
    pthread_mutex_lock(&impl.mutex);
    while (m_Value != first && m_Value != second)
        pthread_cond_wait(&impl.changed, &impl.mutex);
    const int32_t seen = m_Value;
    m_Value = next;
    pthread_cond_broadcast(&impl.changed);
    pthread_mutex_unlock(&impl.mutex);
    return seen;
}

// Unlike WaitEither, leaves the value as it is, so there is nothing to broadcast.
int32_t ThreadMonitor::WaitUntilEither(int32_t first, int32_t second)
{
    ThreadMonitorImpl& impl = InternalImpl();
    pthread_mutex_lock(&impl.mutex);
    while (m_Value != first && m_Value != second)
        pthread_cond_wait(&impl.changed, &impl.mutex);
    const int32_t seen = m_Value;
    pthread_mutex_unlock(&impl.mutex);
    return seen;
}

// A snapshot: another thread may change the value as soon as the mutex is released.
int32_t ThreadMonitor::Get() const
{
    ThreadMonitorImpl& impl = InternalImpl();
    pthread_mutex_lock(&impl.mutex);
    const int32_t value = m_Value;
    pthread_mutex_unlock(&impl.mutex);
    return value;
}

}  // namespace qx
