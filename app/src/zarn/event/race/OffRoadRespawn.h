#pragma once
// Puts the race's cars back on the road when they have left the race
// without a way back of their own:
//   fallen    the car is more than kFallMetres below the last point of the
//             road it was on (it went through the ground or over an edge);
//   off       no track piece has been under the car for kOffTrackSeconds
//             (it drove off the track's bounds);
//   on side   the car lies tilted past kSideTiltCosine from upright with no
//             wheel on the ground for the tuning table's flip time (4 s by
//             default), on the road or beside it.
// The car goes back to the centre line at the last point of the road it
// knew (at least kEndMarginMetres inside the ends of a road that does not
// close on itself), turned along the road and at rest, through the respawn given to
// the constructor (the race component's RespawnDriver for the player's car,
// with its chase camera and flash).
//
// Traffic and disabled cars are not watched. A car whose flip response
// already deals with lying flipped (the chases' cars: put upright, or
// damaged while they lie) is left to it for the third case.
//
// Game thread, from the race world's fixed step.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"

namespace zarn {
namespace car {
class Driver;
class RaycastDriver;
}  // namespace car
namespace track {
class TrackPositionComponent;
struct TrackSplinePointInfo;
}  // namespace track

namespace event {

class OffRoadRespawn {
public:
    static constexpr float kFallMetres = 10.0f;
    static constexpr float kOffTrackSeconds = 3.0f;
    // cos 60 degrees: the car's up axis this far or further from the world's.
    static constexpr float kSideTiltCosine = 0.5f;
    // How far inside an open road's ends a car comes back.
    static constexpr float kEndMarginMetres = 20.0f;

    enum Reason { kFallen, kOffTrack, kOnSide };

    typedef boost::shared_ptr<car::RaycastDriver> RaycastPtr;
    typedef boost::function<void(const RaycastPtr&, const track::TrackSplinePointInfo&, Reason)> Respawn;
    typedef orvostl::vector<boost::shared_ptr<car::Driver>> DriverList;

    explicit OffRoadRespawn(const Respawn& respawn);

    // One fixed step of the given cars (the race scene's drivers).
    void FixedUpdate(const qx::Timestep& step, const DriverList& drivers);
    // A restart: every car starts afresh.
    void Reset();

private:
    struct Watch {
        const car::RaycastDriver* driver;
        float offTrackSeconds;
        float onSideSeconds;
    };

    Watch& InternalWatchOf(const car::RaycastDriver* driver);
    // Where the car comes back, its track position moved there when that is
    // not the last point it knew.
    static track::TrackSplinePointInfo InternalRespawnPoint(track::TrackPositionComponent& position);
    // The reason to respawn the car after this step, or -1.
    int InternalCheck(car::RaycastDriver& driver, Watch& watch, float seconds) const;

    Respawn m_Respawn;
    orvostl::vector<Watch> m_Watches;
};

}  // namespace event
}  // namespace zarn
