/*
 * Defines only defaulted construction and destruction; all behaviour comes from CameraController.
 */
#include "zarn/cameras/DumbCameraController.h"

namespace zarn {
namespace cameras {

DumbCameraController::DumbCameraController() = default;

DumbCameraController::~DumbCameraController() = default;

}  // namespace cameras
}  // namespace zarn
