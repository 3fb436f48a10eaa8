// Two connection managers, each with its backend on its own simulated
// device, meet over a SimNetwork through impairment shims: join, ready,
// proceed and synchronise as the two-player flow drives them, one frame at
// a time on one thread (each manager's own queue stands in for its main
// thread; each device reads its own clock).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/ImpairedEndpoint.h"
#include "multiplayer/event/EventIds.h"
#include "multiplayer/event/SyncEvent.h"
#include "support/multiplayer/ManagerRig.h"
#include "support/multiplayer/SimManager.h"
#include "support/multiplayer/SimNetwork.h"

namespace multiplayer {
namespace {

namespace ev = event;
using Role = ConnectionManager::Role;
using State = ConnectionManager::State;

constexpr int32_t kNetFrameMs = 33;
constexpr uint64_t kHostRaceClock = 12345;
// As the flow's synchronise helper does, a failed synchronisation is
// started afresh a second later, up to this many attempts.
constexpr size_t kSyncAttempts = 10;
constexpr int32_t kRetryDelayMs = 1000;

struct SimDevice {
    std::unique_ptr<ImpairedEndpoint> endpoint;
    std::unique_ptr<ConnectionManager> manager;
    mptest::GameListener game;
    int64_t offsetMs = 0;
    bool host = false;
    // The flow's steps taken.
    bool asked = false;
    bool readied = false;
    bool armed = false;
    bool synchronising = false;
    // Failed synchronisations the flow has answered, and the time left
    // before the next attempt.
    size_t failuresSeen = 0;
    int32_t retryInMs = 0;
    // The SyncNow heard: its target and the network's time then.
    bool syncNow = false;
    int64_t raceClockAtZero = 0;
    // The peer's failure came after this device's SyncNow.
    bool failedAfterSyncNow = false;

    ~SimDevice() { manager.reset(); }  // the backend before the shim it sends through
};

class SimPair {
public:
    SimPair(const ImpairmentSettings& impairment, uint32_t latencyMs, int64_t clientOffsetMs)
    {
        m_Network.SetDefaultLatency(latencyMs);
        InternalMake(m_Host, mptest::ManagerRig::kHostKey, true, impairment, 0, qx::String());
        InternalMake(m_Client, mptest::ManagerRig::kClientKey, false, impairment, clientOffsetMs,
                     mptest::ManagerRig::kHostKey);
        m_Host.manager->StartAsHost();
        m_Client.manager->StartAsClient();
    }

    // One frame: the network moves, each device's flow acts, each manager
    // updates and asks for its flush.
    void Frame()
    {
        m_Network.Advance(kNetFrameMs);
        for (SimDevice* device : {&m_Host, &m_Client}) {
            InternalFlow(*device);
            device->manager->OnUpdate(qx::Timestep(kNetFrameMs));
        }
    }

    // Frames until both heard SyncNow or one left its session; how many.
    int RunUntilSynchronised(int most)
    {
        for (int frame = 1; frame <= most; ++frame) {
            Frame();
            if ((m_Host.syncNow && m_Client.syncNow) || Ended(m_Host) || Ended(m_Client))
                return frame;
        }
        return most;
    }

    static bool Ended(const SimDevice& device)
    {
        return device.game.Count(ev::kPeerRemoveEventId) > 0 || device.manager->GetRole() == Role::Quitting ||
               device.manager->GetRole() == Role::None;
    }
    // What the device can tell its player: done, or the other is gone or
    // the link lost, or the synchronisation failed every attempt. Anything
    // else waits.
    static bool Knows(const SimDevice& device)
    {
        if (device.syncNow || Ended(device) || device.game.Count(ev::kSyncFailedEventId) >= kSyncAttempts)
            return true;
        for (const auto& peer : device.manager->GetConnectedPeers()) {
            if (peer->GetStatus().GetLevel() == data::Status::kLost)
                return true;
        }
        return false;
    }

