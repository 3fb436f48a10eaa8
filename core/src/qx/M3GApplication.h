#pragma once
// The engine's application frame. The game's application derives from it
// and overrides its hooks. It owns the layer stack, the GL view, the
// renderer and frame buffers, the game timer and the run loop, and stands
// between two threads: the host's main thread, which reports the life cycle
// through the buffered platform delegate, and the game thread, on which the
// run loop calls OnRunLoopTick over and over. One recursive frame lock and
// one state monitor keep the two apart: the game thread updates and draws
// only while the main thread does not hold the frame lock, and the main
// thread holds it for as long as the application is inactive.
//
// Declared here, so that the game's application derives from it through an
// engine header; defined beside the GL back end
// (platform/opengles/qx/M3GApplication.cpp) because it makes the GLES
// renderer and the GLES frame buffers. It reaches the platform singleton,
// which each platform layer provides, so it is built into that layer's
// library.

#include <atomic>
#include <cstdint>
#include <memory>

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BufferedEventListener.h"
#include "qx/BufferedPlatformDelegate.h"
#include "qx/GameTimer.h"
#include "qx/IApplication.h"
#include "qx/IPlatformDelegate.h"
#include "qx/IRunLoop.h"
#include "qx/LayerStack.h"
#include "qx/ThreadLock.h"
#include "qx/ThreadMonitor.h"
#include "qx/debug/DebugHUDFrameCounter.h"
#include "qx/debug/DebugHUDTimer.h"

namespace m3g {
class Renderer;
}

namespace qx {

class IView;
class IViewM3G;
class Orientation;
namespace m3g {
class IFrameBuffer;
}

class M3GApplication : public IApplication, public IPlatformDelegate, public IRunLoopDelegate {
public:
    // State monitor values.
    enum State : int32_t {
        kStateConstructed = 0,
        kStateRunning = 1,
        kStateParked = 2,
        kStateSuspended = 3,
        kStateDestroyed = 4,
    };
    static constexpr int32_t kNoDrawCallBudget = -1;
    static constexpr int32_t kMaxDrawCallBudget = 250;
    static constexpr int32_t kDepthBits = 16;

    // Main thread. Takes the frame lock and starts the run loop, whose game
    // thread parks until the first activation.
    M3GApplication();
    // Ends the game thread if it still runs, then destroys the members in
    // reverse order. By then the derived parts are gone, so a derived class
    // whose object can die while the game thread ticks (anything but the
    // host's termination, which ends the thread first) calls
    // OnDestroyThreadUnsafe in its own destructor.
    ~M3GApplication() override;

    M3GApplication(const M3GApplication&) = delete;
    M3GApplication& operator=(const M3GApplication&) = delete;

    IPlatformDelegate* GetPlatformDelegate() override;

    void OnCreate() override;
    void OnDestroy() override;
    void OnDestroyThreadUnsafe() override;
    void OnActivate() override;
    void OnActivateThreadUnsafe() override;
    void OnDeactivate() override;
    void OnDeactivateThreadUnsafe() override;
    void OnSuspend() override;
    void OnSuspendThreadUnsafe() override;
    void OnResume() override;
    void OnResumeThreadUnsafe() override;
    void OnMemoryWarning() override;
    void OnOrientationChange() override;
    void OnMusicPlayerStateChange() override;

    void OnRunLoopTick() override;

    virtual void OnUpdate();
    virtual void OnPostRender();
    virtual int GetMaxSamples();
    virtual boost::shared_ptr<IViewM3G> CreateM3GView();
    virtual void CreateFrameBuffers(boost::shared_ptr<m3g::IFrameBuffer>& render,
                                    boost::shared_ptr<m3g::IFrameBuffer>& present);
    virtual boost::shared_ptr<IRunLoop> CreateRunLoop();
    virtual boost::shared_ptr<Orientation> CreateInitialOrientation(const boost::shared_ptr<IView>& view);
    virtual void CreateInitialMounts();

    // Game thread (and the main thread while the game thread is parked).
    LayerStack* GetLayerStack() { return m_LayerStack.get(); }
    const boost::intrusive_ptr<::m3g::Renderer>& GetRenderer() const { return m_Renderer; }
    const boost::shared_ptr<IViewM3G>& GetView() const { return m_View; }
    const boost::shared_ptr<m3g::IFrameBuffer>& GetRenderFrameBuffer() const { return m_RenderFrameBuffer; }
    const boost::shared_ptr<m3g::IFrameBuffer>& GetPresentFrameBuffer() const { return m_PresentFrameBuffer; }
    GameTimer& GetTimer() { return m_Timer; }
    int32_t GetDrawCallBudget() const { return m_DrawCallBudget; }
    void SetDrawCallBudget(int32_t budget) { m_DrawCallBudget = budget; }

