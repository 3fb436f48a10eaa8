// The clock synchroniser inside a backend core over a recording carrier:
// samples are built from the payload table (target, remaining, index), the
// peer's round-trip figures are set on its entry, and the leader's and the
// follower's datagrams are read back byte by byte.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/BackendInterface.h"
#include "multiplayer/DatagramBytes.h"
#include "multiplayer/Synchroniser.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/SyncEvent.h"
#include "support/multiplayer/EndpointBackend.h"
#include "support/multiplayer/EventRecorder.h"
#include "support/multiplayer/RecordingEndpoint.h"

namespace {

using multiplayer::Synchroniser;
using mptest::DatagramBytes;
namespace ev = multiplayer::event;

// Builds the 16 bytes of a sample, lowest byte first: target in bytes 0 to 7, remaining in 8 to
// 11, index in 12 to 15. The signed values are cast to unsigned before shifting, so an index of -1
// becomes four bytes of 0xFF, which the tests use as an index out of range.
std::vector<uint8_t> SampleBytes(uint64_t target, int32_t remaining, int32_t index)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(target >> (8 * i)));
    for (uint32_t word : {static_cast<uint32_t>(remaining), static_cast<uint32_t>(index)}) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(word >> (8 * i)));
    }
    return out;
}

// Wraps the payload as a datagram of type 19, the sample. It always has the full length, so tests
// of short payloads build their packet themselves.
multiplayer::data::Packet SamplePacket(uint64_t target, int32_t remaining, int32_t index)
{
    const auto payload = SampleBytes(target, remaining, index);
    return multiplayer::data::Packet(0x00, 19, 0, 0, payload.data(), payload.size());
}

// Holds a whole backend, since the synchroniser sends through it and reports to its recorder. The
// order of the members matters: the backend is built from the wire, the settings and the recorder,
// so it is declared after them and destroyed before them.
class SynchroniserTest : public ::testing::Test {
protected:
    SynchroniserTest()
        : backend(wire, settings, reports, boost::make_shared<multiplayer::Peer>(qx::String(), 1))
    {
        // Time moves only when a test changes now. The backend reads it through this function,
        // while the synchroniser's Update and CheckTimestamp are handed the time as an argument.
        backend.SetClock([this] { return now; });
        backend.OnEvent(ev::CommandBrowseEvent());
        backend.SetPeerKnownToFrontend(L"host", true);
    }

    Synchroniser& sync() { return backend.GetSynchroniser(); }
    // Makes the round-trip figures a sample is received with. The tests vary the sum, half of
    // which is taken off the calculated clock.
    Synchroniser::PeerSyncData Peer(int32_t sum, int32_t last = 0)
    {
        Synchroniser::PeerSyncData data;
        data.roundTripSum = sum;
        data.lastRoundTrip = last;
        return data;
    }
    const std::vector<const ev::SyncSuccessEvent*> Successes() const { return reports.All<ev::SyncSuccessEvent>(); }
    const std::vector<const ev::SyncFailedEvent*> Failures() const { return reports.All<ev::SyncFailedEvent>(); }

    uint64_t now = 1000000;
    multiplayer::Settings settings;
    mptest::RecordingEndpoint wire;
    mptest::EventRecorder reports;
    mptest::EndpointBackend backend;
};

TEST_F(SynchroniserTest, TenEqualSamplesGiveArrivalPlusRemainingLessHalfTheSum)
{
    struct Row {
        int32_t remaining;
        int32_t sum;
        uint64_t arrival;
        uint64_t clock;
    };
    // The expected clock is arrival + remaining - sum / 2. In the first row that is 500000 + 1000
    // - 60 = 500940. For the sum of -7 the half is -3, and taking it away adds 3, giving 500253.
    const Row rows[] = {
        {1000, 120, 500000, 500000 + 1000 - 60},
        {1000, 121, 500000, 500000 + 1000 - 60},  // the half truncated
        {250, -7, 500000, 500000 + 250 + 3},     // towards zero
        {-300, 0, 500000, 500000 - 300},          // the moment already passed
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "R " << row.remaining << " S " << row.sum << " T " << row.arrival);
        // The rows share one recorder, so it is emptied for the event at index 0 to be this row's.
        // Ready then starts a new attempt even from the synchronised state the row before left.
        reports.Clear();
        sync().Ready(0, now + 5000);
        // The index has to differ from sample to sample, because a second copy of an index is
        // dropped and would leave fewer than the ten needed.
        for (int32_t i = 0; i < 10; ++i)
            sync().ReceiveSyncData(SamplePacket(777, row.remaining, i), Peer(row.sum), row.arrival);
        sync().Calculate();
        EXPECT_EQ(Synchroniser::kSynchronised, sync().GetState());
        EXPECT_EQ(777u, sync().GetTarget());
        EXPECT_EQ(row.clock, sync().GetClock());
        ASSERT_EQ(1u, Successes().size());
        EXPECT_EQ(777u, Successes()[0]->GetTarget());
        EXPECT_EQ(row.clock, Successes()[0]->GetClock());
    }
}

