#pragma once
// Numbered peers for tests: PeerOf(n) is the one record of peer n in the
// process, keyed "peer n", as the connection manager keeps one record a
// peer and names it in every event. Header-only: the benchmarks and fuzz
// targets share it.

#include <map>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "multiplayer/Peer.h"

namespace mptest {

inline const boost::shared_ptr<multiplayer::Peer>& PeerOf(int number)
{
    static std::map<int, boost::shared_ptr<multiplayer::Peer>> peers;
    boost::shared_ptr<multiplayer::Peer>& peer = peers[number];
    if (!peer)
        peer = boost::make_shared<multiplayer::Peer>(qx::StringFromStdString("peer " + std::to_string(number)), 0);
    return peer;
}

}  // namespace mptest
