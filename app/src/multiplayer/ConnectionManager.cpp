#include "multiplayer/ConnectionManager.h"

#include <mutex>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "multiplayer/BackendInterface.h"
#include "multiplayer/Peer.h"
#include "multiplayer/data/Packet.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/OutgoingEventListener.h"
#include "multiplayer/event/PeerDataEvent.h"
#include "multiplayer/event/SyncEvent.h"
#include "qx/BufferedEventListener.h"
#include "qx/Platform.h"
#include "qx/SystemShutdown.h"
#include "qx/log/LogBuffer.h"

namespace multiplayer {

namespace {

// What the ordered shutdown owns: the slot, so that a test can swap the
// manager in it.
struct InstanceSlot {
    boost::shared_ptr<ConnectionManager> manager;
};

std::mutex& SlotLock()
{
    static std::mutex lock;
    return lock;
}

qx::SystemShutdownPointer<InstanceSlot>*& SlotItem()
{
    // Never destroyed here: the shutdown list owns the item's object, and
    // the item itself goes at exit with the static below.
    static qx::SystemShutdownPointer<InstanceSlot>* item = nullptr;
    return item;
}

InstanceSlot& InternalSlot()
{
    qx::SystemShutdownPointer<InstanceSlot>*& item = SlotItem();
    if (!item || !item->Get()) {
        // After the ordered shutdown a late caller gets a new slot (and a
        // new registration), never a dangling one.
        static std::vector<std::unique_ptr<qx::SystemShutdownPointer<InstanceSlot>>> items;
        items.emplace_back(new qx::SystemShutdownPointer<InstanceSlot>(new InstanceSlot));
        item = items.back().get();
    }
    return *item->Get();
}

struct Defaults {
    ConnectionManager::Links links;
    boost::function<ConnectionManager::MainThread()> resolver;
};

Defaults& TheDefaults()
{
    static Defaults defaults;
    return defaults;
}

}  // namespace

// The objects one session keeps on the main thread's side, released there
// in this order: the outgoing queue (its target is the backend), the
// backend (its listener is the incoming queue), the incoming queue.
struct ConnectionManager::Transport {
    std::unique_ptr<event::OutgoingEventListener> outgoing;
    std::unique_ptr<BackendInterface> backend;
    std::unique_ptr<qx::BufferedEventListener> incoming;
    bool flushFirst = false;

    // Work dropped unrun (a queue that goes with work in it) still frees in
    // order.
    ~Transport()
    {
        flushFirst = false;
        Release();
    }

