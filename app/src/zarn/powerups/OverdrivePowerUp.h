#pragma once
// Overdrive, a racer's gadget: after a warm-up it raises the engine's
// top-speed and acceleration scales, makes the car immune to ordinary
// damage, ends a burning nitro, shakes the player's camera and, for the
// rest of its time, holds the car's speed and heading against impacts that
// would take more than half its speed in one step, so that it ploughs
// through obstacles. The effect model around the car plays for the boost.
//
// The rigid body, the overdrive effect and the engine are found on the car
// actor (or below it) at the first activation that has them all; a car
// without one of them gets a single log line and an overdrive that only
// runs its time, changing nothing.
//
// A remote mirror takes the saved scales and the elapsed time from the
// other player's record (each checked before use) and ends only by record.
//
// Game thread only.

#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"
#include "zarn/powerups/PowerUp.h"

namespace zarn {
namespace car {
class EngineComponent;
class OverdriveComponent;
}  // namespace car
namespace physics {
class RigidBodyComponent;
}  // namespace physics

namespace powerups {

class OverdrivePowerUp : public PowerUp {
public:
    // A car that keeps less than this share of its speed over one step of
    // the boost is put back to its held speed and heading...
    static constexpr float kHoldSpeedShare = 0.5f;
    // ...unless it is (nearly) at rest, metres per second.
    static constexpr float kRestSpeed = 1.0f;
    // The range a peer's saved scales must lie in.
    static constexpr float kMinPeerScale = 0.5f;
    static constexpr float kMaxPeerScale = 3.0f;
    // Words of the gadget's record after the activation count.
    static constexpr int kSavedSpeedScaleWord = 1;
    static constexpr int kSavedAccelerationScaleWord = 2;
    static constexpr int kElapsedWord = 3;

    OverdrivePowerUp();

    void PrepareUpdate(multiplayer::PowerupUpdate& update) const override;
    // A peer's scales outside 0.5 .. 3 or not finite, or an elapsed time
    // below 0 or not finite, drop the gadget's part of the record with a
    // log line.
    void ApplyUpdate(const multiplayer::PowerupUpdate& update) override;
    void PlayRechargingVO() override;
    void PlayChargedVO() override;
    void PlayActivatedVO() override;
    // Only once the gadget has found its effect (it has been activated).
    void Cancel() override;
    bool IsEffectActive() const override { return m_Elapsed > WarmUpSeconds(); }

    // Active and past the warm-up (hides the base's plain activity flag).
    bool IsActive() const { return PowerUp::IsActive() && IsEffectActive(); }
    // Starts the boost (the first step past the warm-up).
    void Trigger();
    // "overdrive/" + line on the owner's voice.
    void PlayVO(const qx::String& line, int priority);
    // The same on every enabled police car of the race that is no traffic.
    void PlayVOForCops(const qx::String& line, int priority);

    float GetElapsed() const { return m_Elapsed; }
    float GetSavedSpeedScale() const { return m_SavedSpeedScale; }
    float GetSavedAccelerationScale() const { return m_SavedAccelerationScale; }
    const Vectormath::Aos::Vector3& GetHeldVelocity() const { return m_HeldVelocity; }
    // Whether the car carries everything the boost acts on.
    bool HasCarParts() const { return m_Body && m_Effect && m_Engine; }

    static float WarmUpSeconds();
    static float DurationSeconds();

protected:
    bool OnUpdateActive(const qx::Timestep& step) override;
    void OnUpdateInactive(const qx::Timestep&) override {}
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void InternalFindCarParts();
    void InternalHold();
    void InternalCapture();

    float m_Elapsed = 0.0f;
    Vectormath::Aos::Vector3 m_HeldVelocity = Vectormath::Aos::Vector3(0.0f);
    // The body's rotation (translation zero).
    Vectormath::Aos::Matrix4 m_HeldOrientation = Vectormath::Aos::Matrix4::identity();
    qx::componentsold::component_ptr<physics::RigidBodyComponent> m_Body;
    qx::componentsold::component_ptr<car::OverdriveComponent> m_Effect;
    qx::componentsold::component_ptr<car::EngineComponent> m_Engine;
    float m_SavedSpeedScale = 1.0f;
    float m_SavedAccelerationScale = 1.0f;
    // The boost has started since the last activation.
    bool m_Triggered = false;
    bool m_MissingPartsLogged = false;
};

}  // namespace powerups
}  // namespace zarn
