#include "zarn/layers/HealthBarState.h"

#include <algorithm>
#include <cmath>

#include "zarn/car/damage/HealthComponent.h"
#include "zarn/layers/HUDFractions.h"

namespace zarn {
namespace layers {

namespace {

// Whether the handle was given an actor that has gone since (a handle made
// without one names a component its maker keeps alive).
bool ActorGone(const boost::weak_ptr<qx::componentsold::Actor>& actor)
{
    const boost::weak_ptr<qx::componentsold::Actor> none;
    const bool neverSet = !actor.owner_before(none) && !none.owner_before(actor);
    return !neverSet && actor.expired();
}

}  // namespace

qx::Color HealthBarState::GetHealthColour(float fraction, uint8_t alpha)
{
    const float f = ClampFraction(fraction);
    const uint8_t red = static_cast<uint8_t>(ClampFraction(2.0f * (1.0f - f)) * 255.0f);
    const uint8_t green = static_cast<uint8_t>(ClampFraction(2.0f * f) * 255.0f);
    return qx::Color(red, green, 0, alpha);
}

float HealthBarState::GetFraction(float health, float maximum)
{
    // A car of no maximum health (a mode that never set it) has no bar to
    // fill: 0, not a division by zero.
    if (!(maximum > 0.0f) || !std::isfinite(maximum) || std::isnan(health))
        return 0.0f;
    return health / maximum;
}

HealthBarState::HealthBarState(const qx::componentsold::component_ptr<car::HealthComponent>& health)
    : m_Health(health)
{
}

bool HealthBarState::IsHealthComponentGone() const
{
    return m_Health && ActorGone(m_Health.GetActorReference());
}

bool HealthBarState::InternalRead(float& health, float& maximum) const
{
    if (!m_Health || ActorGone(m_Health.GetActorReference()))
        return false;
    health = m_Health->GetHealth();
    maximum = m_Health->GetMaxHealth();
    return true;
}

void HealthBarState::InternalEndFlash()
{
    m_Flashing = false;
    m_FlashStartHealth = 0.0f;
    m_FlashStartFraction = 0.0f;
    m_FlashTime = 0.0f;
    m_QuietTime = 0.0f;
    m_FlashAlpha = 0.0f;
}

void HealthBarState::Update(const qx::Timestep& step)
{
    const float dt = static_cast<float>(step.GetMilliseconds()) * 0.001f;
    const float previous = m_HealthValue;
    float maximum = 0.0f;
    float health = 0.0f;
    if (!InternalRead(health, maximum))
        health = 0.0f;
    m_HealthValue = health;
    m_Fraction = GetFraction(health, maximum);
    if (m_FirstUpdatePending) {
        m_FirstUpdatePending = false;
        return;
    }
    if (health < previous) {
        if (!m_Flashing) {
            m_FlashStartHealth = previous;
            m_FlashStartFraction = GetFraction(previous, maximum);
            m_FlashTime = 0.0f;
            m_QuietTime = 0.0f;
            m_Flashing = true;
        } else {
            // The flash keeps its start: the segment grows with every hit.
            m_FlashTime += dt;
            m_QuietTime = 0.0f;
        }
    } else if (health > previous) {
        InternalEndFlash();
        return;
    } else if (m_Flashing) {
        m_FlashTime += dt;
        m_QuietTime += dt;
    }
    if (m_Flashing && m_QuietTime > kFlashQuietSeconds)
        InternalEndFlash();
    if (m_Flashing)
        m_FlashAlpha = static_cast<int64_t>(m_FlashTime * 10.0f) % 2 != 0 ? 0.0f : 1.0f;
}

}  // namespace layers
}  // namespace zarn
