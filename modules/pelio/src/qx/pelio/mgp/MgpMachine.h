#pragma once
// The more-games page's settings on this machine: the bundle is the
// resource folder (the content tool writes "mgpconfig.plist", the strings,
// the static page and the bar images at its root), the temporary folder is
// the library's private one (beside its user record), the certificates are
// the machine's ca_file, the install id qx::Platform::GetDeviceID, the
// screen the device's upright screen in points, and the web view the
// host's: the headless host fetches and reads the page itself, a window's
// host hands it to the desktop's browser.
//
// Threads: SetMgpWebViewHost before the library starts (the program's main
// function); the rest on any thread.

#include <memory>
#include <string>

#include <boost/function.hpp>

#include "qx/pelio/mgp/MGPController.h"

namespace qx {
namespace pelio {

enum class MgpWebViewHost { kHeadless, kWindow };

// The host the machine's page is made for (headless unless set).
void SetMgpWebViewHost(MgpWebViewHost host);
MgpWebViewHost GetMgpWebViewHost();

// The web view of one visit for a host.
std::function<MgpWebViewPtr()> MakeMgpWebViewFactory(MgpWebViewHost host, const std::string& caFile);

// What the machine tells the page; the library fills in its clock,
// analytics and network type.
struct MgpMachine {
    std::string resourceFolder;
    // The library's private folder; empty: none could be made.
    std::string privateFolder;
    std::string caFile;
    std::string installId;
    // The device's screen in points, either way round, and its angle as the
    // views see it (0, 90, -90 or 180); a size of 0: the device type's.
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    int angle = 0;
    bool tablet = true;
    // The user's locale ("en_GB.UTF-8"); "" for none.
    std::string locale;
    MgpWebViewHost host = MgpWebViewHost::kHeadless;
    // The application information keys ("MGServerAddr", "WiFiOffHack").
    boost::function<std::string(const std::string& key)> info;

    // This machine's, with the private folder given.
    static MgpMachine FromPlatform(const std::string& privateFolder);
};

// The page's settings, or null (logged) when the machine has no private
// folder to keep the page's copy in.
std::shared_ptr<const MgpSettings> MakeMgpSettings(const MgpMachine& machine);

// The country of a locale text ("en_GB.UTF-8" gives "GB"); "US" when it
// names none.
std::string MgpCountryOfLocale(const std::string& locale);

}  // namespace pelio
}  // namespace qx
