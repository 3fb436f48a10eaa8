// The platform singleton of the Linux build.

#include "qx/Platform.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <ctime>
#include <fstream>
#include <locale.h>
#include <mutex>

#include "platform/linux/qx/NativeViewStack.h"
#include "platform/linux/qx/PlatformConfig.h"
#include "platform/linux/qx/ProcessMemory.h"
#include "platform/linux/qx/URLOpener.h"
#include "qx/LocalNetworkSettings.h"
#include "qx/NetworkReachability.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/IMusicPlayer.h"
#include "qx/VFS.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// The bundle's information keys, one "key = value" a line.
constexpr const char* kBundleInfoFile = "Info.cfg";
// The per-install identifier, in the documents folder.
constexpr const char* kDeviceIdFile = "device_id";

// A function-local static is made on first use, so Configure works even when called during static
// initialisation. This lock guards the two config pointers and the made flag below.
std::mutex& ConfigLock()
{
    static std::mutex lock;
    return lock;
}

// Holds what Configure was given until GetPlatform takes it. It returns a reference to the pointer
// so that callers can replace or clear it.
PlatformConfig*& PendingConfig()
{
    static PlatformConfig* config = nullptr;
    return config;
}

// The configuration the platform was really built from. It is set once, in GetPlatform, and kept
// for the life of the process.
PlatformConfig*& UsedConfig()
{
    static PlatformConfig* config = nullptr;
    return config;
}

bool& PlatformMade()
{
    static bool made = false;
    return made;
}

bool StartsWith(const std::string& s, const char* prefix)
{
    // A text shorter than the prefix compares unequal, so no length check is needed.
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Finds the language code in the locale variables, in the order the C library gives them for
// messages. "pt_BR.UTF-8" is cut at "_" and gives "pt". The plain C and POSIX locales end the
// search with "en", while a value that does not look like a language code passes the search on to
// the next variable.
std::string LanguageFromLocale()
{
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* n : names) {
        const char* v = std::getenv(n);
        if (!v || !*v)
            continue;
        std::string s(v);
        if (s == "C" || s == "POSIX" || StartsWith(s, "C."))
            return "en";
        const size_t cut = s.find_first_of("_.@");
        s = s.substr(0, cut);
        // Language codes have two or three letters; the loop below lowers capitals and clears the
        // flag on anything else.
        bool letters = s.size() >= 2 && s.size() <= 3;
        for (char& c : s) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            letters = letters && c >= 'a' && c <= 'z';
        }
        if (letters)
            return s;
    }
    return "en";
}

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    // b was found, so a last non-blank character exists as well and the length is at least 1.
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Reads the number at s[i] (0 when no digit is there) and moves i past it
// and past the separators after it.
unsigned long ReadComponent(const std::string& s, size_t& i)
{
    unsigned long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // Stops adding digits before the value can overflow: v stays at or below 999999999, which
        // fits even a 32-bit long. Further digits are still skipped below, so they are not read as
        // a new component.
        if (v < 100000000ul)
            v = v * 10 + static_cast<unsigned long>(s[i] - '0');
        ++i;
    }
    // Anything that is not a digit separates, so "4.3b2" reads as 4, 3 and 2.
    while (i < s.size() && !(s[i] >= '0' && s[i] <= '9'))
        ++i;
    return v;
}

}  // namespace

// Prefers the configuration the platform was built from, then one still waiting, then the
// defaults. It returns a copy, so the caller holds nothing the lock guards.
PlatformConfig PlatformConfig::InUse()
{
    std::lock_guard<std::mutex> guard(ConfigLock());
    if (UsedConfig())
        return *UsedConfig();
    return PendingConfig() ? *PendingConfig() : PlatformConfig::Defaults();
}

bool Platform::Configure(const PlatformConfig& config)
{
    std::lock_guard<std::mutex> guard(ConfigLock());
    // The platform copies its settings when it is built, so a later configuration would have no
    // effect; the caller learns this from the false result.
    if (PlatformMade())
        return false;
    delete PendingConfig();
    PendingConfig() = new PlatformConfig(config);
    return true;
}

