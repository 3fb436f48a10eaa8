#include "zarn/car/control/Controller.h"

#include "qx/componentsold/Actor.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/track/ISimulationHost.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;

Controller::Controller() : m_Active(false) {}

Controller::~Controller() {}

void Controller::PrepareUpdate(multiplayer::InputState& state)
{
    // Without an input component the record says the car coasts.
    state = m_InputState ? m_InputState->GetInputs() : multiplayer::InputState();
}

void Controller::SetTarget(const boost::shared_ptr<RaycastDriver>&) {}

void Controller::Update(const qx::Timestep& step)
{
    // Held for the whole update: a hook that ends the race may drop the
    // last other reference to the car.
    const boost::shared_ptr<cs::Actor> vehicle = m_Vehicle.lock();
    if (!vehicle || !m_Track)
        return;
    if (m_PowerUpManager && m_Active)
        m_PowerUpManager->Update(step);
    OnUpdate(step);
}

void Controller::SetActive(bool active)
{
    if (active == m_Active)
        return;
    m_Active = active;
    if (active) {
        OnActivate();
        return;
    }
    OnDeactivate();
    // A controller switched off leaves the car coasting, not holding the
    // last thing it asked for.
    if (m_InputState)
        m_InputState->ResetInput();
}

void Controller::ApplyBrake()
{
    InternalSetInput(VehicleInputStateComponent::kBrake, 1.0f);
}

track::ISimulationHost* Controller::InternalSimulationHost() const
{
    return track::GetSimulationHost(m_Vehicle.lock().get());
}

void Controller::SetVehicle(const boost::shared_ptr<cs::Actor>& vehicle)
{
    m_Vehicle = vehicle;
    if (!vehicle)
        return;
    m_InputState = cs::component_ptr_cast<VehicleInputStateComponent>(
        vehicle->GetComponent(VehicleInputStateComponent::Type()));
    OnSetVehicle();
}

void Controller::SetTrackComponent(const TrackPtr& track)
{
    m_Track = track;
    if (m_Track)
        OnSetTrackComponent();
}

float Controller::InternalGetInput(int input) const
{
    if (!m_InputState)
        return 0.0f;
    return m_InputState->GetInput(static_cast<VehicleInputStateComponent::InputType>(input));
}

void Controller::InternalSetInput(int input, float value)
{
    if (m_InputState)
        m_InputState->SetInput(static_cast<VehicleInputStateComponent::InputType>(input), value);
}

}  // namespace car
}  // namespace zarn
