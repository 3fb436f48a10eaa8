#include "general/profiling/Profiler.h"

#include <sstream>

#include "qx/SystemShutdown.h"

Profiler* Profiler::GetProfiler()
{
    // Made under the language's one-time guard; the holder deletes the
    // profiler at the ordered shutdown, or at exit if it is still held.
    static qx::SystemShutdownPointer<Profiler> holder(new Profiler);
    return holder.Get();
}

Profiler::Profiler(const Clock& clock) : m_Clock(clock) {}

boost::shared_ptr<ProfilingTimer> Profiler::StartTimer(const qx::String& name)
{
    for (const boost::shared_ptr<ProfilingTimer>& timer : m_Timers) {
        if (timer->GetName() == name) {
            timer->Start();
            return timer;
        }
    }
    // Returned by value: a reference into the table would dangle as soon as
    // a later new name made the table grow.
    boost::shared_ptr<ProfilingTimer> timer(new ProfilingTimer(name, m_Clock));
    m_Timers.push_back(timer);
    return timer;
}

boost::shared_ptr<ProfilingTimer> Profiler::GetTimer(const qx::String& name) const
{
    for (const boost::shared_ptr<ProfilingTimer>& timer : m_Timers) {
        if (timer->GetName() == name)
            return timer;
    }
    return boost::shared_ptr<ProfilingTimer>();
}

std::string Profiler::GetReport() const
{
    std::ostringstream out;
    for (const boost::shared_ptr<ProfilingTimer>& timer : m_Timers) {
        out << timer->GetName() << ": ";
        if (timer->IsRunning())
            out << "running\n";
        else
            out << timer->GetDuration() << " ms\n";
    }
    return out.str();
}
