#include "platform/posix/qx/ThreadedDisplayLinkRunLoop.h"

#include <time.h>

#include "qx/IView.h"
#include "qx/log/LogBuffer.h"

namespace qx {

ThreadedDisplayLinkRunLoop::ThreadedDisplayLinkRunLoop(IRunLoopDelegate& delegate)
    : m_Delegate(delegate), m_Thread(*this)
{
    DisplayRefresh::SetCallback([this] { OnDisplayLink(); });
}

ThreadedDisplayLinkRunLoop::~ThreadedDisplayLinkRunLoop()
{
    DisplayRefresh::ClearCallback();
    m_Terminate = true;
    if (m_Started)
        m_Thread.Join();
}

void ThreadedDisplayLinkRunLoop::GameThread::Run()
{
    while (!m_Loop.m_Terminate)
        m_Loop.m_Delegate.OnRunLoopTick();
}

bool ThreadedDisplayLinkRunLoop::Start()
{
    if (!m_Started) {
        if (!m_Thread.Start()) {
            QX_LOG(qx::log::error) << "ThreadedDisplayLinkRunLoop: the game thread cannot start\n";
            return false;
        }
        m_Started = true;
    }
    m_Paused = false;
    return true;
}

void ThreadedDisplayLinkRunLoop::Stop()
{
    m_Paused = true;
}

void ThreadedDisplayLinkRunLoop::InternalWait()
{
    while (m_PresentState.load() == kWaiting && g_SafeMode.load() && !m_Terminate.load()) {
        const timespec pause = {0, 1000};
        nanosleep(&pause, nullptr);
    }
}

void ThreadedDisplayLinkRunLoop::InternalAwaitPresent()
{
    {
        std::lock_guard<std::mutex> guard(m_PresentLock);
        if (!m_HandedOver) {
            if (!m_PresentView || !m_PresentView->HandOverForPresent())
                return;
            m_HandedOver = true;
        }
    }
    InternalWait();
    // The main thread presents under the lock: once it is ours, the main
    // thread is done with the context.
    std::lock_guard<std::mutex> guard(m_PresentLock);
    m_HandedOver = false;
    m_PresentView->TakeBackFromPresent();
}

void ThreadedDisplayLinkRunLoop::BeginRender()
{
    // In safe mode the next frame begins only once the last one is shown.
    if (m_PresentState.load() == kWaiting && g_SafeMode.load()) {
        bool handOver = false;
        {
            std::lock_guard<std::mutex> guard(m_PresentLock);
            handOver = m_NeedsHandOver;
        }
        if (handOver)
            InternalAwaitPresent();
        else
            InternalWait();
    }
    if (m_PresentState.load() == kIdle) {
        int expected = kIdle;
        // A deactivation written by the main thread at this moment wins.
        m_PresentState.compare_exchange_strong(expected, kDrawing);
    }
    allowRender = true;
}

void ThreadedDisplayLinkRunLoop::EndRender(IViewM3G& view, const boost::shared_ptr<m3g::IRenderBuffer>& renderBuffer)
{
    allowRender = false;
    {
        std::lock_guard<std::mutex> guard(m_PresentLock);
        m_RenderBuffer = renderBuffer;
        m_PresentView = &view;
        if (m_PresentState.load() == kDeactivated) {
            m_PresentState = kIdle;  // dropped
            return;
        }
        if (!g_SafeMode.load()) {
            view.Present(renderBuffer);
            return;
        }
        m_HandedOver = view.HandOverForPresent();
        m_NeedsHandOver = m_HandedOver;
        m_PresentState = kWaiting;
        if (!m_HandedOver)
            return;
    }
    // The game thread holds no context until the frame is shown, so it
    // waits for that here rather than at the next frame: its update runs
    // GL work (texture uploads) too.
    InternalAwaitPresent();
    int deactivated = kDeactivated;
    // Deactivated while it waited: the frame stays unshown.
    m_PresentState.compare_exchange_strong(deactivated, kIdle);
}

void ThreadedDisplayLinkRunLoop::OnDisplayLink()
{
    if (m_Paused.load() || m_PresentState.load() != kWaiting)
        return;
    std::lock_guard<std::mutex> guard(m_PresentLock);
    // A view that hands its context over is presented only while the game
    // thread has let it go; the next refresh tries again.
    if (m_NeedsHandOver && !m_HandedOver)
        return;
    if (m_PresentView)
        m_PresentView->Present(m_RenderBuffer);
    m_PresentState = kIdle;
}

void ThreadedDisplayLinkRunLoop::OnDeactivateThreadUnsafe()
{
    m_PresentState = kDeactivated;
}

void ThreadedDisplayLinkRunLoop::SetSafeMode(bool on)
{
    g_SafeMode = on;
    m_Paused = !on;
}

}  // namespace qx
