#pragma once
// The shareable description of one particle effect, as the loader reads it
// from an effect record: per emitter its pool size, its particle type and the
// two modes every emitter built from it shares. Effect meshes are built from
// it (ParticleLoader::CreateParticleEffect) as often as wanted; each gets
// emitters of its own over the same mode objects.
//
// Game thread only; not locked.

#include "microedition/ReferenceCounted.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qx/OrvoSTL.h"

namespace particles {

class EmissionMode;
class ParticleMode;

class CachedParticleEffect : public midp::ReferenceCounted {
public:
    struct CachedEmitter {
        // As the record stores them; the effect's assembly clamps the counts.
        unsigned int m_ParticleCount;
        unsigned int m_ParticleType;
        midp::ReferenceCountedPointer<ParticleMode> m_ParticleMode;
        midp::ReferenceCountedPointer<EmissionMode> m_EmissionMode;
    };
    using EmitterList = orvostl::vector<CachedEmitter>;

    CachedParticleEffect();
    ~CachedParticleEffect() override;

    CachedParticleEffect(const CachedParticleEffect&) = delete;
    CachedParticleEffect& operator=(const CachedParticleEffect&) = delete;

    // In record order.
    EmitterList m_Emitters;
};

}  // namespace particles
