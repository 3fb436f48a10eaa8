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
// frame. The other phase helpers (session listener, ready barrier, clock
// synchroniser, post-race helper) are not part of this build: the flow
// holds none, so their steps in the state changes are left out.
//
// Threads: game thread only. The application's suspend runs while the game
// thread is parked, so it is the only thread then.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "zarn/multiplayer/ZARNSessionData.h"
#include "zarn/multiplayer/ZARNState.h"

namespace multiplayer {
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

class ZARNMultiplayer {
public:
    // The result packet: the host's HostResult, sent reliably.
    static constexpr int32_t kResultPacketType = 1003;
    // The datagram flag asking the receiver to acknowledge it.
    static constexpr uint8_t kReliableFlag = 0x02;
    static const wchar_t* const kDisconnectedKey;     // "MULTI_DISCONNECTED"
    static const wchar_t* const kYouDisconnectedKey;  // "MULTI_YOU_DISCONNECTED"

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
    // quit flushed before the application sleeps; the state stays.
    void ShutdownOnApplicationSuspended();

    // Read from the session data by the race: true on the hosting device;
    // true when the local player drives the police car.
    bool IsHost() const { return m_SessionData.m_IsHost; }
    bool IsLocalPlayerCop() const { return m_SessionData.m_LocalPlayer.m_IsCop; }

    // Read and written by the lobby, the screens and the race directly.
    ZARNSessionData m_SessionData;
    // Set once this device sent (host) or received (client) the result.
    bool m_ResultExchanged = false;
    // Set by the pause screen once it began the start's ready exchange.
    bool m_StartReadyBegun = false;
    qx::String m_DisconnectMessageKey;

private:
    Services m_Services;
    ZARNState::ZARNState m_State = ZARNState::None;
    boost::shared_ptr<InGameHelper> m_InGameHelper;
};

}  // namespace multiplayer
}  // namespace zarn