TEST_F(SynchroniserTest, LaterArrivalsCountFromTheFirst)
{
    sync().Ready(0, now + 5000);
    // Sample i arrives i * 10 ms after the first, with i * 10 ms less to go:
    // every term names the same moment.
    for (int32_t i = 0; i < 12; ++i)
        sync().ReceiveSyncData(SamplePacket(5, 2000 - 10 * i, i), Peer(100), 700000 + 10 * static_cast<uint64_t>(i));
    // Twelve samples are in, so the result must also hold above the minimum of ten. Sample 3, for
    // example, arrives at 700030 with 1970 to go, which is 702000 like all the others, and half of
    // 100 is then taken off.
    sync().Calculate();
    EXPECT_EQ(700000u + 2000 - 50, sync().GetClock());
}

TEST_F(SynchroniserTest, TenSamplesSendCompleteOnceAndFifteenAreKept)
{
    sync().Ready(0, now + 5000);
    // Sixteen are offered. The tenth, i = 9, sends the type 20 datagram, and later ones must not
    // send it again. The last has index 15, outside 0 to 14, so the count stays at 15.
    for (int32_t i = 0; i < 16; ++i) {
        sync().ReceiveSyncData(SamplePacket(5, 100, i), Peer(0), now);
        EXPECT_EQ(std::min(i + 1, 15), sync().GetSampleCount());
        EXPECT_EQ(i >= 9 ? 1u : 0u, wire.OfType(20).size()) << "after sample " << i;
    }
    // The flags include 0x02, the bit that marks a reliable datagram in the tests further down, so
    // this one waits in flight for its acknowledgement.
    EXPECT_EQ(0x03, wire.OfType(20)[0].Flags());
    EXPECT_EQ(14, sync().GetSample(14).index);
}

TEST_F(SynchroniserTest, LateSamplesTakeTheirPlaceAndDuplicatesOrMalformedOnesAreDropped)
{
    // One attempt serves all rows, so each row builds on the samples kept by those before it and
    // their order cannot be changed freely.
    sync().Ready(0, now + 5000);
    struct Row {
        std::vector<uint8_t> payload;
        int32_t count;
        int32_t state;
    };
    auto shortPayload = SampleBytes(5, 100, 0);
    // Leaves 15 of the 16 bytes, so the index is cut short.
    shortPayload.pop_back();
    const Row rows[] = {
        {shortPayload, 0, Synchroniser::kReady},  // malformed: not even the sampling starts
        {SampleBytes(5, 100, -1), 0, Synchroniser::kReady},  // no index the leader sends: neither
        {SampleBytes(5, 100, 15), 0, Synchroniser::kReady},
        {SampleBytes(5, 100, 5), 1, Synchroniser::kSampling},
        {SampleBytes(5, 100, 3), 2, Synchroniser::kSampling},   // index 3 after 5: late, kept
        {SampleBytes(5, 100, 5), 2, Synchroniser::kSampling},   // a second copy of 5
        {SampleBytes(5, 100, 3), 2, Synchroniser::kSampling},   // a second copy of 3
        {SampleBytes(5, 100, -1), 2, Synchroniser::kSampling},  // no index the leader sends
        {SampleBytes(5, 100, 15), 2, Synchroniser::kSampling},
        {SampleBytes(5, 100, 6), 3, Synchroniser::kSampling},
        {SampleBytes(5, 100, 0), 4, Synchroniser::kSampling},
    };
    for (const Row& row : rows) {
        multiplayer::data::Packet packet(0x00, 19, 0, 0, row.payload.data(), row.payload.size());
        sync().ReceiveSyncData(packet, Peer(0), now);
        EXPECT_EQ(row.count, sync().GetSampleCount());
        EXPECT_EQ(row.state, sync().GetState());
    }
    // Kept in the order of their indexes.
    const int32_t order[] = {0, 3, 5, 6};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(order[i], sync().GetSample(i).index);
}

