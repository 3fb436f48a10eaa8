#include "qx/M3GApplication.h"

#include <algorithm>
#include <thread>

#include "microedition/m3g/renderer/Renderer.h"
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"
#include "platform/opengles/qx/IViewGLES.h"
#include "platform/opengles/qx/m3g/IFrameBuffer.h"
#include "platform/opengles/qx/m3g/IRenderBuffer.h"
#include "qx/EngineEvents.h"
#include "qx/GLESConfig.h"
#include "qx/IAccelerometer.h"
#include "qx/IView.h"
#include "qx/Orientation.h"
#include "qx/Path.h"
#include "qx/Platform.h"
#include "qx/RunStatus.h"
#include "qx/Task.h"
#include "qx/VFS.h"
#include "qx/debug/DebugMenu.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace log {
LogBuffer M3GApplication("M3GApplication", &info, true, false);
}

namespace {

BufferedPlatformDelegate::DeviceQuery PlatformDeviceQuery()
{
    BufferedPlatformDelegate::DeviceQuery query;
    query.getDeviceType = [] { return Platform::GetPlatform().GetDeviceType(); };
    query.compareDeviceVersion = [](const String& version) {
        return static_cast<int32_t>(Platform::GetPlatform().CompareDeviceVersion(version));
    };
    return query;
}

int64_t PlatformTime()
{
    return static_cast<int64_t>(Platform::GetPlatform().GetTime());
}

bool SameOrientation(const Orientation& a, const Orientation& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.GetAngle() == b.GetAngle();
}

// How long the game thread rests between the empty ticks it runs once the
// application is destroyed, until the loop that calls it ends.
constexpr auto kEndedTickPause = std::chrono::milliseconds(1);
// How long the main thread rests between two looks at the game thread while
// it runs the pump.
constexpr auto kPumpPause = std::chrono::microseconds(200);

// Main thread only.
boost::function<void()>& MainThreadPump()
{
    static boost::function<void()>* pump = new boost::function<void()>;
    return *pump;
}

}  // namespace

M3GApplication::M3GApplication()
    : m_StateMonitor(kStateConstructed),
      m_FrameMonitor(0),
      m_LayerStack(new LayerStack),
      m_Timer(&PlatformTime),
      m_HUDFrameCounter("FPS"),
      m_HUDTimeFrame("time-frame"),
      m_HUDTimeUpdate("time-update"),
      m_HUDTimeEvent("time-event"),
      m_HUDTimePrepare("time-prepare"),
      m_HUDTimeRender("time-render"),
      m_HUDTimePresent("time-present")
{
    // Held until the first activation: the game thread parks at once.
    m_FrameLock.Lock();
    m_MainHoldsFrameLock = true;

    m_PlatformDelegate.reset(new BufferedPlatformDelegate(*this, PlatformDeviceQuery()));
    m_RunLoop = IRunLoop::CreateRunLoop(m_RunLoopTicker);
    IRunLoop::SetApplicationRunLoop(m_RunLoop);
    if (m_RunLoop->IsThreaded()) {
        m_BufferedInputListener.reset(new BufferedEventListener(*m_LayerStack));
        m_InputListener = m_BufferedInputListener.get();
        // Text fields hand their events to the game thread through it.
        BufferedEventListener::SetApplicationQueue(m_BufferedInputListener.get());
    } else {
        m_InputListener = m_LayerStack.get();
    }
    m_PlatformDelegate->SetBuffered(m_RunLoop->IsThreaded());
    if (!m_RunLoop->Start())
        QX_LOG(log::error) << "M3GApplication: the run loop did not start; the game will not tick\n";
}

M3GApplication::~M3GApplication()
{
    // The game thread must be gone before the members it uses are.
    InternalEndRunLoop();
    if (m_BufferedInputListener && BufferedEventListener::GetApplicationQueue() == m_BufferedInputListener.get())
        BufferedEventListener::SetApplicationQueue(nullptr);
    if (m_MainHoldsFrameLock) {
        m_MainHoldsFrameLock = false;
        m_FrameLock.Unlock();
    }
    if (m_View)
        if (gles::ContextBinder* binder = m_View->GetContextBinder())
            binder->Bind();
}

