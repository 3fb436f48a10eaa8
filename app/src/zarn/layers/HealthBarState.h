#pragma once
// A car's health as a bar shows it: the fraction of its maximum health and
// the damage flash, the blinking segment of health just lost that stays
// until 1 s passes without a hit (or the car is repaired). The first reading
// after construction only takes the health: no flash from nothing to the
// car's health.
//
// The player's state is owned by the HUD, the opponents' by the mode HUDs;
// game thread only.

#include <cstdint>

#include "qx/Color.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"

namespace zarn {
namespace car {
class HealthComponent;
}  // namespace car
namespace layers {

class HealthBarState {
public:
    // A flash ends after this long without a hit, seconds; it blinks on,
    // then off, for kFlashBlinkSeconds each, starting on.
    static constexpr float kFlashQuietSeconds = 1.0f;
    static constexpr float kFlashBlinkSeconds = 0.1f;

    // The colour of a fraction, full alpha: green at 1, yellow at 0.5, red
    // at 0 (the fraction kept to 0..1 first).
    static qx::Color GetHealthColour(float fraction, uint8_t alpha = 255);
    // health ÷ maximum, 0 when the maximum is not above 0 (or either is
    // not a number).
    static float GetFraction(float health, float maximum);

    // Over the car's health component (not owned; a null one, or one whose
    // actor has gone, reads as no health).
    explicit HealthBarState(const qx::componentsold::component_ptr<car::HealthComponent>& health);

    // Reads the health and advances the flash.
    void Update(const qx::Timestep& step);

    const qx::componentsold::component_ptr<car::HealthComponent>& GetHealthComponent() const { return m_Health; }
    // The component was given with its car's actor, and that actor has gone
    // since (a respawn or an elimination destroyed the car).
    bool IsHealthComponentGone() const;
    float GetHealth() const { return m_HealthValue; }
    float GetFraction() const { return m_Fraction; }
    float GetFlashStartHealth() const { return m_FlashStartHealth; }
    float GetFlashStartFraction() const { return m_FlashStartFraction; }
    float GetFlashTime() const { return m_FlashTime; }
    float GetQuietTime() const { return m_QuietTime; }
    bool IsFlashing() const { return m_Flashing; }
    float GetFlashAlpha() const { return m_FlashAlpha; }
    // Flashing and in the on half of the blink.
    bool IsFlashShown() const { return m_Flashing && m_FlashAlpha > 0.5f; }
    bool IsFirstUpdatePending() const { return m_FirstUpdatePending; }

private:
    void InternalEndFlash();
    // The component's health and maximum; false without a live component.
    bool InternalRead(float& health, float& maximum) const;

    qx::componentsold::component_ptr<car::HealthComponent> m_Health;
    float m_HealthValue = 0.0f;
    float m_Fraction = 0.0f;
    float m_FlashStartHealth = 0.0f;
    float m_FlashStartFraction = 0.0f;
    float m_FlashTime = 0.0f;
    float m_QuietTime = 0.0f;
    bool m_Flashing = false;
    float m_FlashAlpha = 0.0f;
    bool m_FirstUpdatePending = true;
};

}  // namespace layers
}  // namespace zarn
