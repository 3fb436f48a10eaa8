/*
 * Couples a 3D camera with a matrix copy of its projection. The constructor sets the default
 * perspective, and GetProjectionTransform carries the camera's current projection through
 * m_Projection into m_ProjectionMatrix. The matrix is identity until the first such call.
 */
#include "qx/componentsold/cameras/CameraComponent.h"

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Transform.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"

namespace qx {
namespace componentsold {
namespace cameras {

CameraComponent::CameraComponent()
    : m_Camera(new ::m3g::Camera()),
      m_Projection(new ::m3g::Transform()),
      m_ProjectionMatrix(Vectormath::Aos::Matrix4::identity())
{
    m_Camera->SetPerspective(kDefaultFieldOfViewDegrees, kDefaultAspectRatio, kDefaultNearClipMetres,
                             kDefaultFarClipMetres);
}

CameraComponent::~CameraComponent() {}

const ComponentType* CameraComponent::Type()
{
    // Cameras exist only where code makes them.
    return DefineComponentType<CameraComponent>(L"Camera", Component::Type(), nullptr, nullptr);
}

const ComponentType* CameraComponent::GetType() const
{
    return Type();
}

void CameraComponent::AddRequiredComponents(Actor* actor)
{
    if (!actor)
        return;
    // An existing transform is kept, so calling this again adds no second one.
    if (!actor->GetComponent(transforms::TransformComponent::Type()))
        actor->AddComponent(component_ptr<Component>(new transforms::TransformComponent()));
}

// The reference is to a member that the next call overwrites, so a caller that needs an earlier
// projection must copy it.
const Vectormath::Aos::Matrix4& CameraComponent::GetProjectionTransform() const
{
    m_Camera->GetProjection(m_Projection.get());
    m_ProjectionMatrix = m_Projection->GetMatrix4();
    return m_ProjectionMatrix;
}

}  // namespace cameras
}  // namespace componentsold
}  // namespace qx
