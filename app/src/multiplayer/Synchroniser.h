#pragma once
// Agrees a common clock between the two devices before a race starts and
// when it resumes. The host leads: on fifteen consecutive ticks it sends a
// sample (type 19) telling how long it still has until an agreed moment of
// its own clock. The follower stamps each arrival with its own time,
// corrects it by half of its running round-trip sum to the leader and so
// finds the moment of its own clock that matches the leader's. From then on
// both read the common clock as the target plus the local time elapsed
// since that moment, stamp their unreliable datagrams with it and check the
// stamps they receive.
//
// The round-trip sum approaches three round trips, so the delay estimate
// is about one and a half round trips and the follower's moment lands
// about one round trip before the leader's; the race-sync tuning was made
// on that.
//
// States: 0 idle, 1 ready, 2 sampling, 3 samples complete (leader still
// sending), 4 synchronised, 5 failed. Every failure sends sync failed (22)
// to all peers and reports SyncFailed (1062) to the backend's listener.
//
// One per backend, on the backend's thread (the main thread); no lock.

#include <cstddef>
#include <cstdint>

namespace multiplayer {

class BackendInterface;

namespace data {
class Packet;
}

class Synchroniser {
public:
    // What the backend keeps about one peer for the synchronisation.
    struct PeerSyncData {
        // 0 none, 1 entered, 3 samples complete.
        int32_t state = 0;
        int32_t lastRoundTrip = 0;  // ms, signed: a pong from the future gives a negative one
        int32_t roundTripSum = 0;   // ms, sum / 3 + previous round trip + this one
    };

    enum State {
        kIdle = 0,
        kReady = 1,
        kSampling = 2,
        kSamplesComplete = 3,
        kSynchronised = 4,
        kFailed = 5,
    };

    static constexpr int32_t kMaxSamples = 15;
    // The follower reports samples complete at this count, and calculates
    // with no fewer.
    static constexpr int32_t kSamplesNeeded = 10;
    // Ticks the leader counts before it gives up waiting for the follower.
    static constexpr int32_t kLeaderTickLimit = 20;
    static constexpr size_t kSamplePayloadSize = 16;

    // One stored sample (memory only).
    struct Sample {
        uint64_t receiveTime = 0;
        int32_t lastRoundTrip = 0;
        int32_t roundTripSum = 0;
        uint64_t target = 0;
        int32_t remaining = 0;
        int32_t index = 0;
    };

    explicit Synchroniser(BackendInterface& backend);
    Synchroniser(const Synchroniser&) = delete;
    Synchroniser& operator=(const Synchroniser&) = delete;
    virtual ~Synchroniser();

    // A new attempt: the common clock reads target at the local time clock;
    // not leading until begin.
    void Ready(uint64_t target, uint64_t clock);
    // This device leads (the host, once it and every peer have entered).
    void begin();
    // Sampling becomes failed; any other state idle.
    void Stop();
    // The common clock at now once synchronised and past the moment; else 0.
    uint64_t GetTimestamp(uint64_t now) const;
    // Once per backend tick outside the idle state.
    void Update(uint64_t now);
    // A sample (type 19) from the leader, with the sender's peer data; kept
    // in the order of the samples' indexes, whatever order they arrive in.
    void ReceiveSyncData(const data::Packet& packet, const PeerSyncData& peer, uint64_t now);
    // The leader's completion, once every peer has its samples.
    void Finish();
    // The follower's computation, on sync calculate (21).
    void Calculate();
    // Ends the synchronisation as failed when a received stamp is further
    // than the desync threshold from the local common clock.
    void CheckTimestamp(uint64_t timestamp, uint64_t now);

    int32_t GetState() const { return m_State; }
    bool IsLeader() const { return m_Leader; }
    uint64_t GetTarget() const { return m_Target; }
    uint64_t GetClock() const { return m_Clock; }
    int32_t GetSampleCount() const { return m_SampleCount; }
    const Sample& GetSample(int32_t i) const { return m_Samples[i]; }

private:
    // Sync failed to all peers, SyncFailed with target and clock, state 5.
    void InternalFail(uint64_t target, uint64_t clock);
    // The common clock at now: target plus the low 32 bits of the elapsed
    // time as signed.
    uint64_t InternalCommonTime(uint64_t now) const;

    BackendInterface& m_Backend;
    uint64_t m_Target = 0;
    uint64_t m_Clock = 0;
    int32_t m_State = kIdle;
    bool m_Leader = false;
    int32_t m_SampleCount = 0;
    Sample m_Samples[kMaxSamples];
};

}  // namespace multiplayer
