#pragma once
// The two-player session's records from which a two-player race is built:
// whether this device hosts, the race the host chose, the local player's
// record and the remote players' (the race uses the first), and, while a
// race runs, the monitor of the local car that the in-race packets are
// sampled from and the monitor of the host's race state. A copy copies the
// records and shares the race, the peers, the cars and the monitors: the
// event loader makes the monitors in its copy, and the flow takes the
// loader's copy back.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/multiplayer/Opponent.h"

namespace multiplayer {
class IConnectionManager;
}  // namespace multiplayer

namespace zarn {
namespace car {
class RaycastDriverMonitor;
}  // namespace car
namespace event {
namespace description {
class RaceDescriptionComponent;
}  // namespace description
}  // namespace event
namespace multiplayer {

class HostMonitor;

struct ZARNSessionData {
    // The local record from the local peer of the process's connection
    // manager.
    ZARNSessionData();
    // The local record from the session's local peer.
    explicit ZARNSessionData(const boost::shared_ptr<::multiplayer::IConnectionManager>& connection);
    virtual ~ZARNSessionData() = default;
    ZARNSessionData(const ZARNSessionData&) = default;
    ZARNSessionData& operator=(const ZARNSessionData&) = default;

    bool m_IsHost = false;
    qx::componentsold::component_ptr<event::description::RaceDescriptionComponent> m_Race;
    Opponent m_LocalPlayer;
    orvostl::vector<Opponent> m_RemotePlayers;
    boost::shared_ptr<car::RaycastDriverMonitor> m_DriverMonitor;
    boost::shared_ptr<HostMonitor> m_HostMonitor;

    // From the session (the process's connection manager when empty):
    // hosting when its role is Host, the local player on the police side
    // when hosting, and one record for each connected peer, in order, on
    // the other side.
    void Initialise(const boost::shared_ptr<::multiplayer::IConnectionManager>& connection =
                        boost::shared_ptr<::multiplayer::IConnectionManager>());
    // A record for each connected peer that no record holds yet (the same
    // peer record), on the other side; the others stay.
    void AddOpponents(const boost::shared_ptr<::multiplayer::IConnectionManager>& connection =
                          boost::shared_ptr<::multiplayer::IConnectionManager>());
    // The local player's bounties read again.
    void UpdatePlayerData();
    // False on the host without a race; otherwise the local record's.
    bool IsPlayerValid() const;
    // A race, a valid local record and every remote record valid.
    bool IsValid() const;

    // The host's record (the local one on the host, else the first remote
    // one) and the client's; null when the session holds no such record.
    Opponent* GetHostOpponentData() { return m_IsHost ? &m_LocalPlayer : GetFirstRemote(); }
    Opponent* GetClientOpponentData() { return m_IsHost ? GetFirstRemote() : &m_LocalPlayer; }
    const Opponent* GetHostOpponentData() const { return m_IsHost ? &m_LocalPlayer : GetFirstRemotePlayer(); }
    const Opponent* GetClientOpponentData() const { return m_IsHost ? GetFirstRemotePlayer() : &m_LocalPlayer; }

    // The first remote player, or null.
    const Opponent* GetFirstRemotePlayer() const { return m_RemotePlayers.empty() ? nullptr : &m_RemotePlayers[0]; }

private:
    Opponent* GetFirstRemote() { return m_RemotePlayers.empty() ? nullptr : &m_RemotePlayers[0]; }
};

}  // namespace multiplayer
}  // namespace zarn
