#pragma once
// The one object between the game and the local-multiplayer transport. It
// chooses and owns the backend (Wi-Fi or Bluetooth), turns the game's
// wishes (host, join, accept, send, get ready, synchronise, quit) into
// command events for the backend, takes the backend's reports, keeps the
// session's peers and state, and tells the game what happened through
// session events (1044 to 1062) delivered to named listeners.
//
// Roles: None, Host, Client, Quitting (the backend is shutting down),
// Destroyed. States: Idle, Open (hosting and taking join requests, or
// browsing), Joining (one join negotiated with the current peer),
// Connected (closed to new joins), Quitting, Closed (the backend has shut
// down; the next frame update returns to Idle).
//
// Peers (ConnectionManagerPeers.cpp): the map of every reported peer by
// key, the hosts found while browsing, the queue of would-be joiners, the
// peer under negotiation, the connected and the ready peers. A peer that
// leaves goes out of every collection, the ready peers included, and a
// peer reported again under a known key replaces the old record in every
// collection, so that no collection holds a record the map has dropped.
//
// Ready barrier (ConnectionManagerReady.cpp): everybody is ready when the
// local peer is and every connected peer's ready flag is set; a ready
// report from a peer that is no member, or one that left, never counts.
//
// Reports by state (ConnectionManagerReports.cpp): errors and the shutdown
// report are taken in every state; peer reports, readiness, link status and
// data only in a running session (role Host or Client, state Open, Joining
// or Connected); join requests only on a host that is Open or Joining, and
// cancels on a host in any of the three; a join's accept or deny only on a client that is Joining; a
// proceed only on a connected client; the synchroniser's reports only in a
// connected session. Any other is refused with a log line and changes
// nothing.
//
// Threads. Every operation, the frame update and every dispatch run on the
// game thread; the backend lives on the main thread, where the outgoing
// queue is flushed into it and where its platform callbacks arrive; its
// reports come back through the incoming queue, flushed at the start of
// each frame update. The main thread is reached through a MainThread of
// three calls: the one given to the manager (a test's hand-pumped queue),
// else the one the application's resolver gives when a session starts
// (the host's qx::MainThreadQueue), else a queue of the manager's own on
// the game thread that its frame update pumps. The backend and the
// outgoing queue are released on the main thread (waited for), so a
// release never overlaps a flush; a release asked for while the main
// thread is inside a flush into the backend (a teardown raised from a
// backend's own handling) is deferred to the queue's next turn.
//
//   ConnectionManager& manager = ConnectionManager::GetConnectionManager();
//   manager.SetConnectionType(ConnectionManager::ConnectionType::WiFi);
//   manager.StartAsHost();            // CommandHost at the next flush
//   ... every frame: manager.OnUpdate(step), then FlushOutgoingEvents()

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "multiplayer/IConnectionManager.h"
#include "multiplayer/Settings.h"
#include "multiplayer/data/Proceed.h"
#include "qx/IEventListener.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"

namespace qx {
class BufferedEventListener;
}  // namespace qx

namespace multiplayer {

class BackendInterface;
class Peer;

namespace data {
class Packet;
class SessionInfo;
}  // namespace data

namespace event {
class ErrorEvent;
class OutgoingEventListener;
}  // namespace event

class ConnectionManager : public IConnectionManager, private qx::IEventListener {
public:
    // ConnectionType, Role and PeerList are the interface's.
    enum class State { Idle = 0, Open = 1, Joining = 2, Connected = 3, Quitting = 4, Closed = 5 };

    struct ListenerInfo {
        enum { kPending = 0, kActive = 1, kRemoved = 2 };
        qx::IEventListener* listener = nullptr;
        qx::String name;
        int state = kActive;
    };

    typedef std::map<qx::String, boost::shared_ptr<Peer>> PeerMap;
    // Makes the backend of the type (never None) around the incoming queue
    // and the local peer; null when it cannot.
    typedef boost::function<std::unique_ptr<BackendInterface>(
        ConnectionType type, const Settings& settings, qx::IEventListener& incoming,
        const boost::shared_ptr<Peer>& localPeer)>
        BackendMaker;
    typedef boost::function<uint64_t()> TimeSource;
    typedef boost::function<void()> Work;

    // The thread the backend lives on: post queues work without waiting,
    // performAndWait runs it there and returns once it has (at once when
    // called there); both false when the thread takes no more work, which
    // then has not run.
    struct MainThread {
        boost::function<bool(const Work&)> post;
        boost::function<bool(const Work&)> performAndWait;
        boost::function<bool()> isMainThread;
        bool IsSet() const { return post && performAndWait && isMainThread; }
    };
    // The links the process offers: how a backend of a type is made and
    // whether a type can be used now.
    struct Links {
        BackendMaker make;
        boost::function<bool(ConnectionType)> test;
    };

