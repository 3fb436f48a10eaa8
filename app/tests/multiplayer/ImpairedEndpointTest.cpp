// The impairment shim over a recording carrier, on the test's own clock:
// what it passes, holds, drops, copies and spoils, and that a seed repeats.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "multiplayer/ImpairedEndpoint.h"
#include "support/multiplayer/RecordingEndpoint.h"

namespace {

using multiplayer::ImpairedEndpoint;
using multiplayer::ImpairmentSettings;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. On bad text the test
// is marked failed but goes on with whatever the settings hold.
ImpairmentSettings Parsed(const std::string& text)
{
    ImpairmentSettings settings;
    EXPECT_TRUE(ImpairmentSettings::Parse(text, settings)) << text;
    return settings;
}

// A 24-byte header of the type and flags, then four bytes numbering it.
std::vector<uint8_t> Datagram(uint32_t number, int32_t type = 1001, uint8_t flags = 0)
{
    // Flags sit in byte 0, the type in bytes 4 to 7 and the number in bytes 24 to 27, low byte
    // first; the rest stay zero. Type 1001 (0x3E9) becomes E9 03 00 00. Callers pass the length 28
    // as a literal, so it must change together with this size.
    std::vector<uint8_t> bytes(28, 0);
    bytes[0] = flags;
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(type) >> (8 * i));
        bytes[24 + i] = static_cast<uint8_t>(number >> (8 * i));
    }
    return bytes;
}

// Stops at the end of a shortened datagram and takes the missing bytes as zero: number 300 (0x12C)
// cut to 25 bytes reads as 0x2C, which is 44.
uint32_t NumberOf(const std::vector<uint8_t>& bytes)
{
    uint32_t n = 0;
    for (int i = 0; i < 4 && 24 + i < static_cast<int>(bytes.size()); ++i)
        n |= static_cast<uint32_t>(bytes[24 + i]) << (8 * i);
    return n;
}

// Holds the clock and the carrier. Endpoints from Make refer to both instead of owning them, so
// they must not outlive the fixture. Time moves only when a test changes now.
class ImpairedEndpointTest : public ::testing::Test {
protected:
    std::unique_ptr<ImpairedEndpoint> Make(const std::string& outgoing, const std::string& incoming = "")
    {
        return std::make_unique<ImpairedEndpoint>(inner, Parsed(outgoing), Parsed(incoming), [this] { return now; });
    }
    // Sends count datagrams, one every step ms, pumping as it goes, then
    // lets every held one out.
    void Run(ImpairedEndpoint& endpoint, uint32_t count, uint64_t step = 10)
    {
        for (uint32_t i = 0; i < count; ++i) {
            // The vector is a temporary that dies at the end of this statement, so the endpoint
            // has to copy the bytes of whatever it holds back.
            endpoint.SendDatagram(Datagram(i).data(), 28, "peer");
            now += step;
            endpoint.Pump(now);
        }
        now += 100000;
        endpoint.Pump(now);
    }

    uint64_t now = 1000;
    mptest::RecordingEndpoint inner;
};

