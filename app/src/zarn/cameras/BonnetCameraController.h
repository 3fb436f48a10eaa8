#pragma once
// The view from the car's bonnet (in-game view 1): a fixed view whose eye
// is the tuning table's bonnet offset, read every frame so an edit shows
// at once, plus an extra offset given when the view is made (racers' cars
// sit the eye a little further forward than the police cars).

#include "zarn/cameras/FixedPositionCameraController.h"

namespace zarn {
namespace cameras {

class BonnetCameraController : public FixedPositionCameraController {
public:
    BonnetCameraController();
    // extra becomes extraOffset, in car space.
    explicit BonnetCameraController(const Vectormath::Aos::Vector3& extra);

    void OnUpdate(const qx::Timestep& step) override;
};

}  // namespace cameras
}  // namespace zarn
