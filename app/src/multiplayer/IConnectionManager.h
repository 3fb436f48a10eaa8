#pragma once
// What the game asks of the two-player session: to hear its events (peer
// data 1055, clock synchronisation 1062 and the rest), to send game
// packets to a peer, and to end the clock synchronisation with a failure
// when the race clocks have drifted apart; and for the flow's helpers the
// role, the link to use, the local and connected peers, the ready barrier
// with the host's proceed, and the clock synchronisation. The session over
// the transport (ConnectionManager) implements it; the tests' loopback
// stands in. The defaults answer as a manager outside any session.
//
// Game thread only: events are replayed there, and listeners are added and
// removed there.

#include <cstddef>
#include <cstdint>

#include <vector>

#include <boost/shared_ptr.hpp>

#include "multiplayer/data/Proceed.h"

namespace qx {
class IEventListener;
}

namespace multiplayer {

class Peer;

class IConnectionManager {
public:
    enum class ConnectionType { None = 0, WiFi = 1, Bluetooth = 2 };
    enum class Role { None = 0, Host = 1, Client = 2, Quitting = 3, Destroyed = 4 };
    typedef std::vector<boost::shared_ptr<Peer>> PeerList;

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

    virtual Role GetRole() const { return Role::None; }
    virtual void SetConnectionType(ConnectionType) {}
    virtual ConnectionType GetConnectionType() const { return ConnectionType::None; }
    // Whether the chosen link can be offered now.
    virtual bool TestConnectionType() const { return false; }
    // Never empty in a manager; the defaults' is.
    virtual const boost::shared_ptr<Peer>& GetLocalPeer() const;
    virtual const PeerList& GetConnectedPeers() const;

    // The ready barrier: the local player's mark, told to the peer.
    virtual void Ready() {}
    virtual void Unready() {}
    // Host only: the proceed at once, or once everybody is ready and the
    // delay has run; the proceed last applied.
    virtual void Proceed(const data::Proceed&) {}
    virtual void SetProceedWhenReady(const data::Proceed&, int32_t) {}
    virtual const data::Proceed& GetProceed() const;
    // A clock synchronisation towards the target, within the delay (ms).
    virtual void Synchronise(uint64_t, uint64_t) {}
};

}  // namespace multiplayer