    static std::string Describe(const SimDevice& d)
    {
        std::string text = "role " + std::to_string(static_cast<int>(d.manager->GetRole())) + " state " +
                           std::to_string(static_cast<int>(d.manager->GetState()));
        for (const auto& h : d.game.All())
            text += " " + std::to_string(h.id);
        return text;
    }
    SimDevice& Host() { return m_Host; }
    SimDevice& Client() { return m_Client; }

private:
    void InternalMake(SimDevice& device, const qx::String& address, bool host, const ImpairmentSettings& impairment,
                      int64_t offsetMs, const qx::String& lookFor)
    {
        const std::string name = qx::StringToStdString(address);
        ImpairmentSettings mine = impairment;
        mine.seed = impairment.seed * 2 + (host ? 0 : 1);
        device.endpoint.reset(new ImpairedEndpoint(m_Network.AddNode(name), mine, ImpairmentSettings(),
                                                   m_Network.Clock(offsetMs)));
        device.offsetMs = offsetMs;
        device.host = host;
        device.manager.reset(new ConnectionManager);
        mptest::WireSimManager(*device.manager, *device.endpoint, m_Network.Clock(offsetMs), lookFor);
        device.manager->AddListener(&device.game, "SessionHelper");
        SimDevice* self = &device;
        device.game.SetHook([self](const qx::Event& event) {
            if (event.GetEventId() == ev::kSyncFailedEventId && self->syncNow)
                self->failedAfterSyncNow = true;
            if (event.GetEventId() != ev::kSyncNowEventId || self->syncNow)
                return;
            const auto& now = static_cast<const ev::SyncNowEvent&>(event);
            self->syncNow = true;
            // The race clock this device would have shown at network time 0.
            self->raceClockAtZero = static_cast<int64_t>(now.GetTarget()) -
                                    (static_cast<int64_t>(now.GetClock()) - self->offsetMs);
        });
    }

    void InternalFlow(SimDevice& device)
    {
        ConnectionManager& manager = *device.manager;
        if (device.host && manager.GetState() == State::Joining && manager.GetCurrentPeer()) {
            manager.Accept(manager.GetCurrentPeer());
            manager.ConfirmConnections();
        }
        if (!device.host && !device.asked && manager.GetState() == State::Open && !manager.GetHosts().empty()) {
            device.asked = true;
            EXPECT_EQ(manager.Connect(manager.GetHosts().front()), 0);
        }
        if (manager.GetState() != State::Connected)
            return;
        if (!device.readied) {
            device.readied = true;
            manager.Ready();
        }
        if (device.host && !device.armed) {
            device.armed = true;
            manager.SetProceedWhenReady(data::Proceed{0, 2}, 0);
        }
        if (!device.synchronising) {
            if (device.game.Count(ev::kSignalProceedEventId) > 0 && manager.GetProceed().value == 2) {
                device.synchronising = true;
                manager.Synchronise(device.host ? kHostRaceClock : 0, 3000);
            }
            return;
        }
        if (device.syncNow)
            return;
        const size_t failures = device.game.Count(ev::kSyncFailedEventId);
        if (failures > device.failuresSeen && failures < kSyncAttempts) {
            device.failuresSeen = failures;
            device.retryInMs = kRetryDelayMs;
        } else if (device.retryInMs > 0) {
            device.retryInMs -= kNetFrameMs;
            if (device.retryInMs <= 0)
                manager.Synchronise(device.host ? kHostRaceClock : 0, 3000);
        }
    }

