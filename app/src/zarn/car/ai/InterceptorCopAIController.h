#pragma once
// A computer-driven police car chasing a racer: it runs the cop manoeuvres
// (pursue, bash, spike strip, roadblock, EMP, block), holds the position
// the running one asks for relative to the chased car with the police
// rubber banding, passes the chased car on its side and burns nitro while
// the chased car is ahead.
//
// The race mode makes it, gives it its opponent description and its target
// (the chased racer). Owner and thread: as every AI controller.

#include <boost/shared_ptr.hpp>

#include "zarn/car/ai/AICarController.h"
#include "zarn/car/ai/CopAIActionManager.h"
#include "zarn/car/ai/ICopAIActionHost.h"
#include "zarn/car/ai/RubberBanding.h"

namespace zarn {
namespace car {

class RaycastDriver;

class InterceptorCopAIController : public AICarController, public ICopAIActionHost {
public:
    // Closer than this to where it wants to be, a police car facing away
    // from the chased car still bands its speed; farther, it stops (m).
    static constexpr float kTurnBandingDistance = 10.0f;
    // The chased car moving slower than this (m/s) leaves the police car
    // free of stuck recovery.
    static constexpr float kStuckTargetSpeed = 1.0f;

    InterceptorCopAIController(const boost::shared_ptr<traffic::TrafficManager>& trafficManager,
                               TrackDirection direction);
    InterceptorCopAIController(const boost::shared_ptr<traffic::TrafficManager>& trafficManager,
                               TrackDirection direction, const Services& services);

    void SetTarget(const boost::shared_ptr<RaycastDriver>& target) override { m_Target = target; }
    const boost::shared_ptr<RaycastDriver>& GetTarget() const { return m_Target; }

    void SetDifficulty(float difficulty) override;
    void SetActionWeights(float difficulty);

    // Against the rubber-banding target (the local player's driver):
    // positive when this car is ahead in its direction of travel.
    float CalculateSignedDistanceToTarget() const;
    // Refreshed at every update.
    float GetDistanceToTarget() const override { return m_DistanceToTarget; }

    float GetTargetLateralOffset() const override;
    float GetOwnLateralOffset() const override;
    float GetSteeringTarget() const override;
    bool CalculatePassingLateralOffset(float& offset, float rubberBandingOffset) override;
    bool IsTargetFacingSameWay() const override;
    boost::shared_ptr<powerups::PowerUpManager> GetCopPowerUps() const override { return GetPowerUpManager(); }
    bool IsSpikeStripDeployed() const override;

    CopAIActionManager& GetActionManager() { return m_Actions; }
    const CopAIRubberBanding& GetCopRubberBanding() const { return m_CopRubberBanding; }

protected:
    void OnUpdate(const qx::Timestep& step) override;
    void OnSetVehicle() override;
    bool OnCarCollision(const qx::Event&) override { return true; }
    void OnUpdateRubberBanding(const qx::Timestep& step) override;
    bool ShouldUseNitro() override;
    bool OnUsePowerup() override { return false; }
    void OnUpdateEventLogicPreTraffic(const qx::Timestep& step) override;
    void OnUpdateEventLogicPostTraffic(const qx::Timestep& step) override;

private:
    void InternalBuildActions();

    boost::shared_ptr<RaycastDriver> m_Target;
    float m_DistanceToTarget = 0.0f;
    CopAIActionManager m_Actions;
    CopAIRubberBanding m_CopRubberBanding;
};

}  // namespace car
}  // namespace zarn
