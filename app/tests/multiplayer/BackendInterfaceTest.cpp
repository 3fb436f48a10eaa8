// The backend core through a recording carrier: what leaves it is read
// back byte by byte, what arrives is built from the header table
// (DatagramBytes), and time is the test's own clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/BackendInterface.h"
#include "multiplayer/DatagramBytes.h"
#include "multiplayer/Peer.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/SyncEvent.h"
#include "qx/Platform.h"
#include "support/multiplayer/EndpointBackend.h"
#include "support/multiplayer/EventRecorder.h"
#include "support/multiplayer/RecordingEndpoint.h"

namespace {

using multiplayer::BackendInterface;
using multiplayer::Peer;
using multiplayer::Settings;
using mptest::DatagramBytes;
using mptest::SentDatagram;
namespace ev = multiplayer::event;

// The bit that asks for an acknowledgement. The acknowledgement has the same type and sequence
// with the flags 0x0B, which still contain this bit: 0x08 + 0x02 + 0x01.
constexpr uint8_t kReliable = 0x02;
// Set on pings, which carry their sending time in the payload and leave the header's stamp at 0.
constexpr uint8_t kNoStamp = 0x10;

// Puts the lowest byte first, the order of the datagrams' numbers: 5 becomes 05 followed by seven
// zero bytes.
std::vector<uint8_t> Le64(uint64_t value)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}

// A backend joined to a recording carrier and a recording frontend. Tests drive it by received
// datagrams, by events and by ticks, then look at what was sent, what was reported and what the
// peer table holds. Nothing happens between the calls, as time moves only through Tick.
class BackendCoreTest : public ::testing::Test {
protected:
    BackendCoreTest()
        : local(boost::make_shared<Peer>(qx::String(), Peer::kLocal)),
          backend(wire, settings, reports, local)
    {
        // The lambda reads the member at each call, so a change of now is seen at once.
        backend.SetClock([this] { return now; });
    }

    void Receive(const std::vector<uint8_t>& bytes, const std::string& from = "peer 1") { wire.Deliver(bytes, from); }
    // Moves the clock before the event, because the backend takes the length of a tick from its
    // clock; the event itself carries no time.
    void Tick(int ms)
    {
        now += static_cast<uint64_t>(ms);
        backend.OnEvent(ev::CommandTickEvent());
    }
    void Host() { backend.OnEvent(ev::CommandHostEvent()); }
    // A hosting backend with the peers reported to the frontend.
    void HostWith(std::initializer_list<const char*> keys)
    {
        Host();
        // Marking a peer as known also makes its table entry, so the peers here can be sent to and
        // pinged without having been heard.
        for (const char* key : keys)
            backend.SetPeerKnownToFrontend(qx::StringFromCString(key), true);
    }
    // Sends a game datagram with no payload. An empty key means all peers in the table.
    void SendGame(uint8_t flags, const char* to = "")
    {
        multiplayer::data::Packet packet(flags, 1004, 0, 0, nullptr, 0);
        backend.SendData(packet, qx::StringFromCString(to));
    }
    // Looks without adding: null means there is no entry. GetPeerData, by contrast, makes a
    // missing one, so it cannot be used to ask. The entry belongs to the backend and must not be
    // used after a purge.
    const BackendInterface::PeerData* Entry(const char* key) const
    {
        return backend.FindPeerData(qx::StringFromCString(key));
    }

    // Well above zero, so a test can name a moment before it, such as now - 40, without wrapping
    // below zero.
    uint64_t now = 50000;
    Settings settings;
    mptest::RecordingEndpoint wire;
    mptest::EventRecorder reports;
    boost::shared_ptr<Peer> local;
    // Declared last because it is built from the members above: they exist before it and are
    // destroyed after it.
    mptest::EndpointBackend backend;
};

// ---- receiving ----

TEST_F(BackendCoreTest, ReliableGameDatagramTwiceIsAcknowledgedTwiceAndReportedOnce)
{
    Host();
    const auto datagram = DatagramBytes(1004).Flags(kReliable).Sequence(7).TimeStamp(0x1122334455ull).Bytes();
    Receive(datagram);
    Receive(datagram);

    const auto acks = wire.OfType(1004);
    // The second copy must be answered too. A sender whose acknowledgement got lost keeps sending
    // the same datagram until one arrives, while the frontend may see the data only once.
    ASSERT_EQ(2u, acks.size());
    for (const SentDatagram& ack : acks) {
        // The header alone: an acknowledgement has no payload, and repeats the sequence and time
        // stamp it answers.
        EXPECT_EQ(24u, ack.bytes.size());
        EXPECT_EQ(0x0B, ack.Flags());
        EXPECT_EQ(7u, ack.Sequence());
        EXPECT_EQ(0x1122334455ull, ack.TimeStamp());
        EXPECT_EQ("peer 1", ack.to);
    }
    const auto data = reports.All<ev::DataReceivedEvent>();
    ASSERT_EQ(1u, data.size());
    EXPECT_EQ(L"peer 1", data[0]->GetKey());
    EXPECT_EQ(1004, data[0]->GetPacket()->GetType());
}

TEST_F(BackendCoreTest, SequencesAreCountedApartForUnreliableAndReliable)
{
    Host();
    struct Row {
        uint8_t flags;
        uint32_t sequence;
        bool reported;
    };
    // Unreliable 7 then 5: the 5 is old. A reliable 6 has its own counter.
    const Row rows[] = {{0x00, 7, true}, {0x00, 5, false}, {kReliable, 6, true}, {kReliable, 6, false},
                        {0x00, 7, false}, {0x00, 8, true}};
    // The total after each row runs 1, 1, 2, 2, 2, 3. The fifth row repeats the unreliable 7: the
    // reliable 6 in between has not moved that counter, so 7 is still old and 8 is the next new
    // one.
    size_t expected = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "flags " << int(row.flags) << " sequence " << row.sequence);
        Receive(DatagramBytes(1001).Flags(row.flags).Sequence(row.sequence).Bytes());
        expected += row.reported ? 1 : 0;
        EXPECT_EQ(expected, reports.Count(ev::kBackendPeerDataReceivedEventId));
    }
}

