/*
 * Builds the particle buffer that suits a particle type and then drives it: world time goes
 * through the animation controller, and the result goes on to the buffer with the vertex range and
 * the transforms. The buffer is handed this emitter on each update, and through it the emission
 * mode, the generator and the emitting flag can be reached. The buffer may be missing, so the
 * methods that use it test for it first. Reset and the constant setup write to the same vertex
 * range as the updates and need the same offset.
 */
#include "qx/particles/Emitter.h"

#include <limits>

#include "microedition/JRandom.h"
#include "microedition/m3g/AnimationController.h"
#include "qx/log/Guard.h"
#include "qx/particles/BicolourQuadParticles.h"
#include "qx/particles/CylinderParticles.h"
#include "qx/particles/EmissionMode.h"
#include "qx/particles/ParticleMode.h"
#include "qx/particles/ParticlesLog.h"
#include "qx/particles/QuadParticles.h"

namespace particles {

// Must list the same types as the constructor's switch: 3 is a gap in the numbering and falls to
// the default in both.
bool Emitter::IsSupportedParticleType(int particleType)
{
    switch (particleType) {
    case kParticleTypeQuad:
    case kParticleTypeQuadAlternative:
    case kParticleTypeCylinder:
    case kParticleTypeBicolourQuad:
        return true;
    default:
        return false;
    }
}

Emitter* Emitter::CreateEmitter(int particleType, int particleCount, ParticleMode* particleMode,
                                EmissionMode* emissionMode)
{
    return new Emitter(particleCount, particleMode, emissionMode, particleType);
}

Emitter::Emitter() : m_Emitting(true), m_ParticleType(kParticleTypeQuad) {}

Emitter::Emitter(int particleCount, ParticleMode* particleMode, EmissionMode* emissionMode, int particleType)
    : m_Emitting(true), m_ParticleType(particleType)
{
    if (!particleMode) {
        QX_LOG(g_ParticlesWarn) << "Emitter: no particle mode, the emitter makes no particles\n";
    } else {
        switch (particleType) {
        case kParticleTypeQuad:
        case kParticleTypeQuadAlternative:
            m_Particles = new QuadParticles(particleCount, particleMode, this);
            break;
        case kParticleTypeCylinder:
            m_Particles = new CylinderParticles(particleCount, particleMode, this);
            break;
        case kParticleTypeBicolourQuad:
            m_Particles = new BicolourQuadParticles(particleCount, particleMode, this);
            break;
        default:
            QX_LOG(g_ParticlesWarn) << "Emitter: particle type " << particleType
                                    << " has no geometry, the emitter makes no particles\n";
            break;
        }
    }
    // The buffer above was constructed with this emitter while its generator, emission mode and
    // controller were still null, so a buffer's constructor must not read them.
    m_Random = new midp::JRandom();
    m_EmissionMode = emissionMode;
    if (!emissionMode) {
        QX_LOG(g_ParticlesWarn) << "Emitter: no emission mode, the emitter makes no particles\n";
    }
    m_AnimationController = new m3g::AnimationController();
}

// The members go in reverse order of declaration: the generator, the
// emission mode, the controller, then the particle buffer, which points back
// at this emitter and so must not outlive it.
Emitter::~Emitter() = default;

void Emitter::Update(int worldTime, int vertexOffset, m3g::VertexBuffer* vertices,
                     const m3g::Transform* accelerationTransform, const m3g::Transform* camera,
                     const m3g::Transform* inverseCamera)
{
    // An emitter without a buffer said so once when it was made; it has
    // nothing to update each frame.
    if (!m_Particles || !m_EmissionMode || !m_AnimationController)
        return;
    const float time = m_AnimationController->GetPosition(worldTime);
    m_Particles->Update(time, vertexOffset, vertices, accelerationTransform, camera, inverseCamera, this);
}

void Emitter::Reset(int vertexOffset, m3g::VertexBuffer* vertices)
{
    if (!m_Particles)
        return;
    m_Particles->KillAll(vertexOffset, vertices);
    // Killing alone would leave the emitted count as it was; this mark is what makes the next
    // update start emission afresh.
    m_Particles->SetEmittedCount(Particles::kNotStarted);
}

void Emitter::SetupConstants(int vertexOffset, m3g::VertexBuffer* vertices)
{
    if (m_Particles) {
        m_Particles->SetupConstants(vertexOffset, vertices);
    }
}

float Emitter::GetLongestActiveTime(float step) const
{
    if (!m_Particles)
        return 0.0f;
    // A clock that stands still or runs backwards never gets there.
    const float speed = m_AnimationController ? m_AnimationController->GetSpeed() : 1.0f;
    // Written as a negation so that a NaN speed also ends here.
    if (!(speed > 0.0f))
        return std::numeric_limits<float>::infinity();
    // The step goes into the buffer's clock and the answer comes back out of it: at speed 2 a step
    // of 16 becomes 32, and 1000 buffer milliseconds are 500 in the world.
    return m_Particles->GetLongestActiveTime(step * speed) / speed;
}

ParticleMode* Emitter::GetParticleMode() const
{
    return m_Particles ? m_Particles->GetParticleMode() : nullptr;
}

}  // namespace particles
