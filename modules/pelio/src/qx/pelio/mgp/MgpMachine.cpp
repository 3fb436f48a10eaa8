/*
 * Gathers what the platform and the environment say about this machine and turns it into the
 * page's settings. FromPlatform collects the raw values into an MgpMachine, and MakeMgpSettings
 * then derives folders, country, screen size, orientation and the web view factory from it.
 * Because the second step works from the struct, a machine filled in by hand gives settings just
 * as well. The chosen web view host is the one piece of shared state; FromPlatform copies it, so
 * it has to be set beforehand.
 */
#include "qx/pelio/mgp/MgpMachine.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>

#include "qx/Orientation.h"
#include "qx/Platform.h"
#include "qx/QXString.h"
#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/mgp/HeadlessMgpWebView.h"
#include "qx/pelio/mgp/WindowMgpWebView.h"

namespace qx {
namespace pelio {

namespace {

// Atomic, so that reading the host on another thread is no data race.
std::atomic<int> g_WebViewHost{static_cast<int>(MgpWebViewHost::kHeadless)};

// The device screens the page lays itself out for, upright, in points.
constexpr float kTabletWidth = 768.0f;
constexpr float kTabletHeight = 1024.0f;
constexpr float kPhoneWidth = 320.0f;
constexpr float kPhoneHeight = 480.0f;

// Only these exact spellings count as true; "True" and an empty text are false.
bool IsTrue(const std::string& value) { return value == "1" || value == "true" || value == "YES" || value == "yes"; }

// The page's interface orientation for the views' angle: the game holds
// the device on its side (90 turns the picture left).
int OrientationOfAngle(int angle)
{
    // -90 and 270 are the same turn. Angles not listed, 0 among them, give portrait.
    switch (angle) {
    case 90:
        return 4;
    case -90:
    case 270:
        return 3;
    case 180:
        return 2;
    default:
        return 1;
    }
}

std::string FirstLocale()
{
    // The usual POSIX precedence; a variable that is set but empty is passed over like a missing
    // one.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return std::string();
}

}  // namespace

void SetMgpWebViewHost(MgpWebViewHost host) { g_WebViewHost.store(static_cast<int>(host)); }

MgpWebViewHost GetMgpWebViewHost() { return static_cast<MgpWebViewHost>(g_WebViewHost.load()); }

std::function<MgpWebViewPtr()> MakeMgpWebViewFactory(MgpWebViewHost host, const std::string& caFile)
{
    if (host == MgpWebViewHost::kWindow)
        return [] { return MgpWebViewPtr(new WindowMgpWebView()); };
    // The path is captured by value because the factory may be called long after this function
    // returns.
    return [caFile] { return MgpWebViewPtr(new HeadlessMgpWebView(caFile)); };
}

MgpMachine MgpMachine::FromPlatform(const std::string& privateFolder)
{
    MgpMachine machine;
    Platform& platform = Platform::GetPlatform();
    machine.resourceFolder = StringToStdString(platform.GetResourcePath());
    machine.privateFolder = privateFolder;
    machine.caFile = platform.GetCAFile();
    machine.installId = StringToStdString(platform.GetDeviceID());
    machine.tablet = platform.IsDeviceiPad();
    // Without an orientation the sizes stay 0, which makes MakeMgpSettings fall back to the size
    // of the device type.
    if (const boost::shared_ptr<Orientation> orientation = platform.GetOrientation()) {
        machine.screenWidth = static_cast<float>(orientation->GetWidth());
        machine.screenHeight = static_cast<float>(orientation->GetHeight());
        machine.angle = orientation->GetAngle();
    }
    machine.locale = FirstLocale();
    machine.host = GetMgpWebViewHost();
    machine.info = [](const std::string& key) { return StringToStdString(Platform::GetPlatform().GetBundleInfo(key)); };
    return machine;
}

std::shared_ptr<const MgpSettings> MakeMgpSettings(const MgpMachine& machine)
{
    if (machine.privateFolder.empty()) {
        QX_LOG(g_PELIOWarn) << "MGP: no private folder for the page's copy; no more-games page\n";
        return std::shared_ptr<const MgpSettings>();
    }
    auto settings = std::make_shared<MgpSettings>();
    settings->bundleFolder = machine.resourceFolder;
    settings->tempFolder = machine.privateFolder;
    // Later paths are made by plain joining, so the slash must be there. back() is allowed because
    // an empty folder has already been turned away.
    if (settings->tempFolder.back() != '/')
        settings->tempFolder += '/';
    settings->caFile = machine.caFile;
    settings->installId = machine.installId;
    // Calling an empty boost::function throws. Without one, the server address stays "", which
    // stands for the built-in server.
    if (machine.info) {
        settings->serverAddress = machine.info("MGServerAddr");
        settings->wifiOffHack = IsTrue(machine.info("WiFiOffHack"));
    }
    settings->countryCode = MgpCountryOfLocale(machine.locale);
    // The page takes the upright screen's bounds and turns itself.
    if (machine.screenWidth > 0.0f && machine.screenHeight > 0.0f) {
        // A screen reported as 1024 by 768 is stored as 768 by 1024; how it is held goes into
        // `orientation` instead.
        settings->screenWidth = std::min(machine.screenWidth, machine.screenHeight);
        settings->screenHeight = std::max(machine.screenWidth, machine.screenHeight);
    } else {
        settings->screenWidth = machine.tablet ? kTabletWidth : kPhoneWidth;
        settings->screenHeight = machine.tablet ? kTabletHeight : kPhoneHeight;
    }
    settings->orientation = OrientationOfAngle(machine.angle);
    settings->makeWebView = MakeMgpWebViewFactory(machine.host, machine.caFile);
    return settings;
}

std::string MgpCountryOfLocale(const std::string& locale)
{
    // language[_TERRITORY][.codeset][@modifier]
    const size_t underscore = locale.find('_');
    // Two characters must follow the underscore, or the substr and the indexing below would come
    // up short.
    if (underscore == std::string::npos || underscore + 3 > locale.size())
        return "US";
    const std::string country = locale.substr(underscore + 1, 2);
    const bool letters = std::isupper(static_cast<unsigned char>(country[0])) &&
                         std::isupper(static_cast<unsigned char>(country[1]));
    const size_t after = underscore + 3;
    // The country must end after two letters: "en_GB.UTF-8" has "." at index 5 and gives "GB",
    // while "en_GBR" and "es_419" give "US". The length is compared first, so a text that stops
    // there is not read past its end.
    const bool ends = after == locale.size() || locale[after] == '.' || locale[after] == '@';
    return letters && ends ? country : std::string("US");
}

}  // namespace pelio
}  // namespace qx
