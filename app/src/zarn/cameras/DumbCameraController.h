#pragma once
// A camera whose pose is set from outside: the scripted cinematics write its
// position, rotation and field of view every step and it adds nothing of its
// own.
//
// Held by boost::shared_ptr by the cinematic that made it and the camera
// manager; game thread only.

#include "zarn/cameras/CameraController.h"

namespace zarn {
namespace cameras {

class DumbCameraController : public CameraController {
public:
    DumbCameraController();
    ~DumbCameraController() override;
};

}  // namespace cameras
}  // namespace zarn
