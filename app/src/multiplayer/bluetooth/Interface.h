#pragma once
// The second link's backend: a two-player session carried by a local peer
// session (PeerSession over LocalPeerSession) instead of UDP. The backend
// core does everything it does for the first link (peer table,
// verification, reliability, pings, link grades, clock synchronisation);
// this class supplies discovery (a host advertises itself in its session's
// display name), the join handshake (the session's own request, accept and
// deny) and the carriage of datagrams, which flow only once the session is
// confirmed: the stopped state, reached by the host at CommandStop and by
// the client when the host accepts it.
//
// Hosts and clients are named by the text of their session peer id. The
// wrapper exists from Host or Browse until Quit; a wrapper that is quit is
// freed at the next turn of the main-thread queue (or the next command, or
// the backend's end), never inside the call that quit it, since a session
// error quits the backend from inside the session's own callback.
//
// Main thread only, as the backend core; made and destroyed by the
// connection manager on the game thread.

#include <memory>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "multiplayer/BackendInterface.h"
#include "multiplayer/bluetooth/MainThreadPoster.h"
#include "multiplayer/bluetooth/PeerSession.h"

namespace multiplayer {

class DatagramEndpoint;

namespace bluetooth {

class Interface : public BackendInterface, public PeerSession::Owner {
public:
    // Puts a datagram carrier between the wrapper and its session (the
    // impairment shim, for testing); null for none. Called at each start.
    using EndpointMaker = PeerSession::EndpointMaker;
    // Releases what the endpoint holds that is due (called with now at
    // every tick).
    using EndpointPump = boost::function<void(DatagramEndpoint& endpoint, uint64_t nowMs)>;

    Interface(const Settings& settings, qx::IEventListener& listener, const boost::shared_ptr<Peer>& localPeer);
    ~Interface() override;

    // Whether the second link can be offered: the device's model (uname's
    // machine field) is one it is offered on, and the runtime folder that
    // holds the session folders ($XDG_RUNTIME_DIR) is usable.
    static bool Test();
    // False only for the first-generation devices, "iPod1,1" and
    // "iPhone1,1", compared whole.
    static bool IsModelOffered(const qx::String& model);

    bool OnEvent(const qx::Event& event) override;

    void Host() override;
    void Browse() override;
    void RenewBrowse() override;
    void Stop() override;
    void Quit() override;
    void Shutdown() override;
    void UpdateSessionInfo(const boost::shared_ptr<data::SessionInfo>& info) override;
    void Connect(const qx::String& key) override;
    void CancelConnect(const qx::String& key) override;
    void Accept(const qx::String& key) override;
    void Reject(const qx::String& key) override;
    void DoSendData(const data::Packet& packet, const qx::String& key) override;

    // What the wrapper calls.
    bool IsHosting() const override { return GetState() == kHosting; }
    bool IsBrowsing() const override { return GetState() == kBrowsing; }
    bool IsStopped() const override { return GetState() == kStopped; }
    const boost::shared_ptr<Peer>& GetLocalPeer() const override { return BackendInterface::GetLocalPeer(); }
    const Settings& GetSettings() const override { return BackendInterface::GetSettings(); }
    void AddHost(const boost::shared_ptr<Peer>& peer) override;
    void AddConnectionRequest(const boost::shared_ptr<Peer>& peer) override;
    void CancelConnectionRequest(const qx::String& key) override;
    void ConnectionRequestAccepted(const qx::String& key) override;
    void ConnectionRequestDenied(const qx::String& key) override;
    void RemovePeer(const qx::String& key) override;
    void OnPacketReceived(const data::Packet& packet, const qx::String& key) override;
    void OnErrorOccurred(const event::ErrorEvent& error) override;

    // The platform seams. The session maker makes each start's session
    // (by default over sockets in $XDG_RUNTIME_DIR); the poster defers the
    // freeing of quit wrappers (by default the one installed for the
    // process); the endpoint maker wraps the session's datagrams.
    void SetSessionMaker(const PeerSession::SessionMaker& maker) { m_SessionMaker = maker; }
    void SetPoster(const MainThreadPoster& poster) { m_Poster = poster; }
    void SetEndpointMaker(const EndpointMaker& maker, const EndpointPump& pump)
    {
        m_EndpointMaker = maker;
        m_EndpointPump = pump;
    }
    // The wrapper, null while idle.
    PeerSession* GetWrapper() const { return m_Wrapper.get(); }

    // The session over sockets in the runtime folder (empty:
    // $XDG_RUNTIME_DIR), its receive thread posting through the poster
    // (empty: the process's).
    static PeerSession::SessionMaker SocketSessionMaker(const std::string& runtimeFolder = std::string(),
                                                        const MainThreadPoster& poster = MainThreadPoster());

private:
    void InternalStart(bool host);
    void InternalNewWrapper();
    void InternalRetireWrapper();
    void InternalReport(const qx::Event& event);

    PeerSession::SessionMaker m_SessionMaker;
    MainThreadPoster m_Poster;
    EndpointMaker m_EndpointMaker;
    EndpointPump m_EndpointPump;
    std::unique_ptr<PeerSession> m_Wrapper;
    // Quit wrappers the poster could not take, freed at the next command.
    std::vector<boost::shared_ptr<PeerSession>> m_Retired;
};

}  // namespace bluetooth
}  // namespace multiplayer
