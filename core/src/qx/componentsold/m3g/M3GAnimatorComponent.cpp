#include "qx/componentsold/m3g/M3GAnimatorComponent.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Transformable.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "vectormath/Vectormath.h"

namespace qx {
namespace componentsold {
namespace m3g {

namespace {

constexpr int32_t kDeserializePriority = 100;

}  // namespace

M3GAnimatorComponent::M3GAnimatorComponent() : m_CopyPose(false), m_Time(0) {}

M3GAnimatorComponent::~M3GAnimatorComponent() {}

const ComponentType* M3GAnimatorComponent::Type()
{
    return DefineComponentType<M3GAnimatorComponent>(L"M3GAnimatorComponent", Component::Type(), &Create,
                                                     &Deserialize);
}

const ComponentType* M3GAnimatorComponent::GetType() const
{
    return Type();
}

component_ptr<Component> M3GAnimatorComponent::Create()
{
    return component_ptr<Component>(new M3GAnimatorComponent());
}

void M3GAnimatorComponent::Deserialize(const component_ptr<Component>& component,
                                       const serialization::Object& /*record*/,
                                       SceneDeserializer& /*deserializer*/)
{
    component_ptr<M3GAnimatorComponent> animator = component_ptr_cast<M3GAnimatorComponent>(component);
    if (animator)
        animator->InternalBindTarget();
}

int32_t M3GAnimatorComponent::GetDeserializePriority() const
{
    return kDeserializePriority;
}

void M3GAnimatorComponent::InternalBindTarget()
{
    const component_ptr<GroupComponent> group = GetComponent<GroupComponent>();
    if (group) {
        // A group stands in for an animated node of a model file: its pose
        // is what moves the actor. A group that failed to load leaves no
        // target.
        m_CopyPose = true;
        m_Target = group->GetGroup();
        return;
    }
    m_CopyPose = false;
    const component_ptr<MeshComponent> mesh = GetComponent<MeshComponent>();
    if (mesh)
        m_Target = mesh->GetMesh();
}

void M3GAnimatorComponent::Animate(qx::Timestep step)
{
    const Actor* actor = GetActorPointer();
    if (!actor || !actor->IsEnabled())
        return;
    // Wrapping addition: the clock is never reset, and a signed overflow
    // after weeks of play must not be undefined.
    m_Time = static_cast<int32_t>(static_cast<uint32_t>(m_Time) + static_cast<uint32_t>(step.GetMilliseconds()));
    if (!m_Target)
        return;
    m_Target->Animate(m_Time);
    if (m_CopyPose)
        InternalCopyPose();
}

void M3GAnimatorComponent::InternalCopyPose()
{
    const ::m3g::Transformable* pose = dynamic_cast<const ::m3g::Transformable*>(m_Target.get());
    transforms::TransformComponent* transform = GetActorPointer()->GetTransformComponent();
    // The group component that set copy pose required a transform; one
    // removed since then leaves nothing to move.
    if (!pose || !transform)
        return;
    float orientation[4];
    float translation[3];
    float scale[3];
    pose->GetOrientationQuat(orientation);
    pose->GetTranslation(translation);
    pose->GetScale(scale);
    transform->SetLocalRotation(
        Vectormath::Aos::Quat(orientation[0], orientation[1], orientation[2], orientation[3]));
    transform->SetLocalPosition(Vectormath::Aos::Vector3(translation[0], translation[1], translation[2]));
    transform->SetLocalScale(Vectormath::Aos::Vector3(scale[0], scale[1], scale[2]));
}

}  // namespace m3g
}  // namespace componentsold
}  // namespace qx
