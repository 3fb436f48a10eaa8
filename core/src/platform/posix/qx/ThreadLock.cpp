#include "platform/posix/qx/ThreadLock.h"

namespace qx {

ThreadLock::ThreadLock()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

ThreadLock::~ThreadLock()
{
    pthread_mutex_destroy(&m_Mutex);
}

void ThreadLock::Lock()
{
    pthread_mutex_lock(&m_Mutex);
}

bool ThreadLock::TryLock()
{
    return pthread_mutex_trylock(&m_Mutex) == 0;
}

void ThreadLock::Unlock()
{
    pthread_mutex_unlock(&m_Mutex);
}

}  // namespace qx