Platform& Platform::GetPlatform()
{
    // The static's initialiser runs once even when threads race here. The config lock is held
    // while the constructor runs, and it is not recursive: nothing the constructor calls may use
    // Configure or PlatformConfig::InUse, or it would deadlock. Nor may it call GetPlatform, whose
    // static is still being made.
    static Platform* platform = [] {
        std::lock_guard<std::mutex> guard(ConfigLock());
        PlatformMade() = true;
        PlatformConfig config = PendingConfig() ? *PendingConfig() : PlatformConfig::Defaults();
        delete PendingConfig();
        PendingConfig() = nullptr;
        UsedConfig() = new PlatformConfig(config);
        return new Platform(config);
    }();
    // The file system tries resolution variants of the screen's scale.
    static bool vfsScaled = [] {
        // Kept out of the initialiser above so that it runs once the platform exists and the
        // config lock is released.
        if (VFS* vfs = VFS::GetVFS())
            vfs->SetContentScale(platform->GetDefaultContentScale());
        return true;
    }();
    (void)vfsScaled;
    return *platform;
}

// A device type of 0 or more in the configuration wins; a negative one means it was not given, and
// the type is then worked out from the machine name and the content scale.
Platform::Platform(const PlatformConfig& config)
    : m_DefaultContentScale(config.contentScale),
      m_ContentScale(config.contentScale),
      m_DeviceType(config.deviceType >= 0 ? config.deviceType
                                          : DeviceTypeFromMachine(config.machine, 1, config.contentScale)),
      m_SystemVersion(config.systemVersion),
      m_ResourcePath(StringFromStdString(config.resourcePath)),
      m_DocumentPath(StringFromStdString(config.documentPath)),
      m_LegalURL(StringFromStdString(config.legalURL)),
      m_DeviceName(StringFromStdString(config.deviceName)),
      m_CAFile(config.caFile),
      m_Language(LanguageFromLocale())
{
    // Made once, before the game loads anything.
    KeepFreedMemory();
    // The file is read first so that the configuration's entries can replace its entries or be
    // added after them.
    InternalLoadBundleInfo();
    // This machine's settings over the bundle's.
    for (const auto& given : config.bundleInfo) {
        bool replaced = false;
        // There is no break, so every entry with the key is replaced when the file repeats it. A
        // key given twice in the configuration ends with its last value, since the second pass
        // finds what the first one left.
        for (BundleEntry& e : m_BundleInfo)
            if (e.key == given.first) {
                e.value = given.second;
                replaced = true;
            }
        if (!replaced)
            m_BundleInfo.push_back(BundleEntry{given.first, given.second});
    }
    URLOpener::SetEnabled(config.openURLs);
    NetworkReachability::SetSetting(static_cast<NetworkReachability::Setting>(config.reachability));
    LocalNetworkSettings::Set(config.netInterface, config.netDiscoveryPort);
    LocalNetworkSettings::SetImpairment(config.netImpair);
}

Platform::~Platform() {}

void Platform::Shutdown()
{
    // The stack pointer stays set afterwards; only the views and the token go.
    if (m_ViewStack)
        m_ViewStack->PopAllViews();
    m_DeviceToken.clear();
}

// The stack is not owned. Passing null uninstalls it, after which the view methods return empty
// results or false.
void Platform::SetViewStack(NativeViewStack* stack)
{
    m_ViewStack = stack;
}

boost::shared_ptr<Orientation> Platform::GetOrientation()
{
    return m_ViewStack ? m_ViewStack->GetOrientation() : boost::shared_ptr<Orientation>();
}

boost::shared_ptr<IView> Platform::GetView() const
{
    return m_ViewStack ? m_ViewStack->GetView() : boost::shared_ptr<IView>();
}

boost::shared_ptr<IView> Platform::GetPreviousView() const
{
    return m_ViewStack ? m_ViewStack->GetPreviousView() : boost::shared_ptr<IView>();
}

