#pragma once
// The log channels of the game's particle systems and pooled effects.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace rendering {

// "rendering/ParticleSystemLoader/warn", on: effect files that give no
// effect, and why.
extern qx::log::LogBuffer g_ParticleSystemWarn;
// "rendering/EffectsManager/warn", on: instances that cannot be placed in
// their scene or have no effect to show.
extern qx::log::LogBuffer g_EffectsWarn;

}  // namespace rendering
}  // namespace zarn
