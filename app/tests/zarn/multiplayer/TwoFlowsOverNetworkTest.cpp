// Two two-player flows, each over its own connection manager and backend on
// a simulated device, meet over a SimNetwork through impairment shims: the
// lobby's join, both players readied through the flow's ready exchange with
// the host's two proceeds, the race loaded, and the synchronised start
// through the flow's clock synchroniser, one frame at a time on one thread
// (each manager's own queue stands in for its main thread; each device
// reads its own clock, offset from the other's).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/ImpairedEndpoint.h"
#include "qx/Timestep.h"
#include "support/multiplayer/ManagerRig.h"
#include "support/multiplayer/SimManager.h"
#include "support/multiplayer/SimNetwork.h"
#include "zarn/multiplayer/ReadyHelper.h"
#include "zarn/multiplayer/SessionHelper.h"
#include "zarn/multiplayer/SynchroniseHelper.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"

namespace zarn {
namespace multiplayer {
namespace {

using ::multiplayer::ConnectionManager;
using ::multiplayer::ImpairedEndpoint;
using ::multiplayer::ImpairmentSettings;
using State = ConnectionManager::State;

constexpr int32_t kFrameMs = 33;
constexpr int32_t kHostRaceClock = 12345;
constexpr int32_t kProceedDelayMs = 500;

struct FlowDevice {
    std::unique_ptr<ImpairedEndpoint> endpoint;
    boost::shared_ptr<ConnectionManager> manager;
    std::unique_ptr<ZARNMultiplayer> flow;
    boost::function<uint64_t()> clock;
    int64_t offsetMs = 0;
    bool host = false;
    bool asked = false;
    // What the screens saw.
    std::vector<int32_t> readyStates;
    bool go = false;
    bool synchronised = false;
    bool failed = false;
    int32_t raceClock = 0;
    // Every session event the device's game heard.
    mptest::GameListener game;
    // The race clock this device showed at network time 0, once set.
    int64_t raceClockAtZero = 0;

    // The flow before the manager it talks to, the manager before the shim
    // its backend sends through.
    ~FlowDevice()
    {
        flow.reset();
        manager.reset();
    }
};

class FlowPair {
public:
    FlowPair(const std::string& impairment, uint32_t latencyMs, int64_t clientOffsetMs)
    {
        ImpairmentSettings settings;
        EXPECT_TRUE(ImpairmentSettings::Parse(impairment, settings)) << impairment;
        m_Network.SetDefaultLatency(latencyMs);
        InternalMake(m_Host, mptest::ManagerRig::kHostKey, true, settings, 0, qx::String());
        InternalMake(m_Client, mptest::ManagerRig::kClientKey, false, settings, clientOffsetMs,
                     mptest::ManagerRig::kHostKey);
        m_Host.manager->StartAsHost();
        m_Client.manager->StartAsClient();
    }

    void Frame()
    {
        m_Network.Advance(kFrameMs);
        for (FlowDevice* device : {&m_Host, &m_Client}) {
            InternalScreens(*device);
            device->flow->SynchroniseUpdate(qx::Timestep(kFrameMs));
            device->manager->OnUpdate(qx::Timestep(kFrameMs));
        }
    }
    // Frames until both series ended (or the most); how many.
    int Run(int most)
    {
        for (int frame = 1; frame <= most; ++frame) {
            Frame();
            if (Ended(m_Host) && Ended(m_Client))
                return frame;
        }
        return most;
    }
    static bool Ended(const FlowDevice& d) { return d.synchronised || d.failed; }
    static std::string Describe(const FlowDevice& d)
    {
        std::string text = "state " + std::to_string(static_cast<int>(d.flow->GetState())) + " manager " +
                           std::to_string(static_cast<int>(d.manager->GetState())) + " ready";
        for (int32_t s : d.readyStates)
            text += " " + std::to_string(s);
        text += d.synchronised ? " synchronised" : "";
        text += d.failed ? " failed" : "";
        text += "; runs asked again " + std::to_string(d.manager->GetSyncReasks());
        text += "; heard";
        for (int32_t id : d.game.Ids())
            text += " " + std::to_string(id);
        return text;
    }

