#pragma once
// What the Linux build is told about the machine it plays: folders, device
// model and screen scale. Read from a config file of "key = value" lines
// and from the command line ("--key=value"), the latter winning.
//
// Keys: resources, documents, machine, device_type, content_scale,
// system_version, open_urls (0 or 1: whether web views hand http and https
// addresses to the desktop's browser; off unless set), debug_gesture (0 or 1:
// whether three quick taps at the top of the screen open the debug menu
// and its cheats; off unless set), legal_url (the base
// address of the legal pages: an http or https address, as
// qx::URLOpener::IsWebAddress has it; a "/" is added when it lacks one),
// reachability (auto, online or offline: whether the online features find a
// network, qx::NetworkReachability; auto asks the machine's interfaces),
// device_name (the name the machine shows to other players, in place of a
// handset's own name; "Player" unless set, one per process when two play
// on one machine), ca_file (the certificates the web requests trust, a PEM
// bundle; the system's bundle unless set),
// net_interface (the network interface a Wi-Fi session plays on, "lo"
// unless set: a LAN only when named), net_discovery_port (the UDP port
// hosts and browsers find each other on, 1 to 65535), and the online
// services' settings of the bundle information, which they replace on this machine:
// DuelnetServiceURL, CorvidServiceURL and CorvidAccountSiteURL (empty, or an
// http or https address) and CorvidRegistrationSource (letters, digits,
// "_", "-" and ".").
// key_lean_degrees and key_lean_rate (how far a held steering key of the
// window leans the device, 0 to 80 degrees, and how fast, 0 to 10000
// degrees a second, 0 at once: KeyLean), pad_dead_zone and pad_curve (a
// game pad's stick: the share of its travel that counts for nothing, 0 to
// 0.9, and the bend of the rest, 0.25 to 5: PadStick).
// Unknown keys and bad values are refused with a log line.

#include <string>
#include <utility>
#include <vector>

#include "platform/linux/qx/PadStick.h"
#include "qx/KeyLean.h"
#include "qx/LocalNetworkSettings.h"

namespace qx {

struct PlatformConfig {
    // The tablet build: a second-generation tablet at scale 1.
    static constexpr const char* kDefaultMachine = "iPad2,1";
    static constexpr const char* kDefaultSystemVersion = "4.3";
    // A reserved name: no legal site is reached unless one is set.
    static constexpr const char* kDefaultLegalURL = "https://legal.example.invalid/";
    static constexpr const char* kDefaultDeviceName = "Player";

    std::string resourcePath;  // the bundle's resource folder
    std::string documentPath;  // the writable documents folder
    std::string machine = kDefaultMachine;
    int deviceType = -1;  // -1: derived from the machine identifier
    int contentScale = 1;
    std::string systemVersion = kDefaultSystemVersion;
    bool openURLs = false;
    bool debugGesture = false;
    std::string legalURL = kDefaultLegalURL;
    int reachability = 0;  // a qx::NetworkReachability::Setting
    std::string deviceName = kDefaultDeviceName;  // UTF-8
    std::string caFile;  // empty: the system's bundle
    std::string netInterface = LocalNetworkSettings::kDefaultInterface;
    int netDiscoveryPort = LocalNetworkSettings::kDefaultDiscoveryPort;
    // The Wi-Fi socket's impairment text; empty for none. Its terms are
    // read by the Wi-Fi backend.
    std::string netImpair;
    // The window's steering keys.
    KeyLean::Settings keyLean;
    PadStick::Settings padStick;
    // Bundle information given here over the bundle's own: key and value,
    // in the order set (a later one of a key wins).
    std::vector<std::pair<std::string, std::string>> bundleInfo;

    // The defaults: folders inside the build tree.
    static PlatformConfig Defaults();
    // The settings the platform singleton was made from (those given to
    // Configure, or the defaults, before it is made). Any thread.
    static PlatformConfig InUse();

    // Applies one "key=value"; false (with a log line) for an unknown key or
    // a bad value, which leaves the setting as it was.
    bool Set(const std::string& key, const std::string& value);
    // Applies every line of a config file; "#" starts a comment. False when
    // the file cannot be read or any line is refused (good lines still apply).
    bool LoadFile(const std::string& path);
    // Applies every "--key=value" argument it knows and returns the others,
    // in order, for the program to handle.
    std::vector<std::string> ApplyArguments(const std::vector<std::string>& arguments);
};

}  // namespace qx
