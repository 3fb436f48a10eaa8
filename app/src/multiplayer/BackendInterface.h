#pragma once
// The common base of the two transports (the Wi-Fi and the Bluetooth
// backend): everything that does not depend on the link. It keeps a table
// of the remote peers it hears from, numbers every outgoing datagram, sends
// reliable datagrams one at a time and resends them until acknowledged,
// acknowledges, de-duplicates and orders what arrives, pings the peers and
// measures round trips, grades every link, drives the clock synchroniser,
// carries the ready, unready and proceed signals and hands game data up and
// down.
//
// The connection manager talks to it only through events: commands come
// down through OnEvent (1024 to 1030, 1033, 1035 to 1041, 1043, 1058, 1060,
// 1062) and reports go up to the listener (1023, 1031, 1039 to 1043, 1062;
// the synchroniser adds 1059 and 1062). A derived backend supplies
// discovery, the join handshake and the carriage of one datagram to one
// peer (DoSendData), and passes everything it receives through
// ParseDatagram and Verify, then its own handling or ProcessPacket
// (ReceiveDatagram does all three for a backend without types of its own).
//
// Reliability: one send sequence for all peers and types; at most one
// reliable datagram outstanding per backend (one sequence, possibly to
// several peers), resent at every queue run until acknowledged, the next
// leaving at the first queue run that finds nothing in flight. Timed work
// runs from CommandTick; an accumulator acts only once it exceeds its
// interval, never when equal.
//
// Safety: at most kMaxUnknownPeers entries the frontend was not told about
// are made from received datagrams, and those are never pinged, so that a
// stranger cannot make the backend reflect datagrams at it; a datagram over
// the largest wire size is dropped unacknowledged before Verify; the local
// peer is the backend's own deep copy, changed only by its command events.
//
// Threads: made and destroyed on the game thread by the connection manager;
// everything else on the main thread (commands by the manager's flush,
// datagrams posted by the carrier). No lock.

#include <cstddef>
#include <cstdint>
#include <deque>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "multiplayer/Peer.h"
#include "multiplayer/Settings.h"
#include "multiplayer/Synchroniser.h"
#include "multiplayer/data/Header.h"
#include "multiplayer/data/Packet.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/data/Status.h"
#include "qx/GameTimer.h"
#include "qx/IEventListener.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"

namespace multiplayer {

namespace event {
class ErrorEvent;
}

class BackendInterface : public qx::IEventListener {
public:
    enum BackendState {
        kIdle = 0,
        kHosting = 1,
        kBrowsing = 2,
        kStopped = 3,
    };

    // The value of a table entry: one remote peer.
    struct PeerData {
        // Reported upward; set by the derived backend when it reports the peer.
        bool knownToFrontend = false;
        // Lowest sequences still accepted, without and with flag 0x02.
        uint32_t nextUnreliableSequence = 0;
        uint32_t nextReliableSequence = 0;
        // Reliable datagrams for this peer not yet sent, shared between peers.
        std::deque<boost::shared_ptr<data::Packet>> sendQueue;
        // The reliable datagram sent and not yet acknowledged.
        boost::shared_ptr<data::Packet> inFlight;
        Synchroniser::PeerSyncData syncData;
        data::Status status;
    };

    // The transport's own datagram types; game data is every type above 1000.
    enum TransportType : int32_t {
        kTypeDetailsRequest = 1,
        kTypeHostDetails = 2,
        kTypeConnectionRequest = 3,
        kTypeConnectionCancel = 4,
        kTypeConnectionAccept = 5,
        kTypeConnectionReject = 6,
        kTypeQuit = 8,
        kTypeReady = 9,
        kTypeUnready = 10,
        kTypeProceed = 11,
        kTypePing = 16,
        kTypePong = 17,
        kTypeSyncEnter = 18,
        kTypeSyncSample = 19,
        kTypeSyncSamplesComplete = 20,
        kTypeSyncCalculate = 21,
        kTypeSyncFailed = 22,
        kTypeSyncLeave = 23,
    };

    typedef boost::unordered_map<qx::String, PeerData> PeerTable;
    // Reads the backend's clock in milliseconds.
    typedef boost::function<uint64_t()> Clock;

    // Entries unknown to the frontend that received datagrams may make.
    static constexpr size_t kMaxUnknownPeers = 16;

    // Copies the settings and (deeply) the local peer; keeps the listener.
    // State idle, empty table, every counter 0. The clock is the
    // platform's (qx::Platform::GetTime).
    BackendInterface(const Settings& settings, qx::IEventListener& listener,
                     const boost::shared_ptr<Peer>& localPeer);
    BackendInterface(const BackendInterface&) = delete;
    BackendInterface& operator=(const BackendInterface&) = delete;
    ~BackendInterface() override;

    // The command dispatch; true when a handler took the event.
    bool OnEvent(const qx::Event& event) override;

    virtual void Host() = 0;
    virtual void Browse() = 0;
    virtual void RenewBrowse() = 0;
    virtual void Stop() = 0;
    virtual void Quit() = 0;
    virtual void Shutdown() = 0;
    virtual void UpdateSessionInfo(const boost::shared_ptr<data::SessionInfo>& info) = 0;
    virtual void Connect(const qx::String& key) = 0;
    virtual void CancelConnect(const qx::String& key) = 0;
    virtual void Accept(const qx::String& key) = 0;
    virtual void Reject(const qx::String& key) = 0;
    // True for acknowledgements, pings and pongs, and for everything while
    // stopped: such datagrams from a key without an entry are dropped.
    virtual bool ShouldIgnoreFromUnknown(const data::Header& header);
    virtual void OnPeerPurged(const qx::String& key);
    // Puts one datagram on the link to one peer.
    virtual void DoSendData(const data::Packet& packet, const qx::String& key) = 0;

