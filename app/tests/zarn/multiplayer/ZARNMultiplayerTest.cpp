// The two-player flow: its state table and each move's effects on the
// connection, Create with and without a running session, the result packet
// as it leaves through the connection, and the application's deactivate and
// suspend. Then the flow as the real game reaches it: the loader on the
// generated content with a flow held by the application, and the race end of
// the race that loader built.

#include "zarn/multiplayer/ZARNMultiplayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../car/DriverDoubles.h"
#include "../event/EventLoaderRig.h"
#include "../../multiplayer/TestPeers.h"
#include "RaceRecordBytes.h"
#include "multiplayer/ConnectionManager.h"
#include "multiplayer/event/BackendEvents.h"
#include "support/multiplayer/ManagerRig.h"
#include "multiplayer/data/Packet.h"
#include "qx/LayerStack.h"
#include "qx/Timestep.h"
#include "support/Captured.h"
#include "zarn/Application.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/gamedata/ContentPrefab.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/multiplayer/HostMonitor.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/car/RaycastDriverMonitor.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"

namespace zarn {
namespace multiplayer {
namespace {

using ::multiplayer::data::Packet;

// The connection manager as the flow sees it: what it is asked, in order,
// and every packet handed to it.
struct ConnectionRecord {
    // One list for all services keeps their order relative to each other, which tests rely on, for
    // instance that a result leaves before the synchronisation ends.
    std::vector<std::string> calls;
    std::vector<Packet> packets;
    // Read at the time of each query, so a test can change it after the services were handed out.
    bool connected = false;

