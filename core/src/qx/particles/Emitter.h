#pragma once
// A placed source of particles: it owns one particle buffer (whose geometry
// follows the record's particle type), shares an emission mode, turns world
// time into buffer time through its animation controller, and draws every
// random number of its spawns from a generator of its own (seeded from the
// engine clock and seed, so a run that repeats them repeats its particles).
// Its own transform places the spawn volume inside the effect.
//
// Game thread only; nothing locked.

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Transformable.h"

namespace midp {
class JRandom;
}

namespace m3g {
class AnimationController;
class Transform;
class VertexBuffer;
}  // namespace m3g

namespace particles {

class EmissionMode;
class ParticleMode;
class Particles;

class Emitter : public m3g::Transformable {
public:
    static constexpr int kClassEmitter = 127;

    // Particle types of the effect records.
    enum ParticleType {
        kParticleTypeQuad = 0,
        kParticleTypeQuadAlternative = 1,
        kParticleTypeCylinder = 2,
        kParticleTypeBicolourQuad = 4,
    };
    // True for the types that make a particle buffer (0, 1, 2 and 4).
    static bool IsSupportedParticleType(int particleType);

    // Note the order: type first, then count. A new emitter at count 0.
    static Emitter* CreateEmitter(int particleType, int particleCount, ParticleMode* particleMode,
                                  EmissionMode* emissionMode);

    // An emitter with no particle buffer, controller, emission mode or
    // generator (what NewInstance makes).
    Emitter();
    // A type that makes no buffer leaves the emitter without one, with a log
    // line; such an emitter updates nothing.
    Emitter(int particleCount, ParticleMode* particleMode, EmissionMode* emissionMode, int particleType);
    ~Emitter() override;

    // Converts the world time (milliseconds) through the animation
    // controller and updates the particle buffer with it.
    void Update(int worldTime, int vertexOffset, m3g::VertexBuffer* vertices,
                const m3g::Transform* accelerationTransform, const m3g::Transform* camera,
                const m3g::Transform* inverseCamera);
    // Kills every particle and restarts the emission clock (and a burst) at
    // the next update: how the game reuses a pooled effect.
    void Reset(int vertexOffset, m3g::VertexBuffer* vertices);
    void SetupConstants(int vertexOffset, m3g::VertexBuffer* vertices);
    // Particles::GetLongestActiveTime in world milliseconds, for updates at
    // most step world milliseconds apart; 0 without a particle buffer.
    float GetLongestActiveTime(float step) const;

    // Null when the emitter has no particle buffer.
    ParticleMode* GetParticleMode() const;
    Particles* GetParticles() const { return m_Particles.get(); }
    EmissionMode* GetEmissionMode() const { return m_EmissionMode.get(); }
    m3g::AnimationController* GetAnimationController() const { return m_AnimationController.get(); }
    midp::JRandom* GetRandom() const { return m_Random.get(); }
    int GetParticleType() const { return m_ParticleType; }

    Object3D* NewInstance() const override { return new Emitter(); }
    int GetM3GUniqueClassID() const override { return kClassEmitter; }

    // Written directly by the game: false stops spawning and leaves the
    // live particles moving and ageing until they die.
    bool m_Emitting;

private:
    int32_t m_ParticleType;
    midp::ReferenceCountedPointer<Particles> m_Particles;
    midp::ReferenceCountedPointer<m3g::AnimationController> m_AnimationController;
    midp::ReferenceCountedPointer<EmissionMode> m_EmissionMode;
    midp::ReferenceCountedPointer<midp::JRandom> m_Random;
};

}  // namespace particles
