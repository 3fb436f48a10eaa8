// The session's wiring, the ready handshake and the race start. A first
// cut: a session is started and connected; the ready handshake lands with
// the lobby.

#include "zarn/ui/MultiplayerLayoutLayer.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "multiplayer/ConnectionManager.h"
#include "zarn/multiplayer/SessionHelper.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"

namespace zarn {
namespace ui {

bool MultiplayerLayoutLayer::OnReadyPressed()
{
    return false;
}

void MultiplayerLayoutLayer::OnReadyStateChanged(const multiplayer::ReadyState::ReadyState&) {}

void MultiplayerLayoutLayer::OnReadyCancelled(bool) {}

bool MultiplayerLayoutLayer::StartMultiplayer()
{
    if (!m_Services.m_CreateMultiplayer)
        return false;
    boost::shared_ptr<multiplayer::ZARNMultiplayer> flow = m_Services.m_CreateMultiplayer();
    if (!flow)
        return false;
    m_MultiplayerFlow = flow;
    if (!m_MultiplayerFlow->m_SessionHelper)
        m_MultiplayerFlow->m_SessionHelper = boost::make_shared<multiplayer::SessionHelper>(InternalSharedManager());
    m_MultiplayerFlow->m_SessionHelper->SetDisconnectedCallback(
        boost::bind(&MultiplayerLayoutLayer::OnDisconnectedBeforeConnected, this));
    m_MultiplayerFlow->m_SessionHelper->SetErrorCallback(
        boost::bind(&MultiplayerLayoutLayer::OnMultiplayerError, this));
    return true;
}

void MultiplayerLayoutLayer::OnSessionConnected()
{
    if (!m_MultiplayerFlow && m_Services.m_CreateMultiplayer)
        m_MultiplayerFlow = m_Services.m_CreateMultiplayer();
    m_HostingHelper.reset();
    m_JoiningHelper.reset();
    UpdateTitle(L"MULTI_LOBBY");
    ShowOKButton();
}

}  // namespace ui
}  // namespace zarn
