#pragma once
// The game's object of one two-player session, from the lobby's connection
// until the players leave: the session data (who hosts, both players'
// records, the local car's monitor), the flow's state and the key of the
// text shown when the session is lost. The application keeps the one
// current flow (GetMultiplayer); Create puts it there, through the
// application's side of the flow (IMultiplayerHost).
//
// The race layer moves it to Starting when a loaded race is inserted and
// updates it each frame; the race component sends the host's result and
// moves it to Finished; the application pauses it when deactivated and
// ends it when suspended.
//
// What the flow asks of the connection manager comes through its Services:
// sending a packet, whether a session runs, shutting it down, flushing the
// outgoing events, failing and ending the clock synchronisation, and the
// pause screen. An empty function reads as the manager outside a session
// (nothing to shut, flush or synchronise); a packet with no one to send it
// to is dropped with a log line. While Racing the flow holds the in-race
// sender, which sends the local car's and (host) the race's states each
// frame. The phase helpers talk to the session (Services::m_Connection, the
// process's connection manager when empty): the ready barrier (ReadyUp to
// ReadyFinished), the clock synchroniser (Synchronise), and the session
// listener shared with the screens, whose callbacks the flow clears on its
// way to Loading, Restarting, ReturningToLobby and None and points at Pause
// while Racing. A callback the flow installed does nothing once the flow is
// gone, however long the listener lives on with the screens. On entering
// Finished the flow makes the post-race helper, which the career results
// screen gives its rematch and lobby callbacks and whose dialogs it shows.
//
// Threads: game thread only. The application's suspend runs while the game
// thread is parked, so it is the only thread then.

#include <cstdint>
#include <memory>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "zarn/multiplayer/ReadyState.h"
#include "zarn/multiplayer/ZARNSessionData.h"
#include "zarn/multiplayer/ZARNState.h"

namespace multiplayer {
class IConnectionManager;
namespace data {
class Packet;
}  // namespace data
}  // namespace multiplayer

namespace qx {
class Timestep;
}  // namespace qx

namespace zarn {
namespace multiplayer {

struct HostResult;
class IMultiplayerHost;
class InGameHelper;
class PostRaceHelper;
class ReadyHelper;
class SessionHelper;
class SynchroniseHelper;

class ZARNMultiplayer {
public:
    // The result packet: the host's HostResult, sent reliably.
    static constexpr int32_t kResultPacketType = 1003;
    // The datagram flag asking the receiver to acknowledge it.
    static constexpr uint8_t kReliableFlag = 0x02;
    static const wchar_t* const kDisconnectedKey;     // "MULTI_DISCONNECTED"
    static const wchar_t* const kYouDisconnectedKey;  // "MULTI_YOU_DISCONNECTED"
    static const char* const kPlayerTextKey;          // "MULTI_PLAYER"

    struct Services {
        // ConnectionManager::SendData: the packet to the peer.
        boost::function<void(const ::multiplayer::data::Packet&)> m_SendData;
        // Whether the connection manager's role is other than None.
        boost::function<bool()> m_IsConnected;
        boost::function<void()> m_Shutdown;
        boost::function<void()> m_FlushOutgoingEvents;
        boost::function<void()> m_FailSynchronisation;
        boost::function<void()> m_EndSynchronised;
        // Makes the multiplayer pause screen and pushes it.
        boost::function<void()> m_PushPauseScreen;
        // The race layer's race clock (ms) the in-race packets are stamped
        // with; Create makes an empty one read the host's race layer, a flow
        // made without a host stamps 0 then.
        boost::function<int32_t()> m_GetRaceClock;
        // Sets the race layer's race clock when the clocks are synchronised;
        // Create makes an empty one set the host's race layer's (none: the
        // value is dropped).
        boost::function<void(int32_t)> m_SetRaceClock;
        // The session the helpers talk to; empty: the process's connection
        // manager at the moment a helper is made.
        boost::shared_ptr<::multiplayer::IConnectionManager> m_Connection;
        // The string table's text of a key; empty: qx::TextManager's.
        boost::function<qx::String(const char*)> m_GetText;
    };

    // Empty, making nothing, while a session runs (the caller keeps the
    // flow it holds). Otherwise a new flow in state None, stored in the
    // host's multiplayer slot in place of any flow held there. The host
    // outlives the flow.
    static boost::shared_ptr<ZARNMultiplayer> Create(IMultiplayerHost& application, const Services& services);
    // The session's services from the process's connection manager (the
    // one in its slot at each call); the pause screen and the race clock
    // are left to the caller.
    static Services GetConnectionServices();

    explicit ZARNMultiplayer(const Services& services);
    // Leaves the flow through None, which shuts a running session down.
    virtual ~ZARNMultiplayer();

    ZARNMultiplayer(const ZARNMultiplayer&) = delete;
    ZARNMultiplayer& operator=(const ZARNMultiplayer&) = delete;

