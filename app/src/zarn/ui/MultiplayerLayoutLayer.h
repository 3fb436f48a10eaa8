#pragma once
// The local two-player menus, one layer for three screens so that the
// session's helpers survive moving between them:
//
//     38 "UI_MULTIPLAYER"       mode: host, join, the local link in use
//     39 "UI_MULTIPLAYER_JOIN"  join list: up to five games found nearby,
//                               OK asks to join the selected one
//     40 "UI_MULTIPLAYER_HOST"  lobby: both players, side, race, car, ready
//
// Moves: 38 -> 40 (host), 38 -> 39 (join), 39 -> 40 (a join accepted); back
// from 39 and 40 leads to 38, from 38 to the main menu (16); home from 39
// and 40 to 16. Leaving the three ids leaves the layer, which then goes
// with its helpers.
//
// The OK button of 39 and 40 ("BTN_OK", with the "LINE" of "UI_BUTTON_OK")
// slides in and out on a small machine:
//
//     1 hidden --Show--> 2 showing --slide ends--> 3 shown (takes taps)
//     3 shown  --Hide--> 4 hiding  --slide ends--> 1 hidden
//
// A show asked for while it hides, or a hide while it shows, is kept and
// carried out when the slide ends. On 38 the state is 1 on every frame.
//
// Dialogs. Every dialog this screen opens while it waits for something
// (MakeDialog) carries an update callback bound to its own token; an event
// that makes the open dialog obsolete asks it to close (RequestDialogClose)
// and the dialog closes itself on its next active frame. The request names
// the dialog open at that moment, so a follow-up message opened by the same
// event stays up until the player confirms it, whatever order the
// framework closes the one and activates the other in.
//
// The session: the screens drive the connection manager through the
// hosting and joining helpers (made on host and join, dropped once the
// session connects or the player leaves) and the lobby data helper, and
// report to the application's two-player flow. Every callback of the
// helpers arrives on the game thread, from the manager's frame update.
//
// Split by concern: the frame (MultiplayerLayoutLayer.cpp), host, join and
// the join list (MultiplayerLayoutLayerHosting.cpp), the lobby
// (MultiplayerLayoutLayerLobby.cpp), the session's wiring, ready handshake
// and race start (MultiplayerLayoutLayerSession.cpp), failures and leaving
// (MultiplayerLayoutLayerFailures.cpp). Held by boost::shared_ptr like
// every screen; game thread only.

#include <cstdint>
#include <memory>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "zarn/multiplayer/HostingHelper.h"
#include "zarn/multiplayer/JoiningHelper.h"
#include "zarn/multiplayer/LobbyDataHelper.h"
#include "zarn/multiplayer/ReadyState.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/OpponentInfoBox.h"

namespace multiplayer {
class ConnectionManager;
class Peer;
}  // namespace multiplayer

namespace qx {
class Event;
class SpriteGraphics;
class Timestep;
}  // namespace qx

namespace zarn {
namespace multiplayer {
class ZARNMultiplayer;
}  // namespace multiplayer
namespace ui {

class ArrowBox;
class Button;
class DialogOptions;
class LayoutLayerFactory;
class MultiplayerButton;

class MultiplayerLayoutLayer : public LayoutLayer {
public:
    static constexpr int32_t kModeScreen = 38;
    static constexpr int32_t kJoinListScreen = 39;
    static constexpr int32_t kLobbyScreen = 40;
    static constexpr int32_t kMainMenuScreen = 16;

    // The OK button of 39 and 40 (okButtonState).
    static constexpr int32_t kOKHidden = 1;
    static constexpr int32_t kOKShowing = 2;
    static constexpr int32_t kOKShown = 3;
    static constexpr int32_t kOKHiding = 4;
    // okButtonPending: no change wished.
    static constexpr int32_t kOKNoChange = 0;

    // Rows of the join list.
    static constexpr int kHostRows = 5;
    // The two alternating row colours (ARGB 255, 0, 168, 255 and 255, 0,
    // 108, 164).
    static const qx::Color kFirstRowColour;
    static const qx::Color kSecondRowColour;

    // Delays (seconds) of the screens' own entities.
    static constexpr float kModeCommonDelay = 0.05f;
    static constexpr float kListCommonDelay = 0.2f;
    static constexpr float kRowStepDelay = 0.05f;
    static constexpr float kHeadingDelayIn = 0.1f;