    // False (with a log line) for fewer bytes than a header, more than the
    // largest datagram (kept whole no payload would survive, and a reliable
    // one would be acknowledged unread) or a wrong magic; otherwise the
    // packet holds the datagram.
    static bool ParseDatagram(const uint8_t* bytes, size_t size, data::Packet& packet);
    // ParseDatagram, Verify, ProcessPacket; true when the datagram was handled.
    bool ReceiveDatagram(const uint8_t* bytes, size_t size, const qx::String& key);

    // Whether a received datagram is to be handled: checks the magic,
    // handles acknowledgements, acknowledges reliable datagrams, drops old
    // and duplicate sequences, checks the common-clock stamp and grades the
    // link.
    bool Verify(const data::Packet& packet, const qx::String& key);
    // Handles a verified datagram by its type.
    void ProcessPacket(const data::Packet& packet, const qx::String& key);

    // Numbers (and, unless reliable or unstamped, stamps) the shared packet
    // and sends it to the key, or to every peer when key is null or empty.
    void SendData(boost::shared_ptr<data::Packet>& packet, const qx::String* key);
    // A copy of the packet to every peer.
    void SendData(data::Packet& packet);
    // A copy of the packet to the key (empty: every peer).
    void SendData(data::Packet& packet, const qx::String& key);
    // A reliable header-only datagram of the type to every peer: the ready,
    // unready and synchronisation signals.
    void SendSignal(int32_t type);

    // The entry, made first when missing (its status initialised with now).
    PeerData& GetPeerData(const qx::String& key);
    // The entry or null; never makes one.
    const PeerData* FindPeerData(const qx::String& key) const;
    const PeerTable& GetPeerTable() const { return m_Peers; }
    // Makes the entry when missing; a peer no longer known whose link is
    // not good is purged.
    void SetPeerKnownToFrontend(const qx::String& key, bool known);
    // OnPeerPurged, then removal with its queue and datagram in flight.
    void PurgePeer(const qx::String& key);
    void PurgeAllExceptPeer(const qx::String& key);
    void PurgeAllUnknownToFrontend();

    void StateTransition(BackendState state) { m_State = state; }
    bool CanStateTransition(int state) const;
    BackendState GetState() const { return m_State; }

    // Shuts down first for an error of a type other than 0; then reports it.
    void OnErrorOccurred(const event::ErrorEvent& error);
    // The timed work of one CommandTick: renewed browsing, resends, the
    // synchroniser, pings and the aging of every link.
    void Tick(qx::Timestep step);

    // Called with now at the start of every tick (a carrier's delayed
    // datagrams released, for one); empty for none.
    void SetPump(const boost::function<void(uint64_t)>& pump) { m_Pump = pump; }
    // Replaces the clock (a test's virtual one, or one per simulated
    // device); an empty clock puts the platform's back.
    void SetClock(const Clock& clock);
    uint64_t GetNow();

    const Settings& GetSettings() const { return m_Settings; }
    qx::IEventListener& GetListener() { return m_Listener; }
    // The backend's own record of this device.
    const boost::shared_ptr<Peer>& GetLocalPeer() const { return m_LocalPeer; }
    Synchroniser& GetSynchroniser() { return m_Synchroniser; }
    const Synchroniser& GetSynchroniser() const { return m_Synchroniser; }
    uint32_t GetSendSequence() const { return m_SendSequence; }
    bool IsResendPending() const { return m_ResendPending; }

protected:
    // Sends every datagram in flight again, or, with none, the queued
    // datagrams of the lowest front sequence.
    void ProcessQueues();
    void UpdatePeerStatus(const qx::String& key, data::Status& status, bool acknowledgement);
    void UpdatePeerStatuses(uint64_t now);

private:
    bool InternalOnIdleEvent(const qx::Event& event);
    void InternalSend(boost::shared_ptr<data::Packet>& packet, const qx::String* key, bool knownOnly);
    void InternalOnPong(const data::Packet& packet, const qx::String& key);
    void InternalOnSyncEnter(uint64_t target, uint64_t clock);
    bool InternalEveryPeerInSyncState(int32_t state) const;
    // Every peer's synchronisation state back to 0 (not entered).
    void InternalForgetSyncEntries();
    size_t InternalCountUnknownPeers() const;

    PeerTable m_Peers;
    Settings m_Settings;
    qx::IEventListener& m_Listener;
    boost::shared_ptr<Peer> m_LocalPeer;
    BackendState m_State = kIdle;
    qx::GameTimer m_Timer;
    uint32_t m_SendSequence = 0;
    bool m_ResendPending = false;
    uint32_t m_ResendAccumulator = 0;
    uint32_t m_PingAccumulator = 0;
    uint32_t m_RenewBrowseAccumulator = 0;
    Synchroniser m_Synchroniser;
    boost::function<void(uint64_t)> m_Pump;
};

}  // namespace multiplayer
