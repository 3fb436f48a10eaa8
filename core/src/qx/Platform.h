#pragma once
// The one object through which the engine and the game ask the machine
// about itself: device type, content scale, resource and documents folders,
// time, free storage, application version and identifier, and a few device
// settings.
//
// On Linux the device facts come from configuration (a config file and the
// command line, see PlatformConfig) instead of from a handset; the defaults
// describe the tablet build.

#include <cstdint>
#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "qx/SystemShutdown.h"
#include "qx/ThreadLock.h"

namespace qx {

class IFileSystem;
class IView;
class NativeViewStack;
class Orientation;
struct PlatformConfig;

class Platform : public SystemShutdownItem {
public:
    // The singleton, made on the first call from the configuration given to
    // Configure (or the defaults).
    static Platform& GetPlatform();
    // Sets the configuration the singleton is made from; later calls after
    // the singleton exists change nothing and return false.
    static bool Configure(const PlatformConfig& config);

    void Shutdown() override;

    int32_t GetDeviceType() const { return m_DeviceType; }
    bool IsDeviceiPad() const { return m_DeviceType == 7 || m_DeviceType == 12; }
    // -1, 0 or 1: the system's version is lower than, equal to or higher
    // than `version`. Missing components count as 0 ("4.3" equals "4.3.0").
    int CompareDeviceVersion(const String& version) const;

    int32_t GetContentScale() const { return m_ContentScale; }
    int32_t GetDefaultContentScale() const { return m_DefaultContentScale; }

    const String& GetResourcePath() const { return m_ResourcePath; }
    const String& GetDocumentPath() const { return m_DocumentPath; }
    // The base address of the maker's legal pages (the setting legal_url),
    // ending in "/".
    const String& GetLegalURL() const { return m_LegalURL; }
    // Replaces it, as the setting does: an http or https address, given a
    // closing '/'; any other (a "file:" or "javascript:" address) is
    // refused with a log line and the address stays. Game thread.
    bool SetLegalURL(const std::string& address);
    // The machine's file system; the pointer never deletes it.
    boost::shared_ptr<IFileSystem> GetFileSystem() const;

    // Milliseconds from the monotonic clock: game time never jumps when the
    // wall clock is set.
    uint64_t GetTime() const;
    // Replaces the clock behind GetTime (a headless run's virtual clock, so
    // that it repeats); an empty function restores the monotonic clock.
    void SetTimeSource(const boost::function<uint64_t()>& source);
    // Milliseconds since 1970-01-01 00:00 UTC from the wall clock, for the
    // times of day that leave the machine. SetWallClockSource replaces it
    // (tests); an empty function restores the system clock.
    uint64_t GetWallClockTime() const;
    void SetWallClockSource(const boost::function<uint64_t()>& source);
    // Free space of the file system holding the documents folder, in MiB.
    uint32_t GetDeviceFreeSpace() const;
    // 1 when the device's music player (GetDeviceMusicPlayer) is stopped,
    // paused or interrupted, 0 while it plays or seeks.
    int GetMusicPlayerState() const;

    String GetApplicationVersion() const { return GetBundleInfo("CFBundleVersion"); }
    String GetApplicationID() const { return GetBundleInfo("CFBundleIdentifier"); }
    // A bundle information value ("MultiplayerVersion", "CFBundleVersion",
    // "ServerEnvironment", ...), empty when missing.
    String GetBundleInfo(const std::string& key) const;
    // The name this machine shows to other players (the setting
    // device_name).
    const String& GetDeviceName() const { return m_DeviceName; }
    // The certificates the web requests trust (the setting ca_file, a path
    // in UTF-8); empty for the system's bundle.
    const std::string& GetCAFile() const { return m_CAFile; }
    // A random identifier made once per install and kept in the documents
    // folder: never a hardware id, network address or host name.
    String GetDeviceID() const;
    // Two-letter language of the user's locale ("en" when none is set).
    String GetPreferredLanguage() const;
    // The same, read from the environment now (LC_ALL, LC_MESSAGES, LANG).
    static String LanguageFromEnvironment();

    static String StringToLowerCase(const String& s);
    static String StringToUpperCase(const String& s);

    void SetScreenDimEnabled(bool enabled);
    bool GetScreenDimEnabled() const { return m_ScreenDimEnabled; }

    // Registers for push notifications of the types the bundle information
    // names under "UIRemoteNotificationType"; returns the type mask (Badge
    // 1, Sound 2, Alert 4), or -1 when the value is empty and nothing is
    // registered. This build has no push service: the mask is kept.
    int RequestDeviceToken();
    int GetRequestedNotificationTypes() const { return m_NotificationTypes; }
    void SetDeviceToken(const std::string& token) { m_DeviceToken = token; }
    const std::string& GetDeviceToken() const { return m_DeviceToken; }

    // Asks the host to end the program; the host installs the handler that
    // runs the application's tear-down on its main thread.
    void Exit();
    void SetExitHandler(const boost::function<void()>& handler) { m_ExitHandler = handler; }

    // The native views over the window and the device orientation. The
    // host installs its view stack at start-up (not owned; it must outlive
    // the platform's shutdown); until then the views are empty and pushes
    // are refused with a log line.
    void SetViewStack(NativeViewStack* stack);
    // The installed stack, or null; native views reach the host's main
    // thread through it.
    NativeViewStack* GetViewStack() const { return m_ViewStack; }
    boost::shared_ptr<Orientation> GetOrientation();
    boost::shared_ptr<IView> GetView() const;
    boost::shared_ptr<IView> GetPreviousView() const;
    bool PushView(const boost::shared_ptr<IView>& view);
    bool PopView();
    // Takes off this view (by identity) wherever it lies on the stack, so a
    // late pop never takes another view with it; false when it is not
    // there (or there is no stack).
    bool PopView(const boost::shared_ptr<IView>& view);
    // True while this view (by identity) is on the stack.
    bool IsViewShown(const boost::shared_ptr<IView>& view) const;
    void SetViewOrientation(const boost::shared_ptr<Orientation>& orientation);
    boost::shared_ptr<Orientation> GetViewOrientation();

    // The device code of a machine identifier ("iPad2,1" gives 12). The
    // simulator row uses the interface idiom (0 phone, 1 pad) and the scale.
    static int32_t DeviceTypeFromMachine(const std::string& machine, int idiom, int scale);
    // The comparison behind CompareDeviceVersion, on any two version texts.
    static int CompareVersions(const std::string& system, const std::string& version);

    ~Platform() override;

private:
    explicit Platform(const PlatformConfig& config);
    void InternalLoadBundleInfo();

    int32_t m_DefaultContentScale;
    int32_t m_ContentScale;
    int32_t m_DeviceType;
    std::string m_SystemVersion;
    String m_ResourcePath;
    String m_DocumentPath;
    String m_LegalURL;
    String m_DeviceName;
    std::string m_CAFile;
    std::string m_Language;
    bool m_ScreenDimEnabled = false;
    int m_NotificationTypes = -1;
    std::string m_DeviceToken;
    boost::function<void()> m_ExitHandler;
    mutable ThreadLock m_TimeLock;
    boost::function<uint64_t()> m_TimeSource;
    boost::function<uint64_t()> m_WallClockSource;
    NativeViewStack* m_ViewStack = nullptr;
    struct BundleEntry {
        std::string key;
        std::string value;
    };
    std::vector<BundleEntry> m_BundleInfo;
};

}  // namespace qx