    FlowDevice& Host() { return m_Host; }
    FlowDevice& Client() { return m_Client; }

private:
    void InternalMake(FlowDevice& device, const qx::String& address, bool host, const ImpairmentSettings& impairment,
                      int64_t offsetMs, const qx::String& lookFor)
    {
        ImpairmentSettings mine = impairment;
        mine.seed = impairment.seed * 2 + (host ? 0 : 1);
        device.clock = m_Network.Clock(offsetMs);
        device.endpoint.reset(new ImpairedEndpoint(m_Network.AddNode(qx::StringToStdString(address)), mine,
                                                   ImpairmentSettings(), device.clock));
        device.offsetMs = offsetMs;
        device.host = host;
        device.manager = boost::make_shared<ConnectionManager>();
        mptest::WireSimManager(*device.manager, *device.endpoint, device.clock, lookFor);
        device.manager->AddListener(&device.game, "TestListener");

        ConnectionManager* manager = device.manager.get();
        FlowDevice* self = &device;
        ZARNMultiplayer::Services services;
        services.m_Connection = device.manager;
        services.m_IsConnected = [manager] { return manager->GetRole() != ConnectionManager::Role::None; };
        services.m_Shutdown = [manager] { manager->Shutdown(); };
        services.m_FlushOutgoingEvents = [manager] { manager->FlushOutgoingEvents(); };
        services.m_FailSynchronisation = [manager] { manager->FailSynchronisation(); };
        services.m_EndSynchronised = [manager] { manager->EndSynchronised(); };
        services.m_SendData = [manager](const ::multiplayer::data::Packet& packet) { manager->SendData(packet); };
        services.m_PushPauseScreen = [] {};
        services.m_GetRaceClock = [self] { return self->raceClock; };
        services.m_SetRaceClock = [self](int32_t ms) {
            self->raceClock = ms;
            self->raceClockAtZero = static_cast<int64_t>(ms) - (static_cast<int64_t>(self->clock()) - self->offsetMs);
        };
        device.flow.reset(new ZARNMultiplayer(services));
        device.raceClock = host ? kHostRaceClock : 0;
    }

    // What the lobby and the pause screen do on each frame.
    void InternalScreens(FlowDevice& device)
    {
        ConnectionManager& manager = *device.manager;
        ZARNMultiplayer& flow = *device.flow;
        if (device.host && manager.GetState() == State::Joining && manager.GetCurrentPeer()) {
            manager.Accept(manager.GetCurrentPeer());
            manager.ConfirmConnections();
        }
        if (!device.host && !device.asked && manager.GetState() == State::Open && !manager.GetHosts().empty()) {
            device.asked = true;
            EXPECT_EQ(manager.Connect(manager.GetHosts().front()), 0);
        }
        if (manager.GetState() != State::Connected || flow.GetState() != ZARNState::None)
            return;
        // The lobby: connected, the records, the listener, the ready button.
        ASSERT_TRUE(flow.SetState(ZARNState::Lobby));
        flow.m_SessionData.Initialise(device.manager);
        flow.m_SessionHelper = boost::make_shared<SessionHelper>(device.manager);
        FlowDevice* self = &device;
        ASSERT_TRUE(flow.ReadyUp(
            [self](const ReadyState::ReadyState& state) {
                self->readyStates.push_back(state);
                if (state != ReadyState::Go)
                    return;
                self->go = true;
                ZARNMultiplayer& f = *self->flow;
                f.ReadyFinished();
                // Loaded at once; the synchronised start under the pause screen.
                EXPECT_TRUE(f.SetState(ZARNState::Loading));
                EXPECT_TRUE(f.SetState(ZARNState::Starting));
                EXPECT_TRUE(f.Synchronise([self] { self->synchronised = true; }, [self] { self->failed = true; }));
            },
            kProceedDelayMs));
    }

