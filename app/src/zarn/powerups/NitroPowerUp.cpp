/*
 * The level moves in opposite directions in the two update methods: OnUpdateInactive fills it and
 * OnUpdateActive burns it, reporting the end once it drops below zero. OnActivate saves the
 * engine's scales before boosting them and OnDeactivate puts them back, so the two must run as a
 * pair.
 */
#include "zarn/powerups/NitroPowerUp.h"

#include <algorithm>

#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/powerups/PowerUpState.h"

namespace zarn {
namespace powerups {

namespace {

qx::log::LogBuffer g_Warn("PowerUps/NitroPowerUp/warn", &qx::log::warn, true, false);

}  // namespace

const NitroPowerUp::Tuning NitroPowerUp::kRacerTuning = {18.0f, 4.0f, 1.125f, 1.375f, 1.35f, 1.85f};
const NitroPowerUp::Tuning NitroPowerUp::kCopTuning = {18.0f, 4.0f, 1.125f, 1.375f, 1.35f, 1.85f};

NitroPowerUp::NitroPowerUp(bool racer, const qx::componentsold::component_ptr<car::EngineComponent>& engine,
                           const qx::componentsold::component_ptr<car::CarSoundComponent>& sound)
    : PowerUp(Nitro), m_Engine(engine), m_Sound(sound), m_Racer(racer)
{
}

void NitroPowerUp::SetNitroLevel(float level)
{
    // Checked before the clamp, because a NaN would pass through std::max and std::min unchanged.
    QX_FAIL_NOT_FINITE(g_Warn, level);
    m_Level = std::min(std::max(level, 0.0f), 1.0f);
}

void NitroPowerUp::Cancel()
{
    PowerUp::Cancel();
    // A cancelled nitro loses its remaining charge and fills again from empty.
    m_Level = 0.0f;
}

void NitroPowerUp::OnUpdateInactive(const qx::Timestep& step)
{
    // The tutorial-disabled state freezes the level where it stands; a missing state does not stop
    // charging.
    const PowerUpState* state = GetState();
    if (m_Level >= 1.0f || (state && state->GetState() == PowerUpState::TutorialDisabled))
        return;
    const float seconds = GetTuning().chargeSeconds;
    // A zero charge time (tunable) fills at once.
    m_Level = seconds > 0.0f ? std::min(m_Level + step.GetSeconds() / seconds, 1.0f) : 1.0f;
}

void NitroPowerUp::OnActivate()
{
    const Tuning& tuning = GetTuning();
    if (m_Engine) {
        // Both scales must be read before the boost is set, or OnDeactivate would restore boosted
        // values.
        m_SavedAccelerationScale = m_Engine->GetAccelerationScale();
        m_SavedSpeedScale = m_Engine->GetSpeedScale();
        m_Engine->SetNitroActive(true);
        m_Engine->SetSpeedScale(tuning.initialSpeedScale);
        m_Engine->SetAccelerationScale(tuning.initialAccelerationScale);
    }
    if (m_Sound)
        m_Sound->StartNitroSound();
    m_BurnProgress = 0.0f;
}

bool NitroPowerUp::OnUpdateActive(const qx::Timestep& step)
{
    const Tuning& tuning = GetTuning();
    // A zero discharge time (tunable) burns the whole level in one step.
    const float burnt = tuning.dischargeSeconds > 0.0f ? step.GetSeconds() / tuning.dischargeSeconds : 1.0f;
    // Progress counts what this burn has used, not what is left. Starting from level 0.5 with a 4
    // s discharge, the burn lasts about 2 s and progress reaches 0.5, so the ramp ends near 0.667
    // and the speed scale near 1.275 instead of the full 1.35.
    m_BurnProgress += burnt;
    m_Level -= burnt;
    const float ramp = std::min(std::max(m_BurnProgress * kRampPerBurn, 0.0f), 1.0f);
    if (m_Engine) {
        m_Engine->SetSpeedScale(tuning.initialSpeedScale + (tuning.finalSpeedScale - tuning.initialSpeedScale) * ramp);
        m_Engine->SetAccelerationScale(tuning.initialAccelerationScale +
                                       (tuning.finalAccelerationScale - tuning.initialAccelerationScale) * ramp);
    }
    // The test is strict, so a level of exactly 0 burns for one more step; the reset keeps the
    // overshoot out of the next charge.
    if (m_Level < 0.0f) {
        m_Level = 0.0f;
        return true;
    }
    return false;
}

void NitroPowerUp::OnDeactivate()
{
    if (m_Engine) {
        m_Engine->SetNitroActive(false);
        // Restoring the saved values also discards any change made to these scales during the
        // burn.
        m_Engine->SetAccelerationScale(m_SavedAccelerationScale);
        m_Engine->SetSpeedScale(m_SavedSpeedScale);
    }
    if (m_Sound)
        m_Sound->StopNitroSound();
}

}  // namespace powerups
}  // namespace zarn