// The 16-byte payload of a sync sample of the index.
std::vector<uint8_t> SyncSamplePayload(int32_t index)
{
    // All zero at first, so the fields that a test does not set read as 0.
    std::vector<uint8_t> payload(16, 0);
    payload[8] = 100;  // remaining, low byte
    // The index fills bytes 12 to 15, the last four of the payload.
    std::memcpy(payload.data() + 12, &index, sizeof index);
    return payload;
}

TEST_F(BackendCoreTest, ALateSyncSamplePassesTheSequenceCheckAndOtherLateDatagramsDoNot)
{
    // Entered, the peer not: a follower's synchroniser takes samples.
    HostWith({"peer 1"});
    backend.OnEvent(ev::SyncEnterEvent(7000, now + 5000));
    struct Row {
        int32_t type;
        uint32_t sequence;
        int32_t index;  // of a sample
        int32_t samples;
    };
    // Samples 2 (sequence 9), then 1 (sequence 8, late): both kept, its
    // second copy not; a late game datagram is still old.
    const Row rows[] = {{19, 9, 2, 1}, {19, 8, 1, 2}, {19, 8, 1, 2}, {19, 10, 3, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "sequence " << row.sequence);
        Receive(DatagramBytes(row.type).Sequence(row.sequence).Payload(SyncSamplePayload(row.index)).Bytes());
        EXPECT_EQ(row.samples, backend.GetSynchroniser().GetSampleCount());
    }
    // Sequence 4 is below the 10 that the samples reached. It has another type but the same
    // default flags, so it falls under the same counter and is dropped as old.
    Receive(DatagramBytes(1001).Sequence(4).Bytes());
    EXPECT_EQ(0u, reports.Count(ev::kBackendPeerDataReceivedEventId));
}

TEST_F(BackendCoreTest, AFailedRunForgetsThePeersEntries)
{
    HostWith({"peer 1"});
    // Shared by all runs. If it began again at 0, the peer's later datagrams would look like
    // copies of earlier ones and be dropped. Run 0 uses 0, run 1 uses 1 and 2, run 2 uses 3.
    uint32_t peerSequence = 0;
    const std::function<void()> failures[] = {
        [this] { backend.OnEvent(ev::SyncFailedEvent()); },                  // the manager's
        [&] { Receive(DatagramBytes(22).Flags(0x03).Sequence(peerSequence++).Bytes()); },  // the peer's
        [this] {  // the leader's own time-out
            // 21 ticks of 16 ms make 336 ms without an answer from the peer, enough for the leader
            // to give up.
            for (int i = 0; i < 21; ++i)
                Tick(16);
        },
    };
    int run = 0;
    for (const auto& fail : failures) {
        SCOPED_TRACE(testing::Message() << "run " << run++);
        // If the failed run before had left the peer marked as entered, the synchroniser would
        // leave kReady at once, against a peer that has not entered again.
        backend.OnEvent(ev::SyncEnterEvent(7000, now + 60000));
        EXPECT_EQ(multiplayer::Synchroniser::kReady, backend.GetSynchroniser().GetState())
            << "the peer has not entered this run";
        Receive(DatagramBytes(18).Flags(0x03).Sequence(peerSequence++).Bytes());
        // The peer's enter datagram, type 18, sets its state to 1, and only a failure takes it
        // back to 0. Asserting the 1 first gives the check after the failure something to show.
        ASSERT_EQ(1, Entry("peer 1")->syncData.state);
        EXPECT_TRUE(backend.GetSynchroniser().IsLeader());
        fail();
        EXPECT_EQ(0, Entry("peer 1")->syncData.state);
    }
}

TEST_F(BackendCoreTest, DroppedBeforeAnyEntryIsMade)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        bool stopped;
    };
    auto badMagic = DatagramBytes(1004).Bytes();
    // Spoils one byte of the magic and leaves the rest of the header good, so nothing else can be
    // the reason for the drop.
    badMagic[12] = 0x00;
    const Row rows[] = {
        {"a wrong magic", badMagic, false},
        {"an acknowledgement", DatagramBytes(1004).Flags(0x0B).Bytes(), false},
        {"a ping", DatagramBytes(16).Flags(kNoStamp).Payload(Le64(5)).Bytes(), false},
        {"a pong", DatagramBytes(17).Payload(Le64(5)).Bytes(), false},
        {"anything while stopped", DatagramBytes(1004).Bytes(), true},
        {"fewer bytes than a header", std::vector<uint8_t>(23, 0), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own carrier, recorder and backend, so an entry or a stop from one row
        // cannot affect the next.
        mptest::RecordingEndpoint w;
        mptest::EventRecorder r;
        mptest::EndpointBackend b(w, settings, r, local);
        b.OnEvent(ev::CommandHostEvent());
        if (row.stopped)
            b.OnEvent(ev::CommandStopEvent());
        // The sender has no entry, which is what matters for the ping and the pong: the same
        // datagrams from a known peer are handled.
        w.Deliver(row.bytes, "stranger");
        // And handed to Verify as a packet, past the carrier's parse.
        if (row.bytes.size() >= multiplayer::data::Packet::kHeaderSize) {
            // The 23-byte row is left out here, since a packet is built from at least a whole
            // header of 24 bytes.
            EXPECT_FALSE(b.Verify(multiplayer::data::Packet(row.bytes.data(), row.bytes.size()), L"stranger"));
        }
        EXPECT_TRUE(b.GetPeerTable().empty());
        EXPECT_TRUE(w.Sent().empty()) << "nothing answered";
        EXPECT_EQ(0u, r.Count(ev::kBackendPeerDataReceivedEventId));
    }
}

