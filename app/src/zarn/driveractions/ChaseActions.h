#pragma once
// The two chase feats: a racer staying far from the cops chasing it
// (evade), and a cop staying close to the racers it chases (pursuit). Each
// pays its points for every stretch of the activation time held; the hold
// timer is shared by all targets.
//
// The targets survive a race restarted in place: the modes add them once,
// at initialisation, and would otherwise get no chase payments for the rest
// of that race.
//
// Game thread only.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "zarn/driveractions/DriverAction.h"
#include "zarn/driveractions/PlayerListening.h"
#include "zarn/driveractions/PlayerProbe.h"

namespace zarn {
namespace car {
class RaycastDriver;
}

namespace driveractions {

// What evade and pursuit share: their targets and the hold timer.
class ChaseAction : public DriverAction {
public:
    typedef orvostl::vector<boost::shared_ptr<car::RaycastDriver>> TargetList;

    void OnReset() override;
    bool OnEvent(const qx::Event&) override { return false; }

    void SetPlayerProbe(const IPlayerProbe* probe) { m_Probe.Set(probe); }
    const TargetList& GetTargets() const { return m_Targets; }
    float GetHoldTimer() const { return m_HoldTimer; }

protected:
    ChaseAction(const boost::shared_ptr<track::IRaceScene>& scene,
                const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                const qx::String& messageTextId, DriverActionType type);

    // Each driver once (pointer identity); a null driver or one without a
    // car is refused with a log line.
    void InternalAddTarget(const boost::shared_ptr<car::RaycastDriver>& target);
    // The squared distance to the target's car; false when it cannot be
    // measured (no car, no query), and the target is skipped.
    bool InternalSquaredDistance(const car::RaycastDriver& target, float& squaredDistance) const;

    TargetList m_Targets;
    float m_HoldTimer = 0.0f;
    PlayerProbeSlot m_Probe;
    PlayerActorListening m_Listening;
};

class EvadeAction : public ChaseAction {
public:
    EvadeAction(const boost::shared_ptr<track::IRaceScene>& scene,
                const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                DriverActionType type);

    void AddTargetToEvade(const boost::shared_ptr<car::RaycastDriver>& target) { InternalAddTarget(target); }
    int GetPointsToAward() override;
    bool IsDisabledInTutorial() const override { return true; }
    void OnUpdate(const qx::Timestep& step) override;
};

class PursuitAction : public ChaseAction {
public:
    // Seconds between two of the chase's voice lines.
    static constexpr float kVoiceCooldown = 30.0f;

    PursuitAction(const boost::shared_ptr<track::IRaceScene>& scene,
                  const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                  DriverActionType type);

    void AddTargetToPursuit(const boost::shared_ptr<car::RaycastDriver>& target) { InternalAddTarget(target); }
    void OnReset() override;
    int GetPointsToAward() override;
    void OnUpdate(const qx::Timestep& step) override;

    float GetVoiceCooldown() const { return m_VoiceCooldown; }

private:
    float m_VoiceCooldown = kVoiceCooldown;
    // No present target was outside the inner radius last frame.
    bool m_AllInside = true;
};

}  // namespace driveractions
}  // namespace zarn