TEST(ImpairmentSettingsTest, ParsesTheRunOptionText)
{
    const ImpairmentSettings s = Parsed("loss:20,latency:100,jitter:80,dup:5,seed:7");
    // Percentages are stored in parts per million, 10000 to the percent: 20 becomes 200000 and 5
    // becomes 50000.
    EXPECT_EQ(200000u, s.lossPpm);
    EXPECT_EQ(100u, s.latencyMs);
    EXPECT_EQ(80u, s.jitterMs);
    EXPECT_EQ(50000u, s.duplicatePpm);
    EXPECT_EQ(7u, s.seed);
    EXPECT_TRUE(s.IsActive());

    const ImpairmentSettings t =
        Parsed(" loss : 2.5 , burst:1,burstexit:25,burstloss:90, trunc:0.0001,flip:100,"
               "blackout:3000+2500,blackout:9000+1,type:1004,type:-3,flags:0x12");
    EXPECT_EQ(25000u, t.lossPpm);
    EXPECT_EQ(10000u, t.burstEnterPpm);
    EXPECT_EQ(250000u, t.burstExitPpm);
    EXPECT_EQ(900000u, t.burstLossPpm);
    // 0.0001 percent is exactly one part per million, the finest step the unit can hold; a fifth
    // decimal, as in loss:1.23456, is refused in the next test.
    EXPECT_EQ(1u, t.truncatePpm);
    EXPECT_EQ(1000000u, t.flipPpm);
    // Blackouts and types may be given repeatedly and add up in the order written. Spaces around
    // names and values are ignored.
    ASSERT_EQ(2u, t.blackouts.size());
    EXPECT_EQ(3000u, t.blackouts[0].startMs);
    EXPECT_EQ(2500u, t.blackouts[0].lengthMs);
    EXPECT_EQ((std::vector<int32_t>{1004, -3}), t.types);
    EXPECT_EQ(0x12, t.flagsMask);

    EXPECT_FALSE(Parsed("").IsActive());
    // A seed by itself impairs nothing, so the settings stay inactive.
    EXPECT_FALSE(Parsed("seed:99").IsActive());
}

TEST(ImpairmentSettingsTest, RefusesBadText)
{
    // Covers values out of range, missing values, stray commas and a wrong separator. Several are
    // one step too far: 256 does not fit a byte, 2147483648 does not fit a signed 32-bit type, and
    // 18446744073709551616 does not fit a 64-bit seed.
    const char* bad[] = {
        "loss:101",       "loss:-1",         "loss:abc",         "loss:",      "loss",
        "lossy:5",        "loss:5,",         ",loss:5",          "loss:1.23456", "loss:1.",
        "latency:1e3",    "latency:86400001", "jitter:99999999999999999999999", "blackout:100",
        "blackout:1+",    "flags:0x",        "flags:0",          "flags:256",  "flags:0x1FF",
        "type:2147483648", "seed:18446744073709551616", "dup:5;loss:3",
    };
    for (const char* text : bad) {
        ImpairmentSettings s;
        // A marker to show that a failed parse writes nothing. With "loss:5," the first item is
        // good, yet its 50000 must not reach the settings.
        s.lossPpm = 123;
        EXPECT_FALSE(ImpairmentSettings::Parse(text, s)) << text;
        EXPECT_EQ(123u, s.lossPpm) << "left as it was: " << text;
    }
}

TEST_F(ImpairedEndpointTest, OffPassesEverythingAtOnce)
{
    auto endpoint = Make("");
    // A nonzero result, so that passing on the carrier's answer can be told from a plain success.
    inner.SetResult(EHOSTDOWN);
    EXPECT_EQ(EHOSTDOWN, endpoint->SendDatagram(Datagram(1).data(), 28, "peer")) << "the carrier's answer";
    ASSERT_EQ(1u, inner.Sent().size());
    EXPECT_EQ("peer", inner.Sent()[0].to);

    std::vector<std::string> received;
    endpoint->SetReceiveHandler([&](const uint8_t* d, size_t n, const std::string& from) {
        received.push_back(from + ":" + std::to_string(NumberOf(std::vector<uint8_t>(d, d + n))));
    });
    inner.Deliver(Datagram(9), "them");
    EXPECT_EQ(std::vector<std::string>{"them:9"}, received);
}