TEST_F(BackendCoreTest, OversizedReliableDatagramIsDroppedUnacknowledged)
{
    Host();
    // 1000 payload bytes: one more than a packet keeps.
    const auto big = DatagramBytes(1004).Flags(kReliable).Payload(std::vector<uint8_t>(1000, 0x5A)).Bytes();
    // 24 bytes of header and 1000 of payload.
    ASSERT_EQ(1024u, big.size());
    Receive(big);
    EXPECT_TRUE(wire.Sent().empty()) << "its sender must not think it delivered";
    EXPECT_EQ(0u, reports.Count(ev::kBackendPeerDataReceivedEventId));
    EXPECT_TRUE(backend.GetPeerTable().empty());

    // The largest datagram still passes whole.
    const auto largest = DatagramBytes(1004).Flags(kReliable).Payload(std::vector<uint8_t>(999, 0x5A)).Bytes();
    // One payload byte less, 1023 bytes in all. It is acknowledged and reported with its full
    // length, so the limit is exact and nothing is cut off.
    Receive(largest);
    EXPECT_EQ(1u, wire.OfType(1004).size());
    const auto data = reports.All<ev::DataReceivedEvent>();
    ASSERT_EQ(1u, data.size());
    EXPECT_EQ(999u, data[0]->GetPacket()->GetPayloadLength());
}

TEST_F(BackendCoreTest, StrangersAreCappedAndNeverPinged)
{
    HostWith({"friend"});
    // 40 senders with different names, more than the table takes. The ones above the cap get no
    // entry.
    for (int i = 0; i < 40; ++i)
        Receive(DatagramBytes(1001).Bytes(), "stranger " + std::to_string(i));
    // The cap counts unknown peers only; the one on top is the friend, who already has an entry.
    EXPECT_EQ(BackendInterface::kMaxUnknownPeers + 1, backend.GetPeerTable().size());
    // The friend still gets in after the cap.
    Receive(DatagramBytes(1001).Sequence(1).Bytes(), "friend");
    EXPECT_EQ(BackendInterface::kMaxUnknownPeers + 1, backend.GetPeerTable().size());

    // Forgets what was sent so far, so the checks below see only what the ticks send.
    wire.Sent().clear();
    for (int i = 0; i < 10; ++i)
        Tick(100);
    const auto pings = wire.OfType(16);
    ASSERT_FALSE(pings.empty());
    // The ticks add up to 1000 ms, enough for several pings, while the strangers still have
    // entries. None may go to them.
    for (const SentDatagram& ping : pings)
        EXPECT_EQ("friend", ping.to);
    // Silent strangers are purged once their link grade drops.
    for (int i = 0; i < 25; ++i)
        Tick(100);
    // 3500 ms have passed since the strangers were heard, beyond the 2000 ms after which a silent
    // link counts as lost. The friend was silent as well, but a peer known to the frontend stays
    // in the table.
    EXPECT_EQ(1u, backend.GetPeerTable().size());
    EXPECT_NE(nullptr, Entry("friend"));
    for (const auto* status : reports.All<ev::BackendPeerStatusEvent>())
        EXPECT_EQ(L"friend", status->GetKey()) << "strangers go silently";
}

TEST_F(BackendCoreTest, AcknowledgementMustMatchTypeAndSequence)
{
    HostWith({"peer 1"});
    SendGame(kReliable, "peer 1");
    ASSERT_EQ(1u, wire.OfType(1004).size());
    // The backend chose the number, so it is read from the datagram instead of assumed.
    const uint32_t sequence = wire.OfType(1004)[0].Sequence();
    struct Row {
        int32_t type;
        uint32_t sequence;
        bool releases;
    };
    // The two near misses come first and must leave the datagram outstanding: one has the wrong
    // type, the other the next sequence. Only the full match releases it.
    const Row rows[] = {{1005, sequence, false}, {1004, sequence + 1, false}, {1004, sequence, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " sequence " << row.sequence);
        Receive(DatagramBytes(static_cast<uint32_t>(row.type)).Flags(0x0B).Sequence(row.sequence).Bytes());
        // The pointer is set while a datagram waits for this peer's acknowledgement and empty
        // after.
        EXPECT_EQ(!row.releases, static_cast<bool>(Entry("peer 1")->inFlight));
    }
}

// ---- sending ----

