// The raycast driver's side of hostile gadgets (what a hit does to the car
// and to its steering, grip, gadgets and sounds over the following steps)
// and the wreck's death sparks.

#include <algorithm>
#include <cmath>

#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleEffect.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Quat.h"
#include "zarn/car/damage/IDriverHealth.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastCarLog.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/rendering/EffectInstance.h"
#include "zarn/rendering/EffectsManager.h"
#include "zarn/track/IRaceScene.h"
#include "zarn/track/TrackComponent.h"

namespace zarn {
namespace car {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using powerups::PowerUpID;

namespace {

constexpr float kPowerUpPi = 3.14159265358979f;
constexpr int kDeathSparkBursts = 4;
constexpr float kFirstBurstDelay = 0.3f;       // seconds after the shower
constexpr float kMaxBurstGap = 0.1f;           // seconds between bursts, at most
constexpr int kDeathSparkScatterCount = 5;

const qx::String kDeathSparks = L"/published/particles/deathsparks.bin";
const qx::String kDeathSmoke = L"/published/particles/deathsmoke.bin";
const qx::String kDeathSparks2 = L"/published/particles/deathsparks2.bin";
const qx::String kDeathSparks3 = L"/published/particles/deathsparks3.bin";
const qx::String kDeathSparks4 = L"/published/particles/deathsparks4.bin";

// Starts the grip over from a value back to full, linearly.
void RestartGrip(GripInterpolator& grip, float from, float seconds)
{
    grip.type = 0;
    grip.elapsed = 0;
    grip.duration = static_cast<int32_t>(seconds * 1000.0f);
    grip.start = from;
    grip.target = 1.0f;
}

// The rotation of a world matrix with its translation dropped.
Matrix4 RotationPart(const Matrix4& m)
{
    // Only the copy loses its translation. Callers multiply the result behind a translation matrix
    // of their own, so a position kept here would be applied a second time.
    Matrix4 rotation = m;
    rotation.setTranslation(Vector3(0.0f, 0.0f, 0.0f));
    return rotation;
}

}  // namespace

// The pointer leads into the driver's own array, so it must not outlive the driver, and its
// contents change as the effect runs. It is returned for an inactive effect too; the caller has to
// look at the active flag.
const PowerUpEffect* RaycastDriver::GetPowerUpEffect(int powerUp) const
{
    return powerUp >= 0 && powerUp < kPowerUpCount ? &m_PowerUpEffects[powerUp] : nullptr;
}

// The driver's own manager comes before the one of the race scene. The result can be empty, which
// callers have to test for.
boost::shared_ptr<rendering::EffectsManager> RaycastDriver::GetEffectsManager() const
{
    if (m_EffectsManager)
        return m_EffectsManager;
    if (m_Track && m_Track->raceScene)
        return m_Track->raceScene->GetEffectsManager();
    return boost::shared_ptr<rendering::EffectsManager>();
}

// The draws for effects and hits go through this one generator. Adding, dropping or reordering a
// draw therefore shifts the values that later draws get from the same seed.
Orvo::StdC::RandomLinearCongruential& RaycastDriver::GetRandom() const
{
    return m_Random ? *m_Random : *Orvo::StdC::RandomLinearCongruential::GetShared();
}

float RaycastDriver::InternalNextRandom()
{
    return GetRandom().NextFloat();
}

void RaycastDriver::OnBecameTargetForPowerUp(int powerUp)
{
    Driver::OnBecameTargetForPowerUp(powerUp);
    // The EMP announces its lock-on here, before the hit. The jammer's lock-on is the first part
    // of its hit, so its sounds start in OnHitByPowerUp.
    if (powerUp == powerups::EMP && m_Sound) {
        m_Sound->StartEMPLockOnSound();
        m_Sound->PlayVOCareer(L"emp/lockon", CarSoundComponent::kVOPriorityUrgent);
    }
}

void RaycastDriver::OnHitByPowerUp(int powerUp)
{
    // Before the record restarts: a car hit again during an effect posts
    // nothing.
    Driver::OnHitByPowerUp(powerUp);
    QX_FAIL_COND(powerUp < 0 || powerUp >= kPowerUpCount, g_RaycastCarWarn, "gadget " << powerUp);
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    PowerUpEffect& effect = m_PowerUpEffects[powerUp];
    effect.active = true;
    effect.elapsed = 0.0f;
    // The side is drawn for each gadget, even those that do not use it, and then stays fixed for
    // the whole effect, so a car does not swerve left and right from step to step.
    effect.direction = InternalNextRandom() < 0.5f;
    switch (powerUp) {
    case powerups::Overdrive: effect.duration = tweaks.m_PowerUpsOverdriveHitDuration; break;
    case powerups::OilSlick:
        effect.duration = tweaks.m_PowerUpsOilSlickHitDuration;
        // The grip ramp lasts as long as the effect itself, so the grip comes back to full as the
        // slick wears off.
        RestartGrip(m_GripInterpolator, tweaks.m_PowerUpsOilSlickHitGripScale, tweaks.m_PowerUpsOilSlickHitDuration);
        break;
    case powerups::Jammer:
        // One effect covers two phases. With a lock-on of, say, 2 seconds and a disable time of 5,
        // it lasts 7, and InternalRuinSteering starts the second phase when the elapsed time
        // passes 2.
        effect.duration = tweaks.m_PowerUpsJammerLockOnTime + tweaks.m_PowerUpsJammerDisableTime;
        if (m_Sound) {
            m_Sound->StartJammerSound();
            m_Sound->PlayVOCareer(L"jammer/lockon", CarSoundComponent::kVOPriorityUrgent);
        }
        // A jammed car loses the EMP it has running.
        if (m_PowerUpManager && m_PowerUpManager->IsPowerUpActive(powerups::EMP)) {
            m_PowerUpManager->CancelPowerUp(powerups::EMP);
            OnPowerUpFailure(powerups::EMP);
        }
        break;
    case powerups::SpikeStrip: InternalStartSpikeStripHit(effect); break;
    case powerups::EMP:
        if (m_Sound) {
            m_Sound->StartEMPHitSound();
            m_Sound->PlayVOCareer(L"emp/started", CarSoundComponent::kVOPriorityUrgent);
        }
        if (m_PowerUpManager)
            m_PowerUpManager->DisablePowerUps(tweaks.m_PowerUpsEMPDisableTime);
        effect.duration = tweaks.m_PowerUpsEMPHitDuration;
        effect.parameter1 = tweaks.m_PowerUpsEMPHitStrength;
        effect.parameter2 = tweaks.m_PowerUpsEMPHitScale;
        // This switch needs its counterpart: InternalEndPowerUpEffect turns it off when the time
        // runs out, and OnCancelPowerUp when the effect is cut short.
        if (m_Car && m_Car->GetEngine())
            m_Car->GetEngine()->SetEMPActive(true);
        break;
    default:
        // Nitro and roadblock only mark the car until the next step.
        effect.duration = 0.0f;
        break;
    }
}

void RaycastDriver::InternalStartSpikeStripHit(PowerUpEffect& effect)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const bool player = IsPlayer();
    if (m_Sound)
        m_Sound->StartSpikeStripHitSound();
    const debug::HitSeverity& severity =
        player ? tweaks.m_PowerUpsSpikeStripPlayerSeverity : tweaks.m_PowerUpsSpikeStripSeverity;
    effect.duration = severity.m_Duration;
    effect.parameter1 = severity.m_Strength;
    if (m_Health && m_Health->GetTimeSinceDamage() > tweaks.m_PowerUpsSpikeStripMinHealth)
        m_Health->ApplyDamage(player ? tweaks.m_PowerUpsSpikeStripPlayerDamage : tweaks.m_PowerUpsSpikeStripAIDamage,
                              true);
    // The grip drops at once and stays down until the second half.
    m_GripInterpolator.start = tweaks.m_HUDSpikeStripGripLossScale;
    m_GripInterpolator.target = tweaks.m_HUDSpikeStripGripLossScale;
    m_GripInterpolator.elapsed = 0;
    m_GripInterpolator.duration = 0;