    mptest::SimNetwork m_Network;
    FlowDevice m_Host;
    FlowDevice m_Client;
};

// Both players readied through 1, 2, 3, and the flows in Starting.
void ExpectReadyAndStarting(const FlowDevice& host, const FlowDevice& client)
{
    for (const FlowDevice* d : {&host, &client}) {
        EXPECT_TRUE(d->go);
        EXPECT_EQ((std::vector<int32_t>{ReadyState::WaitingForPeer, ReadyState::AllReady, ReadyState::Go}),
                  d->readyStates);
        EXPECT_EQ(ZARNState::Starting, d->flow->GetState());
        ASSERT_EQ(1u, d->flow->m_SessionData.m_RemotePlayers.size());
    }
    EXPECT_TRUE(host.flow->m_SessionData.m_IsHost);
    EXPECT_TRUE(host.flow->m_SessionData.m_LocalPlayer.m_IsCop);
    EXPECT_FALSE(client.flow->m_SessionData.m_IsHost);
    EXPECT_FALSE(client.flow->m_SessionData.m_LocalPlayer.m_IsCop);
}

TEST(TwoFlowsOverNetworkTest, AClearLinkReachesStartingReadyAndSynchronised)
{
    FlowPair pair("", 20, 77777);
    const int frames = pair.Run(60000 / kFrameMs);
    SCOPED_TRACE("after " + std::to_string(frames) + " frames: host " + FlowPair::Describe(pair.Host()) +
                 "; client " + FlowPair::Describe(pair.Client()));
    ExpectReadyAndStarting(pair.Host(), pair.Client());
    EXPECT_TRUE(pair.Host().synchronised);
    EXPECT_TRUE(pair.Client().synchronised);
    EXPECT_FALSE(pair.Host().failed || pair.Client().failed);
    // The host's race clock is the one both count from.
    EXPECT_NEAR(pair.Host().raceClockAtZero, pair.Client().raceClockAtZero, 300);
}

// Loss of 30%, a jitter of 80 ms (which reorders), duplicates: the session
// gets both to the start, ready and synchronised, on nearly every seed of a
// run of fifty; on the others both hear the failure.
TEST(TwoFlowsOverNetworkTest, ThroughLossJitterDuplicatesAndReorderingBothStartSynchronised)
{
    int synchronised = 0;
    std::string failures;
    for (int seed = 1; seed <= 50; ++seed) {
        const std::string impairment = "loss:30,jitter:80,dup:10,seed:" + std::to_string(seed);
        FlowPair pair(impairment, 15, 4321);
        const int frames = pair.Run(60000 / kFrameMs);
        FlowDevice& host = pair.Host();
        FlowDevice& client = pair.Client();
        SCOPED_TRACE(impairment + " after " + std::to_string(frames) + " frames: host " + FlowPair::Describe(host) +
                     "; client " + FlowPair::Describe(client));
        ExpectReadyAndStarting(host, client);
        if (host.synchronised && client.synchronised) {
            ++synchronised;
            EXPECT_NEAR(host.raceClockAtZero, client.raceClockAtZero, 300);
        } else {
            failures += " " + std::to_string(seed);
            // Neither waits for ever: both heard that it failed.
            EXPECT_TRUE(host.failed);
            EXPECT_TRUE(client.failed);
        }
    }
    // Measured: 45 of the 50 seeds; each of the others failed all three
    // attempts on both sides. Before the late samples were kept and the
    // failed runs asked again within each attempt, 13 of the 50.
    EXPECT_GE(synchronised, 45) << "seeds that did not synchronise:" << failures;
}

// Loss of 50% and a jitter of 250 ms: both synchronise, or both hear that
// the synchronisation failed (a side whose own series succeeded hears the
// other's failure afterwards); never one waiting for ever.
TEST(TwoFlowsOverNetworkTest, UnderHeavyLossBothSynchroniseOrBothReportTheFailure)
{
    for (int seed = 1; seed <= 20; ++seed) {
        const std::string impairment = "loss:50,jitter:250,dup:5,seed:" + std::to_string(seed);
        FlowPair pair(impairment, 10, -4321);
        const int frames = pair.Run(60000 / kFrameMs);
        FlowDevice& host = pair.Host();
        FlowDevice& client = pair.Client();
        SCOPED_TRACE(impairment + " after " + std::to_string(frames) + " frames: host " + FlowPair::Describe(host) +
                     "; client " + FlowPair::Describe(client));
        // The ready exchange is reliable: it gets through even here.
        EXPECT_TRUE(host.go && client.go);
        if (!host.go || !client.go)
            continue;
        EXPECT_TRUE(FlowPair::Ended(host));
        EXPECT_TRUE(FlowPair::Ended(client));
        if (host.synchronised && client.synchronised) {
            EXPECT_NEAR(host.raceClockAtZero, client.raceClockAtZero, 600);
        }
        // One synchronised alone hears of the other's failure through its
        // session listener, which keeps it for the pause screen.
        for (const FlowDevice* alone : {&host, &client}) {
            if (alone->synchronised && !(host.synchronised && client.synchronised)) {
                EXPECT_TRUE(alone->flow->m_SessionHelper->IsSyncFailedRemembered());
            }
        }
    }
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
