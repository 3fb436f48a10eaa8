// Failures, disconnection and leaving the two-player screens. A first cut:
// leaving ends the session; the failure dialogs land with the lobby.

#include "zarn/ui/MultiplayerLayoutLayer.h"

#include "multiplayer/ConnectionManager.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"

namespace zarn {
namespace ui {

void MultiplayerLayoutLayer::OnMultiplayerError() {}

void MultiplayerLayoutLayer::OnDisconnected() {}

void MultiplayerLayoutLayer::OnPeerLost() {}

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
