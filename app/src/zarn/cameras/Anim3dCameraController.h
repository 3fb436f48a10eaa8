#pragma once
// A camera moved from outside: the cutscene player hands it the animated
// camera node, the node it looks at and the cutscene's placement on each of
// its updates. The menus' moves between screens and the race cutscenes are
// played this way. It has no state of its own beyond the pose, so its event,
// update and reset do nothing.
//
// Made on the cutscene player's loader task; everything else on the game
// thread, from the player's update and the camera manager.

#include "vectormath/Vectormath.h"
#include "zarn/cameras/CameraController.h"

namespace zarn {
namespace cameras {

class Anim3dCameraController : public CameraController {
public:
    Anim3dCameraController();
    ~Anim3dCameraController() override;

    // The pose of a viewer at the camera node's origin looking at the target
    // node's origin, its up leaning towards the camera node's y axis, then
    // placed by the placement matrix. The field of view is left alone. A
    // matrix with a NaN or an infinity is refused with a log line and keeps
    // the last pose.
    void SetTransform(const Vectormath::Aos::Matrix4& camera, const Vectormath::Aos::Matrix4& target,
                      const Vectormath::Aos::Matrix4& placement);
    // The base's pose setter stays reachable beside the three-matrix one.
    using CameraController::SetTransform;

    // Answers false: the events go on to others.
    bool OnEvent(const qx::Event& event) override;
    void OnUpdate(const qx::Timestep& step) override;
    void OnReset() override;
};

}  // namespace cameras
}  // namespace zarn
