#pragma once
// The receiver of the host's life-cycle notifications, on the main thread.
// Launching prepares the window and the device notifications and runs the
// engine's one-time initialisation; every later notification becomes one
// call on the application's platform delegate. The game's application
// object is made only once the application is active and the first device
// orientation has arrived, whichever of the two comes second.

#include <string>

#include <boost/function.hpp>

namespace qx {

class DeviceOrientation;
class HostWindow;
class IApplication;
class IPlatformDelegate;

class ApplicationDelegate {
public:
    // What the delegate reaches outside itself; injectable so that a test
    // can stand in for the game and the engine.
    struct Services {
        // The application, made on its first call.
        boost::function<IApplication*()> getApplication;
        boost::function<void()> systemInit;
        boost::function<void()> systemShutdown;
        // Applies the platform's stored screen-dimming setting again.
        boost::function<void()> restoreScreenDim;
        boost::function<void(const std::string&)> setDeviceToken;

        // The game's application, the engine's System and the platform
        // singleton.
        static Services Defaults();
    };

    struct LaunchOptions {
        bool hasRemoteNotification = false;
        std::string remoteNotification;
    };

    static constexpr const char* kLowMemoryMessage = "*** Low Memory Warning! ***";

    // Neither the window nor the device is owned.
    ApplicationDelegate(HostWindow& window, DeviceOrientation& device, const Services& services);

    // Both launch messages start the application once; a second is refused
    // with a log line. Returns true.
    bool DidFinishLaunchingWithOptions(const LaunchOptions& options);
    void DidFinishLaunching();

    void DidBecomeActive();
    void OrientationChanged();
    void WillResignActive();
    void DidEnterBackground();
    void WillEnterForeground();
    void WillTerminate();
    void DidReceiveMemoryWarning();
    void MusicPlayerStateChanged();
    void DidRegisterForRemoteNotifications(const std::string& token);
    void DidFailToRegisterForRemoteNotifications(const std::string& error);
    void DidReceiveRemoteNotification(const std::string& payload);

    HostWindow& GetWindow() { return m_Window; }
    bool IsStarted() const { return m_Started; }
    bool IsTerminated() const { return m_Terminated; }
    bool IsOriented() const { return m_Oriented; }
    bool IsActivated() const { return m_Activated; }
    bool HasSentActivated() const { return m_SentActivated; }

private:
    void StartApp();
    // False (with a log line) before launch or after termination.
    bool InternalAccepts(const char* notification) const;
    // The platform delegate of the application, made on the first call;
    // null (with a log line) when there is none.
    IPlatformDelegate* InternalGetPlatformDelegate();
    void InternalActivate();

    HostWindow& m_Window;
    DeviceOrientation& m_Device;
    Services m_Services;
    bool m_Started = false;
    bool m_Terminated = false;
    bool m_Oriented = false;
    bool m_Activated = false;
    bool m_SentActivated = false;
};

}  // namespace qx
