// The session's wiring (a session made on host or join, its listener's
// callbacks once it connects), the ready handshake of the lobby and the
// race start, which hands the lobby's choices to the flow and loads the
// race the host chose on both devices at once.
//
//     Ready tapped -> 1 waiting (dialog up) -> 2 all ready -> 3 go: race
//     any lobby change, a weak link, an error or a disconnection -> 0
//
// The waiting dialog's cancel withdraws the ready only while this device
// still waits (state 1); once every player is ready the start goes ahead.

#include "zarn/ui/MultiplayerLayoutLayer.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/log/Guard.h"
#include "multiplayer/ConnectionManager.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/multiplayer/SessionHelper.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

bool MultiplayerLayoutLayer::OnReadyPressed()
{
    if (m_OKButtonState != kOKShown || !InternalMayGetReady())
        return false;
    QX_FAIL_COND_V(!m_MultiplayerFlow, g_UIWarn, false, "multiplayer: Ready with no session; ignored");
    const boost::shared_ptr<multiplayer::ZARNMultiplayer> flow = m_MultiplayerFlow;
    // Refused while an exchange is already under way; the screen goes on
    // as it is then.
    m_ReadyChoices = InternalLobbyChoices();
    const boost::weak_ptr<bool> alive = m_Alive;
    flow->ReadyUp(
        [this, alive](const multiplayer::ReadyState::ReadyState& state) {
            const boost::shared_ptr<bool> living = alive.lock();
            if (living && *living)
                OnReadyStateChanged(state);
        },
        kReadyProceedDelayMs);
    return true;
}

void MultiplayerLayoutLayer::OnReadyStateChanged(const multiplayer::ReadyState::ReadyState& state)
{
    switch (state) {
    case multiplayer::ReadyState::WaitingForPeer: {
        m_WaitingForReady = true;
        const boost::shared_ptr<DialogOptions> options =
            MakeDialog(InternalTextWithName(qx::String(L"MULTI_WAITING"), GetOpponentName()));
        options->declineCallback =
            InternalGuarded([](MultiplayerLayoutLayer& screen) { screen.OnReadyCancelled(false); });
        TransitionToDialog(options);
        break;
    }
    case multiplayer::ReadyState::AllReady:
        m_WaitingForReady = false;
        break;
    case multiplayer::ReadyState::NotReady:
        m_WaitingForReady = false;
        RequestDialogClose();
        break;
    case multiplayer::ReadyState::Go:
        InternalStartRace();
        break;
    default:
        QX_LOG(g_UIWarn) << "multiplayer: ready state " << static_cast<int32_t>(state) << " is unknown; ignored\n";
        break;
    }
}

void MultiplayerLayoutLayer::OnReadyCancelled(bool force)
{
    if (!m_MultiplayerFlow || (!force && !m_WaitingForReady))
        return;
    const boost::shared_ptr<multiplayer::ZARNMultiplayer> flow = m_MultiplayerFlow;
    flow->UnreadyUp();
}

void MultiplayerLayoutLayer::InternalStartRace()
{
    QX_FAIL_COND(!m_MultiplayerFlow, g_UIWarn, "multiplayer: the start with no session; no race");
    // Kept across the steps: leaving the lobby clears the session
    // listener's callbacks, and what they held.
    const boost::shared_ptr<multiplayer::ZARNMultiplayer> flow = m_MultiplayerFlow;
    flow->ReadyFinished();
    m_WaitingForReady = false;
    QX_FAIL_COND(!m_LobbyDataHelper, g_UIWarn, "multiplayer: the start with no lobby data; no race");
    QX_FAIL_COND(!m_LobbyDataHelper->m_SessionData.m_Race, g_UIWarn, "multiplayer: the start with no race; no race");
    // A copy: the lobby may go on changing its own after this.
    flow->m_SessionData = m_LobbyDataHelper->m_SessionData;
    // The local side, not the role: a host may drive the racer.
    const bool cop = flow->m_SessionData.m_LocalPlayer.m_IsCop;
    if (m_Services.m_SetSelectedCareer)
        m_Services.m_SetSelectedCareer(cop ? gamedata::CareerType::Cop : gamedata::CareerType::Racer);
    QX_FAIL_COND(!flow->SetState(multiplayer::ZARNState::Loading), g_UIWarn,
                 "multiplayer: the flow did not leave the lobby; no race");
    QX_FAIL_COND(!m_Services.m_LoadEvent, g_UIWarn, "multiplayer: no race loader in this build");
    m_Services.m_LoadEvent(flow->m_SessionData.m_Race);
}