    // What the screens ask of the game. Empty members stand for the
    // running game's own.
    struct Services {
        // The connection manager; empty: the process's.
        boost::shared_ptr<::multiplayer::ConnectionManager> m_Manager;
        // The application's two-player flow (null outside a session).
        boost::function<boost::shared_ptr<multiplayer::ZARNMultiplayer>()> m_GetMultiplayer;
        // A new flow stored in the application, or null while a session
        // runs (ZARNMultiplayer::Create).
        boost::function<boost::shared_ptr<multiplayer::ZARNMultiplayer>()> m_CreateMultiplayer;
        // Releases the application's share of the flow.
        boost::function<void()> m_ClearMultiplayer;
        // The text of a string-table id; empty: qx::TextManager's.
        boost::function<qx::String(const qx::String&)> m_GetText;
        // Queues the pop-up tip of the key (and its chain) when it is due;
        // true when queued.
        boost::function<bool(const qx::String&)> m_QueueTip;
        // The helpers' own services (their manager defaults to m_Manager).
        multiplayer::HostingHelper::Services m_Hosting;
        multiplayer::JoiningHelper::Services m_Joining;
        multiplayer::LobbyDataHelper::Services m_Lobby;
        // The widgets' texts and colours.
        OpponentInfoBox::Services m_InfoBox;
        // The race start: the selected career (1 cop, 2 racer) and the load
        // of the race (with its fade).
        boost::function<void(int)> m_SetSelectedCareer;
        boost::function<void(const multiplayer::LobbyDataHelper::RacePtr&)> m_LoadEvent;
        // The view the layouts are laid out in (0, 0, width, height); empty:
        // the GL view's oriented size.
        boost::function<qx::BaseRectangle<float>()> m_GetViewRect;
        // lobby, session and failures: the two-player races (the content's
        // multiplayer event list) as a lobby opens; empty: m_Lobby's list.
        boost::function<multiplayer::LobbyDataHelper::RaceList()> m_GetRaces;
    };

    // Makes the creator of 38, 39 and 40 with the services.
    static void Register(LayoutLayerFactory& factory, const Services& services);

    explicit MultiplayerLayoutLayer(int screenId, const Services& services = Services());
    ~MultiplayerLayoutLayer() override;

    // The base's slots -------------------------------------------------------
    using LayoutLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    void OnConstruction() override;
    bool OnLayoutEvent(const qx::Event& event) override;
    void ReturnFromDialog() override;
    void OnTransitionIn() override;
    void OnFinishedTransitionIn() override;
    void OnTransitionOut() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    void OnPointerPress(const qx::Event& event) override;
    void OnPointerMove(const qx::Event& event) override;
    void OnPointerRelease(const qx::Event& event) override;

    // Construction (the names are spelled so) --------------------------------
    void OnContructionHostJoin();
    void OnContructionJoinList();
    void OnContructionLobby();

    // Animations ---------------------------------------------------------------
    void CreateAnimationsHostJoin(const qx::BaseRectangle<float>& rect);
    void CreateAnimationsJoinList(const qx::BaseRectangle<float>& rect);
    void CreateAnimationsLobby(const qx::BaseRectangle<float>& rect);
    void InitAnimationsHostJoin();
    void InitAnimationsJoinList();
    void InitAnimationsLobby();
    void ResetTextScrolling();

    // The OK button --------------------------------------------------------------
    void TransitionOKButton(bool show);
    void ShowOKButton();
    void HideOKButton();
    void UpdateOKButton();

    // Dialogs --------------------------------------------------------------------
    // Message-only dialogs' confirm: nothing.
    void OnDismissDialog();
    // Whether the dialog opened last was asked to close (closeDialogRequested).
    bool OnUpdateDialog() const;
    // The update callback of one dialog: true once a close was asked of it.
    bool OnUpdateDialog(uint32_t token) const;
    // Options with the text and flag false whose update callback is bound to
    // a new token; the caller sets confirm and decline.
    boost::shared_ptr<DialogOptions> MakeDialog(const qx::String& text);
    // closeDialogRequested := true, for the dialog opened last.
    void RequestDialogClose();

    // Mode screen (host and join) -------------------------------------------------
    void SetConnectionTypeString();
    void OnHostPressed();
    void OnJoinPressed();

    // Host side
    void OnHostReceivedRequest(const boost::shared_ptr<::multiplayer::Peer>& peer);
    void OnHostReceivedRequestCancelled(const boost::shared_ptr<::multiplayer::Peer>& peer);
    void OnHostRequestAccept();
    void OnHostRequestReject();

    // Join side
    void OnClientsListChanged(const orvostl::vector<qx::String>& list);
    void OnGameSelected(int row);
    bool OnOKPressed();
    void OnClientCancelJoin();
    void OnClientAccepted();
    void OnClientRejected();
    void OnDisconnectedBeforeConnected();

