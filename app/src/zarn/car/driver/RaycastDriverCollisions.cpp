// The raycast driver's reactions to the collisions of its car body.

#include <algorithm>
#include <cmath>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/math/math.h"
#include "zarn/car/simulation/ICollisionServices.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/simulation/TrackCollidableHitEvent.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/OBBCCDTransformIntegrator.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/ids/PowerUpID.h"
#include "zarn/rendering/EffectsManager.h"
#include "zarn/track/TrackCollidableComponent.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

namespace {

// The effect files and sounds, made once: a collision builds no names.
struct CollisionNames {
    qx::String smoke = L"/published/particles/impact_smoke.bin";
    qx::String sparksLow = L"/published/particles/impact_sparks_low.bin";
    qx::String sparksLowHighTier = L"/published/particles/impact_sparks_low_hightier.bin";
    qx::String sparksLow2HighTier = L"/published/particles/impact_sparks_low2_hightier.bin";
    qx::String sparksHigh = L"/published/particles/impact_sparks_high.bin";
    qx::String sparksHeavy = L"/published/particles/impact_sparks_heavy.bin";
    qx::String sparksZarn = L"/published/particles/impact_sparks_zarn.bin";
    qx::String cone = L"effects/collisions/cone";
    qx::String scrape = L"effects/collisions/scrape";
};

const CollisionNames& Names()
{
    // The function-local static is built by the first call rather than at program start, and later
    // calls return the same object without building a string again.
    static const CollisionNames names;
    return names;
}

// Collision groups of the other body.
constexpr int kGroupProp = 1;
constexpr int kGroupRaceCar = 2;
constexpr int kGroupTraffic = 4;
constexpr int kGroupGround = 8;
constexpr int kGroupWall = 16;

constexpr unsigned int kPreparedInstances = 2;
constexpr float kCollisionPi = 3.14159265358979f;
constexpr float kKphPerMetrePerSecond = 3.6f;
// Sparks stand a little inside the car's hull, towards its origin.
constexpr float kSparkPointScale = 0.85f;
// Low sparks only for contacts this close to the ground, metres.
constexpr float kLowSparkHeight = 0.2f;
// |z . n| below this: a contact on the car's side.
constexpr float kSideContact = 0.3f;
// Sliding along rather than into the other car, m/s.
constexpr float kScrapeNormalSpeed = 0.1f;
constexpr float kHeavyImpactSpeed = 5.0f;
constexpr float kSmokeImpactSpeed = 0.4f;
constexpr float kLowSparkMinSpeed = 1.0f;
constexpr float kUnderCarSparkMinSpeed = 1.5f;

// A contact without a second body yields 0, which equals none of the group constants. Callers may
// therefore dereference bodyB without a null check once they have matched a group.
int EffectiveGroup(const physics::CollisionInfo& info)
{
    return info.bodyB ? physics::OBBCCDTransformIntegrator::GetEffectiveCollisionGroup(*info.bodyB) : 0;
}

Matrix4 RotationOnly(const Matrix4& m)
{
    Matrix4 rotation = m;
    rotation.setTranslation(Vector3(0.0f, 0.0f, 0.0f));
    return rotation;
}

// +Y turned onto the normal by `share` of the angle between them. A
// normal straight down has no common perpendicular with +Y: it turns about
// X, which any perpendicular would do as well.
Matrix4 TurnedFromUp(const Vector3& normal, float share)
{
    const Vector3 up(0.0f, 1.0f, 0.0f);
    // For a normal of (1, 0, 0) the angle is 90 degrees and the cross product gives (0, 0, -1). A
    // share of 1 then carries +Y onto +X, while a share of 0.5 stops at 45 degrees between the
    // two.
    const float angle = qx::math::angleBetween(up, normal) * share;
    const Vector3 axis = Vectormath::Aos::cross(up, normal);
    const float axisLength = Vectormath::Aos::length(axis);
    if (!(axisLength > 1e-6f)) {
        if (Vectormath::Aos::dot(up, normal) >= 0.0f)
            return Matrix4::identity();
        return Matrix4::rotation(Quat::rotationX(angle));
    }
    return Matrix4::rotation(Quat::rotation(angle, axis / axisLength));
}

}  // namespace

