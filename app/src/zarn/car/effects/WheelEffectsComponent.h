#pragma once
// Smoke and dust at a wheel. Sits on a car's "wheelsmoke" actor, below the
// wheel and the car it belongs to; the race loader instantiates a smoke
// prefab under that actor and adds this component. Every frame it sets
// the emission rate of the particle systems below it from the wheel's slip
// angle, the throttle and the off-road speed, fades their colour to the
// colour of the ground over 250 ms, places the emitters at the wheel,
// turned like it, and steps the particle systems.
//
// Without a wheel or a car above it (one log line when it enters a scene)
// the smoke stays idle: no emission, the systems still step so that what
// was emitted dies away.
//
// Game thread only.

#include "general/components/UpdateComponent.h"
#include "qx/Color.h"
#include "qx/OrvoSTL.h"

namespace zarn {
namespace rendering {
class ParticleSystemComponent;
}

namespace car {

class RaycastCarComponent;
class RaycastWheelComponent;

// The smoke colours by ground.
extern const qx::Color ROAD_SMOKE_COLOR;  // 255, 255, 255, 255
extern const qx::Color DIRT_SMOKE_COLOR;  // 155, 119, 91, 255
extern const qx::Color SAND_SMOKE_COLOR;  // 255, 235, 198, 255

// A colour on its way from one colour to another, linearly, over whole
// milliseconds.
struct SmokeColorFade {
    qx::Color start = ROAD_SMOKE_COLOR;
    qx::Color end = ROAD_SMOKE_COLOR;
    int elapsed = 0;
    int duration = 0;

    // The end colour once the fade has run (or with no duration).
    qx::Color GetCurrent() const;
    // From the colour reached so far towards target, unless the target is
    // the end colour already.
    void FadeTo(const qx::Color& target, int durationMs);
    // Held at the duration; negative steps count as 0.
    void Advance(int milliseconds);
};

class WheelEffectsComponent : public general::components::UpdateComponent {
public:
    static const wchar_t* const kLocalSmokePrefab;  // "/published/cars/effects/local_wheel_smoke.prefabs.sb"
    static const wchar_t* const kEnemySmokePrefab;  // "/published/cars/effects/enemy_wheel_smoke.prefabs.sb"
    static const wchar_t* const kSmokeActorName;    // "wheelsmoke"
    static constexpr int kColorFadeMs = 250;
    // Off-road dust is full at 22.352 m/s (50 miles per hour).
    static constexpr float kOffroadDustPerSpeed = 0.04473873f;  // per m/s
    // Throttle smoke needs the traction lowered below this (an oil slick).
    static constexpr float kThrottleSmokeTraction = 0.75f;

    WheelEffectsComponent();
    ~WheelEffectsComponent() override;

    // "WheelEffectsComponent", an update component; made only in code, so
    // the type has no create or deserialize operation.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;

    // Finds the nearest wheel and car at or above the actor and the
    // particle systems at or below it, and switches the systems off.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    void Update(const qx::Timestep& step) override;
    // Places, colours and steps the particle systems.
    void UpdateParticleSystemComponents(const qx::Timestep& step);

    // The smoke amount 0 to 1 of the latest update, and the rate it gave.
    float GetSmokeAmount() const { return m_SmokeAmount; }
    float GetRate() const { return m_Rate; }
    const SmokeColorFade& GetSmokeColor() const { return m_SmokeColor; }
    const qx::componentsold::component_ptr<RaycastCarComponent>& GetCar() const { return m_Car; }
    const qx::componentsold::component_ptr<RaycastWheelComponent>& GetWheel() const { return m_Wheel; }
    const orvostl::vector<qx::componentsold::component_ptr<rendering::ParticleSystemComponent>>&
    GetParticleSystems() const
    {
        return m_ParticleSystems;
    }

private:
    float InternalSmokeAmount(qx::Color& target) const;

    qx::componentsold::component_ptr<RaycastCarComponent> m_Car;
    qx::componentsold::component_ptr<RaycastWheelComponent> m_Wheel;
    orvostl::vector<qx::componentsold::component_ptr<rendering::ParticleSystemComponent>> m_ParticleSystems;
    SmokeColorFade m_SmokeColor;
    float m_SmokeAmount = 0.0f;
    float m_Rate = 0.0f;
};

}  // namespace car
}  // namespace zarn
