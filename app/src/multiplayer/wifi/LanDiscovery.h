#pragma once
// Local service discovery of our own over UDP: a host publishes its game
// under the service type "_" + game id + "-wifi._udp." in the domain
// "local" with the port of its session socket; a browser lists the hosts
// of that type, resolves each to the sender's IPv4 address and the
// announced port, and hands it to the Wi-Fi backend. The messages
// (DiscoveryMessage.h) go to the broadcast address of the machine setting
// net_interface (127.255.255.255 on "lo") on the discovery port
// (net_discovery_port); each end also sends from a port of its own, on
// which a host's answer to a query arrives.
//
// Host: on publishing it asks who is there and listens for kProbeInterval
// (a host of its name answers, and it takes the name with " (2)", then
// " (3)" and so on, before any browser has seen it under the taken name);
// then it announces, again every kAnnounceInterval from Tick and to every
// query (to the querier alone, at most once in kQueryAnswerInterval, so a
// forged querier cannot turn it into a stream), and says goodbye when it
// stops. Its
// instance name is the device name (at most 63 bytes of UTF-8); two hosts
// that still meet under one name (both probing at once) settle it by the
// announcements' ages: the younger renames, with a goodbye for the old
// name.
// Browser: queries on starting; lists a host on its first announcement
// (at most kMaxListed at once), refreshes it on each later one and forgets
// it after a goodbye or when three announcements in a row are missed;
// RestartBrowser reports every listed host lost and queries again.
//
// Callback order: the start calls (StartHost, StartBrowser,
// RestartBrowser) report a failure to start inside the call; found and
// lost hosts are reported on the main thread as messages arrive and from
// Tick. A host is handed over (OnHostFound) only when its address is not
// already known to the owner. Malformed messages are dropped with a log
// line.
//
// Errors, as ErrorEvent code and type: 0/1 the host's ports could not be
// opened; 1/1 the browser's; 2/0 a listed host announced no usable
// address (never with our writer; a foreign one). Code 3 (a resolution
// overtaken by a newer listing) cannot arise: a listing and its resolution
// are one step here.
//
// Main thread only; the ports' receive threads post to it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include <boost/function.hpp>

#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/wifi/DiscoveryMessage.h"
#include "multiplayer/wifi/SocketAddress.h"
#include "multiplayer/wifi/UdpPort.h"
#include "qx/QXString.h"

namespace multiplayer {
namespace wifi {

// What discovery needs of the Wi-Fi backend.
class DiscoveryOwner {
public:
    virtual ~DiscoveryOwner() = default;
    // Opens the session socket (true when it is open) and gives its port.
    virtual bool OpenSessionSocket() = 0;
    virtual int GetSessionPort() const = 0;
    virtual void AddHostUnconfirmed(const SocketAddress& address, const qx::String& name) = 0;
    virtual void RemoveHostUnconfirmed(const qx::String& name) = 0;
    virtual bool IsAddressFound(const SocketAddress& address) const = 0;
    virtual void OnDiscoveryError(const event::ErrorEvent& error) = 0;
};

class LanDiscovery {
public:
    static constexpr uint32_t kAnnounceInterval = 1000;
    static constexpr uint32_t kProbeInterval = 250;
    // A querier is answered at most once in this time; at most
    // kMaxQueriersKept of them are remembered (further ones wait).
    static constexpr uint32_t kQueryAnswerInterval = 100;
    static constexpr size_t kMaxQueriersKept = 64;
    static constexpr size_t kMaxListed = 32;
    static constexpr const char* kDomain = "local";

    struct Options {
        std::string interfaceName;  // net_interface
        int discoveryPort = 0;      // net_discovery_port
        std::string instanceName;   // UTF-8; the device name
        MainThreadPoster poster;
        boost::function<uint64_t()> clock;  // milliseconds
    };
    // The machine settings, the device name and the platform's clock.
    static Options DefaultOptions(const MainThreadPoster& poster);