// m_CollisionServices is looked at on every call, so it takes over even if it is set after the
// game's own object was made. That object is built on first need and kept.
ICollisionServices& RaycastDriver::InternalCollisionServices() const
{
    if (m_CollisionServices)
        return *m_CollisionServices;
    if (!m_GameCollisionServices)
        m_GameCollisionServices = MakeGameCollisionServices(*this);
    return *m_GameCollisionServices;
}

// Splits the low sparks by tier as InternalLowSparks does: sparksLow at tier 0, sparksLowHighTier
// at the others. Without an effects manager nothing is prepared, and no later attempt is noted.
void RaycastDriver::InternalPrepareCollisionEffects()
{
    const boost::shared_ptr<rendering::EffectsManager> effects = GetEffectsManager();
    if (!effects)
        return;
    const int tier = InternalCollisionServices().GetTier();
    effects->AllocateEffect(Names().sparksZarn, kPreparedInstances);
    if (tier == 0) {
        effects->AllocateEffect(Names().sparksLow, kPreparedInstances);
    } else {
        effects->AllocateEffect(Names().sparksLow2HighTier, kPreparedInstances);
        effects->AllocateEffect(Names().sparksLowHighTier, kPreparedInstances);
    }
    effects->AllocateEffect(Names().sparksHigh, kPreparedInstances);
    effects->AllocateEffect(Names().smoke, kPreparedInstances);
    effects->AllocateEffect(Names().sparksHeavy, kPreparedInstances);
}

// The timers run on below zero with no floor. CreateCollisionEffect refuses while the cooldown is
// above 0 and repeats a scrape only when its timer is below 0, so a long quiet spell leaves both
// ready.
void RaycastDriver::InternalUpdateCollisionTimers(const qx::Timestep& step)
{
    const float seconds = step.GetSeconds();
    m_CollisionEffectCooldown -= seconds;
    m_ScrapeSoundTimer -= seconds;
}

// Passing false selects smoke instead of impact sparks between cars. The speed loss, ram test and
// camera shake belong to OnCollisionEnter, so a lasting contact does not repeat them with each
// event.
bool RaycastDriver::OnCollisionStay(const physics::OnCollisionStayEvent& event)
{
    CreateCollisionEffect(event.info, false);
    return true;
}