TEST_F(BackendCoreTest, ReliableDatagramsLeaveOneAtATime)
{
    HostWith({"peer 1"});
    SendGame(kReliable, "peer 1");
    // Queued behind the first: it takes its sequence now but leaves only after the first is
    // acknowledged.
    SendGame(kReliable, "peer 1");
    auto sent = wire.OfType(1004);
    ASSERT_EQ(1u, sent.size());
    const uint32_t first = sent[0].Sequence();
    EXPECT_EQ(0x02, sent[0].Flags());
    EXPECT_EQ(0u, sent[0].TimeStamp());

    // Unacknowledged: the first again at each queue run (past 200 ms), never the second.
    Tick(100);
    // The queue runs once more than 200 ms have gathered. Two ticks of 100 make exactly 200, which
    // is not enough; the next millisecond is.
    Tick(100);
    EXPECT_EQ(1u, wire.OfType(1004).size()) << "200 ms does not exceed the interval";
    Tick(1);
    sent = wire.OfType(1004);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(first, sent[1].Sequence());

    // Acknowledged: still nothing until the next queue run.
    Receive(DatagramBytes(1004).Flags(0x0B).Sequence(first).Bytes());
    EXPECT_EQ(2u, wire.OfType(1004).size());
    Tick(150);
    EXPECT_EQ(2u, wire.OfType(1004).size());
    // 150 and 100 make 250 ms since the last run, so the queue runs again. The first datagram is
    // acknowledged, and the second takes its turn.
    Tick(100);
    sent = wire.OfType(1004);
    ASSERT_EQ(3u, sent.size());
    // The next number after the first: resending used up no sequence.
    EXPECT_EQ(first + 1, sent[2].Sequence());
}

TEST_F(BackendCoreTest, ReliableToAllIsOutstandingToEachUnderOneSequence)
{
    HostWith({"peer 1", "peer 2"});
    SendGame(kReliable);
    SendGame(kReliable);
    auto sent = wire.OfType(1004);
    // One copy of the first message for each peer. The second message waits, so these two are not
    // one datagram of each.
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(sent[0].Sequence(), sent[1].Sequence());
    EXPECT_NE(sent[0].to, sent[1].to);
    const uint32_t sequence = sent[0].Sequence();

    Receive(DatagramBytes(1004).Flags(0x0B).Sequence(sequence).Bytes(), "peer 1");
    EXPECT_FALSE(Entry("peer 1")->inFlight);
    EXPECT_TRUE(Entry("peer 2")->inFlight);
    wire.Sent().clear();
    // Peer 1 has answered, yet gets nothing new: the next message leaves only when all peers have
    // acknowledged the current one. Until then each run repeats it to those still missing.
    Tick(201);
    sent = wire.OfType(1004);
    ASSERT_EQ(1u, sent.size()) << "only peer 2's copy again, nothing new";
    EXPECT_EQ("peer 2", sent[0].to);
    EXPECT_EQ(sequence, sent[0].Sequence());

    Receive(DatagramBytes(1004).Flags(0x0B).Sequence(sequence).Bytes(), "peer 2");
    wire.Sent().clear();
    Tick(201);
    sent = wire.OfType(1004);
    // With peer 2's answer the way is free, and the second message goes to both under the next
    // number.
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(sequence + 1, sent[0].Sequence());
    EXPECT_EQ(sequence + 1, sent[1].Sequence());
}

TEST_F(BackendCoreTest, OneSequenceForAllPeersAndTypes)
{
    HostWith({"peer 1"});
    SendGame(0x00, "peer 1");
    SendGame(kReliable, "peer 1");
    SendGame(0x00);
    // The ready message is reliable, so it waits behind the game datagram that is still
    // unacknowledged. It is numbered when queued, not when sent, which is why only three datagrams
    // have left.
    backend.OnEvent(ev::BackendPeerReadyEvent());
    ASSERT_EQ(3u, wire.Sent().size());
    EXPECT_EQ(0u, wire.Sent()[0].Sequence());
    EXPECT_EQ(1u, wire.Sent()[1].Sequence());
    EXPECT_EQ(2u, wire.Sent()[2].Sequence());
    // The value is the next number to be given: 0 to 2 are on the wire and 3 is in the queue.
    EXPECT_EQ(4u, backend.GetSendSequence()) << "the queued ready took 3";
}

TEST_F(BackendCoreTest, ReliableToAllWithAnEmptyTableGoesNowhere)
{
    Host();
    SendGame(kReliable);
    EXPECT_TRUE(wire.Sent().empty());
    // With no receiver there is nobody to acknowledge, so the message must not stay outstanding:
    // it would hold up the reliable ones after it.
    EXPECT_FALSE(backend.IsResendPending());
    // Unreliable to one key leaves whether or not it has an entry; reliable makes one.
    SendGame(0x00, "nobody");
    EXPECT_EQ(1u, wire.Sent().size());
    EXPECT_EQ(nullptr, Entry("nobody"));
    SendGame(kReliable, "somebody");
    // A reliable datagram needs an entry to keep what is still unacknowledged, so sending one to
    // an unknown key makes it.
    EXPECT_NE(nullptr, Entry("somebody"));
}

// ---- pings and pongs ----

TEST_F(BackendCoreTest, PingLeavesEverySecondTickOfTheInterval)
{
    HostWith({"peer 1"});
    // The interval is 200 ms and must be exceeded. One tick reaches 200 and sends nothing, the
    // second reaches 400 and sends the ping, then counting starts again. After ticks 1 to 6 the
    // number of pings is 0, 1, 1, 2, 2, 3.
    for (int i = 1; i <= 6; ++i) {
        Tick(200);
        const auto pings = wire.OfType(16);
        ASSERT_EQ(static_cast<size_t>(i / 2), pings.size()) << "tick " << i;
        if (i % 2 == 0) {
            const SentDatagram& ping = pings.back();
            EXPECT_EQ(0x10, ping.Flags());
            // The header's 24 bytes and the 8 of the time.
            EXPECT_EQ(32u, ping.bytes.size());
            // Reads 8 bytes from offset 24, the first behind the header. The peer returns them
            // unchanged, and the round trip is worked out from them.
            EXPECT_EQ(now, ping.Read(24, 8)) << "the payload is now";
            EXPECT_EQ(0u, ping.TimeStamp());
        }
    }
}