TEST_F(ImpairedEndpointTest, LossIsNearItsRateAndComesInBursts)
{
    struct Row {
        const char* text;
        double lowRate, highRate;
        double lowRun, highRun;  // mean length of a run of losses
    };
    // Independent losses at 30% give runs of 1 / (1 - 0.3), about 1.43 on average. For the second
    // row the channel is bad for 2 / (2 + 20), about 9% of the time. Both figures lie inside their
    // bounds.
    const Row rows[] = {
        {"loss:30,seed:1", 0.27, 0.33, 1.2, 1.7},
        // Bursts: in 2% of datagrams the channel turns bad and stays so for
        // five on average, losing all.
        {"burst:2,burstexit:20,seed:1", 0.06, 0.12, 3.5, 7.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        inner.Sent().clear();
        auto endpoint = Make(row.text);
        // With a step of 0 the clock stands still while sending; loss goes by datagram, not by
        // time.
        Run(*endpoint, 20000, 0);
        std::vector<bool> arrived(20000, false);
        for (const auto& d : inner.Sent())
            arrived[NumberOf(d.bytes)] = true;
        int lost = 0;
        int runs = 0;
        for (size_t i = 0; i < arrived.size(); ++i) {
            lost += arrived[i] ? 0 : 1;
            // A run is counted at its first loss, where the datagram before arrived or there is
            // none. Arrivals 1 0 0 1 0 give three lost in two runs, a mean of 1.5.
            runs += !arrived[i] && (i == 0 || arrived[i - 1]) ? 1 : 0;
        }
        const double rate = lost / 20000.0;
        EXPECT_GT(rate, row.lowRate);
        EXPECT_LT(rate, row.highRate);
        // Stops the test before the divisions by runs below.
        ASSERT_GT(runs, 0);
        EXPECT_GT(static_cast<double>(lost) / runs, row.lowRun);
        EXPECT_LT(static_cast<double>(lost) / runs, row.highRun);
        EXPECT_EQ(static_cast<uint64_t>(lost), endpoint->GetCounts(ImpairedEndpoint::kOutgoing).dropped);
    }
}

TEST_F(ImpairedEndpointTest, DelaysWithinLatencyAndJitterAndReorders)
{
    auto endpoint = Make("latency:50,jitter:80,seed:3");
    std::vector<uint64_t> sentAt;
    size_t reordered = 0;
    uint32_t newest = 0;
    for (uint32_t i = 0; i < 500; ++i) {
        sentAt.push_back(now);
        endpoint->SendDatagram(Datagram(i).data(), 28, "peer");
        // Pumping every millisecond lets each datagram out in the very millisecond it falls due,
        // so the measured delay is exact. The bounds are the latency alone, 50, and latency plus
        // full jitter, 50 + 80 = 130.
        for (int ms = 0; ms < 10; ++ms) {
            ++now;
            const size_t before = inner.Sent().size();
            endpoint->Pump(now);
            for (size_t k = before; k < inner.Sent().size(); ++k) {
                const uint32_t n = NumberOf(inner.Sent()[k].bytes);
                const uint64_t delay = now - sentAt[n];
                EXPECT_GE(delay, 50u);
                EXPECT_LE(delay, 130u);
                // A datagram is out of order when a higher number has already left: in 5, 7, 6
                // only the 6 counts.
                reordered += n < newest ? 1 : 0;
                newest = std::max(newest, n);
            }
        }
    }
    EXPECT_GT(reordered, 50u) << "a jitter of 80 ms over 10 ms gaps reorders";

    // Latency alone keeps the order and holds nothing past it.
    inner.Sent().clear();
    // The first endpoint may still hold its last datagrams, but it is not pumped again, so they do
    // not mix with these in the shared carrier.
    auto steady = Make("latency:30");
    for (uint32_t i = 0; i < 5; ++i)
        steady->SendDatagram(Datagram(i).data(), 28, "peer");
    steady->Pump(now + 29);
    EXPECT_TRUE(inner.Sent().empty());
    EXPECT_EQ(5u, steady->GetHeldCount());
    // Exactly 30 ms is already due, while 29 was not. All five fall due at the same moment, so
    // their order rests on the order of sending.
    steady->Pump(now + 30);
    ASSERT_EQ(5u, inner.Sent().size());
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(i, NumberOf(inner.Sent()[i].bytes));
}

TEST_F(ImpairedEndpointTest, DuplicatesTruncationsAndFlips)
{
    struct Row {
        const char* text;
        double low, high;  // share of datagrams changed so
    };
    const Row rows[] = {{"dup:5,seed:2", 0.04, 0.06}, {"trunc:10,seed:2", 0.08, 0.12}, {"flip:10,seed:2", 0.08, 0.12}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        inner.Sent().clear();
        auto endpoint = Make(row.text);
        Run(*endpoint, 10000, 0);
        size_t changed = 0;
        // rfind with position 0 tests for a prefix. Nothing is lost in this row, so whatever
        // exceeds the 10000 sent is a copy.
        if (std::string(row.text).rfind("dup", 0) == 0) {
            changed = inner.Sent().size() - 10000;
            EXPECT_EQ(changed, endpoint->GetCounts(ImpairedEndpoint::kOutgoing).duplicated);
        } else {
            ASSERT_EQ(10000u, inner.Sent().size());
            for (size_t i = 0; i < inner.Sent().size(); ++i) {
                const auto& bytes = inner.Sent()[i].bytes;
                // Rebuilt from the position, not from NumberOf, because a cut or a flipped bit may
                // have hit the number itself. That works since one datagram leaves for each sent,
                // in order.
                const auto clean = Datagram(static_cast<uint32_t>(i));
                if (bytes == clean)
                    continue;
                ++changed;
                if (std::string(row.text).rfind("trunc", 0) == 0) {
                    EXPECT_LT(bytes.size(), clean.size());
                    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), clean.begin())) << "cut, not changed";
                } else {
                    ASSERT_EQ(clean.size(), bytes.size());
                    int bits = 0;
                    for (size_t k = 0; k < bytes.size(); ++k)
                        bits += __builtin_popcount(bytes[k] ^ clean[k]);
                    // XOR leaves a 1 for each bit that differs, so the sum over all bytes says
                    // that a spoiled datagram has exactly one bit flipped.
                    EXPECT_EQ(1, bits);
                }
            }
        }
        // For dup:5 about 500 of 10000 are expected, and 400 to 600 allowed; for the 10% rows
        // about 1000, and 800 to 1200 allowed.
        EXPECT_GT(changed, row.low * 10000);
        EXPECT_LT(changed, row.high * 10000);
    }
}