    if (!m_RigidBody)
        return;
    // A full-spin speed of 0 spins every car that rolls forward fully; one
    // rolling backwards never spins.
    const float speed = GetSpeed();
    const float fullSpinSpeed = tweaks.m_PowerUpsSpikeStripSpeedScaleMps;
    // At a speed of 20 with a full-spin speed of 40, k is 0.5. A strength of 3 then changes the
    // yaw rate by 1.5, to the side given by direction. The change is added to the spin the car
    // already has, and its X and Z parts stay as they are.
    float k = fullSpinSpeed > 0.0f ? speed / fullSpinSpeed : (speed > 0.0f ? 1.0f : 0.0f);
    k = k > 0.0f ? std::min(k, 1.0f) : 0.0f;
    Vector3 spin = m_RigidBody->GetAngularVelocity();
    spin.setY(spin.getY() + (effect.direction ? -k : k) * effect.parameter1);
    m_RigidBody->SetAngularVelocity(spin);
}

// Clears the record itself instead of going through InternalEndPowerUpEffect, because that would
// play the line for a normal end. The sound and the engine switch must therefore be undone here as
// well.
void RaycastDriver::OnCancelPowerUp(int powerUp)
{
    Driver::OnCancelPowerUp(powerUp);
    QX_FAIL_COND(powerUp < 0 || powerUp >= kPowerUpCount, g_RaycastCarWarn, "gadget " << powerUp);
    PowerUpEffect& effect = m_PowerUpEffects[powerUp];
    if (effect.active) {
        effect.active = false;
        // A cancel plays no voice line.
        if (powerUp == powerups::Jammer) {
            if (m_Sound)
                m_Sound->StopJammerSound();
            PostEvent(powerups::StoppedBeingPowerUpTargetEvent(powerups::Jammer, IsPlayer()));
            return;
        }
        if (powerUp == powerups::EMP) {
            if (m_Sound)
                m_Sound->StopEMPHitSound();
            if (m_Car && m_Car->GetEngine())
                m_Car->GetEngine()->SetEMPActive(false);
            return;
        }
    }
    // Nitro is the car's own running gadget, so it is stopped whether or not a hit was recorded.
    // Only an active jammer or EMP returns before this point.
    if (powerUp == powerups::Nitro && m_PowerUpManager)
        m_PowerUpManager->DeactivatePowerUp(powerups::Nitro);
}

// The steering is read once, passed through the active effects in the order of their IDs and
// written back once. The order shows in the result: a spike strip zeroes what lower IDs have
// added, while higher ones can still add to it. Without an input component the effects still age
// and end.
void RaycastDriver::UpdateRuinedHandling(const qx::Timestep& step)
{
    const qx::componentsold::component_ptr<VehicleInputStateComponent> input =
        m_Car ? m_Car->GetInputState() : qx::componentsold::component_ptr<VehicleInputStateComponent>();
    // The effects alter the value just read, so the input has to be written afresh between steps.
    // Otherwise a reversed steering angle would flip back on the next step and fixed offsets would
    // pile up.
    float steering = input ? input->GetInput(VehicleInputStateComponent::kSteeringAngle) : 0.0f;
    bool steered = false;
    for (int powerUp = 0; powerUp < kPowerUpCount; ++powerUp) {
        PowerUpEffect& effect = m_PowerUpEffects[powerUp];
        if (!effect.active)
            continue;
        const float before = effect.elapsed;
        effect.elapsed += step.GetSeconds();
        // The comparison includes equality, so a duration of 0 ends on the next step. The ending
        // step skips InternalRuinSteering, so a threshold inside an effect acts only if it is
        // reached on an earlier step.
        if (effect.elapsed >= effect.duration) {
            effect.active = false;
            InternalEndPowerUpEffect(powerUp);
            continue;
        }
        InternalRuinSteering(powerUp, before, steering);
        steered = true;
    }
    if (steered && input)
        input->SetInput(VehicleInputStateComponent::kSteeringAngle, steering);
}

// Only the EMP and the jammer leave something to undo at the end. The grip needs nothing here,
// since its interpolator runs on its own clock.
void RaycastDriver::InternalEndPowerUpEffect(int powerUp)
{
    if (powerUp == powerups::EMP) {
        if (m_Sound) {
            m_Sound->StopEMPHitSound();
            m_Sound->PlayVOCareer(L"emp/ended", CarSoundComponent::kVOPriorityNormal);
        }
        PostEvent(powerups::StoppedBeingPowerUpTargetEvent(powerups::EMP, IsPlayer()));
        if (m_Car && m_Car->GetEngine())
            m_Car->GetEngine()->SetEMPActive(false);
    } else if (powerUp == powerups::Jammer) {
        if (m_Sound) {
            m_Sound->StopJammerSound();
            m_Sound->PlayVOCareer(L"jammer/ended", CarSoundComponent::kVOPriorityNormal);
        }
        PostEvent(powerups::StoppedBeingPowerUpTargetEvent(powerups::Jammer, IsPlayer()));
    }
}

// Called only while elapsed is below duration, so with steps that do not run backwards d is above
// 0 and e / d stays below 1.
void RaycastDriver::InternalRuinSteering(int powerUp, float before, float& steering)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const PowerUpEffect& effect = m_PowerUpEffects[powerUp];
    const float e = effect.elapsed;
    const float d = effect.duration;
    switch (powerUp) {
    case powerups::Overdrive: {
        const float offset = tweaks.m_PowerUpsOverdriveHitSteeringOffset;
        steering += effect.direction ? -offset : offset;
        const float gripLoss = tweaks.m_PowerUpsOverdriveHitRecoveryStart;
        // True on the one step that crosses the threshold: with a recovery start of 0.25 and steps
        // of 0.1, that is the step from 0.2 to 0.3. Testing elapsed alone would restart the grip
        // on each later step.
        if (before < gripLoss && gripLoss <= e) {
            RestartGrip(m_GripInterpolator, tweaks.m_PowerUpsOverdriveHitGripScale,
                        tweaks.m_PowerUpsOverdriveHitRecoveryTime);
            // A rammed car lets go of the strip it holds ready.
            if (m_PowerUpManager && m_PowerUpManager->IsPowerUpActive(powerups::SpikeStrip))
                m_PowerUpManager->DeploySpikeStrip();
        }
        break;
    }
    case powerups::SpikeStrip: {
        steering = 0.0f;
        const float half = d * 0.5f;
        // For an effect of 3 seconds the grip starts back at 1.5 and takes another 1.5, so it is
        // full again just as the steering is released.
        if (before < half && half <= e)
            RestartGrip(m_GripInterpolator, tweaks.m_HUDSpikeStripGripLossScale, half);
        break;
    }
    case powerups::EMP:
        if (m_Remote)
            break;
        if (IsPlayer()) {
            steering = -steering;
        } else if (effect.parameter2 > 0.0f) {
            // A sway of twice the half period that fades over the effect; a
            // half period of 0 sways nothing.
            const float sign = effect.direction ? -1.0f : 1.0f;
            // With a half period of 0.5 and a duration of 4, the sway starts at the full strength
            // in parameter1. At e = 0.5 the cosine is -1 and the fade 0.875, so it pulls the other
            // way at 0.875 of that strength.
            steering += sign * (1.0f - e / d) * effect.parameter1 * std::cos(e * kPowerUpPi / effect.parameter2);
        }
        break;
    case powerups::Jammer: {
        const float lockOn = tweaks.m_PowerUpsJammerLockOnTime;
        // The lock-on phase is over. Only a car with m_Cop set loses its gadgets now; for other
        // cars the jammer just runs out its time.
        if (before < lockOn && lockOn <= e && m_Cop) {
            if (IsPlayer())
                PostEvent(powerups::PowerUpDisablePowerUpsEvent(powerups::Jammer, false));
            if (m_Sound)
                m_Sound->PlayVOCareer(L"jammer/started", CarSoundComponent::kVOPriorityUrgent);
            if (m_PowerUpManager)
                m_PowerUpManager->DisablePowerUps(tweaks.m_PowerUpsJammerDisableTime);
        }
        break;
    }
    default:
        // The oil slick acts through the grip and the traction rule.
        break;
    }
}

