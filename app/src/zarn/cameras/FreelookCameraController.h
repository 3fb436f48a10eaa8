#pragma once
// A camera that orbits a car under touch control: one finger turns the
// camera around the car and tilts it, two fingers pinch to zoom, a double
// tap zooms fully in or out, and a flick keeps turning and slows down. The
// 3D main menu opens it on the car shown on the car-select screen; the
// showroom camera builds on it.
//
// Events only record the fingers; the input step of the next update turns
// them into targets, and the orbit step eases the present angles and
// distance toward them. Angles are degrees, times milliseconds, touch
// positions screen points.
//
// Made on the menu loader's task; events and updates come on the game
// thread from the camera manager. Without a car the camera keeps its last
// pose.

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"
#include "zarn/cameras/CameraController.h"

namespace qx {
namespace componentsold {
class Actor;
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace cameras {

class FreelookCameraController : public CameraController {
public:
    // Distances from the car, in the scene's length unit.
    static constexpr float MIN_ZOOM = 3.0f;
    static constexpr float MAX_ZOOM = 5.0f;

    struct TouchPoint {
        float x;
        float y;
    };

    FreelookCameraController();
    ~FreelookCameraController() override;

    // The actor's transform becomes the one orbited; a null actor, or one
    // without a transform, leaves the camera without a car. The camera does
    // not keep the actor alive: once it has gone the camera lets go of it
    // and keeps its last pose.
    void SetCarActor(const boost::shared_ptr<qx::componentsold::Actor>& actor);
    // Starts orbiting from a camera position, so the view does not jump.
    // Without a car nothing happens; a position with a NaN or an infinity is
    // refused with a log line.
    void InitiliseFreelook(const Vectormath::Aos::Vector3& from);

    // Records presses, moves and releases of the first two fingers; answers
    // false so the event goes on to others.
    bool OnEvent(const qx::Event& event) override;
    void OnUpdate(const qx::Timestep& step) override;
    // Turns the recorded fingers into targets. A step that is not a
    // positive number of milliseconds leaves the input for the next step:
    // the rates are per millisecond.
    void UpdateCameraInput(const qx::Timestep& step);
    // Eases the angles and the distance toward their targets and places the
    // eye in the car's frame.
    void UpdateCameraFreelook(const qx::Timestep& step);

    virtual float GetMaxZoom() const;
    virtual float GetMaxPitch() const;
    virtual float GetLookFromDistance() const;
    virtual bool AllowInput() const;
    virtual Vectormath::Aos::Vector3 GetUpVector() const;
    // The car's position; the origin without a car.
    virtual Vectormath::Aos::Vector3 GetLookAtPoint() const;
    // The eye offset taken from the car's frame into the world, so the
    // camera turns with the car; the offset itself without a car.
    virtual Vectormath::Aos::Vector3 GetLookFromPoint() const;

    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> carTransform;
    float yaw;
    float pitch;
    float distance;
    // Only decides when the yaw-rate limit applies: while it has a fraction.
    float targetYaw;
    float targetPitch;
    float targetDistance;
    TouchPoint touchAnchor;
    bool touchDownSeen;
    bool touchDown;
    TouchPoint touchPosition;
    bool secondTouchDownSeen;
    bool secondTouchDown;
    TouchPoint secondTouchPosition;
    // Presses of the first finger in quick succession.
    int tapCount;
    float pinchDistance;
    float yawRate;
    float targetYawRate;
    // Milliseconds since the first finger last went down; stops at 10000.
    float sincePress;
    // The eye in the car's own frame.
    Vectormath::Aos::Vector3 eyeOffset;

protected:
    // The whole update; true when the pose was set (there is a car and the
    // eye and the car are finite), so a subclass knows whether to adjust it.
    bool InternalUpdateOrbit(const qx::Timestep& step);
    // False without a car; a car whose actor has gone is let go here.
    bool InternalHasCar();
    bool InternalIsCarAlive() const;
};

}  // namespace cameras
}  // namespace zarn