bool Platform::PushView(const boost::shared_ptr<IView>& view)
{
    if (!m_ViewStack) {
        QX_LOG(qx::log::warn) << "Platform: no view stack installed; the view is not shown\n";
        return false;
    }
    return m_ViewStack->PushView(view);
}

bool Platform::PopView()
{
    return m_ViewStack ? m_ViewStack->PopView() : false;
}

bool Platform::SetLegalURL(const std::string& address)
{
    std::string base = address;
    // The base must end in a slash, and the check below runs on the text as it will be stored. An
    // empty address is left empty rather than turned into "/".
    if (!base.empty() && base.back() != '/')
        base += '/';
    if (!URLOpener::IsWebAddress(base)) {
        QX_LOG(log::warn) << "Platform: refusing the legal address \"" << address.substr(0, 80)
                          << "\" (an http or https address)\n";
        return false;
    }
    m_LegalURL = StringFromStdString(base);
    return true;
}

bool Platform::PopView(const boost::shared_ptr<IView>& view)
{
    // IsViewShown is false without a stack or without a view, so the right side never dereferences
    // null. If another thread takes the view off in between, the stack's own search fails and the
    // result is false.
    return IsViewShown(view) && m_ViewStack->PopView(view->GetViewHandle().view);
}

bool Platform::IsViewShown(const boost::shared_ptr<IView>& view) const
{
    if (!m_ViewStack || !view)
        return false;
    // GetViewsTopFirst returns a copy, so pushes and pops on other threads do not disturb the
    // loop.
    for (const boost::shared_ptr<IView>& shown : m_ViewStack->GetViewsTopFirst()) {
        if (shown == view)
            return true;
    }
    return false;
}

void Platform::SetViewOrientation(const boost::shared_ptr<Orientation>& orientation)
{
    if (m_ViewStack)
        m_ViewStack->SetViewOrientation(orientation);
}

boost::shared_ptr<Orientation> Platform::GetViewOrientation()
{
    return m_ViewStack ? m_ViewStack->GetViewOrientation() : boost::shared_ptr<Orientation>();
}

// Maps a machine name to the game's device number, with 0 for an unknown name. The order of the
// tests matters: "iPhone3,1" must meet the "iPhone3," test and give 8 before the bare "iPhone"
// prefix would give 10. idiom and scale count only for "i386".
int32_t Platform::DeviceTypeFromMachine(const std::string& m, int idiom, int scale)
{
    if (m == "iPhone1,1") return 1;
    if (m == "iPhone1,2") return 3;
    if (m == "iPhone2,1") return 5;
    if (StartsWith(m, "iPhone3,")) return 8;
    if (m == "i386") {
        if (idiom == 0)
            return scale > 1 ? 14 : 13;
        return idiom == 1 ? 15 : 16;
    }
    if (m == "iPod1,1") return 2;
    if (StartsWith(m, "iPod2,")) return 4;
    if (StartsWith(m, "iPod3,")) return 6;
    if (StartsWith(m, "iPod4,")) return 9;
    if (StartsWith(m, "iPad1,")) return 7;
    // Catches models not listed above, so "iPhone4,1" gives 10. New specific entries belong before
    // these three lines.
    if (StartsWith(m, "iPhone")) return 10;
    if (StartsWith(m, "iPod")) return 11;
    if (StartsWith(m, "iPad")) return 12;
    return 0;
}

// Compares component by component as numbers, not as text: "4.10" against "4.9" gives 1, because
// 10 is above 9. The first difference decides.
int Platform::CompareVersions(const std::string& system, const std::string& version)
{
    size_t i = 0, j = 0;
    // A component that one text lacks counts as 0, so "4.3" equals "4.3.0".
    while (i < system.size() || j < version.size()) {
        const unsigned long a = i < system.size() ? ReadComponent(system, i) : 0;
        const unsigned long b = j < version.size() ? ReadComponent(version, j) : 0;
        if (a < b)
            return -1;
        if (a > b)
            return 1;
    }
    return 0;
}

