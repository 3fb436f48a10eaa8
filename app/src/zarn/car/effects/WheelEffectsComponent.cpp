/*
 * Turns a wheel's state into smoke: each update derives one amount from 0 to 1, scales it to an
 * emission rate and gives that rate to the particle systems found below the actor. The colour
 * travels separately through a timed fade, so a change of ground does not jump. Wheel, car and
 * particle systems are looked up when the actor enters a scene, and updates reuse those handles.
 * Within an update, rate and visibility are set first, because the later placing and stepping pass
 * skips hidden systems.
 */
#include "zarn/car/effects/WheelEffectsComponent.h"

#include <algorithm>
#include <cmath>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleEffect.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/GroundMaterial.h"
#include "zarn/rendering/ParticleSystemComponent.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
using rendering::ParticleSystemComponent;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

const qx::Color ROAD_SMOKE_COLOR(255, 255, 255, 255);
const qx::Color DIRT_SMOKE_COLOR(155, 119, 91, 255);
const qx::Color SAND_SMOKE_COLOR(255, 235, 198, 255);

namespace {

qx::log::LogBuffer g_Warn("Car/WheelEffectsComponent/warn", &qx::log::warn, true, false);

constexpr float kColorByte = 255.0f;

// A NaN passes through unchanged, since both comparisons with it are false. The finite check at
// the end of InternalSmokeAmount relies on that to catch a bad slip angle.
float Clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

// Materials without a case of their own fall back to the road's white.
const qx::Color& GroundSmokeColor(physics::GroundMaterial material)
{
    switch (material) {
    case physics::kGroundGravel:
    case physics::kGroundDirt:
    case physics::kGroundGrass:
        return DIRT_SMOKE_COLOR;
    case physics::kGroundSand:
        return SAND_SMOKE_COLOR;
    default:
        return ROAD_SMOKE_COLOR;
    }
}

// Walks the tree depth first, an actor's own systems before those of its children, and appends to
// the list without clearing it.
void CollectParticleSystems(const cs::Actor& actor, orvostl::vector<cs::component_ptr<ParticleSystemComponent>>& out)
{
    for (const cs::owner_component_ptr& entry : actor.GetComponents()) {
        if (cs::component_ptr<ParticleSystemComponent> system = entry.Handle<ParticleSystemComponent>())
            out.push_back(system);
    }
    for (const boost::shared_ptr<cs::Actor>& child : actor.GetChildren()) {
        if (child)
            CollectParticleSystems(*child, out);
    }
}

// Emitted particles live on after the rate drops to 0: the system stays
// drawn until the last one dies.
void ShowWhileAlive(ParticleSystemComponent& system, bool emitting)
{
    const ParticleSystemComponent::EffectPtr& effect = system.GetEffect();
    system.SetVisible(emitting || (effect && effect->IsActive()));
}

}  // namespace

qx::Color SmokeColorFade::GetCurrent() const
{
    // Also keeps a zero duration away from the division below.
    if (duration <= 0 || elapsed >= duration)
        return end;
    return qx::Color::Interpolate(start, end, static_cast<float>(elapsed) / static_cast<float>(duration));
}

void SmokeColorFade::FadeTo(const qx::Color& target, int durationMs)
{
    // Update passes a target every frame; without this return the same target would restart the
    // fade each time and the colour would never arrive.
    if (target == end)
        return;
    // Must come before the other fields change, because GetCurrent reads them. A fade from road to
    // dirt interrupted at 125 of 250 ms restarts from the halfway colour, red about 205, without a
    // jump.
    start = GetCurrent();
    end = target;
    elapsed = 0;
    duration = durationMs;
}

void SmokeColorFade::Advance(int milliseconds)
{
    // At 240 of 250 ms, a step of 16 stops at 250 instead of 256.
    if (milliseconds > 0)
        elapsed = std::min(elapsed + milliseconds, duration);
    elapsed = std::max(0, std::min(elapsed, duration));
}

const wchar_t* const WheelEffectsComponent::kLocalSmokePrefab = L"/published/cars/effects/local_wheel_smoke.prefabs.sb";
const wchar_t* const WheelEffectsComponent::kEnemySmokePrefab = L"/published/cars/effects/enemy_wheel_smoke.prefabs.sb";
const wchar_t* const WheelEffectsComponent::kSmokeActorName = L"wheelsmoke";

WheelEffectsComponent::WheelEffectsComponent() {}

WheelEffectsComponent::~WheelEffectsComponent() {}

const cs::ComponentType* WheelEffectsComponent::Type()
{
    return cs::DefineComponentType<WheelEffectsComponent>(
        L"WheelEffectsComponent", general::components::UpdateComponent::Type(), nullptr, nullptr);
}

const cs::ComponentType* WheelEffectsComponent::GetType() const
{
    return Type();
}

