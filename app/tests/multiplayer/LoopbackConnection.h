#pragma once
// A stand-in for the two-player session that needs no sockets: what one
// side sends is framed as a real datagram (the 24-byte header and the
// payload), parsed back as the receiving side would, and posted at once as
// a peer-data event (1055) from the sending peer to every listener. It
// records the listeners by name and every failed synchronisation (which it
// posts as event 1062). Header-only: the benchmarks share it.
// Peers are numbered as in TestPeers.h.
//
//   LoopbackConnection link(PeerOf(7));          // packets arrive from peer 7
//   link.Send(nullptr, 1001, bytes, 220, false); // every listener hears 1055
//
// It also plays the manager's other contracts as a script: the role and
// which links can be used, the local and connected peers and their link
// levels, a ready barrier with the host's proceed (armed proceeds count
// down in Advance, a peer's withdrawal while one is due cancels it), the
// clock synchronisation's requests, and the reports a test posts: SyncNow,
// SyncFailed, PeerRemove, PeerStatusChanged, Error.
//
//   link.role = LoopbackConnection::Role::Host;
//   link.SetPeerReady(true);
//   ReadyHelper ready(callback, 500, link);      // 1, 2 at once
//   link.Advance(500);                           // 3

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "multiplayer/IConnectionManager.h"
#include "multiplayer/Peer.h"
#include "TestPeers.h"
#include "multiplayer/data/Packet.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/PeerEvent.h"
#include "multiplayer/event/PeerDataEvent.h"
#include "multiplayer/event/SyncEvent.h"
#include "qx/IEventListener.h"

namespace mptest {

class LoopbackConnection : public multiplayer::IConnectionManager {
public:
    explicit LoopbackConnection(const boost::shared_ptr<multiplayer::Peer>& sender = PeerOf(1)) : m_Sender(sender) {}

    // A synchronisation asked for.
    struct SyncRequest {
        uint64_t target;
        uint64_t delayMs;
    };

    void AddListener(qx::IEventListener* listener, const char* name) override
    {
        for (const auto& entry : m_Listeners) {
            if (entry.first == listener)
                return;
        }
        m_Listeners.emplace_back(listener, name ? name : "");
    }
    void RemoveListener(qx::IEventListener* listener) override
    {
        for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it) {
            if (it->first == listener) {
                m_Listeners.erase(it);
                return;
            }
        }
    }
    void Send(const boost::shared_ptr<multiplayer::Peer>&, int32_t type, const uint8_t* payload, size_t size,
              bool) override
    {
        const multiplayer::data::Packet framed(0x00, type, ++m_Sequence, m_TimeStamp, payload, size);
        Deliver(m_Sender, framed.Pack());
    }
    bool IsJoinedHost(const boost::shared_ptr<multiplayer::Peer>& peer) const override
    {
        for (const boost::shared_ptr<multiplayer::Peer>& host : hosts) {
            if (host == peer)
                return true;
        }
        return false;
    }
    void FailSynchronisation() override
    {
        ++failures;
        Post(multiplayer::event::SyncFailedEvent());
    }

    Role GetRole() const override { return role; }
    void SetConnectionType(ConnectionType type) override { connectionType = type; }
    ConnectionType GetConnectionType() const override { return connectionType; }
    bool TestConnectionType() const override
    {
        for (ConnectionType usable : usableTypes) {
            if (usable == connectionType)
                return true;
        }
        return false;
    }
    const boost::shared_ptr<multiplayer::Peer>& GetLocalPeer() const override { return localPeer; }
    const PeerList& GetConnectedPeers() const override { return connectedPeers; }

    void Ready() override
    {
        ++readyCalls;
        localReady = true;
    }
    void Unready() override
    {
        ++unreadyCalls;
        localReady = false;
    }
    bool IsEverybodyReady() const { return localReady && peerReady; }
    // The peer's ready mark as its report would set it: a withdrawal while
    // an armed proceed waits for everybody cancels it (1057).
    void SetPeerReady(bool ready)
    {
        const bool cancels = !ready && m_Armed && IsEverybodyReady();
        peerReady = ready;
        if (cancels) {
            m_Armed = false;
            Post(multiplayer::event::SignalProceedCancelledEvent());
        }
    }
    void Proceed(const multiplayer::data::Proceed& proceed) override
    {
        if (role == Role::Host)
            ApplyProceed(proceed);
    }
    void SetProceedWhenReady(const multiplayer::data::Proceed& proceed, int32_t delayMs) override
    {
        if (role != Role::Host)
            return;
        armedLog.push_back(std::make_pair(proceed, delayMs));
        if (delayMs == 0 && IsEverybodyReady()) {
            ApplyProceed(proceed);
            return;
        }
        m_Armed = true;
        m_ArmedProceed = proceed;
        m_Countdown = delayMs;
    }
    // The armed proceed's countdown runs while everybody is ready.
    void Advance(int32_t ms)
    {
        if (!m_Armed || !IsEverybodyReady())
            return;
        m_Countdown -= ms;
        if (m_Countdown <= 0) {
            m_Armed = false;
            ApplyProceed(m_ArmedProceed);
        }
    }
    bool IsProceedArmed() const { return m_Armed; }
    // A proceed applied here (the host's own, or one received from it):
    // kept, then SignalProceed (1056) to every listener.
    void ApplyProceed(const multiplayer::data::Proceed& proceed)
    {
        m_Proceed = proceed;
        proceeds.push_back(proceed);
        Post(multiplayer::event::SignalProceedEvent());
    }
    const multiplayer::data::Proceed& GetProceed() const override { return m_Proceed; }

