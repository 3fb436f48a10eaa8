/*
 * Drives one two-player session through its states, from the lobby to the end of the race and
 * back. SetState checks each move against IsAllowed, then does the work of leaving the old state
 * and entering the new one. Connection work goes through the functions in Services, while the
 * helpers for readiness, clock synchronisation, in-race sending and session events are made when
 * needed and dropped when their phase ends. Callbacks handed to the shared session listener hold
 * only a weak reference to m_Alive, so they can tell whether the flow still exists.
 */
#include "zarn/multiplayer/ZARNMultiplayer.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/Peer.h"
#include "multiplayer/data/Packet.h"
#include "qx/Timestep.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "zarn/event/race/IRaceView.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/IMultiplayerHost.h"
#include "zarn/multiplayer/InGameHelper.h"
#include "zarn/multiplayer/Connection.h"
#include "zarn/multiplayer/MultiplayerLog.h"
#include "zarn/multiplayer/ReadyHelper.h"
#include "zarn/multiplayer/SessionHelper.h"
#include "zarn/multiplayer/SynchroniseHelper.h"

namespace zarn {
namespace multiplayer {

const wchar_t* const ZARNMultiplayer::kDisconnectedKey = L"MULTI_DISCONNECTED";
const wchar_t* const ZARNMultiplayer::kYouDisconnectedKey = L"MULTI_YOU_DISCONNECTED";
const char* const ZARNMultiplayer::kPlayerTextKey = "MULTI_PLAYER";

namespace {

// An empty function is skipped, because calling an empty boost::function throws.
void Call(const boost::function<void()>& step)
{
    if (step)
        step();
}

// The clock of a flow made without a host: the packets are stamped as
// outside a race.
int32_t NoRaceClock()
{
    return 0;
}

}  // namespace

boost::shared_ptr<ZARNMultiplayer> ZARNMultiplayer::Create(IMultiplayerHost& application, const Services& services)
{
    // An empty m_IsConnected counts as no session, so the flow is then made.
    if (services.m_IsConnected && services.m_IsConnected())
        return boost::shared_ptr<ZARNMultiplayer>();
    // The defaults go into a copy; the caller's services stay as they were.
    Services withClock = services;
    if (!withClock.m_GetRaceClock) {
        IMultiplayerHost* host = &application;
        // The race view is fetched again at each call, since a race may start or end during the
        // flow's life; without one the clock reads 0. The host is held as a plain pointer, so it
        // must outlive whatever keeps this function.
        withClock.m_GetRaceClock = [host]() -> int32_t {
            const boost::shared_ptr<event::IRaceView> race = host->GetRaceView();
            return race ? race->GetRaceTime() : 0;
        };
    }
    if (!withClock.m_SetRaceClock) {
        IMultiplayerHost* host = &application;
        withClock.m_SetRaceClock = [host](int32_t milliseconds) {
            if (const boost::shared_ptr<event::IRaceView> race = host->GetRaceView())
                race->SetRaceTime(milliseconds);
        };
    }
    const boost::shared_ptr<ZARNMultiplayer> flow = boost::make_shared<ZARNMultiplayer>(withClock);
    application.SetMultiplayer(flow);
    return flow;
}

namespace {

// The session's services as plain functions: each reaches the manager in
// the process's slot when it is called.
::multiplayer::ConnectionManager& SlotManager()
{
    return ::multiplayer::ConnectionManager::GetConnectionManager();
}
void ManagerSendData(const ::multiplayer::data::Packet& packet)
{
    SlotManager().SendData(packet);
}
bool ManagerIsConnected()
{
    // Any role but None counts as connected, hosting or not.
    return SlotManager().GetRole() != ::multiplayer::ConnectionManager::Role::None;
}
void ManagerShutdown()
{
    SlotManager().Shutdown();
}
void ManagerFlushOutgoingEvents()
{
    SlotManager().FlushOutgoingEvents();
}
void ManagerFailSynchronisation()
{
    SlotManager().FailSynchronisation();
}
void ManagerEndSynchronised()
{
    SlotManager().EndSynchronised();
}

}  // namespace

ZARNMultiplayer::Services ZARNMultiplayer::GetConnectionServices()
{
    // m_Connection and m_GetText stay empty too, so each helper takes the process's manager when
    // it is made, and texts come from the text manager.
    Services services;
    services.m_SendData = &ManagerSendData;
    services.m_IsConnected = &ManagerIsConnected;
    services.m_Shutdown = &ManagerShutdown;
    services.m_FlushOutgoingEvents = &ManagerFlushOutgoingEvents;
    services.m_FailSynchronisation = &ManagerFailSynchronisation;
    services.m_EndSynchronised = &ManagerEndSynchronised;
    return services;
}

ZARNMultiplayer::ZARNMultiplayer(const Services& services)
    : m_SessionData(services.m_Connection),
      m_DisconnectMessageKey(kDisconnectedKey),
      m_Services(services),
      m_Alive(new bool(true))
{
}

// The move to None comes first because it still needs the services and the listener. The flag is
// cleared by hand because m_Alive is destroyed only after this body: until then a callback's weak
// pointer still locks, and only the false value tells it to stop.
ZARNMultiplayer::~ZARNMultiplayer()
{
    // A flow that never left None has no session of its own to shut.
    if (m_State != ZARNState::None)
        SetState(ZARNState::None);
    // What the flow installed on a listener the screens may keep stops here.
    *m_Alive = false;
    m_DisconnectMessageKey.clear();
    m_InGameHelper.reset();
    m_SynchroniseHelper.reset();
    m_ReadyHelper.reset();
    m_SessionHelper.reset();
}

void ZARNMultiplayer::ClearSessionCallbacks()
{
    if (m_SessionHelper)
        m_SessionHelper->ClearCallbacks();
}

// The usual round is None, Lobby, Loading, Starting, Racing, Finished. From Finished a rematch
// goes through Restarting straight to Starting, without Loading, and the way back goes through
// ReturningToLobby to Lobby. None can be entered from every other state, and a value outside the
// list falls through to false.
bool ZARNMultiplayer::IsAllowed(ZARNState::ZARNState from, ZARNState::ZARNState to)
{
    using namespace ZARNState;
    switch (to) {
    case None:
        return from != None;
    case Lobby:
        return from == None || from == ReturningToLobby;
    case Loading:
        return from == Lobby;
    case Starting:
        return from == Loading || from == Restarting;
    case Racing:
        return from == Starting;
    case Finished:
        return from == Racing;
    case Restarting:
    case ReturningToLobby:
        return from == Finished;
    }
    return false;
}

bool ZARNMultiplayer::SetState(ZARNState::ZARNState state)
{
    const int32_t value = static_cast<int32_t>(state);
    QX_FAIL_COND_V(value < 0 || value >= ZARNState::kCount, g_FlowWarn, false, "no flow state " << value);
    // Asking for the present state is refused without a log line, unlike the two refusals around
    // it.
    if (state == m_State)
        return false;
    // For example, Racing to Lobby is refused: the flow must pass through Finished and
    // ReturningToLobby.
    QX_FAIL_COND_V(!IsAllowed(m_State, state), g_FlowWarn, false,
                   "the flow does not go from state " << static_cast<int32_t>(m_State) << " to " << value);
    const ZARNState::ZARNState from = m_State;
    // The new state is stored before the entry work, because Pause, called below for Starting,
    // does nothing unless m_State is already Starting or Racing.
    m_State = state;
    // The sender lives only while Racing; on the way to Finished it sends
    // the race's last states first.
    if (from == ZARNState::Racing && m_InGameHelper) {
        if (state == ZARNState::Finished)
            m_InGameHelper->Finish();
        // Reached on each way out of Racing; on a move to None the sender goes without Finish.
        m_InGameHelper.reset();
    }
    if (from == ZARNState::Finished)
        m_PostRaceHelper.reset();
    switch (state) {
    case ZARNState::None:
        m_ResultExchanged = false;
        // The callbacks are cleared before the shutdown, so a disconnection it reports finds none
        // of them installed.
        ClearSessionCallbacks();
        Call(m_Services.m_Shutdown);
        break;
    case ZARNState::Starting:
        m_StartReadyBegun = false;
        // The synchronised start runs under the pause screen.
        Pause();
        break;
    case ZARNState::Racing:
        m_StartReadyBegun = false;
        m_InGameHelper = boost::make_shared<InGameHelper>(m_SessionData, m_Services.m_SendData,
                                                          m_Services.m_GetRaceClock ? m_Services.m_GetRaceClock
                                                                                    : &NoRaceClock);
        // Comes after m_State is Racing, so a failure the listener already remembers can bring up
        // the pause screen at once.
        SetSessionHelperToPause();
        break;
    case ZARNState::Finished:
        Call(m_Services.m_EndSynchronised);
        InternalMakePostRaceHelper();
        break;
    case ZARNState::Restarting:
        ClearSessionCallbacks();
        m_ResultExchanged = false;
        break;
    case ZARNState::ReturningToLobby:
        ClearSessionCallbacks();
        m_ResultExchanged = false;
        // The race's monitors sample a car and a race mode that are about
        // to go.
        m_SessionData.m_DriverMonitor.reset();
        m_SessionData.m_HostMonitor.reset();
        break;
    case ZARNState::Loading:
        ClearSessionCallbacks();
        break;
    case ZARNState::Lobby:
        break;
    }
    return true;
}

void ZARNMultiplayer::OnUpdate(const qx::Timestep& step)
{
    if (m_State == ZARNState::Racing && m_InGameHelper)
        m_InGameHelper->Update(step);
}

bool ZARNMultiplayer::IsConnected() const
{
    return m_Services.m_IsConnected && m_Services.m_IsConnected();
}

void ZARNMultiplayer::Pause()
{
    // A session failure that arrives in another state is dropped here without a log line.
    if (m_State != ZARNState::Starting && m_State != ZARNState::Racing)
        return;
    QX_FAIL_COND(!m_Services.m_PushPauseScreen, g_FlowWarn, "no multiplayer pause screen in this build");
    m_Services.m_PushPauseScreen();
}

void ZARNMultiplayer::SetAvailableConnectionType()
{
    SetAvailableConnectionType(*ConnectionOrSlot(m_Services.m_Connection));
}

void ZARNMultiplayer::SetAvailableConnectionType(::multiplayer::IConnectionManager& connection)
{
    using ::multiplayer::IConnectionManager;
    // A running session keeps the link it was made on.
    if (connection.GetRole() != IConnectionManager::Role::None)
        return;
    // TestConnectionType takes no argument and tests the type just set, so each type is set before
    // it is tested. With Wi-Fi unusable and Bluetooth usable, the second test returns and leaves
    // Bluetooth set.
    connection.SetConnectionType(IConnectionManager::ConnectionType::WiFi);
    if (connection.TestConnectionType())
        return;
    connection.SetConnectionType(IConnectionManager::ConnectionType::Bluetooth);
    if (connection.TestConnectionType())
        return;
    connection.SetConnectionType(IConnectionManager::ConnectionType::None);
}

bool ZARNMultiplayer::ReadyUp(const boost::function<void(const ReadyState::ReadyState&)>& callback,
                              int32_t proceedDelayMs)
{
    // An exchange in another state than these two is over or withdrawn and may be replaced.
    if (m_ReadyHelper) {
        const ReadyState::ReadyState state = m_ReadyHelper->GetReadyState();
        if (state == ReadyState::WaitingForPeer || state == ReadyState::AllReady)
            return false;
    }
    // The old exchange's end withdraws the mark the new one sets again.
    m_ReadyHelper.reset();
    // The separate reset above matters: reset(new ...) alone would build the new helper before
    // destroying the old one, whose withdrawal would then undo the new mark.
    m_ReadyHelper.reset(new ReadyHelper(callback, proceedDelayMs, ConnectionOrSlot(m_Services.m_Connection)));
    return true;
}

void ZARNMultiplayer::UnreadyUp()
{
    // The helper is kept after the withdrawal, so its state can still be read; ReadyFinished is
    // what destroys it.
    if (m_ReadyHelper)
        m_ReadyHelper->Unready();
}

void ZARNMultiplayer::ReadyFinished()
{
    m_ReadyHelper.reset();
}

bool ZARNMultiplayer::Synchronise(const boost::function<void()>& success, const boost::function<void()>& failure)
{
    if (m_SynchroniseHelper && m_SynchroniseHelper->IsActive())
        return false;
    m_SynchroniseHelper.reset();
    // Without a race clock service, clock.read stays empty. The reader holds its own copy of the
    // function and not the flow.
    SynchroniseHelper::RaceClock clock;
    if (m_Services.m_GetRaceClock) {
        const boost::function<int32_t()> get = m_Services.m_GetRaceClock;
        clock.read = [get](int32_t& ms) {
            ms = get();
            return true;
        };
    }
    clock.write = m_Services.m_SetRaceClock;
    m_SynchroniseHelper.reset(
        new SynchroniseHelper(success, failure, clock, ConnectionOrSlot(m_Services.m_Connection)));
    return true;
}

void ZARNMultiplayer::SynchroniseUpdate(const qx::Timestep& step)
{
    if (m_SynchroniseHelper && m_SynchroniseHelper->IsActive())
        m_SynchroniseHelper->Update(step);
}

void ZARNMultiplayer::SynchroniseStop()
{
    // The stopped helper stays in place until the next Synchronise or the flow's end.
    if (m_SynchroniseHelper && m_SynchroniseHelper->IsActive())
        m_SynchroniseHelper->Stop();
}

void ZARNMultiplayer::SetSessionHelperToRecord()
{
    // Makes no listener when there is none.
    ClearSessionCallbacks();
}

void ZARNMultiplayer::SetSessionHelperToPause()
{
    if (!m_SessionHelper)
        m_SessionHelper = boost::make_shared<SessionHelper>(ConnectionOrSlot(m_Services.m_Connection));
    // Older callbacks go first, so an event that arrives while the four are being set cannot reach
    // a stale one.
    m_SessionHelper->ClearCallbacks();
    // The listener may outlive the flow with the screens that share it.
    const boost::weak_ptr<bool> alive = m_Alive;
    ZARNMultiplayer* flow = this;
    const SessionHelper::Callback pause = [alive, flow] {
        const boost::shared_ptr<bool> living = alive.lock();
        // The lock fails once the flow is gone; the flag is false while its destructor is still
        // running.
        QX_FAIL_COND(!living || !*living, g_FlowWarn, "the flow that asked for the pause is gone");
        flow->Pause();
    };
    // Kept across the calls: one may replace the listener's callbacks.
    const boost::shared_ptr<SessionHelper> session = m_SessionHelper;
    session->SetDisconnectedCallback(pause);
    session->SetSyncFailedCallback(pause);
    session->SetPeerLostCallback(pause);
    session->SetErrorCallback(pause);
}

qx::String ZARNMultiplayer::GetOpponentName() const
{
    // The remote record's name wins even when it is empty. Then come the text service and the text
    // manager, and with neither the result is an empty string.
    if (const Opponent* remote = m_SessionData.GetFirstRemotePlayer())
        return remote->m_Name;
    if (m_Services.m_GetText)
        return m_Services.m_GetText(kPlayerTextKey);
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(kPlayerTextKey) : qx::String();
}

void ZARNMultiplayer::PauseMultiplayer()
{
    // Failing comes before flushing, so that whatever it queues for the peer goes out in the same
    // flush.
    Call(m_Services.m_FailSynchronisation);
    Call(m_Services.m_FlushOutgoingEvents);
}

void ZARNMultiplayer::RecordResults(const HostResult& result)
{
    // The records are picked by role, not by device: on the host the host's result goes to
    // m_LocalPlayer, on the client to the first remote record.
    if (Opponent* host = m_SessionData.GetHostOpponentData())
        host->AddResult(result.GetHostResultType());
    else
        QX_LOG(g_FlowWarn) << "RecordResults: the session holds no host record; its result is not counted\n";
    if (Opponent* client = m_SessionData.GetClientOpponentData())
        client->AddResult(result.GetResultType());
    else
        QX_LOG(g_FlowWarn) << "RecordResults: the session holds no client record; its result is not counted\n";
    // Set even when a record was missing.
    m_ResultExchanged = true;
}

void ZARNMultiplayer::SendResult(const HostResult& result)
{
    // Recorded before the send and whether or not there is a sender, so this device's tally does
    // not depend on the connection.
    RecordResults(result);
    uint8_t bytes[HostResult::kSize];
    result.Write(bytes);
    const ::multiplayer::data::Packet packet(kReliableFlag, kResultPacketType, 0, 0, bytes, sizeof(bytes));
    if (m_Services.m_SendData)
        m_Services.m_SendData(packet);
    else
        QX_LOG(g_FlowWarn) << "SendResult: no connection; the result packet is dropped\n";
}

void ZARNMultiplayer::ShutdownOnApplicationSuspended()
{
    // The key is set before the listener is told, because a disconnection callback may read it, as
    // the post-race helper can through its services.
    m_DisconnectMessageKey = kYouDisconnectedKey;
    Call(m_Services.m_Shutdown);
    // Before the application sleeps, so that the quit reaches the peer.
    Call(m_Services.m_FlushOutgoingEvents);
    if (m_SessionHelper) {
        // A local reference keeps the listener alive should a callback replace or drop
        // m_SessionHelper during the call.
        const boost::shared_ptr<SessionHelper> session = m_SessionHelper;
        session->SetDisconnected();
    }
}

}  // namespace multiplayer
}  // namespace zarn
