#include "platform/posix/qx/IThread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// Longest single sleep: keeps the whole seconds within a signed 32-bit value.
constexpr float kMaxSleepSeconds = 2147483520.0f;
constexpr float kNanosecondsPerSecond = 1000000000.0f;

#if defined(__linux__)
// The kernel refuses a thread name longer than this, in bytes, without its
// terminating zero.
constexpr size_t kMaxThreadNameBytes = 15;
#endif

}  // namespace

// How many of the threads Start made are still in Run. Shared by the object
// and its threads: a thread marks its end after Run has returned, when its
// owner may already have destroyed the object.
struct IThreadRuns {
    std::mutex lock;
    std::condition_variable ended;
    int inRun = 0;
};

// The handle of the latest thread Start made, under a lock of its own: Join
// and a new Start may come from threads other than the owner's.
struct IThreadImpl {
    pthread_mutex_t handleLock;
    pthread_t thread;
    bool attached;
    std::shared_ptr<IThreadRuns> runs;
};

namespace {

// What a new thread is handed: its object and the count it leaves.
struct IThreadStart {
    IThread* self;
    std::shared_ptr<IThreadRuns> runs;
};

}  // namespace

// Constant-initialised, so a thread started during another file's static
// initialisation already finds the call (hence the constexpr constructor).
IThread::CreateFunction IThread::s_Create = &pthread_create;

// Made here and freed by the destructor; Start allocates only what it hands
// the new thread.
IThread::IThread() : m_Impl(new IThreadImpl())
{
    pthread_mutex_init(&m_Impl->handleLock, nullptr);
    m_Impl->runs = std::make_shared<IThreadRuns>();
}

IThread::~IThread()
{
    pthread_mutex_lock(&m_Impl->handleLock);
    if (m_Impl->attached) {
        pthread_detach(m_Impl->thread);
        m_Impl->attached = false;
    }
    pthread_mutex_unlock(&m_Impl->handleLock);
    pthread_mutex_destroy(&m_Impl->handleLock);
    delete m_Impl;
}

void* IThread::InternalStart(void* start)
{
    std::unique_ptr<IThreadStart> started(static_cast<IThreadStart*>(start));
    started->self->Run();
    // The object may be gone from here on; only the shared count is left.
    std::lock_guard<std::mutex> guard(started->runs->lock);
    --started->runs->inRun;
    started->runs->ended.notify_all();
    return nullptr;
}

bool IThread::Start()
{
    pthread_mutex_lock(&m_Impl->handleLock);
    pthread_t thread;
    {
        std::lock_guard<std::mutex> guard(m_Impl->runs->lock);
        ++m_Impl->runs->inRun;
    }
    IThreadStart* start = new IThreadStart{this, m_Impl->runs};
    const int rc = s_Create.m_Call(&thread, nullptr, &IThread::InternalStart, start);
    if (rc != 0) {
        delete start;
        {
            std::lock_guard<std::mutex> guard(m_Impl->runs->lock);
            --m_Impl->runs->inRun;
        }
        pthread_mutex_unlock(&m_Impl->handleLock);
        QX_LOG(log::error) << "Thread: cannot start a thread (" << std::strerror(rc) << ")\n";
        return false;
    }
    if (m_Impl->attached)
        pthread_detach(m_Impl->thread);
    m_Impl->thread = thread;
    m_Impl->attached = true;
    pthread_mutex_unlock(&m_Impl->handleLock);
    return true;
}

bool IThread::Join()
{
    pthread_mutex_lock(&m_Impl->handleLock);
    if (!m_Impl->attached || pthread_equal(m_Impl->thread, pthread_self())) {
        pthread_mutex_unlock(&m_Impl->handleLock);
        return false;
    }
    const pthread_t thread = m_Impl->thread;
    m_Impl->attached = false;
    pthread_mutex_unlock(&m_Impl->handleLock);
    return pthread_join(thread, nullptr) == 0;
}

bool IThread::WaitForRunEnd(float seconds)
{
    return WaitForRunEnd(m_Impl->runs, seconds);
}

std::shared_ptr<IThreadRuns> IThread::GetRuns() const
{
    return m_Impl->runs;
}

bool IThread::WaitForRunEnd(const std::shared_ptr<IThreadRuns>& shared, float seconds)
{
    if (!shared)
        return true;
    IThreadRuns& runs = *shared;
    const float bounded = std::isfinite(seconds) && seconds > 0.0f ? std::min(seconds, kMaxSleepSeconds) : 0.0f;
    std::unique_lock<std::mutex> guard(runs.lock);
    return runs.ended.wait_for(guard, std::chrono::duration<float>(bounded), [&] { return runs.inRun == 0; });
}

bool IThread::IsInRun()
{
    std::lock_guard<std::mutex> guard(m_Impl->runs->lock);
    return m_Impl->runs->inRun > 0;
}

bool IThread::SplitSeconds(float seconds, int32_t& wholeSeconds, int32_t& nanoseconds)
{
    wholeSeconds = 0;
    nanoseconds = 0;
    if (!std::isfinite(seconds) || seconds < 0.0f)
        return false;
    if (seconds > kMaxSleepSeconds)
        seconds = kMaxSleepSeconds;
    const float whole = std::trunc(seconds);
    wholeSeconds = static_cast<int32_t>(whole);
    nanoseconds = static_cast<int32_t>((seconds - whole) * kNanosecondsPerSecond);
    // Single precision can round a fraction just below one up to a whole
    // second's worth, which the sleep call would refuse.
    if (nanoseconds > 999999999)
        nanoseconds = 999999999;
    return true;
}

void IThread::Sleep(float seconds)
{
    int32_t whole = 0;
    int32_t nanos = 0;
    if (!SplitSeconds(seconds, whole, nanos)) {
        QX_LOG(log::warn) << "Thread: refusing to sleep for " << seconds << " seconds\n";
        return;
    }
    if (whole == 0 && nanos == 0)
        return;
    timespec request;
    request.tv_sec = whole;
    request.tv_nsec = nanos;
    timespec remaining;
    // A signal cuts the sleep short; sleep out the rest.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

void IThread::SetName(const char* name)
{
    if (!name) {
        QX_LOG(log::warn) << "Thread: refusing to name a thread without a name\n";
        return;
    }
#if defined(__linux__)
    // Cut, not refused: a long name still tells its thread apart by its start.
    char kept[kMaxThreadNameBytes + 1];
    const size_t length = strnlen(name, kMaxThreadNameBytes);
    std::memcpy(kept, name, length);
    kept[length] = '\0';
    const int rc = pthread_setname_np(pthread_self(), kept);
    if (rc != 0)
        QX_LOG(log::warn) << "Thread: cannot name the thread \"" << kept << "\" (" << std::strerror(rc) << ")\n";
#else
    // Said once: a port without thread names runs the same, only unnamed.
    static const bool s_Said = [] {
        QX_LOG(log::info) << "Thread: threads cannot be named on this system; SetName does nothing\n";
        return true;
    }();
    (void)s_Said;
#endif
}

}  // namespace qx
