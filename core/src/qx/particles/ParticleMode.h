#pragma once
// How the particles of one emitter look and age: lifetime, spin, sorting,
// speed-dependent shrinking, the keyframe sequences sampled over a
// particle's life and the appearance every particle of the emitter is drawn
// with. Written once by the effect loader, then shared read-only by every
// emitter and particle buffer built from the same description.
//
// Game thread only; not locked.

#include "microedition/Object.h"
#include "microedition/ReferenceCountedPointer.h"

namespace m3g {
class Appearance;
class KeyframeSequence;
}  // namespace m3g

namespace particles {

class ParticleMode : public midp::Object {
public:
    // Values of m_VelocityScalingFactor.
    static constexpr unsigned int kVelocityScalingNone = 0;
    static constexpr unsigned int kVelocityScalingQuadratic = 2;
    // Keyframe time of the end of a particle's life when the sequences are
    // sampled by normalized life (0 at birth).
    static constexpr float kNormalizedLifeKeyframeTime = 10000.0f;

    ParticleMode();
    ~ParticleMode() override;

    ParticleMode(const ParticleMode&) = delete;
    ParticleMode& operator=(const ParticleMode&) = delete;

    // The keyframe time of a particle: normalized life x 10000 when
    // m_UseNormalizedParticleLife is set, else its age in milliseconds.
    float GetSampleTime(float age, float normalizedAge) const
    {
        return m_UseNormalizedParticleLife ? normalizedAge * kNormalizedLifeKeyframeTime : age;
    }

    // Written directly by the loader.
    midp::ReferenceCountedPointer<m3g::Appearance> m_Appearance;
    // Milliseconds.
    float m_MeanLifetime;
    float m_LifetimeDeviation;
    // Degrees.
    float m_InitialRotation;
    float m_InitialRotationDeviation;
    // Relative spread of the rotation speed (0 without a rotation sequence).
    float m_RotationSpeedDeviation;
    bool m_Sorted;
    bool m_UseNormalizedParticleLife;
    // 0 none, 2 quadratic, any other value linear.
    unsigned int m_VelocityScalingFactor;
    // World units per second: particles slower than this shrink.
    float m_VelocityScalingCutoff;

    // Each may be null. Scale: one component (uniform) or two (x, y).
    midp::ReferenceCountedPointer<m3g::KeyframeSequence> m_ScaleSequence;
    // Radians per second.
    midp::ReferenceCountedPointer<m3g::KeyframeSequence> m_RotationSpeedSequence;
    // R, G, B, A, nominally 0 to 1.
    midp::ReferenceCountedPointer<m3g::KeyframeSequence> m_ColorSequence;
    midp::ReferenceCountedPointer<m3g::KeyframeSequence> m_SecondColorSequence;
    // u, v, width, height.
    midp::ReferenceCountedPointer<m3g::KeyframeSequence> m_TextureRectangleSequence;
};

}  // namespace particles
