#include "platform/linux/qx/HostRuntime.h"

#include "platform/linux/qx/HostWindow.h"
#include "platform/linux/qx/NativeView.h"
#include "qx/IAccelerometer.h"
#include "qx/Platform.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// The engine's clock while a host runs: whatever the platform's clock is
// at each read, the headless host's virtual clock included.
int64_t PlatformMilliseconds()
{
    return static_cast<int64_t>(Platform::GetPlatform().GetTime());
}

}  // namespace

HostRuntime::HostRuntime(HostWindow& window, const Options& options)
    : m_Options(options),
      m_Device(options.screenWidthPoints, options.screenHeightPoints),
      m_ViewStack(window, m_MainThread, m_Device),
      m_Delegate(window, m_Device, options.services),
      m_Application(m_Delegate, m_Device),
      m_Accelerometer(new AccelerometerLinux),
      m_PreviousClock(EngineClock::GetClock()),
      m_PreviousSeed(EngineClock::GetSeed())
{
    Platform& platform = Platform::GetPlatform();
    platform.SetViewStack(&m_ViewStack);
    platform.SetExitHandler([this] { RequestExit(); });
    IAccelerometer::SetAccelerometer(m_Accelerometer.get());
    EngineClock::SetClock(&PlatformMilliseconds);
    EngineClock::SetSeed(options.engineSeed);
}

HostRuntime::~HostRuntime()
{
    EngineClock::SetSeed(m_PreviousSeed);
    EngineClock::SetClock(m_PreviousClock);
    IAccelerometer::SetAccelerometer(nullptr);
    Platform& platform = Platform::GetPlatform();
    platform.SetExitHandler(boost::function<void()>());
    platform.SetViewStack(nullptr);
    // Nobody may wait any longer for work the main thread will not run.
    m_MainThread.Close();
}

bool HostRuntime::Start()
{
    if (m_Started) {
        QX_LOG(log::warn) << "HostRuntime: started twice; the second start is ignored\n";
        return false;
    }
    if (!m_Application.Launch())
        return false;
    m_Started = true;
    // The system reports the device's position once notifications are on,
    // then makes the application active: the second of the two creates the
    // application and lets its game thread run.
    return m_Application.ChangeDeviceOrientation(m_Options.initialOrientation) && m_Application.BecomeActive();
}

bool HostRuntime::Finish()
{
    if (!m_Started) {
        QX_LOG(log::warn) << "HostRuntime: finishing a runtime that never started\n";
        return false;
    }
    bool ok = true;
    if (m_Application.GetState() == HostApplication::State::kActive)
        ok = m_Application.ResignActive() && ok;
    if (m_Application.GetState() == HostApplication::State::kInactive)
        ok = m_Application.EnterBackground() && ok;
    if (m_Application.GetState() != HostApplication::State::kTerminated)
        ok = m_Application.Terminate() && ok;
    // Work queued by other threads during the tear-down is not left waiting.
    m_MainThread.RunPending();
    return ok;
}

int HostRuntime::RunPending()
{
    return m_MainThread.RunPending();
}

template <class Call>
bool HostRuntime::InternalDeliverTouches(const char* what, Call call)
{
    if (m_ViewStack.GetViewCount() == 0) {
        QX_LOG(log::trace) << "HostRuntime: " << what << " with no view on the window; dropped\n";
        return false;
    }
    boost::shared_ptr<IView> top = m_ViewStack.GetView();
    NativeView* native = top ? static_cast<NativeView*>(top->GetViewHandle().view) : nullptr;
    ViewInteractive* touchView = native ? native->GetTouchView() : nullptr;
    if (!touchView) {
        QX_LOG(log::trace) << "HostRuntime: " << what << " for a view that takes no touches; dropped\n";
        return false;
    }
    call(*touchView);
    return true;
}

bool HostRuntime::TouchesBegan(const std::vector<PlatformTouch>& touches)
{
    return InternalDeliverTouches("touches began", [&](ViewInteractive& v) { v.TouchesBegan(touches); });
}

bool HostRuntime::TouchesMoved(const std::vector<PlatformTouch>& touches)
{
    return InternalDeliverTouches("touches moved", [&](ViewInteractive& v) { v.TouchesMoved(touches); });
}

bool HostRuntime::TouchesEnded(const std::vector<PlatformTouch>& touches)
{
    return InternalDeliverTouches("touches ended", [&](ViewInteractive& v) { v.TouchesEnded(touches); });
}

bool HostRuntime::TouchesCancelled(const std::vector<PlatformTouch>& touches)
{
    return InternalDeliverTouches("touches cancelled", [&](ViewInteractive& v) { v.TouchesCancelled(touches); });
}

void HostRuntime::Tilt(double timestampSeconds, double x, double y, double z)
{
    m_Accelerometer->OnAcceleration(timestampSeconds, x, y, z);
}

}  // namespace qx
