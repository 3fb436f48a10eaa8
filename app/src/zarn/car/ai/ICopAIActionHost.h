#pragma once
// What a police car's manoeuvres read from and ask of the controller that
// drives it: where the chased car is along the main path and across the
// road, the steering target, the passing line and the car's gadgets. The
// police controller answers it; tests answer it with a scripted double.
//
// Game thread only, inside the police controller's update.

#include <boost/shared_ptr.hpp>

namespace zarn {
namespace powerups {
class PowerUpManager;
}

namespace car {

class ICopAIActionHost {
public:
    virtual ~ICopAIActionHost() {}

    // Signed main-path distance from the chased car to the police car,
    // positive when the police car is ahead in its direction of travel.
    virtual float GetDistanceToTarget() const = 0;
    // Lateral offsets from the spline, metres.
    virtual float GetTargetLateralOffset() const = 0;
    virtual float GetOwnLateralOffset() const = 0;
    virtual float GetSteeringTarget() const = 0;
    // The offset that takes the police car past the chased car on its
    // side, for a manoeuvre that wants to sit at rubber-banding offset R;
    // false when no passing is called for.
    virtual bool CalculatePassingLateralOffset(float& offset, float rubberBandingOffset) = 0;
    virtual bool IsTargetFacingSameWay() const = 0;
    // The police car's gadgets; null while it has none.
    virtual boost::shared_ptr<powerups::PowerUpManager> GetCopPowerUps() const = 0;
    // The spike strip the police car armed lies on the road.
    virtual bool IsSpikeStripDeployed() const = 0;
};

}  // namespace car
}  // namespace zarn
