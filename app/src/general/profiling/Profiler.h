#pragma once
// The process-wide table of profiling timers, one per name, kept for the
// whole run in the order the names were first used. Code that times a
// stretch asks for its timer by name, which stamps the start, keeps the
// pointer it gets and calls end on it afterwards:
//
//     boost::shared_ptr<ProfilingTimer> timer = Profiler::GetProfiler()->StartTimer(L"Physics");
//     world->StepSimulation(...);
//     timer->end();
//
// Timers are handed out by value (shared pointers), never as references into
// the table, so a pointer kept across a StartTimer of a new name stays good
// however the table grows.
//
// Game thread only; not locked.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "general/profiling/ProfilingTimer.h"
#include "qx/QXString.h"

class Profiler {
public:
    typedef ProfilingTimer::Clock Clock;
    typedef std::vector<boost::shared_ptr<ProfilingTimer>> TimerList;

    // The singleton, made empty on the first call with the platform's clock
    // and deleted, with its timers, by the ordered system shutdown (or at
    // process exit if still held). Null after the shutdown.
    static Profiler* GetProfiler();

    // An empty table whose timers read the clock (empty: the platform's).
    explicit Profiler(const Clock& clock = Clock());

    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    // The timer of that name (compared character by character), started
    // now: an existing one gets a new start stamp and keeps its end stamp;
    // a new name appends a timer. An empty name is a name like any other.
    boost::shared_ptr<ProfilingTimer> StartTimer(const qx::String& name);

    // The timer of that name, or null; nothing is stamped.
    boost::shared_ptr<ProfilingTimer> GetTimer(const qx::String& name) const;
    // A copy of the table, in first-use order.
    TimerList GetTimers() const { return m_Timers; }
    int GetTimerCount() const { return static_cast<int>(m_Timers.size()); }

    // One line per timer in first-use order, in UTF-8: "name: N ms" for a
    // completed stretch, "name: running" between a start and its end.
    std::string GetReport() const;

private:
    TimerList m_Timers;
    Clock m_Clock;
};
