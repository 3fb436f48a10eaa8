#pragma once
// The host's side of the join handshake for the multiplayer screens. Made
// when the local player chooses to host: it publishes the local player's
// standing (police and racer career points as number fields 0 and 1 of the
// session info), starts hosting and reports each device that asks to join
// (request callback) or whose request ended unanswered (cancel callback:
// withdrawn, or the asking device left). The screen answers through
// Accept or Reject. Once a player has been added the session is closed to
// further players and the helper stops listening.
//
// The callbacks are tested before each call: an unset one is skipped with
// a log line. Game thread only: the connection manager delivers its events
// during its frame update.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/IEventListener.h"

namespace multiplayer {
class ConnectionManager;
class Peer;
}  // namespace multiplayer

namespace zarn {
namespace multiplayer {

class HostingHelper : public qx::IEventListener {
public:
    static constexpr const char* kListenerName = "HostingHelper";

    typedef boost::function<void(const boost::shared_ptr<::multiplayer::Peer>&)> PeerCallback;

    struct Services {
        // Empty: the process's connection manager.
        boost::shared_ptr<::multiplayer::ConnectionManager> m_Manager;
        // The local player's police and racer career points; empty
        // publishes the running game's (Opponent::CreateSessionInfo).
        boost::function<void(uint32_t& police, uint32_t& racer)> m_CareerPoints;
    };

    HostingHelper(PeerCallback request, PeerCallback cancel, const Services& services = Services());
    ~HostingHelper() override;

    HostingHelper(const HostingHelper&) = delete;
    HostingHelper& operator=(const HostingHelper&) = delete;

    // While a request waits: the manager's Accept (or Reject) of the peer
    // under negotiation. Otherwise nothing. Pending stays as it is.
    void Accept();
    void Reject();

    bool OnEvent(const qx::Event& event) override;

    bool IsPending() const { return m_Pending; }
    bool IsListening() const { return m_Listening; }

private:
    void InternalStopListening();

    PeerCallback m_RequestCallback;
    PeerCallback m_CancelCallback;
    bool m_Pending;
    bool m_Listening;
    boost::shared_ptr<::multiplayer::ConnectionManager> m_Manager;
};

}  // namespace multiplayer
}  // namespace zarn
