/*
 * Turns a car's collisions into lost health. OnEvent sends an enter event, by the other body's
 * collision group, to the driver-car path or the traffic and track path; each reads its damage
 * from a step curve, applies its own exemptions and ends in InternalApplyDamage, the gate that
 * direct damage from ApplyDamage also passes. The time since the last contact with another
 * driver's car links the two paths: on a car that is not local it helps decide whether a wall or
 * traffic hit may take the last of the health. Health received from the remote side is written
 * directly, past the gate.
 */
#include "zarn/car/damage/HealthComponent.h"

#include <algorithm>
#include <cmath>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "zarn/car/damage/HealthLog.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sync/ScoringState.h"
#include "zarn/debug/Cheats.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/OBBCCDTransformIntegrator.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/ids/PowerUpID.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

namespace {

constexpr int32_t kCollisionEnterEvent = physics::OnCollisionEnterEvent::kEventId;
constexpr int32_t kCollisionStayEvent = physics::OnCollisionStayEvent::kEventId;

}  // namespace

// Starts the driver-hit timer at the full window, so the strict less-than test in
// InternalOnEnvironmentCollision does not take a new car for one that was just hit.
HealthComponent::HealthComponent()
    : m_TimeSinceDriverHit(debug::Tweaks::GetInstance()->m_AIAfterCollisionDamageTimer)
{
}

HealthComponent::~HealthComponent()
{
    // The registration was given a raw this pointer, so it has to end before the object does.
    m_EventRegistration.Unregister();
}

const cs::ComponentType* HealthComponent::Type()
{
    return cs::DefineComponentType<HealthComponent>(L"HealthComponent", Component::Type(), &Create, &Deserialize);
}

const cs::ComponentType* HealthComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> HealthComponent::Create()
{
    return cs::component_ptr<cs::Component>(new HealthComponent());
}

void HealthComponent::Deserialize(const cs::component_ptr<cs::Component>&, const sb::Object&, cs::SceneDeserializer&) {}

const debug::Tweaks& HealthComponent::InternalTweaks() const
{
    return m_Tweaks ? *m_Tweaks : *debug::Tweaks::GetInstance();
}

void HealthComponent::OnAddedToActor(cs::Actor* actor)
{
    Component::OnAddedToActor(actor);
    // An actor that is not in a scene yet is left to OnActorAddedToScene.
    if (actor && actor->GetScene())
        InternalListen();
}

void HealthComponent::OnActorAddedToScene(cs::Scene* scene)
{
    Component::OnActorAddedToScene(scene);
    InternalListen();
}

void HealthComponent::InternalListen()
{
    const cs::Actor* actor = GetActorPointer();
    if (!actor)
        return;
    const cs::component_ptr<general::components::EventsComponent> events =
        cs::component_ptr_cast<general::components::EventsComponent>(
            actor->GetComponent(general::components::EventsComponent::Type()));
    if (events)
        m_EventRegistration.Register(events.get(), this);
}

void HealthComponent::OnActorDestroyed()
{
    m_EventRegistration.Unregister();
    Component::OnActorDestroyed();
}

bool HealthComponent::OnEvent(const qx::Event& event)
{
    // An event of a collision id without a collision behind it does nothing.
    const int32_t id = event.GetEventId();
    if (id == kCollisionEnterEvent) {
        const auto* enter = dynamic_cast<const physics::OnCollisionEnterEvent*>(&event);
        return enter && InternalOnCollisionEnter(enter->info);
    }
    // A continuing contact does no damage and is reported as not handled. It only restarts the
    // driver-hit timer, so a car being pushed by another driver can be wrecked by a wall during
    // the push and for the length of the window after it.
    if (id == kCollisionStayEvent) {
        const auto* stay = dynamic_cast<const physics::OnCollisionStayEvent*>(&event);
        if (stay && !m_Local && stay->info.bodyB &&
            physics::OBBCCDTransformIntegrator::GetEffectiveCollisionGroup(*stay->info.bodyB) == kGroupDriverCar)
            m_TimeSinceDriverHit = 0.0f;
    }
    return false;
}

void HealthComponent::SetMaxHealth(float maxHealth)
{
    QX_FAIL_NOT_FINITE(g_HealthWarn, maxHealth);
    m_MaxHealth = maxHealth;
    m_Health = maxHealth;
}