TEST_F(BackendCoreTest, PingFromAnEntryIsAnsweredWithItsPayload)
{
    HostWith({"peer 1"});
    // An arbitrary number, not a time of this clock: the answering side must copy the bytes
    // without reading them.
    const auto payload = Le64(0xABCDEF0123ull);
    Receive(DatagramBytes(16).Flags(kNoStamp).Sequence(3).Payload(payload).Bytes());
    const auto pongs = wire.OfType(17);
    ASSERT_EQ(1u, pongs.size());
    EXPECT_EQ(0x00, pongs[0].Flags());
    EXPECT_EQ(payload, pongs[0].Payload());
    EXPECT_EQ("peer 1", pongs[0].to);
    EXPECT_EQ(0u, pongs[0].Sequence()) << "numbered by the backend's own sequence";

    // A stranger's ping goes unanswered.
    Receive(DatagramBytes(16).Flags(kNoStamp).Payload(payload).Bytes(), "stranger");
    EXPECT_EQ(1u, wire.OfType(17).size());
}

TEST_F(BackendCoreTest, PongsBuildTheRoundTripSum)
{
    HostWith({"peer 1"});
    struct Row {
        int64_t sentBefore;  // ms before now; negative: from the future
        size_t payload;
        int32_t last;
        int32_t sum;
    };
    // The new sum is a third of the old sum, in whole numbers, plus the last round trip and the
    // new one. Row 2: 40 / 3 is 13, and 13 + 40 + 40 is 93. Row 4: 111 / 3 is 37, and 37 + 40 - 25
    // is 52. The last two rows have a wrong length and must leave both values as they were.
    const Row rows[] = {
        {40, 8, 40, 40},       // 0 / 3 + 0 + 40
        {40, 8, 40, 93},       // 40 / 3 + 40 + 40
        {40, 8, 40, 111},      // 93 / 3 + 40 + 40
        {-25, 8, -25, 52},     // a pong from the future: 111 / 3 + 40 - 25
        {40, 7, -25, 52},      // a pong of 7 bytes is dropped
        {40, 9, -25, 52},
    };
    // Rises with each row, so no pong is dropped as old and a refusal can come only from its
    // length.
    uint32_t sequence = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.sentBefore << " ms, " << row.payload << " bytes");
        // For -25 the cast wraps and the subtraction wraps back, which gives now + 25, a pong from
        // the future.
        auto payload = Le64(now - static_cast<uint64_t>(row.sentBefore));
        // Cuts the 8 bytes to 7 or adds a zero as the ninth.
        payload.resize(row.payload, 0);
        Receive(DatagramBytes(17).Sequence(sequence++).Payload(payload).Bytes());
        EXPECT_EQ(row.last, Entry("peer 1")->syncData.lastRoundTrip);
        EXPECT_EQ(row.sum, Entry("peer 1")->syncData.roundTripSum);
    }
}

// ---- commands and states ----

TEST_F(BackendCoreTest, IdleIgnoresAllButHostBrowseAndQuit)
{
    Settings changed;
    // Differs from the default of 200, which the check after the loop must still find.
    changed.SetPingInterval(1);
    const std::vector<boost::shared_ptr<qx::Event>> ignored = {
        boost::make_shared<ev::CommandTickEvent>(),
        boost::make_shared<ev::SettingsEvent>(changed),
        boost::make_shared<ev::CommandStopEvent>(),
        boost::make_shared<ev::BackendPeerConnectRequestEvent>(L"peer 1"),
        boost::make_shared<ev::BackendPeerConnectAcceptEvent>(L"peer 1"),
        boost::make_shared<ev::BackendPeerReadyEvent>(),
        boost::make_shared<ev::BackendPeerRemoveEvent>(L"peer 1"),
        boost::make_shared<ev::SyncEnterEvent>(1, 2),
    };
    // Gives the remove event an entry it could purge, so finding the entry afterwards shows that
    // the event was ignored.
    backend.SetPeerKnownToFrontend(L"peer 1", true);
    for (const auto& event : ignored) {
        SCOPED_TRACE(qx::StringToStdString(event->ToString()));
        // False tells the sender that the backend did not take the event.
        EXPECT_FALSE(backend.OnEvent(*event));
    }
    EXPECT_TRUE(backend.Calls().empty());
    EXPECT_TRUE(wire.Sent().empty());
    EXPECT_EQ(200, backend.GetSettings().GetPingInterval());
    EXPECT_NE(nullptr, Entry("peer 1"));

    EXPECT_TRUE(backend.OnEvent(ev::CommandQuitEvent()));
    EXPECT_EQ(std::vector<std::string>{"Quit"}, backend.Calls());
    EXPECT_EQ(1u, reports.Count(ev::kBackendShutdownEventId));
}

