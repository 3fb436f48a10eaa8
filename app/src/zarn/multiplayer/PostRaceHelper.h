#pragma once
// The choice after a two-player race: a rematch, which both players must
// choose (the flow's ready barrier), or the lobby, which the other device
// hears of (packet 1008, no payload). The helper prepares the dialogs the
// results screen shows one after another and turns a lost opponent, a
// disconnection or a session error into a dialog whose one button leads
// back to the lobby.
//
//   dialog                      text (key)                    flag   confirm  decline  update
//   rematch prompt              "MULTI_REMATCH"               true   restart  lobby    CloseDialog
//   waiting, may cancel         "MULTI_WAITING" {0}           true   -        cancel   CloseDialog
//   waiting, starting           "MULTI_WAITING" {0}           true   -        -        CloseDialog
//   opponent back in the lobby  "MULTI_RETURNED_LOBBY" {0}    true   lobby    -        ShowNewDialog
//   opponent lost               "MULTI_PEER_LOST_RETURN_LOBBY" {0}  true  lobby  -   -
//   disconnected                the flow's disconnection key {0}    true  lobby  -   -
//   session error               "MULTI_ERROR"                 false  lobby    -        -
// "{0}" is the opponent's name, filled in one pass over the text.
//
// Ready states from the barrier: 0 not ready (the prompt again, unless the
// choice is over), 1 waiting for the other (the cancellable wait), 2 both
// ready (the wait without buttons), 3 proceed (the dialog closes, the
// barrier is dropped and the rematch callback runs).
//
// What it needs of the flow comes through Services. The dialogs' callbacks
// reach the helper only while it lives: the screen may keep a dialog
// after the flow dropped the helper. The callbacks are tested before each
// call. Game thread only.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/IEventListener.h"
#include "qx/QXString.h"

namespace multiplayer {
class IConnectionManager;
class Peer;
}  // namespace multiplayer

namespace zarn {
namespace ui {
class DialogOptions;
}  // namespace ui
namespace multiplayer {

class PostRaceHelper : public qx::IEventListener {
public:
    static constexpr const char* kListenerName = "PostRaceHelper";
    static constexpr int32_t kReturnToLobbyPacketType = 1008;
    static constexpr int32_t kProceedDelayMs = 500;

    typedef boost::function<void()> Callback;
    typedef boost::function<void(int32_t readyState)> ReadyCallback;

    struct Services {
        // The session the packet goes to and the helper listens to.
        boost::shared_ptr<::multiplayer::IConnectionManager> m_Connection;
        // The flow's ready barrier: ReadyUp (false while an exchange is
        // under way), UnreadyUp, ReadyFinished.
        boost::function<bool(const ReadyCallback&, int32_t proceedDelayMs)> m_ReadyUp;
        Callback m_UnreadyUp;
        Callback m_ReadyFinished;
        boost::function<qx::String()> m_GetOpponentName;
        // The flow's disconnection message key.
        boost::function<qx::String()> m_GetDisconnectMessageKey;
        // Clears the session listener's callbacks, then sets its
        // disconnected, peer-lost and error callbacks to these.
        boost::function<void(const Callback& disconnected, const Callback& peerLost, const Callback& error)>
            m_ListenToSession;
        // The text of a string-table key; empty: the text manager's.
        boost::function<qx::String(const qx::String& key)> m_GetText;
        // Whether a packet's sender is the opponent (IsFromRemotePlayer over
        // the flow's session data); empty takes every sender.
        boost::function<bool(const boost::shared_ptr<::multiplayer::Peer>&)> m_IsOpponent;
    };

    explicit PostRaceHelper(const Services& services);
    ~PostRaceHelper() override;

    PostRaceHelper(const PostRaceHelper&) = delete;
    PostRaceHelper& operator=(const PostRaceHelper&) = delete;

    // Both callbacks replaced, then ReadyStateChanged(0).
    void SetCallbacks(Callback rematch, Callback lobby);
    // The pending dialog, handed over once; empty when none is pending.
    boost::shared_ptr<ui::DialogOptions> GetDialogOptions();

    void ReadyStateChanged(int32_t readyState);
    void DialogRestartPressed();
    void DialogCancelPressed();
    // Leaves for the lobby: once, whichever button asks first.
    void DialogLobbyPressed();
    bool CloseDialog() const;
    bool ShowNewDialog() const;
    // The session listener's callbacks. Once one of the three dialogs has
    // been prepared, later failures prepare no other.
    void OnPeerLost();
    void OnDisconnected();
    void OnMultiplayerError();

    // The opponent's return-to-lobby packet (1055, type 1008).
    bool OnEvent(const qx::Event& event) override;

    bool IsLobbyChosen() const { return m_LobbyChosen; }
    bool IsSessionOver() const { return m_SessionOver; }
    bool IsCloseMarked() const { return m_CloseMark; }

private:
    enum class Dialog { Rematch, WaitingCancellable, WaitingStarting, ReturnedToLobby, PeerLost, Disconnected, Error };

    void InternalPrepare(Dialog dialog);
    void InternalSessionOver(Dialog dialog);
    qx::String InternalText(const qx::String& key) const;

    Callback m_RematchCallback;
    Callback m_LobbyCallback;
    Services m_Services;
    boost::shared_ptr<ui::DialogOptions> m_PendingDialog;
    bool m_CloseMark;
    bool m_LobbyChosen;
    bool m_SessionOver;
    bool m_Listening;
    // A lost peer, a disconnection or an error has been shown.
    bool m_FailureShown;
    // Emptied with the helper: what the dialogs' callbacks check first.
    boost::shared_ptr<PostRaceHelper*> m_Self;
};

}  // namespace multiplayer
}  // namespace zarn