TEST_F(SynchroniserTest, ACalculationDoesNotDependOnTheOrderTheSamplesArrivedIn)
{
    // Sample i left i * 33 ms after the first with i * 33 ms less to go; it
    // took 40 ms, plus 60 ms for every odd one (which then arrives after
    // its successor).
    uint64_t clocks[2] = {};
    // Both passes feed the same twelve samples with the same arrival times and differ only in the
    // order of the calls.
    for (int reversed = 0; reversed < 2; ++reversed) {
        sync().Ready(0, now + 5000);
        std::vector<int32_t> arrival;
        for (int32_t i = 0; i < 12; ++i)
            arrival.push_back(i);
        // Sample 1 arrives at 700133 and sample 2 at 700106, so the swap puts this pair into the
        // order of arrival, and likewise 5 and 6. Sample 0 stays first in both passes.
        if (reversed) {
            std::swap(arrival[1], arrival[2]);
            std::swap(arrival[5], arrival[6]);
        }
        for (int32_t i : arrival) {
            // Computed from the index and not from the place in the list, so a swapped sample
            // keeps its own arrival time.
            const uint64_t at = 700000 + 33 * static_cast<uint64_t>(i) + 40 + (i % 2 ? 60 : 0);
            sync().ReceiveSyncData(SamplePacket(5, 2000 - 33 * i, i), Peer(0), at);
        }
        sync().Calculate();
        clocks[reversed] = sync().GetClock();
    }
    // Compares the passes with each other only. The value itself is checked by the tests above.
    EXPECT_EQ(clocks[0], clocks[1]);
}

TEST_F(SynchroniserTest, AHostWaitingForItsPeersGivesUpAtTheMomentOfANewAttempt)
{
    // Led an attempt before: a new one does not lead until it begins.
    sync().Ready(0, now + 100);
    sync().begin();
    // Stopping while sampling leaves the attempt failed. Ready must then clear both that state and
    // the leader's role.
    sync().Stop();
    sync().Ready(3, now + 100);
    EXPECT_FALSE(sync().IsLeader());
    now += 101;
    sync().Update(now);
    EXPECT_EQ(Synchroniser::kFailed, sync().GetState());
    // One event, with the target of the second attempt: the Stop above reported no failure of its
    // own.
    ASSERT_EQ(1u, Failures().size());
    EXPECT_EQ(3u, Failures()[0]->GetTarget());
}

TEST_F(SynchroniserTest, FollowerWithoutASampleFailsAtItsClock)
{
    sync().Ready(9, now + 100);
    // Lands exactly on the clock given to Ready. The deadline counts as passed only when the time
    // is greater, so it takes one more millisecond to fail.
    now += 100;
    sync().Update(now);
    EXPECT_EQ(Synchroniser::kReady, sync().GetState()) << "at the clock itself it still waits";
    now += 1;
    sync().Update(now);
    EXPECT_EQ(Synchroniser::kFailed, sync().GetState());
    ASSERT_EQ(1u, Failures().size());
    EXPECT_EQ(9u, Failures()[0]->GetTarget());
    // The event carries the clock given to Ready, not the time at which the failure was noticed.
    EXPECT_EQ(now - 1, Failures()[0]->GetClock());
    // The failure is also sent to the other side, as a datagram of type 22.
    EXPECT_EQ(1u, wire.OfType(22).size());
    sync().ReceiveSyncData(SamplePacket(5, 100, 0), Peer(0), now);
    EXPECT_EQ(0, sync().GetSampleCount()) << "a sample after the failure is ignored";
}

