/*
 * Keeps one failure count and one reason for the whole process behind a lock. Each call takes the
 * lock for itself, so a report or Clear on another thread can fall between HasFailed and
 * GetFailure.
 */
#include "qx/RunStatus.h"

#include "qx/ThreadLock.h"

namespace qx {

namespace {

struct RunStatusState {
    ThreadLock lock;
    std::string firstReason;
    uint32_t failures = 0;
};

// Never destroyed: a loader's worker may still report while static
// destructors run.
RunStatusState& GetRunStatusState()
{
    // The language runs this initialisation once even when several threads arrive first together.
    static RunStatusState* state = new RunStatusState;
    return *state;
}

}  // namespace

void RunStatus::ReportFailure(const std::string& reason)
{
    RunStatusState& state = GetRunStatusState();
    ThreadLockGuard guard(state.lock);
    // The old count is tested: only the report that raises it from 0 to 1 sets the reason.
    if (state.failures++ == 0)
        state.firstReason = reason.empty() ? std::string("no reason given") : reason;
}

bool RunStatus::HasFailed()
{
    RunStatusState& state = GetRunStatusState();
    ThreadLockGuard guard(state.lock);
    return state.failures > 0;
}

std::string RunStatus::GetFailure()
{
    RunStatusState& state = GetRunStatusState();
    ThreadLockGuard guard(state.lock);
    return state.firstReason;
}

uint32_t RunStatus::GetFailureCount()
{
    RunStatusState& state = GetRunStatusState();
    ThreadLockGuard guard(state.lock);
    return state.failures;
}

void RunStatus::Clear()
{
    RunStatusState& state = GetRunStatusState();
    ThreadLockGuard guard(state.lock);
    state.firstReason.clear();
    state.failures = 0;
}

}  // namespace qx
