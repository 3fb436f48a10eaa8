/*
 * Holds the network settings for the whole process behind one mutex, so that threads may set and
 * read them at the same time.
 */
#include "qx/LocalNetworkSettings.h"

#include <mutex>

namespace qx {

namespace {

std::mutex g_Lock;
std::string g_Interface = LocalNetworkSettings::kDefaultInterface;
int g_DiscoveryPort = LocalNetworkSettings::kDefaultDiscoveryPort;
std::string g_Impairment;

}  // namespace

void LocalNetworkSettings::Set(const std::string& interfaceName, int discoveryPort)
{
    // Both values change under one lock, but the getters lock separately: two reads around a Set
    // may mix old and new.
    std::lock_guard<std::mutex> hold(g_Lock);
    g_Interface = interfaceName;
    g_DiscoveryPort = discoveryPort;
}

std::string LocalNetworkSettings::GetInterface()
{
    std::lock_guard<std::mutex> hold(g_Lock);
    // The copy is made before the lock is released.
    return g_Interface;
}

int LocalNetworkSettings::GetDiscoveryPort()
{
    std::lock_guard<std::mutex> hold(g_Lock);
    return g_DiscoveryPort;
}

void LocalNetworkSettings::SetImpairment(const std::string& impairment)
{
    std::lock_guard<std::mutex> hold(g_Lock);
    g_Impairment = impairment;
}

std::string LocalNetworkSettings::GetImpairment()
{
    std::lock_guard<std::mutex> hold(g_Lock);
    return g_Impairment;
}

}  // namespace qx
