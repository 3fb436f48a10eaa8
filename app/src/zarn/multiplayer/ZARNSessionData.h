#pragma once
// The two-player session's records from which a two-player race is built:
// the local player's and the remote players' (the race uses the first).

#include "qx/OrvoSTL.h"
#include "zarn/multiplayer/Opponent.h"

namespace zarn {
namespace multiplayer {

struct ZARNSessionData {
    Opponent m_LocalPlayer;
    orvostl::vector<Opponent> m_RemotePlayers;

    // The first remote player, or null.
    const Opponent* GetFirstRemotePlayer() const { return m_RemotePlayers.empty() ? nullptr : &m_RemotePlayers[0]; }
};

}  // namespace multiplayer
}  // namespace zarn
