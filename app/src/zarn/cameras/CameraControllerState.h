#pragma once
// One controller as the camera manager weighs it: the controller, its blend
// weight eased over time, and the pose recorded at the start of a polar
// cross-fade (angle and radius about the centre in the horizontal plane,
// and the rotation), which the composite blend swings between instead of
// using the controllers' live positions.
//
// Owned by the manager's list through boost::shared_ptr. Game thread only.

#include <boost/shared_ptr.hpp>

#include "general/animation/Interpolator.h"
#include "vectormath/Vectormath.h"

namespace qx {
class Event;
class Timestep;
}  // namespace qx

namespace zarn {
namespace cameras {

class CameraController;

class CameraControllerState {
public:
    // Weight at rest at 0, no controller, a zero polar record.
    CameraControllerState();
    explicit CameraControllerState(const boost::shared_ptr<CameraController>& heldController);

    // The weight is w at once; the easing type is kept.
    void SetWeight(float w);
    // Starts a smoothstep fade from the present weight to target lasting
    // 1 / rate seconds (whole milliseconds, truncated). A target equal to the
    // present target keeps the running fade, whatever the rate. A rate of 0
    // gives the longest fade an int holds, except that a fade that starts
    // where it ends (a fade-out from weight 0) is over at once: such a state
    // would otherwise sit at weight 0 for ever and never be dropped. A
    // non-finite target or a negative or NaN rate is refused with a log
    // line.
    void SetTargetWeight(float target, float ratePerSecond);
    // Advances the fade by the step; the time is held at the end except for
    // the repeating pulse.
    void UpdateWeight(const qx::Timestep& step);

    float GetWeight() const { return weight.GetValue(); }
    float GetTargetWeight() const { return weight.to; }
    // The fade's time has reached its end.
    bool IsWeightFadeFinished() const { return weight.elapsed >= weight.duration; }

    // The controller's answer; false without a controller.
    bool OnEvent(const qx::Event& event);

    // Records the controller's present horizontal angle and distance about
    // centre and its rotation; y is ignored. Nothing without a controller.
    void SetLateralPolarInterpolation(const Vectormath::Aos::Vector3& centre);

    const boost::shared_ptr<CameraController>& GetController() const { return controller; }
    void SetController(const boost::shared_ptr<CameraController>& newController) { controller = newController; }

    Interpolator<float> weight;
    boost::shared_ptr<CameraController> controller;
    float polarAngle;  // radians
    float polarRadius;  // metres
    Vectormath::Aos::Quat polarRotation;
};

}  // namespace cameras
}  // namespace zarn