// The order matters. The ram test comes before the grip rule at the end, so a ram that marks
// Overdrive as suffered also rules out that grip loss. The effects come before the response, so
// the sparks are aimed by the velocity the car had before a wall or traffic changed it.
bool RaycastDriver::OnCollisionEnter(const physics::OnCollisionEnterEvent& event)
{
    const physics::CollisionInfo& info = event.info;
    const int group = EffectiveGroup(info);
    ICollisionServices& services = InternalCollisionServices();

    if (m_Sound) {
        if (group == kGroupProp) {
            if (IsPlayer())
                services.PlaySound(Names().cone, GetCarPosition());
        } else {
            // This asks whether the car's own Overdrive gadget is running.
            // m_PowerUpEffects[Overdrive] further down is a different thing: the record of having
            // been rammed.
            const bool overdrive = m_PowerUpManager && m_PowerUpManager->IsPowerUpActive(powerups::Overdrive);
            m_Sound->PlayCollisionSound(info.relativeNormalVelocity, overdrive);
        }
    }

    if (group == kGroupWall)
        ++m_WallContacts;
    if (group == kGroupRaceCar) {
        m_TimeSinceContact = 0.0f;
        // A car still under a ram is not tested again, because OnHitByPowerUp would set the
        // elapsed time back to 0 and prolong the effect with each touch.
        if (!m_PowerUpEffects[powerups::Overdrive].active)
            InternalTestRam(info);
    }

    CreateCollisionEffect(info, (group & (kGroupRaceCar | kGroupTraffic)) != 0);
    InternalRespondToCollision(info, group);

    if (!services.HasRaceScene())
        return true;
    if (IsPlayer()) {
        StartCameraShakeEffect(info);
        return true;
    }
    // Oil slick and Overdrive run their own recovery on the same m_GripInterpolator, so a restart
    // here would overwrite it. Past this test the group is kGroupRaceCar, which also means that
    // bodyB is not null.
    if (group != kGroupRaceCar || m_PowerUpEffects[powerups::OilSlick].active ||
        m_PowerUpEffects[powerups::Overdrive].active || m_Cop)
        return true;
    const cs::Actor* other = info.bodyB->GetActorPointer();
    const cs::component_ptr<RaycastCarComponent> otherCar =
        other ? cs::component_ptr_cast<RaycastCarComponent>(other->GetComponent(RaycastCarComponent::Type()))
              : cs::component_ptr<RaycastCarComponent>();
    const boost::shared_ptr<RaycastDriver> otherDriver = otherCar ? otherCar->GetOwnerDriver() : nullptr;
    if (otherDriver && otherDriver->IsPlayer()) {
        // Hit by the player, an AI racer all but loses its sideways grip
        // and wins it back over a few seconds.
        const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
        m_GripInterpolator.type = 0;
        m_GripInterpolator.elapsed = 0;
        m_GripInterpolator.start = tweaks.m_CollisionsAICollisionGripLossScale;
        m_GripInterpolator.target = 1.0f;
        m_GripInterpolator.duration =
            static_cast<int32_t>(std::lround(tweaks.m_CollisionsAICollisionGripLossTime * 1000.0f));
    }
    return true;
}

// The rammed car runs this test on itself. It finds the driver behind the other body by comparing
// rigid bodies, and takes the hit only if that driver has Overdrive running and is heading towards
// this car.
void RaycastDriver::InternalTestRam(const physics::CollisionInfo& info)
{
    if (!m_RigidBody)
        return;
    for (const boost::shared_ptr<Driver>& driver : InternalCollisionServices().GetRaceDrivers()) {
        RaycastDriver* rammer = dynamic_cast<RaycastDriver*>(driver.get());
        if (!rammer || rammer == this || rammer->GetRigidBody() != info.bodyB)
            continue;
        const boost::shared_ptr<powerups::PowerUpManager>& gadgets = rammer->GetPowerUpManager();
        if (!gadgets || !gadgets->IsPowerUpActive(powerups::Overdrive))
            continue;
        const Matrix4 rammerWorld = info.bodyB->GetWorldTransform();
        // Cars face along their -Z axis, hence the minus. The dot product below is 1 when this car
        // is dead ahead of the rammer, 0 when it is level beside it and negative when it is
        // behind.
        const Vector3 heading = -rammerWorld.getCol(2).getXYZ();
        const Vector3 towards = m_RigidBody->GetWorldTransform().getTranslation() - rammerWorld.getTranslation();
        const float distance = Vectormath::Aos::length(towards);
        // Two bodies at one place have no direction between them.
        if (!(distance > 0.0f))
            return;
        if (Vectormath::Aos::dot(heading, towards / distance) >= kOverdriveRamConeCosine)
            OnHitByPowerUp(powerups::Overdrive);
        return;
    }
}