int Platform::CompareDeviceVersion(const String& version) const
{
    // The sign is that of the system against the argument: -1 when the system is older, 1 when it
    // is newer.
    return CompareVersions(m_SystemVersion, StringToStdString(version));
}

boost::shared_ptr<IFileSystem> Platform::GetFileSystem() const
{
    // One file system for the whole process, never deleted while it runs.
    static PosixFileSystem* fs = new PosixFileSystem;
    // The deleter does nothing, so dropping the last shared pointer leaves the process-wide object
    // alive.
    return boost::shared_ptr<IFileSystem>(fs, [](IFileSystem*) {});
}

// An empty function brings the system clock back, since GetTime tests the source before calling
// it.
void Platform::SetTimeSource(const boost::function<uint64_t()>& source)
{
    ThreadLockGuard guard(m_TimeLock);
    m_TimeSource = source;
}

uint64_t Platform::GetTime() const
{
    {
        // The source runs with the lock held, so it cannot be swapped out in the middle of a call.
        // A slow source therefore holds up other callers of both clocks, which share this lock.
        ThreadLockGuard guard(m_TimeLock);
        if (m_TimeSource)
            return m_TimeSource();
    }
    timespec ts{};
    // The monotonic clock does not jump when the date is set, so differences between two readings
    // stay meaningful; its zero point is arbitrary.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Milliseconds: 5 s and 250000000 ns give 5250.
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void Platform::SetWallClockSource(const boost::function<uint64_t()>& source)
{
    ThreadLockGuard guard(m_TimeLock);
    m_WallClockSource = source;
}

uint64_t Platform::GetWallClockTime() const
{
    {
        ThreadLockGuard guard(m_TimeLock);
        if (m_WallClockSource)
            return m_WallClockSource();
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // A clock set before 1970 has negative seconds, which would wrap to a huge number in the
    // unsigned cast.
    if (ts.tv_sec < 0)
        return 0;
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

int Platform::GetMusicPlayerState() const
{
    return GetDeviceMusicPlayer().GetMusicPlayerState();
}

uint32_t Platform::GetDeviceFreeSpace() const
{
    struct statvfs st {};
    const std::string documents = StringToStdString(m_DocumentPath);
    // A documents folder not made yet (a first start) has the space of the
    // nearest folder above it, where it will be made.
    std::string path = documents;
    // Climbs one folder at a time while the path is missing: "a/b" goes to "a" and then to ".",
    // and "/a" goes to "/". The loop ends because each step shortens the path or reaches "/" or
    // ".", where a further failure returns 0. Errors other than ENOENT also end it, so errno must
    // be read before another call can change it.
    while (statvfs(path.c_str(), &st) != 0) {
        const size_t slash = path.find_last_of('/');
        if (errno != ENOENT || path == "/" || path == ".") {
            QX_LOG(qx::log::warn) << "Platform: cannot read the free space of " << documents << "\n";
            return 0;
        }
        path = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    // Both factors are widened first, because the product easily passes 32 bits. f_bavail counts
    // the blocks open to ordinary users, in units of f_frsize.
    const uint64_t bytes = static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
    // Whole mebibytes, rounded down: 5 GiB gives 5120.
    return static_cast<uint32_t>(bytes >> 20);
}

void Platform::InternalLoadBundleInfo()
{
    const std::string path = StringToStdString(m_ResourcePath) + "/" + kBundleInfoFile;
    std::ifstream in(path);
    if (!in) {
        QX_LOG(qx::log::info) << "Platform: no bundle information at " << path << "\n";
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        // Only a "#" in the first column marks a comment; later ones stay part of the value,
        // unlike in PlatformConfig::LoadFile.
        if (!line.empty() && line[0] == '#')
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // Split at the first "=", so a value may hold further ones.
        m_BundleInfo.push_back(BundleEntry{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
}

String Platform::GetBundleInfo(const std::string& key) const
{
    // The first match wins. An absent key and an empty value both give an empty string, so callers
    // cannot tell them apart.
    for (const BundleEntry& e : m_BundleInfo)
        if (e.key == key)
            return StringFromStdString(e.value);
    return String();
}

// Reads the identifier kept in the documents folder, or makes and stores a new one when the file
// is missing or malformed. The file is read again on each call.
String Platform::GetDeviceID() const
{
    // Without the lock, two threads on a first start could each make an identifier and return
    // different ones.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    const std::string path = StringToStdString(m_DocumentPath) + "/" + kDeviceIdFile;
    {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id)) {
            id = Trim(id);
            // Only the form written below is accepted: 32 lowercase hexadecimal digits, with
            // blanks around them trimmed.
            bool hex = id.size() == 32;
            for (char c : id)
                hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
            if (hex)
                return StringFromStdString(id);
            QX_LOG(qx::log::warn) << "Platform: replacing a malformed device identifier in " << path << "\n";
        }
    }
    unsigned char bytes[16];
    // With no flags the call waits until the kernel's generator is ready. A short result counts as
    // failure, so a partly filled buffer is never used.
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        QX_LOG(qx::log::error) << "Platform: no random bytes for a device identifier\n";
        return String();
    }
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        // High half first, so the byte 0xa7 becomes "a7" and 16 bytes make the 32 digits the check
        // above expects.
        id.push_back(kHex[b >> 4]);
        id.push_back(kHex[b & 15]);
    }
    const std::string text = id + "\n";
    PosixFileSystem fs;
    fs.CreateDirectory(m_DocumentPath);
    // A failed write is only logged: this call still returns its identifier, but the next one
    // finds no valid file and makes another.
    if (!fs.WriteFileAtomically(StringFromStdString(path), text.data(), static_cast<int>(text.size())))
        QX_LOG(qx::log::warn) << "Platform: cannot keep the device identifier in " << path << "\n";
    return StringFromStdString(id);
}

String Platform::LanguageFromEnvironment()
{
    return StringFromStdString(LanguageFromLocale());
}

String Platform::GetPreferredLanguage() const
{
    return StringFromStdString(m_Language);
}

namespace {
// Made once and never freed. newlocale gives 0 when the system lacks this locale, and the callers
// then fall back to the process's own.
locale_t Utf8Locale()
{
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}
}  // namespace

// Maps one character to one character, so the length never changes. The fixed locale keeps the
// result independent of the user's language, whose own rules could map letters such as "I"
// differently.
String Platform::StringToLowerCase(const String& s)
{
    String out(s);
    locale_t loc = Utf8Locale();
    for (wchar_t& c : out)
        c = loc ? static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), loc)) : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

String Platform::StringToUpperCase(const String& s)
{
    String out(s);
    locale_t loc = Utf8Locale();
    for (wchar_t& c : out)
        c = loc ? static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), loc)) : static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return out;
}

