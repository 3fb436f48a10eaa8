/*
 * Drives a mesh's visibility, and in tail-light mode its tint, from the car's brake input.
 * Entering a scene looks up the mesh first and the input state second; while there is no input
 * state the light is left as it is. The frame update, activation and the tail-light switch all go
 * through UpdateLights, which works out the look afresh from the current input and flag, so no
 * earlier brake state has to be remembered.
 */
#include "zarn/car/effects/BrakelightComponent.h"

#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "zarn/car/input/VehicleInputStateComponent.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;

BrakelightComponent::BrakelightComponent() : UpdateComponent(qx::String()), m_TailLightsEnabled(false) {}

BrakelightComponent::~BrakelightComponent() {}

const cs::ComponentType* BrakelightComponent::Type()
{
    return cs::DefineComponentType<BrakelightComponent>(L"BrakelightComponent", UpdateComponent::Type(), &Create,
                                                         &Deserialize);
}

const cs::ComponentType* BrakelightComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> BrakelightComponent::Create()
{
    return cs::component_ptr<cs::Component>(new BrakelightComponent());
}

void BrakelightComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                      const qx::serialization::Object& record, cs::SceneDeserializer& deserializer)
{
    UpdateComponent::Deserialize(component, record, deserializer);
}

void BrakelightComponent::OnActorAddedToScene(cs::Scene* scene)
{
    UpdateComponent::OnActorAddedToScene(scene);
    cs::Actor* actor = GetActorPointer();
    if (!actor)
        return;
    const cs::Actor::ActorPtr child = actor->FindChild(L"mesh");
    // Assigned on both paths, so a mesh found in an earlier scene is not kept when the child is
    // absent.
    m_Mesh = child ? cs::component_ptr_cast<cs::m3g::MeshComponent>(child->GetComponent(cs::m3g::MeshComponent::Type()))
                   : cs::component_ptr<cs::m3g::MeshComponent>();
    if (!m_Mesh)
        return;
    for (cs::Actor* a = actor; a && !m_InputState; a = a->GetParent())
        m_InputState = cs::component_ptr_cast<VehicleInputStateComponent>(
            a->GetComponent(VehicleInputStateComponent::Type()));
}

void BrakelightComponent::Update(const qx::Timestep& /*step*/)
{
    UpdateLights();
}

void BrakelightComponent::OnActivated()
{
    // Deactivation hid the mesh; this sets it again at once instead of at the next frame update.
    UpdateLights();
}

void BrakelightComponent::OnDeactivated()
{
    if (m_Mesh)
        m_Mesh->SetVisible(false);
}

void BrakelightComponent::SetTailLightsEnabled(bool enabled)
{
    m_TailLightsEnabled = enabled;
    UpdateLights();
}

void BrakelightComponent::UpdateLights()
{
    // Only a light that found its mesh looks for the inputs.
    if (!m_InputState)
        return;
    // Any positive input counts as braking: 0.05 lights the mesh just as 1.0 does.
    const bool braking = m_InputState->GetInput(VehicleInputStateComponent::kBrake) > 0.0f;
    if (!m_TailLightsEnabled) {
        m_Mesh->SetVisible(braking);
        return;
    }
    m_Mesh->SetVisible(true);
    if (::m3g::Mesh* mesh = m_Mesh->GetMesh().get()) {
        const float tint = braking ? 1.0f : kTailLightTint;
        // One factor for red, green and blue changes the brightness and not the hue: 1 for each
        // while braking, 0.25 for each otherwise, with alpha kept at 1.
        mesh->SetColor(tint, tint, tint, 1.0f);
    }
}

}  // namespace car
}  // namespace zarn
