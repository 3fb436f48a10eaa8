#include "platform/posix/qx/ThreadMonitor.h"

namespace qx {

ThreadMonitor::ThreadMonitor(int32_t initial) : m_Value(initial)
{
    pthread_mutex_init(&m_Mutex, nullptr);
    pthread_cond_init(&m_Changed, nullptr);
}

ThreadMonitor::~ThreadMonitor()
{
    pthread_cond_destroy(&m_Changed);
    pthread_mutex_destroy(&m_Mutex);
}

void ThreadMonitor::Wait(int32_t expected, int32_t next)
{
    pthread_mutex_lock(&m_Mutex);
    while (m_Value != expected)
        pthread_cond_wait(&m_Changed, &m_Mutex);
    m_Value = next;
    // Every waiter tests C again against its own expected value.
    pthread_cond_broadcast(&m_Changed);
    pthread_mutex_unlock(&m_Mutex);
}

bool ThreadMonitor::Poll(int32_t expected, int32_t next)
{
    if (pthread_mutex_trylock(&m_Mutex) != 0)
        return false;
    return InternalSwapAndUnlock(expected, next);
}

bool ThreadMonitor::InternalSwapAndUnlock(int32_t expected, int32_t next)
{
    const bool taken = m_Value == expected;
    if (taken) {
        m_Value = next;
        pthread_cond_broadcast(&m_Changed);
    }
    pthread_mutex_unlock(&m_Mutex);
    return taken;
}

void ThreadMonitor::Set(int32_t value)
{
    pthread_mutex_lock(&m_Mutex);
    m_Value = value;
    pthread_cond_broadcast(&m_Changed);
    pthread_mutex_unlock(&m_Mutex);
}

bool ThreadMonitor::CompareAndSet(int32_t expected, int32_t next)
{
    pthread_mutex_lock(&m_Mutex);
    return InternalSwapAndUnlock(expected, next);
}

int32_t ThreadMonitor::WaitEither(int32_t first, int32_t second, int32_t next)
{
    pthread_mutex_lock(&m_Mutex);
    while (m_Value != first && m_Value != second)
        pthread_cond_wait(&m_Changed, &m_Mutex);
    const int32_t seen = m_Value;
    m_Value = next;
    pthread_cond_broadcast(&m_Changed);
    pthread_mutex_unlock(&m_Mutex);
    return seen;
}

int32_t ThreadMonitor::Get() const
{
    pthread_mutex_lock(&m_Mutex);
    const int32_t value = m_Value;
    pthread_mutex_unlock(&m_Mutex);
    return value;
}

}  // namespace qx
