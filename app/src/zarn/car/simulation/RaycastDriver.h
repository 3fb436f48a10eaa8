#pragma once
// The driver of a car that ray-cast wheels move: the player's car, AI racers
// and police, the remote opponent and the cars of cutscenes. It caches the
// car's components when it gets its car actor, steps the car model once per
// fixed step, keeps the car inside the track's outer limits, rights a car
// left on its roof, blends the grip back after hits, switches the car's
// visible parts for the camera modes and hears the collisions of its body
// (RaycastDriverCollisions.cpp: sound, sparks and smoke, the speed taken
// off, the overdrive ram, knocked props, camera shake and grip loss).
// Hostile gadgets act on the car through it (RaycastDriverPowerUps.cpp: the
// hit, the handling it ruins step by step, the call-off) and it throws the
// wreck's death sparks. Game thread only.
//
// Its .cpp files sit in zarn/car/driver/, above the car's parts and the
// gadgets, which they wire together; this header stays below the parts,
// which read the driver through it.

#include "general/components/EventsComponent.h"
#include "qx/IEventListener.h"
#include "qx/QXString.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector3.h"
#include "zarn/cameras/ICameraDriver.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/car/simulation/PowerUpEffect.h"
#include "zarn/physics/CollisionEventDispatcher.h"

namespace Orvo {
namespace StdC {
class RandomLinearCongruential;
}
}  // namespace Orvo

namespace qx {
namespace componentsold {
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace rendering {
class EffectsManager;
}

namespace car {

class CarSoundComponent;
class ICollisionServices;
class IDriverHealth;
class RaycastCarComponent;

// A value eased from a start to a target over a duration in milliseconds.
struct GripInterpolator {
    // 0 linear, 1 smooth step, 2 and 3 ease in, 4 and 5 ease out, 6 and 7 a
    // cosine swing (7 keeps running past its duration).
    int type = 0;
    int32_t elapsed = 0;
    int32_t duration = 0;
    float start = 1.0f;
    float target = 1.0f;

    // Advances by whole milliseconds and answers the value there.
    float Advance(int32_t milliseconds);
    float GetValue() const;
};

// The views of the player's car follow it as their ICameraDriver.
class RaycastDriver : public Driver, public qx::IEventListener, public cameras::ICameraDriver {
public:
    // Flip response bits.
    enum FlipResponse {
        FlipDamage = 1 << 0,
        FlipReset = 1 << 1,
        FlipResetAllowed = 1 << 2,
    };
    // Visibility bits.
    enum Visibility {
        VisibilityChassis = 1 << 0,
        VisibilityBonnet = 1 << 1,
        VisibilityVisible = 1 << 2,
    };

    // A driver with a gadget manager of its own.
    RaycastDriver(const qx::String& name, bool cop);
    // A driver that holds its car actor from the start; see Driver(actor).
    explicit RaycastDriver(const ActorPtr& actor);
    ~RaycastDriver() override;

    // The actor of the car model.
    ActorPtr GetCarActor() const override { return m_Actor; }
    qx::componentsold::component_ptr<track::TrackPositionComponent> GetTrackPosition() const override
    {
        return GetTrackPositionComponent();
    }

    const qx::String& GetName() const { return m_Name; }
    // Attaches the debug car editor of driver (this driver, held by the
    // editor) under "Cars/" + name and remembers the name; the destructor
    // removes that entry again. Another driver than this one is refused.
    void InitDebug(const qx::String& name, const boost::shared_ptr<RaycastDriver>& driver);
    // Detaches the editor InitDebug attached (and with it every item that
    // refers to this car), as when the car leaves the race; nothing when
    // none is attached.
    void ReleaseDebug();
    const qx::String& GetDebugName() const { return m_DebugName; }
    bool IsCop() const { return m_Cop; }

    Vectormath::Aos::Vector3 GetCarPosition() const;
    Vectormath::Aos::Quat GetCarRotation() const;
    void SetCarPosition(const Vectormath::Aos::Vector3& position);
    void SetCarVelocity(const Vectormath::Aos::Vector3& velocity);
    void SetCarAngularVelocity(const Vectormath::Aos::Vector3& velocity);
    void SetCarTransform(const Vectormath::Aos::Matrix4& transform);
    // Turns the car about the vertical so that it faces along the
    // direction's horizontal part.
    void SetCarToFaceDown(const Vectormath::Aos::Vector3& direction);

    float GetSpeed() const override;
    float GetScaledSpeed() const override;
    bool IsEnabled() const override;
    void SetEnabled(bool enabled);
    bool IsOnTrack() const;
    // Advances the flip timer by the step (on top of the fixed-step update's
    // own advance) and answers whether the car is past the flip limit.
    bool IsFlipped(const qx::Timestep& step);
    // Puts the car back on its wheels, on the track's spline at its place.
    void resetOrientation();
    // A race restart.
    void Reset();

