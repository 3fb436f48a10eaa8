/*
 * Runs peer discovery and the connection handshake as small messages over a carrier, keeping a
 * link state for each peer id in m_Remotes. A client's Pump lists the carrier's peers and greets
 * them; a server answers with its name and availability, and the client may then request a link,
 * which the server's side accepts or denies. Data passes only between linked peers. Sends and
 * delegate calls can re-enter the session or close it, so the link is changed before either, and
 * m_Closed is tested again where more work follows. Start must succeed first, and Close is final.
 */
#include "multiplayer/bluetooth/LocalPeerSession.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <set>
#include <utility>

#include "multiplayer/bluetooth/BluetoothLog.h"
#include "multiplayer/bluetooth/PeerMessage.h"
#include "multiplayer/data/Device.h"
#include "qx/log/Guard.h"

namespace multiplayer {
namespace bluetooth {

namespace {

// ENOENT means the peer's path is missing, ECONNREFUSED that nobody listens on it. Other errors,
// such as a full queue, may pass and do not mark a peer as gone.
bool IsGone(int error)
{
    return error == ENOENT || error == ECONNREFUSED;
}

}  // namespace

LocalPeerSession::LocalPeerSession(std::unique_ptr<PeerCarrier> carrier, const Clock& clock)
    : m_Carrier(std::move(carrier)), m_Clock(clock)
{
}

LocalPeerSession::~LocalPeerSession()
{
    // Linked and pending peers are told of the end even when the owner never called Close.
    Close();
}

uint64_t LocalPeerSession::InternalNow() const
{
    if (m_Clock)
        return m_Clock();
    // The steady clock does not jump when the wall time is set, so join deadlines and scan
    // intervals hold. An injected clock must also count milliseconds and not run backwards.
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

const std::string& LocalPeerSession::GetPeerId() const
{
    // The result is a reference, so the case without a carrier needs a string that outlives the
    // call.
    static const std::string none;
    return m_Carrier ? m_Carrier->GetPeerId() : none;
}

bool LocalPeerSession::Start(const std::string& sessionId, const qx::String& displayName, Mode mode)
{
    // A session starts once: a second Start, or one after Close, fails and leaves the running
    // state as it was.
    if (m_Started || m_Closed || !m_Carrier) {
        InternalFailSession(kInProgress, "the session was started already");
        return false;
    }
    // The id becomes a folder name, so a separator or a dot name, which would lead to another
    // folder, is refused. An id of 64 bytes passes and one of 65 does not.
    if (sessionId.empty() || sessionId.size() > 64 || sessionId.find('/') != std::string::npos ||
        sessionId == "." || sessionId == "..") {
        InternalFailSession(kInvalidParameter, "the session id \"" + sessionId + "\" cannot name a folder");
        return false;
    }
    m_Mode = mode;
    // Only a client falls back to the device's name; a server advertises the name it was given,
    // even an empty one.
    m_DisplayName = displayName.empty() && mode == kClient ? data::Device::GetName() : displayName;
    // Both callbacks capture this, so the carrier must not call them once the session is gone;
    // Close closes the carrier for that reason.
    m_Carrier->SetWake([this] { Pump(); });
    const int code = m_Carrier->Open(sessionId, [this](const std::string& from, const uint8_t* bytes, size_t size) {
        InternalReceive(from, bytes, size);
    });
    if (code != 0) {
        InternalFailSession(code, "the session cannot be enabled");
        return false;
    }
    // Set only after the open succeeded: until then Pump returns at once and InternalReceive drops
    // whatever the carrier delivers.
    m_Started = true;
    return true;
}

void LocalPeerSession::SetAvailable(bool available)
{
    if (!m_Started || m_Closed)
        return;
    // On a server this value goes out in the answer to each hello. On a client it switches
    // scanning and the acceptance of newly offered servers; links already made are not touched.
    m_Available = available;
    // A client that starts looking scans at its next pump.
    m_Scanned = false;
}

void LocalPeerSession::ConnectToPeer(const std::string& peerId, float timeoutSeconds)
{
    if (!m_Started || m_Closed)
        return;
    auto it = m_Remotes.find(peerId);
    // Only a server that has answered a hello and is still offered can be joined; knowing its id
    // is not enough.
    if (m_Mode != kClient || it == m_Remotes.end() || !it->second.server || !it->second.available) {
        InternalFailConnection(peerId, kPeerNotFound, "no available server of that id");
        return;
    }
    if (it->second.link != kNoLink) {
        InternalFailConnection(peerId, kInProgress, "already joining or joined");
        return;
    }
    // A negative, infinite or NaN timeout becomes 0, so the attempt expires at the next pump
    // unless the answer has come by then.
    const float seconds = std::isfinite(timeoutSeconds) && timeoutSeconds > 0.0f ? timeoutSeconds : 0.0f;
    // Joining before the request leaves: over the in-memory carrier the
    // answer can arrive inside the send.
    it->second.link = kJoining;
    // Seconds become whole milliseconds: 10.0 gives now + 10000, and 0.25 gives now + 250.
    it->second.deadlineMs = InternalNow() + static_cast<uint64_t>(std::llround(static_cast<double>(seconds) * 1000.0));
    InternalReportState(peerId, kConnecting);
    if (m_Closed)
        return;
    PeerMessage request;
    request.kind = PeerMessage::kConnectRequest;
    request.name = m_DisplayName;
    const int error = InternalSend(peerId, request);
    // The link is looked up again because an answer handled inside the send may already have
    // settled the attempt; a failure is then not reported a second time.
    if (error != 0 && m_Remotes[peerId].link == kJoining) {
        m_Remotes[peerId].link = kNoLink;
        InternalFailConnection(peerId, kConnectionFailed, "the server cannot be reached");
    }
}

void LocalPeerSession::CancelConnectToPeer(const std::string& peerId)
{
    // Works only while the join is pending; once the server has accepted, the link stays.
    InternalEndLink(peerId, kJoining, PeerMessage::kCancel);
}

bool LocalPeerSession::AcceptConnectionFromPeer(const std::string& peerId, Error& error)
{
    // A failure comes back through error and the return value, not through the delegate; error is
    // left untouched on success.
    auto it = m_Remotes.find(peerId);
    if (m_Closed || it == m_Remotes.end() || it->second.link != kRequested) {
        error = Error{Error::kSessionDomain, kNotConnected, "no connection request from that peer"};
        return false;
    }
    // Linked before the answer leaves: the client may send at once.
    it->second.link = kLinked;
    PeerMessage accept;
    accept.kind = PeerMessage::kAccept;
    if (InternalSend(peerId, accept) != 0) {
        // The client never got the answer, so the link is undone and its request is spent; a new
        // one is needed.
        m_Remotes[peerId].link = kNoLink;
        error = Error{Error::kSessionDomain, kConnectionFailed, "the client cannot be reached"};
        return false;
    }
    InternalReportState(peerId, kConnected);
    return true;
}

void LocalPeerSession::DenyConnectionFromPeer(const std::string& peerId)
{
    InternalEndLink(peerId, kRequested, PeerMessage::kDeny);
}

// Ends a pending link from this side and tells the peer. The expected state keeps a late cancel or
// deny from breaking a link that has moved on, and the delegate hears nothing because the caller
// asked for it.
void LocalPeerSession::InternalEndLink(const std::string& peerId, Link expected, uint8_t answer)
{
    auto it = m_Remotes.find(peerId);
    if (m_Closed || it == m_Remotes.end() || it->second.link != expected)
        return;
    it->second.link = kNoLink;
    PeerMessage message;
    message.kind = static_cast<PeerMessage::Kind>(answer);
    InternalSend(peerId, message);
}

void LocalPeerSession::DisconnectFromAllPeers()
{
    // The ids are gathered and the links cleared before the first send, since a send may deliver
    // an answer at once and change the table during the walk. The delegate gets no report of these
    // disconnections.
    std::vector<std::string> told;
    for (auto& entry : m_Remotes) {
        if (entry.second.link == kNoLink)
            continue;
        told.push_back(entry.first);
        entry.second.link = kNoLink;
        // A mark left behind would make the next pump drop a link made anew with this peer in the
        // meantime.
        entry.second.goneWhileSending = false;
    }
    PeerMessage bye;
    bye.kind = PeerMessage::kDisconnect;
    for (const std::string& peerId : told)
        InternalSend(peerId, bye);
}

// Only kAvailable and kConnected can select peers; any other state gives an empty list. A linked
// server counts as connected and no longer as available.
std::vector<std::string> LocalPeerSession::PeersWithConnectionState(PeerState state) const
{
    std::vector<std::string> peers;
    for (const auto& entry : m_Remotes) {
        const Remote& remote = entry.second;
        // A server being joined is still available: the client's
        // reconciliation must not drop the host it waits for.
        if ((state == kAvailable && remote.server && remote.available &&
             (remote.link == kNoLink || remote.link == kJoining)) ||
            (state == kConnected && remote.link == kLinked))
            peers.push_back(entry.first);
    }
    return peers;
}

qx::String LocalPeerSession::DisplayNameForPeer(const std::string& peerId) const
{
    auto it = m_Remotes.find(peerId);
    return it == m_Remotes.end() ? qx::String() : it->second.name;
}

int LocalPeerSession::SendDatagram(const uint8_t* data, std::size_t size, const std::string& to)
{
    // Returns 0 or an errno value. Null, empty and oversized data all give EMSGSIZE before the
    // link is looked at.
    if (!data || size == 0 || size > PeerMessage::kMaxDataBytes)
        return EMSGSIZE;
    auto it = m_Remotes.find(to);
    if (m_Closed || it == m_Remotes.end() || it->second.link != kLinked)
        return ENOTCONN;
    PeerMessage message;
    message.kind = PeerMessage::kData;
    message.data = data;
    message.dataSize = size;
    const int error = InternalSend(to, message);
    // The caller may be walking its peer table: a peer found gone is
    // reported at the next pump, not from inside this call.
    if (IsGone(error))
        it->second.goneWhileSending = true;
    return error;
}

void LocalPeerSession::Pump()
{
    if (!m_Started || m_Closed)
        return;
    // The carrier goes first, so an accept that is already waiting beats a deadline that has
    // passed by this same pump.
    m_Carrier->Pump();
    if (m_Closed)
        return;
    const uint64_t now = InternalNow();
    // What timed out or went away, collected first: each report may change
    // the table (or close the session).
    std::vector<std::string> timedOut, gone;
    for (auto& entry : m_Remotes) {
        Remote& remote = entry.second;
        // The deadline itself counts as late: a join begun at 5000 with 10 seconds expires at
        // 15000, not at 14999.
        if (remote.link == kJoining && now >= remote.deadlineMs) {
            remote.link = kNoLink;
            timedOut.push_back(entry.first);
        }
        if (remote.goneWhileSending) {
            // The mark is cleared whatever the link, but only a peer that is still linked is
            // reported as disconnected.
            remote.goneWhileSending = false;
            if (remote.link == kLinked) {
                remote.link = kNoLink;
                gone.push_back(entry.first);
            }
        }
    }
    PeerMessage cancel;
    cancel.kind = PeerMessage::kCancel;
    for (const std::string& peerId : timedOut) {
        // The cancel lets the server drop the request it may still hold; without it the server
        // would ignore a new request from this client.
        InternalSend(peerId, cancel);
        InternalFailConnection(peerId, kTimedOut, "the server did not answer in time");
        if (m_Closed)
            return;
    }
    for (const std::string& peerId : gone) {
        InternalReportState(peerId, kDisconnected);
        if (m_Closed)
            return;
    }
    // The first scan after SetAvailable runs at once, later ones after kScanIntervalMs.
    if (m_Mode == kClient && m_Available && (!m_Scanned || now - m_LastScanMs >= kScanIntervalMs)) {
        // Both marks are set before the scan: a pump re-entered from it does not scan again, and a
        // SetAvailable called from a report during it can still ask for a fresh scan.
        m_Scanned = true;
        m_LastScanMs = now;
        InternalScan();
    }
}

void LocalPeerSession::Close()
{
    if (m_Closed)
        return;
    // The farewells need the carrier open, so they go before it is closed.
    if (m_Started)
        DisconnectFromAllPeers();
    // From here on messages and pumps are ignored, and clearing the delegate and handler ensures
    // that closing the carrier reports nothing to an owner that may be going away.
    m_Closed = true;
    m_Available = false;
    m_Delegate = nullptr;
    m_ReceiveHandler = nullptr;
    if (m_Carrier)
        m_Carrier->Close();
}

void LocalPeerSession::InternalScan()
{
    const std::vector<std::string> listed = m_Carrier->ListPeers();
    const std::set<std::string> present(listed.begin(), listed.end());
    // Servers that left the folder are unavailable without a word.
    std::vector<std::string> vanished;
    for (const auto& entry : m_Remotes) {
        // Only servers without a link are withdrawn here. A pending join ends by its answer or
        // deadline, a link by a disconnect or a failed send.
        if (entry.second.available && entry.second.link == kNoLink && !present.count(entry.first))
            vanished.push_back(entry.first);
    }
    for (const std::string& peerId : vanished) {
        InternalSetUnavailable(peerId);
        if (m_Closed)
            return;
    }
    PeerMessage hello;
    hello.kind = PeerMessage::kHello;
    // Every listed peer is greeted, since the list does not tell servers from clients; clients
    // ignore the hello. Known servers are greeted again, which refreshes their name and
    // availability.
    for (const std::string& peerId : listed) {
        if (peerId == GetPeerId())
            continue;
        const int error = InternalSend(peerId, hello);
        // The answer may be handled inside the send, and the delegate may then stop the search or
        // close the session.
        if (m_Closed || !m_Available)
            return;
        // A refused peer is still listed though nobody listens, so the carrier is told to forget
        // it; with ENOENT the path is already missing.
        if (error == ECONNREFUSED)
            m_Carrier->Forget(peerId);
        if (IsGone(error))
            InternalSetUnavailable(peerId);
        if (m_Closed || !m_Available)
            return;
    }
}

void LocalPeerSession::InternalSetUnavailable(const std::string& peerId)
{
    auto it = m_Remotes.find(peerId);
    // Reports only a change, so a server that stays away is announced once.
    if (it == m_Remotes.end() || !it->second.available)
        return;
    it->second.available = false;
    // A pending join ends here with the unavailable report alone, and its deadline no longer
    // fires. An established link is kept.
    if (it->second.link == kJoining)
        it->second.link = kNoLink;
    InternalReportState(peerId, kUnavailable);
}

int LocalPeerSession::InternalSend(const std::string& to, const PeerMessage& message)
{
    const orvostl::vector<uint8_t> bytes = message.Write();
    // A message that cannot be encoded yields no bytes and is not sent.
    if (bytes.empty() || !m_Carrier)
        return EINVAL;
    return m_Carrier->Send(to, bytes.data(), bytes.size());
}

void LocalPeerSession::InternalReceive(const std::string& from, const uint8_t* bytes, size_t size)
{
    // The session's own id is skipped so that it never enters its own peer table.
    if (!m_Started || m_Closed || from == GetPeerId())
        return;
    PeerMessage message;
    if (!PeerMessage::Read(bytes, size, message)) {
        QX_LOG(warn) << "LocalPeerSession: a message from " << from << " dropped\n";
        return;
    }
    InternalHandle(from, message);
}

void LocalPeerSession::InternalHandle(const std::string& from, const PeerMessage& message)
{
    // A sender not seen before gets an entry here, with no link and not marked as a server. Each
    // case below checks the role or link it needs and ignores a message that does not fit.
    Remote& remote = m_Remotes[from];
    switch (message.kind) {
    case PeerMessage::kHello:
        if (m_Mode == kServer) {
            PeerMessage info;
            info.kind = PeerMessage::kInfo;
            info.mode = kServer;
            // An unavailable server answers as well, so that clients which list it can withdraw
            // it.
            info.available = m_Available;
            info.name = m_DisplayName;
            InternalSend(from, info);
        }
        break;
    case PeerMessage::kInfo:
        if (m_Mode != kClient || message.mode != kServer)
            break;
        remote.server = true;
        remote.name = message.name;
        if (!message.available) {
            // Also ends a join in progress with that server, through InternalSetUnavailable.
            InternalSetUnavailable(from);
        } else if (!remote.available && m_Available) {
            // Only the change to available is reported; repeated answers to later scans just
            // refresh the name.
            remote.available = true;
            InternalReportState(from, kAvailable);
        }
        break;
    case PeerMessage::kConnectRequest:
        // A client's request reaches the delegate whatever the server's
        // state; the delegate may leave it unanswered (the client then
        // times out).
        if (m_Mode != kServer || remote.link != kNoLink)
            break;
        remote.name = message.name;
        // Set before the delegate is called, because it may accept or deny inside the callback and
        // both need kRequested.
        remote.link = kRequested;
        if (m_Delegate)
            m_Delegate->OnConnectionRequest(from);
        break;
    case PeerMessage::kAccept:
        // An accept can arrive after the client cancelled or timed out; it must not bring the link
        // back.
        if (remote.link != kJoining) {
            QX_LOG(warn) << "LocalPeerSession: an accept from " << from << " that was not asked, ignored\n";
            break;
        }
        // Linked before the report, so the delegate can send data from inside the callback.
        remote.link = kLinked;
        InternalReportState(from, kConnected);
        break;
    case PeerMessage::kDeny:
        if (remote.link != kJoining)
            break;
        remote.link = kNoLink;
        InternalFailConnection(from, kConnectionDeclined, "the connection request was declined");
        break;
    case PeerMessage::kCancel:
        // Once the server has accepted or denied, a cancel that crossed the answer changes
        // nothing.
        if (remote.link != kRequested)
            break;
        remote.link = kNoLink;
        InternalFailConnection(from, kCancelled, "the connection request was cancelled");
        break;
    case PeerMessage::kDisconnect:
        // The same message means different things by link: a linked peer is reported as
        // disconnected, while a client that was still waiting is reported as a cancelled request,
        // since it was never connected.
        if (remote.link == kLinked) {
            remote.link = kNoLink;
            InternalReportState(from, kDisconnected);
        } else if (remote.link == kRequested) {
            remote.link = kNoLink;
            InternalFailConnection(from, kCancelled, "the client left before an answer");
        } else if (remote.link == kJoining) {
            // The server left while asked: it is gone from the list.
            remote.link = kNoLink;
            InternalSetUnavailable(from);
        }
        break;
    case PeerMessage::kData:
        // Data from a peer that is not linked, or with no handler set, is dropped without a log
        // line.
        if (remote.link == kLinked && m_ReceiveHandler)
            m_ReceiveHandler(message.data, message.dataSize, from);
        break;
    }
}

void LocalPeerSession::InternalReportState(const std::string& peerId, PeerState state)
{
    // Nothing is reported after Close, so callers need not test for it first.
    if (m_Delegate && !m_Closed)
        m_Delegate->OnPeerStateChanged(peerId, state);
}

void LocalPeerSession::InternalFailConnection(const std::string& peerId, int code, const char* description)
{
    if (m_Delegate && !m_Closed)
        m_Delegate->OnConnectionWithPeerFailed(peerId, Error{Error::kSessionDomain, code, description});
}

void LocalPeerSession::InternalFailSession(int code, const std::string& description)
{
    // Logged even without a delegate, so a failed start always leaves a trace. The failure does
    // not close the session; that is left to the owner.
    QX_LOG(warn) << "LocalPeerSession: " << description << " (" << code << ")\n";
    if (m_Delegate && !m_Closed)
        m_Delegate->OnSessionFailed(Error{Error::kSessionDomain, code, description});
}

}  // namespace bluetooth
}  // namespace multiplayer