    // Main thread. What the main thread runs while it waits for the game
    // thread in a step of the life cycle (for the frame lock, for the game
    // thread to park): the host's work that the game thread waits for in
    // turn (a view pushed onto the host's window), so that neither thread
    // waits for the other. Empty (the default) waits without running
    // anything. The host sets it while it runs the application.
    static void SetMainThreadPump(const boost::function<void()>& pump);

    // Any thread.
    const boost::shared_ptr<IRunLoop>& GetRunLoop() const { return m_RunLoop; }
    int32_t GetState() const { return m_StateMonitor.Get(); }
    // 1 once a frame has been drawn (or the creation step ran).
    int32_t GetFrameMonitorValue() const { return m_FrameMonitor.Get(); }
    bool IsCreated() const { return m_Created.load(); }
    // True once the game thread has left for good (after the tear-down).
    bool IsGameThreadEnded() const { return m_GameThreadEnded.load(); }

protected:
    // Main thread, in the tear-down: asks every loader task to stop and
    // waits for them within a bound, before anything they read is released.
    void InternalStopWorkers();
    // The layer stack's events of the life cycle.
    void InternalOfferEvent(const Event& event);
    // Where the view sends its input: the queue in front of the layer stack
    // when the loop is threaded, else the layer stack itself.
    IEventListener* GetInputListener() const { return m_InputListener; }

private:
    // Game thread, once the application is destroyed: hands the GL context
    // back and does nothing more.
    void InternalEndGameThread();
    void InternalEndRunLoop();
    // Main thread: takes the frame lock unless it holds it already.
    void InternalTakeFrameLock();
    // Game thread: false while the main thread holds or asks for the lock.
    bool InternalTryFrameLock();
    // Main thread: waits until the game thread has parked (or suspended, or
    // left), sets `next` and returns the state seen, running the main
    // thread's pump meanwhile.
    int32_t InternalWaitForPark(bool suspendedToo, int32_t next);

    // What the run loop ticks. The game thread starts inside this
    // constructor, while a derived class's constructor is still to run and
    // rewrite the object's virtual tables; a call through this object reaches
    // M3GApplication's own tick without reading them, and the tick's first
    // virtual call comes only after the frame lock, which construction holds.
    class RunLoopTicker : public IRunLoopDelegate {
    public:
        explicit RunLoopTicker(M3GApplication& application) : m_Application(application) {}
        void OnRunLoopTick() override { m_Application.M3GApplication::OnRunLoopTick(); }

    private:
        M3GApplication& m_Application;
    };

    RunLoopTicker m_RunLoopTicker{*this};
    boost::shared_ptr<IViewM3G> m_View;
    boost::intrusive_ptr<::m3g::Renderer> m_Renderer;
    boost::shared_ptr<m3g::IFrameBuffer> m_RenderFrameBuffer;
    boost::shared_ptr<m3g::IFrameBuffer> m_PresentFrameBuffer;
    ThreadLock m_FrameLock;
    ThreadMonitor m_StateMonitor;
    boost::shared_ptr<IRunLoop> m_RunLoop;
    ThreadMonitor m_FrameMonitor;
    std::unique_ptr<LayerStack> m_LayerStack;
    std::unique_ptr<BufferedPlatformDelegate> m_PlatformDelegate;
    std::unique_ptr<BufferedEventListener> m_BufferedInputListener;
    IEventListener* m_InputListener = nullptr;
    GameTimer m_Timer;
    debug::DebugHUDFrameCounter m_HUDFrameCounter;
    debug::DebugHUDTimer m_HUDTimeFrame;
    debug::DebugHUDTimer m_HUDTimeUpdate;
    debug::DebugHUDTimer m_HUDTimeEvent;
    debug::DebugHUDTimer m_HUDTimePrepare;
    debug::DebugHUDTimer m_HUDTimeRender;
    debug::DebugHUDTimer m_HUDTimePresent;
    int32_t m_DrawCallBudget = kNoDrawCallBudget;

    // Kept per application rather than per process, so that a test may
    // make one application after another.
    std::atomic<bool> m_Created{false};
    bool m_Activated = false;
    // Main thread only: whether the main thread holds the frame lock now,
    // so that one inactive period takes it once and one activation
    // releases it once.
    bool m_MainHoldsFrameLock = false;
    std::atomic<bool> m_MainWantsFrameLock{false};
    std::atomic<bool> m_GameThreadEnded{false};
    bool m_TornDown = false;
};

}  // namespace qx