TEST_F(BackendCoreTest, CommandsReachTheirOperations)
{
    Host();
    Host();
    backend.OnEvent(ev::CommandBrowseEvent());
    // One call for three commands: the second host and the browse came while the backend was
    // already hosting.
    EXPECT_EQ(std::vector<std::string>{"Host"}, backend.Calls()) << "host and browse start only from idle";

    struct Row {
        boost::shared_ptr<qx::Event> event;
        const char* call;
    };
    const Row rows[] = {
        {boost::make_shared<ev::BackendPeerConnectRequestEvent>(L"a"), "Connect:a"},
        {boost::make_shared<ev::BackendPeerConnectCancelEvent>(L"b"), "CancelConnect:b"},
        {boost::make_shared<ev::BackendPeerConnectAcceptEvent>(L"c"), "Accept:c"},
        {boost::make_shared<ev::BackendPeerConnectDenyEvent>(L"d"), "Reject:d"},
        {boost::make_shared<ev::SessionInfoUpdateEvent>(boost::make_shared<multiplayer::data::SessionInfo>(1, 2)),
         "UpdateSessionInfo"},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(backend.OnEvent(*row.event));
        EXPECT_EQ(row.call, backend.Calls().back());
    }

    Settings changed;
    changed.SetPingInterval(700);
    EXPECT_TRUE(backend.OnEvent(ev::SettingsEvent(changed)));
    EXPECT_EQ(700, backend.GetSettings().GetPingInterval());

    // Stop drops the peers the frontend never heard of, then stops.
    backend.SetPeerKnownToFrontend(L"known", true);
    // Makes an entry without the known mark.
    backend.GetPeerData(L"unknown");
    EXPECT_TRUE(backend.OnEvent(ev::CommandStopEvent()));
    EXPECT_EQ(nullptr, Entry("unknown"));
    EXPECT_NE(nullptr, Entry("known"));
    const auto& calls = backend.Calls();
    ASSERT_GE(calls.size(), 2u);
    // The order matters here: the unknown peer goes before the backend stops, so the purge is the
    // last call but one.
    EXPECT_EQ("Purged:unknown", calls[calls.size() - 2]);
    EXPECT_EQ("Stop", calls.back());
    EXPECT_EQ(BackendInterface::kStopped, backend.GetState());

    // A class that does not match its id is ignored.
    EXPECT_FALSE(backend.OnEvent(ev::BackendPeerEvent<ev::kBackendPeerProceedEventId,
                                                       &ev::_BackendPeerProceedEventName>(L"x")));
    EXPECT_TRUE(wire.OfType(11).empty());
}

TEST_F(BackendCoreTest, ReadyUnreadyAndProceedGoBothWays)
{
    HostWith({"peer 1"});
    // Nothing is outstanding, so the reliable ready leaves at once.
    backend.OnEvent(ev::BackendPeerReadyEvent());
    const auto ready = wire.OfType(9);
    ASSERT_EQ(1u, ready.size());
    EXPECT_EQ(0x03, ready[0].Flags());
    EXPECT_EQ(24u, ready[0].bytes.size());

    // The proceed waits for the ready's acknowledgement.
    multiplayer::data::Proceed proceed;
    proceed.action = 1;
    proceed.value = -7;
    backend.OnEvent(ev::BackendPeerProceedEvent(qx::String(), proceed));
    // The proceed is reliable too and queued behind the unanswered ready, so nothing of type 11
    // may be on the wire yet.
    EXPECT_TRUE(wire.OfType(11).empty());
    Receive(DatagramBytes(9).Flags(0x0B).Sequence(ready[0].Sequence()).Bytes());
    // The acknowledgement frees the queue but sends nothing. The next datagram needs a queue run,
    // more than 200 ms on.
    Tick(201);
    const auto sentProceed = wire.OfType(11);
    ASSERT_EQ(1u, sentProceed.size());
    EXPECT_EQ(0x02, sentProceed[0].Flags());
    // Two 32-bit numbers, lowest byte first: the action 1, then -7 in two's complement,
    // 0xFFFFFFF9, which is written F9 FF FF FF.
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF}), sentProceed[0].Payload());

    // The sequences rise from here to the last datagram, so none is dropped as a copy and the
    // short proceed can fail only by its length.
    Receive(DatagramBytes(9).Flags(0x03).Sequence(1).Bytes());
    Receive(DatagramBytes(10).Flags(0x03).Sequence(2).Bytes());
    Receive(DatagramBytes(11).Flags(0x02).Sequence(3).Payload({2, 0, 0, 0, 5, 0, 0, 0}).Bytes());
    Receive(DatagramBytes(11).Flags(0x02).Sequence(4).Payload({2, 0, 0, 0}).Bytes());
    EXPECT_EQ(1u, reports.Count(ev::kBackendPeerReadyEventId));
    EXPECT_EQ(1u, reports.Count(ev::kBackendPeerUnreadyEventId));
    const auto proceeds = reports.All<ev::BackendPeerProceedEvent>();
    ASSERT_EQ(1u, proceeds.size()) << "a proceed of 4 bytes is dropped";
    EXPECT_EQ(2, proceeds[0]->GetProceed().action);
    EXPECT_EQ(5, proceeds[0]->GetProceed().value);
}

TEST_F(BackendCoreTest, StateTransitionsByTheTable)
{
    struct Row {
        BackendInterface::BackendState from;
        // A plain int, so that numbers outside the states, such as 4 and -1, can be asked for as
        // well.
        int to;
        bool allowed;
    };
    using B = BackendInterface;
    // Hosting and browsing cannot change into each other and have to pass through idle. Idle
    // cannot be stopped, while a stopped backend may be stopped again.
    const Row rows[] = {
        {B::kIdle, B::kIdle, true},         {B::kHosting, B::kIdle, true},      {B::kStopped, B::kIdle, true},
        {B::kIdle, B::kHosting, true},      {B::kBrowsing, B::kHosting, false}, {B::kIdle, B::kBrowsing, true},
        {B::kHosting, B::kBrowsing, false}, {B::kIdle, B::kStopped, false},     {B::kHosting, B::kStopped, true},
        {B::kBrowsing, B::kStopped, true},  {B::kStopped, B::kStopped, true},   {B::kIdle, 4, false},
        {B::kHosting, -1, false},
    };
    for (const Row& row : rows) {
        backend.StateTransition(row.from);
        EXPECT_EQ(row.allowed, backend.CanStateTransition(row.to)) << row.from << " -> " << row.to;
    }
}

