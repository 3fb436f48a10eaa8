/*
 * Keeps two values for one gadget: m_State, its availability, and m_Charge, its phase. Activate
 * takes a charged gadget into use, and Update counts the single m_Timer down to move the phase on,
 * stepping the gadget too unless it is disabled. The end of the effect and the end of the cooldown
 * are separate events, and either may come first. On a remote copy ApplyUpdate sets both values
 * instead.
 */
#include "zarn/powerups/PowerUpState.h"

#include <cmath>
#include <cstdint>

#include "qx/log/LogBuffer.h"
#include "zarn/debug/Cheats.h"

namespace zarn {
namespace powerups {

namespace {

qx::log::LogBuffer g_Warn("PowerUps/PowerUpState/warn", &qx::log::warn, true, false);

bool InstantRecharge()
{
    return debug::Cheats::GetInstance()->InstantRecharge;
}

// One step of a fresh generator from the race's seed: every draw stands
// alone, as the charge times were tuned on.
float DrawBetween(event::IRaceSeedSource& seeds, float low, float high)
{
    // The product wraps modulo 2^32. Read as signed and scaled, it lies between -0.5 and just
    // under 0.5, so u runs from 0 to just under 1: a value of 0 gives u = 0.5, which draws 7.5
    // from the range 5 to 10.
    const uint32_t value = seeds.NextSeed() * 663608941u;
    const double u = static_cast<int32_t>(value) * (1.0 / 4294967296.0) + 0.5;
    return low + static_cast<float>(u) * (high - low);
}

}  // namespace

PowerUpState::PowerUpState(const boost::shared_ptr<PowerUp>& powerUp, float cooldown, float minChargeTime,
                           float maxChargeTime, event::IRaceSeedSource& seeds)
    : m_Cooldown(cooldown),
      m_MinChargeTime(minChargeTime),
      m_MaxChargeTime(maxChargeTime),
      m_Timer(InstantRecharge() ? 0.0f : maxChargeTime),
      m_ChargeTotal(maxChargeTime),
      m_PowerUp(powerUp),
      m_Seeds(&seeds)
{
    m_PowerUp->m_State = this;
}

void PowerUpState::SetChargeTimes(float minChargeTime, float maxChargeTime)
{
    if (minChargeTime == 0.0f && maxChargeTime == 0.0f) {
        minChargeTime = 5.0f;
        maxChargeTime = 10.0f;
    }
    m_MinChargeTime = minChargeTime;
    m_MaxChargeTime = maxChargeTime;
    m_Timer = maxChargeTime;
}

void PowerUpState::Enable()
{
    if (m_State == Disabled || m_State == TutorialDisabled)
        m_State = Enabled;
}

void PowerUpState::Disable(float seconds)
{
    // A running use is not interrupted, and the seconds are not kept for later.
    if (m_State == Active)
        return;
    m_DisableTimer = seconds;
    m_State = Disabled;
}

void PowerUpState::DisableForTutorial()
{
    if (m_State != Active)
        m_State = TutorialDisabled;
}

void PowerUpState::AddChargeSeconds(float seconds)
{
    // The timer may go below zero: with 3 seconds left, adding 5 gives -2, and the next Update
    // turns the gadget charged.
    if (m_Charge == Charging && m_State != TutorialDisabled)
        m_Timer -= seconds;
}

bool PowerUpState::Activate()
{
    if (m_State == Disabled || m_Charge != Charged)
        return false;
    m_PowerUp->Activate();
    m_Timer = m_Cooldown;
    m_State = Active;
    m_Charge = InUse;
    return true;
}

bool PowerUpState::Deactivate()
{
    if (m_State != Active)
        return false;
    m_PowerUp->Deactivate();
    m_State = Enabled;
    return true;
}

void PowerUpState::Cancel()
{
    // Unlike Deactivate this works from every state, and it skips the cooldown: charging starts at
    // once with a newly drawn time.
    m_State = Enabled;
    m_Charge = Charging;
    DrawChargeTime();
    m_PowerUp->Cancel();
}

void PowerUpState::DrawChargeTime()
{
    m_Timer = DrawBetween(*m_Seeds, m_MinChargeTime, m_MaxChargeTime);
    m_ChargeTotal = m_Timer;
}

void PowerUpState::Update(const qx::Timestep& step)
{
    const float dt = step.GetMilliseconds() * 0.001f;
    bool disabledStep = false;
    if (m_Charge == Charged) {
        disabledStep = m_State == Disabled;
    } else if (m_State != TutorialDisabled) {
        m_Timer -= dt;
        if (m_Timer < 0.0f) {
            // A finished charge makes the gadget ready; a finished cooldown starts the next
            // charge, or with the cheat makes it ready at once. The test above is strict, so a
            // timer at exactly 0 waits for another step.
            if (m_Charge == Charging || InstantRecharge()) {
                m_Charge = Charged;
                m_PowerUp->PlayChargedVO();
            } else {
                m_Charge = Charging;
                DrawChargeTime();
                m_PowerUp->PlayRechargingVO();
            }
        }
        disabledStep = m_State == Disabled;
    }
    if (disabledStep) {
        // A disabled gadget waits out its timer without running itself.
        m_DisableTimer -= dt;
        if (m_DisableTimer < 0.0f)
            m_State = Enabled;
        return;
    }
    // True means the effect has ended by itself. Only the availability changes here; m_Charge goes
    // on following its own timer.
    if (m_PowerUp->Update(step)) {
        m_PowerUp->Deactivate();
        m_State = Enabled;
    }
}

bool PowerUpState::IsActive() const
{
    return m_State == Active && m_PowerUp->IsEffectActive();
}

float PowerUpState::GetDisplayLevel() const
{
    if (m_PowerUp->GetID() == Nitro)
        return m_PowerUp->GetNitroLevel();
    // Both totals are tunable: a zero one reads as the end of its phase.
    switch (m_Charge) {
    // The level falls from 1 to 0 while charging and rises from 0 to 1 in use: 4 of 10 seconds
    // left to charge gives 0.4, 6 of 8 seconds of cooldown left gives 0.25.
    case Charging:
        return m_ChargeTotal > 0.0f ? m_Timer / m_ChargeTotal : 0.0f;
    case InUse:
        return m_Cooldown > 0.0f ? 1.0f - m_Timer / m_Cooldown : 1.0f;
    default:
        return 0.0f;
    }
}

void PowerUpState::OnKeepGraphicAfterDeactivated()
{
    if (m_State == Active)
        m_PowerUp->OnKeepGraphicAfterDeactivated();
}

void PowerUpState::PrepareUpdate(multiplayer::PowerupStateUpdate& update) const
{
    update.state = m_State;
    m_PowerUp->PrepareUpdate(update.update);
}

void PowerUpState::ApplyUpdate(const multiplayer::PowerupStateUpdate& update)
{
    if (update.state < Disabled || update.state > Active) {
        QX_LOG(g_Warn) << "gadget " << static_cast<int>(GetType()) << ": peer state " << update.state
                       << " is outside 0 .. 3; record ignored\n";
        return;
    }
    // The gadget reads its part first, so what its start depends on, such as the roadblock's slot,
    // is in place before Activate runs below.
    m_PowerUp->ApplyUpdate(update.update);
    if (update.state != m_State) {
        if (m_State == Active)
            m_PowerUp->Deactivate();
        else if (update.state == Active)
            m_PowerUp->Activate();
    }
    m_State = update.state;
    // A mirrored gadget is always shown charged.
    m_Charge = Charged;
}

}  // namespace powerups
}  // namespace zarn
