#pragma once
// Keeps the one computer-driven police car of a chase near the racer it
// hunts: places it on the track 60 m from the racer 3 s after it is
// enabled, takes it out of play when told, brings it back 5 s after its
// wreck has been left more than 300 m behind, and puts it back 60 m behind
// the racer when it falls too far behind (the respawn distance).
//
//   off (0) -> EnableCop -> waiting (4) -> 3 s -> in play (2)
//   in play -> respawn distance behind -> respawning (1) -> in play
//   in play -> health gone -> on wrecked ... OnEndCopCrashCinematic ->
//   wrecked (3) -> over 300 m away -> waiting (4), 5 s -> in play
//   DisableCop from any state -> off
//
// Owned by the chase race mode, which calls UpdateCop every step. Game
// thread only.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"

namespace zarn {
namespace car {

class HealthComponent;
class RaycastDriver;

class CopSpawner {
public:
    enum State {
        StateOff = 0,
        StateRespawning = 1,
        StateInPlay = 2,
        StateWrecked = 3,
        StateWaitingToSpawn = 4,
    };

    static constexpr float kSpawnDistance = 60.0f;          // metres along the main path
    static constexpr float kEnableDelaySeconds = 3.0f;
    static constexpr float kWreckRespawnDelaySeconds = 5.0f;
    // Half a millisecond: below the finest step a timestep carries.
    static constexpr float kTimerToleranceSeconds = 0.0005f;
    // A wreck this far from the racer (straight line, squared) is out of
    // sight and may be towed: 300 m.
    static constexpr float kWreckRemoveDistanceSquared = 90000.0f;

    // Either callback may be empty. The police car's health component is
    // looked up now; a car without one is never wrecked here.
    CopSpawner(const boost::shared_ptr<RaycastDriver>& police, const boost::function<void()>& onWrecked,
               const boost::function<void()>& onSpawned, bool backwards);

    void EnableCop();
    void DisableCop();
    void OnStartCopCrashCinematic() {}
    void OnEndCopCrashCinematic();
    // A null racer is refused with a log line.
    void UpdateCop(const qx::Timestep& step, const boost::shared_ptr<RaycastDriver>& racer);

    // Police main-path distance minus the racer's, on the racer's main
    // path, the shorter way round a looped track; 0 when either is off
    // the track.
    float CalculatedSplineDistanceBetweenCopRacer(const RaycastDriver& racer) const;
    // The spawn point on the racer's current path: ahead of the racer, or
    // behind it while respawning a police car that fell behind.
    float CalculateCopSpawnSplineDistance(const RaycastDriver& racer) const;
    // Places and starts the police car; nothing when the racer is off the
    // track.
    void SpawnCop(const RaycastDriver& racer);

    int GetState() const { return m_State; }
    float GetTimer() const { return m_Timer; }
    bool IsBackwards() const { return m_Backwards; }
    const boost::shared_ptr<RaycastDriver>& GetPoliceDriver() const { return m_Police; }

private:
    void InternalSetSiren(bool on);

    int m_State = StateOff;
    boost::shared_ptr<RaycastDriver> m_Police;
    float m_Timer = 0.0f;
    qx::componentsold::component_ptr<HealthComponent> m_Health;
    boost::function<void()> m_OnWrecked;
    boost::function<void()> m_OnSpawned;
    bool m_Backwards;
};

}  // namespace car
}  // namespace zarn