    // The local peer from Peer::LocalPeer; role None, state Idle.
    ConnectionManager();
    // Destroy, then the members go.
    ~ConnectionManager() override;
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // The process's manager, made on the first call and owned by the
    // ordered shutdown (qx::SystemShutdownPointer). Any thread may make it;
    // it is used on the game thread.
    static ConnectionManager& GetConnectionManager();
    // The same manager for the game's holders that keep it (the opponent's
    // car controller, the host monitor): it lives while any holds it, also
    // past a replacement of the slot.
    static boost::shared_ptr<ConnectionManager> GetSharedConnectionManager();
    // Puts another manager in the slot and hands back the one it held (null
    // when none was made), so that a test runs devices side by side or a
    // fresh manager for each case. Null makes the next call build anew.
    static boost::shared_ptr<ConnectionManager> SetConnectionManager(
        const boost::shared_ptr<ConnectionManager>& manager);

    // Nothing in role None or Destroyed. Otherwise Shutdown, the final
    // CommandQuit flushed into the backend on the main thread, the backend
    // and the queues released; role Destroyed.
    void Destroy();

    void SetConnectionType(ConnectionType type) override { m_ConnectionType = type; }
    ConnectionType GetConnectionType() const override { return m_ConnectionType; }
    // Whether the chosen link can be offered now.
    bool TestConnectionType() const override;
    // The application was suspended: Bluetooth may be offered again.
    void OnSuspended() { m_BluetoothBlocked = false; }

    // Only in role None and state Idle: the role, state Open, a new
    // backend, the local peer's host flag, then CommandHost (or
    // CommandBrowse).
    void StartAsHost();
    void StartAsClient();
    // Only in role Host or Client and state Open, Joining or Connected:
    // Quitting both, CommandQuit, every game listener dropped.
    void Shutdown();

    // IConnectionManager. A listener may be added twice and then hears each
    // event twice; one added during a dispatch hears from the next one on,
    // one removed during a dispatch hears nothing more.
    void AddListener(qx::IEventListener* listener, const char* name) override;
    void AddListener(qx::IEventListener* listener, const qx::String& name);
    void RemoveListener(qx::IEventListener* listener) override;
    // A game packet of the type for every peer, sent with the reliable flag
    // when asked (SendData).
    void Send(const boost::shared_ptr<Peer>& peer, int32_t type, const uint8_t* payload, size_t size,
              bool reliable) override;
    void FailSynchronisation() override;
    bool IsJoinedHost(const boost::shared_ptr<Peer>& peer) const override
    {
        return ConfirmInCollection(peer, m_Hosts);
    }

    // In role Host or Client a settings event with a copy of the settings;
    // the settings are marked applied in any role.
    void ApplySettings();
    void SetSessionInfo(const boost::shared_ptr<data::SessionInfo>& info);
    // In role Host or Client only: the packet, copied, for every peer.
    void SendData(const data::Packet& packet);
    // Asks the main thread to flush the outgoing queue, without waiting.
    void FlushOutgoingEvents();

    // The frame: the incoming queue flushed, a finished quit completed,
    // CommandTick, the armed proceed's countdown, SyncNow, the flush asked.
    void OnUpdate(const qx::Timestep& step);

    // Join handshake (ConnectionManagerPeers.cpp).
    // Client: 0 asked (or nothing to do), -1 the host's multiplayer version
    // is higher than ours, +1 lower; nothing is sent for either.
    int Connect(const boost::shared_ptr<Peer>& peer);
    void CancelConnect(const boost::shared_ptr<Peer>& peer);
    // Host, for the peer under negotiation only.
    void Accept(const boost::shared_ptr<Peer>& peer);
    void Reject(const boost::shared_ptr<Peer>& peer);
    // Host, Open, with a connected peer: Connected, CommandStop.
    void ConfirmConnections();
    bool ConfirmInCollection(const boost::shared_ptr<Peer>& peer, const PeerList& collection) const;
    bool ConfirmCurrent(const boost::shared_ptr<Peer>& peer) const;

    // Ready barrier, proceed and clock synchronisation
    // (ConnectionManagerReady.cpp).
    void Ready() override;
    void Unready() override;
    void Proceed(const data::Proceed& proceed) override;
    void SetProceedWhenReady(const data::Proceed& proceed, int32_t delayMs) override;
    void Synchronise(uint64_t target, uint64_t delayMs) override;
    void EndSynchronised();
    bool IsEverybodyReady() const;

    // The settings by reference: the application writes the game id, the
    // debug menu edits the values.
    Settings& GetSettings() { return m_Settings; }
    Role GetRole() const override { return m_Role; }
    State GetState() const { return m_State; }
    // Whether a backend report of this id fits the session's role and
    // state (ConnectionManagerReports.cpp); one that does not is refused
    // with a log line and changes nothing.
    static bool IsReportFitting(int32_t id, Role role, State state);
    // Reports refused so, since construction.
    size_t GetRefusedReportCount() const { return m_RefusedReports; }
    const boost::shared_ptr<Peer>& GetLocalPeer() const override { return m_LocalPeer; }
    const PeerList& GetHosts() const { return m_Hosts; }
    const PeerList& GetConnectedPeers() const override { return m_ConnectedPeers; }
    const PeerList& GetConnectingPeers() const { return m_ConnectingPeers; }
    const PeerList& GetReadyPeers() const { return m_ReadyPeers; }
    const PeerMap& GetPeers() const { return m_Peers; }
    const boost::shared_ptr<Peer>& GetCurrentPeer() const { return m_CurrentPeer; }
    const data::Proceed& GetProceed() const override { return m_Proceed; }
    bool IsProceedArmed() const { return m_ProceedArmed; }
    int32_t GetProceedCountdown() const { return m_ProceedCountdown; }
    bool IsSynchronising() const { return m_Synchronising; }
    bool IsSynchronised() const { return m_Synchronised; }
    // Runs of the transport's synchroniser asked for again so far.
    int GetSyncReasks() const { return m_SyncReasks; }
    const std::list<ListenerInfo>& GetListeners() const { return m_Listeners; }
    // The backend while a session exists; main thread's, read for tests.
    BackendInterface* GetBackend() const { return m_Backend.get(); }