    mptest::SimNetwork m_Network;
    SimDevice m_Host;
    SimDevice m_Client;
};

ImpairmentSettings Impairment(const std::string& text)
{
    ImpairmentSettings settings;
    EXPECT_TRUE(ImpairmentSettings::Parse(text, settings)) << text;
    return settings;
}

// Joined, and both passed the ready barrier with the host's proceed.
void ExpectJoinedAndReady(SimDevice& host, SimDevice& client)
{
    EXPECT_EQ(host.manager->GetState(), State::Connected);
    EXPECT_EQ(client.manager->GetState(), State::Connected);
    ASSERT_EQ(client.manager->GetHosts().size(), 1u);
    EXPECT_EQ(client.manager->GetConnectedPeers(), client.manager->GetHosts());
    EXPECT_EQ(host.manager->GetConnectedPeers().size(), 1u);
    EXPECT_EQ(host.game.Count(ev::kSignalProceedEventId), 1u);
    EXPECT_EQ(client.game.Count(ev::kSignalProceedEventId), 1u);
    EXPECT_EQ(client.manager->GetProceed().value, 2);
}

TEST(ManagersOverNetworkTest, JoinReadyProceedAndSynchroniseCompleteAndAgree)
{
    struct Case {
        const char* impairment;
        uint32_t latencyMs;
    };
    // The synchroniser needs ten of its fifteen samples in order: with a
    // jitter of several frames most arrive out of order (see the next test).
    const Case cases[] = {
        {"", 20},
        {"loss:30,jitter:25,dup:10,seed:17", 15},
        {"loss:30,jitter:25,dup:10,seed:18", 15},
        {"loss:20,jitter:80,dup:10,seed:15", 15},
        {"loss:10,jitter:80,dup:10,seed:16", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.impairment);
        SimPair pair(Impairment(c.impairment), c.latencyMs, 77777);
        // At most two minutes of frames.
        const int frames = pair.RunUntilSynchronised(120000 / kNetFrameMs);
        SimDevice& host = pair.Host();
        SimDevice& client = pair.Client();
        SCOPED_TRACE("after " + std::to_string(frames) + " frames: host " + SimPair::Describe(host) + "; client " +
                     SimPair::Describe(client));
        ExpectJoinedAndReady(host, client);
        ASSERT_TRUE(host.syncNow);
        ASSERT_TRUE(client.syncNow);
        // Both race clocks count from the same moment: they differ by about
        // the round trip the follower's estimate leaves, never by the
        // devices' clock offset.
        EXPECT_NEAR(host.raceClockAtZero, client.raceClockAtZero, 300);
    }
}

TEST(ManagersOverNetworkTest, UnderHeavyLossBothAgreeOrBothKnowItFailed)
{
    // The handshake, the ready barrier and the proceed are reliable and
    // complete; the synchronisation mostly fails here, every attempt, on
    // both sides alike.
    const char* const cases[] = {
        "loss:30,jitter:80,dup:10,seed:11", "loss:30,jitter:80,dup:10,seed:12", "loss:30,jitter:80,dup:10,seed:13",
        "loss:50,jitter:250,dup:5,seed:1",  "loss:50,jitter:250,dup:5,seed:2",  "loss:50,jitter:250,dup:5,seed:3",
        "loss:50,jitter:250,dup:5,seed:4",
    };
    for (const char* impairment : cases) {
        SCOPED_TRACE(impairment);
        SimPair pair(Impairment(impairment), 10, -4321);
        const int frames = pair.RunUntilSynchronised(120000 / kNetFrameMs);
        // Let what is on its way arrive.
        for (int frame = 0; frame < 200; ++frame)
            pair.Frame();
        SimDevice& host = pair.Host();
        SimDevice& client = pair.Client();
        SCOPED_TRACE("after " + std::to_string(frames) + " frames: host " + SimPair::Describe(host) + "; client " +
                     SimPair::Describe(client));
        ExpectJoinedAndReady(host, client);
        EXPECT_TRUE(SimPair::Knows(host));
        EXPECT_TRUE(SimPair::Knows(client));
        if (host.syncNow && client.syncNow) {
            EXPECT_NEAR(host.raceClockAtZero, client.raceClockAtZero, 600);
        }
        // One side synchronised alone hears of the other's failure.
        if (host.syncNow != client.syncNow) {
            EXPECT_TRUE(host.syncNow ? host.failedAfterSyncNow : client.failedAfterSyncNow);
        }
    }
}

}  // namespace
}  // namespace multiplayer
