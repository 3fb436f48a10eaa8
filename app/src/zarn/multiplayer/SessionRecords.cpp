// The session data's and the players' records made from the session: the
// parts that ask the connection manager (its role, local and connected
// peers).
#include "zarn/multiplayer/Opponent.h"
#include "zarn/multiplayer/ZARNSessionData.h"

#include "multiplayer/ConnectionManager.h"
#include "zarn/multiplayer/Connection.h"

namespace zarn {
namespace multiplayer {

// Without a session peer the connection is not asked at all, and the local peer passed on is empty
// as well.
Opponent::Opponent(const boost::shared_ptr<::multiplayer::Peer>& sessionPeer,
                   const boost::shared_ptr<::multiplayer::IConnectionManager>& connection)
    : Opponent(sessionPeer,
               sessionPeer ? ConnectionOrSlot(connection)->GetLocalPeer() : boost::shared_ptr<::multiplayer::Peer>())
{
}

ZARNSessionData::ZARNSessionData()
    : m_LocalPlayer(::multiplayer::ConnectionManager::GetConnectionManager().GetLocalPeer())
{
}

// The local player's own record gets the local peer for both arguments, from the given connection.
ZARNSessionData::ZARNSessionData(const boost::shared_ptr<::multiplayer::IConnectionManager>& connection)
    : m_LocalPlayer(ConnectionOrSlot(connection)->GetLocalPeer(), ConnectionOrSlot(connection)->GetLocalPeer())
{
}

// Sets the roles and rebuilds the remote list from the connected peers. The host is the cop and
// each remote player gets the opposite side: on the host the remote is no cop, on the client it
// is. The list is cleared first, so a repeated call leaves no duplicates.
void ZARNSessionData::Initialise(const boost::shared_ptr<::multiplayer::IConnectionManager>& connection)
{
    const boost::shared_ptr<::multiplayer::IConnectionManager> session = ConnectionOrSlot(connection);
    m_IsHost = session->GetRole() == ::multiplayer::IConnectionManager::Role::Host;
    m_LocalPlayer.m_IsCop = m_IsHost;
    m_RemotePlayers.clear();
    for (const boost::shared_ptr<::multiplayer::Peer>& peer : session->GetConnectedPeers()) {
        Opponent remote(peer, session);
        remote.m_IsCop = !m_LocalPlayer.m_IsCop;
        m_RemotePlayers.push_back(remote);
    }
}

// Adds the connected peers that have no record yet and leaves existing records as they are,
// including those of peers no longer connected. The side of a new record comes from the local
// player's m_IsCop, so Initialise has to run first.
void ZARNSessionData::AddOpponents(const boost::shared_ptr<::multiplayer::IConnectionManager>& connection)
{
    const boost::shared_ptr<::multiplayer::IConnectionManager> session = ConnectionOrSlot(connection);
    for (const boost::shared_ptr<::multiplayer::Peer>& peer : session->GetConnectedPeers()) {
        bool held = false;
        for (const Opponent& remote : m_RemotePlayers)
            held = held || remote.peer == peer;
        if (held)
            continue;
        Opponent remote(peer, session);
        remote.m_IsCop = !m_LocalPlayer.m_IsCop;
        m_RemotePlayers.push_back(remote);
    }
}

}  // namespace multiplayer
}  // namespace zarn
