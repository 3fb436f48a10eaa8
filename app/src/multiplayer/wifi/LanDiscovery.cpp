/*
 * Publishes a game to the local network, or lists the games others publish, with small UDP
 * messages. Both roles share the two ports, the message builder and the receive path;
 * InternalReceive hands a message to the host or the browser side by the role now running. Tick
 * drives what depends on time: the end of a host's probe, its repeated announcements and the
 * expiry of listed hosts. Found hosts, lost hosts and errors go to the owner, which also supplies
 * the session port that is announced, so its session socket has to be open before a start can
 * succeed.
 */
#include "multiplayer/wifi/LanDiscovery.h"

#include <vector>

#include "multiplayer/data/Device.h"
#include "multiplayer/wifi/Socket.h"
#include "multiplayer/wifi/WifiLog.h"
#include "qx/LocalNetworkSettings.h"
#include "qx/Platform.h"

namespace multiplayer {
namespace wifi {

LanDiscovery::Options LanDiscovery::DefaultOptions(const MainThreadPoster& poster)
{
    Options options;
    options.interfaceName = qx::LocalNetworkSettings::GetInterface();
    options.discoveryPort = qx::LocalNetworkSettings::GetDiscoveryPort();
    options.instanceName = qx::StringToStdString(data::Device::GetName());
    options.poster = poster;
    options.clock = [] { return qx::Platform::GetPlatform().GetTime(); };
    return options;
}

// Opens nothing yet. The owner is held by reference and must outlive this object. A game id of
// "abc" gives the service type "_abc-wifi._udp.".
LanDiscovery::LanDiscovery(DiscoveryOwner& owner, bool host, const qx::String& gameId, const Options& options)
    : m_Owner(owner), m_Host(host), m_ServiceType("_" + qx::StringToStdString(gameId) + "-wifi._udp."),
      m_Options(options)
{
}

LanDiscovery::~LanDiscovery()
{
    InternalClosePorts();
}

uint64_t LanDiscovery::InternalNow() const
{
    // Without a clock each time difference is 0, so a host would never finish its probe and no
    // listed host would expire.
    return m_Options.clock ? m_Options.clock() : 0;
}

bool LanDiscovery::InternalOpenPorts()
{
    // The range is tested before the narrowing to uint16_t below, where 65536 would wrap to 0.
    if (m_Options.discoveryPort < 1 || m_Options.discoveryPort > 65535) {
        QX_LOG(g_LogWarn) << "LanDiscovery: no discovery port (" << m_Options.discoveryPort << ")\n";
        return false;
    }
    if (!Socket::FindInterfaceAddress(m_Options.interfaceName, m_LocalAddress, &m_Broadcast)) {
        QX_LOG(g_LogWarn) << "LanDiscovery: the interface \"" << m_Options.interfaceName
                          << "\" is not up with an IPv4 address\n";
        return false;
    }
    // With the port filled in, m_Broadcast is the complete target for queries, announcements and
    // goodbyes.
    m_Broadcast.port = static_cast<uint16_t>(m_Options.discoveryPort);
    const UdpPort::Handler handler = [this](const uint8_t* data, size_t size, const SocketAddress& from) {
        InternalReceive(data, size, from);
    };
    // Both ports stay on the chosen interface: the listener hears only the
    // broadcasts of its network, the direct port only what is sent to the
    // interface's own address.
    UdpPort::Options listen;
    listen.address = m_Broadcast.address;
    listen.port = static_cast<uint16_t>(m_Options.discoveryPort);
    // Lets several ends on one machine bind the same discovery port.
    listen.reuseAddress = true;
    UdpPort::Options direct;
    direct.address = m_LocalAddress.address;
    // The system refuses sends to a broadcast address from a socket without this option, and
    // InternalSend uses this port for them.
    direct.broadcast = true;
    // If either port fails both are closed, so callers find the pair open or get false.
    if (!m_Listen.Open(listen, m_Options.poster, handler) || !m_Direct.Open(direct, m_Options.poster, handler)) {
        InternalClosePorts();
        return false;
    }
    return true;
}

void LanDiscovery::InternalClosePorts()
{
    m_Listen.Close();
    m_Direct.Close();
}

void LanDiscovery::StartHost()
{
    if (!m_Host || m_Publishing)
        return;
    // The tests run in this order: the session socket must be open before its port can be read,
    // and the discovery ports come last, so an earlier failure leaves none of them open.
    if (!m_Owner.OpenSessionSocket() || m_Owner.GetSessionPort() <= 0 || !InternalOpenPorts()) {
        QX_LOG(g_LogWarn) << "LanDiscovery: cannot publish " << m_ServiceType << "\n";
        ReportError(event::ErrorEvent(0, 1));
        return;
    }
    m_Publishing = true;
    m_NameAttempt = 1;
    if (m_Options.instanceName.empty() || !IsCleanUtf8(m_Options.instanceName))
        m_Options.instanceName = "Player";
    // Chosen before the query goes out, because InternalHostReceive compares incoming names with
    // it during the probe.
    m_PublishedName = InstanceNameForAttempt(m_Options.instanceName, 1);
    m_PublishedAt = InternalNow();
    m_Announced = false;
    // Asks who is there; a host of this name answers within the probe, and
    // this one renames before it first announces (from Tick).
    InternalSend(InternalMessage(DiscoveryMessage::kQuery), m_Broadcast);
}

void LanDiscovery::StartBrowser()
{
    if (m_Host)
        return;
    // A failure here returns before StopBrowser, so a browse already running goes on.
    if (!m_Owner.OpenSessionSocket()) {
        QX_LOG(g_LogWarn) << "LanDiscovery: cannot browse without the session socket\n";
        ReportError(event::ErrorEvent(1, 1));
        return;
    }
    StopBrowser();
    RestartBrowser();
}

void LanDiscovery::StopHost()
{
    if (!m_Publishing)
        return;
    // Sent while the port is still open and the published name still set. A host that has not
    // announced has no listing to withdraw.
    if (m_Announced)
        InternalSend(InternalMessage(DiscoveryMessage::kGoodbye), m_Broadcast);
    m_Publishing = false;
    m_Announced = false;
    InternalClosePorts();
}

void LanDiscovery::StopBrowser()
{
    if (!m_Browsing)
        return;
    m_Browsing = false;
    InternalClosePorts();
    // The names are copied and the list emptied before the owner hears of the losses, so a call
    // back into this object from OnHostLost meets a stopped browser and no live iterator.
    std::vector<std::string> names;
    for (const auto& entry : m_Listed)
        names.push_back(entry.first);
    m_Listed.clear();
    for (const std::string& name : names)
        OnHostLost(qx::StringFromStdString(name));
}

void LanDiscovery::RestartBrowser()
{
    if (m_Host)
        return;
    StopBrowser();
    if (!InternalOpenPorts()) {
        QX_LOG(g_LogWarn) << "LanDiscovery: cannot browse for " << m_ServiceType << "\n";
        ReportError(event::ErrorEvent(1, 1));
        return;
    }
    m_Browsing = true;
    InternalSend(InternalMessage(DiscoveryMessage::kQuery), m_Broadcast);
}

void LanDiscovery::Tick()
{
    const uint64_t now = InternalNow();
    // Published at 1000, the host first announces in the first Tick at 1250 or later, under
    // whatever name the probe has left it.
    if (m_Publishing && !m_Announced && now - m_PublishedAt >= kProbeInterval) {
        m_Announced = true;
        InternalAnnounce(m_Broadcast);
    } else if (m_Announced && now - m_LastAnnounce >= kAnnounceInterval) {
        InternalAnnounce(m_Broadcast);
    }
    if (!m_Browsing)
        return;
    // Collected first, since InternalForget erases from the map being walked.
    std::vector<std::string> stale;
    for (const auto& entry : m_Listed) {
        // A ttl of 1000 gives 3500 ms: three missed announcements and half an interval of leeway.
        // An entry 3500 ms old stays, one of 3501 goes. The unsigned difference relies on a clock
        // that does not run backwards.
        const uint64_t limit = 3ull * entry.second.ttl + entry.second.ttl / 2;
        if (now - entry.second.lastSeen > limit)
            stale.push_back(entry.first);
    }
    for (const std::string& name : stale)
        InternalForget(name);
}

void LanDiscovery::OnHostFound(const SocketAddress& address, const qx::String& name)
{
    m_Owner.AddHostUnconfirmed(address, name);
}

void LanDiscovery::OnHostLost(const qx::String& name)
{
    m_Owner.RemoveHostUnconfirmed(name);
}

bool LanDiscovery::IsAddressFound(const SocketAddress& address) const
{
    return m_Owner.IsAddressFound(address);
}

void LanDiscovery::ReportError(const event::ErrorEvent& error)
{
    m_Owner.OnDiscoveryError(error);
}

DiscoveryMessage LanDiscovery::InternalMessage(uint8_t kind) const
{
    DiscoveryMessage message;
    message.kind = static_cast<DiscoveryMessage::Kind>(kind);
    message.serviceType = m_ServiceType;
    message.domain = kDomain;
    // A query carries only the service type and domain; the name, port, ttl and age describe a
    // published host.
    if (kind != DiscoveryMessage::kQuery) {
        message.instance = m_PublishedName;
        message.port = static_cast<uint16_t>(m_Owner.GetSessionPort());
        message.ttl = kind == DiscoveryMessage::kAnnounce ? kAnnounceInterval : 0;
        const uint64_t age = InternalNow() - m_PublishedAt;
        // The age stops at the 32-bit maximum instead of wrapping, which would make a long-running
        // host look young and lose its name.
        message.age = age > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(age);
    }
    return message;
}

void LanDiscovery::InternalAnnounce(const SocketAddress& to)
{
    InternalSend(InternalMessage(DiscoveryMessage::kAnnounce), to);
    // An answer to a single querier leaves the timer alone, so queries cannot delay the regular
    // broadcast.
    if (to == m_Broadcast)
        m_LastAnnounce = InternalNow();
}

void LanDiscovery::InternalSend(const DiscoveryMessage& message, const SocketAddress& to)
{
    const std::vector<uint8_t> bytes = message.Write();
    if (bytes.empty())
        return;
    const int error = m_Direct.SendTo(to, bytes.data(), bytes.size());
    // A failed send is logged and not repeated; for announcements the next interval brings
    // another.
    if (error != 0)
        QX_LOG(g_LogWarn) << "LanDiscovery: sending to " << ToText(to) << " failed (error " << error << ")\n";
}

bool LanDiscovery::InternalIsSelf(const DiscoveryMessage& message, const SocketAddress& from) const
{
    // A host's own broadcasts come back through the listening port. Without this test it would
    // take its own announcement for a rival of the same name.
    return m_Publishing && message.port == m_Owner.GetSessionPort() &&
           (Equal(from, m_LocalAddress) || from.IsLoopback());
}

void LanDiscovery::InternalReceive(const uint8_t* data, size_t size, const SocketAddress& from)
{
    DiscoveryMessage message;
    if (!DiscoveryMessage::Parse(data, size, message))
        return;
    // Other games may share the discovery port. Their messages end here.
    if (message.serviceType != m_ServiceType || message.domain != kDomain)
        return;
    if (m_Publishing)
        InternalHostReceive(message, from);
    else if (m_Browsing)
        InternalBrowserReceive(message, from);
}

void LanDiscovery::InternalHostReceive(const DiscoveryMessage& message, const SocketAddress& from)
{
    if (message.kind == DiscoveryMessage::kQuery) {
        // No answer goes out while the name is still unsettled, nor to this host's own query.
        if (!m_Announced || (from.port == m_Direct.GetPort() && Equal(from, m_LocalAddress)))
            return;
        const uint64_t now = InternalNow();
        // Expired queriers are removed first to make room. One answered at 5000 is ignored at 5060
        // and answered again at 5100.
        for (auto it = m_Answered.begin(); it != m_Answered.end();)
            it = now - it->second >= kQueryAnswerInterval ? m_Answered.erase(it) : std::next(it);
        if (m_Answered.count(from) || m_Answered.size() >= kMaxQueriersKept)
            return;
        m_Answered[from] = now;
        InternalAnnounce(from);
        return;
    }
    if (message.kind != DiscoveryMessage::kAnnounce || message.instance != m_PublishedName ||
        InternalIsSelf(message, from))
        return;
    // Two hosts of one name: the younger one renames (on a tie, the one of
    // the higher session address), says goodbye to the old name and
    // announces the new one.
    const uint32_t ownAge = InternalMessage(DiscoveryMessage::kAnnounce).age;
    // Both sides are built from an address and a session port, so the two hosts compare the same
    // pair and reach opposite results on a tie.
    const SocketAddress own(m_LocalAddress.address, static_cast<uint16_t>(m_Owner.GetSessionPort()));
    const SocketAddress other(from.address, message.port);
    // While probing this host is the younger by rule.
    const bool younger =
        !m_Announced || ownAge < message.age || (ownAge == message.age && other < own);
    // The older host keeps the name and repeats its announcement, so that the other one hears it
    // and renames. With ages 9000 and 400, the host of 400 gives way.
    if (!younger) {
        InternalAnnounce(m_Broadcast);
        return;
    }
    // Must precede the change of m_PublishedName, which the goodbye reads.
    if (m_Announced)
        InternalSend(InternalMessage(DiscoveryMessage::kGoodbye), m_Broadcast);
    ++m_NameAttempt;
    // Built from the original name, so a second clash gives " (3)" and not " (2) (3)".
    m_PublishedName = InstanceNameForAttempt(m_Options.instanceName, m_NameAttempt);
    QX_LOG(g_LogInfo) << "LanDiscovery: the name is taken; publishing as \"" << m_PublishedName << "\"\n";
    // A host still probing leaves the first announcement to Tick.
    if (m_Announced)
        InternalAnnounce(m_Broadcast);
}

void LanDiscovery::InternalBrowserReceive(const DiscoveryMessage& message, const SocketAddress& from)
{
    if (message.kind == DiscoveryMessage::kQuery)
        return;
    // The announced port is the session socket's; the datagram's source port belongs to discovery
    // and is not used.
    const SocketAddress address(from.address, message.port);
    auto listed = m_Listed.find(message.instance);
    if (message.kind == DiscoveryMessage::kGoodbye) {
        // The address must match too: when two hosts share a name, the goodbye of the one renaming
        // must not remove the other.
        if (listed != m_Listed.end() && listed->second.address == address)
            InternalForget(message.instance);
        return;
    }
    const uint64_t now = InternalNow();
    if (listed != m_Listed.end()) {
        if (listed->second.address == address) {
            listed->second.lastSeen = now;
            listed->second.ttl = message.ttl;
            return;
        }
        // A newer host of that name replaces the one listed.
        InternalForget(message.instance);
    }
    // Hosts already listed returned above, so a full list still refreshes them.
    if (m_Listed.size() >= kMaxListed) {
        if (!m_WarnedFull)
            QX_LOG(g_LogWarn) << "LanDiscovery: " << kMaxListed << " hosts listed; ignoring further ones\n";
        m_WarnedFull = true;
        return;
    }
    Listed entry;
    entry.address = address;
    entry.lastSeen = now;
    entry.ttl = message.ttl;
    m_Listed[message.instance] = entry;
    // The entry is stored before this test, so later announcements from the same host only refresh
    // it and the error is not repeated each second.
    if (address.address == 0) {
        ReportError(event::ErrorEvent(2, 0));
        return;
    }
    // An address the owner already knows stays listed without a report, yet its loss is reported
    // later; the owner can thus be told to remove a name it was not given here.
    if (!IsAddressFound(address))
        OnHostFound(address, qx::StringFromStdString(message.instance));
}

void LanDiscovery::InternalForget(const std::string& name)
{
    // The name is read again after the erase, so it must not be a reference to the map's own key.
    // An unlisted name reports nothing.
    if (m_Listed.erase(name))
        OnHostLost(qx::StringFromStdString(name));
}

}  // namespace wifi
}  // namespace multiplayer