IPlatformDelegate* M3GApplication::GetPlatformDelegate()
{
    return m_PlatformDelegate.get();
}

void M3GApplication::InternalOfferEvent(const Event& event)
{
    if (m_LayerStack)
        m_LayerStack->OnEvent(event);
}

void M3GApplication::OnCreate()
{
    CreateInitialMounts();
    debug::DebugMenu::Load(L"Core");

    // Frame buffers are bound outside a frame while they are made.
    allowRender = true;
    m_View = CreateM3GView();
    // A view without a context binder draws no GL: the renderer needs one.
    gles::ContextBinder* binder = m_View ? m_View->GetContextBinder() : nullptr;
    if (!binder) {
        QX_LOG(log::error) << "M3GApplication: no GL view; nothing will be drawn\n";
        m_View.reset();
        allowRender = false;
        return;
    }
    m_Renderer.reset(new ::m3g::OpenGLES11Renderer(binder));
    CreateFrameBuffers(m_RenderFrameBuffer, m_PresentFrameBuffer);
    Platform& platform = Platform::GetPlatform();
    platform.PushView(m_View);
    m_LayerStack->SetOrientation(m_View->GetOrientation());
    if (IAccelerometer* accelerometer = IAccelerometer::GetAccelerometer())
        accelerometer->SetOrientation(m_View->GetOrientation());
    m_LayerStack->PushOverlay(debug::DebugMenu::GetDebugMenuLayer());
    debug::DebugMenu::Add(L"Core/Shutdown", boost::function<void()>([] { Platform::GetPlatform().Exit(); }));
    debug::DebugMenu::Add(L"Core/Draw Calls", &m_DrawCallBudget, kNoDrawCallBudget, kMaxDrawCallBudget);
    allowRender = false;
}

void M3GApplication::CreateInitialMounts()
{
    VFS* vfs = VFS::GetVFS();
    Platform& platform = Platform::GetPlatform();
    boost::shared_ptr<IFileSystem> fileSystem = platform.GetFileSystem();
    if (!vfs || !fileSystem) {
        QX_LOG(log::error) << "M3GApplication: no file system to mount \"/var\" on\n";
        return;
    }
    vfs->Mount(fileSystem, Path::Join(platform.GetResourcePath(), L"published/var"), L"/var", VFS::ReadOnly);
    vfs->Mount(fileSystem, Path::Join(platform.GetDocumentPath(), L"var"), L"/var", VFS::ReadWrite);
}

boost::shared_ptr<IViewM3G> M3GApplication::CreateM3GView()
{
    GLESConfig config;
    boost::shared_ptr<IViewGLES> view = IViewGLES::CreateViewGLES(m_InputListener, config);
    if (!view)
        return boost::shared_ptr<IViewM3G>();
    view->SetOrientation(CreateInitialOrientation(view));
    return view;
}

boost::shared_ptr<Orientation> M3GApplication::CreateInitialOrientation(const boost::shared_ptr<IView>& view)
{
    Platform& platform = Platform::GetPlatform();
    boost::shared_ptr<Orientation> orientation = platform.GetViewOrientation();
    if (!orientation || orientation->GetHeight() >= orientation->GetWidth()) {
        const int32_t width = view->GetUntransformedWidth();
        const int32_t height = view->GetUntransformedHeight();
        orientation = platform.IsDeviceiPad() ? Orientation::GetLandscapeRight(width, height)
                                              : Orientation::GetLandscapeLeft(width, height);
    }
    platform.SetViewOrientation(orientation);
    return orientation;
}

