#include "zarn/multiplayer/ZARNSessionData.h"

#include "multiplayer/ConnectionManager.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/multiplayer/Connection.h"
#include "zarn/multiplayer/HostMonitor.h"
#include "zarn/multiplayer/car/RaycastDriverMonitor.h"

namespace zarn {
namespace multiplayer {

ZARNSessionData::ZARNSessionData()
    : m_LocalPlayer(::multiplayer::ConnectionManager::GetConnectionManager().GetLocalPeer())
{
}

ZARNSessionData::ZARNSessionData(const boost::shared_ptr<::multiplayer::IConnectionManager>& connection)
    : m_LocalPlayer(ConnectionOrSlot(connection)->GetLocalPeer(), ConnectionOrSlot(connection))
{
}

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

void ZARNSessionData::UpdatePlayerData()
{
    m_LocalPlayer.LoadRankData();
}

bool ZARNSessionData::IsPlayerValid() const
{
    if (m_IsHost && !m_Race)
        return false;
    return m_LocalPlayer.IsValid();
}

bool ZARNSessionData::IsValid() const
{
    if (!m_Race || !m_LocalPlayer.IsValid())
        return false;
    for (const Opponent& remote : m_RemotePlayers) {
        if (!remote.IsValid())
            return false;
    }
    return true;
}

}  // namespace multiplayer
}  // namespace zarn
