/*
 * Keeps a player's car on the road by sending its controller the events that a human's input would
 * produce. Drive builds a steering assistant on the first usable frame for a player and asks it
 * for an angle each frame. When something it needs is lacking it calls Release, so the next usable
 * frame starts afresh.
 */
#include "zarn/car/Autodrive.h"

#include <boost/pointer_cast.hpp>

#include "zarn/car/DrivingInputEvent.h"
#include "zarn/car/PlayerCarController.h"
#include "zarn/car/RaycastCarComponent.h"
#include "zarn/car/RaycastDriver.h"
#include "zarn/car/SteeringAssistController.h"

namespace zarn {
namespace car {

Autodrive::Autodrive() = default;

Autodrive::~Autodrive() = default;

bool Autodrive::Drive(const boost::shared_ptr<RaycastDriver>& player, int32_t stepMilliseconds)
{
    const boost::shared_ptr<PlayerCarController> controller =
        player ? boost::dynamic_pointer_cast<PlayerCarController>(player->GetController())
               : boost::shared_ptr<PlayerCarController>();
    if (!controller || !player->GetCar() || !player->GetTrackPositionComponent()) {
        Release();
        return false;
    }
    const float tyreAngle = player->GetCar()->GetMaxTyreForceSteeringAngle();
    // Written as a negation so that NaN is refused along with zero and negatives, before the
    // division below.
    if (!(tyreAngle > 0.0f)) {
        Release();
        return false;
    }
    if (!m_Steering || m_Player.lock() != player) {
        m_Player = player;
        m_Steering.reset(new SteeringAssistController(player->GetCar(), player->GetTrackPositionComponent(),
                                                      SteeringAssistController::kAlongSpline));
        // Sent once per assistant, not per frame; after a Release it is sent again.
        controller->OnEvent(StartAcceleratingEvent());
    }
    const float seconds = static_cast<float>(stepMilliseconds > 0 ? stepMilliseconds : 0) * 0.001f;
    // An angle of 5 against a limit of 20 gives 0.25, a quarter of kMaxSteeringDegrees.
    const float share = m_Steering->SteerTowardsCenterLine(seconds) / tyreAngle;
    controller->OnEvent(SteeringEvent(share * PlayerCarController::kMaxSteeringDegrees));
    return true;
}

void Autodrive::Release()
{
    m_Steering.reset();
    m_Player.reset();
}

}  // namespace car
}  // namespace zarn
