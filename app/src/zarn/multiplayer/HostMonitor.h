#pragma once
// The host's race-state channel of a two-player race. On the host it
// samples the race mode's state for the race-state packet (1002); on the
// client it listens to the connection manager and applies the host's race
// state (1002, with the packet's age) and the host's result (1003) to the
// race mode, recording the result in the flow's session data. Packets from
// any peer but the joined host, and packets of the wrong size, are dropped.
//
// Owner: the session data's host-monitor slot (the event loader makes it,
// the flow keeps it until it returns to the lobby). The race mode is named,
// not owned: once its actor has gone the monitor samples zeros and drops
// what arrives. Game thread only: the connection manager replays its events
// there.

#include <cstddef>
#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/IEventListener.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/multiplayer/RaceUpdate.h"

namespace multiplayer {
class IConnectionManager;
namespace event {
class PeerDataEvent;
}  // namespace event
}  // namespace multiplayer

namespace zarn {
namespace event {
class RaceComponent;
}  // namespace event
namespace multiplayer {

class ZARNMultiplayer;

class HostMonitor : public qx::IEventListener {
public:
    static constexpr const char* kListenerName = "HostMonitor";
    // The host's race state: its race clock, then the race mode's record.
    static constexpr int32_t kRaceStatePacketType = 1002;
    static constexpr int32_t kResultPacketType = 1003;

    // Payload of the race-state packet. Little-endian: 0 the host's race
    // clock in milliseconds (signed), 4 the RaceUpdate's 16 bytes.
    struct Record {
        static constexpr size_t kSize = 4 + RaceUpdate::kSize;

        int32_t m_RaceClock = 0;
        RaceUpdate m_RaceState;

        void Write(uint8_t (&bytes)[kSize]) const;
    };

    // The local race clock, milliseconds.
    typedef boost::function<int32_t()> RaceClock;

    // Without a connection manager the monitor never listens (the race runs
    // without a session).
    HostMonitor(const qx::componentsold::component_ptr<event::RaceComponent>& race, bool hosting,
                const boost::shared_ptr<::multiplayer::IConnectionManager>& connection =
                    boost::shared_ptr<::multiplayer::IConnectionManager>());
    ~HostMonitor() override;

    HostMonitor(const HostMonitor&) = delete;
    HostMonitor& operator=(const HostMonitor&) = delete;

    // The clock the packets' ages are measured against; without one a
    // race state is applied as if it were fresh (age 0).
    void SetRaceClock(const RaceClock& clock) { m_RaceClock = clock; }
    // The flow whose session records the host's result; not kept alive.
    void SetFlow(const boost::weak_ptr<ZARNMultiplayer>& flow) { m_Flow = flow; }

    // The record the host sends: the race clock given, then the race mode's
    // state (zero without a race mode on its actor).
    Record PrepareUpdate(int32_t raceClock);
    // On the client, once: registers with the connection manager.
    void StartListening();
    bool IsListening() const { return m_Listening; }
    bool IsHosting() const { return m_Hosting; }

    // Peer data (1055) on the client only.
    bool OnEvent(const qx::Event& event) override;
    // True for a race state or result from the joined host of exactly its
    // size; false, changing nothing, for anything else.
    bool OnDataReceivedEvent(const ::multiplayer::event::PeerDataEvent& event);

    // The age of a packet stamped at the given race clock, by the local
    // clock: worked in 64 bits and saturated to the step's range, so a
    // forged stamp far ahead or behind cannot wrap it.
    static int32_t Age(int32_t localClock, int32_t packetClock);

private:
    // Null once the race mode's actor is gone.
    event::RaceComponent* InternalRace() const;
    bool InternalApplyRaceState(const uint8_t* payload, size_t size);
    bool InternalApplyResult(const uint8_t* payload, size_t size);

    bool m_Hosting;
    qx::componentsold::component_ptr<event::RaceComponent> m_Race;
    bool m_Listening;
    boost::shared_ptr<::multiplayer::IConnectionManager> m_Connection;
    RaceClock m_RaceClock;
    boost::weak_ptr<ZARNMultiplayer> m_Flow;
};

}  // namespace multiplayer
}  // namespace zarn
