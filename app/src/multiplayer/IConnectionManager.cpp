/*
 * Supplies the interface's plain answers: a null local peer, an empty peer list and a proceed of
 * {0, -1}. Each is a function-local static, so the returned reference stays valid.
 */
#include "multiplayer/IConnectionManager.h"

namespace multiplayer {

const boost::shared_ptr<Peer>& IConnectionManager::GetLocalPeer() const
{
    static const boost::shared_ptr<Peer> none;
    return none;
}

const IConnectionManager::PeerList& IConnectionManager::GetConnectedPeers() const
{
    static const PeerList none;
    return none;
}

const data::Proceed& IConnectionManager::GetProceed() const
{
    static const data::Proceed none{0, -1};
    return none;
}

}  // namespace multiplayer
