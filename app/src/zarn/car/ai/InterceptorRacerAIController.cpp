/*
 * Drives a fleeing racer from two relationships: its lead over the rubber-banding target sets the
 * throttle, and its gap to the police car drives blocking, nitro and gadgets. SetDifficulty blends
 * easy and hard tuning into members that the later updates read. The police car is held weakly, so
 * each decision locks it afresh and works on that local pointer. Two things carry over between
 * updates: the pending first nitro, and the choice made about the current roadblock.
 */
#include "zarn/car/ai/InterceptorRacerAIController.h"

#include <algorithm>
#include <cmath>

#include "general/math/PerlinNoise.h"
#include "zarn/car/ai/AIDecisionRandom.h"
#include "zarn/car/ai/AIDifficultyBlend.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace car {

namespace {

// The debug freeze's heading: a quarter turn about the vertical.
constexpr float kFrozenTargetYawRadians = 1.57079632679f;

float LateralOffsetOf(const Driver& driver)
{
    return driver.GetTrackPositionComponent() ? driver.GetTrackPositionComponent()->GetSplineOffset() : 0.0f;
}

float ForwardSpeedOf(const Driver& driver)
{
    // A driver of another kind, or one without a car, counts as standing still.
    const RaycastDriver* raycast = dynamic_cast<const RaycastDriver*>(&driver);
    return raycast && raycast->GetCar() ? raycast->GetCar()->GetForwardSpeed() : 0.0f;
}

}  // namespace

InterceptorRacerAIController::InterceptorRacerAIController(
    const boost::shared_ptr<traffic::TrafficManager>& trafficManager)
    : AICarController(trafficManager, SteeringAssistController::kAlongSpline, true)
{
    // The bands start at zero, so they are filled from the base's difficulty before the first
    // update. Inside a constructor this call reaches this class's version, not one from a derived
    // class.
    SetDifficulty(m_Difficulty);
}

InterceptorRacerAIController::InterceptorRacerAIController(
    const boost::shared_ptr<traffic::TrafficManager>& trafficManager, const Services& services)
    : AICarController(trafficManager, SteeringAssistController::kAlongSpline, true, services)
{
    SetDifficulty(m_Difficulty);
}

float InterceptorRacerAIController::BandFactor(float value, float low, float high)
{
    // Written as a negated test so that reversed ends also take the step at low rather than a
    // negative division. In an ordinary band, a value of 30 between 20 and 60 gives 0.25.
    if (!(high > low))
        return value > low ? 1.0f : 0.0f;
    return std::min(std::max((value - low) / (high - low), 0.0f), 1.0f);
}

void InterceptorRacerAIController::SetDifficulty(float difficulty)
{
    if (!std::isfinite(difficulty)) {
        // The base refuses it with a log line.
        AICarController::SetDifficulty(difficulty);
        return;
    }
    AICarController::SetDifficulty(difficulty);
    const debug::Tweaks& t = *debug::Tweaks::GetInstance();
    // The tuning is copied out here, so a change to one of these tweaks shows only after the next
    // SetDifficulty. The tweaks read inside the update methods take effect at once.
    const auto blend = [difficulty](float easy, float hard) { return BlendForDifficulty(easy, hard, difficulty); };
    m_PanicDistance = blend(t.m_AIRacerRubberbandingEasyPanicDistance, t.m_AIRacerRubberbandingHardPanicDistance);
    m_MatchDistance = blend(t.m_AIRacerRubberbandingEasyMatchDistance, t.m_AIRacerRubberbandingHardMatchDistance);
    m_RelaxDistance = blend(t.m_AIRacerRubberbandingEasyRelaxDistance, t.m_AIRacerRubberbandingHardRelaxDistance);
    m_RelaxSpeedScale =
        blend(t.m_AIRacerRubberbandingEasyRelaxSpeedScale, t.m_AIRacerRubberbandingHardRelaxSpeedScale);
    m_MinSpeedKph = blend(t.m_AIRacerRubberbandingEasyMinSpeedKPH, t.m_AIRacerRubberbandingHardMinSpeedKPH);
    m_SpeedNoiseStrengthKph = blend(t.m_AIRacerRubberbandingEasySpeedLimitNoiseStrengthKPH,
                                    t.m_AIRacerRubberbandingHardSpeedLimitNoiseStrengthKPH);
    m_BehindAcceleration =
        blend(t.m_AIRacerRubberbandingEasyBehindAcceleration, t.m_AIRacerRubberbandingHardBehindAcceleration);
    m_PanicAcceleration =
        blend(t.m_AIRacerRubberbandingEasyPanicAcceleration, t.m_AIRacerRubberbandingHardPanicAcceleration);
    m_RoadblockAvoidChance = blend(t.m_AIRacerRoadblockAvoidChanceEasy, t.m_AIRacerRoadblockAvoidChanceHard);
    SetMaxNitroWaitTime(blend(t.m_AIRacerMaxNitroWaitTimeEasy, t.m_AIRacerMaxNitroWaitTimeHard));
}