    void SetVisibility(bool visible) override;
    void SetVisibilityChassis();
    void SetVisibilityBonnet();
    void SetVisibilityNone();
    uint32_t GetVisibility() const { return m_Visibility; }

    // Null for a car that cannot be wrecked.
    void SetHealthComponent(const boost::shared_ptr<IDriverHealth>& health) { m_Health = health; }
    const boost::shared_ptr<IDriverHealth>& GetHealthComponent() const { return m_Health; }

    uint32_t GetFlipResponse() const { return m_FlipResponse; }
    void SetFlipResponse(uint32_t flags) { m_FlipResponse = flags; }
    float GetFlipTime() const { return m_FlipTime; }
    float GetTimeSinceContact() const { return m_TimeSinceContact; }
    void SetTimeSinceContact(float seconds) { m_TimeSinceContact = seconds; }
    bool GetCollisionEffectsEnabled() const { return m_CollisionEffectsEnabled; }
    void SetCollisionEffectsEnabled(bool enabled) { m_CollisionEffectsEnabled = enabled; }
    bool IsWrecked() const { return m_Wrecked; }
    // A police car's siren is meant to sound (the sound itself is the car
    // sound component's).
    bool IsSirenOn() const { return m_SirenOn; }
    void SetSirenOn(bool on) { m_SirenOn = on; }

    GripInterpolator& GetGripInterpolator() { return m_GripInterpolator; }
    // Gadget effects by gadget id. One set on by hand (no hit behind it)
    // runs until it is set off.
    bool IsPowerUpEffectActive(int powerUp) const;
    void SetPowerUpEffectActive(int powerUp, bool active);
    // Null for an id outside the seven gadgets.
    const PowerUpEffect* GetPowerUpEffect(int powerUp) const;

    // Set by the race's driver loader. The gadget hits play their sounds on
    // it; a driver without one takes its hits silently.
    void SetSoundComponent(const qx::componentsold::component_ptr<CarSoundComponent>& sound) { m_Sound = sound; }
    const qx::componentsold::component_ptr<CarSoundComponent>& GetSoundComponent() const { return m_Sound; }

    // The remote opponent's car of a two-player race: an EMP leaves its
    // steering to the network.
    bool IsRemote() const { return m_Remote; }
    void SetRemote(bool remote) { m_Remote = remote; }

    // The generator of every random draw of this driver (a hit's direction,
    // the scatter of its sparks); not owned. Null (the default) draws from
    // the game's shared fast generator. Tests and two-player traces give a
    // seeded one so that the draws repeat.
    void SetRandom(Orvo::StdC::RandomLinearCongruential* random) { m_Random = random; }
    // The given generator, else the shared one; the crash sequence
    // draws from it too.
    Orvo::StdC::RandomLinearCongruential& GetRandom() const;
    // Where the driver's particle effects come from. Null (the default)
    // takes the effects manager of the track's race scene.
    void SetEffectsManager(const boost::shared_ptr<rendering::EffectsManager>& effects) { m_EffectsManager = effects; }
    boost::shared_ptr<rendering::EffectsManager> GetEffectsManager() const;

    int32_t GetDeathSparkBurstsLeft() const { return m_DeathSparkBurstsLeft; }
    float GetDeathSparkBurstTimer() const { return m_DeathSparkBurstTimer; }

    const qx::componentsold::component_ptr<RaycastCarComponent>& GetCar() const { return m_Car; }
    const ActorPtr& GetChassis() const { return m_Chassis; }
    const ActorPtr& GetBonnet() const { return m_Bonnet; }

    bool IsAffectedByPowerUp(int powerUp) override;
    void OnBecameTargetForPowerUp(int powerUp) override;
    // Restarts the gadget's effect, even when it is already running.
    void OnHitByPowerUp(int powerUp) override;
    void OnCancelPowerUp(int powerUp) override;
    // Once per fixed step, before the car model's step: the running gadget
    // effects act on the steering just written by the controller and start
    // their grip changes; effects whose time is up end.
    void UpdateRuinedHandling(const qx::Timestep& step);
    // The wreck's shower of sparks and smoke, and four later bursts that
    // the frame update releases.
    void SpawnDeathSparks();

    // Collision enter (1075) and stay (1076) of the car body.
    bool OnEvent(const qx::Event& event) override;