    // Lobby (MultiplayerLayoutLayerLobby.cpp) ---------------------------------------
    void ResetRaceItems();
    void ResetCarItems();
    void UpdateCareerUIColours();
    void OnCopItemChanged(const qx::String& id, int index);
    void OnTrackItemChanged(const qx::String& id, int index);
    void OnCarItemChanged(const qx::String& id, int index);
    bool OnRandomPressed();
    void OnCareerDataChanged();
    void OnTrackDataChanged();
    void OnCarDataChanged();
    void OnOpponentDataChanged();
    void OnPeerStatusChanged();
    void UpdatePeerInfo();
    qx::String GetOpponentName() const;

    // Session wiring, ready handshake, race start (MultiplayerLayoutLayerSession.cpp)
    bool OnReadyPressed();
    void OnReadyStateChanged(const multiplayer::ReadyState::ReadyState& state);
    void OnReadyCancelled(bool force);
    bool StartMultiplayer();
    void OnSessionConnected();

    // Failures and leaving (MultiplayerLayoutLayerFailures.cpp) ----------------------
    void OnMultiplayerError();
    void OnDisconnected();
    void OnPeerLost();
    void QuitMultiplayer();
    bool OnBackPressed();
    bool OnHomePressed();

    // Read by the tests and the lobby -------------------------------------------------
    const boost::shared_ptr<Button>& GetHostButton() const { return m_HostButton; }
    const boost::shared_ptr<Button>& GetJoinButton() const { return m_JoinButton; }
    const orvostl::vector<boost::shared_ptr<MultiplayerButton>>& GetHostListButtons() const
    {
        return m_HostListButtons;
    }
    const boost::shared_ptr<ArrowBox>& GetSideArrowBox() const { return m_SideArrowBox; }
    const boost::shared_ptr<ArrowBox>& GetTrackArrowBox() const { return m_TrackArrowBox; }
    const boost::shared_ptr<ArrowBox>& GetCarArrowBox() const { return m_CarArrowBox; }
    const boost::shared_ptr<OpponentInfoBox>& GetHostInfoBox() const { return m_HostInfoBox; }
    const boost::shared_ptr<OpponentInfoBox>& GetClientInfoBox() const { return m_ClientInfoBox; }
    bool IsCloseDialogRequested() const { return m_CloseDialogRequested; }
    int32_t GetShownConnectionType() const { return m_ShownConnectionType; }
    int32_t GetSelectedHostIndex() const { return m_SelectedHostIndex; }
    multiplayer::HostingHelper* GetHostingHelper() const { return m_HostingHelper.get(); }
    multiplayer::JoiningHelper* GetJoiningHelper() const { return m_JoiningHelper.get(); }
    multiplayer::LobbyDataHelper* GetLobbyDataHelper() const { return m_LobbyDataHelper.get(); }
    const boost::shared_ptr<multiplayer::ZARNMultiplayer>& GetMultiplayerFlow() const { return m_MultiplayerFlow; }
    bool IsWaitingForReady() const { return m_WaitingForReady; }
    int32_t GetOKButtonState() const { return m_OKButtonState; }
    int32_t GetOKButtonPending() const { return m_OKButtonPending; }
    // Where back leads from the current screen.
    int32_t GetBackScreen() const { return m_BackScreen; }
    void SetBackScreen(int32_t screenId) { m_BackScreen = screenId; }
    const Services& GetServices() const { return m_Services; }

protected:
    // The string-table text of an id.
    qx::String InternalText(const qx::String& id) const;
    // The connection manager the screens use.
    ::multiplayer::ConnectionManager& InternalManager() const;
    boost::shared_ptr<::multiplayer::ConnectionManager> InternalSharedManager() const;
    // The view rectangle (0, 0, width, height).
    qx::BaseRectangle<float> InternalViewRect() const;
    // "BTN_OK" of the current layout, its layout button and the "LINE" of
    // "UI_BUTTON_OK" (each may be null).
    boost::shared_ptr<qx::layout::Entity> InternalOKEntity() const;
    boost::shared_ptr<qx::layout::Entity> InternalOKLine() const;
    void InternalSetOKVisible(bool visible);
    void InternalSetOKTakesTaps(bool takes);
    // "{0}" of the text of the id filled with the name in one pass.
    qx::String InternalTextWithName(const qx::String& id, const qx::String& name) const;
    multiplayer::HostingHelper::Services InternalHostingServices() const;
    multiplayer::JoiningHelper::Services InternalJoiningServices() const;

    Services m_Services;

