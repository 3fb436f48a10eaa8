#pragma once
// A camera for pixel tests of things lying on the ground: straight down on
// a point from a height above it, orthographic over halfView metres either
// side, world -Z at the top of the frame and +X to the right; it sees from
// 1 m below the camera to twice the height.

#include <cmath>

#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector3.h"

namespace support {

inline void LookStraightDown(::m3g::Renderer& renderer, const Vectormath::Aos::Vector3& centre, float height,
                             float halfView)
{
    using Vectormath::Aos::Matrix4;
    const float halfTurn = 0.7853982f;  // half of the quarter turn about X
    const Matrix4 cameraToWorld =
        Matrix4::translation(centre + Vectormath::Aos::Vector3(0.0f, height, 0.0f)) *
        Matrix4::rotation(Vectormath::Aos::Quat(Vectormath::Aos::Vector3(-std::sin(halfTurn), 0.0f, 0.0f),
                                                std::cos(halfTurn)));
    const float n = 1.0f, f = 2.0f * height;
    Matrix4 projection = Matrix4::identity();
    projection.setElem(0, 0, 1.0f / halfView);
    projection.setElem(1, 1, 1.0f / halfView);
    projection.setElem(2, 2, -2.0f / (f - n));
    projection.setElem(3, 2, -(f + n) / (f - n));
    qx::componentsold::m3g::SetCamera(renderer,
                                      qx::componentsold::component_ptr<qx::componentsold::cameras::CameraComponent>(),
                                      projection, cameraToWorld, Vectormath::Aos::inverse(cameraToWorld));
}

}  // namespace support