    // The car body's collisions: sound, sparks and smoke, the speed taken
    // off by traffic and walls, the overdrive ram, the knocked prop, the
    // player's camera shake and the grip an AI car loses to the player.
    bool OnCollisionEnter(const physics::OnCollisionEnterEvent& event);
    // Contacts begun with the track's walls since the car was made.
    int GetWallContactCount() const { return m_WallContacts; }
    bool OnCollisionStay(const physics::OnCollisionStayEvent& event);
    // The particles and the scrape sound of one collision event; nothing
    // while the cooldown runs.
    void CreateCollisionEffect(const physics::CollisionInfo& info, bool newCarContact);
    void StartCameraShakeEffect(const physics::CollisionInfo& info);
    float GetCollisionEffectCooldown() const { return m_CollisionEffectCooldown; }
    void SetCollisionEffectCooldown(float seconds) { m_CollisionEffectCooldown = seconds; }
    int GetContactCursor() const { return m_ContactCursor; }
    float GetScrapeSoundTimer() const { return m_ScrapeSoundTimer; }
    // Not owned; null (the default) uses the game's.
    void SetCollisionServices(ICollisionServices* services) { m_CollisionServices = services; }
    // A car rammed by a car in overdrive takes the overdrive hit within this
    // cosine of the rammer's heading (60 degrees).
    static constexpr float kOverdriveRamConeCosine = 0.5f;

    static constexpr int kPowerUpCount = 7;
    // How far inside the track's outer limits the car is kept, metres.
    static constexpr float kTrackLimitMargin = 0.75f;

protected:
    void OnUpdate(const qx::Timestep& step) override;
    void OnFrameUpdate(const qx::Timestep& step) override;
    // The car's sound component, if it has one, once a frame.
    void OnUpdateSounds(const qx::Timestep& step) override;
    void OnSetVehicle() override;
    void OnSetTrackComponent() override;
    // The car is remote while the other player's records drive it.
    void OnSetController() override;

private:
    void InternalTakeCar();
    void InternalClampToTrackLimits();
    void InternalHandleFlip(float seconds);
    void InternalUpdateGrip(const qx::Timestep& step);
    void InternalApplyVisibility();
    float InternalNextRandom();
    void InternalEndPowerUpEffect(int powerUp);
    void InternalRuinSteering(int powerUp, float before, float& steering);
    void InternalStartSpikeStripHit(PowerUpEffect& effect);
    void InternalUpdateDeathSparks(const qx::Timestep& step);
    // An effect at a world placement, following the car from there.
    ICollisionServices& InternalCollisionServices() const;
    // The effect files made ahead when the driver gets its track.
    void InternalPrepareCollisionEffects();
    void InternalUpdateCollisionTimers(const qx::Timestep& step);
    void InternalRespondToCollision(const physics::CollisionInfo& info, int group);
    void InternalTestRam(const physics::CollisionInfo& info);
    void InternalLowSparks(const Vectormath::Aos::Vector3& sparkPoint, int tier);
    void InternalPlaceEffect(const qx::String& name, const Vectormath::Aos::Matrix4& world, bool worldParticles,
                             const Vectormath::Aos::Matrix4* firstEmitter = nullptr);

    bool m_Cop = false;
    float m_FlipTime = 0.0f;
    int32_t m_DeathSparkBurstsLeft = 0;
    float m_DeathSparkBurstTimer = 0.0f;
    bool m_Wrecked = false;
    bool m_SirenOn = false;
    bool m_CollisionEffectsEnabled = true;
    float m_FlippedDamageTime = 0.0f;
    float m_TimeSinceContact = 3.4028235e38f;
    float m_CollisionEffectCooldown = 0.0f;
    float m_ScrapeSoundTimer = 0.0f;
    int m_ContactCursor = 0;
    ICollisionServices* m_CollisionServices = nullptr;
    // The game's, made when first asked for (the services set stand in).
    mutable std::unique_ptr<ICollisionServices> m_GameCollisionServices;
    uint32_t m_FlipResponse = 0;
    uint32_t m_Visibility = VisibilityChassis | VisibilityVisible;
    qx::String m_Name;
    qx::String m_DebugName;
    boost::shared_ptr<IDriverHealth> m_Health;
    qx::componentsold::component_ptr<RaycastCarComponent> m_Car;
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> m_CarTransform;
    qx::componentsold::component_ptr<CarSoundComponent> m_Sound;
    PowerUpEffect m_PowerUpEffects[kPowerUpCount];
    int m_WallContacts = 0;
    bool m_Remote = false;
    Orvo::StdC::RandomLinearCongruential* m_Random = nullptr;
    boost::shared_ptr<rendering::EffectsManager> m_EffectsManager;
    GripInterpolator m_GripInterpolator;
    ActorPtr m_Chassis;
    ActorPtr m_Bonnet;
    // Ends the car actor's delivery of events to this driver when either
    // goes first.
    general::components::EventRegistration m_EventRegistration;
};

}  // namespace car
}  // namespace zarn
