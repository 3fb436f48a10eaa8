/*
 * Carries race state and results from the hosting side to the joined side. The host calls
 * PrepareUpdate and serialises the record with Write; the client calls StartListening, after which
 * peer data passes through OnEvent and OnDataReceivedEvent to one of two apply methods. Both look
 * the race up through InternalRace at the moment of use, so a race that has ended is never
 * touched. StartListening has no effect on the host or without a connection.
 */
#include "zarn/multiplayer/HostMonitor.h"

#include <algorithm>
#include <limits>

#include <boost/shared_ptr.hpp>

#include "multiplayer/IConnectionManager.h"
#include "multiplayer/event/PeerDataEvent.h"
#include "qx/Timestep.h"
#include "qx/log/Guard.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/MultiplayerLog.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"

namespace zarn {
namespace multiplayer {

namespace {

// Inverse of the clock part of Record::Write. Assembling the word byte by byte works for unaligned
// payloads and on any byte order.
int32_t GetInt32(const uint8_t* at)
{
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(word);
}

}  // namespace

void HostMonitor::Record::Write(uint8_t (&bytes)[kSize]) const
{
    // Unsigned, so that shifting a negative clock is well defined. A clock of 1000 is written as
    // E8 03 00 00.
    const uint32_t clock = static_cast<uint32_t>(m_RaceClock);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(clock >> (8 * i));
    uint8_t state[RaceUpdate::kSize];
    m_RaceState.Write(state);
    std::copy(state, state + RaceUpdate::kSize, bytes + 4);
}

HostMonitor::HostMonitor(const qx::componentsold::component_ptr<event::RaceComponent>& race, bool hosting,
                         const boost::shared_ptr<::multiplayer::IConnectionManager>& connection)
    : m_Hosting(hosting), m_Race(race), m_Listening(false), m_Connection(connection)
{
}

HostMonitor::~HostMonitor()
{
    // The manager was given this raw pointer, so it has to be taken back before the object dies,
    // but only if it was registered.
    if (m_Listening && m_Connection)
        m_Connection->RemoveListener(this);
}

event::RaceComponent* HostMonitor::InternalRace() const
{
    // The session keeps the monitor past the race: a late packet must not
    // reach a race mode whose actor has gone.
    return m_Race && !m_Race.GetActorReference().expired() ? m_Race.get() : nullptr;
}

HostMonitor::Record HostMonitor::PrepareUpdate(int32_t raceClock)
{
    Record record;
    record.m_RaceClock = raceClock;
    // With no live race the record still carries the clock given, next to a default race state.
    if (event::RaceComponent* race = InternalRace())
        race->PrepareMultiplayerUpdate(record.m_RaceState);
    return record;
}

void HostMonitor::StartListening()
{
    // The host sends the race state; it has nothing to hear.
    if (m_Hosting || m_Listening || !m_Connection)
        return;
    m_Connection->AddListener(this, kListenerName);
    m_Listening = true;
}

bool HostMonitor::OnEvent(const qx::Event& event)
{
    if (m_Hosting || event.GetEventId() != ::multiplayer::event::PeerDataEvent::kEventId)
        return false;
    // Selected by id, then the class confirmed.
    const auto* data = dynamic_cast<const ::multiplayer::event::PeerDataEvent*>(&event);
    return data && OnDataReceivedEvent(*data);
}

bool HostMonitor::OnDataReceivedEvent(const ::multiplayer::event::PeerDataEvent& event)
{
    // The sender is checked before the payload is looked at, so data from another peer is dropped
    // whatever its type.
    if (!m_Connection || !event.GetPacket() || !m_Connection->IsJoinedHost(event.GetPeer()))
        return false;
    const ::multiplayer::data::Packet& packet = *event.GetPacket();
    switch (packet.GetType()) {
    case kRaceStatePacketType:
        return InternalApplyRaceState(packet.GetPayload(), packet.GetPayloadLength());
    case kResultPacketType:
        return InternalApplyResult(packet.GetPayload(), packet.GetPayloadLength());
    default:
        return false;
    }
}

int32_t HostMonitor::Age(int32_t localClock, int32_t packetClock)
{
    // A local clock of 5000 and a stamp of 4880 give 120. Clocks of 2000000000 and -2000000000
    // differ by 4000000000, which is held at 2147483647. A stamp ahead of the local clock gives a
    // negative age.
    const int64_t age = static_cast<int64_t>(localClock) - static_cast<int64_t>(packetClock);
    return static_cast<int32_t>(std::max<int64_t>(std::numeric_limits<int32_t>::min(),
                                                  std::min<int64_t>(std::numeric_limits<int32_t>::max(), age)));
}

bool HostMonitor::InternalApplyRaceState(const uint8_t* payload, size_t size)
{
    // This check must come first: the reads of the clock at offset 0 and of the state at offset 4
    // rely on the full 20 bytes.
    QX_FAIL_COND_V(size != Record::kSize, g_RaceSyncWarn, false,
                   "a race state of " << size << " bytes, not " << Record::kSize);
    RaceUpdate state;
    if (!RaceUpdate::Read(payload + 4, RaceUpdate::kSize, state))
        return false;
    event::RaceComponent* race = InternalRace();
    QX_FAIL_COND_V(!race, g_RaceSyncWarn, false, "a race state with no race to apply it to");
    // Without a clock function the packet's own stamp stands in for local time, so the subtraction
    // below gives 0.
    const int32_t local = m_RaceClock ? m_RaceClock() : GetInt32(payload);
    race->ApplyMultiplayerUpdate(state, qx::Timestep(Age(local, GetInt32(payload))));
    return true;
}

bool HostMonitor::InternalApplyResult(const uint8_t* payload, size_t size)
{
    HostResult result;
    // Read does the null and size checks, so the payload is passed on unchecked.
    if (!HostResult::Read(payload, size, result))
        return false;
    event::RaceComponent* race = InternalRace();
    QX_FAIL_COND_V(!race, g_RaceSyncWarn, false, "a host result with no race to apply it to");
    // The race takes the result before the session is looked up. If the session is gone the packet
    // still counts as handled, hence true in the guard below.
    race->ApplyResults(result);
    const boost::shared_ptr<ZARNMultiplayer> flow = m_Flow.lock();
    QX_FAIL_COND_V(!flow, g_RaceSyncWarn, true, "a host result with no session to record it in");
    flow->RecordResults(result);
    return true;
}

}  // namespace multiplayer
}  // namespace zarn
