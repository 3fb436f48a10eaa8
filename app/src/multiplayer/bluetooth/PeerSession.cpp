/*
 * Joins a backend, which names peers by key, to a local peer session, which names them by peer id.
 * Convert records each pair in two maps, and calls going out through a key work only once its pair
 * is there. InternalStart has to succeed before anything can be connected or sent; after that,
 * session callbacks flow inward to the owner and the owner's requests flow outward to the session
 * or its endpoint. An owner call may end in Quit, so code that goes on working after one looks at
 * m_Quit again. Quit closes the session but leaves the object and both maps in place until
 * destruction.
 */
#include "multiplayer/bluetooth/PeerSession.h"

#include <algorithm>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/BackendInterface.h"
#include "multiplayer/DatagramEndpoint.h"
#include "multiplayer/Peer.h"
#include "multiplayer/Settings.h"
#include "multiplayer/bluetooth/BluetoothLog.h"
#include "multiplayer/data/Packet.h"
#include "multiplayer/event/BackendEvents.h"

namespace multiplayer {
namespace bluetooth {

// The session id is fixed here: a game id of "abc" gives "abc-bt", and a later change of the
// setting does not reach it.
PeerSession::PeerSession(Owner& owner, const SessionMaker& maker)
    : m_Owner(owner), m_Maker(maker),
      m_SessionId(qx::StringToStdString(owner.GetSettings().m_GameID) + kSessionSuffix)
{
}

PeerSession::~PeerSession()
{
    // The session first, so that nothing reaches the endpoint as it goes.
    if (m_Session)
        m_Session->Close();
    m_Endpoint.reset();
    m_Session.reset();
    m_IdentifierByKey.clear();
    m_KeyByIdentifier.clear();
}

// One session per object: m_Session stays set after Quit or a failed Start, so another start is
// refused. Only when the maker gave no session can the start be tried again.
void PeerSession::InternalStart(bool host)
{
    if (m_Session || m_Quit || !m_Maker) {
        QX_LOG(warn) << "PeerSession: started twice or without a session, refused\n";
        return;
    }
    m_Session = m_Maker();
    if (!m_Session) {
        QX_LOG(warn) << "PeerSession: no session could be made\n";
        // Goes through the same path as the session's own failures, so the owner hears of both in
        // one way. There is no peer to name.
        HandleError(LocalPeerSession::Error{LocalPeerSession::Error::kSessionDomain, LocalPeerSession::kCannotEnable,
                                            "no session could be made"},
                    nullptr);
        return;
    }
    // Set before Start, because Start reports its failure through the delegate.
    m_Session->SetDelegate(this);
    const qx::String name = host ? GetHostSessionName() : qx::String();
    if (!m_Session->Start(m_SessionId, name, host ? LocalPeerSession::kServer : LocalPeerSession::kClient))
        return;  // reported through OnSessionFailed (the owner may have quit)
    // Start can succeed and still have run a callback in which the owner quit. GetEndpoint would
    // then return null and the handler below could not be set.
    if (m_Quit)
        return;
    m_Session->SetAvailable(true);
    if (m_EndpointMaker)
        m_Endpoint = m_EndpointMaker(*m_Session);
    // Set on the made endpoint if there is one, otherwise on the session itself, so incoming
    // datagrams take the same route as outgoing ones.
    GetEndpoint()->SetReceiveHandler(
        [this](const uint8_t* data, std::size_t size, const std::string& from) { DataReceived(data, size, from); });
}

// Changes nothing but the availability: the session, the endpoint and the key maps stay as they
// are, so datagrams can still be sent.
void PeerSession::Stop()
{
    if (LocalPeerSession* session = GetSession())
        session->SetAvailable(false);
}

void PeerSession::Quit()
{
    if (m_Quit)
        return;
    // Set before Close, so that anything the session calls while closing finds GetSession and
    // GetEndpoint null, DataReceived drops its input, and a nested Quit returns at once.
    m_Quit = true;
    if (m_Session)
        m_Session->Close();
}

DatagramEndpoint* PeerSession::GetEndpoint() const
{
    if (m_Quit || !m_Session)
        return nullptr;
    return m_Endpoint ? m_Endpoint.get() : static_cast<DatagramEndpoint*>(m_Session.get());
}

// The result points into m_IdentifierByKey and lasts only until that entry is erased.
const std::string* PeerSession::FindIdentifier(const qx::String& key) const
{
    auto it = m_IdentifierByKey.find(key);
    return it == m_IdentifierByKey.end() ? nullptr : &it->second;
}

void PeerSession::Connect(const qx::String& key)
{
    LocalPeerSession* session = GetSession();
    const std::string* id = FindIdentifier(key);
    if (!session || !id) {
        // The manager waits for an answer: an unknown host declines.
        QX_LOG(warn) << "PeerSession: connect to " << key << ", which is no known peer: declined\n";
        m_Owner.ConnectionRequestDenied(key);
        return;
    }
    // The outcome comes later: a connected state becomes ConnectionRequestAccepted, a declined
    // error becomes ConnectionRequestDenied.
    session->ConnectToPeer(*id, m_Owner.GetSettings().GetBluetoothConnectionTimeout());
}

// The id is copied out rather than pointed to, so it stays valid if the session call that follows
// leads to the peer being forgotten.
LocalPeerSession* PeerSession::InternalSessionFor(const qx::String& key, const char* operation, std::string& id)
{
    LocalPeerSession* session = GetSession();
    const std::string* found = FindIdentifier(key);
    if (!session || !found) {
        QX_LOG(warn) << "PeerSession: " << operation << " of " << key << ", which is no known peer, ignored\n";
        return nullptr;
    }
    id = *found;
    return session;
}

void PeerSession::CancelConnect(const qx::String& key)
{
    std::string id;
    if (LocalPeerSession* session = InternalSessionFor(key, "cancel", id))
        session->CancelConnectToPeer(id);
}

void PeerSession::Accept(const qx::String& key)
{
    std::string id;
    LocalPeerSession* session = InternalSessionFor(key, "accept", id);
    LocalPeerSession::Error error;
    if (session && !session->AcceptConnectionFromPeer(id, error)) {
        QX_LOG(warn) << "Accept connection failed. Reason: " << error.description << "\n";
        // The peer goes along so that a declined or cancelled code can still be turned into a call
        // about that peer.
        HandleError(error, &id);
    }
}

void PeerSession::Reject(const qx::String& key)
{
    std::string id;
    if (LocalPeerSession* session = InternalSessionFor(key, "reject", id)) {
        QX_LOG(warn) << "Rejecting connection\n";
        session->DenyConnectionFromPeer(id);
    }
}

// Drops the packet silently when sending is switched off, the session is gone or the key is
// unknown. The caller gets no result in any case.
void PeerSession::SendData(const data::Packet& packet, const qx::String& key)
{
    if (!m_Owner.GetSettings().DebugIsSendingEnabled())
        return;
    DatagramEndpoint* endpoint = GetEndpoint();
    const std::string* id = FindIdentifier(key);
    if (!endpoint || !id)
        return;  // a peer the session never met: nothing to address
    const orvostl::vector<uint8_t> bytes = packet.Pack();
    // Unreliable: a failed send is a lost datagram, which the core resends
    // when it matters.
    endpoint->SendDatagram(bytes.data(), bytes.size(), *id);
}

void PeerSession::DataReceived(const uint8_t* data, std::size_t size, const std::string& peerId)
{
    if (!m_Owner.GetSettings().DebugIsReceivingEnabled() || m_Quit)
        return;
    data::Packet packet;
    // Parsed before Convert runs, so a malformed datagram adds no entry to the key maps.
    if (!BackendInterface::ParseDatagram(data, size, packet))
        return;
    m_Owner.OnPacketReceived(packet, Convert(peerId));
}

// InternalStart reads this once, so a later change of the local peer does not alter the name
// already given to the session.
qx::String PeerSession::GetHostSessionName() const
{
    return ConstructHostNameFromInfo(m_Owner.GetLocalPeer());
}

// Returns the recorded key of a peer id, or records a new one on first sight. Calling it therefore
// makes the peer addressable by FindIdentifier.
qx::String PeerSession::Convert(const std::string& peerId)
{
    auto it = m_KeyByIdentifier.find(peerId);
    if (it != m_KeyByIdentifier.end())
        return it->second;
    const qx::String key = qx::StringFromStdString(peerId);
    auto old = m_IdentifierByKey.find(key);
    // If another id already has this key text, the newer id takes it over. Dropping the old
    // reverse entry keeps the two maps exact inverses.
    if (old != m_IdentifierByKey.end())
        m_KeyByIdentifier.erase(old->second);
    m_IdentifierByKey[key] = peerId;
    m_KeyByIdentifier[peerId] = key;
    return key;
}

// While browsing, the peer is a host and its session name is parsed: "3,0,0,Ann" gives version 3,
// no fields and the name "Ann". Otherwise the whole text is taken as the display name.
boost::shared_ptr<Peer> PeerSession::CreatePeer(const std::string& peerId)
{
    const bool browsing = m_Owner.IsBrowsing();
    const boost::shared_ptr<Peer> peer = boost::make_shared<Peer>(Convert(peerId), browsing ? Peer::kHost : 0);
    const qx::String name = m_Session ? m_Session->DisplayNameForPeer(peerId) : qx::String();
    if (browsing)
        ExtractInfoFromName(name, peer);
    else
        peer->SetDisplayName(data::NetworkString(name));
    // The record holds what the wire carries: 32 characters at most.
    peer->SetDisplayName(data::NetworkString(peer->GetDisplayName().GetStruct()));
    return peer;
}

void PeerSession::ProcessPeerList()
{
    LocalPeerSession* session = GetSession();
    if (!session)
        return;
    std::vector<std::string> available = session->PeersWithConnectionState(LocalPeerSession::kAvailable);
    std::vector<qx::String> gone;
    // Matches are struck from the available list, so what is left there is new. With 1 and 2 known
    // and 2 and 3 available, 2 is struck, 1 is gone and 3 gets added. The gone keys are collected
    // first because forgetting them changes the map being walked.
    for (const auto& pair : m_KeyByIdentifier) {
        auto it = std::find(available.begin(), available.end(), pair.first);
        if (it != available.end())
            available.erase(it);
        else
            gone.push_back(pair.second);
    }
    for (const qx::String& key : gone) {
        // Forgotten before the owner is told, so a lookup made from inside RemovePeer no longer
        // finds the key.
        InternalForget(key);
        m_Owner.RemovePeer(key);
        if (m_Quit)
            return;
    }
    for (const std::string& peerId : available) {
        m_Owner.AddHost(CreatePeer(peerId));
        if (m_Quit)
            return;
    }
}

void PeerSession::InternalForget(const qx::String& key)
{
    auto it = m_IdentifierByKey.find(key);
    if (it == m_IdentifierByKey.end())
        return;
    // Must come first, since it reads the peer id out of the entry that the next line erases.
    m_KeyByIdentifier.erase(it->second);
    m_IdentifierByKey.erase(it);
}

void PeerSession::ConnectionRequest(const std::string& peerId)
{
    // Outside hosting the request stays unanswered.
    if (!m_Owner.IsHosting())
        return;
    // Nothing is answered here. The owner replies later with Accept or Reject, using the key that
    // CreatePeer recorded.
    m_Owner.AddConnectionRequest(CreatePeer(peerId));
}

// A denial concerns only the browsing side and a cancellation, below, only the hosting side; in
// other states they are ignored.
void PeerSession::RequestDenied(const std::string& peerId)
{
    if (m_Owner.IsBrowsing())
        m_Owner.ConnectionRequestDenied(Convert(peerId));
}

void PeerSession::RequestCancelled(const std::string& peerId)
{
    if (m_Owner.IsHosting())
        m_Owner.CancelConnectionRequest(Convert(peerId));
}

// A host acts on disconnects alone, as requests reach it through ConnectionRequest; a stopped one
// still has to learn that a peer left. RemovePeer does not erase the key here, only
// ProcessPeerList forgets keys.
void PeerSession::PeerStateChanged(const std::string& peerId, int state)
{
    const qx::String key = Convert(peerId);
    if (m_Owner.IsBrowsing()) {
        switch (state) {
        case LocalPeerSession::kAvailable:
            m_Owner.AddHost(CreatePeer(peerId));
            break;
        case LocalPeerSession::kUnavailable:
        case LocalPeerSession::kDisconnected:
            m_Owner.RemovePeer(key);
            break;
        case LocalPeerSession::kConnected:
            m_Owner.ConnectionRequestAccepted(key);
            break;
        default:
            break;
        }
    } else if (m_Owner.IsHosting() || m_Owner.IsStopped()) {
        if (state == LocalPeerSession::kDisconnected)
            m_Owner.RemovePeer(key);
    }
}

void PeerSession::ReportError(const event::ErrorEvent& error)
{
    m_Owner.OnErrorOccurred(error);
}

// Finds the row whose inclusive range holds the code: 30506 falls in 30505 to 30506 and gives code
// 8, type 1. The ranges do not overlap, so their order is free. Without a match both outputs are
// left untouched.
bool PeerSession::ErrorEventFor(int sessionCode, int32_t& code, int32_t& type)
{
    // Session error code -> ErrorEvent code and type; 30502 and 30504 are
    // answers to a request, not errors, and make no event.
    struct Row {
        int first, last;
        int32_t code, type;
    };
    static const Row kRows[] = {
        {30500, 30500, 10, 2},  // invalid parameter
        {30501, 30501, 8, 1},   // peer not found
        {30503, 30503, 7, 0},   // timed out
        {30505, 30506, 8, 1},   // connection failed, closed
        {30507, 30508, 10, 2},  // data too big, not connected
        {30509, 30509, 6, 1},   // the session cannot be enabled
        {30510, 30510, 10, 2},  // in progress
        {30201, 30205, 9, 1},   // connectivity, transport, internal, unknown, system
    };
    for (const Row& row : kRows) {
        if (sessionCode >= row.first && sessionCode <= row.last) {
            code = row.code;
            type = row.type;
            return true;
        }
    }
    return false;
}

void PeerSession::HandleError(const LocalPeerSession::Error& error, const std::string* peerId)
{
    QX_LOG(warn) << "Handle error in domain: " << error.GetDomainName() << ". Reason: " << error.description << "\n";
    if (error.domain != LocalPeerSession::Error::kSessionDomain)
        return;
    // Declined and cancelled are answers about one peer, so they are taken out before the table
    // and become owner calls. Without a peer they end here.
    if (error.code == LocalPeerSession::kConnectionDeclined) {
        if (peerId)
            RequestDenied(*peerId);
        return;
    }
    if (error.code == LocalPeerSession::kCancelled) {
        if (peerId)
            RequestCancelled(*peerId);
        return;
    }
    int32_t code = 0, type = 0;
    if (ErrorEventFor(error.code, code, type))
        ReportError(event::ErrorEvent(code, type));
}

void PeerSession::OnPeerStateChanged(const std::string& peerId, int state)
{
    PeerStateChanged(peerId, state);
}

void PeerSession::OnConnectionRequest(const std::string& peerId)
{
    ConnectionRequest(peerId);
}

void PeerSession::OnSessionFailed(const LocalPeerSession::Error& error)
{
    QX_LOG(warn) << "Session failed. Reason: " << error.description << "\n";
    HandleError(error, nullptr);
}

void PeerSession::OnConnectionWithPeerFailed(const std::string& peerId, const LocalPeerSession::Error& error)
{
    QX_LOG(warn) << "Connection with peer failed. Reason: " << error.description << "\n";
    // A copy: the error's handling may drop the session's table.
    const std::string id = peerId;
    HandleError(error, &id);
}

}  // namespace bluetooth
}  // namespace multiplayer
