#pragma once
// The main race camera (in-game view 2), behind the player's car. It keeps
// a yaw of its own that turns toward the car's heading or, with speed,
// toward its direction of travel; pulls back with speed and throttle (and
// while a spike strip is ready to drop); turns about to look at the car's
// front after the car has reversed fast for a while; pitches with the slope
// of the road; widens its field of view under nitro or overdrive; shakes
// with noise at launch, at high speed, under nitro and off road; and, above
// the lowest performance tier, follows its targets through damped springs
// stepped at a fixed 10 ms.
//
// Held by boost::shared_ptr by the race and the camera manager, updated
// every frame whether shown or not; game thread only.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "general/math/SignalFilter.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"
#include "zarn/cameras/CameraController.h"
#include "zarn/cameras/ChaseSpring.h"

namespace qx {
namespace componentsold {
class Actor;
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace physics {
class RigidBodyComponent;
}

namespace cameras {

class ICameraCar;
class ICameraDriver;
class ICameraRace;

class ChaseCameraController : public CameraController {
public:
    // The view's own speeds (metres per second) over which it turns from
    // the car's heading to its direction of travel.
    static constexpr float kVelocityBlendStart = 4.0f;
    static constexpr float kVelocityBlendRange = 5.0f;

    ChaseCameraController();
    ~ChaseCameraController() override;

    // Follows the actor: its own transform and rigid body and the component
    // that reports its simulation (each null when absent). The springs jump
    // to their targets on the next update.
    void SetCarActor(const boost::shared_ptr<qx::componentsold::Actor>& actor);
    // The player's driver, whose place on the track gives the slope.
    void SetDriver(const boost::weak_ptr<const ICameraDriver>& playerDriver) { driver = playerDriver; }
    // The race around the view; null: a capable device, no gadgets.
    void SetRace(const boost::shared_ptr<const ICameraRace>& currentRace) { race = currentRace; }

    // Turns the view behind the car at once (after a respawn). Nothing
    // without a car transform.
    void ResetToCarRotation();

    void OnUpdate(const qx::Timestep& step) override;

    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> carTransform;
    // x sideways, y height, z along the view's heading (negative: behind).
    Vectormath::Aos::Vector3 offset;
    // In car space.
    Vectormath::Aos::Vector3 lookAtOffset;
    float velocityBlendStart;
    float velocityBlendRange;
    boost::weak_ptr<const ICameraDriver> driver;
    SignalFilter fovFilter;
    SignalFilter zoomFilter;
    SignalFilter gadgetPullBackFilter;
    ChaseSpring eyeSprings[3];
    ChaseSpring lookSprings[3];
    bool reverseView;
    float reverseTime;  // seconds
    bool resetSprings;
    int springTime;  // milliseconds not yet stepped, 0 to 9
    SignalFilter distanceScaleFilter;
    SignalFilter shakeFilter;
    SignalFilter slopeFilter;
    SignalFilter pitchFilter;
    float pitch;  // radians
    float slope;
    float time;  // seconds since construction
    float yaw;   // radians; the heading is (sin yaw, cos yaw) in x and z
    qx::componentsold::component_ptr<ICameraCar> car;
    qx::componentsold::component_ptr<physics::RigidBodyComponent> rigidBody;
    boost::shared_ptr<const ICameraRace> race;

private:
    struct Frame;
    void InternalUpdateSlope(const Frame& frame);
    void InternalUpdatePose(const Frame& frame, int milliseconds);
};

}  // namespace cameras
}  // namespace zarn
