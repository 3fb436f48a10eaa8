/*
 * Boosts a car's speed and acceleration for a set time after a warm-up, and undoes sudden losses
 * of speed meanwhile. OnActivate finds the car's parts and restarts the clock; OnUpdateActive
 * calls Trigger once the warm-up has passed and InternalHold on each step from then on;
 * OnDeactivate puts the car back. m_Triggered marks a boost that took hold, and both the hold and
 * the clean-up depend on it. On a remote gadget, ApplyUpdate sets the clock and the saved engine
 * scales from the peer's record.
 */
#include "zarn/powerups/OverdrivePowerUp.h"

#include <cmath>

#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/effects/OverdriveComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpRace.h"

namespace zarn {
namespace powerups {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

namespace {

qx::log::LogBuffer g_Warn("PowerUps/OverdrivePowerUp/warn", &qx::log::warn, true, false);

const debug::Tweaks& OverdriveTuning()
{
    // Read afresh at each use, so a changed tweak takes effect even in the middle of a boost
    // wherever the value is read again.
    return *debug::Tweaks::GetInstance();
}

bool InPeerScaleRange(float scale)
{
    return std::isfinite(scale) && scale >= OverdrivePowerUp::kMinPeerScale && scale <= OverdrivePowerUp::kMaxPeerScale;
}

// Ordinary damage (the car's own crashes) on or off; hits by other drivers
// always count.
void SetOrdinaryDamage(car::RaycastDriver& driver, bool on)
{
    // A driver whose health component is missing or of another type is left as it is.
    if (car::HealthComponent* health = dynamic_cast<car::HealthComponent*>(driver.GetHealthComponent().get()))
        health->SetAnySourceDamage(on);
}

}  // namespace

OverdrivePowerUp::OverdrivePowerUp() : PowerUp(Overdrive) {}

float OverdrivePowerUp::WarmUpSeconds()
{
    return OverdriveTuning().m_PowerUpsOverdriveRampTime;
}

float OverdrivePowerUp::DurationSeconds()
{
    return OverdriveTuning().m_PowerUpsOverdriveDuration;
}

// The saved scales travel with the clock because the receiving side writes them into its engine
// when the boost ends.
void OverdrivePowerUp::PrepareUpdate(multiplayer::PowerupUpdate& update) const
{
    PowerUp::PrepareUpdate(update);
    update.SetFloat(kSavedSpeedScaleWord, m_SavedSpeedScale);
    update.SetFloat(kSavedAccelerationScaleWord, m_SavedAccelerationScale);
    update.SetFloat(kElapsedWord, m_Elapsed);
}

void OverdrivePowerUp::ApplyUpdate(const multiplayer::PowerupUpdate& update)
{
    // A local gadget trusts its own clock and scales and passes the record on to the base class
    // only. For a remote one, the checks come before the first assignment, so a refused record
    // leaves all three fields as they were.
    if (IsRemote()) {
        const float speedScale = update.GetFloat(kSavedSpeedScaleWord);
        const float accelerationScale = update.GetFloat(kSavedAccelerationScaleWord);
        const float elapsed = update.GetFloat(kElapsedWord);
        // The scales go back into the engine at the end of the boost.
        QX_FAIL_COND(!InPeerScaleRange(speedScale) || !InPeerScaleRange(accelerationScale), g_Warn,
                     "peer overdrive scales " << speedScale << ", " << accelerationScale
                                              << " outside 0.5 .. 3; gadget record ignored");
        QX_FAIL_COND(!std::isfinite(elapsed) || elapsed < 0.0f, g_Warn,
                     "peer overdrive elapsed " << elapsed << " s; gadget record ignored");
        m_SavedSpeedScale = speedScale;
        m_SavedAccelerationScale = accelerationScale;
        m_Elapsed = elapsed;
    }
    PowerUp::ApplyUpdate(update);
}

void OverdrivePowerUp::PlayVO(const qx::String& line, int priority)
{
    car::RaycastDriver* driver = GetDriver();
    if (driver && driver->GetSoundComponent())
        driver->GetSoundComponent()->PlayVOCareer(L"overdrive/" + line, priority);
}

void OverdrivePowerUp::PlayVOForCops(const qx::String& line, int priority)
{
    for (const DriverPtr& listed : GetAllDrivers()) {
        // The list holds general drivers, while the sound component is reached through
        // RaycastDriver; other kinds are skipped.
        car::RaycastDriver* cop = dynamic_cast<car::RaycastDriver*>(listed.get());
        if (!cop || !cop->IsEnabled() || cop->IsTraffic() || !cop->IsCop() || !cop->GetSoundComponent())
            continue;
        cop->GetSoundComponent()->PlayVOCareer(L"overdrive/" + line, priority);
    }
}

void OverdrivePowerUp::PlayActivatedVO()
{
    PlayVO(L"activated", car::CarSoundComponent::kVOPriorityUrgent);
    PlayVOForCops(L"started", car::CarSoundComponent::kVOPriorityBackground);
}

void OverdrivePowerUp::PlayChargedVO()
{
    PlayVO(L"charged", car::CarSoundComponent::kVOPriorityBackground);
}

void OverdrivePowerUp::PlayRechargingVO()
{
    PlayVO(L"charging", car::CarSoundComponent::kVOPriorityBackground);
}

void OverdrivePowerUp::Cancel()
{
    // m_Effect is first set by InternalFindCarParts, so before the first activation a cancel has
    // no effect.
    if (m_Effect)
        PowerUp::Cancel();
}

void OverdrivePowerUp::InternalFindCarParts()
{
    // Parts once found are reused. A failed search is repeated on the next activation, but its
    // warning is logged only once per gadget.
    if (HasCarParts())
        return;
    car::RaycastDriver* driver = GetDriver();
    const boost::shared_ptr<qx::componentsold::Actor> actor = driver ? driver->GetCarActor() : nullptr;
    if (actor) {
        m_Body = driver->GetRigidBody() ? driver->GetRigidBody() : actor->FindComponent<physics::RigidBodyComponent>();
        m_Effect = actor->FindComponent<car::OverdriveComponent>();
        m_Engine = actor->FindComponent<car::EngineComponent>();
    }
    if (!HasCarParts() && !m_MissingPartsLogged) {
        m_MissingPartsLogged = true;
        QX_LOG(g_Warn) << "OverdrivePowerUp: the car has no" << (actor ? "" : " actor") << (m_Body ? "" : " rigid body")
                       << (m_Effect ? "" : " overdrive effect") << (m_Engine ? "" : " engine")
                       << "; the overdrive changes nothing\n";
    }
}

void OverdrivePowerUp::OnActivate()
{
    InternalFindCarParts();
    m_Elapsed = 0.0f;
    m_Triggered = false;
}

bool OverdrivePowerUp::OnUpdateActive(const qx::Timestep& step)
{
    m_Elapsed += step.GetSeconds();
    const float warmUp = WarmUpSeconds();
    // With a warm-up of 1 s and a duration of 5 s, a local gadget ends on the first step past 6 s.
    // A remote one does not end by its own clock; its end has to come from outside this method.
    if (!IsRemote() && m_Elapsed > warmUp + DurationSeconds())
        return true;
    if (m_Elapsed <= warmUp)
        return false;
    // The first step past the warm-up, told by the flag rather than by
    // elapsed - dt < warm-up: a step that ends exactly on the warm-up would
    // make that test miss the start for good (and a mirror's elapsed time
    // may jump past it by record).
    if (!m_Triggered)
        Trigger();
    // Trigger can decline when the driver or a car part is missing. The flag then stays false,
    // Trigger is tried again on the next step, and InternalHold is kept from using a missing body.
    if (m_Triggered)
        InternalHold();
    return false;
}

void OverdrivePowerUp::InternalCapture()
{
    m_HeldVelocity = m_Body->GetLinearVelocity();
    m_HeldOrientation = m_Body->GetWorldTransform();
    // Only the rotation is held. The position is left out so that a later restore turns the car
    // back without moving it to an old place.
    m_HeldOrientation.setTranslation(Vector3(0.0f));
}

// Compares the speed with that of the last captured step. Held at 40 m/s, a drop to 20 is accepted
// and becomes the new reference, while a drop to 15 puts the 40 back. Gradual braking passes,
// since each accepted step is captured anew. A car at or below kRestSpeed counts as stopped and is
// not thrown forward again.
void OverdrivePowerUp::InternalHold()
{
    const Vector3 velocity = m_Body->GetLinearVelocity();
    const float speed = Vectormath::Aos::length(velocity);
    // Exactly half the held speed is kept: only a bigger loss is undone.
    if (speed >= kHoldSpeedShare * Vectormath::Aos::length(m_HeldVelocity) || speed <= kRestSpeed) {
        InternalCapture();
        return;
    }
    m_Body->SetLinearVelocity(m_HeldVelocity);
    Matrix4 held = m_HeldOrientation;
    // Restores the held rotation at the place where the body is now.
    held.setTranslation(m_Body->GetWorldTransform().getTranslation());
    m_Body->SetTransform(held);
}

// Applies the boost once per activation. Everything changed here on the damage, the effect and the
// engine is undone in OnDeactivate, so an addition here needs its counterpart there.
void OverdrivePowerUp::Trigger()
{
    car::RaycastDriver* driver = GetDriver();
    if (!driver || !HasCarParts())
        return;
    m_Triggered = true;
    if (driver->GetSoundComponent())
        driver->GetSoundComponent()->StartOverdriveSound();
    SetOrdinaryDamage(*driver, false);
    // InternalHold runs right after this in the same step and needs a reference to compare with.
    InternalCapture();
    m_Effect->EnableOverdrive();
    IPowerUpRace& race = InternalRace();
    if (driver == race.GetPlayerDriver())
        race.ApplyScreenShake(OverdriveTuning().m_CameraShakeOverdriveStrength, OverdriveTuning().m_CameraShakeOverdriveLength);
    // The racer's rules let this stop a burning nitro.
    driver->OnCancelPowerUp(Nitro);
    // Read after the nitro is cancelled, so whatever that does to the scales is already in the
    // saved values, and before the boost overwrites them.
    m_SavedSpeedScale = m_Engine->GetSpeedScale();
    m_SavedAccelerationScale = m_Engine->GetAccelerationScale();
    m_Engine->SetSpeedScale(OverdriveTuning().m_PowerUpsOverdriveSpeedScale);
    m_Engine->SetAccelerationScale(OverdriveTuning().m_PowerUpsOverdriveAccelerationScale);
    m_Engine->SetOverdriveActive(true);
}

void OverdrivePowerUp::OnDeactivate()
{
    car::RaycastDriver* driver = GetDriver();
    // Only a boost that took hold has changed the car.
    if (m_Triggered && driver)
        SetOrdinaryDamage(*driver, true);
    if (m_Triggered && m_Effect)
        m_Effect->DisableOverdrive();
    if (m_Engine) {
        // The engine's own flag decides, because the saved scales are meaningful only for a boost
        // that reached the engine. It has to be read before it is cleared below.
        if (m_Engine->IsOverdriveActive()) {
            m_Engine->SetSpeedScale(m_SavedSpeedScale);
            m_Engine->SetAccelerationScale(m_SavedAccelerationScale);
        }
        m_Engine->SetOverdriveActive(false);
    }
    // Cleared only after the steps above have used it, so a second call would not undo the damage
    // switch or the effect again.
    m_Triggered = false;
    PlayVO(L"succeeded", car::CarSoundComponent::kVOPriorityNormal);
    PlayVOForCops(L"ended", car::CarSoundComponent::kVOPriorityBackground);
}

}  // namespace powerups
}  // namespace zarn
