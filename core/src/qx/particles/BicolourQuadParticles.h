#pragma once
// Camera-facing quads whose two sides carry two colours: the -B side
// (corners 0 and 2) the second colour sequence, the +B side (corners 1 and
// 3) the first.

#include "qx/particles/QuadParticles.h"

namespace particles {

class BicolourQuadParticles : public QuadParticles {
public:
    BicolourQuadParticles(int maxParticles, ParticleMode* mode, Emitter* emitter);

    void UpdateParticle(int drawIndex, int particle, int vertexOffset, m3g::VertexBuffer* vertices, float* position,
                        float* velocity, float age, float normalizedAge, const m3g::Transform* camera,
                        const m3g::Transform* inverseCamera) override;
};

}  // namespace particles
