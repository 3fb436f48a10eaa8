#pragma once
// A packet from a peer of the session (event 1055), replayed on the game
// thread; listeners of the connection manager decide by packet type and
// peer whether it is theirs.

#include "multiplayer/data/Packet.h"
#include "multiplayer/event/EventIds.h"
#include "qx/BaseEvent.h"

namespace multiplayer {
namespace event {

inline constexpr wchar_t _PeerDataEventName[] = L"PeerDataEvent";

class PeerDataEvent : public qx::BaseEvent<kPeerDataEventId, &_PeerDataEventName> {
public:
    PeerDataEvent(PeerID peer, const data::Packet& packet) : m_Peer(peer), m_Packet(packet) {}

    PeerID GetPeer() const { return m_Peer; }
    const data::Packet& GetPacket() const { return m_Packet; }

private:
    PeerID m_Peer;
    data::Packet m_Packet;
};

}  // namespace event
}  // namespace multiplayer
