#pragma once
// Nitro: a level from 0 to 1 that fills with time and burns down while the
// gadget is active, ramping the engine's top-speed and acceleration scales
// from their initial to their final boost over three quarters of a full
// level. Racers and cops carry it, each side with its own tuning (equal by
// default). The usage rules let a burn start only above a minimum level.
//
// A nitro without an engine changes no engine values (a car without one
// does not burn); without a sound component it plays no sound.
//
// Game thread only.

#include "qx/componentsold/ComponentPtr.h"
#include "zarn/powerups/PowerUp.h"

namespace zarn {
namespace car {
class CarSoundComponent;
class EngineComponent;
}  // namespace car

namespace powerups {

class NitroPowerUp : public PowerUp {
public:
    struct Tuning {
        float chargeSeconds;      // to fill the level from 0 to 1
        float dischargeSeconds;   // to burn a full level
        float initialSpeedScale;  // at the start of a burn
        float initialAccelerationScale;
        float finalSpeedScale;  // once the ramp is complete
        float finalAccelerationScale;
    };
    // The defaults of "Nitro/... Racer" and "Nitro/... Cop".
    static const Tuning kRacerTuning;
    static const Tuning kCopTuning;
    // The burnt fraction of a full level at which the ramp is complete is
    // the inverse of this.
    static constexpr float kRampPerBurn = 1.3333334f;

    NitroPowerUp(bool racer, const qx::componentsold::component_ptr<car::EngineComponent>& engine,
                 const qx::componentsold::component_ptr<car::CarSoundComponent>& sound);

    float GetNitroLevel() const override { return m_Level; }
    // Limited to 0..1; a value that is not finite is refused with a log line.
    void SetNitroLevel(float level) override;
    void Cancel() override;

    bool IsRacer() const { return m_Racer; }
    float GetBurnProgress() const { return m_BurnProgress; }
    const Tuning& GetTuning() const { return m_Racer ? kRacerTuning : kCopTuning; }

protected:
    bool OnUpdateActive(const qx::Timestep& step) override;
    void OnUpdateInactive(const qx::Timestep& step) override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    qx::componentsold::component_ptr<car::EngineComponent> m_Engine;
    qx::componentsold::component_ptr<car::CarSoundComponent> m_Sound;
    float m_SavedAccelerationScale = 1.0f;
    float m_SavedSpeedScale = 1.0f;
    float m_Level = 0.0f;
    float m_BurnProgress = 0.0f;
    bool m_Racer;
};

}  // namespace powerups
}  // namespace zarn