// --- death sparks -----------------------------------------------------------

void RaycastDriver::InternalPlaceEffect(const qx::String& name, const Matrix4& world, bool worldParticles,
                                        const Matrix4* firstEmitter)
{
    const boost::shared_ptr<rendering::EffectsManager> effects = GetEffectsManager();
    if (!effects || !m_CarTransform)
        return;
    const rendering::EffectsManager::InstancePtr instance = effects->InstanceEffect(name, worldParticles);
    if (!instance)
        return;
    // The effect follows the car from where it was thrown.
    instance->m_FollowTransform = m_CarTransform.get();
    // The offset is chosen so that the car's transform times the offset gives world again. An
    // unrotated car at (10, 0, 0) and an effect at (12, 0, 0) make an offset of (2, 0, 0).
    instance->m_Offset = Vectormath::Aos::inverse(m_CarTransform->GetWorldTransform()) * world;
    if (firstEmitter && instance->m_Effect && instance->m_Effect->GetEmitterCount() > 0)
        instance->m_Effect->GetEmitter(0)->SetTransformTo(*firstEmitter);
}

// The wreck flag and the burst state are set before the transform is checked, so
// InternalUpdateDeathSparks counts down even for a car that can show nothing. The flag also thins
// out the sparks of later collisions.
void RaycastDriver::SpawnDeathSparks()
{
    m_Wrecked = true;
    m_DeathSparkBurstsLeft = kDeathSparkBursts;
    m_DeathSparkBurstTimer = kFirstBurstDelay;
    if (!m_CarTransform)
        return;
    const Matrix4 car = m_CarTransform->GetWorldTransform();
    const Vector3 origin = car.getTranslation();
    // The effects' +Y along the car's back.
    const Matrix4 quarterTurned = RotationPart(car) * Matrix4::rotation(Quat::rotationX(kPowerUpPi * 0.5f));
    InternalPlaceEffect(kDeathSparks, Matrix4::translation(origin) * quarterTurned, true);
    InternalPlaceEffect(kDeathSmoke, Matrix4::translation(origin) * quarterTurned, true);
    for (int i = 0; i < kDeathSparkScatterCount; ++i) {
        // Drawn in the order x, y, z.
        const float x = (InternalNextRandom() - 0.5f) * 3.0f;
        // For draws from 0 to 1 the scatter reaches 1.5 in x, 0.6 in y and 1.9 in z, either way.
        // It runs along the world's axes, since the offset is not turned with the car.
        const float y = (InternalNextRandom() - 0.5f) * 1.2f;
        const float z = (InternalNextRandom() - 0.5f) * 3.8f;
        InternalPlaceEffect(kDeathSparks2, Matrix4::translation(origin + Vector3(x, y, z)), true, &quarterTurned);
    }
    InternalPlaceEffect(kDeathSparks3, Matrix4::translation(origin), true);
    InternalPlaceEffect(kDeathSparks4, Matrix4::translation(origin), true);
}