    void Release()
    {
        if (flushFirst && outgoing)
            outgoing->Flush();
        outgoing.reset();
        backend.reset();
        incoming.reset();
    }
};

ConnectionManager::ConnectionManager() : m_LocalPeer(Peer::LocalPeer()) {}

ConnectionManager::~ConnectionManager()
{
    Destroy();
    // Destroy leaves nothing in role None; a manager that never ran a
    // session may still hold a queue of its own.
    if (m_Backend || m_OutgoingEvents || m_IncomingEvents)
        InternalReleaseTransport(false);
}

ConnectionManager& ConnectionManager::GetConnectionManager()
{
    return *GetSharedConnectionManager();
}

boost::shared_ptr<ConnectionManager> ConnectionManager::GetSharedConnectionManager()
{
    std::lock_guard<std::mutex> guard(SlotLock());
    InstanceSlot& slot = InternalSlot();
    if (!slot.manager)
        slot.manager.reset(new ConnectionManager);
    return slot.manager;
}

boost::shared_ptr<ConnectionManager> ConnectionManager::SetConnectionManager(
    const boost::shared_ptr<ConnectionManager>& manager)
{
    std::lock_guard<std::mutex> guard(SlotLock());
    InstanceSlot& slot = InternalSlot();
    boost::shared_ptr<ConnectionManager> previous = slot.manager;
    slot.manager = manager;
    return previous;
}

void ConnectionManager::Destroy()
{
    if (m_Role == Role::None || m_Role == Role::Destroyed)
        return;
    Shutdown();
    // The final CommandQuit reaches the backend: the flush runs on the main
    // thread with the release, never beside a flush of its own.
    InternalReleaseTransport(true);
    m_Role = Role::Destroyed;
}

void ConnectionManager::SetDefaultLinks(const Links& links)
{
    std::lock_guard<std::mutex> guard(SlotLock());
    TheDefaults().links = links;
}

void ConnectionManager::SetMainThreadResolver(const boost::function<MainThread()>& resolver)
{
    std::lock_guard<std::mutex> guard(SlotLock());
    TheDefaults().resolver = resolver;
}

ConnectionManager::Links ConnectionManager::InternalLinks() const
{
    if (m_Links.make || m_Links.test)
        return m_Links;
    std::lock_guard<std::mutex> guard(SlotLock());
    return TheDefaults().links;
}

bool ConnectionManager::TestConnectionType() const
{
    if (m_ConnectionType == ConnectionType::None)
        return false;
    if (m_ConnectionType == ConnectionType::Bluetooth && m_BluetoothBlocked)
        return false;
    const Links links = InternalLinks();
    return links.test && links.test(m_ConnectionType);
}

uint64_t ConnectionManager::GetTime() const
{
    return m_TimeSource ? m_TimeSource() : qx::Platform::GetPlatform().GetTime();
}

// Transport ----------------------------------------------------------------

const ConnectionManager::MainThread& ConnectionManager::InternalMainThread()
{
    if (m_MainThread.IsSet())
        return m_MainThread;
    if (m_GivenMainThread.IsSet()) {
        m_MainThread = m_GivenMainThread;
        return m_MainThread;
    }
    boost::function<MainThread()> resolver;
    {
        std::lock_guard<std::mutex> guard(SlotLock());
        resolver = TheDefaults().resolver;
    }
    if (resolver)
        m_MainThread = resolver();
    if (!m_MainThread.IsSet()) {
        // No host: a queue of our own on this thread, which the frame
        // update pumps. Work that waits runs at once: the caller is on it.
        if (!m_OwnQueue)
            m_OwnQueue = boost::make_shared<std::vector<Work>>();
        boost::weak_ptr<std::vector<Work>> queue = m_OwnQueue;
        m_MainThread.post = [queue](const Work& work) {
            boost::shared_ptr<std::vector<Work>> held = queue.lock();
            if (!held || !work)
                return false;
            held->push_back(work);
            return true;
        };
        m_MainThread.performAndWait = [](const Work& work) {
            if (!work)
                return false;
            work();
            return true;
        };
        m_MainThread.isMainThread = [] { return true; };
    }
    return m_MainThread;
}

int ConnectionManager::RunOwnQueue()
{
    if (!m_OwnQueue)
        return 0;
    // What is queued now; work queued meanwhile waits for the next turn.
    std::vector<Work> pending;
    pending.swap(*m_OwnQueue);
    for (const Work& work : pending)
        work();
    return static_cast<int>(pending.size());
}

void ConnectionManager::InternalReleaseTransport(bool flushFirst)
{
    boost::shared_ptr<Transport> transport = boost::make_shared<Transport>();
    transport->outgoing = std::move(m_OutgoingEvents);
    transport->backend = std::move(m_Backend);
    transport->incoming = std::move(m_IncomingEvents);
    transport->flushFirst = flushFirst;
    if (!transport->outgoing && !transport->backend && !transport->incoming)
        return;
    const MainThread& mainThread = InternalMainThread();
    if (mainThread.isMainThread() && transport->outgoing && transport->outgoing->IsFlushing()) {
        // Asked from inside the backend's own handling of a command: it
        // cannot go under its caller. The running flush delivers what is
        // still queued; the rest goes on the queue's next turn.
        if (!mainThread.post([transport] { transport->Release(); }))
            QX_LOG(qx::log::error) << "ConnectionManager: main thread closed during a flush; backend kept\n";
        return;
    }
    if (!mainThread.performAndWait([transport] { transport->Release(); })) {
        // The main thread takes no more work: nothing flushes any more but
        // a flush already running, which the outgoing queue's destructor
        // waits for.
        transport->Release();
    }
}

void ConnectionManager::Initialise()
{
    InternalReleaseTransport(false);
    // Each session asks afresh: the host's queue may have come or gone.
    m_MainThread = MainThread();
    const MainThread mainThread = InternalMainThread();
    m_IncomingEvents.reset(new qx::BufferedEventListener(*this));
    if (m_ConnectionType != ConnectionType::None) {
        const Links links = InternalLinks();
        if (links.make)
            m_Backend = links.make(m_ConnectionType, m_Settings, *m_IncomingEvents, m_LocalPeer);
        if (!m_Backend)
            QX_LOG(qx::log::warn) << "ConnectionManager: no backend made for link "
                                  << static_cast<int>(m_ConnectionType) << "\n";
        else if (m_TimeSource)
            m_Backend->SetClock(m_TimeSource);
    }
    m_Settings.ClearChanged();
    if (m_Backend)
        m_OutgoingEvents.reset(new event::OutgoingEventListener(*m_Backend, mainThread.post));
}

void ConnectionManager::Deinitialise()
{
    InternalReleaseTransport(false);
    m_LocalPeer->ResetLocal();
    m_Peers.clear();
    m_Hosts.clear();
    m_ConnectingPeers.clear();
    m_ConnectedPeers.clear();
    m_ReadyPeers.clear();
    m_CurrentPeer.reset();
    m_ProceedArmed = false;
    m_ProceedCountdown = 0;
    m_Proceed = data::Proceed{0, -1};
    m_Synchronising = false;
    m_Synchronised = false;
    m_SyncNowPosted = false;
    m_SyncReasking = false;
    m_SyncTarget = 0;
    m_SyncClock = 0;
}

void ConnectionManager::InternalPost(const qx::Event& event)
{
    if (m_OutgoingEvents)
        m_OutgoingEvents->OnEvent(event);
}

// Starting and ending --------------------------------------------------------

void ConnectionManager::StartAsHost()
{
    if (m_Role != Role::None || m_State != State::Idle)
        return;
    m_Role = Role::Host;
    m_State = State::Open;
    Initialise();
    m_LocalPeer->SetFlags(Peer::kHost, true);
    InternalPost(event::CommandHostEvent());
}

void ConnectionManager::StartAsClient()
{
    if (m_Role != Role::None || m_State != State::Idle)
        return;
    m_Role = Role::Client;
    m_State = State::Open;
    Initialise();
    m_LocalPeer->SetFlags(Peer::kHost, false);
    InternalPost(event::CommandBrowseEvent());
}

void ConnectionManager::Shutdown()
{
    if (m_Role != Role::Host && m_Role != Role::Client)
        return;
    if (m_State != State::Open && m_State != State::Joining && m_State != State::Connected)
        return;
    m_State = State::Quitting;
    m_Role = Role::Quitting;
    InternalPost(event::CommandQuitEvent());
    InternalDropListeners();
}

// Listeners -------------------------------------------------------------------

void ConnectionManager::AddListener(qx::IEventListener* listener, const char* name)
{
    AddListener(listener, qx::StringFromCString(name ? name : ""));
}

void ConnectionManager::AddListener(qx::IEventListener* listener, const qx::String& name)
{
    if (!listener) {
        QX_LOG(qx::log::warn) << "ConnectionManager: null listener refused\n";
        return;
    }
    ListenerInfo info;
    info.listener = listener;
    info.name = name;
    info.state = m_DispatchDepth > 0 ? ListenerInfo::kPending : ListenerInfo::kActive;
    m_Listeners.push_back(info);
}

void ConnectionManager::RemoveListener(qx::IEventListener* listener)
{
    for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it) {
        if (it->listener != listener || it->state == ListenerInfo::kRemoved)
            continue;
        if (m_DispatchDepth > 0)
            it->state = ListenerInfo::kRemoved;
        else
            m_Listeners.erase(it);
        return;
    }
}