// Leaves the curves, the side, the invulnerability and the any-source setting as they were.
void HealthComponent::ResetHealth()
{
    m_Health = m_MaxHealth;
    m_LastDamage = 0.0f;
    m_TimeSinceDamage = kNeverDamaged;
    m_TimeSinceDriverHit = debug::Tweaks::GetInstance()->m_AIAfterCollisionDamageTimer;
    m_LastCollision = physics::CollisionInfo();
}

void HealthComponent::Update(const qx::Timestep& step)
{
    const float seconds = step.GetSeconds();
    m_TimeSinceDamage += seconds;
    // The local car's damage rules do not consult this timer, so it stands still there.
    if (!m_Local)
        m_TimeSinceDriverHit += seconds;
}

void HealthComponent::ApplyDamage(float amount, bool forced)
{
    // A NaN would stick in the health and no car could ever be wrecked.
    QX_FAIL_NOT_FINITE(g_HealthWarn, amount);
    InternalApplyDamage(amount, nullptr, forced);
}

void HealthComponent::ApplyDamage(float amount, const physics::CollisionInfo& info, bool forced)
{
    QX_FAIL_NOT_FINITE(g_HealthWarn, amount);
    InternalApplyDamage(amount, &info, forced);
}

// The checks come before the first write, so a refused hit leaves the health, the damage clock and
// the last collision untouched. A null info means damage without a collision: it skips the cheats
// and keeps the previous m_LastCollision.
bool HealthComponent::InternalApplyDamage(float amount, const physics::CollisionInfo* info, bool forced)
{
    // The curves give finite amounts; the public entries refuse the rest.
    if (!std::isfinite(amount))
        return false;
    if (m_Health <= 0.0f || m_Invulnerable || !(m_AnySourceDamage || forced))
        return false;
    if (info) {
        const debug::Cheats& cheats = *debug::Cheats::GetInstance();
        if (m_Local ? cheats.PlayerInvulnerable : cheats.OpponentsInvulnerable)
            return false;
    }
    m_Health = std::max(0.0f, m_Health - amount);
    // The full amount is recorded, not the health actually lost: 50 against 30 health leaves 0 and
    // records 50.
    m_LastDamage = amount;
    m_TimeSinceDamage = 0.0f;
    if (info)
        m_LastCollision = *info;
    return true;
}

// A step function without interpolation: with thresholds 5, 10 and 20, a strength of 4.9 gives 0,
// 5 gives the minimum damage, 10 the middle and 20 the maximum.
float HealthComponent::GetDamage(const debug::DamageCurve& table, float strength)
{
    // The thresholds are strict: a strength of exactly the mid point gives
    // the mid damage. NaN compares false everywhere and would otherwise
    // read as the maximum.
    if (std::isnan(strength) || strength < table.m_MinStrength)
        return 0.0f;
    if (strength < table.m_MidStrength)
        return table.m_MinDamage;
    if (strength < table.m_MaxStrength)
        return table.m_MidDamage;
    return table.m_MaxDamage;
}

void HealthComponent::SetDamageTables(const debug::DamageCurve* driver, const debug::DamageCurve* traffic,
                                      const debug::DamageCurve* track)
{
    m_DriverTable = driver;
    m_TrafficTable = traffic;
    m_TrackTable = track;
}

int HealthComponent::CalculateCollisionType(const physics::CollisionInfo& info) const
{
    if (!info.bodyA)
        return CollisionFront;
    const physics::RigidBodyComponent& body = *info.bodyA;
    const Matrix4 world = body.GetWorldTransform();
    const Vector3 centre = (world * Vectormath::Aos::Point3(body.GetCCDCentre())).getXYZ();
    const Vector3 forward = -world.getCol(2).getXYZ();
    const float along = Vectormath::Aos::dot(forward, info.averagePosition - centre);
    if (std::fabs(along) < kSideHitLengthFraction * body.GetCCDHalfExtents().getZ())
        return CollisionSide;
    return along > 0.0f ? CollisionFront : CollisionBack;
}

