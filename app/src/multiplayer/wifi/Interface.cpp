/*
 * Turns calls on the backend into datagrams and received datagrams into listener events. Host and
 * Browse build a new socket and then discovery on top of it, and ticks drive discovery, held
 * datagrams and pending rejects. Incoming bytes pass InternalReceive, OnPacketReceived,
 * InternalAdmits and Verify before a handler chosen by type acts on them; outgoing packets end in
 * DoSendData, which turns a key back into an address. Both directions share the key and address
 * maps, whose temporary halves hold announced hosts still to send their details. Discovery is
 * stopped before the socket it uses is closed.
 */
#include "multiplayer/wifi/Interface.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "multiplayer/ImpairedEndpoint.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/wifi/InternalData.h"
#include "multiplayer/wifi/WifiLog.h"
#include "qx/LocalNetworkSettings.h"

namespace multiplayer {
namespace wifi {

namespace {

// The event as an E, or null when it is another kind. The id is compared first, so the
// dynamic_cast runs just for events that claim to be an E. The result points into `event` and
// lives no longer than it.
template <class E>
const E* As(const qx::Event& event)
{
    if (event.GetEventId() != E::kEventId)
        return nullptr;
    return dynamic_cast<const E*>(&event);
}

int32_t ReadI32(const uint8_t* in)
{
    // Little-endian whatever the machine's byte order: 01 02 00 00 gives 1 + 2 * 256 = 513, and FF
    // FF FF FF gives -1. Each byte is widened to uint32_t before its shift, since a byte of 0x80
    // or more shifted by 24 as an int would reach the sign bit.
    return static_cast<int32_t>(uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) |
                                (uint32_t(in[3]) << 24));
}

}  // namespace

Interface::Options Interface::DefaultOptions(const MainThreadPoster& poster)
{
    Options options;
    options.poster = poster;
    options.interfaceName = qx::LocalNetworkSettings::GetInterface();
    options.discovery = LanDiscovery::DefaultOptions(poster);
    // The machine setting net_impair puts the impairment shim on every
    // socket the backend opens; a text it cannot read leaves the socket as
    // it is.
    const std::string impairment = qx::LocalNetworkSettings::GetImpairment();
    ImpairmentSettings settings;
    if (!impairment.empty() && ImpairmentSettings::Parse(impairment, settings)) {
        // The settings are captured by value because the wrapper outlives this function:
        // InternalNewSocket calls it again for each new socket.
        options.wrap = [settings](DatagramEndpoint& socket) {
            return std::unique_ptr<DatagramEndpoint>(new ImpairedEndpoint(socket, settings, ImpairmentSettings()));
        };
    } else if (!impairment.empty()) {
        QX_LOG(g_LogWarn) << "Interface: net_impair \"" << impairment.c_str()
                          << "\" cannot be read; the socket is used as it is\n";
    }
    return options;
}

Interface::Interface(const Settings& settings, qx::IEventListener& listener, const boost::shared_ptr<Peer>& localPeer,
                     const Options& options)
    : BackendInterface(settings, listener, localPeer), m_Options(options), m_Alive(boost::make_shared<int>(0))
{
    // Discovery runs on the backend's own queue and network interface; whatever the caller put in
    // these two fields of the discovery options is overwritten.
    m_Options.discovery.poster = m_Options.poster;
    m_Options.discovery.interfaceName = m_Options.interfaceName;
}

Interface::~Interface()
{
    // Dropped before the teardown, so that an error Shutdown causes, or one still waiting in the
    // main-thread queue, finds its weak pointer expired and does not touch the destroyed object.
    m_Alive.reset();
    Shutdown();
}

bool Interface::OnEvent(const qx::Event& event)
{
    // Decided before the base handles the event, since that may change the state. A tick that
    // arrives while idle does no work here; one that leaves the backend idle through Quit or
    // Shutdown still reaches InternalTick, which then finds no discovery, wrapper or rejects.
    const bool tick = As<event::CommandTickEvent>(event) && GetState() != kIdle;
    const bool taken = BackendInterface::OnEvent(event);
    if (tick)
        InternalTick();
    return taken;
}

// ---- the socket and discovery ----

void Interface::InternalNewSocket()
{
    // The old socket and its wrapper go first. The new socket is only constructed here;
    // OpenSessionSocket opens it when discovery asks.
    InternalCloseSocket();
    m_Socket.reset(new Socket(m_Options.interfaceName));
    m_Socket->SetReceiveHandler(
        [this](const uint8_t* data, size_t size, const std::string& from) { InternalReceive(data, size, from); });
    // The bare socket is the carrier unless a wrapper takes its place below, so a wrapper function
    // that returns null leaves a working backend.
    m_Carrier = m_Socket.get();
    if (m_Options.wrap) {
        m_Wrapped = m_Options.wrap(*m_Socket);
        if (m_Wrapped) {
            m_Carrier = m_Wrapped.get();
            // With a wrapper in place, received datagrams come to the backend from it, so what it
            // holds back or drops does not arrive by way of the carrier.
            m_Carrier->SetReceiveHandler([this](const uint8_t* data, size_t size, const std::string& from) {
                InternalReceive(data, size, from);
            });
        }
    }
}

void Interface::InternalCloseSocket()
{
    // Cleared first, so that DoSendData returns early from here on. The wrapper is destroyed
    // before the socket because it was built on a reference to it.
    m_Carrier = nullptr;
    m_Wrapped.reset();
    if (m_Socket)
        m_Socket->Close();
    m_Socket.reset();
}

void Interface::InternalStopDiscovery()
{
    if (!m_Discovery)
        return;
    m_Discovery->StopHost();
    m_Discovery->StopBrowser();
    m_Discovery.reset();
}

bool Interface::OpenSessionSocket()
{
    // False without a socket, which is why Host and Browse create one before they start discovery.
    return m_Socket && m_Socket->Open(m_Options.poster);
}

int Interface::GetSessionPort() const
{
    return m_Socket ? m_Socket->GetPort() : 0;
}

void Interface::Host()
{
    // Order matters: the old discovery stops while its socket still exists, the new socket is made
    // before the discovery that will open it, and the state changes last. Until it is kHosting,
    // InternalAdmits turns away details and join requests.
    m_ConfirmedHosts.clear();
    InternalStopDiscovery();
    InternalNewSocket();
    GetLocalPeer()->SetFlags(Peer::kHost, true);
    m_Discovery.reset(new LanDiscovery(*this, true, GetSettings().m_GameID, m_Options.discovery));
    m_Discovery->StartHost();
    StateTransition(kHosting);
}

void Interface::Browse()
{
    // The same order as in Host. Hosts confirmed by an earlier browse are forgotten, so they must
    // be asked again before their details are taken.
    m_ConfirmedHosts.clear();
    InternalStopDiscovery();
    InternalNewSocket();
    GetLocalPeer()->SetFlags(Peer::kHost, false);
    m_Discovery.reset(new LanDiscovery(*this, false, GetSettings().m_GameID, m_Options.discovery));
    m_Discovery->StartBrowser();
    StateTransition(kBrowsing);
}

void Interface::RenewBrowse()
{
    // Unlike Browse, this keeps the socket, the mappings and the confirmed hosts and restarts just
    // the search. Without discovery it does nothing.
    if (m_Discovery)
        m_Discovery->RestartBrowser();
}

void Interface::Stop()
{
    // The socket stays open: a browser whose join was accepted calls Stop and then goes on talking
    // to its host through the same socket. The transition is checked first because Stop also runs
    // from states that do not lead to kStopped.
    InternalStopDiscovery();
    if (CanStateTransition(kStopped))
        StateTransition(kStopped);
}

void Interface::Quit()
{
    Stop();
    if (m_Socket) {
        // Sent before the socket closes, as DoSendData needs the carrier. It is not marked
        // reliable: with the socket gone right after, no acknowledgement could be received and no
        // resend could leave.
        data::Packet quit(data::Header::kHeaderOnly, kTypeQuit, 0, 0, nullptr, 0);
        SendData(quit);
        InternalCloseSocket();
    }
    m_Rejects.clear();
    m_ConnectKey.clear();
    m_ConfirmedHosts.clear();
    StateTransition(kIdle);
}

// Ends in the same idle state as Quit but sends no quit datagram, so the peers are not told.
void Interface::Shutdown()
{
    InternalStopDiscovery();
    InternalCloseSocket();
    m_Rejects.clear();
    m_ConnectKey.clear();
    m_ConfirmedHosts.clear();
    StateTransition(kIdle);
}

void Interface::UpdateSessionInfo(const boost::shared_ptr<data::SessionInfo>& info)
{
    GetLocalPeer()->SetSessionInfo(info);
}

// ---- the join handshake ----

void Interface::InternalSendHeaderOnly(int32_t type, uint8_t flags, const qx::String& key)
{
    boost::shared_ptr<data::Packet> packet = boost::make_shared<data::Packet>(flags, type, 0, 0, nullptr, 0);
    SendData(packet, &key);
}

void Interface::Connect(const qx::String& key)
{
    // One join is outstanding at a time. A second Connect replaces the key, and an accept or
    // reject from the first host is then out of turn in InternalAdmits.
    m_ConnectKey = key;
    const data::NetworkStringStruct& name = GetLocalPeer()->GetDisplayName().GetStruct();
    // The payload is the raw name struct. Its size must equal data::NetworkString::kWireSize, or
    // the host's InternalAdmits drops the request.
    boost::shared_ptr<data::Packet> packet = boost::make_shared<data::Packet>(
        data::Header::kReliable, kTypeConnectionRequest, 0, 0, reinterpret_cast<const uint8_t*>(&name), sizeof(name));
    SendData(packet, &key);
}

void Interface::CancelConnect(const qx::String& key)
{
    // The cancel goes out even when `key` is not the outstanding one, but just a match clears it.
    // An accept that crosses the cancel on the way then finds no outstanding Connect and is not
    // acted on.
    if (key == m_ConnectKey)
        m_ConnectKey.clear();
    InternalSendHeaderOnly(kTypeConnectionCancel, data::Header::kHeaderOnly | data::Header::kReliable, key);
}

void Interface::Accept(const qx::String& key)
{
    InternalSendHeaderOnly(kTypeConnectionAccept, data::Header::kHeaderOnly | data::Header::kReliable, key);
}

void Interface::Reject(const qx::String& key)
{
    // Numbered and queued as any reliable datagram; the ticks that follow
    // send it again directly, since the purge at the end drops the queue.
    PendingReject pending;
    pending.packet = boost::make_shared<data::Packet>(data::Header::kHeaderOnly | data::Header::kReliable,
                                                      kTypeConnectionReject, 0, 0, nullptr, 0);
    SendData(pending.packet, &key);
    // The entry shares the packet given to SendData, so the ticks resend that same object.
    // Rejecting a key again replaces its entry and starts the count anew.
    m_Rejects[key] = pending;
}

void Interface::InternalTick()
{
    if (m_Discovery)
        m_Discovery->Tick();
    // An impaired socket's held datagrams fall due with the backend's time.
    if (ImpairedEndpoint* impaired = dynamic_cast<ImpairedEndpoint*>(m_Wrapped.get()))
        impaired->Pump(GetNow());
    std::vector<qx::String> done;
    std::vector<std::pair<qx::String, boost::shared_ptr<data::Packet>>> sends;
    for (auto& entry : m_Rejects) {
        sends.emplace_back(entry.first, entry.second.packet);
        // With 3 ticks to start from, the count falls to 2, 1 and 0; the packet is sent on all
        // three ticks and the key is done on the third.
        if (--entry.second.ticksLeft <= 0)
            done.push_back(entry.first);
    }
    // Sent from a copied list, after the walk over m_Rejects has ended. Finished keys are purged
    // after this loop, because the purge forgets the address that DoSendData needs for the last
    // send.
    for (const auto& send : sends)
        DoSendData(*send.second, send.first);
    for (const qx::String& key : done) {
        m_Rejects.erase(key);
        PurgePeer(key);
    }
}

// ---- keys and addresses ----

qx::String Interface::Lookup(const SocketAddress& address, bool map)
{
    // An existing mapping wins over the address text. While a temporary mapping stands, the result
    // is the name discovery gave the host, not "a.b.c.d:port".
    auto found = m_AddressToKey.find(address);
    if (found != m_AddressToKey.end())
        return found->second;
    const qx::String key = ToString(address);
    if (map) {
        m_KeyToAddress[key] = address;
        m_AddressToKey[address] = key;
    }
    return key;
}

// Writes the mapping twice: the main maps let sends and lookups work at once, and the temporary
// ones mark it as removable by RemoveTempMapping.
void Interface::AddTempMapping(const SocketAddress& address, const qx::String& key)
{
    m_KeyToAddress[key] = address;
    m_AddressToKey[address] = key;
    m_TempKeyToAddress[key] = address;
    m_TempAddressToKey[address] = key;
}

void Interface::RemoveTempMapping(const qx::String& key)
{
    auto temp = m_TempKeyToAddress.find(key);
    // A key without a temporary entry is left alone, so this cannot remove the mapping of a
    // confirmed host or a joined peer.
    if (temp == m_TempKeyToAddress.end())
        return;
    const SocketAddress address = temp->second;
    // Copied because `key` may refer to a string inside one of the maps erased from below.
    const qx::String name = key;
    m_TempKeyToAddress.erase(temp);
    auto byAddress = m_TempAddressToKey.find(address);
    // An address that has since been given to another key keeps its newer entry; the same test
    // guards the main map below.
    if (byAddress != m_TempAddressToKey.end() && byAddress->second == name)
        m_TempAddressToKey.erase(byAddress);
    m_KeyToAddress.erase(name);
    auto permanent = m_AddressToKey.find(address);
    if (permanent != m_AddressToKey.end() && permanent->second == name)
        m_AddressToKey.erase(permanent);
    // The mapping is already gone, so OnPeerPurged returns early for this name and leaves
    // m_ConfirmedHosts as it is.
    PurgePeer(name);
}

void Interface::RemoveTempMapping(const SocketAddress& address)
{
    auto temp = m_TempAddressToKey.find(address);
    if (temp == m_TempAddressToKey.end())
        return;
    // A copy, since the call below erases the map entry that holds this string.
    const qx::String key = temp->second;
    RemoveTempMapping(key);
    // A key whose temporary address was replaced still has this entry.
    m_TempAddressToKey.erase(address);
}

void Interface::OnPeerPurged(const qx::String& key)
{
    auto found = m_KeyToAddress.find(key);
    if (found == m_KeyToAddress.end())
        return;
    // Once purged, a host is no longer confirmed: its next details must be asked for again, and
    // its place under the kMaxListed cap is free. The key's own entry is erased last because
    // `found` supplies the address until then.
    m_ConfirmedHosts.erase(found->second);
    auto byAddress = m_AddressToKey.find(found->second);
    if (byAddress != m_AddressToKey.end() && byAddress->second == key)
        m_AddressToKey.erase(byAddress);
    m_KeyToAddress.erase(found);
}

bool Interface::IsAddressFound(const SocketAddress& address) const
{
    // True for temporary mappings too, since AddTempMapping also writes this map; a host that was
    // asked but has not answered counts as found.
    return m_AddressToKey.find(address) != m_AddressToKey.end();
}

void Interface::AddHostUnconfirmed(const SocketAddress& address, const qx::String& name)
{
    // Mapped before the send, or DoSendData could not resolve the name. The request carries the
    // address it was sent to, which lets InternalIsSolicitedDetails match an answer that comes
    // from another port: asked at port 7000, answered from port 7001, the echoed record still says
    // 7000.
    AddTempMapping(address, name);
    uint8_t record[SocketAddress::kRecordSize];
    WriteAddressRecord(address, record);
    data::Packet request(data::Header::kDiscovery, kTypeDetailsRequest, 0, 0, record, sizeof(record));
    SendData(request, name);
}

void Interface::RemoveHostUnconfirmed(const qx::String& name)
{
    RemoveTempMapping(name);
}

// ---- sending ----

void Interface::DoSendData(const data::Packet& packet, const qx::String& key)
{
    if (!GetSettings().DebugIsSendingEnabled() || !m_Carrier)
        return;
    SocketAddress address;
    // The mapping is tried first, then the sender now in Verify, which may not be mapped yet. A
    // key known to neither is dropped without a line.
    auto found = m_KeyToAddress.find(key);
    if (found != m_KeyToAddress.end())
        address = found->second;
    else if (m_Verifying && key == m_VerifyKey)
        address = m_VerifyAddress;
    else
        return;
    const orvostl::vector<uint8_t> bytes = packet.Pack();
    const int error = m_Carrier->SendDatagram(bytes.data(), bytes.size(), ToText(address));
    // Just these two failures are reported; any other send error is ignored here.
    if (error == EHOSTDOWN)
        InternalDeferError(event::ErrorEvent(4, 0));
    else if (error == EHOSTUNREACH)
        InternalDeferError(event::ErrorEvent(5, 1));
}

void Interface::OnDiscoveryError(const event::ErrorEvent& error)
{
    InternalDeferError(error);
}

void Interface::InternalDeferError(const event::ErrorEvent& error)
{
    const boost::weak_ptr<int> alive = m_Alive;
    // Copied out because `error` may be a temporary that is gone when the posted function runs. An
    // empty poster, or one that refuses the work, leaves just the log line.
    const int32_t code = error.GetCode(), type = error.GetType();
    if (!m_Options.poster || !m_Options.poster([this, alive, code, type] {
            if (alive.lock())
                OnErrorOccurred(event::ErrorEvent(code, type));
        }))
        QX_LOG(g_LogWarn) << "wifi::Interface: error " << code << " (type " << type
                          << ") could not be handed to the main thread\n";
}

// ---- receiving ----

void Interface::InternalReceive(const uint8_t* data, size_t size, const std::string& from)
{
    if (!GetSettings().DebugIsReceivingEnabled())
        return;
    SocketAddress sender;
    if (!ParseAddressText(from, sender)) {
        QX_LOG(g_LogWarn) << "wifi::Interface: a datagram from \"" << from << "\", no address: dropped\n";
        return;
    }
    OnPacketReceived(data, size, sender);
}

Interface::Admission Interface::InternalAdmits(const data::Packet& packet, const qx::String& key) const
{
    const size_t payload = packet.GetPayloadLength();
    // Both start true, so a type that sets neither is taken: cancel and quit are valid in any
    // state, and types unknown to this switch go on to the core unchecked.
    bool sized = true, inTurn = true;
    switch (packet.GetType()) {
    case kTypeDetailsRequest:
        sized = payload == InternalData::kRequestSize;
        inTurn = GetState() == kHosting;
        break;
    case kTypeHostDetails:
        sized = payload == InternalData::kHostDetailsSize;
        inTurn = GetState() == kBrowsing;
        break;
    case kTypeConnectionRequest:
        sized = payload == data::NetworkString::kWireSize;
        inTurn = GetState() == kHosting;
        break;
    case kTypeConnectionCancel:
    case kTypeQuit:
        sized = payload == 0;
        break;
    case kTypeConnectionAccept:
    case kTypeConnectionReject:
        sized = payload == 0;
        inTurn = !m_ConnectKey.empty() && key == m_ConnectKey;
        break;
    default:
        break;
    }
    // Size is judged before turn, so a datagram of the wrong size gets no acknowledgement even
    // from a known peer. The handlers rely on this check when they read fixed offsets from the
    // payload.
    if (!sized)
        return kDrop;
    if (inTurn)
        return kTake;
    // Out of turn: a peer already in the table still has its reliable
    // datagram acknowledged (a resend of one taken before, whose
    // acknowledgement was lost), and nothing more.
    return FindPeerData(key) && (packet.GetFlags() & data::Header::kReliable) ? kAcknowledgeOnly : kDrop;
}

bool Interface::InternalIsSolicitedDetails(const data::Packet& packet, const SocketAddress& sender) const
{
    // An address we asked, or the details answer a request we sent to an
    // announced host (from another port of it): taken once, since taking it
    // drops the temporary mapping.
    if (m_TempAddressToKey.count(sender))
        return true;
    // Reading the record relies on InternalAdmits having already checked the payload size.
    SocketAddress requested;
    if (ReadAddressRecord(packet.GetPayload(), InternalData::kRequestSize, requested) &&
        m_TempAddressToKey.count(requested))
        return true;
    // A host already taken may say so again (its details may have changed).
    return m_ConfirmedHosts.count(sender) != 0;
}

void Interface::InternalDropUnsolicited(const SocketAddress& sender, const char* why)
{
    ++m_UnsolicitedDetails;
    ++m_UnsolicitedSinceLine;
    const uint64_t now = GetNow();
    // Example with an interval of 1000: drops at 5000, 5300, 5900 and 6000 give a line at 5000 for
    // 1 drop and one at 6000 for 3, with 4 in all.
    if (m_UnsolicitedLineTime != 0 && now - m_UnsolicitedLineTime < kUnsolicitedLineInterval)
        return;
    QX_LOG(g_LogWarn) << "wifi::Interface: " << m_UnsolicitedSinceLine << " host details dropped (the last from "
                      << ToText(sender) << ": " << why << "); " << m_UnsolicitedDetails << " in all\n";
    // Zero means that no line was written yet, so a line written at time 0 is stored as 1.
    m_UnsolicitedLineTime = now == 0 ? 1 : now;
    m_UnsolicitedSinceLine = 0;
}

void Interface::OnPacketReceived(const uint8_t* bytes, size_t size, const SocketAddress& sender)
{
    data::Packet packet;
    if (!ParseDatagram(bytes, size, packet))
        return;
    // Acknowledgements are the core's, whatever their type.
    const bool acknowledgement = (packet.GetFlags() & data::Header::kAcknowledgement) != 0;
    // Looked up without mapping: a datagram refused below leaves no trace in the maps.
    const qx::String key = Lookup(sender, false);
    const Admission admission = acknowledgement ? kTake : InternalAdmits(packet, key);
    if (admission == kDrop)
        return;
    // A browser takes a host's details only when it asked for them, and
    // lists no more hosts than discovery would.
    if (!acknowledgement && admission == kTake && packet.GetType() == kTypeHostDetails) {
        // Both checks come before Verify, so refused details are neither passed to the core nor
        // mapped. A host already confirmed passes the cap even when the list is full, since it
        // takes no new place.
        if (!InternalIsSolicitedDetails(packet, sender)) {
            InternalDropUnsolicited(sender, "not asked for");
            return;
        }
        if (!m_ConfirmedHosts.count(sender) && m_ConfirmedHosts.size() >= LanDiscovery::kMaxListed) {
            InternalDropUnsolicited(sender, "the host list is full");
            return;
        }
    }
    const bool mapped = m_AddressToKey.find(sender) != m_AddressToKey.end();
    // Verify may acknowledge the datagram, which goes through DoSendData by key; for an unmapped
    // sender these fields supply the address during the call and no longer.
    m_Verifying = !mapped;
    m_VerifyKey = key;
    m_VerifyAddress = sender;
    const bool verified = Verify(packet, key);
    m_Verifying = false;
    // A sender that got a table entry is mapped now, before the handlers run: m_Verifying is off
    // again, so their replies need the mapping.
    if (!mapped && FindPeerData(key))
        Lookup(sender, true);
    // A kAcknowledgeOnly datagram ends here: Verify has seen it, and no handler acts on it.
    if (!verified || admission != kTake)
        return;

    switch (packet.GetType()) {
    case kTypeDetailsRequest:
        InternalAnswerDetails(packet, sender, key);
        break;
    case kTypeHostDetails:
        InternalTakeHost(packet, sender);
        break;
    case kTypeConnectionRequest:
        InternalTakeJoinRequest(packet, key);
        break;
    case kTypeConnectionCancel:
        GetListener().OnEvent(event::BackendPeerConnectCancelEvent(key));
        PurgePeer(key);
        GetListener().OnEvent(event::BackendPeerRemoveEvent(key));
        break;
    case kTypeConnectionAccept:
        // Cleared first, so a resent accept is out of turn and at most acknowledged. Stop then
        // ends the browse, and the other peers are purged before the listener hears of the
        // acceptance.
        m_ConnectKey.clear();
        Stop();
        PurgeAllExceptPeer(key);
        GetListener().OnEvent(event::BackendPeerConnectAcceptEvent(key));
        break;
    case kTypeConnectionReject:
        m_ConnectKey.clear();
        GetListener().OnEvent(event::BackendPeerConnectDenyEvent(key));
        break;
    case kTypeQuit:
        PurgePeer(key);
        GetListener().OnEvent(event::BackendPeerRemoveEvent(key));
        break;
    default:
        ProcessPacket(packet, key);
        break;
    }
}

void Interface::InternalAnswerDetails(const data::Packet& packet, const SocketAddress& sender, const qx::String& key)
{
    const uint64_t now = GetNow();
    // Entries of at least a second's age are swept before the test: an address answered at 5000 is
    // refused at 5999 and answered again at 6000. If 256 addresses remain after the sweep, a new
    // one gets no answer until some expire.
    for (auto it = m_DetailsAnswered.begin(); it != m_DetailsAnswered.end();)
        it = now - it->second >= kDetailsAnswerInterval ? m_DetailsAnswered.erase(it) : std::next(it);
    if (m_DetailsAnswered.count(sender) || m_DetailsAnswered.size() >= kMaxDetailsAnswered)
        return;
    m_DetailsAnswered[sender] = now;
    if (!m_Socket)
        return;
    uint8_t details[InternalData::kHostDetailsSize];
    // The request's payload is passed on so that the answer can repeat the address the browser
    // asked.
    InternalData::CreateHostDetailsStruct(packet.GetPayload(), m_Socket->GetLocalAddress(), *GetLocalPeer(), details);
    data::Packet answer(data::Header::kDiscovery, kTypeHostDetails, 0, 0, details, sizeof(details));
    SendData(answer, key);
}

void Interface::InternalTakeHost(const data::Packet& packet, const SocketAddress& sender)
{
    const uint8_t* details = packet.GetPayload();
    SocketAddress requested;
    // Temporary mappings for the asked and the sending address both go before the Lookup below.
    // Otherwise Lookup would return discovery's name for the host, and the peer would be listed
    // under that instead of its address text.
    if (ReadAddressRecord(details, InternalData::kRequestSize, requested))
        RemoveTempMapping(requested);
    RemoveTempMapping(sender);
    SocketAddress advertised;
    if (ReadAddressRecord(details + InternalData::kHostAddressOffset, SocketAddress::kRecordSize, advertised) &&
        advertised != sender)
        QX_LOG(g_LogInfo) << "wifi::Interface: a host at " << ToText(sender) << " advertises " << ToText(advertised)
                          << "; it is kept under the address its details came from\n";
    const qx::String key = Lookup(sender, true);
    boost::shared_ptr<Peer> peer = boost::make_shared<Peer>(key, Peer::kHost);
    data::NetworkStringStruct name;
    // Copied out because the payload is plain bytes with no promised alignment; InternalAdmits has
    // checked that the full details are there.
    std::memcpy(&name, details + InternalData::kNameOffset, sizeof(name));
    peer->SetDisplayName(data::NetworkString(name));
    peer->SetMultiplayerVersion(ReadI32(details + InternalData::kVersionOffset));
    peer->SetSessionInfo(InternalData::ParseSessionInfoStruct(details + InternalData::kSessionInfoOffset,
                                                              InternalData::kSessionInfoSize));
    // From now on this address may send details again unasked. Each time a new Peer is built and
    // announced under the same key.
    m_ConfirmedHosts.insert(sender);
    GetListener().OnEvent(event::BackendPeerAddEvent(key, peer));
    SetPeerKnownToFrontend(key, true);
}

void Interface::InternalTakeJoinRequest(const data::Packet& packet, const qx::String& key)
{
    boost::shared_ptr<Peer> peer = boost::make_shared<Peer>(key, 0);
    data::NetworkStringStruct name;
    std::memcpy(&name, packet.GetPayload(), sizeof(name));
    peer->SetDisplayName(data::NetworkString(name));
    // The peer is announced before the request, so the listener has met the key by the time the
    // request names it.
    GetListener().OnEvent(event::BackendPeerAddEvent(key, peer));
    GetListener().OnEvent(event::BackendPeerConnectRequestEvent(key));
    SetPeerKnownToFrontend(key, true);
}

// ---- availability ----

bool Interface::Test()
{
    Socket probe(qx::LocalNetworkSettings::GetInterface());
    // The probe is not opened; it is just asked for its local address. All zeros means that the
    // interface has no usable one.
    return !Equal(probe.GetLocalAddress(), SocketAddress(0, 0));
}

namespace {

Interface::LinkSource& LinkSourceSlot()
{
    // A function-local static is built on first use, so a source can be set even while other
    // statics are still being initialised. It starts empty, which makes TestWifi3g read the
    // machine's own links.
    static Interface::LinkSource source;
    return source;
}

}  // namespace

bool Interface::TestWifi3g()
{
    switch (qx::NetworkReachability::GetSetting()) {
    case qx::NetworkReachability::kOnline:
        return true;
    case qx::NetworkReachability::kOffline:
        return false;
    case qx::NetworkReachability::kAuto:
        break;
    }
    const LinkSource& source = LinkSourceSlot();
    return qx::NetworkReachability::HasUsableLink(source ? source() : qx::NetworkReachability::GetLinks());
}

void Interface::SetLinkSource(const LinkSource& source)
{
    LinkSourceSlot() = source;
}

}  // namespace wifi
}  // namespace multiplayer
