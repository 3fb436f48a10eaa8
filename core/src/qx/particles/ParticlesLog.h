#pragma once
// The channel of the particle system: refused arguments, emitters that
// cannot be simulated and geometry that does not fit its buffers.

#include "qx/log/LogBuffer.h"

namespace particles {

// "particles/warn", passing to the engine's warn channel.
extern qx::log::LogBuffer g_ParticlesWarn;

}  // namespace particles