TEST_F(ImpairedEndpointTest, BlackoutsAndFilters)
{
    // Everything from 3000 to 5500 ms after the endpoint was made.
    auto endpoint = Make("blackout:3000+2500");
    // Times on both sides of each edge. The start belongs to the blackout and the end does not:
    // 3000 is dropped, while 5500, which is 3000 + 2500, passes.
    for (uint64_t at : {2999, 3000, 4000, 5499, 5500, 9000}) {
        now = 1000 + at;
        endpoint->SendDatagram(Datagram(static_cast<uint32_t>(at)).data(), 28, "peer");
    }
    std::vector<uint32_t> passed;
    for (const auto& d : inner.Sent())
        passed.push_back(NumberOf(d.bytes));
    EXPECT_EQ((std::vector<uint32_t>{2999, 5500, 9000}), passed);

    struct Row {
        const char* text;
        int32_t type;
        uint8_t flags;
        bool dropped;
    };
    // With loss at 100 a datagram is dropped exactly when the filter picks it. Any listed type
    // will do, but type and flags must both match: type 10 with flags 0x03 contains 0x02 and is
    // dropped, the same type with 0x00 passes.
    const Row rows[] = {
        {"loss:100,type:1004", 1004, 0x00, true},  {"loss:100,type:1004", 1001, 0x00, false},
        {"loss:100,flags:0x02", 1001, 0x02, true}, {"loss:100,flags:0x02", 1001, 0x10, false},
        {"loss:100,type:9,type:10,flags:0x02", 10, 0x03, true},
        {"loss:100,type:9,type:10,flags:0x02", 10, 0x00, false},
    };
    for (const Row& row : rows) {
        inner.Sent().clear();
        auto filtered = Make(row.text);
        filtered->SendDatagram(Datagram(1, row.type, row.flags).data(), 28, "peer");
        EXPECT_EQ(row.dropped ? 0u : 1u, inner.Sent().size()) << row.text << " type " << row.type;
    }
}

