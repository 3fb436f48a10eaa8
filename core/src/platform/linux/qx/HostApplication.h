#pragma once
// The application object of our Linux hosts: what the operating system's
// application loop does on a handset. A host (the scripted headless host,
// the SDL2 window) reports the life cycle through one entry point each, on
// its main thread; the object keeps the order a real system keeps, refuses
// calls out of that order or from another thread with a log line, and turns
// the rest into calls on the application delegate.

#include <cstdint>
#include <string>
#include <thread>

#include "platform/linux/qx/ApplicationDelegate.h"

namespace qx {

class DeviceOrientation;

class HostApplication {
public:
    enum class State { kNotLaunched, kInactive, kActive, kBackground, kTerminated };

    // Neither is owned. The constructing thread is the main thread.
    HostApplication(ApplicationDelegate& delegate, DeviceOrientation& device);

    // Each returns false (with a log line) when refused.
    bool Launch(const ApplicationDelegate::LaunchOptions& options = ApplicationDelegate::LaunchOptions());
    bool BecomeActive();
    bool ResignActive();
    bool EnterBackground();
    bool EnterForeground();
    // Only while inactive or in the background: the game thread must be
    // parked when the application is torn down.
    bool Terminate();
    bool ReceiveMemoryWarning();
    bool ChangeMusicPlayerState();
    // The device turned to a value 0 to 6. Before launch the value is only
    // remembered: notifications start with launching.
    bool ChangeDeviceOrientation(int32_t orientation);
    bool RegisteredForRemoteNotifications(const std::string& token);
    bool FailedToRegisterForRemoteNotifications(const std::string& error);

    State GetState() const { return m_State; }

private:
    bool InternalCheck(const char* call, bool allowed);
    bool InternalRunning(const char* call);

    ApplicationDelegate& m_Delegate;
    DeviceOrientation& m_Device;
    std::thread::id m_MainThread;
    State m_State = State::kNotLaunched;
};

}  // namespace qx