// Plays the four bursts that SpawnDeathSparks queued. The first comes after 0.3 seconds and each
// later one after a fresh gap of at most 0.1, counted from the frame of the burst before it, so
// time overshot is not made up.
void RaycastDriver::InternalUpdateDeathSparks(const qx::Timestep& step)
{
    if (m_DeathSparkBurstsLeft <= 0)
        return;
    m_DeathSparkBurstTimer -= step.GetSeconds();
    // One burst a frame at most, however long the frame.
    if (m_DeathSparkBurstTimer >= 0.0f)
        return;
    // Without a transform the burst is not shown but still counts as one of the four.
    if (m_CarTransform) {
        const Matrix4 car = m_CarTransform->GetWorldTransform();
        const float x = (InternalNextRandom() - 0.5f) * 0.8f;
        const float y = (InternalNextRandom() - 0.5f) * 0.2f;
        const float z = (InternalNextRandom() - 0.5f) * 1.3f;
        const Matrix4 quarterTurned = RotationPart(car) * Matrix4::rotation(Quat::rotationX(kPowerUpPi * 0.5f));
        InternalPlaceEffect(kDeathSparks3, Matrix4::translation(car.getTranslation() + Vector3(x, y, z)) * quarterTurned,
                            true);
    }
    --m_DeathSparkBurstsLeft;
    m_DeathSparkBurstTimer = kMaxBurstGap * InternalNextRandom();
}

// Both countdowns depend on this call. If it stopped, the first collision effect would leave its
// cooldown above 0 and block those after it, and a wreck's bursts would not come.
void RaycastDriver::OnFrameUpdate(const qx::Timestep& step)
{
    // The sound's own frame update runs in OnUpdateSounds, after this.
    InternalUpdateCollisionTimers(step);
    InternalUpdateDeathSparks(step);
}

}  // namespace car
}  // namespace zarn
