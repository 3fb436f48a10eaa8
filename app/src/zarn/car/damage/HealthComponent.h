#pragma once
// The health of a car in the race modes where cars can be wrecked (chases,
// one-on-one chases, races against police). It turns the collisions of its
// actor with other drivers' cars, traffic and the track into damage through
// three strength-to-damage curves of the tuning table, remembers the last
// collision that did damage, and exchanges the health with the remote side
// in a two-player race. The raycast driver applies gadget and flip damage
// through IDriverHealth.
//
// The race modes make it when a driver is added, set its maximum health,
// its curves and its side, and step it from their in-race update; they also
// decide what a car at 0 health means (the component itself does nothing
// then but refuse further damage).
//
// Game thread only: collision events arrive inside the physics step.

#include "general/components/EventsComponent.h"
#include "qx/IEventListener.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Component.h"
#include "zarn/car/damage/IDriverHealth.h"
#include "zarn/car/damage/IMultiplayerHealth.h"
#include "zarn/physics/CollisionEventDispatcher.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace debug {
class Tweaks;
struct DamageCurve;
}  // namespace debug
namespace multiplayer {
struct ScoringState;
}

namespace car {

class HealthComponent : public qx::componentsold::Component,
                        public qx::IEventListener,
                        public IDriverHealth,
                        public IMultiplayerHealth {
public:
    // Directions of a hit on this car, from CalculateCollisionType.
    enum CollisionType {
        CollisionFront = 0,
        CollisionSide = 1,
        CollisionBack = 2,
    };

    // Collision groups of the other body that select the curve.
    static constexpr int kGroupDriverCar = 2;
    static constexpr int kGroupTrafficCar = 4;
    static constexpr int kGroupTrack = 16;
    // Counted as traffic whose hits always count against cars other than
    // the local player's (the gadget objects' group: a roadblock's hit may
    // wreck an AI car).
    static constexpr int kGroupHostileTraffic = 32;

    // A contact point within this share of the bounding box's half length
    // of the box centre, along the car's forward axis, is a hit on the side.
    static constexpr float kSideHitLengthFraction = 0.9f;
    // So long ago that no timer starts out running, seconds.
    static constexpr float kNeverDamaged = 1000000.0f;

    HealthComponent();
    ~HealthComponent() override;

    // "HealthComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Reads nothing: the race modes set everything in code.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Starts hearing the actor's collision events, whether the actor enters
    // a scene afterwards or is in one already (the race modes add the
    // component to a car that is racing).
    void OnAddedToActor(qx::componentsold::Actor* actor) override;
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    void OnActorDestroyed() override;

    // Collision enter (1075) and stay (1076) of the actor; anything else is
    // not handled.
    bool OnEvent(const qx::Event& event) override;

    // Sets both the maximum and the current health.
    void SetMaxHealth(float maxHealth);
    float GetMaxHealth() const override { return m_MaxHealth; }
    float GetHealth() const { return m_Health; }
    // Taken as it is (the race's reset, the remote side).
    void SetHealth(float health) { m_Health = health; }
    // Full health and the damage record of a new component: a car brought
    // back into play starts afresh.
    void ResetHealth();

    // Advances the damage timers; the race modes call it every fixed step.
    void Update(const qx::Timestep& step);

    // Nothing at 0 health, while invulnerable, or when only forced damage
    // counts and this is not; health never drops below 0.
    void ApplyDamage(float amount, bool forced) override;
    // As above, and nothing while the debug cheat of the car's side is on;
    // applied damage keeps a copy of the collision.
    void ApplyDamage(float amount, const physics::CollisionInfo& info, bool forced);

    // Front, side or back of this car, from the contact point of a
    // collision whose body A is this car's body.
    int CalculateCollisionType(const physics::CollisionInfo& info) const;

    // The curves the race gives the car: other drivers' cars, traffic,
    // walls and track objects. Each may be null (those hits do nothing);
    // they point into the tuning table, which never moves.
    void SetDamageTables(const debug::DamageCurve* driver, const debug::DamageCurve* traffic,
                         const debug::DamageCurve* track);
    const debug::DamageCurve* GetDriverDamageTable() const { return m_DriverTable; }
    const debug::DamageCurve* GetTrafficDamageTable() const { return m_TrafficTable; }
    const debug::DamageCurve* GetTrackDamageTable() const { return m_TrackTable; }
    // Damage of a curve at a collision strength; 0 below its first point
    // and for a strength that is not a number.
    static float GetDamage(const debug::DamageCurve& table, float strength);

    // When false only forced damage (hits by other drivers) counts.
    void SetAnySourceDamage(bool any) { m_AnySourceDamage = any; }
    bool GetAnySourceDamage() const { return m_AnySourceDamage; }
    void SetInvulnerable(bool invulnerable) { m_Invulnerable = invulnerable; }
    bool IsInvulnerable() const { return m_Invulnerable; }
    // True on the local player's car.
    void SetLocal(bool local) { m_Local = local; }
    bool IsLocal() const { return m_Local; }

    float GetLastDamage() const { return m_LastDamage; }
    float GetTimeSinceDamage() const override { return m_TimeSinceDamage; }
    float GetTimeSinceDriverHit() const { return m_TimeSinceDriverHit; }
    const physics::CollisionInfo& GetLastCollision() const { return m_LastCollision; }

    // Two-player races: the health goes out with the car-state record, and
    // a received health that differs counts as damage taken.
    void PrepareUpdate(multiplayer::ScoringState& state) const override;
    void ApplyUpdate(const multiplayer::ScoringState& state) override;

    // The tuning table read at every use; not owned. Null (the default)
    // reads the game's one table.
    void SetTweaks(const debug::Tweaks* tweaks) { m_Tweaks = tweaks; }

private:
    const debug::Tweaks& InternalTweaks() const;
    void InternalListen();
    bool InternalOnCollisionEnter(const physics::CollisionInfo& info);
    bool InternalOnDriverCollision(const physics::CollisionInfo& info);
    bool InternalOnEnvironmentCollision(const physics::CollisionInfo& info, int group);
    // True when the checks passed and the damage was taken.
    bool InternalApplyDamage(float amount, const physics::CollisionInfo* info, bool forced);

    physics::CollisionInfo m_LastCollision;
    float m_Health = 0.0f;
    float m_MaxHealth = 0.0f;
    float m_LastDamage = 0.0f;
    float m_TimeSinceDamage = kNeverDamaged;
    const debug::DamageCurve* m_DriverTable = nullptr;
    const debug::DamageCurve* m_TrafficTable = nullptr;
    const debug::DamageCurve* m_TrackTable = nullptr;
    bool m_AnySourceDamage = true;
    bool m_Invulnerable = false;
    bool m_Local = false;
    float m_TimeSinceDriverHit;
    const debug::Tweaks* m_Tweaks = nullptr;
    general::components::EventRegistration m_EventRegistration;
};

}  // namespace car
}  // namespace zarn