void M3GApplication::CreateFrameBuffers(boost::shared_ptr<m3g::IFrameBuffer>& render,
                                        boost::shared_ptr<m3g::IFrameBuffer>& present)
{
    const int samples = std::min(GetMaxSamples(), m_Renderer->GetMaxSamples());
    const boost::shared_ptr<m3g::IRenderBuffer>& colour = m_View->GetRenderBuffer();
    if (!colour) {
        QX_LOG(log::error) << "M3GApplication: the view has no colour buffer\n";
        return;
    }
    const int width = colour->GetWidth();
    const int height = colour->GetHeight();
    boost::shared_ptr<m3g::IRenderBuffer> depth = m_Renderer->CreateDepthRenderBuffer(width, height, kDepthBits, samples);
    render = m_Renderer->CreateFrameBuffer();
    render->SetDepthBuffer(depth);
    if (samples < 2) {
        render->SetColorBuffer(colour);
        present = render;
    } else {
        render->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(width, height, samples));
        present = m_Renderer->CreateFrameBuffer();
        present->SetColorBuffer(colour);
    }
}

boost::shared_ptr<IRunLoop> M3GApplication::CreateRunLoop()
{
    return IRunLoop::CreateRunLoop(m_RunLoopTicker);
}

int M3GApplication::GetMaxSamples()
{
    return 0;
}

void M3GApplication::OnActivate()
{
    InternalOfferEvent(AppActivateEvent());
}

void M3GApplication::OnActivateThreadUnsafe()
{
    if (!m_MainHoldsFrameLock) {
        QX_LOG(log::warn) << "M3GApplication: activated while already active; ignored\n";
        return;
    }
    m_MainHoldsFrameLock = false;
    m_FrameLock.Unlock();
}

void M3GApplication::OnDeactivate()
{
    InternalOfferEvent(AppDeactivateEvent());
}

void M3GApplication::OnDeactivateThreadUnsafe()
{
    if (m_RunLoop)
        m_RunLoop->OnDeactivateThreadUnsafe();
    InternalTakeFrameLock();
}

void M3GApplication::SetMainThreadPump(const boost::function<void()>& pump)
{
    MainThreadPump() = pump;
}

void M3GApplication::InternalTakeFrameLock()
{
    if (m_MainHoldsFrameLock)
        return;
    // The lock is not fair: a game thread that releases it and takes it
    // again at once could keep the main thread waiting for many frames. The
    // game thread gives way at its next try while this is set.
    m_MainWantsFrameLock.store(true);
    const boost::function<void()>& pump = MainThreadPump();
    if (pump.empty()) {
        m_FrameLock.Lock();
    } else {
        // A frame may wait for the host's main thread (a view pushed while
        // it draws): the lock's holder is served while it is waited for.
        while (!m_FrameLock.TryLock()) {
            pump();
            std::this_thread::sleep_for(kPumpPause);
        }
    }
    m_MainWantsFrameLock.store(false);
    m_MainHoldsFrameLock = true;
}

int32_t M3GApplication::InternalWaitForPark(bool suspendedToo, int32_t next)
{
    const boost::function<void()>& pump = MainThreadPump();
    if (pump.empty()) {
        if (!suspendedToo) {
            m_StateMonitor.Wait(kStateParked, next);
            return kStateParked;
        }
        return m_StateMonitor.WaitEither(kStateParked, kStateSuspended, next);
    }
    // The game thread parks at the start of its next tick; until then its
    // update may wait for the main thread (a view pushed or popped), which
    // the pump serves.
    for (;;) {
        if (m_StateMonitor.CompareAndSet(kStateParked, next))
            return kStateParked;
        if (suspendedToo && m_StateMonitor.CompareAndSet(kStateSuspended, next))
            return kStateSuspended;
        pump();
        std::this_thread::sleep_for(kPumpPause);
    }
}

void M3GApplication::OnSuspend()
{
    InternalOfferEvent(AppSuspendEvent());
}

void M3GApplication::OnSuspendThreadUnsafe()
{
    if (!m_MainHoldsFrameLock) {
        // The game thread would never park: the system always deactivates
        // first, and waiting here would hang the main thread.
        QX_LOG(log::warn) << "M3GApplication: suspended while active; the layers are not told\n";
        return;
    }
    InternalWaitForPark(false, kStateSuspended);
    OnSuspend();
}