    // False, changing nothing, for the state the flow is in, a value that
    // is no state, or a move the flow does not make.
    bool SetState(ZARNState::ZARNState state);
    ZARNState::ZARNState GetState() const { return m_State; }
    // Whether the move from one state to another is one the flow makes.
    static bool IsAllowed(ZARNState::ZARNState from, ZARNState::ZARNState to);

    // Once a frame from the race layer with the frame's unscaled step: the
    // in-race sender's work while Racing.
    void OnUpdate(const qx::Timestep& step);
    // Made on entering Racing, finished and released on entering Finished
    // (and released whenever the flow leaves Racing otherwise).
    const boost::shared_ptr<InGameHelper>& GetInGameHelper() const { return m_InGameHelper; }
    bool IsConnected() const;
    // The pause screen, in Starting and Racing only.
    void Pause();
    // Only while the session's role is None: Wi-Fi, else Bluetooth when
    // Wi-Fi cannot be used, else none.
    void SetAvailableConnectionType();
    // The same choice on the given session, for the screen that shows the
    // link before any flow exists.
    static void SetAvailableConnectionType(::multiplayer::IConnectionManager& connection);

    // A ready exchange with the callback and the proceed delay (ms); refused
    // (false) while the present one is WaitingForPeer or AllReady.
    bool ReadyUp(const boost::function<void(const ReadyState::ReadyState&)>& callback, int32_t proceedDelayMs);
    // The present exchange's withdrawal, if there is one.
    void UnreadyUp();
    // Drops the exchange (its end withdraws the local ready mark).
    void ReadyFinished();
    const std::unique_ptr<ReadyHelper>& GetReadyHelper() const { return m_ReadyHelper; }

    // A clock synchronisation with the two callbacks; refused (false) while
    // the present one is active.
    bool Synchronise(const boost::function<void()>& success, const boost::function<void()>& failure);
    // Each frame of the pause screen: the active synchronisation's time.
    void SynchroniseUpdate(const qx::Timestep& step);
    // Fails the active synchronisation.
    void SynchroniseStop();
    const std::unique_ptr<SynchroniseHelper>& GetSynchroniseHelper() const { return m_SynchroniseHelper; }

    // The session listener only remembers from now on.
    void SetSessionHelperToRecord();
    // A session listener (made when missing) whose four failures call
    // Pause; one remembered meanwhile calls it at once.
    void SetSessionHelperToPause();

    // Made on entering Finished, dropped on leaving it: the rematch or
    // lobby choice after the race (PostRaceHelper).
    const boost::shared_ptr<PostRaceHelper>& GetPostRaceHelper() const { return m_PostRaceHelper; }

    // The "MULTI_PLAYER" text; the first remote player's name when there is
    // a remote record.
    qx::String GetOpponentName() const;

    // Fails a running clock synchronisation and flushes the outgoing
    // events at once, whatever the state.
    void PauseMultiplayer();
    // Records the results (RecordResults), then sends the record as the
    // result packet (16 bytes, the four words in order).
    void SendResult(const HostResult& result);
    // Adds the record's host and client result types to the two players'
    // records (a missing record is logged and skipped) and marks the result
    // exchanged: the host as it sends, the client as it receives, so both
    // devices count the same wins and losses.
    void RecordResults(const HostResult& result);
    // This device left: the key says so, the session is shut and the
    // quit flushed before the application sleeps, and the session listener
    // told of the disconnection; the state stays.
    void ShutdownOnApplicationSuspended();

    // Read from the session data by the race: true on the hosting device;
    // true when the local player drives the police car.
    bool IsHost() const { return m_SessionData.m_IsHost; }
    bool IsLocalPlayerCop() const { return m_SessionData.m_LocalPlayer.m_IsCop; }

    // Read and written by the lobby, the screens and the race directly.
    ZARNSessionData m_SessionData;
    // Made by the lobby screen (or SetSessionHelperToPause), shared with the
    // screens.
    boost::shared_ptr<SessionHelper> m_SessionHelper;
    // Set once this device sent (host) or received (client) the result.
    bool m_ResultExchanged = false;
    // Set by the pause screen once it began the start's ready exchange.
    bool m_StartReadyBegun = false;
    qx::String m_DisconnectMessageKey;

private:
    void ClearSessionCallbacks();
    // ZARNMultiplayerPostRace.cpp
    void InternalMakePostRaceHelper();

    Services m_Services;
    ZARNState::ZARNState m_State = ZARNState::None;
    std::unique_ptr<ReadyHelper> m_ReadyHelper;
    std::unique_ptr<SynchroniseHelper> m_SynchroniseHelper;
    boost::shared_ptr<InGameHelper> m_InGameHelper;
    boost::shared_ptr<PostRaceHelper> m_PostRaceHelper;
    // Expires with the flow: what the callbacks it installs check first.
    boost::shared_ptr<bool> m_Alive;
};

}  // namespace multiplayer
}  // namespace zarn
