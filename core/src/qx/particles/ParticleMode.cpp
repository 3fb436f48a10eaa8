/*
 * Sets the neutral defaults of an emitter's particle description and destroys it where Appearance
 * and KeyframeSequence are included, since the header only forward-declares them.
 */
#include "qx/particles/ParticleMode.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/KeyframeSequence.h"

namespace particles {

// The zero mean lifetime is not used as is: Particles::GenerateParticle raises it to
// kMinimumLifetime before taking the inverse.
ParticleMode::ParticleMode()
    : m_MeanLifetime(0.0f),
      m_LifetimeDeviation(0.0f),
      m_InitialRotation(0.0f),
      m_InitialRotationDeviation(0.0f),
      m_RotationSpeedDeviation(0.0f),
      m_Sorted(false),
      m_UseNormalizedParticleLife(false),
      m_VelocityScalingFactor(kVelocityScalingNone),
      m_VelocityScalingCutoff(0.0f)
{
}

ParticleMode::~ParticleMode() = default;

}  // namespace particles
