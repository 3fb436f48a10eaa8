#pragma once
// The second link's session wrapper: it starts the local peer session
// (LocalPeerSession) as server or client under the session id game id +
// "-bt", advertises the host's multiplayer version, session info and name
// in the session's display name and reads them back on the client, names
// every session peer by a key (the text of its peer id) and keeps the
// mapping both ways, turns the session's peer states, connection requests
// and errors into calls on its owner (the Bluetooth backend) and carries
// the transport's datagrams, always unreliably.
//
// It is the session's delegate: every callback of the session becomes one
// call here, in the order the session makes them. Errors of the session
// error domain become ErrorEvents (1023) by the table in HandleError,
// passed to the owner's OnErrorOccurred; other domains are only logged.
//
// Main thread only. The owner may quit and drop this object from inside
// any of its calls into the owner; it must then keep the object alive
// until that call has returned (the backend defers it to the next turn of
// the main-thread queue).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "multiplayer/bluetooth/LocalPeerSession.h"
#include "qx/QXString.h"

namespace multiplayer {

class DatagramEndpoint;
class Peer;
class Settings;

namespace data {
class Packet;
}
namespace event {
class ErrorEvent;
}

namespace bluetooth {

class PeerSession : public LocalPeerSession::Delegate {
public:
    // What the wrapper asks of and reports to the Bluetooth backend.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual bool IsHosting() const = 0;
        virtual bool IsBrowsing() const = 0;
        virtual bool IsStopped() const = 0;
        virtual const boost::shared_ptr<Peer>& GetLocalPeer() const = 0;
        virtual const Settings& GetSettings() const = 0;

        virtual void AddHost(const boost::shared_ptr<Peer>& peer) = 0;
        virtual void AddConnectionRequest(const boost::shared_ptr<Peer>& peer) = 0;
        virtual void CancelConnectionRequest(const qx::String& key) = 0;
        virtual void ConnectionRequestAccepted(const qx::String& key) = 0;
        virtual void ConnectionRequestDenied(const qx::String& key) = 0;
        virtual void RemovePeer(const qx::String& key) = 0;
        virtual void OnPacketReceived(const data::Packet& packet, const qx::String& key) = 0;
        virtual void OnErrorOccurred(const event::ErrorEvent& error) = 0;
    };
    // Makes the (unstarted) platform session when the wrapper starts.
    using SessionMaker = boost::function<std::unique_ptr<LocalPeerSession>()>;
    // Puts a carrier between the wrapper and its session's datagrams (the
    // impairment shim, for testing); it wraps the session and is made at
    // each start. Null: the session itself.
    using EndpointMaker = boost::function<std::unique_ptr<DatagramEndpoint>(DatagramEndpoint& session)>;

    static constexpr const char* kSessionSuffix = "-bt";

    PeerSession(Owner& owner, const SessionMaker& maker);
    ~PeerSession() override;

    PeerSession(const PeerSession&) = delete;
    PeerSession& operator=(const PeerSession&) = delete;

    void StartHost() { InternalStart(true); }
    void StartBrowser() { InternalStart(false); }
    // The session stops advertising itself.
    void Stop();
    // Leaves every peer and tears the session down; it is kept (closed)
    // until this object goes, since the call may come from inside one of
    // the session's callbacks.
    void Quit();
    void Connect(const qx::String& key);
    void CancelConnect(const qx::String& key);
    void Accept(const qx::String& key);
    void Reject(const qx::String& key);
    void SendData(const data::Packet& packet, const qx::String& key);
    void DataReceived(const uint8_t* data, std::size_t size, const std::string& peerId);

    qx::String GetHostSessionName() const;
    // The host display name: version, S, N, S string fields, N number
    // fields (signed decimals), each followed by ",", then the name.
    static qx::String ConstructHostNameFromInfo(const boost::shared_ptr<Peer>& peer);
    // Reads a host display name into the peer's version, session info and
    // display name. A name that does not follow the grammar (counts other
    // than 0 to 2 strings and 0 to 4 numbers, fewer components than they
    // announce, no name) gives the peer version 0, no session info and the
    // whole text as its name, and false with a log line; nothing is
    // allocated from the counts it claims.
    static bool ExtractInfoFromName(const qx::String& name, const boost::shared_ptr<Peer>& peer);

    qx::String Convert(const std::string& peerId);
    boost::shared_ptr<Peer> CreatePeer(const std::string& peerId);
    // Browsing: reconciles the known hosts with the session's available
    // peers (removes the gone, adds the new).
    void ProcessPeerList();
    void ConnectionRequest(const std::string& peerId);
    void RequestDenied(const std::string& peerId);
    void RequestCancelled(const std::string& peerId);
    void PeerStateChanged(const std::string& peerId, int state);
    void ReportError(const event::ErrorEvent& error);
    // Logs the error; a session-domain error then goes by its code (see the
    // .cpp's table). The peer is null for a session-wide error.
    void HandleError(const LocalPeerSession::Error& error, const std::string* peerId);
    // The ErrorEvent code and type of a session error code; false for the
    // codes that make no event (30502, 30504, unknown ones).
    static bool ErrorEventFor(int sessionCode, int32_t& code, int32_t& type);

    // Session delegate.
    void OnPeerStateChanged(const std::string& peerId, int state) override;
    void OnConnectionRequest(const std::string& peerId) override;
    void OnSessionFailed(const LocalPeerSession::Error& error) override;
    void OnConnectionWithPeerFailed(const std::string& peerId, const LocalPeerSession::Error& error) override;

    void SetEndpointMaker(const EndpointMaker& maker) { m_EndpointMaker = maker; }
    // What the datagrams go through: the endpoint made at start, else the
    // session; null before a start and after Quit.
    DatagramEndpoint* GetEndpoint() const;
    // The session; null before a start and after Quit.
    LocalPeerSession* GetSession() const { return m_Quit ? nullptr : m_Session.get(); }
    const std::string& GetSessionId() const { return m_SessionId; }
    // The peer id stored for a key, or null.
    const std::string* FindIdentifier(const qx::String& key) const;

private:
    void InternalStart(bool host);
    void InternalForget(const qx::String& key);
    // The session and the peer id of a key, or null with a log line naming
    // the operation.
    LocalPeerSession* InternalSessionFor(const qx::String& key, const char* operation, std::string& id);

    Owner& m_Owner;
    SessionMaker m_Maker;
    std::string m_SessionId;
    std::unique_ptr<LocalPeerSession> m_Session;
    // Wraps the session, so it goes first.
    std::unique_ptr<DatagramEndpoint> m_Endpoint;
    EndpointMaker m_EndpointMaker;
    bool m_Quit = false;
    std::map<qx::String, std::string> m_IdentifierByKey;
    std::map<std::string, qx::String> m_KeyByIdentifier;
};

}  // namespace bluetooth
}  // namespace multiplayer
