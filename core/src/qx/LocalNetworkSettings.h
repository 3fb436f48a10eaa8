#pragma once
// The machine settings of local network play: the interface a Wi-Fi
// session plays on (net_interface, "lo" unless set, so that nothing leaves
// the machine until a LAN is named) and the UDP port on which hosts and
// browsers of the local service discovery find each other
// (net_discovery_port). The platform sets them once from its
// configuration; tests may set them again.
//
// Any thread: the values sit behind a lock of the platform's.

#include <string>

namespace qx {

class LocalNetworkSettings {
public:
    static constexpr const char* kDefaultInterface = "lo";
    static constexpr int kDefaultDiscoveryPort = 47624;

    static void Set(const std::string& interfaceName, int discoveryPort);
    static std::string GetInterface();
    static int GetDiscoveryPort();
    // The machine setting net_impair: how a Wi-Fi session's socket is made
    // worse (the multiplayer impairment text, "loss:20,latency:100,seed:7");
    // empty for the socket as it is.
    static void SetImpairment(const std::string& impairment);
    static std::string GetImpairment();
};

}  // namespace qx
