/*
 * Rocks a bonnet mesh by turning its actor's transform along a noise curve. Entering a scene finds
 * the mesh, the transform and the nearest car above, then sets up the mesh's drawing state and
 * hides the parent's node. Each update moves a noise time forward in proportion to the car's
 * speed, samples the curve at two places and writes the result as the local rotation. The rotation
 * is computed from the noise time alone and replaces the previous one, so errors do not build up
 * over frames.
 */
#include "zarn/car/effects/CarBonnetComponent.h"

#include <cmath>

#include "general/math/PerlinNoise.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;

namespace {

qx::log::LogBuffer g_Warn("Car/CarBonnetComponent/warn", &qx::log::warn, true, false);

// Degrees of amplitude to half an angle in radians (pi / 360).
constexpr float kHalfRadiansPerDegree = 0.008726647f;
// The pitch reads the noise curve this far from the roll, so the two do
// not move together.
constexpr float kPitchNoiseOffset = 2000.0f;
// Steps arrive in milliseconds, while the bonnet speed tweak is applied per second.
constexpr float kSecondsPerMillisecond = 0.001f;

}  // namespace

CarBonnetComponent::CarBonnetComponent() {}

CarBonnetComponent::~CarBonnetComponent() {}

const cs::ComponentType* CarBonnetComponent::Type()
{
    return cs::DefineComponentType<CarBonnetComponent>(
        L"CarBonnetComponent", general::components::UpdateComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* CarBonnetComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> CarBonnetComponent::Create()
{
    return cs::component_ptr<cs::Component>(new CarBonnetComponent());
}

void CarBonnetComponent::Deserialize(const cs::component_ptr<cs::Component>&, const qx::serialization::Object&,
                                     cs::SceneDeserializer&)
{
}

void CarBonnetComponent::OnActorAddedToScene(cs::Scene* scene)
{
    general::components::UpdateComponent::OnActorAddedToScene(scene);
    cs::Actor* actor = GetActorPointer();
    if (!actor)
        return;
    m_Mesh = cs::component_ptr_cast<cs::m3g::MeshComponent>(actor->GetComponent(cs::m3g::MeshComponent::Type()));
    m_Transform = cs::component_ptr_cast<cs::transforms::TransformComponent>(
        actor->GetComponent(cs::transforms::TransformComponent::Type()));
    // The search below stops as soon as a car is held, so the old one must be dropped for a new
    // scene to be searched.
    m_Car.reset();
    for (const cs::Actor* up = actor; up && !m_Car; up = up->GetParent())
        m_Car = cs::component_ptr_cast<RaycastCarComponent>(up->GetComponent(RaycastCarComponent::Type()));
    // Names just the first missing part, in the order mesh, transform, car. The setup carries on
    // regardless, so a mesh without a car is still given its layer and depth settings.
    if (!m_Mesh || !m_Transform || !m_Car)
        QX_LOG(g_Warn) << GetDebugID() << " lacks its " << (!m_Mesh ? "mesh" : !m_Transform ? "transform" : "car")
                       << ": the bonnet does not rock\n";

    if (m_Mesh && m_Mesh->GetMesh()) {
        m3g::Mesh& mesh = *m_Mesh->GetMesh();
        m3g::AppearanceBase* appearance = mesh.GetAppearance(0);
        if (!appearance) {
            const midp::ReferenceCountedPointer<m3g::Appearance> made(new m3g::Appearance());
            mesh.SetAppearance(0, made.get());
            // Read back from the mesh, because the local pointer gives up its reference at the end
            // of this block.
            appearance = mesh.GetAppearance(0);
        }
        if (appearance) {
            // Drawn after the lower layers and over whatever lies in front of
            // it, while still writing depth.
            appearance->SetLayer(kBonnetLayer);
            // The depth switches live on the compositing mode, so one has to exist. A mode already
            // there is changed in place and keeps its other settings; whatever else shares it gets
            // the same depth switches.
            if (!appearance->GetCompositingMode()) {
                const midp::ReferenceCountedPointer<m3g::CompositingMode> mode(new m3g::CompositingMode());
                appearance->SetCompositingMode(mode.get());
            }
            appearance->GetCompositingMode()->SetDepthTestEnable(false);
            appearance->GetCompositingMode()->SetDepthWriteEnable(true);
        }
    }
    if (cs::Actor* parent = actor->GetParent()) {
        if (cs::m3g::NodeComponent* group = parent->GetNodeComponent())
            group->SetVisible(false);
    }
}

void CarBonnetComponent::Update(const qx::Timestep& step)
{
    if (!m_Mesh || !m_Transform || !m_Car)
        return;
    const cs::Actor* actor = m_Mesh->GetActorPointer();
    // While the bonnet is out of view the noise time stands still, and the rocking resumes from
    // where it stopped.
    if (!actor || !actor->IsEnabled() || !m_Mesh->IsVisible() || !m_Mesh->IsParentVisible())
        return;
    const debug::Tweaks& tweaks = m_Tweaks ? *m_Tweaks : *debug::Tweaks::GetInstance();
    const float maxSpeed = m_Car->GetMaxSpeed();
    // A maximum speed of 0 gives a fraction of 0 instead of a division by zero. A negative forward
    // speed gives a negative fraction, which runs the noise time backwards.
    const float speedFraction = maxSpeed > 0.0f ? m_Car->GetForwardSpeed() / maxSpeed : 0.0f;
    const float seconds = kSecondsPerMillisecond * static_cast<float>(step.GetMilliseconds());
    // With a tweak of 2, a step of 16 ms and half the maximum speed this is 2 * 0.016 * 0.5 =
    // 0.016. At standstill it is 0, so the bonnet holds its last pose and does not swing back to
    // level.
    const float advance = tweaks.m_CameraBonnetSpeed * seconds * speedFraction;
    // A NaN here would stay in the noise time for the rest of the race.
    if (std::isfinite(advance))
        m_NoiseTime += advance;

    const float rollNoise = general::math::PerlinNoise::Noise1(m_NoiseTime);
    const float pitchNoise = general::math::PerlinNoise::Noise1(m_NoiseTime + kPitchNoiseOffset);
    // Half angles, as a quaternion takes the sine and cosine of half the rotation. A tweak of 2
    // degrees with noise 0.5 is a roll of 1 degree, so r is about 0.0087. The product built from r
    // and p below has unit length by itself and needs no normalizing.
    const float r = tweaks.m_CameraBonnetRoll * rollNoise * kHalfRadiansPerDegree;
    const float p = tweaks.m_CameraBonnetPitch * pitchNoise * kHalfRadiansPerDegree;
    // The roll about Z after the pitch about X.
    m_Transform->SetLocalRotation(Vectormath::Aos::Quat(std::sin(p) * std::cos(r), std::sin(p) * std::sin(r),
                                                        std::cos(p) * std::sin(r), std::cos(p) * std::cos(r)));
}

}  // namespace car
}  // namespace zarn