bool MultiplayerLayoutLayer::StartMultiplayer()
{
    // A session already running makes no flow: this screen then keeps the
    // one it has (the caller goes no further).
    QX_FAIL_COND_V(!m_Services.m_CreateMultiplayer, g_UIWarn, false, "multiplayer: no two-player flow in this build");
    const boost::shared_ptr<multiplayer::ZARNMultiplayer> flow = m_Services.m_CreateMultiplayer();
    QX_FAIL_COND_V(!flow, g_UIWarn, false, "multiplayer: a session is already running; no new one");
    m_MultiplayerFlow = flow;
    InternalEnsureSessionHelper(*flow);
    const boost::shared_ptr<multiplayer::SessionHelper> session = flow->m_SessionHelper;
    session->SetDisconnectedCallback(
        InternalGuarded([](MultiplayerLayoutLayer& screen) { screen.OnDisconnectedBeforeConnected(); }));
    session->SetErrorCallback(InternalGuarded([](MultiplayerLayoutLayer& screen) { screen.OnMultiplayerError(); }));
    return true;
}

void MultiplayerLayoutLayer::InternalEnsureSessionHelper(multiplayer::ZARNMultiplayer& flow) const
{
    if (!flow.m_SessionHelper)
        flow.m_SessionHelper = boost::make_shared<multiplayer::SessionHelper>(InternalSessionConnection());
}

boost::shared_ptr<::multiplayer::IConnectionManager> MultiplayerLayoutLayer::InternalSessionConnection() const
{
    if (m_Services.m_Lobby.m_Connection)
        return m_Services.m_Lobby.m_Connection;
    return InternalSharedManager();
}

boost::function<void()> MultiplayerLayoutLayer::InternalGuarded(
    const boost::function<void(MultiplayerLayoutLayer&)>& call) const
{
    const boost::weak_ptr<bool> alive = m_Alive;
    MultiplayerLayoutLayer* screen = const_cast<MultiplayerLayoutLayer*>(this);
    return [alive, screen, call] {
        const boost::shared_ptr<bool> living = alive.lock();
        QX_FAIL_COND(!living || !*living, g_UIWarn, "multiplayer: a session callback for a screen that is gone");
        call(*screen);
    };
}

void MultiplayerLayoutLayer::OnSessionConnected()
{
    if (!m_MultiplayerFlow && m_Services.m_CreateMultiplayer)
        m_MultiplayerFlow = m_Services.m_CreateMultiplayer();
    QX_FAIL_COND(!m_MultiplayerFlow, g_UIWarn, "multiplayer: the session connected with no flow to take it");
    const boost::shared_ptr<multiplayer::ZARNMultiplayer> flow = m_MultiplayerFlow;
    flow->SetState(multiplayer::ZARNState::Lobby);
    InternalEnsureSessionHelper(*flow);
    const boost::shared_ptr<multiplayer::SessionHelper> session = flow->m_SessionHelper;
    // A failure remembered meanwhile is told as its callback is set.
    session->SetDisconnectedCallback(InternalGuarded([](MultiplayerLayoutLayer& screen) { screen.OnDisconnected(); }));
    session->SetErrorCallback(InternalGuarded([](MultiplayerLayoutLayer& screen) { screen.OnMultiplayerError(); }));
    session->SetPeerLostCallback(InternalGuarded([](MultiplayerLayoutLayer& screen) { screen.OnPeerLost(); }));
    session->m_PeerStatusCallback =
        InternalGuarded([](MultiplayerLayoutLayer& screen) { screen.OnPeerStatusChanged(); });
    m_HostingHelper.reset();
    m_JoiningHelper.reset();
    UpdateTitle(qx::String(L"MULTI_LOBBY"));
    ShowOKButton();
}

}  // namespace ui
}  // namespace zarn