void ConnectionManager::InternalDropListeners()
{
    if (m_DispatchDepth > 0) {
        for (ListenerInfo& info : m_Listeners)
            info.state = ListenerInfo::kRemoved;
    } else {
        m_Listeners.clear();
    }
}

void ConnectionManager::InternalDispatch(const qx::Event& event)
{
    ++m_DispatchDepth;
    // Entries added meanwhile go to the back of the list, after the last
    // one present now; std::list keeps the iterators of the others valid.
    const size_t present = m_Listeners.size();
    auto it = m_Listeners.begin();
    for (size_t i = 0; i < present && it != m_Listeners.end(); ++i, ++it) {
        if (it->state == ListenerInfo::kActive)
            it->listener->OnEvent(event);
    }
    if (--m_DispatchDepth == 0) {
        for (auto entry = m_Listeners.begin(); entry != m_Listeners.end();) {
            if (entry->state == ListenerInfo::kRemoved) {
                entry = m_Listeners.erase(entry);
            } else {
                entry->state = ListenerInfo::kActive;
                ++entry;
            }
        }
    }
}

// Settings, session info and data ---------------------------------------------

void ConnectionManager::ApplySettings()
{
    if (m_Role == Role::Host || m_Role == Role::Client)
        InternalPost(event::SettingsEvent(m_Settings));
    m_Settings.ClearChanged();
}

