// The flow's session steps over the scripted session: the link chosen, the
// ready exchange and the clock synchronisation it holds, the session
// listener's callbacks on each move, the opponent's name, and a listener
// that outlives its flow.
#include "zarn/multiplayer/ZARNMultiplayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../multiplayer/LoopbackConnection.h"
#include "multiplayer/data/NetworkString.h"
#include "qx/Timestep.h"
#include "zarn/multiplayer/ReadyHelper.h"
#include "zarn/multiplayer/SessionHelper.h"
#include "zarn/multiplayer/SynchroniseHelper.h"

namespace zarn {
namespace multiplayer {
namespace {

using Role = ::multiplayer::IConnectionManager::Role;
using Type = ::multiplayer::IConnectionManager::ConnectionType;

// Records what the flow asks of its services as short strings in call order, and stands in for the
// race clock with two plain numbers. The service functions capture this rig by pointer, so it has
// to be declared before the flow and outlive it: the flow's destructor still calls them.
struct FlowRig {
    boost::shared_ptr<mptest::LoopbackConnection> link = boost::make_shared<mptest::LoopbackConnection>();
    std::vector<std::string> calls;
    int32_t raceClock = 2500;
    // Starts at -1, a value no test here sets, so a clock that was never written can be told from
    // one that was.
    int32_t clockSet = -1;

