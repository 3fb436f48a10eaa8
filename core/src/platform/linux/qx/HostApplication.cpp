/*
 * Keeps the application's life cycle as a small state machine and passes each permitted step on to
 * the delegate. An entry point first goes through InternalCheck, which compares the calling thread
 * with the one that built the object and takes the caller's verdict on the state; a refusal logs a
 * warning and changes nothing. Steps that change the state store the new one before they call the
 * delegate, so code run from the callback already sees it. Termination is a dead end: no step
 * leads out of it.
 */
#include "platform/linux/qx/HostApplication.h"

#include "platform/linux/qx/DeviceOrientation.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// The words complete the log sentence "refused while ...", hence "in the background".
const char* NameOf(HostApplication::State state)
{
    switch (state) {
    case HostApplication::State::kNotLaunched: return "not launched";
    case HostApplication::State::kInactive: return "inactive";
    case HostApplication::State::kActive: return "active";
    case HostApplication::State::kBackground: return "in the background";
    case HostApplication::State::kTerminated: return "terminated";
    }
    // Only a value outside the enumeration gets here, as each state returns above.
    return "?";
}

}  // namespace

HostApplication::HostApplication(ApplicationDelegate& delegate, DeviceOrientation& device)
    : m_Delegate(delegate), m_Device(device), m_MainThread(std::this_thread::get_id())
{
}

// The thread test comes first, so a call from another thread is reported as such even when the
// state would refuse it too.
bool HostApplication::InternalCheck(const char* call, bool allowed)
{
    if (std::this_thread::get_id() != m_MainThread) {
        QX_LOG(log::warn) << "HostApplication: " << call << " refused off the main thread\n";
        return false;
    }
    if (!allowed) {
        QX_LOG(log::warn) << "HostApplication: " << call << " refused while " << NameOf(m_State) << "\n";
        return false;
    }
    return true;
}

// Being inactive or in the background is no bar here: a memory warning in the background still
// reaches the delegate.
bool HostApplication::InternalRunning(const char* call)
{
    return InternalCheck(call, m_State != State::kNotLaunched && m_State != State::kTerminated);
}

bool HostApplication::Launch(const ApplicationDelegate::LaunchOptions& options)
{
    if (!InternalCheck("launch", m_State == State::kNotLaunched))
        return false;
    // Launching stops at kInactive; BecomeActive has to follow as a step of its own.
    m_State = State::kInactive;
    m_Delegate.DidFinishLaunchingWithOptions(options);
    return true;
}

bool HostApplication::BecomeActive()
{
    if (!InternalCheck("becoming active", m_State == State::kInactive))
        return false;
    m_State = State::kActive;
    m_Delegate.DidBecomeActive();
    return true;
}

bool HostApplication::ResignActive()
{
    if (!InternalCheck("resigning active", m_State == State::kActive))
        return false;
    m_State = State::kInactive;
    m_Delegate.WillResignActive();
    return true;
}

bool HostApplication::EnterBackground()
{
    // An active application must resign first; from kActive this is refused and the state stays.
    if (!InternalCheck("entering the background", m_State == State::kInactive))
        return false;
    m_State = State::kBackground;
    m_Delegate.DidEnterBackground();
    return true;
}

bool HostApplication::EnterForeground()
{
    if (!InternalCheck("entering the foreground", m_State == State::kBackground))
        return false;
    m_State = State::kInactive;
    m_Delegate.WillEnterForeground();
    return true;
}

bool HostApplication::Terminate()
{
    if (!InternalCheck("termination", m_State == State::kInactive || m_State == State::kBackground))
        return false;
    m_State = State::kTerminated;
    m_Delegate.WillTerminate();
    return true;
}

bool HostApplication::ReceiveMemoryWarning()
{
    if (!InternalRunning("memory warning"))
        return false;
    m_Delegate.DidReceiveMemoryWarning();
    return true;
}

bool HostApplication::ChangeMusicPlayerState()
{
    if (!InternalRunning("music-player change"))
        return false;
    m_Delegate.MusicPlayerStateChanged();
    return true;
}

bool HostApplication::ChangeDeviceOrientation(int32_t orientation)
{
    if (!InternalCheck("orientation change", m_State != State::kTerminated))
        return false;
    if (!m_Device.SetOrientation(orientation))
        return false;
    // The device already holds the new value when the delegate hears of it. With notifications off
    // the change is kept silently and the call still returns true.
    if (m_State != State::kNotLaunched && m_Device.IsGeneratingNotifications())
        m_Delegate.OrientationChanged();
    return true;
}

bool HostApplication::RegisteredForRemoteNotifications(const std::string& token)
{
    if (!InternalRunning("device token"))
        return false;
    m_Delegate.DidRegisterForRemoteNotifications(token);
    return true;
}

bool HostApplication::FailedToRegisterForRemoteNotifications(const std::string& error)
{
    if (!InternalRunning("device token failure"))
        return false;
    m_Delegate.DidFailToRegisterForRemoteNotifications(error);
    return true;
}

}  // namespace qx
