#include "qx/pelio/mgp/MgpMachine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "qx/Platform.h"
#include "qx/QXString.h"
#include "qx/pelio/MTXLibrary.h"
#include "qx/pelio/mgp/HeadlessMgpWebView.h"
#include "qx/pelio/mgp/WindowMgpWebView.h"
#include "support/Captured.h"

namespace qx {
namespace pelio {
namespace {

MgpMachine MachineWith(std::map<std::string, std::string> info)
{
    MgpMachine machine;
    machine.resourceFolder = "/content";
    machine.privateFolder = "/run/user/1000/zarn";
    machine.caFile = "/etc/zarn/ca.pem";
    machine.installId = "install-7f3a";
    machine.info = [info](const std::string& key) {
        const auto found = info.find(key);
        return found == info.end() ? std::string() : found->second;
    };
    return machine;
}

TEST(MgpMachineTest, ThePageReadsTheBundleKeepsItsCopyPrivatelyAndNamesTheInstall)
{
    const std::shared_ptr<const MgpSettings> settings =
        MakeMgpSettings(MachineWith({{"MGServerAddr", "https://games.example.test"}}));
    ASSERT_TRUE(settings);
    EXPECT_EQ("/content", settings->bundleFolder);
    EXPECT_EQ("/run/user/1000/zarn/", settings->tempFolder);
    EXPECT_EQ("/etc/zarn/ca.pem", settings->caFile);
    EXPECT_EQ("install-7f3a", settings->installId);
    EXPECT_EQ("https://games.example.test", settings->serverAddress);
    EXPECT_FALSE(settings->wifiOffHack);
    // Without a server key the page's built-in one is used.
    EXPECT_TRUE(MakeMgpSettings(MachineWith({}))->serverAddress.empty());
}

TEST(MgpMachineTest, WithoutAPrivateFolderThereIsNoPage)
{
    MgpMachine machine = MachineWith({});
    machine.privateFolder.clear();
    std::shared_ptr<const MgpSettings> settings;
    const std::string log = testsupport::CapturedStderr([&] { settings = MakeMgpSettings(machine); });
    EXPECT_FALSE(settings);
    EXPECT_NE(std::string::npos, log.find("no more-games page")) << log;
}

TEST(MgpMachineTest, TheOfflineKeyIsReadAsATruthValue)
{
    const struct {
        const char* value;
        bool offline;
    } cases[] = {{"1", true}, {"true", true}, {"YES", true}, {"0", false}, {"", false}, {"no", false}, {"2", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.offline, MakeMgpSettings(MachineWith({{"WiFiOffHack", c.value}}))->wifiOffHack) << c.value;
}

TEST(MgpMachineTest, TheScreenIsTheUprightDeviceAndTheOrientationTheViews)
{
    const struct {
        float width;
        float height;
        int angle;
        bool tablet;
        float pageWidth;
        float pageHeight;
        int orientation;
        int clientType;
    } cases[] = {
        // The game's landscape views on a tablet: the page turns with them.
        {1024.0f, 768.0f, 90, true, 768.0f, 1024.0f, 4, 1},
        {1024.0f, 768.0f, -90, true, 768.0f, 1024.0f, 3, 1},
        {768.0f, 1024.0f, 0, true, 768.0f, 1024.0f, 1, 1},
        {480.0f, 320.0f, 180, false, 320.0f, 480.0f, 2, 0},
        // No views yet: the device type's screen.
        {0.0f, 0.0f, 0, true, 768.0f, 1024.0f, 1, 1},
        {0.0f, 0.0f, 0, false, 320.0f, 480.0f, 1, 0},
    };
    for (const auto& c : cases) {
        MgpMachine machine = MachineWith({});
        machine.screenWidth = c.width;
        machine.screenHeight = c.height;
        machine.angle = c.angle;
        machine.tablet = c.tablet;
        const std::shared_ptr<const MgpSettings> settings = MakeMgpSettings(machine);
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " + std::to_string(c.angle));
        EXPECT_EQ(c.pageWidth, settings->screenWidth);
        EXPECT_EQ(c.pageHeight, settings->screenHeight);
        EXPECT_EQ(c.orientation, settings->orientation);
        // The client the page picks from that screen.
        EXPECT_EQ(c.clientType, settings->screenWidth > 512.0f && settings->screenHeight > 512.0f ? 1 : 0);
    }
}

TEST(MgpMachineTest, TheCountryComesFromTheLocalesTerritory)
{
    const struct {
        const char* locale;
        const char* country;
    } cases[] = {{"en_GB.UTF-8", "GB"}, {"fr_FR", "FR"},   {"de_DE@euro", "DE"}, {"C", "US"},
                 {"", "US"},            {"en_gb", "US"},   {"en_GBR", "US"},     {"en_", "US"},
                 {"pt_B", "US"},        {"sv_SE.UTF-8@euro", "SE"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.country, MgpCountryOfLocale(c.locale)) << c.locale;
}

TEST(MgpMachineTest, TheHostChoosesTheWebView)
{
    MgpMachine machine = MachineWith({});
    machine.host = MgpWebViewHost::kHeadless;
    const MgpWebViewPtr headless = MakeMgpSettings(machine)->makeWebView();
    EXPECT_NE(nullptr, dynamic_cast<HeadlessMgpWebView*>(headless.get()));
    machine.host = MgpWebViewHost::kWindow;
    const MgpWebViewPtr window = MakeMgpSettings(machine)->makeWebView();
    EXPECT_NE(nullptr, dynamic_cast<WindowMgpWebView*>(window.get()));
}

TEST(MgpMachineTest, TheLibrarysMachineSettingsCarryThePlatformsPage)
{
    const LibrarySettings library = LibrarySettings::FromPlatform();
    if (library.controller.recordFolder.empty())
        GTEST_SKIP() << "this machine gives the library no private folder";
    ASSERT_TRUE(library.moreGames);
    Platform& platform = Platform::GetPlatform();
    EXPECT_EQ(StringToStdString(platform.GetResourcePath()), library.moreGames->bundleFolder);
    EXPECT_EQ(library.controller.recordFolder + "/", library.moreGames->tempFolder);
    EXPECT_EQ(platform.GetCAFile(), library.moreGames->caFile);
    EXPECT_EQ(StringToStdString(platform.GetDeviceID()), library.moreGames->installId);
    EXPECT_EQ(library.deviceId, library.moreGames->installId);
    // Headless unless the program runs a window.
    ASSERT_EQ(MgpWebViewHost::kHeadless, GetMgpWebViewHost());
    const MgpWebViewPtr view = library.moreGames->makeWebView();
    EXPECT_NE(nullptr, dynamic_cast<HeadlessMgpWebView*>(view.get()));
}

}  // namespace
}  // namespace pelio
}  // namespace qx