float InterceptorRacerAIController::GetTimeUntilNitro()
{
    return m_FirstNitroPending ? 0.0f : AICarController::GetTimeUntilNitro();
}

bool InterceptorRacerAIController::InternalIsCopClose() const
{
    const boost::shared_ptr<RaycastDriver> cop = GetCop();
    // Negative means the police car is behind. With a limit of 40, one 30 m behind counts as close
    // and one 60 m behind doesn't, while one ahead counts at any distance.
    return cop && GetSignedDistanceToDriver(*cop) > -debug::Tweaks::GetInstance()->m_AIRacerNitroMinDistanceAhead;
}

bool InterceptorRacerAIController::InternalIsOwnBoostActive() const
{
    const qx::componentsold::component_ptr<EngineComponent> engine =
        m_Car ? m_Car->GetEngine() : qx::componentsold::component_ptr<EngineComponent>();
    return IsUsingNitro() || (engine && (engine->IsNitroActive() || engine->IsOverdriveActive())) ||
           (m_PowerUpManager && m_PowerUpManager->IsPowerUpActive(powerups::Overdrive));
}

bool InterceptorRacerAIController::ShouldUseNitro()
{
    // Asking uses up the first nitro, so a call made merely to look would lose it.
    // GetTimeUntilNitro and ShouldUpdateNitroTimer read the flag without clearing it.
    if (m_FirstNitroPending) {
        m_FirstNitroPending = false;
        return true;
    }
    return InternalIsCopClose();
}

bool InterceptorRacerAIController::ShouldUpdateNitroTimer()
{
    return m_FirstNitroPending || InternalIsCopClose();
}

void InterceptorRacerAIController::OnUpdateRubberBanding(const qx::Timestep& step)
{
    SetIgnoreRacers(false);
    const boost::shared_ptr<Driver> target = GetRubberBandingTarget();
    // Without a target the pedals, the noise clock and the two recorded values stay as the last
    // update left them.
    if (!target)
        return;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float d = -InternalMainPathDistanceTo(*target);
    const float v = ForwardSpeedOf(*target);
    const float s = InternalForwardSpeed();
    const float vmax = m_Car && m_Car->GetEngine() ? m_Car->GetEngine()->GetScaledMaxSpeed() : 0.0f;

    const float k = BandFactor(d, m_MatchDistance, m_RelaxDistance);
    float limit = vmax;
    float acceleration = 1.0f;
    // Take v 40, top speed 60, relax scale 0.8 and bands at 10, 50 and 90. A lead of 70 gives k
    // 0.5 and a limit of 36; a lead of 30 gives f 0.5 and a limit of 50; below 10 the limit is the
    // full 60. Both branches give exactly v at the match distance, so the limit doesn't jump
    // there. While the racer's own boost is active, the limit stays at top speed.
    if (!InternalIsOwnBoostActive()) {
        if (d > m_MatchDistance) {
            limit = v + k * (v * m_RelaxSpeedScale - v);
        } else {
            const float f = BandFactor(d, m_PanicDistance, m_MatchDistance);
            limit = v + (1.0f - f) * (vmax - v);
            if (d < m_PanicDistance)
                acceleration = m_PanicAcceleration;
        }
    }
    m_LeadFactor = k;
    m_SpeedLimitBeforeNoise = limit;

    // The noise moves the limit in m/s: a strength of 18 km/h and a noise value of 0.5 add 2.5.
    // The floor comes last so that neither the noise nor a slow target can pull the limit below
    // the minimum speed.
    m_RacerNoiseTime += step.GetSeconds();
    limit += m_SpeedNoiseStrengthKph * kKphToMetresPerSecond * general::math::PerlinNoise::Noise1(m_RacerNoiseTime);
    limit = std::max(limit, m_MinSpeedKph * kKphToMetresPerSecond);

    // Over the limit the car eases off without touching the brake: full throttle up to the match
    // distance, half midway through the relax band, none beyond it.
    if (s >= limit) {
        SetAccelerationPosition(1.0f - k);
        return;
    }
    // Replaces the panic value, which therefore applies only from level up to the panic distance.
    if (d < 0.0f)
        acceleration = m_BehindAcceleration;
    // Only the part above 1 is scaled, so a factor of 1.5 with a scale of 0.4 becomes 1.2 and
    // ordinary throttle is untouched.
    if (IsTargetCarBoosting() && acceleration > 1.0f)
        acceleration = 1.0f + (acceleration - 1.0f) * tweaks.m_AIRacerBoostingScale;
    SetAccelerationPosition(acceleration);
}