    LanDiscovery(DiscoveryOwner& owner, bool host, const qx::String& gameId, const Options& options);
    // Closes the ports without reporting (the backend stops first).
    virtual ~LanDiscovery();
    LanDiscovery(const LanDiscovery&) = delete;
    LanDiscovery& operator=(const LanDiscovery&) = delete;

    // Host only: opens the session socket and publishes its port.
    void StartHost();
    // Browser only: opens the session socket and browses.
    void StartBrowser();
    void StopHost();
    // Reports every listed host lost; nothing when not browsing.
    void StopBrowser();
    void RestartBrowser();
    // Announcements and forgetting, from the backend's tick.
    void Tick();

    // One datagram as the ports' handler hands it over, on the main thread:
    // the receive path itself, for a fuzz target that does not wait on the
    // network.
    void ReceiveDatagram(const uint8_t* data, size_t size, const SocketAddress& from)
    {
        InternalReceive(data, size, from);
    }

    // Towards the owner.
    void OnHostFound(const SocketAddress& address, const qx::String& name);
    void OnHostLost(const qx::String& name);
    bool IsAddressFound(const SocketAddress& address) const;
    void ReportError(const event::ErrorEvent& error);

    const std::string& GetServiceType() const { return m_ServiceType; }
    bool IsHost() const { return m_Host; }
    bool IsPublishing() const { return m_Publishing; }
    // Publishing, its name settled and announced.
    bool IsAnnounced() const { return m_Publishing && m_Announced; }
    bool IsBrowsing() const { return m_Browsing; }
    // The name published now (UTF-8).
    const std::string& GetPublishedName() const { return m_PublishedName; }
    size_t GetListedCount() const { return m_Listed.size(); }
    // The port answers to a query come to, 0 while closed.
    uint16_t GetOwnPort() const { return m_Direct.GetPort(); }
    // What the two ports are bound to (the interface's broadcast address
    // and its own address), as the system reads them back.
    const SocketAddress& GetListenAddress() const { return m_Listen.GetBoundAddress(); }
    const SocketAddress& GetDirectAddress() const { return m_Direct.GetBoundAddress(); }

private:
    struct Listed {
        SocketAddress address;
        uint64_t lastSeen = 0;
        uint32_t ttl = kAnnounceInterval;
    };

    bool InternalOpenPorts();
    void InternalClosePorts();
    void InternalReceive(const uint8_t* data, size_t size, const SocketAddress& from);
    void InternalHostReceive(const DiscoveryMessage& message, const SocketAddress& from);
    void InternalBrowserReceive(const DiscoveryMessage& message, const SocketAddress& from);
    void InternalSend(const DiscoveryMessage& message, const SocketAddress& to);
    DiscoveryMessage InternalMessage(uint8_t kind) const;
    void InternalAnnounce(const SocketAddress& to);
    void InternalForget(const std::string& name);
    bool InternalIsSelf(const DiscoveryMessage& message, const SocketAddress& from) const;
    uint64_t InternalNow() const;

    DiscoveryOwner& m_Owner;
    const bool m_Host;
    std::string m_ServiceType;
    Options m_Options;
    SocketAddress m_LocalAddress;
    SocketAddress m_Broadcast;
    UdpPort m_Listen;  // the discovery port, shared by every end on the machine
    UdpPort m_Direct;  // this end's own port: sends, and the answers to its queries
    bool m_Publishing = false;
    bool m_Announced = false;
    bool m_Browsing = false;
    std::string m_PublishedName;
    int m_NameAttempt = 1;
    uint64_t m_PublishedAt = 0;
    uint64_t m_LastAnnounce = 0;
    bool m_WarnedFull = false;
    std::map<std::string, Listed> m_Listed;
    std::map<SocketAddress, uint64_t> m_Answered;
};

}  // namespace wifi
}  // namespace multiplayer
