/*
 * Turns each hook call into a name and a thread id, kept at the same index of two lists. Every
 * hook goes through InternalRecord, which looks the name up by hook and naming style, stores both
 * entries under one lock and then tells the observer with the lock released. Readers get copies,
 * so they can go through them while other threads go on recording.
 */
#include "support/LifeCycleRecorder.h"

namespace qx {
namespace testsupport {

namespace {

// One row per hook, in the order of LifeCycleRecorder's Hook; the columns
// follow Names.
const char* const kHookNames[][3] = {
    {"Create", "OnCreate", "create"},
    {"Destroy", "OnDestroy", "destroy"},
    {"DestroyThreadUnsafe", "OnDestroyThreadUnsafe", "destroy thread unsafe"},
    {"Activate", "OnActivate", "activate"},
    {"ActivateThreadUnsafe", "OnActivateThreadUnsafe", "activate thread unsafe"},
    {"Deactivate", "OnDeactivate", "deactivate"},
    {"DeactivateThreadUnsafe", "OnDeactivateThreadUnsafe", "deactivate thread unsafe"},
    {"Suspend", "OnSuspend", "suspend"},
    {"SuspendThreadUnsafe", "OnSuspendThreadUnsafe", "suspend thread unsafe"},
    {"Resume", "OnResume", "resume"},
    {"ResumeThreadUnsafe", "OnResumeThreadUnsafe", "resume thread unsafe"},
    {"MemoryWarning", "OnMemoryWarning", "memory warning"},
    {"OrientationChange", "OnOrientationChange", "orientation change"},
    {"MusicPlayerStateChange", "OnMusicPlayerStateChange", "music player state change"},
};

}  // namespace

// Each hook passes only its own Hook value. An override that does not call the recorder's version
// leaves no entry.
void LifeCycleRecorder::OnCreate() { InternalRecord(kCreate); }
void LifeCycleRecorder::OnDestroy() { InternalRecord(kDestroy); }
void LifeCycleRecorder::OnDestroyThreadUnsafe() { InternalRecord(kDestroyThreadUnsafe); }
void LifeCycleRecorder::OnActivate() { InternalRecord(kActivate); }
void LifeCycleRecorder::OnActivateThreadUnsafe() { InternalRecord(kActivateThreadUnsafe); }
void LifeCycleRecorder::OnDeactivate() { InternalRecord(kDeactivate); }
void LifeCycleRecorder::OnDeactivateThreadUnsafe() { InternalRecord(kDeactivateThreadUnsafe); }
void LifeCycleRecorder::OnSuspend() { InternalRecord(kSuspend); }
void LifeCycleRecorder::OnSuspendThreadUnsafe() { InternalRecord(kSuspendThreadUnsafe); }
void LifeCycleRecorder::OnResume() { InternalRecord(kResume); }
void LifeCycleRecorder::OnResumeThreadUnsafe() { InternalRecord(kResumeThreadUnsafe); }
void LifeCycleRecorder::OnMemoryWarning() { InternalRecord(kMemoryWarning); }
void LifeCycleRecorder::OnOrientationChange() { InternalRecord(kOrientationChange); }
void LifeCycleRecorder::OnMusicPlayerStateChange() { InternalRecord(kMusicPlayerStateChange); }

std::vector<std::string> LifeCycleRecorder::GetCalls() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Calls;
}

// Taken under a separate lock from GetCalls, so a hook arriving between the two calls makes the
// lists differ in length. Compare them once the hooks have stopped.
std::vector<std::thread::id> LifeCycleRecorder::GetThreads() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Threads;
}

// Both lists are emptied under one lock to keep their indexes paired. The observer stays set.
void LifeCycleRecorder::Clear()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Calls.clear();
    m_Threads.clear();
}

// A hook on another thread may have copied the previous observer already and can still call it
// after this returns.
void LifeCycleRecorder::SetCallObserver(const CallObserver& observer)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Observer = observer;
}

void LifeCycleRecorder::InternalRecord(Hook hook)
{
    // Catches a row missing or added, but not rows in the wrong order.
    static_assert(sizeof(kHookNames) / sizeof(kHookNames[0]) == kMusicPlayerStateChange + 1, "one row per hook");
    // The row is the hook and the column the naming style: kDestroyThreadUnsafe is row 2 and
    // kWords column 2, giving "destroy thread unsafe". m_Names is const, so no lock is needed to
    // read it.
    const std::string name = kHookNames[hook][static_cast<int>(m_Names)];
    CallObserver observer;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Calls.push_back(name);
        m_Threads.push_back(std::this_thread::get_id());
        // Copied so that it can run after the guard is gone. The mutex is not recursive, so an
        // observer that called a hook or GetCalls with it held would lock it twice on one thread.
        observer = m_Observer;
    }
    if (observer)
        observer(name);
}

}  // namespace testsupport
}  // namespace qx