void ConnectionManager::SetSessionInfo(const boost::shared_ptr<data::SessionInfo>& info)
{
    m_LocalPeer->SetSessionInfo(info);
    if (m_OutgoingEvents)
        InternalPost(event::SessionInfoUpdateEvent(info));
}

void ConnectionManager::SendData(const data::Packet& packet)
{
    if (m_Role != Role::Host && m_Role != Role::Client)
        return;
    InternalPost(event::DataReceivedEvent(qx::String(), boost::make_shared<data::Packet>(packet)));
}

void ConnectionManager::Send(const boost::shared_ptr<Peer>&, int32_t type, const uint8_t* payload, size_t size,
                             bool reliable)
{
    if (size > data::Packet::kMaxPayloadSize) {
        QX_LOG(qx::log::warn) << "ConnectionManager: packet " << type << " of " << size
                              << " bytes is over the largest payload; not sent\n";
        return;
    }
    SendData(data::Packet(reliable ? 0x02 : 0x00, type, 0, 0, payload, size));
}

void ConnectionManager::FlushOutgoingEvents()
{
    if (m_OutgoingEvents)
        m_OutgoingEvents->FlushOnMainThread();
}

// Frame and events --------------------------------------------------------------

void ConnectionManager::OnUpdate(const qx::Timestep& step)
{
    if (m_Role == Role::Destroyed)
        return;
    // Without a host the manager's own queue stands in for the main thread.
    RunOwnQueue();
    if (m_IncomingEvents)
        m_IncomingEvents->Flush();
    if (m_Role == Role::Quitting && m_State == State::Closed) {
        m_Role = Role::None;
        m_State = State::Idle;
        Deinitialise();
        return;
    }
    if (m_Role != Role::None && m_Role != Role::Destroyed) {
        InternalPost(event::CommandTickEvent());
        InternalUpdateProceed(step.GetMilliseconds());
        InternalUpdateSyncNow();
    }
    FlushOutgoingEvents();
}

bool ConnectionManager::OnEvent(const qx::Event& event)
{
    if (InternalRefusesReport(event))
        return true;
    switch (event.GetEventId()) {
    case event::kErrorEventId:
        if (const event::ErrorEvent* error = dynamic_cast<const event::ErrorEvent*>(&event)) {
            OnErrorEvent(*error);
            return true;
        }
        return false;
    case event::kBackendShutdownEventId:
        if (!dynamic_cast<const event::BackendShutdownEvent*>(&event))
            return false;
        OnBackendShutdownEvent();
        return true;
    case event::kBackendPeerDataReceivedEventId:
        if (!dynamic_cast<const event::DataReceivedEvent*>(&event))
            return false;
        OnDataReceived(event);
        return true;
    default:
        break;
    }
    return InternalOnPeerEvent(event) || InternalOnReadyEvent(event);
}

void ConnectionManager::OnDataReceived(const qx::Event& event)
{
    const event::DataReceivedEvent& data = static_cast<const event::DataReceivedEvent&>(event);
    const boost::shared_ptr<Peer> peer = InternalFind(data.GetKey());
    if (!peer || !data.GetPacket())
        return;
    InternalDispatch(event::PeerDataEvent(peer, data.GetPacket()));
}

void ConnectionManager::OnErrorEvent(const event::ErrorEvent& error)
{
    if (error.GetType() == 1 && error.GetCode() == 6)
        m_BluetoothBlocked = true;
    InternalDispatch(error);
    if (error.GetType() != 0)
        Shutdown();
}

void ConnectionManager::OnBackendShutdownEvent()
{
    if (m_State == State::Quitting && m_Role == Role::Quitting)
        m_State = State::Closed;
    // Called from inside a flush, never from a dispatch: no entry is being
    // visited.
    m_Listeners.clear();
    m_DispatchDepth = 0;
}

}  // namespace multiplayer