    ZARNMultiplayer::Services Services()
    {
        ZARNMultiplayer::Services services;
        services.m_Connection = link;
        services.m_Shutdown = [this] { calls.push_back("shutdown"); };
        services.m_PushPauseScreen = [this] { calls.push_back("pause screen"); };
        services.m_SendData = [this](const ::multiplayer::data::Packet&) { calls.push_back("send"); };
        services.m_GetRaceClock = [this] { return raceClock; };
        services.m_SetRaceClock = [this](int32_t ms) { clockSet = ms; };
        services.m_GetText = [](const char* key) { return qx::String(L"text of ") + qx::StringFromStdString(key); };
        return services;
    }
};

void WalkTo(ZARNMultiplayer& flow, std::initializer_list<ZARNState::ZARNState> states)
{
    // A failed ASSERT leaves this helper but not the test that called it. The streamed state
    // number shows which step was refused.
    for (ZARNState::ZARNState state : states)
        ASSERT_TRUE(flow.SetState(state)) << state;
}

TEST(ZARNMultiplayerStepsTest, TheAvailableLinkFallsBackFromWifiToTheSecondLinkToNone)
{
    // The link starts as Bluetooth in every case, so a result of WiFi or None shows a real change.
    // The last case has WiFi usable but a role of Host, and keeps Bluetooth: the choice is left
    // alone once a session exists.
    struct Case {
        const char* name;
        std::vector<Type> usable;
        Role role;
        Type expected;
    };
    const Case cases[] = {
        {"both", {Type::WiFi, Type::Bluetooth}, Role::None, Type::WiFi},
        {"only the second", {Type::Bluetooth}, Role::None, Type::Bluetooth},
        {"neither", {}, Role::None, Type::None},
        {"in a session nothing changes", {Type::WiFi}, Role::Host, Type::Bluetooth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowRig rig;
        rig.link->usableTypes = c.usable;
        rig.link->role = c.role;
        rig.link->connectionType = Type::Bluetooth;
        ZARNMultiplayer flow(rig.Services());
        flow.SetAvailableConnectionType();
        EXPECT_EQ(c.expected, rig.link->connectionType);
    }
}

TEST(ZARNMultiplayerStepsTest, ReadyUpIsRefusedWhileTheExchangeRunsAndReplacesOneAtRestOrDone)
{
    FlowRig rig;
    rig.link->role = Role::Host;
    ZARNMultiplayer flow(rig.Services());
    std::vector<int32_t> first, second;
    ASSERT_TRUE(flow.ReadyUp([&first](const ReadyState::ReadyState& s) { first.push_back(s); }, 500));
    // The callback has already run by the time ReadyUp returns, with the waiting state, so a
    // caller must have its own data in place before the call.
    EXPECT_EQ(std::vector<int32_t>{ReadyState::WaitingForPeer}, first);
    // 1: refused, the old callback kept.
    EXPECT_FALSE(flow.ReadyUp([&second](const ReadyState::ReadyState& s) { second.push_back(s); }, 500));
    rig.link->SetPeerReady(true);
    rig.link->Advance(0);
    // 2: refused.
    EXPECT_FALSE(flow.ReadyUp([&second](const ReadyState::ReadyState& s) { second.push_back(s); }, 500));
    rig.link->Advance(500);
    // The first callback saw waiting (1) at once, 2 when the peer became ready, and 3 after the
    // 500 ms delay. The refused calls in between neither replaced it nor reached the second
    // callback.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), first);
    EXPECT_TRUE(second.empty());
    // 3: replaced; the new helper makes the player ready again.
    ASSERT_TRUE(flow.ReadyUp([&second](const ReadyState::ReadyState& s) { second.push_back(s); }, 500));
    // The peer's mark is still set from the first exchange, so the new helper passes from 1 to 2
    // inside ReadyUp. State 3 would need another 500 ms, which this test does not advance.
    EXPECT_EQ((std::vector<int32_t>{1, 2}), second);
    // One listener means the replaced helper took itself off the link. Had it stayed, later events
    // would reach both the old and the new exchange.
    EXPECT_EQ(1u, rig.link->Listeners().size());
    // 0: replaced.
    flow.UnreadyUp();
    EXPECT_EQ(ReadyState::NotReady, flow.GetReadyHelper()->GetReadyState());
    EXPECT_TRUE(flow.ReadyUp(ReadyHelper::Callback(), 500));
}

TEST(ZARNMultiplayerStepsTest, ReadyFinishedWithdrawsTheLocalMarkAndUnreadyUpWithoutAnExchangeIsHarmless)
{
    FlowRig rig;
    ZARNMultiplayer flow(rig.Services());
    flow.UnreadyUp();
    flow.ReadyFinished();
    // With no exchange held, neither call touches the connection, so callers may use both without
    // checking first.
    EXPECT_EQ(0, rig.link->unreadyCalls);
    ASSERT_TRUE(flow.ReadyUp(ReadyHelper::Callback(), 500));
    EXPECT_TRUE(rig.link->localReady);
    flow.ReadyFinished();
    EXPECT_FALSE(flow.GetReadyHelper());
    // Dropping the helper is not enough by itself: the local ready mark is also withdrawn, or the
    // peer could take this player as ready for a barrier that is gone.
    EXPECT_FALSE(rig.link->localReady);
    EXPECT_TRUE(rig.link->Listeners().empty());
}

TEST(ZARNMultiplayerStepsTest, SynchroniseIsRefusedWhileActiveAndSetsTheRaceClockOnSuccess)
{
    FlowRig rig;
    rig.link->role = Role::Host;
    ZARNMultiplayer flow(rig.Services());
    int succeeded = 0, failed = 0;
    ASSERT_TRUE(flow.Synchronise([&] { ++succeeded; }, [&] { ++failed; }));
    ASSERT_EQ(1u, rig.link->syncRequests.size());
    // The host's request carries the race clock read through the services, 2500 here, as the
    // target.
    EXPECT_EQ(2500u, rig.link->syncRequests[0].target);
    EXPECT_FALSE(flow.Synchronise([&] { ++succeeded; }, [&] { ++failed; }));
    // The link answers with 2600 rather than the 2500 asked for, which shows that the clock is set
    // from the synchronised time and not from the request.
    rig.link->PostSyncNow(2600);
    EXPECT_EQ(1, succeeded);
    EXPECT_EQ(2600, rig.clockSet);
    // Ended: a new series may start.
    ASSERT_TRUE(flow.Synchronise([&] { ++succeeded; }, [&] { ++failed; }));
    // Stopping a series that is still running counts as its failure, so the failure callback runs
    // once.
    flow.SynchroniseStop();
    EXPECT_EQ(1, failed);
    flow.SynchroniseStop();
    // 20000 ms would be past the time limit of a live series. The failure count stays at 1 because
    // the stopped series is gone and cannot fail a second time.
    flow.SynchroniseUpdate(qx::Timestep(20000));
    EXPECT_EQ(1, failed);
}

TEST(ZARNMultiplayerStepsTest, SynchroniseUpdateRunsTheSeriesToItsTimeLimit)
{
    FlowRig rig;
    ZARNMultiplayer flow(rig.Services());
    flow.SynchroniseUpdate(qx::Timestep(100));  // none: nothing
    int failed = 0;
    ASSERT_TRUE(flow.Synchronise(boost::function<void()>(), [&] { ++failed; }));
    // 99 steps of 100 ms make 9900 ms, still within the limit. The next step brings the total to
    // 10000 ms and fails the series.
    for (int i = 0; i < 99; ++i)
        flow.SynchroniseUpdate(qx::Timestep(100));
    EXPECT_EQ(0, failed);
    flow.SynchroniseUpdate(qx::Timestep(100));
    EXPECT_EQ(1, failed);
}

TEST(ZARNMultiplayerStepsTest, RacingPointsTheListenersFailuresAtPauseAndTheMovesClearThem)
{
    FlowRig rig;
    ZARNMultiplayer flow(rig.Services());
    WalkTo(flow, {ZARNState::Lobby, ZARNState::Loading, ZARNState::Starting});
    // Entering Starting pushes a pause screen of its own, which has to be cleared before the ones
    // caused by failures are counted.
    rig.calls.clear();
    // No listener was supplied, so the flow makes its own on entering Racing. Other tests place
    // one beforehand, as the lobby would need, and the flow then uses that one.
    EXPECT_FALSE(flow.m_SessionHelper);
    ASSERT_TRUE(flow.SetState(ZARNState::Racing));
    ASSERT_TRUE(flow.m_SessionHelper);
    EXPECT_TRUE(flow.m_SessionHelper->m_DisconnectedCallback);
    EXPECT_TRUE(flow.m_SessionHelper->m_SyncFailedCallback);
    EXPECT_TRUE(flow.m_SessionHelper->m_PeerLostCallback);
    EXPECT_TRUE(flow.m_SessionHelper->m_ErrorCallback);
    rig.link->PostSyncFailed();
    rig.link->PostPeerStatus(mptest::PeerOf(1), 2);
    rig.link->PostError(3, 1);
    rig.link->PostPeerRemove(mptest::PeerOf(1));
    // Four different events were posted, a failed synchronisation, a peer status, an error and a
    // removed peer, and each pushed one pause screen. The disconnection callback is only checked
    // for presence here.
    EXPECT_EQ(std::vector<std::string>(4, "pause screen"), rig.calls);
    // Finished keeps them; Restarting clears them; Racing again restores.
    ASSERT_TRUE(flow.SetState(ZARNState::Finished));
    EXPECT_TRUE(flow.m_SessionHelper->m_ErrorCallback);
    ASSERT_TRUE(flow.SetState(ZARNState::Restarting));
    EXPECT_FALSE(flow.m_SessionHelper->m_ErrorCallback);
    WalkTo(flow, {ZARNState::Starting, ZARNState::Racing});
    EXPECT_TRUE(flow.m_SessionHelper->m_ErrorCallback);
    WalkTo(flow, {ZARNState::Finished, ZARNState::ReturningToLobby});
    EXPECT_FALSE(flow.m_SessionHelper->m_ErrorCallback);
}

TEST(ZARNMultiplayerStepsTest, LoadingAndNoneClearTheLobbysCallbacksAndRecordOnlyRemembers)
{
    // Both ways out of the lobby are covered, on to loading and back to None. In either case a
    // callback set by the lobby must not run later, since what it captured may be gone by then.
    for (ZARNState::ZARNState to : {ZARNState::Loading, ZARNState::None}) {
        FlowRig rig;
        ZARNMultiplayer flow(rig.Services());
        flow.m_SessionHelper = boost::make_shared<SessionHelper>(rig.link);
        ASSERT_TRUE(flow.SetState(ZARNState::Lobby));
        int lobbyHeard = 0;
        flow.m_SessionHelper->SetErrorCallback([&lobbyHeard] { ++lobbyHeard; });
        ASSERT_TRUE(flow.SetState(to));
        rig.link->PostError(1, 1);
        EXPECT_EQ(0, lobbyHeard) << to;
        // With its callback cleared, the listener still hears the error and keeps it as a mark, so
        // a failure during loading is not lost.
        EXPECT_TRUE(flow.m_SessionHelper->IsErrorRemembered()) << to;
    }
    FlowRig rig;
    ZARNMultiplayer flow(rig.Services());
    flow.SetSessionHelperToRecord();  // no listener: nothing
    flow.m_SessionHelper = boost::make_shared<SessionHelper>(rig.link);
    int heard = 0;
    flow.m_SessionHelper->SetSyncFailedCallback([&heard] { ++heard; });
    flow.SetSessionHelperToRecord();
    rig.link->PostSyncFailed();
    EXPECT_EQ(0, heard);
    EXPECT_TRUE(flow.m_SessionHelper->IsSyncFailedRemembered());
}

TEST(ZARNMultiplayerStepsTest, AFailureRememberedBeforeRacingPausesAtOnceOnEnteringIt)
{
    FlowRig rig;
    ZARNMultiplayer flow(rig.Services());
    flow.m_SessionHelper = boost::make_shared<SessionHelper>(rig.link);
    WalkTo(flow, {ZARNState::Lobby, ZARNState::Loading, ZARNState::Starting});
    // No failure callback is set in Starting, so this event is just remembered. Entering Racing
    // sets the callbacks, and the remembered failure is delivered then, giving exactly one pause
    // screen.
    rig.link->PostPeerStatus(mptest::PeerOf(1), 1);
    rig.calls.clear();
    ASSERT_TRUE(flow.SetState(ZARNState::Racing));
    EXPECT_EQ(std::vector<std::string>{"pause screen"}, rig.calls);
}

TEST(ZARNMultiplayerStepsTest, AListenerThatOutlivesItsFlowNoLongerReachesIt)
{
    FlowRig rig;
    boost::shared_ptr<SessionHelper> kept;
    // Declared outside the block so that both the listener and a copy of the flow's callback
    // survive the flow's destruction.
    SessionHelper::Callback pause;
    {
        ZARNMultiplayer flow(rig.Services());
        WalkTo(flow, {ZARNState::Lobby, ZARNState::Loading, ZARNState::Starting, ZARNState::Racing});
        kept = flow.m_SessionHelper;
        // A screen that copied the flow's callback holds it past the flow.
        pause = flow.m_SessionHelper->m_DisconnectedCallback;
    }
    ASSERT_TRUE(kept);
    ASSERT_TRUE(pause);
    // The flow's destructor has recorded its shutdown by now. Clearing it means anything left in
    // the list at the end came through the kept callback.
    rig.calls.clear();
    kept->SetPeerLostCallback(pause);
    kept->SetDisconnectedCallback(pause);
    // The callback is still set, yet running it must do nothing once the flow is destroyed. A
    // callback that held a bare pointer to the flow would use freed memory here.
    kept->SetDisconnected();
    rig.link->PostPeerStatus(mptest::PeerOf(1), 2);
    EXPECT_TRUE(rig.calls.empty());
}

TEST(ZARNMultiplayerStepsTest, SuspendTellsTheListenerOfTheDisconnection)
{
    FlowRig rig;
    ZARNMultiplayer flow(rig.Services());
    flow.ShutdownOnApplicationSuspended();  // no listener: nothing more
    flow.m_SessionHelper = boost::make_shared<SessionHelper>(rig.link);
    flow.ShutdownOnApplicationSuspended();
    EXPECT_TRUE(flow.m_SessionHelper->IsDisconnectedRemembered());
    // The flow still holds the listener, but the listener is no longer registered with the link
    // after the suspend.
    EXPECT_TRUE(rig.link->Listeners().empty());
}

TEST(ZARNMultiplayerStepsTest, TheOpponentsNameIsThePlayerTextWithoutARemoteRecordElseTheFirstRemoteName)
{
    FlowRig rig;
    ZARNMultiplayer flow(rig.Services());
    EXPECT_EQ(qx::String(L"text of MULTI_PLAYER"), flow.GetOpponentName());
    Opponent first(mptest::PeerOf(1));
    // An empty name is on purpose: the result is then an empty string, not the player text. The
    // fallback depends on there being no remote record, not on the name being blank.
    first.m_Name = L"";
    Opponent second(mptest::PeerOf(2));
    second.m_Name = L"Second";
    flow.m_SessionData.m_RemotePlayers.push_back(first);
    flow.m_SessionData.m_RemotePlayers.push_back(second);
    EXPECT_EQ(qx::String(), flow.GetOpponentName());
    flow.m_SessionData.m_RemotePlayers.erase(flow.m_SessionData.m_RemotePlayers.begin());
    EXPECT_EQ(qx::String(L"Second"), flow.GetOpponentName());
}

TEST(ZARNMultiplayerStepsTest, TheDestructorDropsTheHelpersAndUnregistersThem)
{
    FlowRig rig;
    rig.link->role = Role::Host;
    {
        ZARNMultiplayer flow(rig.Services());
        WalkTo(flow, {ZARNState::Lobby, ZARNState::Loading, ZARNState::Starting, ZARNState::Racing});
        ASSERT_TRUE(flow.ReadyUp(ReadyHelper::Callback(), 500));
        ASSERT_TRUE(flow.Synchronise(boost::function<void()>(), boost::function<void()>()));
        // The three are the session listener made on entering Racing, the ready exchange and the
        // synchronisation. All must leave the link when the flow goes, or it would keep calling
        // them.
        EXPECT_EQ(3u, rig.link->Listeners().size());
    }
    EXPECT_TRUE(rig.link->Listeners().empty());
    // The ready mark was set by the exchange that was still open, so destroying the flow withdraws
    // it as ReadyFinished would.
    EXPECT_FALSE(rig.link->localReady);
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
