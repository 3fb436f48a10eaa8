#include "platform/posix/qx/ThreadedRunLoop.h"

#include "qx/IView.h"
#include "qx/log/LogBuffer.h"

namespace qx {

ThreadedRunLoop::ThreadedRunLoop(IRunLoopDelegate& delegate) : m_Delegate(delegate), m_Thread(*this) {}

ThreadedRunLoop::~ThreadedRunLoop()
{
    Join();
}

bool ThreadedRunLoop::Start()
{
    // Called with the application's frame lock held, which the game thread
    // takes inside its ticks while holding this loop's lock: taking the
    // loop's lock here would order the two locks both ways. The loop is
    // marked running before the thread exists instead, so its first tick
    // sees it running; starting a thread orders these writes before it.
    if (m_Running.load())
        return true;
    m_StopRequested = false;
    m_Finished = false;
    m_Running = true;
    if (!m_Thread.Start()) {
        m_Running = false;
        m_Finished = true;
        QX_LOG(qx::log::error) << "ThreadedRunLoop: the game thread cannot start; the loop will not tick\n";
        return false;
    }
    return true;
}

void ThreadedRunLoop::InternalThreadMain()
{
    for (;;) {
        if (m_StopRequested)
            break;
        ThreadLockGuard guard(m_Lock);
        if (!m_Running)
            break;
        m_Delegate.OnRunLoopTick();
    }
    ThreadLockGuard guard(m_Lock);
    m_Finished = true;
}

void ThreadedRunLoop::Stop()
{
    m_StopRequested = true;
    ThreadLockGuard guard(m_Lock);
    m_Running = false;
}

void ThreadedRunLoop::Join()
{
    Stop();
    // Waits for the thread itself rather than polling the finished flag; a
    // Join from the game thread (a tick asking to stop) cannot wait for
    // itself and returns once the loop is told to stop.
    m_Thread.Join();
}

bool ThreadedRunLoop::IsFinished()
{
    ThreadLockGuard guard(m_Lock);
    return m_Finished;
}

void ThreadedRunLoop::BeginRender()
{
    allowRender = true;
}

void ThreadedRunLoop::EndRender(IViewM3G& view, const boost::shared_ptr<m3g::IRenderBuffer>& renderBuffer)
{
    view.Present(renderBuffer);
    allowRender = false;
}

}  // namespace qx