bool HealthComponent::InternalOnCollisionEnter(const physics::CollisionInfo& info)
{
    if (!info.bodyB)
        return false;
    const int group = physics::OBBCCDTransformIntegrator::GetEffectiveCollisionGroup(*info.bodyB);
    switch (group) {
    case kGroupDriverCar:
        return InternalOnDriverCollision(info);
    case kGroupTrafficCar:
    case kGroupHostileTraffic:
    case kGroupTrack:
        return InternalOnEnvironmentCollision(info, group);
    default:
        return false;
    }
}

bool HealthComponent::InternalOnDriverCollision(const physics::CollisionInfo& info)
{
    if (!m_DriverTable || !info.bodyA)
        return false;
    // The car that drove into the other takes nothing from the hit.
    const float own = std::fabs(Vectormath::Aos::dot(info.normal, info.bodyA->GetLinearVelocity()));
    const float other = std::fabs(Vectormath::Aos::dot(info.normal, info.bodyB->GetLinearVelocity()));
    // Speeds are compared along the contact normal, without their sign. At 20 against 5 the faster
    // car is spared; at equal speeds the test is false and the hit goes on to the curve.
    if (own > other)
        return false;
    const float damage = GetDamage(*m_DriverTable, info.relativeNormalVelocity);
    if (!(damage > 0.0f))
        return false;
    const debug::Tweaks& tweaks = InternalTweaks();
    float scale = tweaks.m_DamageFrontScale;
    switch (CalculateCollisionType(info)) {
    case CollisionSide:
        scale = tweaks.m_DamageSideScale;
        break;
    case CollisionBack:
        scale = tweaks.m_DamageBackScale;
        break;
    default:
        break;
    }
    // Forced, so it counts even when any-source damage is off. A curve damage of 10 with a side
    // scale of 1.5 arrives as 15.
    ApplyDamage(damage * scale, info, true);
    // Opens the window in which a wall or traffic hit may finish this car, whether or not the gate
    // took the damage.
    if (!m_Local)
        m_TimeSinceDriverHit = 0.0f;
    return true;
}

bool HealthComponent::InternalOnEnvironmentCollision(const physics::CollisionInfo& info, int group)
{
    // Hostile traffic shares the traffic curve; its group matters again only in the wreck test
    // below.
    const debug::DamageCurve* table = group == kGroupTrack ? m_TrackTable : m_TrafficTable;
    if (!table)
        return false;
    const float damage = GetDamage(*table, info.relativeNormalVelocity);

    boost::shared_ptr<RaycastDriver> driver;
    if (const cs::Actor* actor = GetActorPointer()) {
        if (const cs::component_ptr<RaycastCarComponent> car = actor->FindComponent<RaycastCarComponent>())
            driver = car->GetOwnerDriver();
    }
    // Overdrive cancels wall and traffic damage altogether; a car whose driver is not found gets
    // no such exemption.
    if (driver && driver->IsUsingPowerUp(powerups::Overdrive))
        return false;
    if (!(damage > 0.0f))
        return false;
    // With 10 health left, a hit of 9 counts and leaves 1, while a hit of 10 needs EMP, hostile
    // traffic or a recent driver hit. A hit that does not count is dropped whole, not trimmed to
    // leave some health.
    if (!m_Local) {
        // A wall or traffic hit alone never wrecks a car other than the
        // player's.
        const bool counts = damage < m_Health || (driver && driver->IsAffectedByPowerUp(powerups::EMP)) ||
                            group == kGroupHostileTraffic ||
                            m_TimeSinceDriverHit < InternalTweaks().m_AIAfterCollisionDamageTimer;
        if (!counts)
            return false;
    }
    // Not forced, so it does nothing while only forced damage counts.
    return InternalApplyDamage(damage, &info, false);
}

void HealthComponent::PrepareUpdate(multiplayer::ScoringState& state) const
{
    state.health = m_Health;
}

void HealthComponent::ApplyUpdate(const multiplayer::ScoringState& state)
{
    QX_FAIL_NOT_FINITE(g_HealthWarn, state.health);
    // A record repeating the current health must not restart the damage clock.
    if (state.health == m_Health)
        return;
    // Old minus new: 80 to 65 records 15, and a rise records a negative amount. Invulnerability
    // and cheats are not consulted, and m_LastCollision stays as it was.
    m_LastDamage = m_Health - state.health;
    m_TimeSinceDamage = 0.0f;
    m_Health = state.health;
}

}  // namespace car
}  // namespace zarn
