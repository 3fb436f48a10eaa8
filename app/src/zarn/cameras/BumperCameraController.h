#pragma once
// The view from the car's front bumper (in-game view 0): a fixed view whose
// eye is the tuning table's bumper offset, read every frame so an edit
// shows at once.

#include "zarn/cameras/FixedPositionCameraController.h"

namespace zarn {
namespace cameras {

class BumperCameraController : public FixedPositionCameraController {
public:
    void OnUpdate(const qx::Timestep& step) override;
};

}  // namespace cameras
}  // namespace zarn
