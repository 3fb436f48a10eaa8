#pragma once
// Where new particles of an emitter start and how fast they leave: a spawn
// sphere, a cone of directions around the emitter's +Y axis, a start speed
// with a one-sided spread, an optional constant acceleration (applied by the
// particle buffer), and the rate or one-shot burst of emission. Shared by
// every emitter built from one effect description; the game writes the rate
// and the loader every field directly.
//
// Game thread only; shared between emitters without a lock.

#include "microedition/m3g/Transformable.h"

namespace midp {
class JRandom;
}

namespace particles {

class EmissionMode : public m3g::Transformable {
public:
    EmissionMode();
    ~EmissionMode() override;

    // Null removes the acceleration; otherwise the three floats (world units
    // per second squared) are copied. A NaN or an infinity is refused with a
    // log line and the old acceleration stays.
    void SetAcceleration(const float* xyz);
    // Three floats, or null when the mode has no acceleration.
    const float* GetAcceleration() const { return m_HasAcceleration ? m_Acceleration : nullptr; }

    // (x, y, z, 1) inside the spawn sphere; three draws from random when the
    // radius is above 0, none otherwise.
    void GetParticleStartPosition(midp::JRandom* random, float* out) const;
    // (x, y, z, 0): three draws from random (speed, pitch, yaw).
    void GetParticleStartVelocity(midp::JRandom* random, float* out) const;

    Object3D* NewInstance() const override { return new EmissionMode(); }
    int GetM3GUniqueClassID() const override { return 0; }

    // Particles per second; 0 or less stops spawning.
    float m_EmissionRate;
    // World units per second; the spread adds up to m_InitialSpeedDeviation.
    float m_InitialSpeed;
    float m_InitialSpeedDeviation;
    // World units.
    float m_EmissionRadius;
    // Tilt from +Y and its spread, degrees.
    float m_EmissionAngle;
    float m_EmissionAngleDeviation;
    bool m_Burst;
    // Whole seconds.
    unsigned int m_BurstDelay;

private:
    bool m_HasAcceleration;
    float m_Acceleration[3];
};

}  // namespace particles
