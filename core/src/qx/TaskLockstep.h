#pragma once
// A loader task's work done in step with the frames, for runs whose frames
// must repeat. The worker works in steps, and each step only while the game
// thread waits for it inside one frame:
//
//   worker:      WaitForTurn()     before each step: waits until the game
//                                  thread lets it go on
//   game thread: RunStep(work,     lets the worker do one step and waits,
//                        finished) calling work meanwhile (the task's
//                                  graphics jobs), until the worker asks for
//                                  its next turn or finished() holds
//
// So the frame in which a step's result first shows, the time the step reads
// (a virtual clock stands still while the game thread holds its frame) and
// the order in which the two threads draw from shared generators follow the
// frame count, not the speed of the machine. A headless host turns this on
// for its run (EngineClock::IsLockstep); in a real-time window it stays off,
// since the player would see the game stand still for every step.
//
// Off (the default) every call returns at once: the worker runs free and the
// game thread never waits. Each wait is bounded; one that runs out turns the
// lockstep off for good with a log line, so a worker that never comes back
// or a game thread that stops drawing costs the run its repeatability, never
// a hang.
//
// Threads: SetEnabled on the owner's thread (any thread to turn it off),
// RunStep on the game thread, WaitForTurn on the worker; all under one lock.
// The engine's locks have no timed wait, so each side looks at the other's
// count a millisecond at a time: a turn costs at most that much.

#include <cstdint>

#include <boost/function.hpp>

#include "qx/ThreadLock.h"

namespace qx {

class TaskLockstep {
public:
    // How long either side waits for the other before giving up the
    // lockstep: the longest step under the memory checkers on a busy
    // machine, with room to spare, and below the headless host's stall
    // limit (a frame the game thread holds is a frame not presented).
    static constexpr float kWaitSeconds = 10.0f;

    // waitSeconds: the bound of each wait; a negative, zero or non-finite
    // value is refused with a log line and kWaitSeconds used.
    explicit TaskLockstep(float waitSeconds = kWaitSeconds);
    ~TaskLockstep();

    TaskLockstep(const TaskLockstep&) = delete;
    TaskLockstep& operator=(const TaskLockstep&) = delete;

    // On before the worker starts. Off at any time (the owner goes, the run
    // ends): a worker waiting for its turn goes on at once, and every later
    // call returns at once.
    void SetEnabled(bool on);
    bool IsEnabled() const;

    // Game thread. Unless off or finished() already holds: lets the worker
    // take its next step, then calls work and waits (a millisecond at a time
    // between calls of work) until the worker asks for the turn after or
    // finished() holds. False when the lockstep is off (also once this wait
    // ran out and turned it off); true when a step was taken or the work has
    // finished.
    bool RunStep(const boost::function<void()>& work, const boost::function<bool()>& finished);

    // Worker thread, before each step. Returns at once when off, and as
    // soon as stop (when given) holds: a task asked to stop leaves without
    // its turn.
    void WaitForTurn(const boost::function<bool()>& stop = boost::function<bool()>());

    // Turns granted by RunStep and asked for by WaitForTurn so far.
    uint64_t GetTurnsGranted() const;
    uint64_t GetTurnsAsked() const;

private:
    float m_WaitSeconds;
    mutable ThreadLock m_Lock;
    bool m_Enabled = false;
    uint64_t m_Granted = 0;
    uint64_t m_Asked = 0;
};

}  // namespace qx
