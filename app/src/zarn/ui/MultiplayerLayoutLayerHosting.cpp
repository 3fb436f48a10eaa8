// The way into a two-player session: the mode screen's link text and its
// host and join buttons, the host's answer to each player who asks to join,
// and the join list with its OK button and the joiner's dialogs.

#include "zarn/ui/MultiplayerLayoutLayer.h"

#include <boost/bind/bind.hpp>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/Peer.h"
#include "qx/layout/Layout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "qx/log/Guard.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/multiplayer/ZARNSessionData.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/MultiplayerButton.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

// The mode screen's text that SetConnectionTypeString empties during a session and fills with the
// link's name otherwise.
const wchar_t* const kLinkNotificationName = L"TEXT_NOTIFICATION";

// The link's text on the mode screen, by connection type.
const wchar_t* ConnectionTypeTextId(int32_t type)
{
    // Type 0, no usable link, has no case of its own and takes the default text.
    switch (type) {
    case 1:
        return L"MULTI_WIFI";
    case 2:
        return L"MULTI_BLUETOOTH";
    default:
        return L"MULTI_NONE";
    }
}

// The asking player's name as the session carries it.
qx::String PeerName(const boost::shared_ptr<::multiplayer::Peer>& peer)
{
    // A null peer gives an empty name, so the dialog that names the player still opens, with a
    // blank in the name's place.
    return peer ? multiplayer::JoiningHelper::SessionName(*peer) : qx::String();
}

}  // namespace

multiplayer::HostingHelper::Services MultiplayerLayoutLayer::InternalHostingServices() const
{
    // A copy: the manager filled in below never reaches m_Services. A manager set for hosting
    // itself wins over the screen's common one.
    multiplayer::HostingHelper::Services services = m_Services.m_Hosting;
    if (!services.m_Manager)
        services.m_Manager = m_Services.m_Manager;
    return services;
}

multiplayer::JoiningHelper::Services MultiplayerLayoutLayer::InternalJoiningServices() const
{
    multiplayer::JoiningHelper::Services services = m_Services.m_Joining;
    if (!services.m_Manager)
        services.m_Manager = m_Services.m_Manager;
    // The text source falls back in the same way as the manager, but only if the screen has one to
    // give.
    if (!services.m_GetText && m_Services.m_GetText)
        services.m_GetText = m_Services.m_GetText;
    return services;
}

qx::String MultiplayerLayoutLayer::InternalTextWithName(const qx::String& id, const qx::String& name) const
{
    // One pass: a name holding "{0}" or "{1}" shows as it is.
    return qx::internal::Fill(qx::FormatOptions::Default, InternalText(id), name);
}

// Mode screen ------------------------------------------------------------------------

void MultiplayerLayoutLayer::SetConnectionTypeString()
{
    if (GetCurrentScreen() != kModeScreen)
        return;
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kModeScreen);
    ::multiplayer::ConnectionManager& manager = InternalManager();
    // A role means a session is already under way, so neither host nor join may be pressed. The -1
    // matches no link type and forces a full refresh once the role is gone: with Wi-Fi (1) shown
    // before and after, 1 against -1 counts as a change, and the text and both buttons come back.
    // Had 1 been kept, the check below would return early and leave the buttons disabled.
    if (manager.GetRole() != ::multiplayer::IConnectionManager::Role::None) {
        m_ShownConnectionType = -1;
        if (layout)
            layout->SetMutableText(kLinkNotificationName, qx::String());
        for (const boost::shared_ptr<Button>& button : {m_HostButton, m_JoinButton}) {
            if (button)
                button->SetEnabled(false);
        }
        return;
    }
    // The flow's choice, made here before any flow exists: Wi-Fi, else
    // Bluetooth, else none.
    multiplayer::ZARNMultiplayer::SetAvailableConnectionType(manager);
    const int32_t type = static_cast<int32_t>(manager.GetConnectionType());
    // The text and buttons are touched only when the type differs from the one last shown.
    if (type == m_ShownConnectionType)
        return;
    m_ShownConnectionType = type;
    if (layout)
        layout->SetMutableText(kLinkNotificationName, InternalText(ConnectionTypeTextId(type)));
    for (const boost::shared_ptr<Button>& button : {m_HostButton, m_JoinButton}) {
        if (button)
            button->SetEnabled(type != 0);
    }
}

