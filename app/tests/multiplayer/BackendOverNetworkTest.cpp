// Two backend cores over the simulated network, each behind its impairment
// shim, frame by frame (33 ms) on virtual time: the clock agreement, the
// link grades through a blackout, and reliable and unreliable delivery
// through loss, jitter and duplicates, which a seed repeats.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "multiplayer/BackendInterface.h"
#include "multiplayer/ImpairedEndpoint.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/SyncEvent.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "support/multiplayer/RecordingEndpoint.h"
#include "support/multiplayer/SimSession.h"

namespace {

using mptest::SimSession;
using multiplayer::ImpairmentSettings;
namespace ev = multiplayer::event;

// A text that Parse rejects fails the test but does not stop it, since the fatal ASSERT macros
// can't be used in a function that returns a value; the caller then runs with whatever Parse left
// in settings.
ImpairmentSettings Impairment(const std::string& text)
{
    ImpairmentSettings settings;
    EXPECT_TRUE(ImpairmentSettings::Parse(text, settings)) << text;
    return settings;
}

// The payload is the number's four bytes in the machine's own byte order, which Reported copies
// back the same way. The tests pass flags 0x02 for a reliable datagram and 0x00 for an unreliable
// one.
void SendNumbered(mptest::EndpointBackend& backend, int32_t type, uint8_t flags, uint32_t number,
                  const qx::String& to)
{
    multiplayer::data::Packet packet(flags, type, 0, 0, reinterpret_cast<const uint8_t*>(&number), sizeof(number));
    backend.SendData(packet, to);
}

// The numbers of the game datagrams of the type the device reported, in order.
std::vector<uint32_t> Reported(const SimSession::Device& device, int32_t type)
{
    std::vector<uint32_t> numbers;
    for (const auto* data : device.reports.All<ev::DataReceivedEvent>()) {
        // The length check keeps the four-byte copy below within the payload. A datagram of the
        // right type but another size is skipped, so to a caller it looks like one that never
        // arrived.
        if (data->GetPacket()->GetType() != type || data->GetPacket()->GetPayloadLength() != 4)
            continue;
        uint32_t n = 0;
        std::memcpy(&n, data->GetPacket()->GetPayload(), sizeof(n));
        numbers.push_back(n);
    }
    return numbers;
}

TEST(BackendOverNetworkTest, AgreedMomentsDifferByAboutOneRoundTrip)
{
    // Declared before the session, which holds its address, so that it is destroyed after the
    // session.
    qx::MainThreadQueue clientQueue;
    SimSession::Options options;
    options.latencyMs = 20;
    options.clientClockOffsetMs = 12345;
    options.clientQueue = &clientQueue;
    SimSession session(options);
    session.Join();
    // Pings settle the round-trip sums first.
    for (int i = 0; i < 100; ++i)
        session.Frame();
    const auto& host = session.Host();
    const auto& client = session.Client();
    // 20 ms each way makes a round trip of 40. The sum expected below is three times that, and is
    // allowed to be off by one.
    ASSERT_EQ(40, client.backend->FindPeerData(client.peerKey)->syncData.lastRoundTrip);
    EXPECT_NEAR(120, client.backend->FindPeerData(client.peerKey)->syncData.roundTripSum, 1);

    // Both sides get the same target and the same instant, 2000 ms ahead on the network's clock.
    // The client's clock runs 12345 ahead, so its value carries that offset.
    const uint64_t now = session.Network().Now();
    host.backend->OnEvent(ev::SyncEnterEvent(900000, now + 2000));
    client.backend->OnEvent(ev::SyncEnterEvent(900000, now + 12345 + 2000));
    // Stops once both sides have reported success. 100 frames of 33 ms are 3300 ms, enough to pass
    // the 2000 ms mark; if a side never reports, the size checks below end the test.
    for (int i = 0; i < 100 && (host.reports.Count(ev::kSyncSuccessEventId) == 0 ||
                                client.reports.Count(ev::kSyncSuccessEventId) == 0);
         ++i)
        session.Frame();
    const auto hostSuccess = host.reports.All<ev::SyncSuccessEvent>();
    const auto clientSuccess = client.reports.All<ev::SyncSuccessEvent>();
    ASSERT_EQ(1u, hostSuccess.size());
    ASSERT_EQ(1u, clientSuccess.size());
    EXPECT_EQ(900000u, clientSuccess[0]->GetTarget());
    // Both moments on the network's clock: the follower's lands about one
    // round trip before the leader's.
    const int64_t leader = static_cast<int64_t>(hostSuccess[0]->GetClock());
    // Signed, so that a follower landing after the leader gives a negative difference instead of
    // wrapping. With the leader at L, a follower clock of L + 12345 - 40 yields the expected 40.
    const int64_t follower = static_cast<int64_t>(clientSuccess[0]->GetClock()) - 12345;
    EXPECT_NEAR(40, leader - follower, 2);

    // Stamped game datagrams keep both synchronised.
    for (int i = 0; i < 200; ++i) {
        SendNumbered(*host.backend, 1001, 0x00, static_cast<uint32_t>(i), host.peerKey);
        SendNumbered(*client.backend, 1001, 0x00, static_cast<uint32_t>(i), client.peerKey);
        session.Frame();
    }
    EXPECT_EQ(0u, host.reports.Count(ev::kSyncFailedEventId));
    EXPECT_EQ(0u, client.reports.Count(ev::kSyncFailedEventId));
    // Nothing is lost here, so all 200 must be in. The last is sent just before the last frame,
    // and its 20 ms of latency fit within that frame's 33.
    EXPECT_EQ(200u, Reported(client, 1001).size());
}

TEST(BackendOverNetworkTest, BlackoutGradesTheLinkLostThenGoodAgain)
{
    SimSession::Options options;
    options.latencyMs = 5;
    // Only what the client receives is cut, from 3000 ms for 2500 ms. The client's own datagrams
    // still get through, which is why the host is expected to report no change at the end.
    options.clientReceives = Impairment("blackout:3000+2500");
    SimSession session(options);
    session.Join();
    std::vector<uint64_t> gradedAt;
    for (int i = 0; i < 300; ++i) {
        session.Frame();
        // Notes the clock after the frame in which a new status showed up, so a time can be up to
        // a frame late. One time at most is added per frame.
        if (session.Client().reports.Count(ev::kBackendPeerStatusEventId) > gradedAt.size())
            gradedAt.push_back(session.Network().Now());
    }
    const auto statuses = session.Client().reports.All<ev::BackendPeerStatusEvent>();
    ASSERT_EQ(2u, statuses.size());
    EXPECT_EQ(2, statuses[0]->GetStatus().GetLevel());
    EXPECT_EQ(0, statuses[1]->GetStatus().GetLevel());
    // Lost a timeout after the last ping before the blackout; good with the
    // first one after it (the blackout is timed from the shim's making).
    ASSERT_EQ(2u, gradedAt.size());
    // The shim is made at 1000 on the network's clock and the blackout starts 3000 later, so lost
    // is due about 2000 ms into it, near 6000. The lower bound is looser because the last ping may
    // have come some time before the cut.
    EXPECT_GT(gradedAt[0], 1000u + 5000u - 300u);
    EXPECT_LT(gradedAt[0], 1000u + 5000u + 100u);
    // The blackout ends at 3000 + 2500 = 5500 after the shim's making, so nothing can arrive
    // before 6500. The 300 ms above that leave time for the next ping.
    EXPECT_GE(gradedAt[1], 1000u + 5500u);
    EXPECT_LT(gradedAt[1], 1000u + 5500u + 300u);
    // The host kept hearing the client.
    EXPECT_EQ(0u, session.Host().reports.Count(ev::kBackendPeerStatusEventId));
}

// 200 reliable datagrams queued at once and an unreliable one every frame,
// host to client, through loss, jitter and duplicates both ways. Returns
// both shims' trace hashes.
std::pair<uint64_t, uint64_t> RunLossyDelivery(uint64_t seed)
{
    const std::string text = "loss:30,jitter:80,dup:5,seed:" + std::to_string(seed);
    SimSession::Options options;
    options.latencyMs = 10;
    options.hostSends = Impairment(text);
    options.clientSends = Impairment(text);
    SimSession session(options);
    session.Join();
    auto& host = session.Host();
    auto& client = session.Client();

    // On the wire: a reliable 1004 leaves the host only once every earlier
    // one has come back acknowledged.
    std::set<uint32_t> sent;
    std::set<uint32_t> acknowledged;
    bool early = false;
    session.Network().SetDeliveryTap([&](const std::string& from, const std::string&, const std::vector<uint8_t>& b) {
        mptest::SentDatagram d{from, b};
        if (d.Type() != 1004)
            return;
        // An acknowledgement comes from the client with flag 0x08 and carries the sequence of the
        // datagram it answers.
        if (from == SimSession::kClientAddress && (d.Flags() & 0x08)) {
            acknowledged.insert(d.Sequence());
            return;
        }
        // Only the first sight of a sequence is checked, as resends and duplicates of it are
        // expected. If 7 first appears while 6 has been seen but not acknowledged, early is set
        // and stays set.
        if (sent.insert(d.Sequence()).second) {
            for (uint32_t earlier : sent)
                early = early || (earlier < d.Sequence() && !acknowledged.count(earlier));
        }
    });

    for (uint32_t i = 0; i < 200; ++i)
        SendNumbered(*host.backend, 1004, 0x02, i, host.peerKey);
    uint32_t frame = 0;
    size_t reliableArrived = 0;
    // Counts arrivals as they come so the loop can stop. A datagram delivered twice would count
    // twice and end the loop early, and the comparison with expected would then fail.
    client.reports.SetObserver([&reliableArrived](const qx::Event& event) {
        const auto* data = dynamic_cast<const ev::DataReceivedEvent*>(&event);
        reliableArrived += data && data->GetPacket()->GetType() == 1004 ? 1 : 0;
    });
    for (; frame < 20000 && reliableArrived < 200; ++frame) {
        SendNumbered(*host.backend, 1001, 0x00, frame, host.peerKey);
        session.Frame();
    }
    // Reaching the limit means that reliable delivery stalled. After the loop, frame is also the
    // number of unreliable datagrams sent.
    EXPECT_LT(frame, 20000u);
    std::vector<uint32_t> expected(200);
    for (uint32_t i = 0; i < 200; ++i)
        expected[i] = i;
    EXPECT_EQ(expected, Reported(client, 1004)) << "once each and in order";
    EXPECT_FALSE(early) << "at most one reliable datagram in flight";
    // Makes sure duplicates really were produced, or the once-each checks would prove little.
    EXPECT_GT(host.endpoint->GetCounts(multiplayer::ImpairedEndpoint::kOutgoing).duplicated, 0u);

    const auto unreliable = Reported(client, 1001);
    // Some must be lost, but fewer than half: after 400 frames, between 201 and 399 arrivals pass.
    EXPECT_GT(unreliable.size(), frame / 2);
    EXPECT_LT(unreliable.size(), frame);
    size_t outOfOrder = 0;
    for (size_t i = 1; i < unreliable.size(); ++i)
        outOfOrder += unreliable[i - 1] < unreliable[i] ? 0 : 1;
    // Each number must be greater than the one before, so a repeat counts as well: 3, 5, 5, 4
    // would give two.
    EXPECT_EQ(0u, outOfOrder) << "never twice, never after a newer one";
    return std::make_pair(host.endpoint->GetTraceHash(), client.endpoint->GetTraceHash());
}

TEST(BackendOverNetworkTest, LossyDeliveryIsOnceInOrderAndRepeats)
{
    const auto first = RunLossyDelivery(12345);
    const auto again = RunLossyDelivery(12345);
    // Compares both shims' hashes, so each direction has to repeat exactly for the same seed.
    EXPECT_EQ(first, again);
    EXPECT_NE(first.first, RunLossyDelivery(54321).first);
}

TEST(BackendOverNetworkTest, LongHeavyLossStaysBoundedAndAgrees)
{
    const std::string text = "loss:50,jitter:250,seed:777";
    SimSession::Options options;
    options.latencyMs = 10;
    options.hostSends = Impairment(text);
    options.clientSends = Impairment(text);
    SimSession session(options);
    session.Join();
    SimSession::Device* devices[2] = {&session.Host(), &session.Client()};
    uint32_t offered[2] = {0, 0};
    // What each device took, checked as it comes: each number once, in order.
    uint32_t delivered[2] = {0, 0};
    uint32_t misordered[2] = {0, 0};
    for (int d = 0; d < 2; ++d) {
        // With keeping off, the observer has to check each datagram as it arrives instead of
        // reading a list at the end.
        devices[d]->reports.SetKeeping(false);
        // The index is captured by value because it changes with the loop; the arrays are shared
        // by reference and read after the run.
        devices[d]->reports.SetObserver([&delivered, &misordered, d](const qx::Event& event) {
            const auto* data = dynamic_cast<const ev::DataReceivedEvent*>(&event);
            if (!data || data->GetPacket()->GetType() != 1004)
                return;
            uint32_t n = 0;
            std::memcpy(&n, data->GetPacket()->GetPayload(), sizeof(n));
            // The next number due equals the count so far. After 0, 1, 1 the repeat is a mismatch,
            // and so is the 2 that follows, since 3 is then due.
            misordered[d] += n == delivered[d] ? 0 : 1;
            ++delivered[d];
        });
    }
    size_t largestTable = 0;
    size_t largestQueue = 0;
    size_t largestHeld = 0;
    size_t largestOnWire = 0;

    // 10000 simulated seconds; at 33 ms a frame that is 303030 frames.
    const uint64_t frames = 10000u * 1000u / SimSession::kFrameMs;
    for (uint64_t frame = 0; frame < frames; ++frame) {
        for (int d = 0; d < 2; ++d) {
            SimSession::Device& device = *devices[d];
            const auto* peer = device.backend->FindPeerData(device.peerKey);
            // A new reliable one whenever the last has gone.
            if (peer && !peer->inFlight && peer->sendQueue.empty())
                SendNumbered(*device.backend, 1004, 0x02, offered[d]++, device.peerKey);
            if (frame % 3 == 0)
                SendNumbered(*device.backend, 1001, 0x00, static_cast<uint32_t>(frame), device.peerKey);
            // Measured after this device's sends and before the frame runs, so anything just
            // queued is included.
            largestTable = std::max(largestTable, device.backend->GetPeerTable().size());
            if (peer)
                largestQueue = std::max(largestQueue, peer->sendQueue.size());
            largestHeld = std::max(largestHeld, device.endpoint->GetHeldCount());
        }
        largestOnWire = std::max(largestOnWire, session.Network().GetInFlightCount());
        session.Frame();
    }
    // Drain: nothing new, until both sides have nothing outstanding.
    for (int frame = 0; frame < 10000; ++frame) {
        bool outstanding = false;
        for (SimSession::Device* device : devices) {
            const auto* peer = device->backend->FindPeerData(device->peerKey);
            outstanding = outstanding || (peer && (peer->inFlight || !peer->sendQueue.empty()));
        }
        if (!outstanding)
            break;
        session.Frame();
    }
    EXPECT_EQ(1u, largestTable);
    // A reliable datagram is offered only when the queue is empty and none is in flight, so more
    // than one waiting would mean the queue grew by itself.
    EXPECT_LE(largestQueue, 1u);
    EXPECT_LT(largestHeld, 64u);
    EXPECT_LT(largestOnWire, 64u);

    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(d == 0 ? "host to client" : "client to host");
        const SimSession::Device& sender = *devices[d];
        const auto* peer = sender.backend->FindPeerData(sender.peerKey);
        ASSERT_NE(nullptr, peer);
        EXPECT_FALSE(peer->inFlight) << "every one acknowledged";
        EXPECT_TRUE(peer->sendQueue.empty());
        // What one device offered is compared with what the other took, hence the 1 - d.
        EXPECT_EQ(offered[d], delivered[1 - d]);
        EXPECT_EQ(0u, misordered[1 - d]);
        // Guards against a link that stalls early, which could otherwise pass with only a few
        // datagrams exchanged.
        EXPECT_GT(offered[d], 1000u);
    }
}

}  // namespace