TEST_F(SynchroniserTest, MalformedSamplesLeaveTheFollowersDeadlineInPlace)
{
    // Whatever a waiting follower is sent that no leader sends, its own
    // deadline still fails it at its clock.
    auto shortPayload = SampleBytes(5, 100, 0);
    shortPayload.pop_back();
    // Covers a payload one byte short and indexes just below, just above and far above the range 0
    // to 14.
    const std::vector<uint8_t> payloads[] = {shortPayload, SampleBytes(5, 100, -1), SampleBytes(5, 100, 15),
                                             SampleBytes(5, 100, 0x7FFFFFFF)};
    for (const std::vector<uint8_t>& payload : payloads) {
        // Starts a new attempt for each payload, with its deadline counted from the time the
        // previous round moved on to.
        sync().Ready(9, now + 100);
        multiplayer::data::Packet packet(0x00, 19, 0, 0, payload.data(), payload.size());
        sync().ReceiveSyncData(packet, Peer(0), now);
        // Entering the sampling state here would mean that a malformed sample had counted as the
        // start of a run, and the attempt would no longer be the waiting one whose deadline is
        // tested.
        EXPECT_EQ(Synchroniser::kReady, sync().GetState()) << payload.size() << " bytes";
        EXPECT_EQ(0, sync().GetSampleCount());
        now += 101;
        sync().Update(now);
        EXPECT_EQ(Synchroniser::kFailed, sync().GetState()) << payload.size() << " bytes";
    }
}

TEST_F(SynchroniserTest, CalculateWithTooFewSamplesFails)
{
    sync().Ready(3, now + 5000);
    // Nine samples are one short of the minimum. The failure names 3, the target given to Ready,
    // and not the 5 carried by the samples.
    for (int32_t i = 0; i < 9; ++i)
        sync().ReceiveSyncData(SamplePacket(5, 100, i), Peer(0), now);
    sync().Calculate();
    EXPECT_EQ(Synchroniser::kFailed, sync().GetState());
    ASSERT_EQ(1u, Failures().size());
    EXPECT_EQ(3u, Failures()[0]->GetTarget());
    EXPECT_TRUE(Successes().empty());
}

TEST_F(SynchroniserTest, LeaderSendsFifteenSamplesOnConsecutiveTicks)
{
    // Ready only prepares the attempt; begin makes this side the leader, and from then on each
    // Update sends one sample until fifteen are out.
    sync().Ready(4242, now + 3000);
    sync().begin();
    for (int tick = 0; tick < 15; ++tick) {
        sync().Update(now);
        const auto samples = wire.OfType(19);
        ASSERT_EQ(static_cast<size_t>(tick + 1), samples.size());
        const mptest::SentDatagram& sample = samples.back();
        EXPECT_EQ(0x00, sample.Flags());
        // The payload of 16 bytes follows a header of 24, so target, remaining and index are read
        // at offsets 24, 32 and 36.
        EXPECT_EQ(40u, sample.bytes.size());
        EXPECT_EQ(4242u, sample.Read(24, 8));
        // The remaining time is worked out anew for each sample from the time passed to Update. At
        // tick 2 the clock has moved by 66, which leaves 2934.
        EXPECT_EQ(static_cast<uint32_t>(3000 - 33 * tick), sample.Read(32, 4));
        EXPECT_EQ(static_cast<uint32_t>(tick), sample.Read(36, 4));
        now += 33;
    }
    // Receiving samples as the leader does nothing.
    sync().ReceiveSyncData(SamplePacket(5, 100, 0), Peer(0), now);
    // On the leader the count is that of the samples sent, so it is 15 already and the foreign
    // sample must not change it.
    EXPECT_EQ(15, sync().GetSampleCount());
}

TEST_F(SynchroniserTest, LeaderToldCompleteAfterTwelveSendsThreeMoreThenSucceeds)
{
    sync().Ready(4242, now + 3000);
    sync().begin();
    // The time stands still here, as the run is counted in calls to Update and not in
    // milliseconds.
    for (int tick = 0; tick < 12; ++tick)
        sync().Update(now);
    // The follower has enough samples, but the leader still owes three of its fifteen. It only
    // notes the completion and sends no type 21 datagram yet.
    sync().Finish();
    EXPECT_EQ(Synchroniser::kSamplesComplete, sync().GetState());
    EXPECT_TRUE(wire.OfType(21).empty());
    for (int tick = 0; tick < 3; ++tick) {
        sync().Update(now);
        EXPECT_TRUE(Successes().empty());
    }
    EXPECT_EQ(15u, wire.OfType(19).size());
    // The three updates before sent samples 13 to 15. This one finds nothing left to send, so it
    // announces the success by type 21 and reports it.
    sync().Update(now);
    EXPECT_EQ(Synchroniser::kSynchronised, sync().GetState());
    EXPECT_EQ(1u, wire.OfType(21).size());
    ASSERT_EQ(1u, Successes().size());
    EXPECT_EQ(4242u, Successes()[0]->GetTarget());
    // The leader calculates nothing: its clock is the one given to Ready, and now has not moved
    // since.
    EXPECT_EQ(now + 3000, Successes()[0]->GetClock());
}