void MultiplayerLayoutLayer::OnHostPressed()
{
    // Without a started session there is nothing to host, and the player stays on this screen.
    if (!StartMultiplayer())
        return;
    // The old helper goes before the new one is built; a single reset would construct the second
    // while the first still existed. The callbacks hold this screen by plain pointer, so the
    // helper must not call them once the screen is gone. QuitMultiplayer releases it when the
    // player leaves.
    m_HostingHelper.reset();
    m_HostingHelper.reset(new multiplayer::HostingHelper(
        boost::bind(&MultiplayerLayoutLayer::OnHostReceivedRequest, this, boost::placeholders::_1),
        boost::bind(&MultiplayerLayoutLayer::OnHostReceivedRequestCancelled, this, boost::placeholders::_1),
        InternalHostingServices()));
    TransitionToScreen(kLobbyScreen);
}

void MultiplayerLayoutLayer::OnJoinPressed()
{
    if (!StartMultiplayer())
        return;
    // As for hosting, the earlier helper is destroyed before its successor is constructed.
    m_JoiningHelper.reset();
    m_JoiningHelper.reset(new multiplayer::JoiningHelper(
        boost::bind(&MultiplayerLayoutLayer::OnClientAccepted, this),
        boost::bind(&MultiplayerLayoutLayer::OnClientRejected, this),
        boost::bind(&MultiplayerLayoutLayer::OnClientsListChanged, this, boost::placeholders::_1),
        InternalJoiningServices()));
    TransitionToScreen(kJoinListScreen);
}

// Host side ----------------------------------------------------------------------------

void MultiplayerLayoutLayer::OnHostReceivedRequest(const boost::shared_ptr<::multiplayer::Peer>& peer)
{
    // A close still requested for an earlier dialog must not take this question away before the
    // host has answered it.
    m_CloseDialogRequested = false;
    const boost::shared_ptr<DialogOptions> options =
        MakeDialog(InternalTextWithName(L"MULTI_HOST_REQUEST", PeerName(peer)));
    options->confirmCallback = boost::bind(&MultiplayerLayoutLayer::OnHostRequestAccept, this);
    options->declineCallback = boost::bind(&MultiplayerLayoutLayer::OnHostRequestReject, this);
    TransitionToDialog(options);
}

void MultiplayerLayoutLayer::OnHostReceivedRequestCancelled(const boost::shared_ptr<::multiplayer::Peer>& peer)
{
    // The question about this player is asked to close first: an answer to it would no longer have
    // anyone to reach.
    RequestDialogClose();
    const boost::shared_ptr<DialogOptions> options =
        MakeDialog(InternalTextWithName(L"MULTI_HOST_CANCELLED", PeerName(peer)));
    options->confirmCallback = boost::bind(&MultiplayerLayoutLayer::OnDismissDialog, this);
    TransitionToDialog(options);
}

void MultiplayerLayoutLayer::OnHostRequestAccept()
{
    if (m_HostingHelper)
        m_HostingHelper->Accept();
    OnSessionConnected();
    // The host entered the lobby before this player was connected, so the session data made there
    // holds no record of them. The record is added first, then the host's present choices are sent
    // to the newcomer. A joiner needs no such step, as its lobby data is made after the
    // connection.
    if (m_LobbyDataHelper) {
        m_LobbyDataHelper->m_SessionData.AddOpponents(InternalSharedManager());
        m_LobbyDataHelper->ForceDataToSend();
    }
    // Comes last because the panels and the Ready button depend on the opponent record added
    // above.
    UpdatePeerInfo();
}

void MultiplayerLayoutLayer::OnHostRequestReject()
{
    if (m_HostingHelper)
        m_HostingHelper->Reject();
}

// Join side ------------------------------------------------------------------------------