TEST_F(ImpairedEndpointTest, IncomingIsImpairedAndReleasedByPump)
{
    auto endpoint = Make("", "latency:20,jitter:20,seed:5");
    std::vector<std::pair<uint32_t, uint64_t>> received;
    endpoint->SetReceiveHandler([&](const uint8_t* d, size_t n, const std::string&) {
        received.emplace_back(NumberOf(std::vector<uint8_t>(d, d + n)), now);
    });
    for (uint32_t i = 0; i < 20; ++i)
        inner.Deliver(Datagram(i), "them");
    // Held datagrams reach the handler from Pump, not from the carrier's delivery.
    EXPECT_TRUE(received.empty());
    // Pumps at 1000 up to and including 1040. The last one is needed, since a datagram with the
    // full jitter falls due at 1000 + 20 + 20.
    for (int ms = 0; ms <= 40; ++ms) {
        endpoint->Pump(now);
        ++now;
    }
    ASSERT_EQ(20u, received.size());
    for (const auto& r : received) {
        EXPECT_GE(r.second, 1020u);
        EXPECT_LE(r.second, 1040u);
    }
    EXPECT_EQ(20u, endpoint->GetCounts(ImpairedEndpoint::kIncoming).delivered);
    // Each direction keeps its own counts, so incoming traffic leaves the outgoing ones at zero.
    EXPECT_EQ(0u, endpoint->GetCounts(ImpairedEndpoint::kOutgoing).entered);
}

TEST_F(ImpairedEndpointTest, ASeedRepeatsItsTrace)
{
    // Each run gets its own carrier, clock and endpoint, so that only the text with its seed can
    // make two runs alike.
    auto trace = [](const std::string& text) {
        mptest::RecordingEndpoint carrier;
        uint64_t clock = 1000;
        ImpairedEndpoint endpoint(carrier, Parsed(text), Parsed(text), [&clock] { return clock; });
        for (uint32_t i = 0; i < 2000; ++i) {
            endpoint.SendDatagram(Datagram(i).data(), 28, "peer");
            carrier.Deliver(Datagram(i + 5000), "peer");
            clock += 7;
            endpoint.Pump(clock);
        }
        // Keeps the order of leaving as well as the numbers, so a change in jitter alone would
        // show. Cut or flipped numbers do no harm here, as they must repeat too.
        std::vector<uint32_t> order;
        for (const auto& d : carrier.Sent())
            order.push_back(NumberOf(d.bytes));
        return std::make_pair(endpoint.GetTraceHash(), order);
    };
    const std::string text = "loss:30,burst:1,jitter:80,dup:5,trunc:1,flip:1,seed:12345";
    const auto first = trace(text);
    const auto second = trace(text);
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
    // A seed only one higher must give another trace; without this, an endpoint that ignored its
    // seed would pass the checks above.
    const auto other = trace("loss:30,burst:1,jitter:80,dup:5,trunc:1,flip:1,seed:12346");
    EXPECT_NE(first.first, other.first);
    EXPECT_NE(first.second, other.second);
}

TEST_F(ImpairedEndpointTest, DrawsStayPutWhenAnotherSettingChanges)
{
    // The same seed with and without duplicates loses the same datagrams.
    auto lostWith = [this](const std::string& text) {
        inner.Sent().clear();
        auto endpoint = Make(text);
        Run(*endpoint, 3000, 0);
        std::vector<bool> arrived(3000, false);
        // A second copy sets the same flag again, so duplicates do not alter the pattern compared.
        for (const auto& d : inner.Sent())
            arrived[NumberOf(d.bytes)] = true;
        return arrived;
    };
    // If duplication used up random draws that loss also depends on, turning it on would shift the
    // later losses and the two patterns would differ.
    EXPECT_EQ(lostWith("loss:30,seed:9"), lostWith("loss:30,dup:50,seed:9"));
}

}  // namespace
