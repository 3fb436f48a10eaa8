#include "zarn/event/race/OffRoadRespawn.h"

#include <algorithm>

#include <boost/pointer_cast.hpp>

#include "qx/log/LogBuffer.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace zarn {
namespace event {

using Vectormath::Aos::Vector3;

namespace {

qx::log::LogBuffer g_Info("OffRoadRespawn/info", &qx::log::info, true, false);

const char* NameOf(OffRoadRespawn::Reason reason)
{
    switch (reason) {
    case OffRoadRespawn::kFallen:
        return "fell below the road";
    case OffRoadRespawn::kOffTrack:
        return "left the track";
    case OffRoadRespawn::kOnSide:
        return "lies on its side";
    }
    return "?";
}

}  // namespace

OffRoadRespawn::OffRoadRespawn(const Respawn& respawn) : m_Respawn(respawn) {}

void OffRoadRespawn::Reset()
{
    m_Watches.clear();
}

OffRoadRespawn::Watch& OffRoadRespawn::InternalWatchOf(const car::RaycastDriver* driver)
{
    for (Watch& watch : m_Watches)
        if (watch.driver == driver)
            return watch;
    m_Watches.push_back(Watch{driver, 0.0f, 0.0f});
    return m_Watches.back();
}

int OffRoadRespawn::InternalCheck(car::RaycastDriver& driver, Watch& watch, float seconds) const
{
    const track::TrackPositionComponent& position = *driver.GetTrackPositionComponent();
    const Vector3 at = driver.GetCarPosition();
    // The centre line at the last point of the road the car was over, kept
    // while it is off.
    if (at.getY() < position.pointInfo.splinePosition.getY() - kFallMetres)
        return kFallen;

    watch.offTrackSeconds = driver.IsOnTrack() ? 0.0f : watch.offTrackSeconds + seconds;
    if (watch.offTrackSeconds >= kOffTrackSeconds)
        return kOffTrack;

    const uint32_t ownFlipHandling =
        car::RaycastDriver::FlipDamage | car::RaycastDriver::FlipReset | car::RaycastDriver::FlipResetAllowed;
    const Vector3 up = Vectormath::Aos::rotate(driver.GetCarRotation(), Vector3(0.0f, 1.0f, 0.0f));
    const bool onGround = driver.GetCar() && driver.GetCar()->IsOnGround();
    const bool tilted = up.getY() < kSideTiltCosine;
    if ((driver.GetFlipResponse() & ownFlipHandling) || onGround || !tilted) {
        watch.onSideSeconds = 0.0f;
        return -1;
    }
    watch.onSideSeconds += seconds;
    return watch.onSideSeconds >= debug::Tweaks::GetInstance()->m_FlippedTimeInAirToFlipped ? kOnSide : -1;
}

track::TrackSplinePointInfo OffRoadRespawn::InternalRespawnPoint(track::TrackPositionComponent& position)
{
    const qx::componentsold::component_ptr<track::PathComponent>& path = position.currentPath;
    if (!path || path->IsLooped())
        return position.pointInfo;
    // The last point known of a car that went over an open road's end is
    // the end itself: put back there it would go over again at once.
    track::TrackSplineCoordinate coordinate = position.pathCoordinate;
    const float toStart = path->GetTrackDistanceToStart(coordinate.distance);
    const float toEnd = path->GetTrackDistanceToEnd(coordinate.distance);
    if (toStart < kEndMarginMetres)
        coordinate.distance += kEndMarginMetres - toStart;
    else if (toEnd < kEndMarginMetres)
        coordinate.distance -= kEndMarginMetres - toEnd;
    else
        return position.pointInfo;
    coordinate.offset = 0.0f;
    // The car's own track position goes there too, so that it is turned
    // along the road where it comes back.
    position.UpdateFromSplineCoordinate(coordinate);
    return position.pointInfo;
}

void OffRoadRespawn::FixedUpdate(const qx::Timestep& step, const DriverList& drivers)
{
    const float seconds = std::max(0.0f, step.GetSeconds());
    for (const boost::shared_ptr<car::Driver>& listed : drivers) {
        const RaycastPtr driver = boost::dynamic_pointer_cast<car::RaycastDriver>(listed);
        // A car moved by a cutscene goes where the cutscene puts it.
        if (!driver || driver->IsTraffic() || !driver->IsEnabled() || !driver->GetTrackPositionComponent() ||
            !driver->GetRigidBody() || driver->GetRigidBody()->IsKinematic())
            continue;
        Watch& watch = InternalWatchOf(driver.get());
        const int reason = InternalCheck(*driver, watch, seconds);
        if (reason < 0)
            continue;
        watch.offTrackSeconds = 0.0f;
        watch.onSideSeconds = 0.0f;
        track::TrackSplinePointInfo back = InternalRespawnPoint(*driver->GetTrackPositionComponent());
        // On the centre line: the car left the road at its edge, and the
        // edge may stand over the ground it fell through.
        back.position = back.splinePosition;
        QX_LOG(g_Info) << "OffRoadRespawn: " << driver->GetName() << " "
                            << NameOf(static_cast<Reason>(reason)) << "; put back on the road\n";
        if (m_Respawn)
            m_Respawn(driver, back, static_cast<Reason>(reason));
    }
}

}  // namespace event
}  // namespace zarn