void RaycastDriver::InternalRespondToCollision(const physics::CollisionInfo& info, int group)
{
    if (group == kGroupTraffic) {
        if (!m_RigidBody)
            return;
        const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
        const Vector3 velocity = m_RigidBody->GetLinearVelocity();
        const float speed = Vectormath::Aos::length(velocity);
        const float minSpeed = tweaks.m_CollisionsTrafficMinEnergyLossSpeed;
        if (!(speed > minSpeed))
            return;
        const float span = tweaks.m_CollisionsTrafficMaxEnergyLossSpeed - minSpeed;
        // A zero span counts as the full loss rather than dividing by it.
        const float t = span > 0.0f ? std::min(1.0f, std::max(0.0f, (speed - minSpeed) / span)) : 1.0f;
        // With speed limits of, say, 10 and 30 and losses of 2 and 8, a car at 20 gets t = 0.5 and
        // a loss of 5. It goes on at 15, its velocity scaled by 0.75. The floor of 0 keeps a large
        // loss from reversing the car.
        const float loss = tweaks.m_CollisionsTrafficMinEnergyLoss +
                           t * (tweaks.m_CollisionsTrafficMaxEnergyLoss - tweaks.m_CollisionsTrafficMinEnergyLoss);
        const float newSpeed = std::max(0.0f, speed - loss);
        m_RigidBody->SetLinearVelocity(velocity * (newSpeed / speed));
    } else if (group == kGroupWall) {
        if (!m_RigidBody)
            return;
        const Vector3 velocity = m_RigidBody->GetLinearVelocity();
        // Velocity (3, 0, -4) against normal (1, 0, 0) leaves (0, 0, -4), so the car slides along
        // the wall. This needs a normal of length 1; its sign makes no difference.
        m_RigidBody->SetLinearVelocity(velocity - info.normal * Vectormath::Aos::dot(velocity, info.normal));
    } else if (group == kGroupProp) {
        if (!IsPlayer())
            return;
        const cs::Actor* other = info.bodyB->GetActorPointer();
        const cs::component_ptr<physics::TrackCollidableComponent> prop =
            other ? cs::component_ptr_cast<physics::TrackCollidableComponent>(
                        other->GetComponent(physics::TrackCollidableComponent::Type()))
                  : cs::component_ptr<physics::TrackCollidableComponent>();
        if (prop && (!prop->knockedOver || !(prop->knockedOverTime > 0.0f)))
            PostEvent(TrackCollidableHitEvent());
    }
}

// Two speeds gate the shake: the car's own speed, and the impact speed along the normal. Props
// never shake the camera, and a group that is neither prop nor wall, such as the ground, uses the
// car limits.
void RaycastDriver::StartCameraShakeEffect(const physics::CollisionInfo& info)
{
    ICollisionServices& services = InternalCollisionServices();
    if (!services.IsRaceRunning())
        return;
    const int group = EffectiveGroup(info);
    if (group == kGroupProp)
        return;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    if (GetSpeed() * kKphPerMetrePerSecond < tweaks.m_CameraShakeMinSpeedKPH)
        return;
    const bool wall = group == kGroupWall;
    const float minKph =
        wall ? tweaks.m_CameraShakeMinWallCollisionSpeedKPH : tweaks.m_CameraShakeMinCarCollisionSpeedKPH;
    const float maxKph =
        wall ? tweaks.m_CameraShakeMaxWallCollisionSpeedKPH : tweaks.m_CameraShakeMaxCarCollisionSpeedKPH;
    // An impact of 10 m/s is 36 km/h. With limits of, say, 20 and 60, above is 16 and span is 40,
    // so s is 0.4 and the shake gets 0.4 of its full strength.
    const float above = std::fabs(info.relativeNormalVelocity * kKphPerMetrePerSecond) - minKph;
    const float span = maxKph - minKph;
    // A zero span shakes in full from its one speed on.
    float s = span != 0.0f ? above / span : (above < 0.0f ? -1.0f : 1.0f);
    if (!(s >= 0.0f))
        return;
    s = std::min(s, 1.0f);
    if (s == 0.0f)
        return;
    services.ApplyScreenShake(s * tweaks.m_CameraShakeMaxCollisionStrength, tweaks.m_CameraShakeLength);
}

