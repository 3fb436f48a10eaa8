#pragma once
// What the free-look and showroom camera tests share: a car actor with a
// transform at a given pose, the three touch events and the camera's view
// axes.

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/PointerEvent.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "vectormath/Vectormath.h"
#include "zarn/cameras/CameraController.h"

namespace zarn {
namespace cameras {
namespace testing {

inline boost::shared_ptr<qx::componentsold::Actor> MakeCar(
    const Vectormath::Aos::Vector3& position,
    const Vectormath::Aos::Quat& rotation = Vectormath::Aos::Quat::identity())
{
    namespace cs = qx::componentsold;
    const boost::shared_ptr<cs::Actor> car = boost::make_shared<cs::Actor>(L"car");
    car->AddComponent(cs::transforms::TransformComponent::Create());
    auto transform = cs::component_ptr_cast<cs::transforms::TransformComponent>(
        car->GetComponent(cs::transforms::TransformComponent::Type()));
    transform->SetLocalPosition(position);
    transform->SetLocalRotation(rotation);
    return car;
}

// The camera's axis in the world: its rotation applied to a local axis.
inline Vectormath::Aos::Vector3 CameraAxis(const CameraController& camera, const Vectormath::Aos::Vector3& local)
{
    return Vectormath::Aos::Matrix4::rotation(camera.rotation) * local;
}

inline Vectormath::Aos::Vector3 ViewDirection(const CameraController& camera)
{
    return CameraAxis(camera, Vectormath::Aos::Vector3(0.0f, 0.0f, -1.0f));
}

inline void Press(CameraController& camera, int x, int y, int finger = 0)
{
    camera.OnEvent(qx::PointerPressEvent(x, y, finger));
}

inline void Move(CameraController& camera, int x, int y, int finger = 0)
{
    camera.OnEvent(qx::PointerMoveEvent(x, y, finger));
}

inline void Release(CameraController& camera, int x, int y, int finger = 0)
{
    camera.OnEvent(qx::PointerReleaseEvent(x, y, finger));
}

}  // namespace testing
}  // namespace cameras
}  // namespace zarn
