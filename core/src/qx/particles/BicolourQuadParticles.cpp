/*
 * Has the base class write a particle's quad, then colours its two sides from the two colour
 * sequences of the particle mode, leaving the colours alone when WriteQuad returns false.
 */
#include "qx/particles/BicolourQuadParticles.h"

#include "qx/particles/ParticleMode.h"

namespace particles {

BicolourQuadParticles::BicolourQuadParticles(int maxParticles, ParticleMode* mode, Emitter* emitter)
    : QuadParticles(maxParticles, mode, emitter)
{
}

void BicolourQuadParticles::UpdateParticle(int drawIndex, int particle, int vertexOffset, m3g::VertexBuffer* vertices,
                                           float* position, float* velocity, float age, float normalizedAge,
                                           const m3g::Transform* camera, const m3g::Transform* inverseCamera)
{
    if (!WriteQuad(drawIndex, particle, vertexOffset, vertices, position, velocity, age, normalizedAge, camera,
                   inverseCamera))
        return;
    signed char plusSide[4] = {-1, -1, -1, -1};
    signed char minusSide[4] = {-1, -1, -1, -1};
    // The second colour is consulted only when there is a first.
    if (SampleColor(m_ParticleMode->m_ColorSequence.get(), age, normalizedAge, plusSide)) {
        // Without a second colour the quad has one colour: a first colour of 10, 20, 30, 40 is
        // copied to the minus side as well.
        if (!SampleColor(m_ParticleMode->m_SecondColorSequence.get(), age, normalizedAge, minusSide)) {
            for (int c = 0; c < 4; ++c)
                minusSide[c] = plusSide[c];
        }
    }
    // The minus side comes first in the arguments, and drawIndex, not particle, picks the
    // vertices.
    WriteColors(vertices, vertexOffset + kVerticesPerParticle * drawIndex, minusSide, plusSide);
}

}  // namespace particles