TEST_F(SynchroniserTest, LeaderWithoutCompletionFailsAfterTwentyTicks)
{
    sync().Ready(4242, now + 3000);
    sync().begin();
    // The first fifteen updates send samples and the next five only wait for the completion. The
    // twenty-first, after the loop, gives up.
    for (int tick = 0; tick < 20; ++tick)
        sync().Update(now);
    EXPECT_EQ(Synchroniser::kSampling, sync().GetState());
    EXPECT_TRUE(Failures().empty());
    sync().Update(now);
    EXPECT_EQ(Synchroniser::kFailed, sync().GetState());
    ASSERT_EQ(1u, Failures().size());
    EXPECT_EQ(4242u, Failures()[0]->GetTarget());
    EXPECT_EQ(1u, wire.OfType(22).size());
    // No sample was sent during the waiting ticks.
    EXPECT_EQ(15u, wire.OfType(19).size());
}

TEST_F(SynchroniserTest, CompletionAfterTheRunSucceedsAtOnce)
{
    sync().Ready(1, now + 3000);
    sync().begin();
    // Fifteen updates send the run and two more wait, still within the limit of twenty. With
    // nothing left to send, Finish succeeds by itself and needs no further Update.
    for (int tick = 0; tick < 17; ++tick)
        sync().Update(now);
    sync().Finish();
    EXPECT_EQ(Synchroniser::kSynchronised, sync().GetState());
    EXPECT_EQ(1u, Successes().size());
    // A follower's Finish does nothing.
    mptest::RecordingEndpoint w;
    mptest::EventRecorder r;
    mptest::EndpointBackend other(w, settings, r, boost::make_shared<multiplayer::Peer>(qx::String(), 1));
    // Never calls begin, so this synchroniser stays a follower, which has no completion to
    // receive.
    other.GetSynchroniser().Ready(1, 2);
    other.GetSynchroniser().Finish();
    EXPECT_EQ(Synchroniser::kReady, other.GetSynchroniser().GetState());
}

TEST_F(SynchroniserTest, StopFailsOnlyASamplingAttempt)
{
    struct Row {
        // The steps are thresholds: a row goes through all those up to its number, so a
        // synchronised row has been ready and sampling first.
        int steps;  // 0 idle, 1 ready, 2 sampling, 4 synchronised
        int32_t after;
    };
    const Row rows[] = {{0, Synchroniser::kIdle}, {1, Synchroniser::kIdle}, {2, Synchroniser::kFailed},
                        {4, Synchroniser::kIdle}};
    for (const Row& row : rows) {
        // Every row gets a backend of its own, so that no state left by a Stop reaches the next
        // one.
        mptest::RecordingEndpoint w;
        mptest::EventRecorder r;
        mptest::EndpointBackend b(w, settings, r, boost::make_shared<multiplayer::Peer>(qx::String(), 1));
        Synchroniser& s = b.GetSynchroniser();
        if (row.steps >= 1)
            s.Ready(1, 2);
        if (row.steps >= 2)
            s.begin();
        if (row.steps >= 4) {
            // Sends the whole run first. Finish called earlier would only note the completion, and
            // the state checked next would not be reached.
            for (int i = 0; i < 15; ++i)
                s.Update(0);
            s.Finish();
            ASSERT_EQ(Synchroniser::kSynchronised, s.GetState());
        }
        // Only a run under way ends as failed. A waiting or a synchronised attempt simply returns
        // to idle.
        s.Stop();
        EXPECT_EQ(row.after, s.GetState()) << "from step " << row.steps;
    }
}

// A follower synchronised to target 5000 at clock 1000000.
class SynchronisedTest : public SynchroniserTest {
protected:
    SynchronisedTest()
    {
        // With nothing remaining and no round trip, the calculated clock equals the arrival time.
        // The target 5000 comes from the samples and replaces the 0 given to Ready.
        sync().Ready(0, now + 5000);
        for (int32_t i = 0; i < 10; ++i)
            sync().ReceiveSyncData(SamplePacket(5000, 0, i), Peer(0), now);
        sync().Calculate();
        // Drops the success just reported, so the tests start from an empty recorder.
        reports.Clear();
    }
};

