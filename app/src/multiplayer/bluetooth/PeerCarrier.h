#pragma once
// What carries a local peer session's messages between the peers of one
// session: the socket carrier (SocketPeerCarrier: AF_UNIX datagram sockets
// in a session folder, between processes) or the in-memory one
// (MemoryPeerCarrier: sessions of one process, for the tests). The session
// (LocalPeerSession) speaks its protocol over it and never sees which.
//
// Main thread, except where said otherwise.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/function.hpp>

namespace multiplayer {
namespace bluetooth {

class PeerCarrier {
public:
    // One received message, on the main thread: the sender's peer id and
    // the bytes (valid only during the call).
    using Receiver = boost::function<void(const std::string& from, const uint8_t* bytes, size_t size)>;

    virtual ~PeerCarrier() = default;

    // Makes this peer reachable in the session under a new peer id (a
    // random decimal string) and starts handing what arrives to the
    // receiver. 0, or the session error code that says why not (30509: the
    // session cannot be enabled), with a log line.
    virtual int Open(const std::string& sessionId, const Receiver& receiver) = 0;
    // Ends reception and makes this peer unreachable; the receiver is not
    // called again. Safe to call twice, and from inside the receiver.
    virtual void Close() = 0;
    // This peer's id once open, else empty.
    virtual const std::string& GetPeerId() const = 0;
    // Puts one message on the way to a peer: 0, or the system's error
    // number (ENOENT: no such peer; ECONNREFUSED: its process is gone).
    virtual int Send(const std::string& to, const uint8_t* bytes, size_t size) = 0;
    // The ids of the session's other peers, in no particular order.
    virtual std::vector<std::string> ListPeers() = 0;
    // A peer whose process is gone (a send gave ECONNREFUSED): what is left
    // of it is cleared away.
    virtual void Forget(const std::string& peerId) = 0;
    // Main thread: hands over what has arrived since the last call.
    virtual void Pump() {}
    // What the carrier's own thread has the main thread run when messages
    // arrive, and now and then without any (the session's Pump, so that its
    // timers run). Set before Open; a carrier without a thread ignores it.
    virtual void SetWake(const boost::function<void()>&) {}
};

}  // namespace bluetooth
}  // namespace multiplayer