void M3GApplication::OnResume()
{
    InternalOfferEvent(AppResumeEvent());
}

void M3GApplication::OnResumeThreadUnsafe() {}

void M3GApplication::OnMemoryWarning() {}

void M3GApplication::OnMusicPlayerStateChange() {}

void M3GApplication::OnOrientationChange()
{
    if (!m_View)
        return;
    Platform& platform = Platform::GetPlatform();
    boost::shared_ptr<Orientation> orientation = platform.GetOrientation();
    const boost::shared_ptr<Orientation>& current = m_View->GetOrientation();
    if (!orientation || (current && SameOrientation(*orientation, *current)))
        return;
    // Only the landscape positions turn the game.
    if (orientation->GetHeight() >= orientation->GetWidth())
        return;
    platform.SetViewOrientation(orientation);
    m_LayerStack->SetOrientation(orientation);
    if (IAccelerometer* accelerometer = IAccelerometer::GetAccelerometer())
        accelerometer->SetOrientation(orientation);
}

void M3GApplication::OnDestroyThreadUnsafe()
{
    if (m_TornDown)
        return;
    // The workers are asked first: a frame that waits for a worker's step
    // (a loader in lockstep) ends when the worker leaves that step at its
    // next stop check, rather than when the step is done.
    Task::RequestCancelAll();
    InternalTakeFrameLock();
    // The game thread parks (2) when it finds the frame lock taken; after a
    // suspension it is marked 3. Either state means it waits on the lock.
    // A game thread that never ticked cannot park, so it is not waited for.
    if (!m_GameThreadEnded.load() && m_StateMonitor.Get() != kStateConstructed)
        InternalWaitForPark(true, kStateDestroyed);
    else
        m_StateMonitor.Set(kStateDestroyed);
    // The game thread is parked and starts no task now. The workers stop
    // before it ends: one that waits to hand a graphics job over is let go
    // without it, so none waits for a thread that waits for this one.
    InternalStopWorkers();
    // End the game thread before anything it uses is torn down; it hands the
    // GL context back on its way out.
    InternalEndRunLoop();
    InternalTakeFrameLock();
    OnDestroy();
}

void M3GApplication::OnDestroy()
{
    if (m_TornDown)
        return;
    m_TornDown = true;
    // Called directly (an unbuffered delegate), the game thread may still
    // run: it ends first, as in the threaded tear-down.
    const bool heldFrameLock = m_MainHoldsFrameLock;
    InternalEndRunLoop();
    if (heldFrameLock)
        InternalTakeFrameLock();
    debug::DebugMenu::SaveAllAutosaveItems();
    debug::DebugMenu::ReleaseDebugMenuLayer();
    debug::DebugMenu::Remove(L"Core/Shutdown");
    debug::DebugMenu::Remove(L"Core/Draw Calls");

    // GL objects go with their context current on this thread.
    if (m_View)
        if (gles::ContextBinder* binder = m_View->GetContextBinder())
            binder->Bind();
    m_LayerStack.reset();
    m_RenderFrameBuffer.reset();
    m_PresentFrameBuffer.reset();
    m_Renderer.reset();
    // The platform delegate and the input listener stay until the
    // application itself goes: this call arrives through the delegate, and
    // the view on the host's window keeps a pointer to the listener.
    m_View.reset();
}

void M3GApplication::InternalStopWorkers()
{
    // Bounded: a worker that does not stop is reported and left, rather than
    // holding the shutdown for ever.
    if (!Task::StopAll())
        RunStatus::ReportFailure("a loader task did not stop at shutdown");
}

void M3GApplication::InternalEndRunLoop()
{
    if (!m_RunLoop)
        return;
    // Ticks after the destruction return at once, so the loop's lock is
    // free between them and the loop can be joined; a game thread parked on
    // the frame lock is let through to see that.
    m_StateMonitor.Set(kStateDestroyed);
    if (m_MainHoldsFrameLock) {
        m_MainHoldsFrameLock = false;
        m_FrameLock.Unlock();
    }
    m_RunLoop->Join();
    // The refresh-paced loop ends its thread only when it goes away.
    boost::shared_ptr<IRunLoop> loop;
    loop.swap(m_RunLoop);
    loop.reset();
    m_GameThreadEnded.store(true);
}