void InterceptorRacerAIController::OnUpdateEventLogicPreTraffic(const qx::Timestep&)
{
    if (debug::DebugOptions::GetInstance()->FreezeInterceptorTarget && m_Car && m_Car->GetRigidBody()) {
        // Held still, turned a quarter about the vertical, for looking at
        // the chase from one place.
        physics::RigidBodyComponent& body = *m_Car->GetRigidBody();
        body.SetLinearVelocity(Vectormath::Aos::Vector3(0.0f));
        body.SetAngularVelocity(Vectormath::Aos::Vector3(0.0f));
        body.SetRotation(Vectormath::Aos::Quat::rotationY(kFrozenTargetYawRadians));
    }
    const boost::shared_ptr<RaycastDriver> cop = GetCop();
    if (!cop || !m_SteeringAssist || !IsGoingSameDirectionAsDriver(*cop))
        return;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float lo = tweaks.m_AIRacerDefensiveMinDistanceAhead;
    const float hi = tweaks.m_AIRacerDefensiveMaxDistanceAhead;
    const float g = -GetSignedDistanceToDriver(*cop);
    // Passing this test also proves hi is greater than lo, which the division below relies on.
    if (!(lo < g && g < hi))
        return;
    const float copOffset = LateralOffsetOf(*cop);
    const float steering = m_SteeringAssist->GetTargetLateralOffset();
    // The pull is strongest just past lo and fades to nothing at hi. With lo 10, hi 50, a gap of
    // 20, scale 0.5, steering at 0 and the police car at 4, the new target is 1.5.
    m_SteeringAssist->SetTargetLateralOffset(
        steering + (copOffset - steering) * tweaks.m_AIRacerDefensiveAlignScale * (1.0f - (g - lo) / (hi - lo)));
}

