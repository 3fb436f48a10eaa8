/*
 * Writes a traffic car's throttle and brake inputs from its state on each update;
 * TrafficDriver::Move reads the throttle to choose its target speed.
 */
#include "zarn/traffic/TrafficController.h"

#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/traffic/TrafficDriver.h"

namespace zarn {
namespace traffic {

using car::VehicleInputStateComponent;

TrafficController::TrafficController(const boost::shared_ptr<TrafficDriver>& car) : m_Car(car) {}

void TrafficController::OnUpdate(const qx::Timestep&)
{
    // Locked once, so the car cannot go away between the null test and the state read.
    const boost::shared_ptr<TrafficDriver> car = m_Car.lock();
    const bool driving = car && car->GetState() == TrafficDriver::Driving;
    InternalSetInput(VehicleInputStateComponent::kThrottle, driving ? 1.0f : 0.0f);
    InternalSetInput(VehicleInputStateComponent::kBrake, driving ? 0.0f : 1.0f);
}

}  // namespace traffic
}  // namespace zarn