TEST_F(SynchronisedTest, TimestampsStartAfterTheClock)
{
    ASSERT_EQ(now, sync().GetClock());
    // The timestamp is target + (time - clock), but 0 up to and including the clock itself. One
    // millisecond later it is 5001, so 5000 is never given out.
    EXPECT_EQ(0u, sync().GetTimestamp(now - 1));
    EXPECT_EQ(0u, sync().GetTimestamp(now));
    EXPECT_EQ(5001u, sync().GetTimestamp(now + 1));
    EXPECT_EQ(5000u + 60000, sync().GetTimestamp(now + 60000));

    // Unreliable datagrams are stamped with it; reliable and unstamped ones are not.
    now += 250;
    // The flags choose the treatment: 0x00 is stamped, 0x10 asks for no stamp and 0x02 is
    // reliable. With the time 250 past the clock the first gets 5250.
    multiplayer::data::Packet game(0x00, 1001, 0, 0, nullptr, 0);
    multiplayer::data::Packet unstamped(0x10, 1003, 0, 0, nullptr, 0);
    multiplayer::data::Packet reliable(0x02, 1002, 0, 0, nullptr, 0);
    backend.SendData(game, L"host");
    backend.SendData(unstamped, L"host");
    backend.SendData(reliable, L"host");
    ASSERT_EQ(1u, wire.OfType(1001).size());
    EXPECT_EQ(5250u, wire.OfType(1001)[0].TimeStamp());
    ASSERT_EQ(1u, wire.OfType(1003).size());
    EXPECT_EQ(0u, wire.OfType(1003)[0].TimeStamp());
    // Queued behind the samples-complete still in flight.
    const auto& queue = backend.FindPeerData(L"host")->sendQueue;
    ASSERT_EQ(1u, queue.size());
    EXPECT_EQ(0u, queue.back()->GetTimeStamp());
}

TEST_F(SynchronisedTest, StampsFurtherThanTheThresholdFail)
{
    now += 10000;
    // The own timestamp at this time: target 5000 plus the 10000 that have passed since the clock.
    const uint64_t local = 15000;
    struct Row {
        uint64_t stamp;
        bool fails;
    };
    // The threshold is the default 2000 and is itself still allowed, in both directions: 13000 and
    // 17000 pass, 12999 and 17001 fail. A stamp of 0 counts as no stamp, though it is 15000 away.
    const Row rows[] = {{0, false},         {local + 2000, false}, {local - 2000, false},
                        {local + 1, false}, {local - 2001, true},  {local + 2001, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "stamp " << row.stamp);
        // Each row on a freshly synchronised synchroniser.
        sync().Ready(0, now - 10000 + 5000);
        for (int32_t i = 0; i < 10; ++i)
            sync().ReceiveSyncData(SamplePacket(5000, 0, i), Peer(0), now - 10000);
        sync().Calculate();
        reports.Clear();
        sync().CheckTimestamp(row.stamp, now);
        EXPECT_EQ(row.fails ? Synchroniser::kFailed : Synchroniser::kSynchronised, sync().GetState());
        ASSERT_EQ(row.fails ? 1u : 0u, Failures().size());
        if (row.fails) {
            // This failure is reported with zeros, although target and clock were agreed, unlike
            // one from a missed deadline, which carries the values of its attempt.
            EXPECT_EQ(0u, Failures()[0]->GetTarget());
            EXPECT_EQ(0u, Failures()[0]->GetClock());
        }
    }
}

TEST_F(SynchronisedTest, ReceivedDatagramsAreChecked)
{
    backend.OnEvent(ev::CommandStopEvent());
    now += 10000;
    struct Row {
        uint8_t flags;
        uint64_t stamp;
        bool fails;
    };
    // Reliable and unstamped datagrams are never checked.
    const Row rows[] = {{0x02, 99, false}, {0x10, 99, false}, {0x00, 15000 + 2000, false}, {0x00, 99, true}};
    uint32_t sequence = 0;
    for (const Row& row : rows) {
        // Goes in through the carrier, so it also shows that the backend hands the stamps of
        // received datagrams to the synchroniser.
        wire.Deliver(DatagramBytes(1001).Flags(row.flags).Sequence(sequence++).TimeStamp(row.stamp).Bytes(), "host");
        EXPECT_EQ(row.fails ? 1u : 0u, Failures().size()) << "flags " << int(row.flags);
    }
}

}  // namespace