void MultiplayerLayoutLayer::OnClientsListChanged(const orvostl::vector<qx::String>& list)
{
    // Row k shows name k, and the same index later goes to JoinHostAtIndex. Names beyond the last
    // row are not shown.
    const size_t rows = m_HostListButtons.size();
    size_t row = 0;
    for (; row < rows && row < list.size(); ++row) {
        MultiplayerButton& button = *m_HostListButtons[row];
        if (button.GetText() != list[row]) {
            button.SetText(list[row]);
            button.SetEnabled(true);
        }
    }
    // Rows past the end of the list cannot be chosen: with 5 rows and 2 names, rows 2 to 4 are
    // disabled.
    for (; row < rows; ++row) {
        if (m_HostListButtons[row]->IsEnabled())
            m_HostListButtons[row]->SetEnabled(false);
    }
    if (m_SelectedHostIndex == -1)
        return;
    // The selection survives only if its index is in range and its button still counts as selected
    // after the updates above. Otherwise it returns to -1 and OK is hidden, so OK cannot join a
    // row that is no longer chosen.
    const bool valid = m_SelectedHostIndex >= 0 && m_SelectedHostIndex < static_cast<int>(rows);
    if (valid && m_HostListButtons[m_SelectedHostIndex]->IsSelected())
        return;
    if (valid)
        m_HostListButtons[m_SelectedHostIndex]->SetSelected(false);
    m_SelectedHostIndex = -1;
    HideOKButton();
}

void MultiplayerLayoutLayer::OnGameSelected(int row)
{
    QX_FAIL_COND(row < 0 || row >= static_cast<int>(m_HostListButtons.size()), g_UIWarn,
                 "join list: no row " << row << " of " << m_HostListButtons.size() << " to select");
    // Moving from row 1 to row 3 unselects button 1; tapping the same row again leaves it
    // selected.
    if (m_SelectedHostIndex != -1 && m_SelectedHostIndex != row &&
        m_SelectedHostIndex < static_cast<int>(m_HostListButtons.size()))
        m_HostListButtons[m_SelectedHostIndex]->SetSelected(false);
    // The new row's selected mark is not set here, yet OnClientsListChanged drops the choice if
    // the button lacks it.
    m_SelectedHostIndex = row;
    ShowOKButton();
}

bool MultiplayerLayoutLayer::OnOKPressed()
{
    // False means no join was tried. Once one is tried the result is true, even if the request
    // could not be sent, because a dialog then tells the player.
    if (m_OKButtonState != kOKShown || m_SelectedHostIndex == -1 || !m_JoiningHelper)
        return false;
    const bool sent = m_JoiningHelper->JoinHostAtIndex(m_SelectedHostIndex);
    // The status text is read after the join call, so that it speaks of this attempt. A request
    // that was sent can only be cancelled, and the dialog waits for the host's answer; one that
    // failed leaves a notice to dismiss.
    const boost::shared_ptr<DialogOptions> options = MakeDialog(m_JoiningHelper->GetStatusText());
    if (sent)
        options->declineCallback = boost::bind(&MultiplayerLayoutLayer::OnClientCancelJoin, this);
    else
        options->confirmCallback = boost::bind(&MultiplayerLayoutLayer::OnDismissDialog, this);
    TransitionToDialog(options);
    return true;
}

void MultiplayerLayoutLayer::OnClientCancelJoin()
{
    // The helper is kept, so the player can pick another host from the list.
    if (m_JoiningHelper)
        m_JoiningHelper->CancelJoin();
}

void MultiplayerLayoutLayer::OnClientAccepted()
{
    // The waiting dialog is asked to close and the session is wired up before the lobby opens,
    // since entering the lobby reads the role and the connected peers.
    RequestDialogClose();
    OnSessionConnected();
    TransitionToScreen(kLobbyScreen);
}

void MultiplayerLayoutLayer::OnClientRejected()
{
    RequestDialogClose();
    // The helper holds the reason for the refusal; without a helper the notice is blank. The
    // player stays on the join list.
    const qx::String message = m_JoiningHelper ? m_JoiningHelper->GetStatusText() : qx::String();
    const boost::shared_ptr<DialogOptions> options = MakeDialog(message);
    options->confirmCallback = boost::bind(&MultiplayerLayoutLayer::OnDismissDialog, this);
    TransitionToDialog(options);
}

void MultiplayerLayoutLayer::OnDisconnectedBeforeConnected()
{
    // Before the connection is complete, only a disconnection under this one key is shown. Any
    // other key, or no flow at all, is passed over without a notice.
    if (m_MultiplayerFlow &&
        m_MultiplayerFlow->m_DisconnectMessageKey == qx::String(multiplayer::ZARNMultiplayer::kYouDisconnectedKey))
        OnDisconnected();
}

}  // namespace ui
}  // namespace zarn
