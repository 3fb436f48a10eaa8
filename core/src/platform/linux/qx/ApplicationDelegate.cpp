/*
 * Turns life-cycle notifications into calls on the platform delegate, using a few flags as a state
 * machine. StartApp must run first, and InternalAccepts drops most notifications before it or
 * after termination. DidBecomeActive and OrientationChanged each record their half of the
 * condition for activating, and whichever comes second calls InternalActivate. WillResignActive
 * undoes the activation but keeps the orientation half, and WillTerminate closes the cycle for
 * good.
 */
#include "platform/linux/qx/ApplicationDelegate.h"

#include "platform/linux/qx/DeviceOrientation.h"
#include "platform/linux/qx/HostWindow.h"
#include "qx/IApplication.h"
#include "qx/IPlatformDelegate.h"
#include "qx/log/LogBuffer.h"

namespace qx {

ApplicationDelegate::ApplicationDelegate(HostWindow& window, DeviceOrientation& device, const Services& services)
    : m_Window(window), m_Device(device), m_Services(services)
{
}

bool ApplicationDelegate::DidFinishLaunchingWithOptions(const LaunchOptions& options)
{
    if (options.hasRemoteNotification)
        DidReceiveRemoteNotification(options.remoteNotification);
    StartApp();
    return true;
}

void ApplicationDelegate::DidFinishLaunching()
{
    StartApp();
}

void ApplicationDelegate::StartApp()
{
    if (m_Started) {
        QX_LOG(log::warn) << "ApplicationDelegate: launched twice; the second launch is ignored\n";
        return;
    }
    // Set before the calls below, so a notification raised from inside one of them is already
    // accepted.
    m_Started = true;
    m_Device.BeginGeneratingNotifications();
    // No battery monitor or music player of the device on this machine.
    QX_LOG(log::trace) << "ApplicationDelegate: no battery or music-player notifications on this host\n";
    m_Window.MakeKeyAndVisible();
    if (m_Services.systemInit)
        m_Services.systemInit();
}

bool ApplicationDelegate::InternalAccepts(const char* notification) const
{
    // m_Started stays set after termination, so m_Terminated alone decides which wording is
    // logged.
    if (!m_Started || m_Terminated) {
        QX_LOG(log::warn) << "ApplicationDelegate: " << notification
                          << (m_Terminated ? " after termination" : " before launch") << " ignored\n";
        return false;
    }
    return true;
}

IPlatformDelegate* ApplicationDelegate::InternalGetPlatformDelegate()
{
    // Looked up again for each notification instead of being cached; a null at either step drops
    // just that call.
    IApplication* application = m_Services.getApplication ? m_Services.getApplication() : nullptr;
    IPlatformDelegate* delegate = application ? application->GetPlatformDelegate() : nullptr;
    if (!delegate)
        QX_LOG(log::error) << "ApplicationDelegate: no application or platform delegate; call dropped\n";
    return delegate;
}

void ApplicationDelegate::InternalActivate()
{
    if (IPlatformDelegate* delegate = InternalGetPlatformDelegate()) {
        delegate->OnActivate();
        // Set only once a delegate was reached. Without one, the next orientation change while
        // active tries again.
        m_SentActivated = true;
    }
}

void ApplicationDelegate::DidBecomeActive()
{
    if (!InternalAccepts("becoming active"))
        return;
    // Activates here when the orientation came first; otherwise this is left to
    // OrientationChanged.
    if (m_Oriented && !m_SentActivated)
        InternalActivate();
    // Runs each time the application becomes active, whether or not the activation was sent.
    if (m_Services.restoreScreenDim)
        m_Services.restoreScreenDim();
    // Set last: during a first activation, an orientation change raised from within OnActivate
    // finds it false and cannot activate a second time.
    m_Activated = true;
}

void ApplicationDelegate::OrientationChanged()
{
    if (!InternalAccepts("orientation change"))
        return;
    // Must come before the activation below, which sets m_SentActivated; in the other order one
    // notification could do both. An unknown orientation suppresses the change report but not the
    // activation.
    if (m_Activated && m_SentActivated && m_Device.GetOrientation() != DeviceOrientation::kUnknown) {
        if (IPlatformDelegate* delegate = InternalGetPlatformDelegate())
            delegate->OnOrientationChange();
    }
    // The first notification after becoming active activates and does not
    // also report a change.
    if (m_Activated && !m_SentActivated)
        InternalActivate();
    // Recorded even while inactive, so that a later DidBecomeActive can activate.
    m_Oriented = true;
}

void ApplicationDelegate::WillResignActive()
{
    if (!InternalAccepts("resigning active"))
        return;
    // Pairs OnDeactivate with a delivered OnActivate: resigning before any orientation has arrived
    // sends nothing.
    if (m_SentActivated) {
        if (IPlatformDelegate* delegate = InternalGetPlatformDelegate())
            delegate->OnDeactivate();
    }
    // Oriented stays set: the next becoming active activates at once.
    m_SentActivated = false;
    // While this is false, orientation changes only set m_Oriented.
    m_Activated = false;
}

void ApplicationDelegate::DidEnterBackground()
{
    if (!InternalAccepts("entering the background"))
        return;
    // Does not depend on m_SentActivated, so OnSuspend can arrive without an earlier OnActivate.
    if (IPlatformDelegate* delegate = InternalGetPlatformDelegate())
        delegate->OnSuspend();
}

void ApplicationDelegate::WillEnterForeground()
{
    if (!InternalAccepts("entering the foreground"))
        return;
    if (IPlatformDelegate* delegate = InternalGetPlatformDelegate())
        delegate->OnResume();
}

void ApplicationDelegate::WillTerminate()
{
    if (!InternalAccepts("termination"))
        return;
    // The delegate is told before systemShutdown, so the engine has not yet been shut down during
    // OnDestroy.
    if (IPlatformDelegate* delegate = InternalGetPlatformDelegate())
        delegate->OnDestroy();
    // Makes InternalAccepts refuse a second termination, so systemShutdown is not repeated.
    m_Terminated = true;
    if (m_Services.systemShutdown)
        m_Services.systemShutdown();
}

void ApplicationDelegate::DidReceiveMemoryWarning()
{
    if (!InternalAccepts("memory warning"))
        return;
    // Logged before the delegate is looked up, so the warning appears even when there is none to
    // tell.
    QX_LOG(log::warn) << kLowMemoryMessage << "\n";
    if (IPlatformDelegate* delegate = InternalGetPlatformDelegate())
        delegate->OnMemoryWarning();
}

void ApplicationDelegate::MusicPlayerStateChanged()
{
    if (!InternalAccepts("music-player change"))
        return;
    if (IPlatformDelegate* delegate = InternalGetPlatformDelegate())
        delegate->OnMusicPlayerStateChange();
}

void ApplicationDelegate::DidRegisterForRemoteNotifications(const std::string& token)
{
    if (!InternalAccepts("device token"))
        return;
    if (m_Services.setDeviceToken)
        m_Services.setDeviceToken(token);
}

void ApplicationDelegate::DidFailToRegisterForRemoteNotifications(const std::string& error)
{
    // Skips InternalAccepts, so a failure is logged even before launch or after termination.
    QX_LOG(log::warn) << "Device token registration failed: " << error << "\n";
}

void ApplicationDelegate::DidReceiveRemoteNotification(const std::string&) {}

}  // namespace qx
