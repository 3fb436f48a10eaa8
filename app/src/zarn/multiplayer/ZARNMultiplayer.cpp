#include "zarn/multiplayer/ZARNMultiplayer.h"

#include <boost/make_shared.hpp>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/data/Packet.h"
#include "qx/Timestep.h"
#include "qx/log/Guard.h"
#include "zarn/event/race/IRaceView.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/IMultiplayerHost.h"
#include "zarn/multiplayer/InGameHelper.h"
#include "zarn/multiplayer/MultiplayerLog.h"

namespace zarn {
namespace multiplayer {

const wchar_t* const ZARNMultiplayer::kDisconnectedKey = L"MULTI_DISCONNECTED";
const wchar_t* const ZARNMultiplayer::kYouDisconnectedKey = L"MULTI_YOU_DISCONNECTED";

namespace {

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
    if (services.m_IsConnected && services.m_IsConnected())
        return boost::shared_ptr<ZARNMultiplayer>();
    Services withClock = services;
    if (!withClock.m_GetRaceClock) {
        IMultiplayerHost* host = &application;
        withClock.m_GetRaceClock = [host]() -> int32_t {
            const boost::shared_ptr<event::IRaceView> race = host->GetRaceView();
            return race ? race->GetRaceTime() : 0;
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
    : m_DisconnectMessageKey(kDisconnectedKey), m_Services(services)
{
}

ZARNMultiplayer::~ZARNMultiplayer()
{
    // A flow that never left None has no session of its own to shut.
    if (m_State != ZARNState::None)
        SetState(ZARNState::None);
}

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
    if (state == m_State)
        return false;
    QX_FAIL_COND_V(!IsAllowed(m_State, state), g_FlowWarn, false,
                   "the flow does not go from state " << static_cast<int32_t>(m_State) << " to " << value);
    const ZARNState::ZARNState from = m_State;
    m_State = state;
    // The sender lives only while Racing; on the way to Finished it sends
    // the race's last states first.
    if (from == ZARNState::Racing && m_InGameHelper) {
        if (state == ZARNState::Finished)
            m_InGameHelper->Finish();
        m_InGameHelper.reset();
    }
    switch (state) {
    case ZARNState::None:
        m_ResultExchanged = false;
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
        break;
    case ZARNState::Finished:
        Call(m_Services.m_EndSynchronised);
        break;
    case ZARNState::Restarting:
        m_ResultExchanged = false;
        break;
    case ZARNState::ReturningToLobby:
        m_ResultExchanged = false;
        // The race's monitors sample a car and a race mode that are about
        // to go.
        m_SessionData.m_DriverMonitor.reset();
        m_SessionData.m_HostMonitor.reset();
        break;
    case ZARNState::Lobby:
    case ZARNState::Loading:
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
    if (m_State != ZARNState::Starting && m_State != ZARNState::Racing)
        return;
    QX_FAIL_COND(!m_Services.m_PushPauseScreen, g_FlowWarn, "no multiplayer pause screen in this build");
    m_Services.m_PushPauseScreen();
}

void ZARNMultiplayer::PauseMultiplayer()
{
    Call(m_Services.m_FailSynchronisation);
    Call(m_Services.m_FlushOutgoingEvents);
}

void ZARNMultiplayer::RecordResults(const HostResult& result)
{
    if (Opponent* host = m_SessionData.GetHostOpponentData())
        host->AddResult(result.GetHostResultType());
    else
        QX_LOG(g_FlowWarn) << "RecordResults: the session holds no host record; its result is not counted\n";
    if (Opponent* client = m_SessionData.GetClientOpponentData())
        client->AddResult(result.GetResultType());
    else
        QX_LOG(g_FlowWarn) << "RecordResults: the session holds no client record; its result is not counted\n";
    m_ResultExchanged = true;
}

void ZARNMultiplayer::SendResult(const HostResult& result)
{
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
    m_DisconnectMessageKey = kYouDisconnectedKey;
    Call(m_Services.m_Shutdown);
    // Before the application sleeps, so that the quit reaches the peer.
    Call(m_Services.m_FlushOutgoingEvents);
}

}  // namespace multiplayer
}  // namespace zarn