void M3GApplication::InternalEndGameThread()
{
    if (m_View)
        if (gles::ContextBinder* binder = m_View->GetContextBinder())
            binder->Unbind();
}

bool M3GApplication::InternalTryFrameLock()
{
    if (m_MainWantsFrameLock.load())
        return false;
    return m_FrameLock.TryLock();
}

void M3GApplication::OnRunLoopTick()
{
    if (m_StateMonitor.Get() == kStateDestroyed) {
        InternalEndGameThread();
        std::this_thread::sleep_for(kEndedTickPause);
        return;
    }

    // 1. Park while the main thread holds the frame lock (or is about to).
    if (!InternalTryFrameLock()) {
        if (m_Created.load())
            OnDeactivate();
        // Only the game thread's own states move to parked; a destruction
        // already marked stays.
        if (!m_StateMonitor.CompareAndSet(kStateRunning, kStateParked))
            m_StateMonitor.CompareAndSet(kStateConstructed, kStateParked);
        m_Activated = false;
        // Waits until the main thread has taken the lock and let it go.
        for (;;) {
            m_FrameLock.Lock();
            if (!m_MainWantsFrameLock.load())
                break;
            m_FrameLock.Unlock();
            std::this_thread::yield();
        }
        if (m_StateMonitor.CompareAndSet(kStateSuspended, kStateRunning)) {
            OnResume();
        } else if (!m_StateMonitor.CompareAndSet(kStateParked, kStateRunning)) {
            // Destroyed while parked: hand the context back and leave.
            m_FrameLock.Unlock();
            InternalEndGameThread();
            return;
        }
    } else {
        m_StateMonitor.CompareAndSet(kStateConstructed, kStateRunning);
    }
    // 2.
    m_FrameLock.Unlock();

    // 3. Creation once, activation after every park.
    if (!m_Activated) {
        if (!m_Created.load()) {
            OnCreate();
            m_Created.store(true);
            m_FrameMonitor.Set(1);
        }
        OnActivate();
        m_Activated = true;
    }

    // 4. The debug menu's draw-call budget for this frame.
    if (m_DrawCallBudget != kNoDrawCallBudget && m_Renderer)
        m_Renderer->SetDrawBudget(m_DrawCallBudget);

    // 5, 6. What the main thread queued.
    m_PlatformDelegate->Flush();
    if (m_BufferedInputListener)
        m_BufferedInputListener->Flush();

    // 7.
    OnUpdate();

    // 8. A main thread that took the lock meanwhile gets no frame.
    if (!InternalTryFrameLock())
        return;
    if (!m_View || !m_Renderer || !m_RenderFrameBuffer || !m_PresentFrameBuffer) {
        m_FrameLock.Unlock();
        return;
    }

    // 9 - 17.
    m_RunLoop->BeginRender();
    boost::shared_ptr<IViewM3G> view = m_View;
    m_Renderer->Bind(m_RenderFrameBuffer);
    m_Renderer->SetOrientation(view->GetOrientation());
    m_LayerStack->Draw(m_Renderer);
    m_Renderer->Release();
    OnPostRender();
    if (m_RenderFrameBuffer != m_PresentFrameBuffer)
        m_RenderFrameBuffer->Resolve(m_PresentFrameBuffer);
    m_RunLoop->EndRender(*view, m_PresentFrameBuffer->GetColorBuffer());
    m_FrameMonitor.Set(1);
    m_FrameLock.Unlock();
}

void M3GApplication::OnUpdate()
{
    const Timestep step(m_Timer.Tick());
    m_LayerStack->OnUpdate(step);
}

void M3GApplication::OnPostRender() {}

}  // namespace qx
