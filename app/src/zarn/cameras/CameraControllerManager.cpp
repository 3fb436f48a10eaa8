#include "zarn/cameras/CameraControllerManager.h"

#include "qx/Event.h"
#include "qx/Timestep.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/cameras/CameraController.h"
#include "zarn/cameras/CameraControllerState.h"

namespace zarn {
namespace cameras {

CameraControllerManager::CameraControllerManager()
    : m_CompositeTransform(new qx::componentsold::transforms::TransformComponent()),
      m_InGameCameraType(kCameraTypeChase),
      m_Options(nullptr),
      m_Blending(false),
      m_ShowChassisWhileBlending(false),
      m_PolarBlend(false),
      m_PolarCentre(0.0f, 0.0f, 0.0f),
      m_LastPosition(0.0f, 0.0f, 0.0f),
      m_LastRotation(Vectormath::Aos::Quat::identity()),
      m_LastFovy(CameraController::kDefaultFovyDegrees)
{
}

CameraControllerManager::~CameraControllerManager() = default;

void CameraControllerManager::SetCameraComponent(
    const qx::componentsold::component_ptr<qx::componentsold::cameras::CameraComponent>& camera)
{
    m_CameraComponent = camera;
}

void CameraControllerManager::UpdateControllers(const qx::Timestep& /*step*/) {}
void CameraControllerManager::UpdateCompositeCamera(const qx::Timestep& /*step*/) {}
void CameraControllerManager::SnapTo(const ControllerPtr& /*controller*/) {}
void CameraControllerManager::CrossFadeTo(const ControllerPtr& /*controller*/, float /*seconds*/, bool /*showChassis*/) {}
void CameraControllerManager::CrossFadeToInPolar(const ControllerPtr& /*controller*/, float /*seconds*/,
                                                 const Vectormath::Aos::Vector3& /*centre*/)
{
}
void CameraControllerManager::SetInGameCameras(const ControllerPtr& /*bumper*/, const ControllerPtr& /*bonnet*/,
                                               const ControllerPtr& /*chase*/)
{
}
void CameraControllerManager::SwitchInGameCamera(CameraType type)
{
    m_InGameCameraType = type;
}
void CameraControllerManager::SnapToInGameCamera() {}
void CameraControllerManager::CrossFadeToInGameCamera(float /*seconds*/, bool /*showChassis*/) {}
CameraControllerManager::ControllerPtr CameraControllerManager::GetCurrentInGameCamera() const
{
    return ControllerPtr();
}
void CameraControllerManager::UpdateCarVisibility() {}
CarVisibility CameraControllerManager::GetWantedCarVisibility() const
{
    return kCarVisibilityUnchanged;
}
bool CameraControllerManager::OnEvent(const qx::Event& /*event*/)
{
    return false;
}
CameraControllerManager::StatePtr CameraControllerManager::FindState(const ControllerPtr& /*controller*/) const
{
    return StatePtr();
}

}  // namespace cameras
}  // namespace zarn
