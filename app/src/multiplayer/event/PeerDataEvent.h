#pragma once
// A game packet from a member of the session (event 1055), handed to the
// game's listeners on the game thread; they decide by packet type and peer
// whether it is theirs. Peer and packet are the manager's, shared; the
// event has no copy (it is never queued).

#include <boost/shared_ptr.hpp>

#include "multiplayer/data/Packet.h"
#include "multiplayer/event/PeerEvent.h"

namespace multiplayer {
namespace event {

class PeerDataEvent : public PeerEvent<kPeerDataEventId, &_PeerDataReceivedEventName> {
public:
    PeerDataEvent(const boost::shared_ptr<Peer>& peer, const boost::shared_ptr<data::Packet>& packet)
        : PeerEvent(peer), m_Packet(packet)
    {
    }

    const boost::shared_ptr<data::Packet>& GetPacket() const { return m_Packet; }

private:
    boost::shared_ptr<data::Packet> m_Packet;
};

}  // namespace event
}  // namespace multiplayer