void Platform::SetScreenDimEnabled(bool enabled)
{
    // No idle timer to switch here, and nothing asks the desktop to keep the
    // screen on: the setting is only kept, for GetScreenDimEnabled.
    m_ScreenDimEnabled = enabled;
}

// Builds a bit mask from the bundle's notification types: "Badge" adds 1, "Sound" 2 and "Alert" 4,
// so a value naming Badge and Alert gives 5. The result is -1 when the key is absent or empty, and
// the kept mask then stays as it was. No token is requested.
int Platform::RequestDeviceToken()
{
    const std::string types = StringToStdString(GetBundleInfo("UIRemoteNotificationType"));
    if (types.empty())
        return -1;
    int mask = 0;
    if (types.find("Badge") != std::string::npos)
        mask += 1;
    if (types.find("Sound") != std::string::npos)
        mask += 2;
    if (types.find("Alert") != std::string::npos)
        mask += 4;
    m_NotificationTypes = mask;
    QX_LOG(qx::log::info) << "Platform: no push-notification service on this machine (types " << mask << ")\n";
    return mask;
}

// Ending the process is left to the host's handler, so callers must expect this to return.
void Platform::Exit()
{
    if (m_ExitHandler) {
        m_ExitHandler();
        return;
    }
    QX_LOG(qx::log::warn) << "Platform: Exit asked before the host installed its exit handler\n";
}

}  // namespace qx
