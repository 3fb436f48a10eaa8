#include "qx/LocalNetworkSettings.h"

#include <mutex>

namespace qx {

namespace {

std::mutex g_Lock;
std::string g_Interface = LocalNetworkSettings::kDefaultInterface;
int g_DiscoveryPort = LocalNetworkSettings::kDefaultDiscoveryPort;

}  // namespace

void LocalNetworkSettings::Set(const std::string& interfaceName, int discoveryPort)
{
    std::lock_guard<std::mutex> hold(g_Lock);
    g_Interface = interfaceName;
    g_DiscoveryPort = discoveryPort;
}

std::string LocalNetworkSettings::GetInterface()
{
    std::lock_guard<std::mutex> hold(g_Lock);
    return g_Interface;
}

int LocalNetworkSettings::GetDiscoveryPort()
{
    std::lock_guard<std::mutex> hold(g_Lock);
    return g_DiscoveryPort;
}

}  // namespace qx
