/*
 * Checks the platform's static helpers, its configuration and the singleton built from that
 * configuration. A configuration starts from the defaults, is changed by single settings, a file
 * or arguments, and is then handed to the platform, which must happen before the singleton is
 * first asked for. Most tests run a table of values against a fresh or reset configuration. The
 * singleton and the music player outlive a single test, so a test that changes them in the common
 * process puts the earlier behaviour back.
 */
#include "qx/Platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/qx/MusicPlayerLinux.h"
#include "platform/linux/qx/PlatformConfig.h"
#include "qx/IView.h"
#include "qx/VFS.h"
#include "support/OwnProcess.h"

namespace {

TEST(PlatformTest, DeviceTypeFromMachineIdentifier)
{
    struct Case {
        const char* machine;
        int idiom, scale;
        int expected;
    };
    // Device identifiers are looked up by name, and ones without an entry, such as the empty
    // string, give 0. For i386 the name does not settle the type, so idiom and scale do: idiom 0
    // gives 14 at scale 2 and 13 at scale 1, while idioms 1 and 2 give 15 and 16.
    const Case cases[] = {
        {"iPhone1,1", 1, 1, 1}, {"iPhone1,2", 1, 1, 3}, {"iPhone2,1", 1, 1, 5}, {"iPhone3,1", 1, 1, 8},
        {"iPhone4,1", 1, 1, 10}, {"iPod1,1", 1, 1, 2}, {"iPod2,1", 1, 1, 4}, {"iPod3,1", 1, 1, 6},
        {"iPod4,1", 1, 1, 9}, {"iPod5,1", 1, 1, 11}, {"iPad1,1", 1, 1, 7}, {"iPad2,1", 1, 1, 12},
        {"AppleTV2,1", 1, 1, 0}, {"", 1, 1, 0}, {"i386", 0, 2, 14}, {"i386", 0, 1, 13}, {"i386", 1, 1, 15},
        {"i386", 2, 1, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::Platform::DeviceTypeFromMachine(c.machine, c.idiom, c.scale), c.expected) << c.machine;
}

TEST(PlatformTest, VersionComparisonCountsMissingComponentsAsZero)
{
    struct Case {
        const char* system;
        const char* version;
        int expected;
    };
    // Components compare as numbers, not as text: 4.10 is above 4.9 because 10 > 9, though the
    // character 1 sorts before 9. For 4.3 against 4.3.1 the absent third component is 0, which is
    // below 1, so the result is -1. A component without digits, as in x, also counts as 0.
    const Case cases[] = {
        {"4.3", "4.2", 1},   {"4.3", "4.3", 0},  {"4.3", "4.3.1", -1}, {"4.3", "4.3.0", 0},
        {"4.3.1", "4.3", 1}, {"4.10", "4.9", 1}, {"4.9", "4.10", -1},  {"4-0", "4 0", 0},
        {"4", "4.0", 0},     {"", "", 0},        {"", "1", -1},        {"x", "0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::Platform::CompareVersions(c.system, c.version), c.expected) << c.system << " vs " << c.version;
}

TEST(PlatformConfigTest, FileAndArgumentsOverrideDefaults)
{
    char dir[] = "/tmp/qx_platform_XXXXXX";
    // mkdtemp writes the folder's unique name over the X's, so the path must be a writable array
    // and not a pointer to a literal.
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/platform.cfg";
    {
        // The inner block closes the stream, so the text has reached the file before LoadFile
        // reads it.
        std::ofstream out(file);
        // The refused content_scale of 9 follows the accepted 2, so reading 2 afterwards shows
        // that a bad line leaves the earlier value alone.
        out << "# the test machine\nresources = /data/res\nmachine = iPhone3,1\ncontent_scale = 2\n"
            << "bogus = 1\ncontent_scale = 9\nno equals sign\n";
    }
    qx::PlatformConfig c = qx::PlatformConfig::Defaults();
    EXPECT_FALSE(c.LoadFile(file));  // three refused lines, the rest applied
    EXPECT_EQ(c.resourcePath, "/data/res");
    EXPECT_EQ(c.machine, "iPhone3,1");
    EXPECT_EQ(c.contentScale, 2);

    // Names may be written with dashes or underscores. The bad content_scale is used up without
    // changing the value, and what is no setting, here game.sb, is returned to the caller.
    const auto rest = c.ApplyArguments({"--documents=/data/docs", "--device-type=7", "--content_scale=x", "game.sb"});
    EXPECT_EQ(rest, std::vector<std::string>{"game.sb"});
    EXPECT_EQ(c.documentPath, "/data/docs");
    EXPECT_EQ(c.deviceType, 7);
    EXPECT_EQ(c.contentScale, 2);
    // A missing file also gives false, so the result alone does not tell it from a file with
    // refused lines.
    EXPECT_FALSE(c.LoadFile(std::string(dir) + "/missing.cfg"));
    // The file goes first, because rmdir removes only an empty folder.
    std::remove(file.c_str());
    rmdir(dir);
}

TEST(PlatformConfigTest, WebAddressesAreOpenedOnlyWhenTurnedOn)
{
    qx::PlatformConfig c = qx::PlatformConfig::Defaults();
    EXPECT_FALSE(c.openURLs);
    const struct {
        const char* value;
        bool accepted, on;
    } cases[] = {{"1", true, true}, {"0", true, false}, {"2", false, false}, {"yes", false, false}, {"", false, false}};
    for (const auto& e : cases) {
        // Starting from off makes every row independent of the one before: an accepted 1 has to
        // turn the setting on, and a refused value has to leave it off.
        c.openURLs = false;
        EXPECT_EQ(c.Set("open_urls", e.value), e.accepted) << e.value;
        EXPECT_EQ(c.openURLs, e.on) << e.value;
    }
    c.openURLs = false;
    // ApplyArguments returns what it did not take, so an empty result means the option was
    // recognised.
    EXPECT_TRUE(c.ApplyArguments({"--open-urls=1"}).empty());
    EXPECT_TRUE(c.openURLs);
}

TEST(PlatformConfigTest, TheDebugMenuGestureIsOffUnlessTurnedOn)
{
    qx::PlatformConfig c = qx::PlatformConfig::Defaults();
    EXPECT_FALSE(c.debugGesture);
    // The switch takes 1 and 0; a word such as true or another number such as -1 is refused, not
    // read as on.
    const struct {
        const char* value;
        bool accepted, on;
    } cases[] = {{"1", true, true}, {"0", true, false}, {"true", false, false}, {"-1", false, false}, {"", false, false}};
    for (const auto& e : cases) {
        c.debugGesture = false;
        EXPECT_EQ(c.Set("debug_gesture", e.value), e.accepted) << e.value;
        EXPECT_EQ(c.debugGesture, e.on) << e.value;
    }
    c.debugGesture = false;
    EXPECT_TRUE(c.ApplyArguments({"--debug-gesture=1"}).empty());
    EXPECT_TRUE(c.debugGesture);
    // The program's own --debug-menu (print the tree) is not this setting.
    c.debugGesture = false;
    // An option that is no setting comes back unchanged, dashes included, so the program can still
    // act on it.
    EXPECT_EQ(c.ApplyArguments({"--debug-menu"}), std::vector<std::string>{"--debug-menu"});
    EXPECT_FALSE(c.debugGesture);
}

TEST(PlatformConfigTest, TheWallClockIsTimeSince1970AndCanBeReplaced)
{
    qx::Platform& platform = qx::Platform::GetPlatform();
    // std::time drops the fraction of a second, so the bounds are a whole second apart. At 100.7 s
    // they are 100000 and 101000 ms, with 100700 between them. The cast comes before the
    // multiplication so that the product is computed in 64 bits.
    const uint64_t before = static_cast<uint64_t>(std::time(nullptr)) * 1000u;
    const uint64_t now = platform.GetWallClockTime();
    const uint64_t after = static_cast<uint64_t>(std::time(nullptr) + 1) * 1000u;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    platform.SetWallClockSource([] { return uint64_t(1450000000000); });
    EXPECT_EQ(uint64_t(1450000000000), platform.GetWallClockTime());
    // An empty function brings the system clock back. Without this, later tests in the process
    // would go on reading the fixed time. That time lies in 2015, well before the start of this
    // test, so the last check would fail if it were still in use.
    platform.SetWallClockSource(boost::function<uint64_t()>());
    EXPECT_GE(platform.GetWallClockTime(), before);
}

TEST(PlatformConfigTest, TheLegalSiteIsAWebAddressEndingInASlash)
{
    // An accepted address without a final slash gets one, as in the second row, and one that has
    // it is kept as it is. Other schemes, a space inside and the empty string are refused, which
    // leaves the default in place.
    const struct {
        const char* value;
        bool accepted;
        const char* kept;
    } cases[] = {
        {"https://legal.example.org/", true, "https://legal.example.org/"},
        {"http://example.org/zarn", true, "http://example.org/zarn/"},
        {"ftp://example.org/", false, qx::PlatformConfig::kDefaultLegalURL},
        {"file:///etc/", false, qx::PlatformConfig::kDefaultLegalURL},
        {"https://exa mple.org/", false, qx::PlatformConfig::kDefaultLegalURL},
        {"", false, qx::PlatformConfig::kDefaultLegalURL},
    };
    for (const auto& e : cases) {
        qx::PlatformConfig c = qx::PlatformConfig::Defaults();
        EXPECT_EQ(c.legalURL, qx::PlatformConfig::kDefaultLegalURL);
        EXPECT_EQ(c.Set("legal_url", e.value), e.accepted) << e.value;
        EXPECT_EQ(c.legalURL, e.kept) << e.value;
    }
    qx::PlatformConfig c = qx::PlatformConfig::Defaults();
    EXPECT_TRUE(c.ApplyArguments({"--legal-url=https://a.example/"}).empty());
    EXPECT_EQ(c.legalURL, "https://a.example/");
}

// The online services' settings: addresses empty or on the web, a plain
// registration source; each kept in order as bundle information.
TEST(PlatformConfigTest, TheServicesSettingsAreWebAddressesOrNothing)
{
    // These keys are matched with their exact case, so corvidserviceurl is refused. An address
    // needs http or https in front, while an empty value is accepted and kept as an entry with
    // empty text.
    const struct {
        const char* key;
        const char* value;
        bool accepted;
    } cases[] = {
        {"DuelnetServiceURL", "https://compare.example.invalid/", true},
        {"CorvidServiceURL", "http://127.0.0.1:8080/wal/", true},
        {"CorvidAccountSiteURL", "", true},
        {"CorvidServiceURL", "file:///etc/passwd", false},
        {"CorvidAccountSiteURL", "javascript:alert(1)", false},
        {"DuelnetServiceURL", "compare.example.invalid", false},
        {"CorvidRegistrationSource", "zarn_2011-ios.1", true},
        {"CorvidRegistrationSource", "", true},
        {"CorvidRegistrationSource", "a&locale=xx", false},
        {"corvidserviceurl", "https://a.example/", false},
    };
    for (const auto& e : cases) {
        qx::PlatformConfig c = qx::PlatformConfig::Defaults();
        EXPECT_EQ(c.Set(e.key, e.value), e.accepted) << e.key << " " << e.value;
        // The whole list is compared, so a refused value must add no entry and an accepted one
        // exactly one, under its own key and with its text unchanged.
        const std::vector<std::pair<std::string, std::string>> kept =
            e.accepted ? std::vector<std::pair<std::string, std::string>>{{e.key, e.value}}
                       : std::vector<std::pair<std::string, std::string>>{};
        EXPECT_EQ(c.bundleInfo, kept) << e.key << " " << e.value;
    }
    qx::PlatformConfig c = qx::PlatformConfig::Defaults();
    EXPECT_TRUE(c.ApplyArguments({"--CorvidServiceURL=https://a.example/wal/"}).empty());
    // Stops the test here if the list is empty, since the next line reads its first element.
    ASSERT_EQ(c.bundleInfo.size(), 1u);
    EXPECT_EQ(c.bundleInfo[0].second, "https://a.example/wal/");
}

// The name shown to the other player: any text but an empty one.
TEST(PlatformConfigTest, TheDeviceNameIsAnyTextButEmpty)
{
    // Spaces and bytes beyond ASCII are kept as given: C3 AB is the UTF-8 form of one accented
    // letter.
    const struct {
        const char* value;
        bool accepted;
        const char* kept;
    } cases[] = {
        {"Kitchen PC", true, "Kitchen PC"},
        {"Zo\xC3\xAB", true, "Zo\xC3\xAB"},
        {"", false, qx::PlatformConfig::kDefaultDeviceName},
    };
    for (const auto& e : cases) {
        qx::PlatformConfig c = qx::PlatformConfig::Defaults();
        EXPECT_EQ(c.deviceName, "Player");
        EXPECT_EQ(c.Set("device_name", e.value), e.accepted) << e.value;
        EXPECT_EQ(c.deviceName, e.kept) << e.value;
    }
    qx::PlatformConfig c = qx::PlatformConfig::Defaults();
    EXPECT_TRUE(c.ApplyArguments({"--device-name=Second seat"}).empty());
    EXPECT_EQ(c.deviceName, "Second seat");
}

// The web requests' trusted certificates: a readable file, or empty for
// the system's bundle.
TEST(PlatformConfigTest, TheCAFileIsReadableOrEmpty)
{
    char dir[] = "/tmp/qx_ca_file_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string bundle = std::string(dir) + "/ca.pem";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is tested. A lone header line is no usable certificate, yet the setting accepts it:
    // readability is checked, not the contents.
    std::ofstream(bundle) << "-----BEGIN CERTIFICATE-----\n";
    const struct {
        std::string value;
        bool accepted;
        std::string kept;
    } cases[] = {
        {bundle, true, bundle},
        {"", true, ""},
        {std::string(dir) + "/missing.pem", false, "/earlier.pem"},
    };
    for (const auto& e : cases) {
        qx::PlatformConfig c = qx::PlatformConfig::Defaults();
        EXPECT_EQ(c.caFile, "");
        // The default is empty too, so without another starting value an accepted empty setting
        // would look the same as a refused one. It is assigned directly because no such file needs
        // to exist.
        c.caFile = "/earlier.pem";
        EXPECT_EQ(c.Set("ca_file", e.value), e.accepted) << e.value;
        EXPECT_EQ(c.caFile, e.kept) << e.value;
    }
    qx::PlatformConfig c = qx::PlatformConfig::Defaults();
    EXPECT_TRUE(c.ApplyArguments({"--ca-file=" + bundle}).empty());
    EXPECT_EQ(c.caFile, bundle);
    unlink(bundle.c_str());
    rmdir(dir);
}

// The local network play settings: an interface name and a port, each
// refused whole when bad.
TEST(PlatformConfigTest, TheNetworkPlaySettingsTakeAnInterfaceNameAndAPort)
{
    // Both fields are checked in every row, so a change to one must leave the other at its
    // default. Ports run from 1 to 65535: 0 and 65536 are the nearest values outside. Text such as
    // 12ab is refused, not read as 12.
    const struct {
        const char* key;
        const char* value;
        bool accepted;
        const char* interfaceKept;
        int portKept;
    } cases[] = {
        {"net_interface", "eth0", true, "eth0", 47624},
        {"net_interface", "wlp2s0.1", true, "wlp2s0.1", 47624},
        {"net_interface", "", false, "lo", 47624},
        {"net_interface", "a name too long", false, "lo", 47624},
        {"net_interface", "lo;rm", false, "lo", 47624},
        {"net_discovery_port", "5353", true, "lo", 5353},
        {"net_discovery_port", "0", false, "lo", 47624},
        {"net_discovery_port", "65536", false, "lo", 47624},
        {"net_discovery_port", "12ab", false, "lo", 47624},
    };
    for (const auto& e : cases) {
        qx::PlatformConfig c = qx::PlatformConfig::Defaults();
        EXPECT_EQ(c.Set(e.key, e.value), e.accepted) << e.key << "=" << e.value;
        EXPECT_EQ(c.netInterface, e.interfaceKept) << e.key << "=" << e.value;
        EXPECT_EQ(c.netDiscoveryPort, e.portKept) << e.key << "=" << e.value;
    }
    qx::PlatformConfig c = qx::PlatformConfig::Defaults();
    EXPECT_TRUE(c.ApplyArguments({"--net-interface=eth1", "--net_discovery_port=40000"}).empty());
    EXPECT_EQ(c.netInterface, "eth1");
    EXPECT_EQ(c.netDiscoveryPort, 40000);

    // The socket's impairment: its terms' characters only, else refused whole.
    const struct {
        const char* value;
        bool accepted;
    } impairments[] = {
        {"loss:20,latency:100,seed:7", true},
        {"", true},
        {"loss:2.5", true},
        {"loss:20; rm", false},
        {"loss 20", false},
    };
    for (const auto& e : impairments) {
        qx::PlatformConfig config = qx::PlatformConfig::Defaults();
        // A value that is not the default separates the two outcomes: the accepted empty text
        // clears it, and a refused one leaves it standing.
        config.netImpair = "kept";
        EXPECT_EQ(config.Set("net_impair", e.value), e.accepted) << e.value;
        EXPECT_EQ(config.netImpair, e.accepted ? std::string(e.value) : std::string("kept")) << e.value;
    }
    EXPECT_TRUE(c.ApplyArguments({"--net_impair=loss:20,latency:100,seed:7"}).empty());
    EXPECT_EQ(c.netImpair, "loss:20,latency:100,seed:7");
}

// The singleton is made once per process, so everything about it is checked
// in one fresh process of its own: a test run before this one in the same
// process may already have made it from the defaults.
void CheckSingletonFromConfiguration()
{
    char dir[] = "/tmp/qx_platform_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string res = std::string(dir) + "/res";
    const std::string docs = std::string(dir) + "/docs";
    // The resource folder is made here because Info.cfg is written into it. The documents folder
    // is left unmade on purpose, for the checks on free space and on the device identifier.
    mkdir(res.c_str(), 0700);
    {
        std::ofstream out(res + "/Info.cfg");
        out << "CFBundleVersion = 1.2.3\nMultiplayerVersion = 7\nUIRemoteNotificationType = Alert, Badge\n"
            << "CorvidServiceURL = https://bundle.example/wal/\n";
    }
    qx::PlatformConfig c = qx::PlatformConfig::Defaults();
    c.resourcePath = res;
    c.documentPath = docs;
    c.machine = "iPad1,1";
    c.contentScale = 2;
    // This machine's settings over the bundle's, and beside them.
    ASSERT_TRUE(c.Set("CorvidServiceURL", "https://machine.example/wal/"));
    // Info.cfg has no such key, so this shows a setting that adds to the bundle's information,
    // while CorvidServiceURL shows one that replaces a value found there.
    ASSERT_TRUE(c.Set("DuelnetServiceURL", "https://compare.example/"));
    // Must come before the first GetPlatform in the process. Once the singleton exists, the same
    // call returns false and changes nothing, as checked below.
    ASSERT_TRUE(qx::Platform::Configure(c));

    qx::Platform& p = qx::Platform::GetPlatform();
    EXPECT_EQ(&p, &qx::Platform::GetPlatform());
    EXPECT_FALSE(qx::Platform::Configure(c));  // too late
    // The type follows from the configured machine: iPad1,1 gives 7, as in the table of
    // identifiers above.
    EXPECT_EQ(p.GetDeviceType(), 7);
    EXPECT_TRUE(p.IsDeviceiPad());
    EXPECT_EQ(p.GetContentScale(), 2);
    EXPECT_EQ(p.GetDefaultContentScale(), 2);
    // The file system object is used on the next line, so a null one has to end the check here. It
    // must have been given the configured scale of 2 as well.
    ASSERT_NE(qx::VFS::GetVFS(), nullptr);
    EXPECT_EQ(qx::VFS::GetVFS()->GetContentScale(), 2);
    EXPECT_EQ(qx::StringToStdString(p.GetResourcePath()), res);
    EXPECT_EQ(qx::StringToStdString(p.GetApplicationVersion()), "1.2.3");
    EXPECT_EQ(qx::StringToStdString(p.GetBundleInfo("MultiplayerVersion")), "7");
    // A key found neither in Info.cfg nor in the settings gives an empty string, not an error.
    EXPECT_TRUE(p.GetBundleInfo("ServerEnvironment").empty());
    EXPECT_EQ(qx::StringToStdString(p.GetBundleInfo("CorvidServiceURL")), "https://machine.example/wal/");
    EXPECT_EQ(qx::StringToStdString(p.GetBundleInfo("DuelnetServiceURL")), "https://compare.example/");
    EXPECT_EQ(p.RequestDeviceToken(), 5);
    // The system version is left at its default, which has to be newer than 4.0 for a result of 1.
    EXPECT_EQ(p.CompareDeviceVersion(qx::StringFromCString("4.0")), 1);

    // Before anything is kept there the documents folder does not exist yet:
    // its space is that of the folder it will be made in.
    ASSERT_NE(access(docs.c_str(), F_OK), 0);
    EXPECT_GT(p.GetDeviceFreeSpace(), 0u);

    // The identifier is random, made once and kept privately in the documents folder.
    const qx::String id = p.GetDeviceID();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(p.GetDeviceID(), id);
    struct stat st {};
    // The documents folder was absent a moment ago, so asking for the identifier must have made
    // both the folder and this file.
    ASSERT_EQ(stat((docs + "/device_id").c_str(), &st), 0);
    // The mask removes the file type bits from st_mode and leaves the permissions, which must be
    // reading and writing for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // No host has installed a view stack: nothing is shown, nothing breaks.
    EXPECT_FALSE(p.GetView());
    EXPECT_FALSE(p.PopView());
    EXPECT_FALSE(p.PushView(boost::shared_ptr<qx::IView>()));

    const uint64_t t0 = p.GetTime();
    // Two readings may fall within the same tick, so equal times are allowed, but the clock must
    // not run backwards.
    EXPECT_GE(p.GetTime(), t0);
    EXPECT_GT(p.GetDeviceFreeSpace(), 0u);

    // Upper case works on characters, not single bytes: the two bytes C3 A9 become C3 89, and abc
    // becomes ABC.
    EXPECT_EQ(qx::StringToStdString(qx::Platform::StringToUpperCase(qx::StringFromCString("abc\xC3\xA9"))),
              "ABC\xC3\x89");
    std::string cleanup = std::string("rm -rf ") + dir;
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

TEST(PlatformConfigTest, TheSteeringKeysLeanByDegreesAndARate)
{
    // Text such as nan can parse as a number, so parsing alone is not enough: it needs a range
    // check that a NaN also fails. Text after the number, as in 30x, spoils the whole value. The
    // limits differ by key: 80.5 is too much for the degrees, while 200.5 is a good rate.
    const struct {
        const char* key;
        const char* value;
        bool accepted;
        double degreesKept;
        double rateKept;
    } cases[] = {
        {"key_lean_degrees", "30", true, 30.0, qx::KeyLean::kDefaultDegreesPerSecond},
        {"key_lean_degrees", "0", true, 0.0, qx::KeyLean::kDefaultDegreesPerSecond},
        {"key_lean_degrees", "80.5", false, qx::KeyLean::kDefaultFullDegrees, qx::KeyLean::kDefaultDegreesPerSecond},
        {"key_lean_degrees", "-1", false, qx::KeyLean::kDefaultFullDegrees, qx::KeyLean::kDefaultDegreesPerSecond},
        {"key_lean_degrees", "nan", false, qx::KeyLean::kDefaultFullDegrees, qx::KeyLean::kDefaultDegreesPerSecond},
        {"key_lean_degrees", "30x", false, qx::KeyLean::kDefaultFullDegrees, qx::KeyLean::kDefaultDegreesPerSecond},
        {"key_lean_rate", "0", true, qx::KeyLean::kDefaultFullDegrees, 0.0},
        {"key_lean_rate", "200.5", true, qx::KeyLean::kDefaultFullDegrees, 200.5},
        {"key_lean_rate", "1e9", false, qx::KeyLean::kDefaultFullDegrees, qx::KeyLean::kDefaultDegreesPerSecond},
        {"key_lean_rate", "", false, qx::KeyLean::kDefaultFullDegrees, qx::KeyLean::kDefaultDegreesPerSecond},
    };
    for (const auto& e : cases) {
        qx::PlatformConfig c = qx::PlatformConfig::Defaults();
        EXPECT_EQ(c.Set(e.key, e.value), e.accepted) << e.key << "=" << e.value;
        EXPECT_EQ(c.keyLean.fullDegrees, e.degreesKept) << e.key << "=" << e.value;
        EXPECT_EQ(c.keyLean.degreesPerSecond, e.rateKept) << e.key << "=" << e.value;
    }
    qx::PlatformConfig c = qx::PlatformConfig::Defaults();
    EXPECT_TRUE(c.ApplyArguments({"--key-lean-degrees=40", "--key_lean_rate=100"}).empty());
    EXPECT_EQ(c.keyLean.fullDegrees, 40.0);
    EXPECT_EQ(c.keyLean.degreesPerSecond, 100.0);

    // A pad's stick: a dead zone from 0 to 0.9, a curve from 0.25 to 5.
    const struct {
        const char* key;
        const char* value;
        bool accepted;
    } pads[] = {{"pad_dead_zone", "0.2", true},  {"pad_dead_zone", "0", true},   {"pad_dead_zone", "0.95", false},
                {"pad_dead_zone", "-0.1", false}, {"pad_curve", "2", true},       {"pad_curve", "0.1", false},
                {"pad_curve", "inf", false},      {"pad_curve", "two", false}};
    for (const auto& e : pads) {
        qx::PlatformConfig config = qx::PlatformConfig::Defaults();
        EXPECT_EQ(config.Set(e.key, e.value), e.accepted) << e.key << "=" << e.value;
        // Checked after refused values as well as accepted ones, so the configuration never holds
        // a stick setting outside its range. The value inf is the case that parses but lies beyond
        // any limit.
        EXPECT_TRUE(qx::PadStick::IsValid(config.padStick)) << e.key << "=" << e.value;
    }
    EXPECT_TRUE(c.ApplyArguments({"--pad-dead-zone=0.3", "--pad_curve=1"}).empty());
    EXPECT_EQ(c.padStick.deadZone, 0.3);
    EXPECT_EQ(c.padStick.curve, 1.0);
}

TEST(PlatformTest, SingletonFromConfiguration)
{
    qx::testsupport::RunInOwnProcess(CheckSingletonFromConfiguration);
}

TEST(PlatformTest, PreferredLanguageComesFromTheLocale)
{
    // Checked through a fresh reading of the environment each time.
    struct Case {
        const char* lang;
        const char* expected;
    };
    // The language is the part before the region and the encoding, so de_DE.UTF-8 gives de. The C
    // locale and an empty value name no language and fall back to en.
    const Case cases[] = {{"de_DE.UTF-8", "de"}, {"fr", "fr"}, {"C", "en"}, {"C.UTF-8", "en"}, {"", "en"}};
    for (const Case& c : cases) {
        setenv("LANG", c.lang, 1);
        // LC_ALL and LC_MESSAGES take precedence over LANG, so a value left from the user's
        // session could hide the one under test.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        EXPECT_EQ(qx::StringToStdString(qx::Platform::LanguageFromEnvironment()), c.expected) << c.lang;
    }
}

// The platform answers the sound manager's question from the same stand-in,
// so a host that sets the user's music playing silences the game's.
TEST(PlatformTest, TheMusicPlayerStateIsTheDevicePlayersStandIns)
{
    qx::MusicPlayerLinux& player = qx::MusicPlayerLinux::GetMusicPlayerLinux();
    // The player is shared by the whole process, so its state is saved here and put back at the
    // end for the tests that follow.
    const qx::IMusicPlayer::PlaybackState before = player.GetPlaybackState();
    const struct {
        qx::IMusicPlayer::PlaybackState state;
        int musicPlayerState;
    } cases[] = {
        {qx::IMusicPlayer::kPlaying, 0},     {qx::IMusicPlayer::kStopped, 1},
        {qx::IMusicPlayer::kSeekingForward, 0}, {qx::IMusicPlayer::kPaused, 1},
        {qx::IMusicPlayer::kInterrupted, 1}, {qx::IMusicPlayer::kSeekingBackward, 0},
    };
    // Seeking in either direction counts like playing and gives 0; stopped, paused and interrupted
    // give 1. The state is set on the player and read through the platform, so the test fails if
    // the two do not use the same object.
    for (const auto& c : cases) {
        player.SetPlaybackState(c.state);
        EXPECT_EQ(c.musicPlayerState, qx::Platform::GetPlatform().GetMusicPlayerState()) << "state " << c.state;
    }
    player.SetPlaybackState(before);
}

}  // namespace
