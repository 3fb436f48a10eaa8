#pragma once
// The controller of the other player's car in a two-player race. It takes
// that player's car-state records (game packet 1001 inside peer-data events
// 1055) from the session, drops stale and implausible ones, queues those
// from the future until the race clock reaches them, and replays each on
// the remote copy through a RaycastCarSimulator. When the other side's
// records keep arriving far off, it fails the clock synchronisation; when
// they keep arriving ahead, it moves the local race clock on.
//
// Owner and thread: the race controller of the opponent's driver, held by
// shared pointer. It listens to the connection manager while active (and
// never after it goes). Game thread only: records are applied in the event
// dispatch or in the fixed step.
//
// One of the car's controllers, kept with the two-player race above the
// car simulation: it reads the session's packets and the race-sync tuning,
// which the car itself never sees.

#include <cstdint>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/IEventListener.h"
#include "qx/OrvoSTL.h"
#include "zarn/car/control/Controller.h"
#include "zarn/multiplayer/Opponent.h"
#include "zarn/multiplayer/records/RaycastCarUpdate.h"

namespace multiplayer {
class IConnectionManager;
namespace event {
class PeerDataEvent;
}
}  // namespace multiplayer

namespace zarn {
namespace car {

class IMultiplayerHealth;
class IMultiplayerRace;
class RaycastCarComponent;
class RaycastCarSimulator;

class MultiplayerCarController : public Controller, public qx::IEventListener {
public:
    static constexpr const char* kListenerName = "MultiplayerCarController";
    // Records from the future kept at most; a peer that sends more is not
    // given the memory.
    static constexpr size_t kMaxQueuedRecords = 32;

    MultiplayerCarController(const multiplayer::Opponent& opponent,
                             const boost::shared_ptr<::multiplayer::IConnectionManager>& connection);
    ~MultiplayerCarController() override;

    // The race whose clock stamps the records; not kept alive. Without one
    // every record resets the controller.
    void SetRace(const boost::shared_ptr<IMultiplayerRace>& race) { m_Race = race; }
    // The remote car's health, for the record's health; null for none.
    void SetHealth(const boost::shared_ptr<IMultiplayerHealth>& health);

    // Empties the queue and forgets the ages and the desync count.
    void Reset() override;
    bool IsRemoteCarController() const override { return true; }

    // Only while active: peer data (1055) and a failed synchronisation
    // (1062, which resets and is not consumed).
    bool OnEvent(const qx::Event& event) override;
    // True for this opponent's car-state packets (whatever their length).
    bool OnMultiplayerDataReceived(const ::multiplayer::event::PeerDataEvent& event);
    // The remote car's gadgets advance while it is re-simulated.
    void OnPreSimulateStep(int32_t step, int32_t remaining);
    void OnRaycastCarUpdateReceived(const multiplayer::RaycastCarUpdate& record);
    void ApplyRaycastCarUpdate(const multiplayer::RaycastCarUpdate& record, bool simulate);
    // False when the record is to be dropped (off by more than the desync
    // threshold in the in-race state).
    bool UpdateDesynchronised(int64_t age);

    int32_t GetDesynchronisedCount() const { return m_DesynchronisedCount; }
    float GetAverageAge() const { return m_AverageAge; }
    float GetTimeSkipTimer() const { return m_TimeSkipTimer; }
    const orvostl::vector<multiplayer::RaycastCarUpdate>& GetQueue() const { return m_Queue; }
    // Null while inactive.
    const boost::shared_ptr<RaycastCarSimulator>& GetSimulator() const { return m_Simulator; }

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    // The clock's time skip, then the queued records that have come due.
    void OnUpdate(const qx::Timestep& step) override;
    void OnSetVehicle() override;
    void OnSetTrackComponent() override {}

private:
    // The record's age against the race clock, in 64 bits: a forged time
    // stamp cannot wrap it.
    int64_t InternalAge(const multiplayer::RaycastCarUpdate& record) const;
    void InternalSetInputs(const multiplayer::InputState& input);
    void InternalApplyPowerUps(const multiplayer::RaycastCarUpdate& record);
    // The simulator over the car the controller drives now.
    void InternalMakeSimulator();

    boost::shared_ptr<::multiplayer::Peer> m_Peer;
    boost::shared_ptr<::multiplayer::IConnectionManager> m_Connection;
    boost::weak_ptr<IMultiplayerRace> m_Race;
    boost::shared_ptr<IMultiplayerHealth> m_Health;
    qx::componentsold::component_ptr<RaycastCarComponent> m_Car;
    boost::shared_ptr<RaycastCarSimulator> m_Simulator;
    orvostl::vector<multiplayer::RaycastCarUpdate> m_Queue;
    int32_t m_DesynchronisedCount;
    float m_AverageAge;  // ms
    float m_TimeSkipTimer;  // s
    bool m_Listening;
};

}  // namespace car
}  // namespace zarn