TEST_F(BackendCoreTest, ErrorsOfANonZeroTypeShutDownFirst)
{
    Host();
    // The arguments are the code and the type. Type 0 is only reported, and the backend goes on
    // hosting.
    backend.OnErrorOccurred(ev::ErrorEvent(5, 0));
    EXPECT_EQ(BackendInterface::kHosting, backend.GetState());
    // Type 1 shuts the backend down to idle. The error itself is still reported, so the frontend
    // gets both.
    backend.OnErrorOccurred(ev::ErrorEvent(6, 1));
    EXPECT_EQ(BackendInterface::kIdle, backend.GetState());
    EXPECT_EQ("Shutdown", backend.Calls().back());
    const auto errors = reports.All<ev::ErrorEvent>();
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ(5, errors[0]->GetCode());
    EXPECT_EQ(1, errors[1]->GetType());
}

TEST_F(BackendCoreTest, PurgingAndTheKnownMark)
{
    Host();
    for (const char* key : {"a", "b", "c"})
        backend.GetPeerData(qx::StringFromCString(key));
    backend.SetPeerKnownToFrontend(L"a", true);
    // The known mark protects nobody here: a is marked and goes all the same.
    backend.PurgeAllExceptPeer(L"b");
    EXPECT_EQ(1u, backend.GetPeerTable().size());
    EXPECT_NE(nullptr, Entry("b"));

    // Unmarked at a good link: kept; unmarked at a weak one: purged.
    backend.SetPeerKnownToFrontend(L"b", true);
    backend.SetPeerKnownToFrontend(L"b", false);
    EXPECT_NE(nullptr, Entry("b"));
    backend.SetPeerKnownToFrontend(L"b", true);
    // Prepares a weak link. The acknowledgement arrives 1000 ms after the start, and 1001 ms later
    // there has been no data for 2001 ms, over the limit of 2000, while the acknowledgement is
    // still recent. That grades the link 1.
    Tick(1000);
    Receive(DatagramBytes(1004).Flags(0x0B).Bytes(), "b");
    Tick(1001);
    ASSERT_EQ(1, Entry("b")->status.GetLevel());
    backend.SetPeerKnownToFrontend(L"b", false);
    EXPECT_EQ(nullptr, Entry("b"));

    backend.SetPeerKnownToFrontend(L"d", true);
    // Leaves a reliable datagram outstanding, so the entry is removed while it still waits for an
    // answer.
    SendGame(kReliable, "d");
    EXPECT_TRUE(backend.OnEvent(ev::BackendPeerRemoveEvent(L"d")));
    EXPECT_EQ(nullptr, Entry("d"));
    EXPECT_EQ(0u, reports.Count(ev::kBackendPeerRemoveEventId)) << "purging reports nothing";
}

TEST_F(BackendCoreTest, SilenceGradesTheLink)
{
    HostWith({"peer 1"});
    struct Row {
        const char* heard;  // "data", "ack" or nothing, then a tick of step ms
        int step;
        int32_t level;
    };
    // Data and acknowledgements are timed apart, each with 2000 ms. Rows 1 and 2 reach 2000 and
    // then 2001 ms of silence: good, then lost. In the last row the data is 2050 ms old and the
    // acknowledgement 1950, so the link is weak.
    const Row rows[] = {
        {"", 2000, 0},     // exactly the timeout: still good
        {"", 1, 2},        // nothing for longer: lost
        {"ack", 100, 1},   // an acknowledgement: weak
        {"", 1900, 1},     // within the acknowledgement's timeout
        {"data", 100, 0},  // data: good again
        {"ack", 1950, 1},  // acknowledgements alone: weak
    };
    uint32_t sequence = 10;
    size_t reported = 0;
    int32_t level = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "'" << row.heard << "' then " << row.step << " ms");
        if (std::string(row.heard) == "data")
            Receive(DatagramBytes(1001).Sequence(sequence++).Bytes());
        else if (std::string(row.heard) == "ack")
            Receive(DatagramBytes(1004).Flags(0x0B).Bytes());
        Tick(row.step);
        EXPECT_EQ(row.level, Entry("peer 1")->status.GetLevel());
        // A status is reported only when the grade changes. The levels 0, 2, 1, 1, 0, 1 make four
        // reports, none of them for the first row, as a link starts out good.
        if (row.level != level)
            ++reported;
        level = row.level;
        const auto statuses = reports.All<ev::BackendPeerStatusEvent>();
        ASSERT_EQ(reported, statuses.size());
        if (!statuses.empty()) {
            EXPECT_EQ(level, statuses.back()->GetStatus().GetLevel());
        }
    }
}

TEST_F(BackendCoreTest, RenewsBrowsingOnlyPastTheInterval)
{
    backend.OnEvent(ev::CommandBrowseEvent());
    // Ten ticks of 500 ms reach 5000 ms, exactly the interval, which must be exceeded. One
    // millisecond more renews, and only once.
    for (int i = 0; i < 10; ++i)
        Tick(500);
    EXPECT_EQ(0, std::count(backend.Calls().begin(), backend.Calls().end(), std::string("RenewBrowse")));
    Tick(1);
    EXPECT_EQ(1, std::count(backend.Calls().begin(), backend.Calls().end(), std::string("RenewBrowse")));
}