    // Process-wide, set by the application at start-up: the links, and
    // what gives the main thread when a session starts (a MainThread that
    // is not set: none, the manager's own queue stands in).
    static void SetDefaultLinks(const Links& links);
    static void SetMainThreadResolver(const boost::function<MainThread()>& resolver);
    // This manager's own, in place of the defaults (a test's carrier and
    // hand-pumped queue). What the main thread reaches must outlive every
    // session. Set before a session starts.
    void SetMainThread(const MainThread& mainThread) { m_GivenMainThread = mainThread; }
    void SetLinks(const Links& links) { m_Links = links; }
    // Runs the work queued on the manager's own stand-in queue (the frame
    // update does it first thing); how many ran.
    int RunOwnQueue();
    // Replaces the clock read for synchronisation (milliseconds); it is
    // given to each new backend as well. Empty: the platform's time.
    void SetTimeSource(const TimeSource& source) { m_TimeSource = source; }
    uint64_t GetTime() const;

private:
    // The main thread's side of one session: what is freed there.
    struct Transport;

    bool OnEvent(const qx::Event& event) override;

    void Initialise();
    void Deinitialise();
    void InternalReleaseTransport(bool flushFirst);
    const MainThread& InternalMainThread();
    Links InternalLinks() const;
    void InternalPost(const qx::Event& event);
    void InternalDispatch(const qx::Event& event);
    void InternalDropListeners();

    // ConnectionManagerReports.cpp
    bool InternalRefusesReport(const qx::Event& event);

    void OnErrorEvent(const event::ErrorEvent& error);
    void OnBackendShutdownEvent();
    void OnDataReceived(const qx::Event& event);

    // ConnectionManagerPeers.cpp
    bool InternalOnPeerEvent(const qx::Event& event);
    void AddPeerToCollection(const boost::shared_ptr<Peer>& peer, PeerList& collection);
    void AddNewPeer(const boost::shared_ptr<Peer>& peer);
    void RemovePeer(const boost::shared_ptr<Peer>& peer);
    void DeletePeer(const qx::String& name);
    void ProcessConnectingPeers();
    boost::shared_ptr<Peer> InternalFind(const qx::String& name) const;

    // ConnectionManagerReady.cpp
    bool InternalOnReadyEvent(const qx::Event& event);
    void DoProceed(const data::Proceed& proceed);
    void OnProceed(const data::Proceed& proceed);
    void InternalUpdateProceed(int32_t stepMs);
    void InternalUpdateSyncNow();

    Settings m_Settings;
    std::unique_ptr<qx::BufferedEventListener> m_IncomingEvents;
    std::unique_ptr<event::OutgoingEventListener> m_OutgoingEvents;
    std::list<ListenerInfo> m_Listeners;
    int m_DispatchDepth = 0;
    std::unique_ptr<BackendInterface> m_Backend;
    ConnectionType m_ConnectionType = ConnectionType::None;
    Role m_Role = Role::None;
    State m_State = State::Idle;
    size_t m_RefusedReports = 0;
    bool m_BluetoothBlocked = false;
    boost::shared_ptr<Peer> m_LocalPeer;
    PeerMap m_Peers;
    boost::shared_ptr<Peer> m_CurrentPeer;
    PeerList m_Hosts;
    PeerList m_ConnectingPeers;
    PeerList m_ConnectedPeers;
    PeerList m_ReadyPeers;
    bool m_ProceedArmed = false;
    int32_t m_ProceedCountdown = 0;
    data::Proceed m_Proceed{0, -1};
    bool m_Synchronising = false;
    bool m_Synchronised = false;
    bool m_SyncNowPosted = false;
    uint64_t m_SyncTarget = 0;
    uint64_t m_SyncClock = 0;
    // The synchronisation the game asked for: re-asked after a failed run
    // of the transport until its moment (the deadline) has passed.
    uint64_t m_SyncAskedTarget = 0;
    uint64_t m_SyncDeadline = 0;
    bool m_SyncReasking = false;
    int m_SyncReasks = 0;

    MainThread m_GivenMainThread;
    Links m_Links;
    // The main thread of the session now running (or of the last one).
    MainThread m_MainThread;
    // The stand-in queue; game thread only.
    boost::shared_ptr<std::vector<Work>> m_OwnQueue;
    TimeSource m_TimeSource;
};

}  // namespace multiplayer
