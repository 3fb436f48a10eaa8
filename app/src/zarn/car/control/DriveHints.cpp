/*
 * Turns the steering assist's answer for the local player into a logged share of the tyres' best
 * angle. Update keeps one assist per player, runs it every frame and logs only when the interval
 * has passed.
 */
#include "zarn/car/control/DriveHints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qx/log/LogBuffer.h"
#include "zarn/car/control/SteeringAssistController.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace car {

namespace {

// "Car/DriveHints/info", on: the hints themselves.
qx::log::LogBuffer g_DriveHintsInfo("Car/DriveHints/info", &qx::log::info, true, false);

}  // namespace

DriveHints::DriveHints() = default;

DriveHints::~DriveHints() = default;

bool DriveHints::IsWanted()
{
    const char* value = std::getenv("ZARN_DRIVE_HINTS");
    return value && std::strcmp(value, "1") == 0;
}

bool DriveHints::Update(const boost::shared_ptr<RaycastDriver>& player, int32_t stepMilliseconds)
{
    if (!player || !player->GetCar() || !player->GetTrackPositionComponent()) {
        m_Steering.reset();
        m_Player.reset();
        return false;
    }
    const float tyreAngle = player->GetCar()->GetMaxTyreForceSteeringAngle();
    // Written as a negation so that NaN is turned away along with 0, which would divide the share
    // below.
    if (!(tyreAngle > 0.0f))
        return false;
    if (!m_Steering || m_Player.lock() != player) {
        m_Player = player;
        m_Steering.reset(new SteeringAssistController(player->GetCar(), player->GetTrackPositionComponent(),
                                                      SteeringAssistController::kAlongSpline));
        // A full interval already counted, so a new player gets a hint on the first frame.
        m_SinceHint = kIntervalMilliseconds;
    }
    const int32_t step = std::max<int32_t>(stepMilliseconds, 0);
    const float share = m_Steering->SteerTowardsCenterLine(static_cast<float>(step) * 0.001f) / tyreAngle;
    m_SinceHint += step;
    if (m_SinceHint < kIntervalMilliseconds)
        return true;
    // The excess is dropped: 16 ms frames give a hint every seventh frame, 112 ms apart.
    m_SinceHint = 0;
    // A share that is not finite becomes 0, straight ahead.
    m_LastSteer = std::isfinite(share) ? std::min(1.0f, std::max(-1.0f, share)) : 0.0f;
    QX_LOG(g_DriveHintsInfo) << "drive hints: steer " << m_LastSteer << "\n";
    return true;
}

}  // namespace car
}  // namespace zarn
