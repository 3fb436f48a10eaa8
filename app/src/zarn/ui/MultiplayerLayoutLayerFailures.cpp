// What the two-player screens do when the session goes wrong, and how a
// player leaves them. An error and a disconnection each end in a one-button
// notice whose tap leaves the session; a weak or lost link only withdraws
// the ready and hides the Ready button until the link is sound again.
// Leaving, by that notice or by back and home, always ends the whole
// session.
//
//     error, the link type still usable    "MULTI_ERROR"              -> 38
//     error, the link type gone            "MULTI_ERROR_UNAVAILABLE"  -> 38
//     the other player left                flow's key ("{0}" = name)  -> back target
//     a weak or lost link                  no notice, Ready hidden

#include "zarn/ui/MultiplayerLayoutLayer.h"

#include <boost/make_shared.hpp>

#include "multiplayer/ConnectionManager.h"
#include "qx/log/Guard.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

void MultiplayerLayoutLayer::OnMultiplayerError()
{
    // Only a dialog of this screen's is asked to close: with none open
    // there is nothing for the request to close later by mistake.
    if (IsDialogTransition())
        RequestDialogClose();
    InternalWithdrawReady();
    const bool usable = InternalManager().TestConnectionType();
    SetBackScreen(kModeScreen);
    InternalOpenFailureDialog(InternalText(qx::String(usable ? L"MULTI_ERROR" : L"MULTI_ERROR_UNAVAILABLE")));
}

void MultiplayerLayoutLayer::OnDisconnected()
{
    RequestDialogClose();
    InternalWithdrawReady();
    const qx::String key =
        m_MultiplayerFlow ? m_MultiplayerFlow->m_DisconnectMessageKey : qx::String(L"MULTI_DISCONNECTED");
    InternalOpenFailureDialog(InternalTextWithName(key, GetOpponentName()));
}

void MultiplayerLayoutLayer::OnPeerLost()
{
    InternalWithdrawReady();
    UpdatePeerInfo();
    HideOKButton();
}

void MultiplayerLayoutLayer::InternalOpenFailureDialog(const qx::String& text)
{
    // A notice without an update callback: it stays until tapped, and the
    // tap leaves the session.
    const boost::shared_ptr<DialogOptions> options = boost::make_shared<DialogOptions>(text, false);
    options->confirmCallback = InternalGuarded([](MultiplayerLayoutLayer& screen) { screen.OnBackPressed(); });
    TransitionToDialog(options);
}

void MultiplayerLayoutLayer::QuitMultiplayer()
{
    m_HostingHelper.reset();
    m_JoiningHelper.reset();
    m_LobbyDataHelper.reset();
    m_MultiplayerFlow.reset();
    if (m_Services.m_ClearMultiplayer)
        m_Services.m_ClearMultiplayer();
    InternalManager().Shutdown();
}

bool MultiplayerLayoutLayer::OnBackPressed()
{
    QuitMultiplayer();
    TransitionToScreen(m_BackScreen);
    return true;
}

bool MultiplayerLayoutLayer::OnHomePressed()
{
    QuitMultiplayer();
    TransitionToScreen(kMainMenuScreen);
    return true;
}

}  // namespace ui
}  // namespace zarn
