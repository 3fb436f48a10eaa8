#pragma once
// What the game asks of the two-player session: to hear its events (peer
// data 1055, clock synchronisation 1062 and the rest), to send game
// packets to a peer, and to end the clock synchronisation with a failure
// when the race clocks have drifted apart. The session over the transport
// (ConnectionManager) implements it; the tests' loopback stands in.
//
// Game thread only: events are replayed there, and listeners are added and
// removed there.

#include <cstddef>
#include <cstdint>

#include <boost/shared_ptr.hpp>

namespace qx {
class IEventListener;
}

namespace multiplayer {

class Peer;

class IConnectionManager {
public:
    virtual ~IConnectionManager() = default;

    // Not owned: a listener removes itself before it goes. The session
    // keeps each addition as an entry of its own (a listener added twice
    // hears each event twice); the loopback keeps one.
    virtual void AddListener(qx::IEventListener* listener, const char* name) = 0;
    // Removing one that is not listed is no error.
    virtual void RemoveListener(qx::IEventListener* listener) = 0;
    // A game packet of the type to the peer; an unreliable one may be lost.
    virtual void Send(const boost::shared_ptr<Peer>& peer, int32_t type, const uint8_t* payload, size_t size,
                      bool reliable) = 0;
    // Posts a SyncFailedEvent (1062) to the listeners.
    virtual void FailSynchronisation() = 0;
    // Whether the peer (the manager's own record of it) is in the host list:
    // the hosts found while browsing, only the joined one once joined. A
    // manager that keeps no host list trusts no peer as host.
    virtual bool IsJoinedHost(const boost::shared_ptr<Peer>&) const { return false; }
};

}  // namespace multiplayer