TEST_F(BackendCoreTest, KeepsItsOwnCopyOfTheLocalPeer)
{
    auto info = boost::make_shared<multiplayer::data::SessionInfo>(1, 2);
    auto managers = boost::make_shared<Peer>(qx::String(), Peer::kLocal);
    managers->SetSessionInfo(info);
    mptest::RecordingEndpoint w;
    mptest::EventRecorder r;
    mptest::EndpointBackend b(w, settings, r, managers);
    // Another object than the one passed in, so neither side sees the other's changes.
    ASSERT_NE(managers, b.GetLocalPeer());
    ASSERT_TRUE(b.GetLocalPeer()->GetSessionInfo());
    EXPECT_NE(info, b.GetLocalPeer()->GetSessionInfo()) << "a deep copy of the session info";

    // The manager's later changes stay on its side, the backend's on its own.
    managers->SetFlags(Peer::kHost, true);
    EXPECT_FALSE(b.GetLocalPeer()->IsHost());
    // Hosting sets the host flag on the backend's own copy; clearing it on the manager's peer
    // afterwards must not reach it.
    b.OnEvent(ev::CommandHostEvent());
    managers->SetFlags(Peer::kHost, false);
    EXPECT_TRUE(b.GetLocalPeer()->IsHost());
    auto newer = boost::make_shared<multiplayer::data::SessionInfo>(1, 2);
    // The update replaces the backend's session info only, so the manager's peer still holds the
    // one it began with.
    b.OnEvent(ev::SessionInfoUpdateEvent(newer));
    EXPECT_EQ(info, managers->GetSessionInfo());
}

TEST_F(BackendCoreTest, ReadsThePlatformsClockUnlessGivenOne)
{
    uint64_t platformNow = 777000;
    // The platform is shared by the whole process, so this affects whatever asks it for the time
    // until the source is reset below. The lambda refers to a local variable.
    qx::Platform::GetPlatform().SetTimeSource([&platformNow] { return platformNow; });
    {
        mptest::RecordingEndpoint w;
        mptest::EventRecorder r;
        mptest::EndpointBackend b(w, settings, r, local);
        EXPECT_EQ(777000u, b.GetNow());
        b.OnEvent(ev::CommandHostEvent());
        b.SetPeerKnownToFrontend(L"peer 1", true);
        // One more than the ping interval of 200, so a single tick must send a ping, stamped
        // 777000 + 201.
        platformNow += 201;
        b.OnEvent(ev::CommandTickEvent());
        const auto pings = w.OfType(16);
        ASSERT_EQ(1u, pings.size()) << "the tick's step comes from the platform's clock";
        EXPECT_EQ(777201u, pings[0].Read(24, 8));
        b.SetClock([] { return uint64_t(5); });
        EXPECT_EQ(5u, b.GetNow());
        // An empty clock takes the given one away, and the backend reads the platform's again.
        b.SetClock(BackendInterface::Clock());
        EXPECT_EQ(777201u, b.GetNow());
    }
    // Must happen before the function returns: the source refers to platformNow, which ends with
    // it, and later tests would read a dead variable.
    qx::Platform::GetPlatform().SetTimeSource(boost::function<uint64_t()>());
}

TEST_F(BackendCoreTest, SyncCommandsFromTheManager)
{
    HostWith({"peer 1"});
    backend.OnEvent(ev::SyncEnterEvent(7000, now + 1000));
    const auto enter = wire.OfType(18);
    ASSERT_EQ(1u, enter.size());
    EXPECT_EQ(0x03, enter[0].Flags());
    EXPECT_EQ(multiplayer::Synchroniser::kReady, backend.GetSynchroniser().GetState())
        << "the peer has not entered";
    // The peer's enter completes the pair, and the synchroniser goes from ready to sampling as the
    // leader.
    Receive(DatagramBytes(18).Flags(0x03).Bytes());
    EXPECT_EQ(multiplayer::Synchroniser::kSampling, backend.GetSynchroniser().GetState());
    EXPECT_TRUE(backend.GetSynchroniser().IsLeader());

    // SyncFailed from the manager stops it and is left for other receivers.
    EXPECT_FALSE(backend.OnEvent(ev::SyncFailedEvent()));
    EXPECT_EQ(multiplayer::Synchroniser::kFailed, backend.GetSynchroniser().GetState());
    // The enter is still unacknowledged and holds the queue. Answering it lets the queued failure,
    // type 22, leave at the next run.
    Receive(DatagramBytes(18).Flags(0x0B).Sequence(enter[0].Sequence()).Bytes());
    Tick(201);
    ASSERT_EQ(1u, wire.OfType(22).size());
    EXPECT_EQ(0x03, wire.OfType(22)[0].Flags());
    // Failed already: a second one queues nothing more (the first is only resent).
    backend.OnEvent(ev::SyncFailedEvent());
    Receive(DatagramBytes(22).Flags(0x0B).Sequence(wire.OfType(22)[0].Sequence()).Bytes());
    // Two more runs give a wrongly queued second failure the time to leave, now that the first is
    // acknowledged.
    Tick(201);
    Tick(201);
    // Counts messages, not datagrams: a resent one keeps its sequence and enters the set once.
    std::set<uint32_t> failures;
    for (const SentDatagram& d : wire.OfType(22))
        failures.insert(d.Sequence());
    EXPECT_EQ(1u, failures.size());

    backend.OnEvent(ev::SyncLeaveEvent());
    // Leaving returns the synchroniser from failed to idle.
    EXPECT_EQ(multiplayer::Synchroniser::kIdle, backend.GetSynchroniser().GetState());
    // A received sync failed stops it and reports target 0, clock 0.
    Receive(DatagramBytes(22).Flags(0x03).Sequence(1).Bytes());
    const auto failed = reports.All<ev::SyncFailedEvent>();
    ASSERT_FALSE(failed.empty());
    EXPECT_EQ(0u, failed.back()->GetTarget());
    EXPECT_EQ(0u, failed.back()->GetClock());
    // Sync leave from the peer clears its entered state.
    Receive(DatagramBytes(23).Flags(0x03).Sequence(2).Bytes());
    EXPECT_EQ(0, Entry("peer 1")->syncData.state);
}

}  // namespace
