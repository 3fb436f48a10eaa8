/*
 * Lists the machine's network interfaces, judges which of them could carry traffic, and separately
 * keeps one process-wide setting that is auto, online or offline. The two halves do not meet here:
 * GetLinks and HasUsableLink never look at the setting, so forcing "offline" does not change what
 * they report. The setting may be written and read from different threads, since it sits in an
 * atomic.
 */
#include "qx/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

std::atomic<int> g_Setting{NetworkReachability::kAuto};

// Indexed by the Setting value, so the order must follow the enum from kAuto to kOffline.
const char* const kSettingNames[] = {"auto", "online", "offline"};

}  // namespace

bool NetworkReachability::ParseSetting(const std::string& text, Setting& out)
{
    // The match is exact, including case, and out is left as it was when nothing matches.
    for (int k = kAuto; k <= kOffline; ++k) {
        if (text == kSettingNames[k]) {
            out = static_cast<Setting>(k);
            return true;
        }
    }
    return false;
}

const char* NetworkReachability::SettingName(Setting setting)
{
    return setting >= kAuto && setting <= kOffline ? kSettingNames[setting] : "unknown";
}

void NetworkReachability::SetSetting(Setting setting)
{
    if (setting < kAuto || setting > kOffline) {
        QX_LOG(qx::log::warn) << "NetworkReachability: refusing setting " << static_cast<int>(setting) << "\n";
        return;
    }
    // Relaxed order is enough because the value stands alone and publishes no other data.
    g_Setting.store(setting, std::memory_order_relaxed);
}

NetworkReachability::Setting NetworkReachability::GetSetting()
{
    return static_cast<Setting>(g_Setting.load(std::memory_order_relaxed));
}

NetworkReachability::LinkList NetworkReachability::GetLinks()
{
    LinkList links;
    struct ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) {
        // Copied at once, since the log calls may change errno before the text is made.
        const int error = errno;
        QX_LOG(qx::log::warn) << "NetworkReachability: cannot list the interfaces (" << std::strerror(error) << ")\n";
        return links;
    }
    // The list has one entry per address, so an interface with several addresses appears several
    // times.
    for (const struct ifaddrs* entry = first; entry; entry = entry->ifa_next) {
        Link link;
        if (entry->ifa_name)
            link.name = entry->ifa_name;
        link.up = (entry->ifa_flags & IFF_UP) != 0;
        link.running = (entry->ifa_flags & IFF_RUNNING) != 0;
        link.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        // ifa_addr may be null for an interface without an address, so it is tested before its
        // family is read.
        link.hasAddress =
            entry->ifa_addr && (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        links.push_back(link);
    }
    freeifaddrs(first);
    return links;
}

bool NetworkReachability::IsUsableLink(const Link& link)
{
    return link.up && link.running && !link.loopback && link.hasAddress;
}

bool NetworkReachability::HasUsableLink(const LinkList& links)
{
    for (const Link& link : links) {
        if (IsUsableLink(link))
            return true;
    }
    return false;
}

}  // namespace qx
