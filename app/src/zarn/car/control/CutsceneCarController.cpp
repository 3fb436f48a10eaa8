/*
 * Writes one fixed set of inputs when the vehicle is set and on Reset, and nothing in the steps
 * between.
 */
#include "zarn/car/control/CutsceneCarController.h"

#include "zarn/car/input/VehicleInputStateComponent.h"

namespace zarn {
namespace car {

CutsceneCarController::~CutsceneCarController() {}

void CutsceneCarController::Reset()
{
    InternalDriveStraight();
}

void CutsceneCarController::OnSetVehicle()
{
    InternalDriveStraight();
}

// Deactivating zeroes the inputs and activating writes none, so a reactivated controller needs a
// Reset to drive.
void CutsceneCarController::InternalDriveStraight()
{
    InternalSetInput(VehicleInputStateComponent::kSteeringAngle, 0.0f);
    InternalSetInput(VehicleInputStateComponent::kBrake, 0.0f);
    InternalSetInput(VehicleInputStateComponent::kHandbrake, 0.0f);
    InternalSetInput(VehicleInputStateComponent::kThrottle, 1.0f);
}

}  // namespace car
}  // namespace zarn