void WheelEffectsComponent::OnActorAddedToScene(cs::Scene* scene)
{
    general::components::UpdateComponent::OnActorAddedToScene(scene);
    const cs::Actor* own = GetActorPointer();
    if (!own)
        return;
    // Wheel and car may sit on different ancestors, so the climb goes on until both are found or
    // the root is passed.
    for (const cs::Actor* actor = own; actor && (!m_Wheel || !m_Car); actor = actor->GetParent()) {
        if (!m_Wheel)
            m_Wheel = cs::component_ptr_cast<RaycastWheelComponent>(actor->GetComponent(RaycastWheelComponent::Type()));
        if (!m_Car)
            m_Car = cs::component_ptr_cast<RaycastCarComponent>(actor->GetComponent(RaycastCarComponent::Type()));
    }
    // With both missing, the message names the wheel.
    if (!m_Wheel || !m_Car)
        QX_LOG(g_Warn) << GetDebugID() << " has no " << (m_Wheel ? "car" : "wheel")
                       << " above it: its smoke stays off\n";

    m_ParticleSystems.clear();
    CollectParticleSystems(*own, m_ParticleSystems);
    for (const cs::component_ptr<ParticleSystemComponent>& system : m_ParticleSystems) {
        if (cs::Actor* actor = system->GetActorPointer()) {
            // UpdateParticleSystemComponents later writes a world position through
            // SetLocalPosition, which depends on this setting.
            if (cs::transforms::TransformComponent* transform = actor->GetTransformComponent())
                transform->SetWorldSpace(true, true);
        }
        system->SetRate(0.0f);
        ShowWhileAlive(*system, false);
    }
}

float WheelEffectsComponent::InternalSmokeAmount(qx::Color& target) const
{
    // Set before the early return, so a wheel off the ground fades back to the road colour.
    target = ROAD_SMOKE_COLOR;
    if (!m_Wheel || !m_Car || !m_Wheel->IsInContact())
        return 0.0f;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    float amount = 0.0f;
    const float minimum = tweaks.m_CarsMinSlipAngleForSmoke;
    const float range = tweaks.m_CarsMaxSmokeSlipAngle - minimum;
    // Skips equal or reversed limits, which would divide by zero or flip the scale. With limits of
    // 10 and 30, a slip of -20 gives (20 - 10) / 20 = 0.5.
    if (range > 0.0f)
        amount = Clamp01((std::fabs(m_Wheel->GetSlipAngle()) - minimum) / range);
    // The sources are combined by maximum, not added, so the strongest one alone sets the amount.
    if (m_Car->GetTractionScale() < kThrottleSmokeTraction)
        amount = std::max(amount, m_Car->GetThrottlePosition());
    amount = std::max(amount, m_Car->GetLaunchThrottle());
    const WheelCollisionInfo& ground = m_Wheel->GetCollisionInfo();
    // The material matters only for this ground type; elsewhere the smoke stays white. At 11.176
    // m/s the dust amount is about 0.5.
    if (ground.groundMaterialType == physics::kGroundOffroad) {
        amount = std::max(amount, Clamp01(m_Wheel->GetContactSpeed() * kOffroadDustPerSpeed));
        target = GroundSmokeColor(ground.groundMaterial);
    }
    // A NaN from a broken wheel state would reach every emitter's rate.
    return std::isfinite(amount) ? Clamp01(amount) : 0.0f;
}

void WheelEffectsComponent::Update(const qx::Timestep& step)
{
    qx::Color target;
    // Fills the target colour as well, so it has to run before FadeTo.
    m_SmokeAmount = InternalSmokeAmount(target);
    m_SmokeColor.FadeTo(target, kColorFadeMs);
    m_SmokeColor.Advance(static_cast<int>(step.GetMilliseconds()));
    m_Rate = m_SmokeAmount * debug::Tweaks::GetInstance()->m_CarsMaxSmokeParticleSystemRate;
    for (const cs::component_ptr<ParticleSystemComponent>& system : m_ParticleSystems) {
        if (!system)
            continue;
        system->SetRate(m_Rate);
        ShowWhileAlive(*system, m_Rate > 0.0f);
    }
    UpdateParticleSystemComponents(step);
}

void WheelEffectsComponent::UpdateParticleSystemComponents(const qx::Timestep& step)
{
    const cs::Actor* own = GetActorPointer();
    cs::transforms::TransformComponent* transform = own ? own->GetTransformComponent() : nullptr;
    // Without a transform of its own, the actor's systems are neither placed nor stepped.
    if (!transform)
        return;
    const Matrix4& world = transform->GetWorldTransform();
    // The first three columns, no translation.
    const Matrix4 rotation(world.getCol(0), world.getCol(1), world.getCol(2), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    const Vector3 position = world.getTranslation();
    const qx::Color color = m_SmokeColor.GetCurrent();
    unsigned char alpha = 0, red = 0, green = 0, blue = 0;
    color.GetARGB(alpha, red, green, blue);

    for (const cs::component_ptr<ParticleSystemComponent>& system : m_ParticleSystems) {
        if (!system)
            continue;
        cs::Actor* actor = system->GetActorPointer();
        // The step precedes the writes below, so it runs with the rotation, colour and position of
        // the previous update. Systems that are hidden or disabled miss the step but are still
        // coloured and placed, ready for when they show again.
        if (actor && actor->IsEnabled() && system->IsVisible() && system->IsParentVisible())
            system->OnUpdate(step);
        if (const ParticleSystemComponent::EffectPtr& effect = system->GetEffect()) {
            for (int i = 0; i < effect->GetEmitterCount(); ++i) {
                if (particles::Emitter* emitter = effect->GetEmitter(i))
                    emitter->SetTransformTo(rotation);
            }
            // Alpha goes last here, though GetARGB returns it first. Bytes become fractions:
            // dirt's red of 155 is about 0.61.
            effect->SetColor(red / kColorByte, green / kColorByte, blue / kColorByte, alpha / kColorByte);
        }
        if (cs::transforms::TransformComponent* placed = actor ? actor->GetTransformComponent() : nullptr)
            placed->SetLocalPosition(position);
    }
}

}  // namespace car
}  // namespace zarn
