// The connection manager's peers and the join handshake.

#include <algorithm>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/Peer.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/PeerEvent.h"
#include "qx/log/LogBuffer.h"

namespace multiplayer {

namespace {

// Two handles match when they are the same pointer or when both are set and carry the same key.
// Two nulls therefore match, while a null and a set one do not, so callers that must not accept
// null test for it themselves.
bool Matches(const boost::shared_ptr<Peer>& a, const boost::shared_ptr<Peer>& b)
{
    if (a == b)
        return true;
    return a && b && a->GetKey() == b->GetKey();
}

// Compares pointers, not keys: another record with the same key would stay. This suits DeletePeer,
// which passes the record held in m_Peers, the one AddNewPeer keeps the collections pointing at.
void RemoveRecord(const boost::shared_ptr<Peer>& peer, ConnectionManager::PeerList& collection)
{
    collection.erase(std::remove(collection.begin(), collection.end(), peer), collection.end());
}

// Compares by key through Matches, so it also drops an older record of the same peer.
void RemoveMatching(const boost::shared_ptr<Peer>& peer, ConnectionManager::PeerList& collection)
{
    collection.erase(std::remove_if(collection.begin(), collection.end(),
                                    [&peer](const boost::shared_ptr<Peer>& held) { return Matches(held, peer); }),
                     collection.end());
}

// Every record of the key in the collection becomes the new one.
void ReplaceRecord(const boost::shared_ptr<Peer>& peer, ConnectionManager::PeerList& collection)
{
    for (boost::shared_ptr<Peer>& held : collection) {
        // Overwriting in place keeps the position, so a queued joiner that is reported again does
        // not lose its turn in m_ConnectingPeers.
        if (held && held->GetKey() == peer->GetKey())
            held = peer;
    }
}

}  // namespace

// Uses find rather than the index operator, which would insert an empty entry for an unknown name.
// Callers get null for a key nobody reported and must test for it.
boost::shared_ptr<Peer> ConnectionManager::InternalFind(const qx::String& name) const
{
    auto it = m_Peers.find(name);
    return it == m_Peers.end() ? boost::shared_ptr<Peer>() : it->second;
}

// Keeps a collection to one entry per key. The peer must not be null, because ConfirmInCollection
// answers false for null and the null would be appended.
void ConnectionManager::AddPeerToCollection(const boost::shared_ptr<Peer>& peer, PeerList& collection)
{
    if (!ConfirmInCollection(peer, collection))
        collection.push_back(peer);
}

bool ConnectionManager::ConfirmInCollection(const boost::shared_ptr<Peer>& peer, const PeerList& collection) const
{
    if (!peer)
        return false;
    return std::any_of(collection.begin(), collection.end(),
                       [&peer](const boost::shared_ptr<Peer>& held) { return Matches(held, peer); });
}

// The test of m_CurrentPeer comes first because Matches treats two nulls as equal: without it, a
// null argument would be confirmed while no negotiation runs.
bool ConnectionManager::ConfirmCurrent(const boost::shared_ptr<Peer>& peer) const
{
    return m_CurrentPeer && Matches(m_CurrentPeer, peer);
}

// Closes the host's session to further joiners once it has at least one member. It acts only in
// Open, so a negotiation in Joining has to end first. From Connected on, ProcessConnectingPeers
// denies whoever is still queued.
void ConnectionManager::ConfirmConnections()
{
    if (m_Role != Role::Host || m_ConnectedPeers.empty() || m_State != State::Open)
        return;
    m_State = State::Connected;
    InternalPost(event::CommandStopEvent());
}

// Client -----------------------------------------------------------------------

int ConnectionManager::Connect(const boost::shared_ptr<Peer>& peer)
{
    // The result tells only how the versions compare: -1 when the host's is newer, 1 when the
    // local one is newer, otherwise 0. Zero does not prove that a request went out, since a wrong
    // role, an unknown peer or a busy state gives it too.
    if (m_Role != Role::Client || !peer)
        return 0;
    // Works on the record in m_Peers, not on the caller's handle, so the version compared and the
    // key posted come from the latest report.
    const boost::shared_ptr<Peer> known = InternalFind(peer->GetKey());
    if (!known)
        return 0;
    // The host does not test versions: the client refuses to ask one it
    // cannot play with.
    const int32_t local = m_LocalPeer->GetMultiplayerVersion();
    const int32_t remote = known->GetMultiplayerVersion();
    // With local 3 and remote 5 this returns -1. The versions are compared before the state, so a
    // mismatch is reported even while another join runs.
    if (local < remote)
        return -1;
    if (local > remote)
        return 1;
    if (m_State != State::Open)
        return 0;
    // Joining is what lets the host's accept or deny through IsReportFitting, and it stops a
    // second Connect until the answer, a cancel or the host's removal ends this one.
    m_State = State::Joining;
    InternalPost(event::BackendPeerConnectRequestEvent(known->GetKey()));
    m_CurrentPeer = known;
    return 0;
}

void ConnectionManager::CancelConnect(const boost::shared_ptr<Peer>& peer)
{
    // Only the join still awaiting its answer can be withdrawn; once accepted, the state is
    // Connected and this does nothing.
    if (m_Role != Role::Client || !ConfirmCurrent(peer) || m_State != State::Joining)
        return;
    m_State = State::Open;
    // The key is read from m_CurrentPeer, so the post has to come before the reset.
    InternalPost(event::BackendPeerConnectCancelEvent(m_CurrentPeer->GetKey()));
    m_CurrentPeer.reset();
}

// Host -------------------------------------------------------------------------

void ConnectionManager::Accept(const boost::shared_ptr<Peer>& peer)
{
    if (m_Role != Role::Host || !ConfirmCurrent(peer) || m_State != State::Joining)
        return;
    // Holds the record beyond the reset of m_CurrentPeer below, since the add event still needs
    // it.
    const boost::shared_ptr<Peer> accepted = m_CurrentPeer;
    // Back to Open before the queue runs, because ProcessConnectingPeers starts a negotiation only
    // from there.
    m_State = State::Open;
    InternalPost(event::BackendPeerConnectAcceptEvent(accepted->GetKey()));
    AddPeerToCollection(accepted, m_ConnectedPeers);
    m_CurrentPeer.reset();
    // Sent after the peer is in m_ConnectedPeers and the negotiation is cleared, so a listener
    // that asks the manager finds it as a member.
    InternalDispatch(event::PeerAddEvent(accepted));
    ProcessConnectingPeers();
}

void ConnectionManager::Reject(const boost::shared_ptr<Peer>& peer)
{
    if (m_Role != Role::Host || !ConfirmCurrent(peer) || m_State != State::Joining)
        return;
    m_State = State::Open;
    InternalPost(event::BackendPeerConnectDenyEvent(m_CurrentPeer->GetKey()));
    m_CurrentPeer.reset();
    // The next queued joiner gets its turn; with an empty queue the session just stays Open.
    ProcessConnectingPeers();
}

// Internal -----------------------------------------------------------------------

void ConnectionManager::AddNewPeer(const boost::shared_ptr<Peer>& peer)
{
    // Has to be looked up before the next line overwrites the entry, or the replaced record could
    // no longer be told from the new one.
    const boost::shared_ptr<Peer> earlier = InternalFind(peer->GetKey());
    m_Peers[peer->GetKey()] = peer;
    if (earlier && earlier != peer) {
        // A record the map no longer holds must not linger in a collection:
        // the game would act on a peer the reports no longer reach.
        ReplaceRecord(peer, m_Hosts);
        ReplaceRecord(peer, m_ConnectingPeers);
        ReplaceRecord(peer, m_ConnectedPeers);
        // The ready list follows the new record's own flag: a record that arrives not ready takes
        // its peer off the list even if the old one was ready.
        if (peer->GetStatus().IsReady())
            ReplaceRecord(peer, m_ReadyPeers);
        else
            RemoveMatching(peer, m_ReadyPeers);
        // Compares pointers with the replaced record, so a running negotiation carries on with the
        // new one and Accept or Reject act on it.
        if (m_CurrentPeer == earlier)
            m_CurrentPeer = peer;
    }
    // A member or the peer under negotiation, reported again, is not
    // queued as a new joiner.
    if (peer->IsHost())
        AddPeerToCollection(peer, m_Hosts);
    else if (m_Role == Role::Host && (m_State == State::Open || m_State == State::Joining) &&
             !ConfirmInCollection(peer, m_ConnectedPeers) && !ConfirmCurrent(peer))
        AddPeerToCollection(peer, m_ConnectingPeers);
    InternalDispatch(event::PeerAddEvent(peer));
}

// Listeners are told while the peer is still in the map and the collections, already marked as
// removed. DeletePeer comes last because it takes the record out of all of them.
void ConnectionManager::RemovePeer(const boost::shared_ptr<Peer>& peer)
{
    peer->SetRemoved(true);
    InternalDispatch(event::PeerRemoveEvent(peer));
    DeletePeer(peer->GetKey());
}

void ConnectionManager::DeletePeer(const qx::String& name)
{
    const boost::shared_ptr<Peer> peer = InternalFind(name);
    if (!peer)
        return;
    // The queue is cleaned before ProcessConnectingPeers can run below, so the peer that is
    // leaving cannot be picked as the next joiner.
    RemoveRecord(peer, m_ConnectingPeers);
    RemoveRecord(peer, m_Hosts);
    RemoveRecord(peer, m_ConnectedPeers);
    // A peer that left is ready for nothing: its stale mark must not pass
    // the barrier for the next member.
    RemoveRecord(peer, m_ReadyPeers);
    if (m_CurrentPeer == peer) {
        m_CurrentPeer.reset();
        // A host moves on to its next joiner, which also takes the state out of Joining. A client
        // has no queue to serve and only needs to be Open again for another Connect.
        if (m_Role == Role::Host)
            ProcessConnectingPeers();
        else if (m_State == State::Joining)
            m_State = State::Open;
    }
    m_Peers.erase(name);
}

// Runs the queue of joiners one at a time. With A and B queued on an open host, A becomes current
// and the state Joining while B waits; when Accept or Reject ends A's turn, the next call picks B.
// In a state other than Open or Joining, such as Connected, both would be denied.
void ConnectionManager::ProcessConnectingPeers()
{
    const bool sessionRole = m_Role == Role::Host || m_Role == Role::Client;
    // A negotiation that ended reopens the session; one still running (a
    // queued peer, not the current one, cancelled) keeps it Joining.
    if (m_State == State::Joining && !m_CurrentPeer && sessionRole)
        m_State = State::Open;
    if (m_State == State::Open && sessionRole) {
        if (m_CurrentPeer || m_ConnectingPeers.empty())
            return;
        m_State = State::Joining;
        m_CurrentPeer = m_ConnectingPeers.front();
        // Taken off the queue as it becomes current, so the same peer is not offered twice.
        m_ConnectingPeers.erase(m_ConnectingPeers.begin());
        InternalDispatch(event::PeerConnectRequestEvent(m_CurrentPeer));
        return;
    }
    if (m_State == State::Joining)
        return;
    // The queue is emptied before the denials are posted, and the loop walks its own copy, so a
    // change to m_ConnectingPeers on the way cannot disturb it.
    const PeerList queued = m_ConnectingPeers;
    m_ConnectingPeers.clear();
    for (const boost::shared_ptr<Peer>& peer : queued)
        InternalPost(event::BackendPeerConnectDenyEvent(peer->GetKey()));
}

// Reports ------------------------------------------------------------------------

bool ConnectionManager::InternalOnPeerEvent(const qx::Event& event)
{
    // True means the report was dealt with, even when it was ignored. False means the id is not
    // one of these or the event is not of the class its id names.
    switch (event.GetEventId()) {
    case event::kBackendPeerAddEventId: {
        const auto* add = dynamic_cast<const event::BackendPeerAddEvent*>(&event);
        if (!add)
            return false;
        if (!add->GetPeer() || add->GetPeer()->GetKey() != add->GetKey() || add->GetKey().empty()) {
            // A record that does not carry the key it is reported under
            // would be filed under one name and found under another.
            QX_LOG(qx::log::warn) << "ConnectionManager: peer report without a matching record ignored\n";
            return true;
        }
        AddNewPeer(add->GetPeer());
        return true;
    }
    case event::kBackendPeerRemoveEventId: {
        const auto* remove = dynamic_cast<const event::BackendPeerRemoveEvent*>(&event);
        if (!remove)
            return false;
        if (const boost::shared_ptr<Peer> peer = InternalFind(remove->GetKey())) {
            RemovePeer(peer);
            // Checked after RemovePeer has emptied the peer's place: when the last member leaves a
            // connected session, the session ends.
            if (m_State == State::Connected && m_ConnectedPeers.empty())
                Shutdown();
        }
        return true;
    }
    case event::kBackendPeerUpdateEventId: {
        const auto* update = dynamic_cast<const event::BackendPeerUpdateEvent*>(&event);
        if (!update)
            return false;
        const boost::shared_ptr<Peer> peer = InternalFind(update->GetKey());
        // The update goes into the existing record, so every collection that shares it sees the
        // change. Listeners hear of it only when ApplyUpdate returns true.
        if (peer && update->GetPeer() && peer->ApplyUpdate(update->GetPeer()))
            InternalDispatch(event::PeerUpdateEvent(peer));
        return true;
    }
    case event::kBackendPeerConnectRequestEventId: {
        const auto* request = dynamic_cast<const event::BackendPeerConnectRequestEvent*>(&event);
        if (!request)
            return false;
        const boost::shared_ptr<Peer> peer = InternalFind(request->GetKey());
        // Only a queued peer can open a negotiation. A request that comes while another peer is
        // current is passed over, and the sender stays queued for ProcessConnectingPeers to pick
        // later.
        if (!peer || !ConfirmInCollection(peer, m_ConnectingPeers) || m_CurrentPeer)
            return true;
        if (m_State == State::Open && (m_Role == Role::Host || m_Role == Role::Client))
            m_State = State::Joining;
        m_CurrentPeer = peer;
        RemoveMatching(peer, m_ConnectingPeers);
        InternalDispatch(event::PeerConnectRequestEvent(peer));
        return true;
    }
    case event::kBackendPeerConnectCancelEventId: {
        const auto* cancel = dynamic_cast<const event::BackendPeerConnectCancelEvent*>(&event);
        if (!cancel)
            return false;
        const boost::shared_ptr<Peer> peer = InternalFind(cancel->GetKey());
        if (!peer)
            return true;
        if (ConfirmCurrent(peer)) {
            const boost::shared_ptr<Peer> current = m_CurrentPeer;
            InternalDispatch(event::PeerConnectCancelEvent(current));
            // Cleared before ProcessConnectingPeers runs, which takes an empty m_CurrentPeer in
            // Joining as the sign that the negotiation is over.
            m_CurrentPeer.reset();
        } else {
            RemoveMatching(peer, m_ConnectingPeers);
        }
        ProcessConnectingPeers();
        return true;
    }
    case event::kBackendPeerConnectDenyEventId: {
        const auto* deny = dynamic_cast<const event::BackendPeerConnectDenyEvent*>(&event);
        if (!deny)
            return false;
        const boost::shared_ptr<Peer> peer = InternalFind(deny->GetKey());
        // An answer from a peer other than the one being asked changes nothing, for instance a
        // late one after CancelConnect.
        if (!peer || !ConfirmCurrent(peer))
            return true;
        if (m_State == State::Joining && (m_Role == Role::Host || m_Role == Role::Client))
            m_State = State::Open;
        const boost::shared_ptr<Peer> current = m_CurrentPeer;
        InternalDispatch(event::PeerConnectDenyEvent(current));
        m_CurrentPeer.reset();
        return true;
    }
    case event::kBackendPeerConnectAcceptEventId: {
        const auto* accept = dynamic_cast<const event::BackendPeerConnectAcceptEvent*>(&event);
        if (!accept)
            return false;
        const boost::shared_ptr<Peer> peer = InternalFind(accept->GetKey());
        if (!peer || !ConfirmCurrent(peer))
            return true;
        const boost::shared_ptr<Peer> host = m_CurrentPeer;
        host->SetFlags(Peer::kMember, true);
        if (m_Role == Role::Client && m_State == State::Joining)
            m_State = State::Connected;
        InternalPost(event::CommandStopEvent());
        AddPeerToCollection(host, m_ConnectedPeers);
        // Only the joined host stays listed, and it is put back if it was missing. The proceed
        // handler checks its sender against m_Hosts, so other hosts seen while browsing can no
        // longer proceed this client.
        m_Hosts.erase(std::remove_if(m_Hosts.begin(), m_Hosts.end(),
                                     [&host](const boost::shared_ptr<Peer>& held) { return held != host; }),
                      m_Hosts.end());
        AddPeerToCollection(host, m_Hosts);
        InternalDispatch(event::PeerConnectAcceptEvent(host));
        m_CurrentPeer.reset();
        return true;
    }
    case event::kBackendPeerStatusEventId: {
        const auto* status = dynamic_cast<const event::BackendPeerStatusEvent*>(&event);
        if (!status)
            return false;
        const boost::shared_ptr<Peer> peer = InternalFind(status->GetKey());
        if (!peer)
            return true;
        peer->GetStatus().Set(status->GetStatus());
        if (ConfirmInCollection(peer, m_ConnectedPeers)) {
            InternalDispatch(event::PeerStatusChangedEvent(peer));
        } else if (m_ConnectionType == ConnectionType::WiFi && status->GetStatus().GetLevel() != 0) {
            RemovePeer(peer);
            // The local handle still owns the record after RemovePeer dropped it from the map, so
            // its key can be read here.
            InternalPost(event::BackendPeerRemoveEvent(peer->GetKey()));
        }
        return true;
    }
    default:
        break;
    }
    return false;
}

}  // namespace multiplayer
