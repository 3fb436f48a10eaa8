#pragma once
// The two-player session's records from which a two-player race is built:
// whether this device hosts, the local player's and the remote players'
// (the race uses the first), and, while a race runs, the monitor of the
// local car that the in-race packets are sampled from and the monitor of
// the host's race state. A copy shares the monitors: the event loader makes
// them in its copy, and the flow takes the loader's copy back.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "zarn/multiplayer/Opponent.h"

namespace zarn {
namespace car {
class RaycastDriverMonitor;
}  // namespace car
namespace multiplayer {

class HostMonitor;

struct ZARNSessionData {
    bool m_IsHost = false;
    Opponent m_LocalPlayer;
    orvostl::vector<Opponent> m_RemotePlayers;
    boost::shared_ptr<car::RaycastDriverMonitor> m_DriverMonitor;
    boost::shared_ptr<HostMonitor> m_HostMonitor;

    // The host's record (the local one on the host, else the first remote
    // one) and the client's; null when the session holds no such record.
    Opponent* GetHostOpponentData() { return m_IsHost ? &m_LocalPlayer : GetFirstRemote(); }
    Opponent* GetClientOpponentData() { return m_IsHost ? GetFirstRemote() : &m_LocalPlayer; }

    // The first remote player, or null.
    const Opponent* GetFirstRemotePlayer() const { return m_RemotePlayers.empty() ? nullptr : &m_RemotePlayers[0]; }

private:
    Opponent* GetFirstRemote() { return m_RemotePlayers.empty() ? nullptr : &m_RemotePlayers[0]; }
};

}  // namespace multiplayer
}  // namespace zarn
