/*
 * Caps this car's speed according to another raycast driver in the same race. The cap update first
 * asks for the banding target, which searches the race's driver list until a rival turns up and
 * then keeps that rival and its car in mutable members. The cap follows from the rival's speed and
 * signed distance and goes to the brake assist.
 */
#include "zarn/car/ai/MultiplayerTestAIController.h"

#include <algorithm>

#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/track/IRaceRules.h"

namespace zarn {
namespace car {

MultiplayerTestAIController::MultiplayerTestAIController(
    const boost::shared_ptr<traffic::TrafficManager>& trafficManager)
    : AICarController(trafficManager, SteeringAssistController::kAlongSpline, true)
{
}

MultiplayerTestAIController::MultiplayerTestAIController(
    const boost::shared_ptr<traffic::TrafficManager>& trafficManager, const Services& services)
    : AICarController(trafficManager, SteeringAssistController::kAlongSpline, true, services)
{
}

boost::shared_ptr<Driver> MultiplayerTestAIController::GetRubberBandingTarget() const
{
    if (!m_RivalLooked) {
        track::IRaceRules* race = InternalRace();
        // Without a race, or before its rival has joined, there is nothing
        // to fix yet: look again next time.
        if (!race)
            return boost::shared_ptr<Driver>();
        const boost::shared_ptr<qx::componentsold::Actor> vehicle = GetVehicle();
        // There is no break on a match, so a later driver in the list replaces an earlier one.
        for (const auto& driver : race->GetDrivers()) {
            const boost::shared_ptr<RaycastDriver> raycast = boost::dynamic_pointer_cast<RaycastDriver>(driver);
            if (raycast && raycast->GetVehicle() != vehicle) {
                m_Rival = raycast;
                m_RivalCar = raycast->GetCar();
            }
        }
        m_RivalLooked = static_cast<bool>(m_Rival);
    }
    return m_Rival;
}

void MultiplayerTestAIController::OnUpdateEventLogic(const qx::Timestep&)
{
    if (!m_BrakeAssist || !m_Car || !m_Car->GetEngine())
        return;
    const float maxSpeed = std::max(m_Car->GetEngine()->GetScaledMaxSpeed(), 0.0f);
    // Called for its side effect: it fills m_Rival and m_RivalCar, which the next test reads.
    GetRubberBandingTarget();
    // A rival at rest gives a cap of 0; this branch lifts it at low speed, so this car is not held
    // at a standstill.
    if (InternalForwardSpeed() <= kRivalCapSpeed || !m_Rival || !m_RivalCar) {
        m_BrakeAssist->SetMaxSpeed(maxSpeed);
        return;
    }
    const float rivalSpeed = m_RivalCar->GetForwardSpeed();
    // With the rival at 20 m/s, 15 m behind gives a cap of 10, 15 m ahead gives 40 and 5 m either
    // way gives 20.
    const float ahead = GetSignedDistanceToDriver(*m_Rival);
    float cap = rivalSpeed;
    if (ahead < -kRivalGap)
        cap = rivalSpeed * 0.5f;
    else if (ahead > kRivalGap)
        cap = rivalSpeed * 2.0f;
    m_BrakeAssist->SetMaxSpeed(cap);
}

}  // namespace car
}  // namespace zarn