    void Synchronise(uint64_t target, uint64_t delayMs) override { syncRequests.push_back(SyncRequest{target, delayMs}); }
    void PostSyncNow(uint64_t target) { Post(multiplayer::event::SyncNowEvent(target, 0)); }
    void PostSyncFailed() { Post(multiplayer::event::SyncFailedEvent()); }
    void PostPeerRemove(const boost::shared_ptr<multiplayer::Peer>& peer)
    {
        Post(multiplayer::event::PeerRemoveEvent(peer));
    }
    // The peer's link at the level (0 good, 1 weak, 2 lost), then its
    // PeerStatusChanged.
    void PostPeerStatus(const boost::shared_ptr<multiplayer::Peer>& peer, int32_t level)
    {
        multiplayer::data::Status& status = peer->GetStatus();
        status.Initialise(0);
        if (level > 0)
            status.OnTicked(1000, 10);  // lost
        if (level == 1)
            status.OnDataReceived(true, 1000);  // an acknowledgement: weak
        Post(multiplayer::event::PeerStatusChangedEvent(peer));
    }
    void PostError(int32_t code, int32_t type) { Post(multiplayer::event::ErrorEvent(code, type)); }

    // Raw datagram bytes from a peer, as the transport would hand them up;
    // bytes that are no datagram are dropped as the transport drops them.
    void Deliver(const boost::shared_ptr<multiplayer::Peer>& peer, const orvostl::vector<uint8_t>& bytes)
    {
        const boost::shared_ptr<multiplayer::data::Packet> packet = boost::make_shared<multiplayer::data::Packet>();
        if (packet->Parse(bytes.data(), bytes.size()))
            Post(multiplayer::event::PeerDataEvent(peer, packet));
    }
    // The answers of the listeners, in list order, of the last post.
    const std::vector<bool>& LastAnswers() const { return m_Answers; }

    void SetTimeStamp(uint64_t timeStamp) { m_TimeStamp = timeStamp; }
    void SetSender(const boost::shared_ptr<multiplayer::Peer>& sender) { m_Sender = sender; }
    const std::vector<std::pair<qx::IEventListener*, std::string>>& Listeners() const { return m_Listeners; }

    int failures = 0;
    // The host list the manager answers IsJoinedHost from; empty at first.
    std::vector<boost::shared_ptr<multiplayer::Peer>> hosts;

    // The script: role None, no link usable, a local peer of its own, no
    // connected peer, nobody ready.
    Role role = Role::None;
    ConnectionType connectionType = ConnectionType::None;
    std::vector<ConnectionType> usableTypes;
    boost::shared_ptr<multiplayer::Peer> localPeer = boost::make_shared<multiplayer::Peer>(qx::String(), 5);
    PeerList connectedPeers;
    bool localReady = false;
    bool peerReady = false;
    int readyCalls = 0;
    int unreadyCalls = 0;
    // Every proceed applied, and every SetProceedWhenReady with its delay.
    std::vector<multiplayer::data::Proceed> proceeds;
    std::vector<std::pair<multiplayer::data::Proceed, int32_t>> armedLog;
    std::vector<SyncRequest> syncRequests;

    // Every listener hears the event, in list order.
    void Post(const qx::Event& event)
    {
        // A listener may remove itself while it hears the event.
        const std::vector<std::pair<qx::IEventListener*, std::string>> listeners = m_Listeners;
        m_Answers.clear();
        for (const auto& entry : listeners)
            m_Answers.push_back(entry.first->OnEvent(event));
    }

private:
    boost::shared_ptr<multiplayer::Peer> m_Sender;
    bool m_Armed = false;
    multiplayer::data::Proceed m_ArmedProceed{0, 0};
    int32_t m_Countdown = 0;
    multiplayer::data::Proceed m_Proceed{0, -1};
    uint32_t m_Sequence = 0;
    uint64_t m_TimeStamp = 0;
    std::vector<std::pair<qx::IEventListener*, std::string>> m_Listeners;
    std::vector<bool> m_Answers;
};

}  // namespace mptest
