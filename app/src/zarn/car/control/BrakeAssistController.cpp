/*
 * Works out on each Update how hard the car should brake for the road ahead. Update first eases
 * the current brake towards the target left by the update before, then sets a new target by
 * comparing the speed the road allows with PredictSpeed. That target is either 0 or 1, so the
 * easing alone shapes the brake's rise.
 */
#include "zarn/car/control/BrakeAssistController.h"

#include <algorithm>
#include <cmath>

#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace car {

namespace {

// Newtons of rolling resistance in the speed prediction.
constexpr float kRollingResistance = 700.0f;
constexpr int kPredictionIterations = 10;

}  // namespace

BrakeAssistController::BrakeAssistController(const CarPtr& car, const TrackPositionPtr& trackPosition,
                                             TrackDirection direction)
    : m_MaxSpeed(-1.0f),
      m_CurrentBrake(0.0f),
      m_TargetBrake(0.0f),
      m_BrakeRate(0.0f),
      m_Car(car),
      m_TrackPosition(trackPosition),
      m_Direction(direction),
      m_CorneringFactor(1.0f)
{
}

// Both go to 0: clearing the target alone would let the brake fade at m_BrakeRate, half a second
// from full at 2 per second.
void BrakeAssistController::InternalRelease()
{
    m_CurrentBrake = 0.0f;
    m_TargetBrake = 0.0f;
}

float BrakeAssistController::PredictSpeed(float v) const
{
    const float k = 0.1f * debug::Tweaks::GetInstance()->m_AIBrakeLookAheadTime;
    const float mass = m_Car && m_Car->GetRigidBody() ? m_Car->GetRigidBody()->GetMass() : 0.0f;
    // A body without mass would divide by zero: it keeps its speed.
    if (!(mass > 0.0f))
        return v;
    const float drag = m_Car->GetDragCoefficient();
    float x = v;
    // Each pass starts again from v and puts the last estimate into the drag term, so the passes
    // refine one loss instead of adding up.
    for (int i = 0; i < kPredictionIterations; ++i)
        x = v - (kRollingResistance + drag * x * x) * k / mass;
    return x;
}

void BrakeAssistController::Update(const qx::Timestep& step)
{
    // Milliseconds to seconds: at rate 2 a 16 ms step moves the brake by 0.032, and the min and
    // max below stop it at the target.
    const float ease = m_BrakeRate * 0.001f * static_cast<float>(step.GetMilliseconds());
    if (m_CurrentBrake < m_TargetBrake)
        m_CurrentBrake = std::min(m_TargetBrake, m_CurrentBrake + ease);
    else
        m_CurrentBrake = std::max(m_TargetBrake, m_CurrentBrake - ease);

    if (!m_Car)
        return;
    const qx::componentsold::component_ptr<EngineComponent>& engine = m_Car->GetEngine();
    // A boosted car is not braked. Returning here also puts off the first reading of m_MaxSpeed
    // until neither boost is active.
    if (engine && (engine->IsNitroActive() || engine->IsOverdriveActive())) {
        InternalRelease();
        return;
    }
    const float scaledMaxSpeed = engine ? engine->GetScaledMaxSpeed() : 0.0f;
    if (m_MaxSpeed < 0.0f)
        m_MaxSpeed = scaledMaxSpeed;
    if (!m_TrackPosition || !m_TrackPosition->currentPath)
        return;

    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float v = m_Car->GetForwardSpeed();
    float ahead = v * tweaks.m_AIBrakeLookAheadTime;
    if (m_Direction == SteeringAssistController::kAgainstSpline)
        ahead = -ahead;
    const track::TrackSplineCoordinate& here = m_TrackPosition->pathCoordinate;
    // Only the size of the radius counts: a negative one would turn the product under the root
    // below 0.
    const float radius = std::fabs(
        m_TrackPosition->currentPath->GetSplinePointInfo(track::TrackSplineCoordinate(here.distance + ahead, here.offset))
            .cornerRadius);

    float allowed;
    if (radius != 0.0f) {
        // The angle is in radians and the force curve reads degrees: the
        // cornering scales 8.58 to 11.12 were tuned on exactly this.
        const float theta = m_Car->GetMaxTyreForceSteeringAngle();
        const float force = m_Car->GetMaxTyreForce(theta);
        // The speed squared is the product: factor 10, cosine 1, radius 40 and force 1 allow 20.
        // The inner max keeps a negative product out of the root.
        allowed = std::min(std::sqrt(std::max(0.0f, m_CorneringFactor * std::cos(theta) * radius * force)), m_MaxSpeed);
    } else if (m_MaxSpeed < scaledMaxSpeed) {
        // No bend ahead, but a limit below the engine's own still holds on a straight.
        allowed = m_MaxSpeed;
    } else {
        InternalRelease();
        return;
    }

    if (allowed < PredictSpeed(v)) {
        m_TargetBrake = 1.0f;
        m_BrakeRate = kBrakeRatePerSecond;
    } else {
        // Released at once, not eased down.
        InternalRelease();
    }
}

}  // namespace car
}  // namespace zarn
