#pragma once
// A peer-to-peer session between the devices of one room, on this machine:
// a host starts it as server and advertises a display name, clients start
// it as client and see the servers that are available, ask one to connect,
// and the server accepts or denies. Once connected, the two exchange
// datagrams, unreliably (the backend core adds reliability).
//
// The messages (PeerMessage.h) travel over a PeerCarrier: AF_UNIX datagram
// sockets at <runtime folder>/<session id>/<peer id>.s between processes,
// or an in-memory hub between sessions of one process (the tests). Over
// sockets a receive thread of the carrier's own waits for messages and has
// the main thread pump the session; the in-memory hub hands each message
// over inside the sending call, so that what a call starts has happened
// when it returns.
//
// What a client sees: every 500 ms (while it is available) it says HELLO to
// every peer of the session; servers answer INFO (mode, available, display
// name), clients do not. An INFO of an available server makes it available
// (state 0); an INFO with available 0, a peer gone from the folder, ENOENT
// or ECONNREFUSED make a known server unavailable (state 1). The socket of a
// crashed process (ECONNREFUSED) is removed when found.
//
// Joining: the client's ConnectToPeer sends CONNECT_REQ (state 4,
// connecting); the server's delegate hears the request and the server
// accepts (ACCEPT: connected, state 2, on both sides) or denies (DENY: the
// client's connection fails with 30502). A client's cancel (CANCEL) fails
// the server's side with 30504; no answer within the timeout fails the
// client's side with 30503 (and tells the server with CANCEL). A DISCONNECT,
// or a connected peer whose socket is gone, disconnects it (state 3).
//
// Errors reach the delegate with the codes of the session error domain
// (Error::kSessionDomain, 30500 to 30510, 30201 to 30205); a system error
// that fits none is of the system domain. A failed send of data is not
// reported: the datagram is lost like any unreliable one.
//
// Main thread only (the carrier's thread is its own); the delegate is
// called on the main thread, from inside the session's own calls and from
// Pump. A delegate may Close the session from inside any callback; the
// session then delivers nothing more. The session object must outlive the
// callback it is in (its owner defers destroying it).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>

#include "multiplayer/DatagramEndpoint.h"
#include "multiplayer/bluetooth/PeerCarrier.h"
#include "qx/QXString.h"

namespace multiplayer {
namespace bluetooth {

struct PeerMessage;

class LocalPeerSession : public DatagramEndpoint {
public:
    // Session modes as GameKit numbers them.
    enum Mode { kServer = 0, kClient = 1 };
    // Peer states as GameKit numbers them.
    enum PeerState { kAvailable = 0, kUnavailable = 1, kConnected = 2, kDisconnected = 3, kConnecting = 4 };
    // Session error codes.
    enum ErrorCode {
        kInvalidParameter = 30500,
        kPeerNotFound = 30501,
        kConnectionDeclined = 30502,
        kTimedOut = 30503,
        kCancelled = 30504,
        kConnectionFailed = 30505,
        kConnectionClosed = 30506,
        kDataTooBig = 30507,
        kNotConnected = 30508,
        kCannotEnable = 30509,
        kInProgress = 30510,
    };
    static constexpr uint64_t kScanIntervalMs = 500;

    struct Error {
        enum Domain { kSessionDomain, kSystemDomain };
        Domain domain = kSessionDomain;
        int code = 0;
        std::string description;

        const char* GetDomainName() const { return domain == kSessionDomain ? "PeerSessionErrorDomain" : "POSIX"; }
    };

    // The session's callbacks (the session delegate).
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void OnPeerStateChanged(const std::string& peerId, int state) = 0;
        virtual void OnConnectionRequest(const std::string& peerId) = 0;
        virtual void OnSessionFailed(const Error& error) = 0;
        virtual void OnConnectionWithPeerFailed(const std::string& peerId, const Error& error) = 0;
    };
    // Milliseconds of a monotonic clock.
    using Clock = boost::function<uint64_t()>;

    // The carrier is owned; an empty clock means the system's monotonic one.
    LocalPeerSession(std::unique_ptr<PeerCarrier> carrier, const Clock& clock = Clock());
    ~LocalPeerSession() override;