    // The fields, in the order they are released last to first.
    boost::shared_ptr<Button> m_HostButton;
    boost::shared_ptr<Button> m_JoinButton;
    orvostl::vector<boost::shared_ptr<MultiplayerButton>> m_HostListButtons;
    boost::shared_ptr<ArrowBox> m_SideArrowBox;
    boost::shared_ptr<ArrowBox> m_TrackArrowBox;
    boost::shared_ptr<ArrowBox> m_CarArrowBox;
    boost::shared_ptr<OpponentInfoBox> m_HostInfoBox;
    boost::shared_ptr<OpponentInfoBox> m_ClientInfoBox;
    bool m_CloseDialogRequested = false;
    int32_t m_ShownConnectionType = -1;
    int32_t m_SelectedHostIndex = -1;
    std::unique_ptr<multiplayer::HostingHelper> m_HostingHelper;
    std::unique_ptr<multiplayer::JoiningHelper> m_JoiningHelper;
    std::unique_ptr<multiplayer::LobbyDataHelper> m_LobbyDataHelper;
    boost::shared_ptr<multiplayer::ZARNMultiplayer> m_MultiplayerFlow;
    bool m_WaitingForReady = false;
    int32_t m_OKButtonState = kOKShown;
    int32_t m_OKButtonPending = kOKNoChange;

    // Where back leads (the main menu from 38, 38 from 39 and 40).
    int32_t m_BackScreen = kMainMenuScreen;
    // The token of the dialog opened last (0: none yet), and of the dialog
    // a close was asked of.
    uint32_t m_LastDialogToken = 0;
    uint32_t m_CloseDialogToken = 0;

    // lobby, session and failures
public:
    // The side box's items (string-table ids).
    static const wchar_t* const kCopItem;    // "TEXT_COP"
    static const wchar_t* const kRacerItem;  // "TEXT_RACER"
    // The host's wait after everybody is ready before the start (ms of
    // game time).
    static constexpr int32_t kReadyProceedDelayMs = 500;

    // Random's draw of an index below the count (at least 2); empty: the
    // application's fast generator.
    void SetRandomBelow(const boost::function<int(int)>& draw) { m_RandomBelow = draw; }

protected:
    // The lobby's entry steps on each transition in to 40: the lobby data
    // helper (made when missing) and its callbacks, the boxes' contents and
    // colours, the panels, and the host's boxes enabled.
    void InternalEnterLobby();
    // A lobby data helper over a copy of the session data, or over fresh
    // session data for the connection's role when null.
    std::unique_ptr<multiplayer::LobbyDataHelper> InternalMakeLobbyDataHelper(
        const multiplayer::ZARNSessionData* copy) const;
    // The session the lobby and the session listener hear: the lobby's
    // connection, else the screens' manager.
    boost::shared_ptr<::multiplayer::IConnectionManager> InternalSessionConnection() const;
    // Brackets of a box's change callback; a side change reported inside
    // one is shown once the outermost has returned.
    void InternalBeginBoxCallback();
    void InternalEndBoxCallback();
    // The side box, the car box, the colours and the panels for the local
    // side.
    void InternalShowSide();
    int InternalRandomBelow(int count) const;
    // UnreadyUp on the flow, when there is one.
    void InternalWithdrawReady();
    // The same for a report of the lobby data helper, unless it changed
    // nothing the local player got ready on.
    void InternalWithdrawChangedReady();
    // The local choices valid (the joiner's once the host's race is in), a
    // remote player, every remote link sound.
    bool InternalMayGetReady() const;
    // Ready state 3: the lobby's choices to the flow, the side's career,
    // the flow to Loading and the host's race loaded.
    void InternalStartRace();
    void InternalEnsureSessionHelper(multiplayer::ZARNMultiplayer& flow) const;
    // The one-button notice whose tap leaves the session.
    void InternalOpenFailureDialog(const qx::String& text);
    // The call on this screen while it lives; nothing once it is gone (the
    // session listener and the ready exchange may outlive it).
    boost::function<void()> InternalGuarded(const boost::function<void(MultiplayerLayoutLayer&)>& call) const;

    // The lobby's choices and the other player's data as the local player
    // got ready: a report of the helper that changes none of them (an
    // answer to a data request that arrives again) withdraws no ready.
    struct LobbyChoices {
        bool valid = false;
        bool localCop = false;
        const void* race = nullptr;
        const void* localCar = nullptr;
        size_t remotes = 0;
        bool remoteCop = false;
        const void* remoteCar = nullptr;
        int32_t remoteCopBounty = 0;
        int32_t remoteRacerBounty = 0;
        bool operator==(const LobbyChoices& other) const;
    };
    LobbyChoices InternalLobbyChoices() const;
    LobbyChoices m_ReadyChoices;
    int32_t m_BoxCallbackDepth = 0;
    bool m_SideChangePending = false;
    boost::function<int(int)> m_RandomBelow;
    // Expires with the screen: what InternalGuarded's callbacks check.
    boost::shared_ptr<bool> m_Alive{new bool(true)};
};

}  // namespace ui
}  // namespace zarn
