#pragma once
// The session's events to the game about its peers (1044 to 1051) and the
// ready barrier (1056, 1057). The connection manager makes each on the
// stack and hands it to every listener in turn on the game thread; they
// are never queued, so they have no copy (Clone gives an empty pointer).
// The peer is the manager's own record, shared, not copied. Text: the name.

#include <boost/shared_ptr.hpp>

#include "multiplayer/Peer.h"
#include "multiplayer/event/EventIds.h"
#include "multiplayer/event/EventNames.h"
#include "qx/BaseEvent.h"

namespace multiplayer {
namespace event {

template <int N, auto Name>
class PeerEvent : public qx::BaseEvent<N, Name> {
public:
    explicit PeerEvent(const boost::shared_ptr<Peer>& peer) : m_Peer(peer) {}

    const boost::shared_ptr<Peer>& GetPeer() const { return m_Peer; }

private:
    boost::shared_ptr<Peer> m_Peer;
};

typedef PeerEvent<kPeerAddEventId, &_PeerAddEventName> PeerAddEvent;
typedef PeerEvent<kPeerRemoveEventId, &_PeerRemoveEventName> PeerRemoveEvent;
typedef PeerEvent<kPeerUpdateEventId, &_PeerUpdateEventName> PeerUpdateEvent;
typedef PeerEvent<kPeerConnectRequestEventId, &_PeerConnectRequestEventName> PeerConnectRequestEvent;
typedef PeerEvent<kPeerConnectCancelEventId, &_PeerConnectCancelEventName> PeerConnectCancelEvent;
typedef PeerEvent<kPeerConnectDenyEventId, &_PeerConnectDenyEventName> PeerConnectDenyEvent;
typedef PeerEvent<kPeerConnectAcceptEventId, &_PeerConnectAcceptEventName> PeerConnectAcceptEvent;
typedef PeerEvent<kPeerStatusChangedEventId, &_PeerStatusChangedEventName> PeerStatusChangedEvent;

typedef qx::BaseEvent<kSignalProceedEventId, &_SignalProceedEventName> SignalProceedEvent;
typedef qx::BaseEvent<kSignalProceedCancelledEventId, &_SignalProceedCancelledEventName> SignalProceedCancelledEvent;

}  // namespace event
}  // namespace multiplayer
