#pragma once
// A thread whose work is a virtual operation. The owner keeps the object
// alive until Run returns; Start reports whether the thread exists at all,
// so an owner never waits for work that will not run.
//
// The system's thread handle and the lock that guards it sit in a private
// implementation made once by the constructor (threads are made seldom);
// the platform's file builds it, so this header names no system type.

#include <cstdint>
#include <memory>

namespace qx {

struct IThreadImpl;
struct IThreadRuns;

class IThread {
public:
    IThread();

    // The thread's work; the thread ends when it returns.
    virtual void Run() = 0;

    // A thread still attached to this object is detached, never left to
    // leak; the owner must not destroy the object before Run has returned.
    virtual ~IThread();

    IThread(const IThread&) = delete;
    IThread& operator=(const IThread&) = delete;

    // Starts a new thread running Run. False, with a log line, when the
    // thread cannot be made; Run then never runs. Starting again while an
    // earlier thread is attached detaches that earlier one, so only the
    // latest can be joined.
    bool Start();
    // Waits for the latest thread started by Start to end. False when there
    // is none to wait for, or when called from that thread itself.
    bool Join();
    // Waits at most `seconds` for every thread Start made to have left Run;
    // true once none is in it (also when none was started), false when one
    // still is at the bound. An owner that stops its work at shutdown waits
    // here, so a worker that does not stop cannot hang the shutdown with it.
    bool WaitForRunEnd(float seconds);
    // Whether a thread Start made is still in Run.
    bool IsInRun();
    // The count of this object's threads in Run, which outlives the object:
    // a waiter that must not hold the object (it may be destroyed once Run
    // has ended) waits on it with the static WaitForRunEnd.
    std::shared_ptr<IThreadRuns> GetRuns() const;
    static bool WaitForRunEnd(const std::shared_ptr<IThreadRuns>& runs, float seconds);

    static void Sleep(float seconds);
    // Names the calling thread, as debuggers and the system's process lists
    // show it; the system keeps the first 15 bytes of a longer name. A null
    // name is refused with a log line. On a system that cannot name
    // threads it does nothing and says so once in the log.
    static void SetName(const char* name);

    // Splits a sleep in seconds into whole seconds and nanoseconds, computed
    // in single precision with both parts truncated. False (both parts 0)
    // for a negative or non-finite time.
    static bool SplitSeconds(float seconds, int32_t& wholeSeconds, int32_t& nanoseconds);

    // How threads are made: the system's call unless a test stands in one
    // that fails, to show how owners see a thread that never started. Its
    // type names the system's thread types, so it is completed in
    // "platform/posix/qx/IThread.h", which only the platform and the tests
    // that stand in a call include.
    struct CreateFunction;
    static CreateFunction s_Create;

private:
    static void* InternalStart(void* start);

    IThreadImpl* m_Impl;
};

}  // namespace qx
