/*
 * Runs the choice after a race through a single dialog slot. InternalPrepare fills
 * m_PendingDialog, GetDialogOptions empties it for the screen, and a shown dialog's update
 * callback reports true once a newer one waits, which is how one dialog gives way to the next.
 * Buttons act on the ready barrier, whose states return through ReadyStateChanged and pick the
 * next dialog. Session failures and the opponent's packet come in separately and set
 * m_SessionOver, after which the rematch prompt is not offered again. Callbacks handed out hold
 * only a weak reference to the helper.
 */
#include "zarn/multiplayer/PostRaceHelper.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "multiplayer/IConnectionManager.h"
#include "multiplayer/event/PeerDataEvent.h"
#include "qx/Timestep.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "zarn/multiplayer/LobbyPackets.h"
#include "zarn/ui/DialogOptions.h"

namespace zarn {
namespace multiplayer {

namespace {

// Points at a shared cell that holds the helper's address, not at the helper, so callbacks can
// watch its lifetime without owning it or requiring that it be held by a shared_ptr.
typedef boost::weak_ptr<PostRaceHelper*> WeakSelf;

// The helper, or null once it has gone.
PostRaceHelper* Live(const WeakSelf& self)
{
    const boost::shared_ptr<PostRaceHelper*> held = self.lock();
    return held ? *held : nullptr;
}

// Wraps a button's method so that a press after the helper has gone does nothing.
ui::DialogOptions::ActionCallback Action(const WeakSelf& self, void (PostRaceHelper::*action)())
{
    return [self, action] {
        if (PostRaceHelper* helper = Live(self))
            (helper->*action)();
    };
}

ui::DialogOptions::UpdateCallback Update(const WeakSelf& self, bool (PostRaceHelper::*update)() const)
{
    // A dialog that outlives the helper closes.
    return [self, update](const qx::Timestep&) {
        PostRaceHelper* helper = Live(self);
        return !helper || (helper->*update)();
    };
}

}  // namespace

// The prompt is prepared before any listener is registered, so it is already in the slot if a
// failure is reported during registration, and the failure's dialog then replaces it. The session
// callbacks go through the weak cell, while the connection gets the raw pointer and needs the
// removal in the destructor.
PostRaceHelper::PostRaceHelper(const Services& services)
    : m_Services(services),
      m_CloseMark(false),
      m_LobbyChosen(false),
      m_SessionOver(false),
      m_Listening(false),
      m_FailureShown(false),
      m_Self(boost::make_shared<PostRaceHelper*>(this))
{
    ReadyStateChanged(0);
    const WeakSelf self(m_Self);
    if (m_Services.m_ListenToSession)
        m_Services.m_ListenToSession(Action(self, &PostRaceHelper::OnDisconnected),
                                     Action(self, &PostRaceHelper::OnPeerLost),
                                     Action(self, &PostRaceHelper::OnMultiplayerError));
    else
        QX_LOG(g_LobbyWarn) << "PostRaceHelper: no session listener; failures reach no dialog\n";
    if (m_Services.m_Connection) {
        m_Services.m_Connection->AddListener(this, kListenerName);
        m_Listening = true;
    }
}

// The cell is nulled first, which turns every callback still held elsewhere into a no-op, even one
// that has the cell locked. m_Listening is set only with a connection, so the pointer needs no
// further test.
PostRaceHelper::~PostRaceHelper()
{
    *m_Self = nullptr;
    if (m_Listening)
        m_Services.m_Connection->RemoveListener(this);
}

void PostRaceHelper::SetCallbacks(Callback rematch, Callback lobby)
{
    m_RematchCallback = rematch;
    m_LobbyCallback = lobby;
    // Puts a fresh prompt in the slot, so a prompt already on screen closes in favour of the new
    // one; nothing is prepared if the lobby was chosen or the session is over.
    ReadyStateChanged(0);
}

boost::shared_ptr<ui::DialogOptions> PostRaceHelper::GetDialogOptions()
{
    boost::shared_ptr<ui::DialogOptions> dialog;
    // The swap leaves the slot empty. Without that, CloseDialog would stay true and the dialog
    // just handed over would close at its first update.
    dialog.swap(m_PendingDialog);
    return dialog;
}

// The text comes from the service, else from the text manager, else the key itself is shown. The
// opponent's name is passed for each text, including those without a place for it.
qx::String PostRaceHelper::InternalText(const qx::String& key) const
{
    const qx::String format = m_Services.m_GetText ? m_Services.m_GetText(key)
                              : qx::TextManager::GetInstance() ? qx::TextManager::GetInstance()->GetString(key)
                                                               : key;
    const qx::String opponent = m_Services.m_GetOpponentName ? m_Services.m_GetOpponentName() : qx::String();
    return qx::internal::Fill(qx::FormatOptions::Default, format, opponent);
}

void PostRaceHelper::InternalPrepare(Dialog dialog)
{
    const WeakSelf self(m_Self);
    boost::shared_ptr<ui::DialogOptions> options;
    switch (dialog) {
    case Dialog::Rematch:
        options = boost::make_shared<ui::DialogOptions>(InternalText(L"MULTI_REMATCH"), true);
        options->confirmCallback = Action(self, &PostRaceHelper::DialogRestartPressed);
        options->declineCallback = Action(self, &PostRaceHelper::DialogLobbyPressed);
        options->updateCallback = Update(self, &PostRaceHelper::CloseDialog);
        break;
    // Both waits show the same text. Only the first gets a decline button; once both are ready the
    // second has no button and ends through its update callback alone.
    case Dialog::WaitingCancellable:
    case Dialog::WaitingStarting:
        options = boost::make_shared<ui::DialogOptions>(InternalText(L"MULTI_WAITING"), true);
        if (dialog == Dialog::WaitingCancellable)
            options->declineCallback = Action(self, &PostRaceHelper::DialogCancelPressed);
        options->updateCallback = Update(self, &PostRaceHelper::CloseDialog);
        break;
    case Dialog::ReturnedToLobby:
        options = boost::make_shared<ui::DialogOptions>(InternalText(L"MULTI_RETURNED_LOBBY"), true);
        options->confirmCallback = Action(self, &PostRaceHelper::DialogLobbyPressed);
        // Uses ShowNewDialog, not CloseDialog, so that a close mark already set does not shut this
        // notice before it is read. A newer dialog, such as a lost peer, still replaces it.
        options->updateCallback = Update(self, &PostRaceHelper::ShowNewDialog);
        break;
    case Dialog::PeerLost:
        options = boost::make_shared<ui::DialogOptions>(InternalText(L"MULTI_PEER_LOST_RETURN_LOBBY"), true);
        // Without an update callback this notice does not react to the slot or the close mark; the
        // same holds for the two failure dialogs below.
        options->confirmCallback = Action(self, &PostRaceHelper::DialogLobbyPressed);
        break;
    case Dialog::Disconnected: {
        qx::String key = m_Services.m_GetDisconnectMessageKey ? m_Services.m_GetDisconnectMessageKey() : qx::String();
        // An empty key, from the flow or for want of the service, falls back to the general
        // disconnection text.
        if (key.empty())
            key = L"MULTI_DISCONNECTED";
        options = boost::make_shared<ui::DialogOptions>(InternalText(key), true);
        options->confirmCallback = Action(self, &PostRaceHelper::DialogLobbyPressed);
        break;
    }
    case Dialog::Error:
        options = boost::make_shared<ui::DialogOptions>(InternalText(L"MULTI_ERROR"), false);
        options->confirmCallback = Action(self, &PostRaceHelper::DialogLobbyPressed);
        break;
    }
    // The notices with one button show it as an OK button.
    options->okButton = options->confirmCallback && !options->declineCallback;
    // The slot holds one dialog: one not yet fetched is dropped for the newer.
    m_PendingDialog = options;
}

// Maps the barrier's states to dialogs. A rematch that goes through runs 1, 2, 3: cancellable
// wait, wait without buttons, then close and restart. A 0 on the way brings the prompt back.
void PostRaceHelper::ReadyStateChanged(int32_t readyState)
{
    switch (readyState) {
    case 0:
        // A late 0, for instance from a barrier dropped on the way to the lobby, must not offer a
        // rematch again.
        if (!m_LobbyChosen && !m_SessionOver)
            InternalPrepare(Dialog::Rematch);
        break;
    case 1:
        InternalPrepare(Dialog::WaitingCancellable);
        break;
    case 2:
        InternalPrepare(Dialog::WaitingStarting);
        break;
    case 3:
        // The mark is never cleared, so a helper serves one race's choice. The barrier is finished
        // before the callback starts the rematch.
        m_CloseMark = true;
        if (m_Services.m_ReadyFinished)
            m_Services.m_ReadyFinished();
        QX_FAIL_COND(!m_RematchCallback, g_LobbyWarn, "PostRaceHelper: no rematch callback for the proceed");
        m_RematchCallback();
        break;
    default:
        QX_LOG(g_LobbyWarn) << "PostRaceHelper: ready state " << readyState << " ignored\n";
        break;
    }
}

// Shows nothing itself: the waiting dialog appears when the barrier reports a state. The barrier
// may keep the callback longer than the helper lives, so it too goes through the weak cell.
void PostRaceHelper::DialogRestartPressed()
{
    QX_FAIL_COND(!m_Services.m_ReadyUp, g_LobbyWarn, "PostRaceHelper: no ready barrier for a rematch");
    const WeakSelf self(m_Self);
    m_Services.m_ReadyUp(
        [self](int32_t state) {
            if (PostRaceHelper* helper = Live(self))
                helper->ReadyStateChanged(state);
        },
        kProceedDelayMs);
}

// Only withdraws the readiness; the next dialog depends on the state reported afterwards.
void PostRaceHelper::DialogCancelPressed()
{
    if (m_Services.m_UnreadyUp)
        m_Services.m_UnreadyUp();
}

void PostRaceHelper::DialogLobbyPressed()
{
    if (m_LobbyChosen)
        return;
    // Both flags are set before the barrier is dropped, so a state 0 reported from within
    // m_UnreadyUp finds the lobby chosen and prepares no prompt. The other device is told before
    // the callback runs, and is told even if no callback is set.
    m_CloseMark = true;
    m_LobbyChosen = true;
    if (m_Services.m_UnreadyUp)
        m_Services.m_UnreadyUp();
    if (m_Services.m_Connection)
        m_Services.m_Connection->Send(boost::shared_ptr<::multiplayer::Peer>(), kReturnToLobbyPacketType, nullptr, 0,
                                      true);
    QX_FAIL_COND(!m_LobbyCallback, g_LobbyWarn, "PostRaceHelper: no lobby callback");
    m_LobbyCallback();
}

bool PostRaceHelper::CloseDialog() const
{
    // True while a newer dialog waits or once the choice is made; false just after a dialog was
    // fetched, which keeps it open.
    return m_PendingDialog || m_CloseMark;
}

bool PostRaceHelper::ShowNewDialog() const
{
    return static_cast<bool>(m_PendingDialog);
}

void PostRaceHelper::InternalSessionOver(Dialog dialog)
{
    // Set even when a dialog is already up. If a lost peer is followed by a disconnection, the
    // peer-lost dialog stays and the second failure is only logged.
    m_SessionOver = true;
    if (m_FailureShown) {
        QX_LOG(g_LobbyWarn) << "PostRaceHelper: a further session failure; its dialog is already up\n";
        return;
    }
    m_FailureShown = true;
    InternalPrepare(dialog);
}

void PostRaceHelper::OnPeerLost()
{
    InternalSessionOver(Dialog::PeerLost);
}

void PostRaceHelper::OnDisconnected()
{
    InternalSessionOver(Dialog::Disconnected);
}

void PostRaceHelper::OnMultiplayerError()
{
    InternalSessionOver(Dialog::Error);
}

// Returns true only for an accepted return-to-lobby packet; other events, packet types and senders
// give false and change nothing.
bool PostRaceHelper::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() != ::multiplayer::event::PeerDataEvent::kEventId)
        return false;
    const auto* data = dynamic_cast<const ::multiplayer::event::PeerDataEvent*>(&event);
    if (!data || !data->GetPacket() || data->GetPacket()->GetType() != kReturnToLobbyPacketType)
        return false;
    if (m_Services.m_IsOpponent && !m_Services.m_IsOpponent(data->GetPeer())) {
        QX_LOG(g_LobbyWarn) << "PostRaceHelper: a return to the lobby from a device that is not the opponent\n";
        return false;
    }
    // m_FailureShown is left alone, so a connection lost after this notice still gets its own
    // dialog.
    m_SessionOver = true;
    // Once the failure dialog is up it stays the last word.
    if (!m_FailureShown)
        InternalPrepare(Dialog::ReturnedToLobby);
    return true;
}

}  // namespace multiplayer
}  // namespace zarn