void RaycastDriver::InternalLowSparks(const Vector3& sparkPoint, int tier)
{
    // For draws from 0 to 1 the jitter is up to 0.05 either way in x and z, and 0 to 0.2 upwards
    // in y. Separate statements fix the order of the draws, which C++ leaves open for function
    // arguments.
    const float x = (InternalNextRandom() - 0.5f) * 0.1f;
    const float y = InternalNextRandom() * 0.2f;
    const float z = (InternalNextRandom() - 0.5f) * 0.1f;
    // The first emitter sprays against the car's travel: its -Y along the
    // velocity.
    Matrix4 againstTravel = Matrix4::identity();
    if (m_RigidBody) {
        const Vector3 velocity = m_RigidBody->GetLinearVelocity();
        if (Vectormath::Aos::length(velocity) > 0.0f)
            againstTravel = TurnedFromUp(-Vectormath::Aos::normalize(velocity), 1.0f);
    }
    InternalPlaceEffect(tier == 0 ? Names().sparksLow : Names().sparksLowHighTier,
                        Matrix4::translation(sparkPoint + Vector3(x, y, z)), true, &againstTravel);
}

void RaycastDriver::CreateCollisionEffect(const physics::CollisionInfo& info, bool newCarContact)
{
    ICollisionServices& services = InternalCollisionServices();
    // These refusals come before the cooldown restarts and the contact cursor moves, so a refused
    // call changes nothing for the next one.
    if (services.UseReducedPhysics() || !m_CollisionEffectsEnabled || !(m_Visibility & VisibilityVisible) ||
        m_CollisionEffectCooldown > 0.0f || !m_CarTransform)
        return;
    const int tier = services.GetTier();
    // For a draw from 0 to 1 this gives 0.5 to 0.65 seconds at tier 0 and 0.1 to 0.25 at the
    // others. Enter and stay events share it.
    m_CollisionEffectCooldown = (tier == 0 ? 0.5f : 0.1f) + 0.15f * InternalNextRandom();

    const int points = std::max(0, std::min(info.numContactPoints, physics::CollisionInfo::kMaxContactPoints));
    if (m_ContactCursor >= points)
        m_ContactCursor = 0;
    // With the increment at the end, the window slides by one point per call. Four points and a
    // size of 2 give points 0 and 1, then 1 and 2, then 2 and 3, then 3 alone, then 0 again. This
    // bounds the effects per call yet reaches each contact in turn.
    const int windowSize = tier == 0 ? 1 : tier == 3 ? 3 : 2;
    const int first = m_ContactCursor;
    const int end = std::min(points, first + windowSize);

    const Matrix4 car = m_CarTransform->GetWorldTransform();
    const Vector3 origin = car.getTranslation();
    const Vector3 carZ = car.getCol(2).getXYZ();
    // A quarter turn about X takes +Y to +Z, so an effect's +Y ends up along the car's +Z, which
    // is its back.
    const Matrix4 quarterTurned = RotationOnly(car) * Matrix4::rotation(Quat::rotationX(kCollisionPi * 0.5f));
    const float speed = GetSpeed();
    const float impact = info.relativeNormalVelocity;
    const int group = EffectiveGroup(info);
    // Dividing by the length leaves only a direction, so the spark lies 0.85 from the origin
    // however far away the contact is: one 2 to the side gives a spark 0.85 to that side. A
    // contact exactly at the origin has no direction and gives the origin.
    auto sparkPoint = [&origin](const Vector3& point) {
        const Vector3 out = point - origin;
        const float length = Vectormath::Aos::length(out);
        return length > 0.0f ? origin + out * (kSparkPointScale / length) : origin;
    };
    auto scatter = [this]() {
        const float x = (InternalNextRandom() - 0.5f) * 0.2f;
        const float y = (InternalNextRandom() - 0.5f) * 0.2f;
        const float z = (InternalNextRandom() - 0.5f) * 0.2f;
        return Vector3(x, y, z);
    };

    if ((group & (kGroupRaceCar | kGroupTraffic)) != 0) {
        if (!newCarContact)
            InternalPlaceEffect(Names().smoke, Matrix4::translation(info.averagePosition), false);
        else if (tier != 0 && first < end)
            InternalPlaceEffect(Names().sparksLow2HighTier,
                                Matrix4::translation(sparkPoint(info.contactPoints[first])) * quarterTurned, false);
        for (int i = first; i < end; ++i) {
            const Vector3& point = info.contactPoints[i];
            const Vector3& normal = info.contactNormals[i];
            const Vector3 spark = sparkPoint(point);
            // The side test admits normals more than about 72.5 degrees away from the car's Z
            // axis, so nose and tail contacts throw no low sparks here.
            if (speed > kLowSparkMinSpeed && point.getY() - origin.getY() <= kLowSparkHeight &&
                std::fabs(Vectormath::Aos::dot(carZ, normal)) < kSideContact && !(group & kGroupProp)) {
                InternalLowSparks(spark, tier);
                const float along =
                    m_RigidBody ? std::fabs(Vectormath::Aos::dot(m_RigidBody->GetLinearVelocity(), normal)) : 0.0f;
                // A new contact may scrape at once, while a lasting one waits for the timer. The
                // restart at 0.8 to 1.3 seconds keeps the sound from coming back with each effect.
                if ((newCarContact || m_ScrapeSoundTimer < 0.0f) && IsPlayer() && along < kScrapeNormalSpeed) {
                    services.PlaySound(Names().scrape, origin);
                    m_ScrapeSoundTimer = 0.8f + 0.5f * InternalNextRandom();
                }
            }
            if (newCarContact) {
                const Vector3 at = spark + scatter();
                InternalPlaceEffect(impact <= kHeavyImpactSpeed ? Names().sparksHigh : Names().sparksHeavy,
                                    Matrix4::translation(at) * TurnedFromUp(normal, 1.0f), false);
            }
        }
    } else {
        if (impact > kSmokeImpactSpeed)
            InternalPlaceEffect(Names().smoke, Matrix4::translation(info.averagePosition), false);
        if (!m_Wrecked && speed > kUnderCarSparkMinSpeed && group != kGroupGround && group != kGroupProp)
            InternalPlaceEffect(Names().sparksLow2HighTier, Matrix4::translation(info.averagePosition) * quarterTurned,
                                false);
        for (int i = first; i < end; ++i) {
            const Vector3& normal = info.contactNormals[i];
            const Vector3 spark = sparkPoint(info.contactPoints[i]);
            float sparkLift = 0.0f;
            // Up to 5 m/s, a wreck or a ground contact throws no sparks here. Above that, the
            // heavy sparks come in both cases too.
            if (impact <= kHeavyImpactSpeed && !m_Wrecked && group != kGroupGround) {
                const Vector3 offset = scatter();
                sparkLift = offset.getY();
                InternalPlaceEffect(Names().sparksZarn, Matrix4::translation(spark + offset) * TurnedFromUp(normal, 0.5f),
                                    false);
            } else if (impact > kHeavyImpactSpeed) {
                const Vector3 offset = scatter();
                sparkLift = offset.getY();
                InternalPlaceEffect(Names().sparksHeavy, Matrix4::translation(spark + offset) * TurnedFromUp(normal, 1.0f),
                                    false);
            }
            if (!m_Wrecked && speed > kLowSparkMinSpeed && spark.getY() + sparkLift <= kLowSparkHeight &&
                std::fabs(Vectormath::Aos::dot(carZ, normal)) < kSideContact)
                InternalLowSparks(spark, tier);
        }
    }
    ++m_ContactCursor;
}

}  // namespace car
}  // namespace zarn