    LocalPeerSession(const LocalPeerSession&) = delete;
    LocalPeerSession& operator=(const LocalPeerSession&) = delete;

    void SetDelegate(Delegate* delegate) { m_Delegate = delegate; }

    // Opens the carrier and starts the session, not yet available. A client
    // without a display name goes by the device's name. False, with the
    // delegate's OnSessionFailed (30509 when the carrier cannot open, 30500
    // for a bad session id) inside this call.
    bool Start(const std::string& sessionId, const qx::String& displayName, Mode mode);
    // Whether servers advertise themselves and clients look for servers.
    void SetAvailable(bool available);
    bool IsAvailable() const { return m_Available; }
    Mode GetMode() const { return m_Mode; }
    const std::string& GetPeerId() const;
    const qx::String& GetDisplayName() const { return m_DisplayName; }

    // Client: asks an available server to connect, failing after the
    // timeout (seconds).
    void ConnectToPeer(const std::string& peerId, float timeoutSeconds);
    void CancelConnectToPeer(const std::string& peerId);
    // Server: answers a request. Accept fails (false, the error filled in)
    // when there is no such request or the client is gone.
    bool AcceptConnectionFromPeer(const std::string& peerId, Error& error);
    void DenyConnectionFromPeer(const std::string& peerId);
    // Tells every connected or joining peer goodbye and forgets them.
    void DisconnectFromAllPeers();
    // The peers now in a state: available servers (kAvailable; one being
    // joined included) or connected peers (kConnected).
    std::vector<std::string> PeersWithConnectionState(PeerState state) const;
    // The name a server advertises or a client asked to join with; empty
    // for a peer not met.
    qx::String DisplayNameForPeer(const std::string& peerId) const;

    // One datagram to a connected peer: 0, ENOTCONN for a peer not
    // connected, EMSGSIZE for no bytes or more than 1023, else the
    // carrier's error number.
    int SendDatagram(const uint8_t* data, std::size_t size, const std::string& to) override;
    // Each datagram of a connected peer, its sender's peer id as `from`.
    void SetReceiveHandler(ReceiveHandler handler) override { m_ReceiveHandler = std::move(handler); }

    // Takes in what the carrier received, scans for servers when due, fails
    // joins that timed out and reports peers found gone while sending. The
    // socket carrier's thread has the main thread call it; the in-memory
    // hub's tests call it as they feed the clock.
    void Pump();
    // Disconnects, ends the carrier and forgets the delegate and the
    // handler; nothing is reported after it. Safe from inside a callback.
    void Close();
    bool IsClosed() const { return m_Closed; }

private:
    enum Link { kNoLink, kJoining, kRequested, kLinked };
    struct Remote {
        qx::String name;
        bool server = false;
        bool available = false;
        Link link = kNoLink;
        uint64_t deadlineMs = 0;
        bool goneWhileSending = false;
    };

    uint64_t InternalNow() const;
    void InternalReceive(const std::string& from, const uint8_t* bytes, size_t size);
    void InternalHandle(const std::string& from, const PeerMessage& message);
    int InternalSend(const std::string& to, const PeerMessage& message);
    void InternalScan();
    void InternalSetUnavailable(const std::string& peerId);
    // A link in the expected state ends, the peer told with the answer.
    void InternalEndLink(const std::string& peerId, Link expected, uint8_t answer);
    void InternalReportState(const std::string& peerId, PeerState state);
    void InternalFailConnection(const std::string& peerId, int code, const char* description);
    void InternalFailSession(int code, const std::string& description);

    std::unique_ptr<PeerCarrier> m_Carrier;
    Clock m_Clock;
    Delegate* m_Delegate = nullptr;
    ReceiveHandler m_ReceiveHandler;
    Mode m_Mode = kServer;
    qx::String m_DisplayName;
    bool m_Started = false;
    bool m_Available = false;
    bool m_Closed = false;
    uint64_t m_LastScanMs = 0;
    bool m_Scanned = false;
    std::map<std::string, Remote> m_Remotes;
};

}  // namespace bluetooth
}  // namespace multiplayer
