/*
 * Turns the manoeuvre running in m_Actions into pedal and steering commands for the police car. An
 * update first refreshes the cached distance to the chased car, then runs the manoeuvres, then
 * calls the base update, so rubber banding and passing work from the same cached value. The
 * manoeuvres ask back through the ICopAIActionHost methods defined here. Two targets are in play:
 * distance and speed matching follow GetRubberBandingTarget, while lateral offsets, facing and
 * nitro follow m_Target, and either may be null without the other.
 */
#include "zarn/car/ai/InterceptorCopAIController.h"

#include <algorithm>
#include <cmath>

#include "zarn/car/ai/CopAIActions.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/SpikeStripPowerUp.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace car {

namespace {

// Zero is a side of its own, so a car exactly level differs from one ahead and from one behind.
int SideOf(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

float DriverLateralOffset(const Driver* driver)
{
    // A driver without a track position reads as 0, the same as one driving exactly on the spline.
    if (!driver || !driver->GetTrackPositionComponent())
        return 0.0f;
    return driver->GetTrackPositionComponent()->GetSplineOffset();
}

}  // namespace

InterceptorCopAIController::InterceptorCopAIController(const boost::shared_ptr<traffic::TrafficManager>& trafficManager,
                                                       TrackDirection direction)
    : AICarController(trafficManager, direction, false), m_Actions(this)
{
    InternalBuildActions();
}

InterceptorCopAIController::InterceptorCopAIController(const boost::shared_ptr<traffic::TrafficManager>& trafficManager,
                                                       TrackDirection direction, const Services& services)
    : AICarController(trafficManager, direction, false, services), m_Actions(this)
{
    InternalBuildActions();
}

void InterceptorCopAIController::InternalBuildActions()
{
    SetIgnoreRacers(true);
    AddCopAIActions(m_Actions);
}

void InterceptorCopAIController::SetDifficulty(float difficulty)
{
    // A value that is not finite must stop here, or it would go on into the action weights and the
    // manoeuvres.
    if (!std::isfinite(difficulty)) {
        // The base refuses it with a log line.
        AICarController::SetDifficulty(difficulty);
        return;
    }
    AICarController::SetDifficulty(difficulty);
    SetActionWeights(difficulty);
    m_Actions.SetDifficulty(difficulty);
}

void InterceptorCopAIController::SetActionWeights(float difficulty)
{
    SetCopAIActionWeights(m_Actions, difficulty);
}

float InterceptorCopAIController::CalculateSignedDistanceToTarget() const
{
    const boost::shared_ptr<Driver> target = GetRubberBandingTarget();
    // The base measures towards the target, so the sign is flipped to make "this car ahead"
    // positive. No target gives 0, which looks the same as being level with it.
    return target ? -InternalMainPathDistanceTo(*target) : 0.0f;
}

float InterceptorCopAIController::GetTargetLateralOffset() const
{
    return DriverLateralOffset(m_Target.get());
}

float InterceptorCopAIController::GetOwnLateralOffset() const
{
    return m_TrackPosition ? m_TrackPosition->GetSplineOffset() : 0.0f;
}

float InterceptorCopAIController::GetSteeringTarget() const
{
    return m_SteeringAssist ? m_SteeringAssist->GetTargetLateralOffset() : 0.0f;
}

bool InterceptorCopAIController::CalculatePassingLateralOffset(float& offset, float rubberBandingOffset)
{
    // Without a target there is no one to pass.
    if (!m_Target || !m_TrackPosition)
        return false;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float distance = m_DistanceToTarget;
    const float target = GetTargetLateralOffset();
    const float delta = target - GetOwnLateralOffset();
    const float lateral = tweaks.m_AICopPassingLateralOffset;
    const bool wantsOtherSide = SideOf(distance) != SideOf(rubberBandingOffset) ||
                                std::fabs(distance) <= tweaks.m_AICopPassingPassedTargetDistance;
    // No passing line is needed while the cars are still far apart along the road, or once they
    // are already more than the passing offset apart across it.
    if (!wantsOtherSide || std::fabs(distance) > tweaks.m_AICopPassingMinDistance || std::fabs(delta) > lateral)
        return false;
    const track::TrackSplinePointInfo& point = m_TrackPosition->pointInfo;
    float candidate = target;
    float limit = point.minimumTrackWidth;
    float alternative = target;
    // Prefers the side the police car is already on, and swaps to the other when that line lies
    // beyond the track edge. With a passing offset of 2.5, target at 3 and own car at 1, the line
    // is 0.5. With target at -4, own car at -5 and an edge at -6, the first choice of -6.5 is too
    // wide, so -1.5 is taken.
    if (delta > 0.0f) {
        candidate = target - lateral;
        alternative = target + lateral;
    } else if (delta < 0.0f) {
        candidate = target + lateral;
        limit = point.maximumTrackWidth;
        alternative = target - lateral;
    }
    offset = std::fabs(candidate) > std::fabs(limit) ? alternative : candidate;
    return true;
}

bool InterceptorCopAIController::IsTargetFacingSameWay() const
{
    return m_Target && IsGoingSameDirectionAsDriver(*m_Target);
}

bool InterceptorCopAIController::IsSpikeStripDeployed() const
{
    // The cast gives null for a missing gadget as well as for one of another type, so both read as
    // not deployed.
    const powerups::SpikeStripPowerUp* strip =
        m_PowerUpManager ? dynamic_cast<const powerups::SpikeStripPowerUp*>(
                               m_PowerUpManager->GetPowerUpUnsafe(powerups::SpikeStrip))
                         : nullptr;
    return strip && strip->HasBeenDeployed();
}

void InterceptorCopAIController::OnSetVehicle()
{
    AICarController::OnSetVehicle();
    // Setting a vehicle puts the chase back to Pursue, whatever manoeuvre ran before.
    m_Actions.StartAction(CopAIActionManager::Pursue);
}

void InterceptorCopAIController::OnUpdate(const qx::Timestep& step)
{
    // Must come before the manoeuvres run: they read this cached value through GetDistanceToTarget
    // and would otherwise decide on the previous step's distance.
    m_DistanceToTarget = CalculateSignedDistanceToTarget();
    m_Actions.Update(step);
    AICarController::OnUpdate(step);
}

void InterceptorCopAIController::OnUpdateRubberBanding(const qx::Timestep&)
{
    SetCorneringSpeedScale(1.0f);
    const boost::shared_ptr<Driver> target = GetRubberBandingTarget();
    float targetSpeed = 0.0f;
    if (target) {
        // The error from the wanted place, positive when too far forward. With an offset of 20 and
        // the police car 30 m behind (-30), d is -10: ten metres short.
        const float d = m_Actions.CalculateRubberBandingOffset() + m_DistanceToTarget;
        const RaycastDriver* raycastTarget = dynamic_cast<const RaycastDriver*>(target.get());
        const qx::componentsold::component_ptr<RaycastCarComponent> targetCar =
            raycastTarget ? raycastTarget->GetCar() : qx::componentsold::component_ptr<RaycastCarComponent>();
        targetSpeed = targetCar ? targetCar->GetForwardSpeed() : 0.0f;
        // The comparison is signed, so a police car short of its place keeps banding however far
        // back it is, even when facing away.
        if (IsGoingSameDirectionAsDriver(*target) || d < kTurnBandingDistance) {
            float throttle = 0.0f;
            float brake = 0.0f;
            m_CopRubberBanding.CalculateInputs(d, targetSpeed, IsTargetCarBoosting(), InternalForwardSpeed(), throttle,
                                               brake);
            SetAccelerationPosition(throttle);
            SetBrakePosition(brake);
        } else {
            // Facing away from the chase and well past where it should be:
            // stand on the brakes until it has turned.
            SetAccelerationPosition(0.0f);
            SetBrakePosition(1.0f);
        }
    }
    // Police cars never run the stuck recovery: the chase itself moves them.
    m_Reversing = false;
    m_StuckTimer = 0.0f;
    // The size of the speed counts, so a target reversing at 3 m/s is moving. With no target the
    // speed stays 0 and detection is off.
    SetStuckDetection(target && std::fabs(targetSpeed) >= kStuckTargetSpeed);
    if (m_BrakeAssist && m_Car && m_Car->GetEngine())
        m_BrakeAssist->SetMaxSpeed(std::max(m_Car->GetEngine()->GetScaledMaxSpeed(), 0.0f));
}

bool InterceptorCopAIController::ShouldUseNitro()
{
    // This distance is positive when the chased car is ahead, the opposite sign to
    // m_DistanceToTarget, so the two can't be swapped.
    return m_Target && IsGoingSameDirectionAsDriver(*m_Target) &&
           GetSignedDistanceToDriver(*m_Target) > debug::Tweaks::GetInstance()->m_AICopNitroMinDistanceBehind;
}

void InterceptorCopAIController::OnUpdateEventLogicPreTraffic(const qx::Timestep&)
{
    // The steering target changes only when the running manoeuvre answers true; otherwise the one
    // already set stands.
    float offset = 0.0f;
    if (m_SteeringAssist && m_Actions.CalculateLateralOffsetPreTraffic(offset))
        m_SteeringAssist->SetTargetLateralOffset(offset);
}

void InterceptorCopAIController::OnUpdateEventLogicPostTraffic(const qx::Timestep&)
{
    float offset = 0.0f;
    if (m_SteeringAssist && m_Actions.CalculateLateralOffsetPostTraffic(offset))
        m_SteeringAssist->SetTargetLateralOffset(offset);
}

}  // namespace car
}  // namespace zarn
