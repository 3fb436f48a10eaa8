// Choosing a run loop, safe-mode requests and the host's refresh callback.

#include <mutex>

#include "platform/posix/qx/ThreadedDisplayLinkRunLoop.h"
#include "platform/posix/qx/ThreadedRunLoop.h"
#include "qx/IRunLoop.h"

namespace qx {

bool allowRender = false;
std::atomic<bool> g_SafeMode{false};
// Net count of open safe-mode requests, guarded by LoopLock(); g_SafeMode is the flag that the
// loops read.
int s_SafeMode = 0;

namespace {

std::mutex& LoopLock()
{
    // Allocated once and never deleted, so code that runs during static destruction can still take
    // the lock.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Weak, so registering a loop does not keep it alive; RequireSafeMode finds null once its owners
// are gone.
boost::weak_ptr<IRunLoop>& ApplicationLoop()
{
    static boost::weak_ptr<IRunLoop>* loop = new boost::weak_ptr<IRunLoop>;
    return *loop;
}

struct RefreshState {
    std::mutex lock;
    bool available = false;
    boost::function<void()> callback;
};

RefreshState& RefreshStateOf()
{
    static RefreshState* state = new RefreshState;
    return *state;
}

}  // namespace

// Availability is read here once: a later SetAvailable does not change the kind of a loop already
// made.
boost::shared_ptr<IRunLoop> IRunLoop::CreateRunLoop(IRunLoopDelegate& delegate)
{
    if (DisplayRefresh::IsAvailable())
        return boost::shared_ptr<IRunLoop>(new ThreadedDisplayLinkRunLoop(delegate));
    return boost::shared_ptr<IRunLoop>(new ThreadedRunLoop(delegate));
}

void IRunLoop::SetApplicationRunLoop(const boost::shared_ptr<IRunLoop>& loop)
{
    std::lock_guard<std::mutex> guard(LoopLock());
    ApplicationLoop() = loop;
}

void IRunLoop::RequireSafeMode(bool on)
{
    boost::shared_ptr<IRunLoop> loop;
    int count = 0;
    {
        // The loop is called after this lock is released, so its SetSafeMode may use these
        // functions without deadlock.
        std::lock_guard<std::mutex> guard(LoopLock());
        s_SafeMode += on ? 1 : -1;
        count = s_SafeMode;
        loop = ApplicationLoop().lock();
    }
    if (!loop)
        return;
    // Requests nest. Two requests and two releases count 1, 2, 1, 0: on at 1, no call at 2, on
    // again at 1, off at 0.
    if (count == 0)
        loop->SetSafeMode(false);
    else if (count == 1)
        loop->SetSafeMode(true);
}

void DisplayRefresh::SetAvailable(bool available)
{
    std::lock_guard<std::mutex> guard(RefreshStateOf().lock);
    RefreshStateOf().available = available;
}

bool DisplayRefresh::IsAvailable()
{
    std::lock_guard<std::mutex> guard(RefreshStateOf().lock);
    return RefreshStateOf().available;
}

void DisplayRefresh::Refresh()
{
    boost::function<void()> callback;
    {
        std::lock_guard<std::mutex> guard(RefreshStateOf().lock);
        // Copied under the lock and run outside it, so the callback may itself call SetCallback or
        // ClearCallback; std::mutex is not recursive.
        callback = RefreshStateOf().callback;
    }
    if (callback)
        callback();
}

void DisplayRefresh::SetCallback(const boost::function<void()>& callback)
{
    std::lock_guard<std::mutex> guard(RefreshStateOf().lock);
    RefreshStateOf().callback = callback;
}

void DisplayRefresh::ClearCallback()
{
    std::lock_guard<std::mutex> guard(RefreshStateOf().lock);
    RefreshStateOf().callback.clear();
}

}  // namespace qx
