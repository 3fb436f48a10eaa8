/*
 * Builds a recursive pthread mutex inside the object's own storage, so a lock needs no heap
 * allocation. The constructor makes it, and the other methods reach it through InternalImpl.
 */
#include "qx/ThreadLock.h"

#include <pthread.h>

#include <new>

namespace qx {

// The system's lock, made in place inside the ThreadLock.
struct ThreadLockImpl {
    pthread_mutex_t mutex;
};

ThreadLock::ThreadLock()
{
    // A system whose lock outgrows the room fails here, at compile time.
    static_assert(sizeof(ThreadLockImpl) <= kStorageBytes, "ThreadLock: the system's lock needs more room");
    static_assert(alignof(ThreadLockImpl) <= kStorageAlignment, "ThreadLock: the system's lock needs a wider alignment");
    ThreadLockImpl* impl = new (m_Storage) ThreadLockImpl;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // The default type does not promise that the holder can lock again.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&impl->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

ThreadLock::~ThreadLock()
{
    pthread_mutex_destroy(&InternalImpl().mutex);
    // Placement new has no matching delete, so the destructor is called by hand, after the mutex
    // is destroyed.
    InternalImpl().~ThreadLockImpl();
}

ThreadLockImpl& ThreadLock::InternalImpl()
{
    return *std::launder(reinterpret_cast<ThreadLockImpl*>(m_Storage));
}

void ThreadLock::Lock()
{
    pthread_mutex_lock(&InternalImpl().mutex);
}

bool ThreadLock::TryLock()
{
    // Any nonzero result, such as EBUSY when another thread holds it, counts as not taken.
    return pthread_mutex_trylock(&InternalImpl().mutex) == 0;
}

void ThreadLock::Unlock()
{
    pthread_mutex_unlock(&InternalImpl().mutex);
}

}  // namespace qx
