#include "multiplayer/Synchroniser.h"

#include <cstring>

#include "multiplayer/BackendInterface.h"
#include "multiplayer/event/SyncEvent.h"

namespace multiplayer {

namespace {

// Sample payload offsets (little-endian, the devices' own order).
constexpr size_t kTargetOffset = 0;
constexpr size_t kRemainingOffset = 8;
constexpr size_t kIndexOffset = 12;

int32_t LowSigned(uint64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

Synchroniser::Synchroniser(BackendInterface& backend) : m_Backend(backend) {}

Synchroniser::~Synchroniser() {}

void Synchroniser::Ready(uint64_t target, uint64_t clock)
{
    m_Target = target;
    m_Clock = clock;
    m_State = kReady;
    // Nobody leads a new attempt until it begins: until then a host waits
    // for its peers' entries no longer than the agreed moment, as a
    // follower waits for its first sample.
    m_Leader = false;
    m_SampleCount = 0;
    for (Sample& sample : m_Samples)
        sample = Sample();
}

void Synchroniser::begin()
{
    m_Leader = true;
    m_State = kSampling;
}

void Synchroniser::Stop()
{
    m_State = m_State == kSampling ? kFailed : kIdle;
}

uint64_t Synchroniser::InternalCommonTime(uint64_t now) const
{
    return m_Target + static_cast<uint64_t>(static_cast<int64_t>(LowSigned(now - m_Clock)));
}

uint64_t Synchroniser::GetTimestamp(uint64_t now) const
{
    if (m_State != kSynchronised || now <= m_Clock)
        return 0;
    return InternalCommonTime(now);
}

void Synchroniser::InternalFail(uint64_t target, uint64_t clock)
{
    m_Backend.SendSignal(BackendInterface::kTypeSyncFailed);
    m_Backend.GetListener().OnEvent(event::SyncFailedEvent(target, clock));
    m_State = kFailed;
}

void Synchroniser::Update(uint64_t now)
{
    if (m_Leader) {
        if (m_State != kSampling && m_State != kSamplesComplete)
            return;
        const int32_t count = m_SampleCount;
        if (count < kMaxSamples) {
            uint8_t payload[kSamplePayloadSize];
            const int32_t remaining = LowSigned(m_Clock - now);
            std::memcpy(payload + kTargetOffset, &m_Target, sizeof(m_Target));
            std::memcpy(payload + kRemainingOffset, &remaining, sizeof(remaining));
            std::memcpy(payload + kIndexOffset, &count, sizeof(count));
            data::Packet sample(0x00, BackendInterface::kTypeSyncSample, 0, 0, payload, sizeof(payload));
            m_Backend.SendData(sample);
        } else if (count >= kLeaderTickLimit) {
            InternalFail(m_Target, m_Clock);
        } else if (m_State == kSamplesComplete) {
            Finish();
        }
        m_SampleCount = count + 1;
        return;
    }
    if (m_State == kReady && now > m_Clock)
        InternalFail(m_Target, m_Clock);
}

void Synchroniser::ReceiveSyncData(const data::Packet& packet, const PeerSyncData& peer, uint64_t now)
{
    if (m_Leader)
        return;
    if (m_State != kReady && m_State != kSampling)
        return;
    // A malformed sample (its size, or an index the leader never sends) is
    // dropped before it can start the sampling, so that it cannot lift the
    // follower's own deadline.
    if (packet.GetPayloadLength() != kSamplePayloadSize)
        return;
    Sample sample;
    const uint8_t* payload = packet.GetPayload();
    std::memcpy(&sample.target, payload + kTargetOffset, sizeof(sample.target));
    std::memcpy(&sample.remaining, payload + kRemainingOffset, sizeof(sample.remaining));
    std::memcpy(&sample.index, payload + kIndexOffset, sizeof(sample.index));
    if (sample.index < 0 || sample.index >= kMaxSamples)
        return;
    m_State = kSampling;
    if (m_SampleCount >= kMaxSamples)
        return;
    // A sample is known by its index: one that arrives late (the link
    // reorders) still counts, in its place; a second copy of an index does
    // not.
    int32_t at = m_SampleCount;
    while (at > 0 && m_Samples[at - 1].index >= sample.index) {
        if (m_Samples[at - 1].index == sample.index)
            return;
        --at;
    }
    sample.receiveTime = now;
    sample.lastRoundTrip = peer.lastRoundTrip;
    sample.roundTripSum = peer.roundTripSum;
    for (int32_t i = m_SampleCount; i > at; --i)
        m_Samples[i] = m_Samples[i - 1];
    m_Samples[at] = sample;
    ++m_SampleCount;
    if (m_SampleCount == kSamplesNeeded)
        m_Backend.SendSignal(BackendInterface::kTypeSyncSamplesComplete);
}

void Synchroniser::Finish()
{
    if (!m_Leader)
        return;
    if (m_State == kSampling && m_SampleCount < kMaxSamples) {
        m_State = kSamplesComplete;
        return;
    }
    if (m_State != kSampling && m_State != kSamplesComplete)
        return;
    m_State = kSynchronised;
    m_Backend.SendSignal(BackendInterface::kTypeSyncCalculate);
    m_Backend.GetListener().OnEvent(event::SyncSuccessEvent(m_Target, m_Clock));
}

void Synchroniser::Calculate()
{
    if (m_Leader) {
        m_State = kSynchronised;
        return;
    }
    if (m_SampleCount < kSamplesNeeded) {
        InternalFail(m_Target, m_Clock);
        return;
    }
    const Sample& base = m_Samples[0];
    m_Target = base.target;
    // 32-bit signed arithmetic as the terms are; summed unsigned so that
    // wrapping is defined.
    uint32_t sum = 0;
    for (int32_t i = 0; i < m_SampleCount; ++i) {
        const Sample& sample = m_Samples[i];
        const int32_t halfSum = sample.roundTripSum / 2;
        const uint32_t term = static_cast<uint32_t>(sample.remaining) - static_cast<uint32_t>(halfSum) +
                              static_cast<uint32_t>(sample.receiveTime - base.receiveTime);
        sum += term;
    }
    const int32_t offset = static_cast<int32_t>(sum) / m_SampleCount;
    m_Clock = base.receiveTime + static_cast<uint64_t>(static_cast<int64_t>(offset));
    m_Backend.GetListener().OnEvent(event::SyncSuccessEvent(m_Target, m_Clock));
    m_State = kSynchronised;
}

void Synchroniser::CheckTimestamp(uint64_t timestamp, uint64_t now)
{
    if (m_State != kSynchronised || now <= m_Clock)
        return;
    const uint64_t local = InternalCommonTime(now);
    if (timestamp == 0 || local == 0)
        return;
    const int32_t difference = LowSigned(timestamp - local);
    // The magnitude widened first: the lowest 32-bit value has none of its own.
    const int64_t magnitude = difference < 0 ? -static_cast<int64_t>(difference) : difference;
    if (magnitude > m_Backend.GetSettings().GetDesyncThreshold())
        InternalFail(0, 0);
}

}  // namespace multiplayer
