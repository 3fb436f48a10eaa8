#pragma once
// The showroom's presentation of a newly unlocked car: a slow orbit, then
// four set shots of 5.5 seconds each with fades through black between them,
// and free look for 3 seconds after every touch. The fades are drawn by a
// black quad that the camera puts above the showroom layer and whose alpha
// it sets itself every frame; until it has one the camera runs free look
// only.
//
// Made on the showroom loader's task; everything else on the game thread,
// from the camera manager's update and event delivery and from the showroom
// layer's insertion.

#include <boost/shared_ptr.hpp>

#include "zarn/cameras/FreelookCameraController.h"

namespace qx {
class Layer;
}

namespace zarn {
namespace cameras {

class FadeQuadLayer;

class ShowroomCameraController : public FreelookCameraController {
public:
    // The set shots are shown in the order 2, 4, 3, 5, then the orbit.
    enum State : int {
        FREE_LOOK = 0,
        ORBIT = 1,
        SHOT_2 = 2,
        SHOT_3 = 3,
        SHOT_4 = 4,
        SHOT_5 = 5,
    };

    // Starts in shot 2, black, brightening once the fade quad exists.
    ShowroomCameraController();
    ~ShowroomCameraController() override;

    // Puts a new black quad directly above the layer on its stack, in place
    // of any earlier quad, which leaves its stack. A layer on no stack is
    // refused with a log line and the camera keeps the quad it had.
    void SetShowroomLayer(qx::Layer& layer);
    // With fade set, leaving a set shot for free look darkens the screen
    // first while free look is still wanted; every other change is at once.
    // A value outside the states is refused with a log line.
    void TransitionToState(State next, bool fade);

    // Free-look touch tracking; a press or a move also starts 3 seconds of
    // free look. Answers false.
    bool OnEvent(const qx::Event& event) override;
    void OnUpdate(const qx::Timestep& step) override;

    float GetMaxZoom() const override;
    float GetMaxPitch() const override;
    // Closer as the camera looks down more steeply, never nearer than
    // MIN_ZOOM.
    float GetLookFromDistance() const override;
    // Only in free look.
    bool AllowInput() const override;
    Vectormath::Aos::Vector3 GetUpVector() const override;
    // The car's position moved by the present shot's drift.
    Vectormath::Aos::Vector3 GetLookAtPoint() const override;

    // Seconds of free look left after the last touch.
    float inputTimer;
    State state;
    // Seconds since the present state began.
    float stateTime;
    // The fade's progress; the quad's alpha is 510 times it, within 0 to 255.
    float fade;
    // 0 darkening toward black, 1 brightening from black, 2 no fade.
    int fadePhase;
    // Entered when the screen is black.
    State pendingState;
    boost::shared_ptr<FadeQuadLayer> fadeLayer;

private:
    // The quad's alpha now, 0 without a quad.
    float InternalLayerAlpha() const;
    void InternalSwitchTo(State next);
    void InternalStartFadeTo(State next);
    void InternalFadeStep(float seconds);
    void InternalStateStep(float previousStateTime, float milliseconds);
};

}  // namespace cameras
}  // namespace zarn
