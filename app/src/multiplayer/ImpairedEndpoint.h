#pragma once
// A carrier made worse on purpose: wraps any DatagramEndpoint and, per
// direction, loses datagrams in bursts (a two-state Gilbert-Elliott
// channel), delays them by a latency plus a jitter (which reorders them),
// duplicates, truncates and bit-flips them, blacks the link out for set
// periods, and can limit all of it to datagrams of some types or flags.
// Off unless a test or a run option turns it on ("loss:20,latency:100,
// jitter:80,dup:5,seed:7", ImpairmentSettings::Parse).
//
// Repeatable: our own seeded generator (xoshiro256**), one stream per
// direction, and a fixed number of draws for every datagram whatever
// happens to it, so that one setting changed leaves the others' choices
// where they were. Every send, drop, duplicate and delivery joins a
// hashed trace; two runs with the same seed and the same traffic give the
// same hash.
//
// Delayed datagrams are held here and released by Pump (the backend's
// tick calls it): a datagram is never late by less than its delay, and
// never earlier. Without a delay a datagram passes at once.
//
// Main thread, as the carrier it wraps; the wrapped endpoint must outlive
// this one.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>

#include "multiplayer/DatagramEndpoint.h"

namespace multiplayer {

// What one direction suffers. Rates are parts per million.
struct ImpairmentSettings {
    static constexpr uint32_t kMillion = 1000000;
    // The largest delay, blackout start or length a text may give, in ms.
    static constexpr uint32_t kMaxMilliseconds = 24u * 3600u * 1000u;

    struct Blackout {
        uint32_t startMs = 0;   // after the endpoint was made
        uint32_t lengthMs = 0;  // everything is dropped for this long
    };

    // Loss in the channel's good state ("loss", percent).
    uint32_t lossPpm = 0;
    // Chance per datagram to enter the bad state ("burst", percent) and to
    // leave it ("burstexit", percent; 100 by default: one-datagram bursts),
    // and the loss while in it ("burstloss", percent; 100 by default).
    uint32_t burstEnterPpm = 0;
    uint32_t burstExitPpm = kMillion;
    uint32_t burstLossPpm = kMillion;
    // Every datagram waits latency plus 0 to jitter ms ("latency", "jitter").
    uint32_t latencyMs = 0;
    uint32_t jitterMs = 0;
    // A second copy, with a jitter of its own ("dup", percent).
    uint32_t duplicatePpm = 0;
    // Cut to a random shorter length ("trunc", percent).
    uint32_t truncatePpm = 0;
    // One random bit turned over ("flip", percent).
    uint32_t flipPpm = 0;
    // "blackout:START+LENGTH", ms; may be given more than once.
    std::vector<Blackout> blackouts;
    // Only datagrams of these types ("type:1004", more than once for more)
    // and only those with one of these flags ("flags:0x02") are impaired;
    // the others pass clean. Empty and 0: all.
    std::vector<int32_t> types;
    uint8_t flagsMask = 0;
    // The generator's seed ("seed").
    uint64_t seed = 0;

    // Whether anything at all is impaired.
    bool IsActive() const;

    // "key:value" pairs separated by commas, spaces allowed around them;
    // the empty text impairs nothing. False, with a log line naming the
    // pair, for an unknown key, a value that is no number, a percentage
    // above 100 or a time over kMaxMilliseconds; `out` is then unchanged.
    static bool Parse(const std::string& text, ImpairmentSettings& out);
};

// xoshiro256**, seeded through splitmix64.
class ImpairmentRandom {
public:
    explicit ImpairmentRandom(uint64_t seed = 0);
    uint64_t Next();
    // Whether a draw falls under a rate in parts per million.
    static bool Below(uint64_t draw, uint32_t ppm);

private:
    uint64_t m_State[4];
};

class ImpairedEndpoint : public DatagramEndpoint {
public:
    typedef boost::function<uint64_t()> Clock;

    enum Direction {
        kOutgoing = 0,
        kIncoming = 1,
    };

    // Random numbers drawn for every datagram, whatever befalls it.
    static constexpr int kDrawsPerDatagram = 9;

    struct Counts {
        uint64_t entered = 0;
        uint64_t dropped = 0;
        uint64_t duplicated = 0;
        uint64_t delivered = 0;
    };

    // The clock times sends, receipts and blackouts; an empty one is the
    // platform's (qx::Platform::GetTime).
    ImpairedEndpoint(DatagramEndpoint& inner, const ImpairmentSettings& outgoing,
                     const ImpairmentSettings& incoming = ImpairmentSettings(), const Clock& clock = Clock());
    ImpairedEndpoint(const ImpairedEndpoint&) = delete;
    ImpairedEndpoint& operator=(const ImpairedEndpoint&) = delete;
    // Held datagrams are dropped.
    ~ImpairedEndpoint() override;

    // 0 for a datagram dropped or held (as a network loses it, silently);
    // otherwise what the wrapped carrier says.
    int SendDatagram(const uint8_t* data, size_t size, const std::string& to) override;
    void SetReceiveHandler(ReceiveHandler handler) override;

    // Releases, in order of due time and then of arrival, every held
    // datagram due at now or before.
    void Pump(uint64_t nowMs);

    uint64_t GetTraceHash() const { return m_TraceHash; }
    const Counts& GetCounts(Direction direction) const { return m_Directions[direction].counts; }
    size_t GetHeldCount() const { return m_Held.size(); }

private:
    struct Held {
        Direction direction;
        std::vector<uint8_t> bytes;
        std::string peer;
    };
    struct DirectionState {
        ImpairmentSettings settings;
        ImpairmentRandom random;
        bool bad = false;
        Counts counts;
    };

    int InternalImpair(Direction direction, const uint8_t* data, size_t size, const std::string& peer);
    int InternalDeliver(Direction direction, const uint8_t* data, size_t size, const std::string& peer);
    void InternalTrace(uint8_t kind, Direction direction, const uint8_t* data, size_t size,
                       const std::string& peer);
    bool InternalMatches(const ImpairmentSettings& settings, const uint8_t* data, size_t size) const;
    uint64_t InternalNow() const;

    DatagramEndpoint& m_Inner;
    Clock m_Clock;
    uint64_t m_Start;
    DirectionState m_Directions[2];
    ReceiveHandler m_Handler;
    // Keyed by (due time, arrival number): released in that order.
    std::map<std::pair<uint64_t, uint64_t>, Held> m_Held;
    uint64_t m_Arrivals = 0;
    uint64_t m_TraceHash;
};

}  // namespace multiplayer
