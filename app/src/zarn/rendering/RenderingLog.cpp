/*
 * Defines the two warning channels that the particle and effect code shares, both built over
 * qx::log::warn.
 */
#include "zarn/rendering/RenderingLog.h"

namespace zarn {
namespace rendering {

qx::log::LogBuffer g_ParticleSystemWarn("rendering/ParticleSystemLoader/warn", &qx::log::warn, true, false);
qx::log::LogBuffer g_EffectsWarn("rendering/EffectsManager/warn", &qx::log::warn, true, false);

}  // namespace rendering
}  // namespace zarn
