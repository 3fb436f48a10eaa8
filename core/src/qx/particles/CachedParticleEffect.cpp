#include "qx/particles/CachedParticleEffect.h"

#include "qx/particles/EmissionMode.h"
#include "qx/particles/ParticleMode.h"

namespace particles {

CachedParticleEffect::CachedParticleEffect()
    : m_Emitters(qx::StdAllocator<CachedEmitter, qx::labels::Vector>("CachedParticleEffect", "particles"))
{
}

// The entries release both their modes; the modes live on in the emitters
// built from this description.
CachedParticleEffect::~CachedParticleEffect() = default;

}  // namespace particles