    ZARNMultiplayer::Services Services()
    {
        // The functions capture this record by pointer, so the record has to outlive the flow they
        // are given to. A destroyed flow can still call shutdown.
        ZARNMultiplayer::Services services;
        // The packet is copied for tests that look into its bytes, while the call list gets just
        // its type, such as "send 1003".
        services.m_SendData = [this](const Packet& packet) {
            packets.push_back(packet);
            calls.push_back("send " + std::to_string(packet.GetType()));
        };
        services.m_IsConnected = [this]() { return connected; };
        services.m_Shutdown = [this]() { calls.push_back("shutdown"); };
        services.m_FlushOutgoingEvents = [this]() { calls.push_back("flush"); };
        services.m_FailSynchronisation = [this]() { calls.push_back("fail sync"); };
        services.m_EndSynchronised = [this]() { calls.push_back("end sync"); };
        services.m_PushPauseScreen = [this]() { calls.push_back("pause screen"); };
        return services;
    }
};

// Indexed by the state's numeric value, so the order must match the enum, from None at 0 to
// ReturningToLobby at 7.
const char* const kStateNames[] = {"None",     "Lobby",    "Loading",    "Starting",
                                   "Racing",   "Finished", "Restarting", "ReturningToLobby"};

// The moves that bring a new flow to each state.
std::vector<ZARNState::ZARNState> RoadTo(ZARNState::ZARNState state)
{
    using namespace ZARNState;
    // Starting is reached through Loading here, although Restarting also leads to it. The longest
    // roads have six moves, ending in Restarting or ReturningToLobby.
    switch (state) {
    case None:
        return {};
    case Lobby:
        return {Lobby};
    case Loading:
        return {Lobby, Loading};
    case Starting:
        return {Lobby, Loading, Starting};
    case Racing:
        return {Lobby, Loading, Starting, Racing};
    case Finished:
        return {Lobby, Loading, Starting, Racing, Finished};
    case Restarting:
        return {Lobby, Loading, Starting, Racing, Finished, Restarting};
    case ReturningToLobby:
        return {Lobby, Loading, Starting, Racing, Finished, ReturningToLobby};
    }
    // Reached for a value outside the enum. The empty road leaves the flow in None.
    return {};
}

void Walk(ZARNMultiplayer& flow, ZARNState::ZARNState state)
{
    // Moves already made leave their calls in the record, so tests that count calls clear it after
    // the walk. A failed ASSERT returns from this helper but does not stop the test.
    for (ZARNState::ZARNState step : RoadTo(state))
        ASSERT_TRUE(flow.SetState(step)) << "on the road to " << kStateNames[state];
}

TEST(ZARNMultiplayerTest, EachStateIsReachedOnlyFromItsOwnPredecessors)
{
    using namespace ZARNState;
    // For each target state, the states it may be entered from.
    const std::vector<std::vector<zarn::multiplayer::ZARNState::ZARNState>> allowedFrom = {
        {Lobby, Loading, Starting, Racing, Finished, Restarting, ReturningToLobby},  // None
        {None, ReturningToLobby},                                                    // Lobby
        {Lobby},                                                                     // Loading
        {Loading, Restarting},                                                       // Starting
        {Starting},                                                                  // Racing
        {Racing},                                                                    // Finished
        {Finished},                                                                  // Restarting
        {Finished},                                                                  // ReturningToLobby
    };
    // Tries all 64 pairs of the eight states, each on a new flow, since a successful move would
    // change the starting point of the next pair. A state never appears among its own
    // predecessors, so moving to the current state is refused as well.
    for (int from = 0; from < kCount; ++from) {
        for (int to = 0; to < kCount; ++to) {
            const zarn::multiplayer::ZARNState::ZARNState source = static_cast<zarn::multiplayer::ZARNState::ZARNState>(from);
            const zarn::multiplayer::ZARNState::ZARNState target = static_cast<zarn::multiplayer::ZARNState::ZARNState>(to);
            SCOPED_TRACE(std::string(kStateNames[from]) + " to " + kStateNames[to]);
            bool allowed = false;
            for (zarn::multiplayer::ZARNState::ZARNState entry : allowedFrom[to])
                allowed = allowed || entry == source;
            // The static rule and the real move are checked against the same table, so the two
            // cannot drift apart.
            EXPECT_EQ(allowed, ZARNMultiplayer::IsAllowed(source, target));
            ConnectionRecord connection;
            ZARNMultiplayer flow(connection.Services());
            Walk(flow, source);
            ASSERT_EQ(source, flow.GetState());
            // The move runs inside the capture because its log line is part of the result: a
            // refusal between different states is reported, while asking for the current state is
            // refused silently.
            const std::string log = qx::testsupport::CapturedStderr([&] {
                EXPECT_EQ(allowed, flow.SetState(target));
            });
            EXPECT_EQ(allowed ? target : source, flow.GetState());
            // A refused move says so, unless it was to the state the flow is in.
            EXPECT_EQ(!allowed && from != to, log.find("does not go from state") != std::string::npos) << log;
        }
    }
}

TEST(ZARNMultiplayerTest, AValueThatIsNoStateIsRefusedWithALogLine)
{
    // -1 and 8 lie just outside the valid range of 0 to 7, and the other two are far from it. A
    // range check that is off by one, or that forgets negative values, fails here.
    for (int value : {-1, 8, 1000, INT32_MIN}) {
        SCOPED_TRACE(value);
        ConnectionRecord connection;
        ZARNMultiplayer flow(connection.Services());
        Walk(flow, ZARNState::Lobby);
        std::string log = qx::testsupport::CapturedStderr([&] {
            EXPECT_FALSE(flow.SetState(static_cast<ZARNState::ZARNState>(value)));
        });
        EXPECT_NE(std::string::npos, log.find("no flow state " + std::to_string(value))) << log;
        EXPECT_EQ(ZARNState::Lobby, flow.GetState());
        // The walk to Lobby makes no service calls, so the list needs no clearing, and the refused
        // value must not add any.
        EXPECT_TRUE(connection.calls.empty());
    }
}

TEST(ZARNMultiplayerTest, EachMoveHasItsEffectsOnTheConnectionAndTheMarks)
{
    using namespace ZARNState;
    const struct {
        const char* name;
        zarn::multiplayer::ZARNState::ZARNState from;
        zarn::multiplayer::ZARNState::ZARNState to;
        std::vector<std::string> calls;
        // Both marks are set to true before the move, so a false here means that the move itself
        // cleared the mark.
        bool resultExchangedAfter;
        bool startReadyBegunAfter;
    } cases[] = {
        {"Lobby", None, Lobby, {}, true, true},
        {"Loading", Lobby, Loading, {}, true, true},
        {"Starting pushes one pause screen", Loading, Starting, {"pause screen"}, true, false},
        {"Starting again after a rematch", Restarting, Starting, {"pause screen"}, true, false},
        {"Racing", Starting, Racing, {}, true, false},
        {"Finished ends the synchronisation", Racing, Finished, {"end sync"}, true, true},
        {"Restarting", Finished, Restarting, {}, false, true},
        {"ReturningToLobby", Finished, ReturningToLobby, {}, false, true},
        {"None shuts the session down", Racing, None, {"shutdown"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionRecord connection;
        ZARNMultiplayer flow(connection.Services());
        // The marks are set after the walk, because the moves on the way clear them: Starting
        // clears the start mark, and Restarting the result mark.
        Walk(flow, c.from);
        flow.m_ResultExchanged = true;
        flow.m_StartReadyBegun = true;
        // Drops the calls made on the road, for example the pause screen from Starting, so the
        // comparison covers the tested move alone.
        connection.calls.clear();
        ASSERT_TRUE(flow.SetState(c.to));
        EXPECT_EQ(c.calls, connection.calls);
        EXPECT_EQ(c.resultExchangedAfter, flow.m_ResultExchanged);
        EXPECT_EQ(c.startReadyBegunAfter, flow.m_StartReadyBegun);
    }
}

TEST(ZARNMultiplayerTest, OnlyTheWayBackToTheLobbyReleasesTheRacesMonitors)
{
    using namespace ZARNState;
    // Both states are entered from Finished, which makes the target the only difference. A rematch
    // keeps the two monitors, and the way back to the lobby lets go of them.
    for (zarn::multiplayer::ZARNState::ZARNState leaving : {Restarting, ReturningToLobby}) {
        SCOPED_TRACE(kStateNames[leaving]);
        ConnectionRecord connection;
        ZARNMultiplayer flow(connection.Services());
        Walk(flow, Finished);
        // An empty driver is enough, as the test looks at whether the pointer is kept and never
        // lets the monitor work.
        flow.m_SessionData.m_DriverMonitor =
            boost::make_shared<car::RaycastDriverMonitor>(boost::shared_ptr<car::RaycastDriver>());
        flow.m_SessionData.m_HostMonitor =
            boost::make_shared<HostMonitor>(qx::componentsold::component_ptr<event::RaceComponent>(), false);
        ASSERT_TRUE(flow.SetState(leaving));
        EXPECT_EQ(leaving == Restarting, static_cast<bool>(flow.m_SessionData.m_DriverMonitor));
        EXPECT_EQ(leaving == Restarting, static_cast<bool>(flow.m_SessionData.m_HostMonitor));
    }
}

TEST(ZARNMultiplayerTest, ThePauseScreenComesOnlyInStartingAndRacing)
{
    for (int state = 0; state < ZARNState::kCount; ++state) {
        SCOPED_TRACE(kStateNames[state]);
        ConnectionRecord connection;
        ZARNMultiplayer flow(connection.Services());
        Walk(flow, static_cast<ZARNState::ZARNState>(state));
        // Walking into or through Starting has already pushed a pause screen. Without this the
        // explicit Pause call could not be told from it.
        connection.calls.clear();
        flow.Pause();
        const bool pauses = state == ZARNState::Starting || state == ZARNState::Racing;
        EXPECT_EQ(pauses ? std::vector<std::string>{"pause screen"} : std::vector<std::string>{}, connection.calls);
    }
    // Without a pause screen to push the start says so, and the flow moves on.
    ZARNMultiplayer bare((ZARNMultiplayer::Services()));
    // This flow has no services at all, so Starting finds nothing to push. It logs that and still
    // completes the move, which keeps a missing screen from blocking the race.
    Walk(bare, ZARNState::Loading);
    const std::string log =
        qx::testsupport::CapturedStderr([&] { EXPECT_TRUE(bare.SetState(ZARNState::Starting)); });
    EXPECT_NE(std::string::npos, log.find("no multiplayer pause screen")) << log;
}

TEST(ZARNMultiplayerTest, DestroyingAFlowShutsTheSessionDownOnlyWhenItLeftNone)
{
    const struct {
        const char* name;
        ZARNState::ZARNState state;
        std::vector<std::string> calls;
    } cases[] = {
        {"never left None", ZARNState::None, {}},
        {"in the lobby", ZARNState::Lobby, {"shutdown"}},
        {"racing", ZARNState::Racing, {"shutdown"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionRecord connection;
        {
            ZARNMultiplayer flow(connection.Services());
            Walk(flow, c.state);
            // Cleared inside the block, just before the flow is destroyed, so what remains
            // afterwards was called by the destructor.
            connection.calls.clear();
        }
        EXPECT_EQ(c.calls, connection.calls);
    }
    // None from None is refused and touches nothing.
    ConnectionRecord connection;
    ZARNMultiplayer flow(connection.Services());
    // A flow in None has no session to end, so the refused move must not reach the shutdown
    // service either.
    EXPECT_FALSE(flow.SetState(ZARNState::None));
    EXPECT_TRUE(connection.calls.empty());
}

TEST(ZARNMultiplayerTest, CreateMakesAFlowOnlyWithoutARunningSessionAndReplacesTheOneHeld)
{
    // Outlives the application, whose flow calls it to the end.
    ConnectionRecord connection;
    qx::app::Application app;
    const boost::shared_ptr<ZARNMultiplayer> first = ZARNMultiplayer::Create(app, connection.Services());
    ASSERT_TRUE(first);
    EXPECT_EQ(first, app.GetMultiplayer());
    EXPECT_EQ(ZARNState::None, first->GetState());
    // The message key has a default from the start, so a screen that asks before any failure still
    // gets a usable text.
    EXPECT_EQ(qx::String(L"MULTI_DISCONNECTED"), first->m_DisconnectMessageKey);
    EXPECT_FALSE(first->m_ResultExchanged);

    const boost::shared_ptr<ZARNMultiplayer> second = ZARNMultiplayer::Create(app, connection.Services());
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second, app.GetMultiplayer());
    // The application let go of the first one: only this test holds it.
    EXPECT_EQ(1, first.use_count());

    // From here the services report a running session. Create then returns an empty pointer and
    // leaves the application's flow as it was, instead of replacing it under a live connection.
    connection.connected = true;
    const boost::shared_ptr<ZARNMultiplayer> held = app.GetMultiplayer();
    EXPECT_FALSE(ZARNMultiplayer::Create(app, connection.Services())) << "a session runs already";
    EXPECT_EQ(held, app.GetMultiplayer()) << "the flow held is kept";
    EXPECT_TRUE(held->IsConnected());
    // The application would otherwise keep its reference to the flow until its own destruction.
    app.SetMultiplayer(boost::shared_ptr<ZARNMultiplayer>());
}

TEST(ZARNMultiplayerTest, SendResultCountsBothResultsAndSendsTheRecordReliablyAsPacket1003)
{
    const struct {
        const char* name;
        bool host;
        // Wins and losses of the local and the remote record afterwards.
        int localWins, localLosses, remoteWins, remoteLosses;
    } cases[] = {
        // The host's record takes the host's type (lost), the client's the
        // client's (won).
        {"on the host", true, 0, 1, 1, 0},
        {"with the records the other way round", false, 1, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionRecord connection;
        ZARNMultiplayer flow(connection.Services());
        flow.m_SessionData.m_IsHost = c.host;
        // SendResult updates the first remote record as well as the local one, so a remote player
        // must be present for both sides to be counted.
        flow.m_SessionData.m_RemotePlayers.push_back(Opponent(mptest::PeerOf(7)));
        HostResult result;
        // The four values all differ. The negative rating would show a lost sign, and the four
        // distinct bytes of 0x01020304 would show a wrong byte order or swapped fields.
        result.SetHostResultType(1);
        result.SetHostRating(-2);
        result.SetResultType(0);
        result.SetRating(0x01020304);

        flow.SendResult(result);

        ASSERT_EQ(1u, connection.packets.size());
        const Packet& packet = connection.packets[0];
        EXPECT_EQ(1003, packet.GetType());
        // The mask picks out the reliable flag, so other flags on the packet do not matter to this
        // check.
        EXPECT_EQ(0x02, packet.GetFlags() & 0x02) << "the result is sent reliably";
        const std::vector<uint8_t> expected = mptest::HostResultBytes().Host(1, -2).Client(0, 0x01020304).Bytes();
        ASSERT_EQ(16u, packet.GetPayloadLength());
        EXPECT_EQ(expected, std::vector<uint8_t>(packet.GetPayload(), packet.GetPayload() + 16));
        // The mark records that the result went out, and it stays set until a move such as
        // Restarting or ReturningToLobby clears it.
        EXPECT_TRUE(flow.m_ResultExchanged);
        const Opponent& local = flow.m_SessionData.m_LocalPlayer;
        const Opponent& remote = flow.m_SessionData.m_RemotePlayers[0];
        EXPECT_EQ(c.localWins, local.m_Wins);
        EXPECT_EQ(c.localLosses, local.m_Losses);
        EXPECT_EQ(c.remoteWins, remote.m_Wins);
        EXPECT_EQ(c.remoteLosses, remote.m_Losses);
        EXPECT_EQ(ZARNState::None, flow.GetState()) << "sending moves no state";
    }
}

TEST(ZARNMultiplayerTest, AResultWithNoOneToSendItToIsDroppedWithALogLine)
{
    ZARNMultiplayer flow((ZARNMultiplayer::Services()));
    // As host without a remote record and without a send service, the flow meets both problems in
    // one call. It logs each and still counts its own side, with the default result counting as a
    // win.
    flow.m_SessionData.m_IsHost = true;
    const std::string log = qx::testsupport::CapturedStderr([&] { flow.SendResult(HostResult()); });
    EXPECT_NE(std::string::npos, log.find("no connection")) << log;
    EXPECT_NE(std::string::npos, log.find("no client record")) << log;
    EXPECT_EQ(1, flow.m_SessionData.m_LocalPlayer.m_Wins) << "the host's own result still counts";
}

TEST(ZARNMultiplayerTest, TheApplicationPausesTheFlowWhenDeactivatedAndEndsItWhenSuspended)
{
    // Outlives the application, whose flow calls it to the end.
    ConnectionRecord connection;
    qx::app::Application app;
    const boost::shared_ptr<ZARNMultiplayer> flow = ZARNMultiplayer::Create(app, connection.Services());
    ASSERT_TRUE(flow);
    Walk(*flow, ZARNState::Racing);
    connection.calls.clear();

    app.OnDeactivate();
    // Deactivating fails a running synchronisation and then flushes, so the event leaves before
    // the application stops. It does not shut the session down, and the disconnect text stays at
    // its default.
    EXPECT_EQ((std::vector<std::string>{"fail sync", "flush"}), connection.calls);
    EXPECT_EQ(qx::String(L"MULTI_DISCONNECTED"), flow->m_DisconnectMessageKey);

    // Suspending is the stronger step and is checked separately: the session is shut down, and the
    // text changes to say that this player disconnected.
    connection.calls.clear();
    app.OnSuspend();
    // While racing the session listener's disconnection pauses the race.
    EXPECT_EQ((std::vector<std::string>{"shutdown", "flush", "pause screen"}), connection.calls);
    EXPECT_EQ(qx::String(L"MULTI_YOU_DISCONNECTED"), flow->m_DisconnectMessageKey);
    EXPECT_EQ(ZARNState::Racing, flow->GetState()) << "the screens move the state, not the suspend";
    app.SetMultiplayer(boost::shared_ptr<ZARNMultiplayer>());
}

TEST(ZARNMultiplayerTest, TheRaceLayerStartsAndUpdatesTheApplicationsFlow)
{
    // Outlives the application, whose flow calls it to the end.
    ConnectionRecord connection;
    qx::app::Application app;
    // The services are taken before any flow exists, and the same copies work once one is made.
    // They must look the application's flow up on each call and not keep a pointer from this
    // moment.
    const layers::RaceLayer::Services services = layers::RaceLayer::GetApplicationServices();
    ASSERT_TRUE(services.m_HasTwoPlayerGame && services.m_GetTwoPlayerState && services.m_SetTwoPlayerState &&
                services.m_UpdateTwoPlayer);
    EXPECT_FALSE(services.m_HasTwoPlayerGame());
    // Zero is None's value, so a game without a flow reads the same as one whose flow has not
    // begun.
    EXPECT_EQ(0, services.m_GetTwoPlayerState());
    services.m_SetTwoPlayerState(layers::RaceLayer::kTwoPlayerLoading);  // no flow: nothing happens
    services.m_UpdateTwoPlayer(qx::Timestep(33));

    const boost::shared_ptr<ZARNMultiplayer> flow = ZARNMultiplayer::Create(app, connection.Services());
    Walk(*flow, ZARNState::Loading);
    EXPECT_TRUE(services.m_HasTwoPlayerGame());
    // With the flow in Loading, this request takes it on to Starting, as the state read back
    // shows. The same request without a flow did nothing above.
    services.m_SetTwoPlayerState(layers::RaceLayer::kTwoPlayerLoading);
    EXPECT_EQ(ZARNState::Starting, flow->GetState());
    EXPECT_EQ(static_cast<int>(ZARNState::Starting), services.m_GetTwoPlayerState());
    // An update alone must not move the flow out of Starting.
    services.m_UpdateTwoPlayer(qx::Timestep(33));
    EXPECT_EQ(ZARNState::Starting, flow->GetState());
    app.SetMultiplayer(boost::shared_ptr<ZARNMultiplayer>());
}

// ---- The flow as the game reaches it -----------------------------------------

// The one-on-one chase of the generated race kit, loaded by the real loader
// while the application holds a flow whose local player races the police
// car of the remote one.
class ZARNMultiplayerLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.SetUp());
        m_RacerCar = gamedata::LoadContent<car::CarDescriptionComponent>(L"cars", qx::String(L"racer_box"));
        m_CopCar = gamedata::LoadContent<car::CarDescriptionComponent>(L"cars", qx::String(L"cop_box"));
        m_Event = gamedata::LoadEventContent(qx::String(L"kit/interceptor_racer"));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the two
        // cars and the event without checking them again.
        ASSERT_TRUE(m_RacerCar && m_CopCar && m_Event);
    }
    // The flow's services point into m_Connection, which is destroyed before m_Rig because members
    // go in reverse order of declaration. Dropping the flow here lets its shutdown call reach a
    // record that still exists, not one already gone.
    void TearDown() override { m_Rig.GetApplication().SetMultiplayer(boost::shared_ptr<ZARNMultiplayer>()); }

    // In Loading, as the lobby leaves it when it has the race loaded.
    boost::shared_ptr<ZARNMultiplayer> MakeFlow(bool host)
    {
        // Create succeeds on repeated calls because the record says it is not connected. In a loop
        // over cases, the new flow replaces the one the application still holds.
        const boost::shared_ptr<ZARNMultiplayer> flow =
            ZARNMultiplayer::Create(m_Rig.GetApplication(), m_Connection.Services());
        ZARNSessionData& session = flow->m_SessionData;
        session.m_IsHost = host;
        session.m_LocalPlayer.m_Name = L"north";
        session.m_LocalPlayer.m_CarDescription = m_RacerCar.description;
        session.m_LocalPlayer.m_CarColour = qx::Color(200, 30, 30, 255);
        // The remote side drives the police car and the local side the racer, so the two drivers
        // built by the loader can be told apart by IsCop.
        Opponent remote(mptest::PeerOf(7));
        remote.m_Name = L"south";
        remote.m_CarDescription = m_CopCar.description;
        remote.m_IsCop = true;
        session.m_RemotePlayers.push_back(remote);
        // Loading is the state from which taking over the race can move the flow to Starting.
        Walk(*flow, ZARNState::Loading);
        return flow;
    }

    std::unique_ptr<event::EventLoaderTask> Load()
    {
        event::EventLoaderTask::Services services;
        services.m_RequireRaceType = true;
        // Keeps just the mode text. That is how a test sees which kind of race the loader decided
        // to report.
        services.m_LogUsage = [this](int32_t, int32_t, const qx::String&, int32_t, const qx::String& mode) {
            m_ModeTexts.push_back(std::wstring(mode.c_str()));
        };
        return m_Rig.Load(*m_Event.description, services);
    }

    static boost::shared_ptr<car::RaycastDriver> Local(const event::EventLoaderTask& task)
    {
        // The cast gives an empty pointer when the driver is of another type, so callers assert
        // the result before using it.
        return boost::dynamic_pointer_cast<car::RaycastDriver>(task.GetRaceModeComponent()->GetLocalDriver());
    }
    static boost::shared_ptr<car::RaycastDriver> Remote(const event::EventLoaderTask& task)
    {
        for (const event::RaceComponent::DriverPtr& driver : task.GetRaceModeComponent()->GetDrivers()) {
            // Skips empty entries and takes the first driver that is not the local one, which is
            // enough for a race of two. With no such driver the result is empty.
            if (driver && driver != task.GetRaceModeComponent()->GetLocalDriver())
                return boost::dynamic_pointer_cast<car::RaycastDriver>(driver);
        }
        return boost::shared_ptr<car::RaycastDriver>();
    }

    eventtest::EventLoaderRig m_Rig;
    // Shared by all flows a test makes, so calls from an earlier case's flow, such as its
    // shutdown, stay in the list until it is cleared.
    ConnectionRecord m_Connection;
    gamedata::ContentItem<car::CarDescriptionComponent> m_RacerCar;
    gamedata::ContentItem<car::CarDescriptionComponent> m_CopCar;
    gamedata::ContentItem<event::description::RaceDescriptionComponent> m_Event;
    std::vector<std::wstring> m_ModeTexts;
};

TEST_F(ZARNMultiplayerLoadTest, TheLoaderBuildsTheRaceFromTheFlowsSessionWithoutTraffic)
{
    const struct {
        const char* name;
        bool host;
        bool quickRace;
    } cases[] = {
        {"host", true, false},
        {"client", false, false},
        // A two-player race comes before a quick race.
        {"a quick-race event on the host", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool host = c.host;
        m_ModeTexts.clear();
        // Written in each case, true or false, because all cases load the same description object
        // and a value left by one would carry over to the next.
        m_Event.description->SetCanChangeEnvironmentVariant(c.quickRace);
        const boost::shared_ptr<ZARNMultiplayer> flow = MakeFlow(host);
        const std::unique_ptr<event::EventLoaderTask> task = Load();
        ASSERT_FALSE(task->HasFailed());
        EXPECT_TRUE(task->IsMultiplayer());
        EXPECT_FALSE(task->IsQuickRace());
        EXPECT_FALSE(task->IsTutorial());
        EXPECT_EQ(std::vector<std::wstring>{L"Multiplayer"}, m_ModeTexts);
        EXPECT_FALSE(task->GetRaceScene()->GetTrafficManager()) << "a two-player race has no traffic";
        // The traffic stage still counts.
        ASSERT_EQ(9u, m_Rig.progress.size());
        // Index 3 holds the fourth report, 3/7 or about 0.43. Leaving traffic out does not remove
        // its share, so the loading bar still ends at 1.
        EXPECT_FLOAT_EQ(3.0f / 7.0f, m_Rig.progress[3]);
        EXPECT_EQ(1.0f, m_Rig.progress.back());

        // The loader's own copy of the session, with the local car's monitor.
        const ZARNSessionData& session = task->GetSessionData();
        EXPECT_EQ(host, session.m_IsHost);
        EXPECT_EQ(qx::String(L"north"), session.m_LocalPlayer.m_Name);
        ASSERT_NE(nullptr, session.GetFirstRemotePlayer());
        EXPECT_EQ(qx::String(L"south"), session.GetFirstRemotePlayer()->m_Name);
        EXPECT_EQ(mptest::PeerOf(7), session.GetFirstRemotePlayer()->peer);
        EXPECT_TRUE(session.m_DriverMonitor);
        // The loader fills in its own copy of the session. The flow belongs to the game thread and
        // gets the monitors when the race is inserted, so it must still be without them at this
        // point.
        EXPECT_FALSE(flow->m_SessionData.m_DriverMonitor) << "the loader wrote into the flow's own data";
        ASSERT_TRUE(session.m_HostMonitor);
        EXPECT_EQ(host, session.m_HostMonitor->IsHosting());
        // The host monitor exists after loading but stays idle, since the race it watches has not
        // been taken over yet.
        EXPECT_FALSE(session.m_HostMonitor->IsListening()) << "listening before the race was taken over";
        EXPECT_FALSE(flow->m_SessionData.m_HostMonitor);

        const event::EventLoaderTask::RaceComponentPointer& mode = task->GetRaceModeComponent();
        ASSERT_TRUE(mode);
        EXPECT_TRUE(mode->IsMultiplayer());
        // The third case is built from an event marked for quick races, so this fails if that mark
        // wins over the running flow.
        EXPECT_FALSE(mode->IsQuickRace()) << "the quick race's own set-up ran";
        EXPECT_EQ(host, mode->IsHost());
        const boost::shared_ptr<car::RaycastDriver> local = Local(*task);
        const boost::shared_ptr<car::RaycastDriver> remote = Remote(*task);
        ASSERT_TRUE(local && remote);
        EXPECT_FALSE(local->IsCop());
        EXPECT_TRUE(remote->IsCop());
        // Makes the application let go of this case's race layer before the next case loads
        // another one.
        m_Rig.GetApplication().SetRaceLayer(boost::shared_ptr<layers::RaceLayer>());
    }
}

TEST_F(ZARNMultiplayerLoadTest, InsertingTheLoadedRaceHandsTheLoadersSessionToTheFlowAndStartsIt)
{
    const boost::shared_ptr<ZARNMultiplayer> flow = MakeFlow(true);
    const std::unique_ptr<event::EventLoaderTask> task = Load();
    ASSERT_FALSE(task->HasFailed());
    const boost::shared_ptr<layers::RaceLayer> race = task->GetRaceLayer();
    ASSERT_TRUE(race);
    EXPECT_EQ(ZARNState::Loading, flow->GetState()) << "the loader's worker moves no state";
    EXPECT_FALSE(flow->m_SessionData.m_DriverMonitor) << "the worker wrote into the game thread's flow";
    // What matters is what inserting the race causes, so calls made while building the flow and
    // loading are dropped.
    m_Connection.calls.clear();

    qx::LayerStack* stack = m_Rig.GetApplication().GetLayerStack();
    ASSERT_NE(nullptr, stack);
    // Pushing the layer is the hand-over: it gives the loader's session to the flow and moves the
    // flow from Loading to Starting, which in turn pushes the pause screen.
    stack->Push(race);

    EXPECT_EQ(ZARNState::Starting, flow->GetState());
    EXPECT_EQ(std::vector<std::string>{"pause screen"}, m_Connection.calls) << "the synchronised start is paused";
    ASSERT_TRUE(flow->m_SessionData.m_DriverMonitor);
    // Compares pointers and not contents: the flow must share the monitors that were built for
    // this race's drivers, since others would watch nothing in it.
    EXPECT_EQ(task->GetSessionData().m_DriverMonitor, flow->m_SessionData.m_DriverMonitor);
    ASSERT_TRUE(flow->m_SessionData.m_HostMonitor);
    EXPECT_EQ(task->GetSessionData().m_HostMonitor, flow->m_SessionData.m_HostMonitor);
    EXPECT_EQ(qx::String(L"south"), flow->m_SessionData.m_RemotePlayers.at(0).m_Name);
    // The layer is taken off the stack before the application's own reference is cleared, so
    // neither keeps the race past the test.
    stack->Clear();
    m_Rig.GetApplication().SetRaceLayer(boost::shared_ptr<layers::RaceLayer>());
}

TEST_F(ZARNMultiplayerLoadTest, ASinglePlayerRaceHasNoHostMonitor)
{
    // Without a flow the chase loads as a career race. The rig has no career
    // car, so the chase refuses its set-up; the race root, where a two-player
    // race gets its monitor, has loaded by then.
    m_Rig.AttachCareer(*m_Event.description, false);
    // Declared outside the capture so that the task is still there for the checks after the log
    // has been collected.
    std::unique_ptr<event::EventLoaderTask> task;
    const std::string log = qx::testsupport::CapturedStderr([&] { task = Load(); });
    EXPECT_FALSE(task->IsMultiplayer());
    ASSERT_NE(std::string::npos, log.find("the race mode could not set the event up")) << log;
    // Together with the log line above, this shows that the monitor is left out by choice: the
    // load got past the place where a two-player race would receive one.
    EXPECT_FALSE(task->GetSessionData().m_HostMonitor);
    m_Rig.GetApplication().SetRaceLayer(boost::shared_ptr<layers::RaceLayer>());
}

TEST_F(ZARNMultiplayerLoadTest, ARaceWhoseSessionEndedWhileItLoadedStartsWithALogLine)
{
    MakeFlow(true);
    const std::unique_ptr<event::EventLoaderTask> task = Load();
    ASSERT_FALSE(task->HasFailed());
    // The test kept no pointer to the flow, so this releases the last known holder, as if the
    // session had ended between loading and inserting.
    m_Rig.GetApplication().SetMultiplayer(boost::shared_ptr<ZARNMultiplayer>());
    qx::LayerStack* stack = m_Rig.GetApplication().GetLayerStack();
    const std::string log = qx::testsupport::CapturedStderr([&] { stack->Push(task->GetRaceLayer()); });
    EXPECT_NE(std::string::npos, log.find("ended while its race loaded")) << log;
    // Losing the flow is reported but does not stop the race from being inserted.
    EXPECT_TRUE(stack->Contains(task->GetRaceLayer()));
    stack->Clear();
    m_Rig.GetApplication().SetRaceLayer(boost::shared_ptr<layers::RaceLayer>());
}

TEST_F(ZARNMultiplayerLoadTest, TheTwoPlayerGadgetsTakeTheirOwnTimesAndOnlyTheRemoteCarsAreRemote)
{
    MakeFlow(true);
    const std::unique_ptr<event::EventLoaderTask> task = Load();
    ASSERT_FALSE(task->HasFailed());
    const boost::shared_ptr<car::RaycastDriver> local = Local(*task);
    const boost::shared_ptr<car::RaycastDriver> remote = Remote(*task);
    ASSERT_TRUE(local && remote);
    const struct {
        const char* name;
        powerups::PowerUpID slot;
        float cooldown;
        float charge;
    } racerGadgets[] = {
        {"overdrive", powerups::Overdrive, 6.0f, 40.0f},
        {"oil slick", powerups::OilSlick, 1.0f, 15.0f},
    };
    // Goes through the racer's two gadgets and compares both of their times as floats. For
    // overdrive these are a cooldown of 6 and a minimum charge of 40.
    for (const auto& gadget : racerGadgets) {
        SCOPED_TRACE(gadget.name);
        const powerups::PowerUpState* state = local->GetPowerUpManager()->GetPowerUpState(gadget.slot);
        ASSERT_TRUE(state);
        EXPECT_FLOAT_EQ(gadget.cooldown, state->GetCooldown());
        EXPECT_FLOAT_EQ(gadget.charge, state->GetMinChargeTime());
    }
    // Counts the remote car's gadgets, because the loop below skips empty slots and would pass
    // without checking anything if the remote car had none.
    int remoteGadgets = 0;
    for (int slot = 0; slot < powerups::PowerUpManager::kSlotCount; ++slot) {
        const powerups::PowerUpID id = static_cast<powerups::PowerUpID>(slot);
        // Slots without a gadget return null and are skipped. A gadget on the local car must not
        // be marked remote, and one on the other car must be.
        if (const powerups::PowerUp* gadget = local->GetPowerUpManager()->GetPowerUpUnsafe(id)) {
            EXPECT_FALSE(gadget->IsRemote()) << "local slot " << slot;
        }
        if (const powerups::PowerUp* gadget = remote->GetPowerUpManager()->GetPowerUpUnsafe(id)) {
            EXPECT_TRUE(gadget->IsRemote()) << "remote slot " << slot;
            ++remoteGadgets;
        }
    }
    EXPECT_GT(remoteGadgets, 0);
    m_Rig.GetApplication().SetRaceLayer(boost::shared_ptr<layers::RaceLayer>());
}

TEST_F(ZARNMultiplayerLoadTest, AtTheRacesEndTheHostSendsTheResultThenBothFinish)
{
    const struct {
        const char* name;
        bool host;
        std::vector<std::string> calls;
    } cases[] = {
        {"host", true, {"send 1003", "end sync"}},
        {"client", false, {"end sync"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::shared_ptr<ZARNMultiplayer> flow = MakeFlow(c.host);
        const std::unique_ptr<event::EventLoaderTask> task = Load();
        ASSERT_FALSE(task->HasFailed());
        const event::EventLoaderTask::RaceComponentPointer& mode = task->GetRaceModeComponent();
        const boost::shared_ptr<car::RaycastDriver> local = Local(*task);
        ASSERT_TRUE(mode && local);
        // What the race layer and the pause screen do before the race runs.
        ASSERT_TRUE(flow->SetState(ZARNState::Starting));
        // Finished can be entered only from Racing, so the flow has to be here before the race
        // completes.
        ASSERT_TRUE(flow->SetState(ZARNState::Racing));
        cartest::RecordingListener heard;
        // The driver is given the address of a local object, so the listener must be removed
        // before the end of the loop body, as is done below.
        local->AddEventListener(&heard);
        // Gives the local driver a completed result with a gold rating before the end, so the race
        // counts as a win on host and client alike.
        mode->SetEventResult(mode->GetLocalDriver(), boost::make_shared<event::RatedEventResult>(
                                                         event::EventResultType::Completed, event::Rating::Gold));
        // The pause screen pushed by Starting, and any shutdown from the previous case's flow, are
        // removed so that just the race end is compared.
        m_Connection.calls.clear();
        m_Connection.packets.clear();

        mode->CompleteRace();

        EXPECT_EQ(c.calls, m_Connection.calls);
        EXPECT_EQ(ZARNState::Finished, flow->GetState());
        // The mark follows the sending, so on the client it is still false after its own race end.
        EXPECT_EQ(c.host, flow->m_ResultExchanged);
        if (c.host) {
            ASSERT_EQ(1u, m_Connection.packets.size());
            uint8_t expected[HostResult::kSize];
            // The expected bytes come from the race's own results, so the packet is compared with
            // what the race holds and not with numbers written into the test.
            mode->GetAllResults().Write(expected);
            const Packet& packet = m_Connection.packets[0];
            ASSERT_EQ(HostResult::kSize, packet.GetPayloadLength());
            EXPECT_EQ(std::vector<uint8_t>(expected, expected + HostResult::kSize),
                      std::vector<uint8_t>(packet.GetPayload(), packet.GetPayload() + HostResult::kSize));
        }
        std::vector<int> ended;
        // Other events may be heard as well. Keeping the two ids, in the order they came, checks
        // their sequence without depending on the rest.
        for (int id : heard.ids)
            if (id == 1091 || id == 1092)
                ended.push_back(id);
        EXPECT_EQ((std::vector<int>{1091, 1092}), ended) << "a two-player win: ended, then won";
        EXPECT_EQ(10000, mode->GetMultiplayerWinBonus());
        local->RemoveEventListener(&heard);
        m_Rig.GetApplication().SetRaceLayer(boost::shared_ptr<layers::RaceLayer>());
    }
}

// The flow's session services reach the manager in the process's slot.
TEST(ZARNMultiplayerTest, ConnectionServicesDriveTheProcesssManager)
{
    mptest::ManagerRig rig;
    // The call returns the manager that was in the slot. It is put back at the end, because the
    // slot is shared by the whole process and later tests would otherwise find this rig's manager.
    const boost::shared_ptr<::multiplayer::ConnectionManager> before =
        ::multiplayer::ConnectionManager::SetConnectionManager(rig.manager);
    const ZARNMultiplayer::Services services = ZARNMultiplayer::GetConnectionServices();
    // The same services object gives false here and true after the connection is made, so it asks
    // the manager each time.
    EXPECT_FALSE(services.m_IsConnected());
    rig.ConnectAsClient();
    EXPECT_TRUE(services.m_IsConnected());
    // Connecting leaves commands of its own in the list. They are removed so that the comparison
    // at the end holds just what the services caused.
    rig.commands.clear();
    const uint8_t payload[2] = {4, 2};
    services.m_SendData(::multiplayer::data::Packet(0x02, 1004, 0, 0, payload, sizeof payload));
    // Started on the manager itself, as the services tested here only fail or end a
    // synchronisation and need one that is running.
    rig.manager->Synchronise(0, 3000);
    services.m_FailSynchronisation();
    services.m_EndSynchronised();
    EXPECT_FALSE(rig.manager->IsSynchronising());
    services.m_Shutdown();
    services.m_FlushOutgoingEvents();
    // The queued events have to be run before the ids are compared.
    rig.manager->RunOwnQueue();
    // The ids read in the order of the calls above: the packet sent, the synchronisation entered,
    // failed and left, and the quit from the shutdown. Flushing adds no id of its own.
    EXPECT_EQ(rig.CommandIds(),
              (std::vector<int32_t>{::multiplayer::event::kBackendPeerDataReceivedEventId,
                                    ::multiplayer::event::kSyncEnterEventId, ::multiplayer::event::kSyncFailedEventId,
                                    ::multiplayer::event::kSyncLeaveEventId, ::multiplayer::event::kCommandQuitEventId}));
    ::multiplayer::ConnectionManager::SetConnectionManager(before);
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