void InterceptorRacerAIController::OnUpdateEventLogicPostTraffic(const qx::Timestep&)
{
    orvostl::vector<float> roadblocks;
    InternalRoadblockDistances(roadblocks);
    // The choice is forgotten only when the track has no roadblock left, so one that appears while
    // another still stands shares the earlier draw.
    if (roadblocks.empty()) {
        m_RoadblockSeen = false;
        m_IgnoreRoadblock = false;
        return;
    }
    if (!m_RoadblockSeen) {
        // One draw per roadblock appearance: the car evades with the
        // probability of its avoid chance.
        m_RoadblockSeen = true;
        m_IgnoreRoadblock = m_RoadblockAvoidChance < InternalDecisionRandom().NextRoadblock();
    }
    // A car in overdrive holds its line; OnUsePowerup fires overdrive when a roadblock is on the
    // track.
    if (m_IgnoreRoadblock || !m_SteeringAssist || !m_TrackPosition || !m_TrackPosition->currentPath ||
        (m_PowerUpManager && m_PowerUpManager->IsPowerUpActive(powerups::Overdrive)))
        return;
    const qx::componentsold::component_ptr<track::PathComponent> main = m_TrackPosition->currentPath->GetMainPath();
    if (!main)
        return;
    // Along the main path, the shorter way round: a roadblock just past the
    // start line is near a car just before it.
    const float gap = main->GetAbsoluteDistance(m_TrackPosition->GetMainPathDistance(), roadblocks.front());
    const float evasion = debug::Tweaks::GetInstance()->m_AIRacerRoadblockEvasionDistance;
    if (!(gap < evasion))
        return;
    const track::TrackSplinePointInfo& point = m_TrackPosition->pointInfo;
    const float offset = m_TrackPosition->GetSplineOffset();
    // Within the inner half of the road the car aims for the spline; farther out it is drawn to
    // the track edge on its own side. On a road from -8 to 8, an offset of 3 goes to 0 and an
    // offset of 5 goes outwards.
    if (0.5f * point.minimumRoadWidth < offset && offset < 0.5f * point.maximumRoadWidth) {
        m_SteeringAssist->SetTargetLateralOffset(0.0f);
        return;
    }
    // The weight grows from 0 at the evasion distance to 1 at the roadblock. With an evasion
    // distance of 100, a gap of 25, steering at 0 and the edge at 6, the target becomes 4.5.
    const float w = 1.0f - gap / evasion;
    const float steering = m_SteeringAssist->GetTargetLateralOffset();
    const float edge = offset > 0.0f ? point.maximumTrackWidth : point.minimumTrackWidth;
    m_SteeringAssist->SetTargetLateralOffset(steering + (edge - steering) * w);
}

bool InterceptorRacerAIController::OnUsePowerup()
{
    // The tests below run in order of priority, and the first that holds ends the call, so at most
    // one gadget is tried each time.
    const boost::shared_ptr<RaycastDriver> cop = GetCop();
    if (!cop || !m_PowerUpManager || !IsGoingSameDirectionAsDriver(*cop))
        return false;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    powerups::PowerUpManager& gadgets = *m_PowerUpManager;
    const float d = GetSignedDistanceToDriver(*cop);
    // Squaring drops the sign, so the range holds both ahead and behind; exactly 150 m is already
    // far.
    const bool far = d * d >= kJammerRangeSquared;
    const boost::shared_ptr<powerups::PowerUpManager>& copGadgets = cop->GetPowerUpManager();
    const bool roadblockOnTrack = [&]() {
        orvostl::vector<float> roadblocks;
        InternalRoadblockDistances(roadblocks);
        return !roadblocks.empty();
    }();

    // An active EMP moves the jammer ahead of overdrive and oil. Without one, the jammer waits for
    // the later test.
    if (copGadgets && copGadgets->IsPowerUpActive(powerups::EMP) && !far && gadgets.IsPowerUpReady(powerups::Jammer))
        return gadgets.ActivatePowerUp(powerups::Jammer);
    if (roadblockOnTrack && gadgets.IsPowerUpReady(powerups::Overdrive))
        return gadgets.ActivatePowerUp(powerups::Overdrive);
    const float ownOffset = m_TrackPosition ? m_TrackPosition->GetSplineOffset() : 0.0f;
    const float copOffset = LateralOffsetOf(*cop);
    // The police car must be behind, inside the distance window and nearly in line. With limits of
    // 10 and 40, a d of -25 passes, while -5 and 25 don't.
    if (InternalForwardSpeed() > tweaks.m_AIRacerOilSlickMinSpeed && -tweaks.m_AIRacerOilMaxDistanceAhead < d &&
        d < -tweaks.m_AIRacerOilMinDistanceAhead &&
        std::fabs(copOffset - ownOffset) < tweaks.m_AIRacerOilMaxLateralDistance &&
        gadgets.IsPowerUpReady(powerups::OilSlick))
        return gadgets.ActivatePowerUp(powerups::OilSlick);
    if (!far && gadgets.IsPowerUpReady(powerups::Jammer))
        return gadgets.ActivatePowerUp(powerups::Jammer);
    // The last resort, and the one activation here made without asking IsPowerUpReady first; the
    // manager's answer is passed on as it is.
    return gadgets.ActivatePowerUp(powerups::Overdrive);
}

}  // namespace car
}  // namespace zarn
