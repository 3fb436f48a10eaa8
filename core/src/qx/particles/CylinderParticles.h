#pragma once
// Quads stretched along each particle's velocity and turned about it
// towards the camera (sparks, streaks). They never spin.

#include "qx/particles/QuadParticles.h"

namespace particles {

class CylinderParticles : public QuadParticles {
public:
    CylinderParticles(int maxParticles, ParticleMode* mode, Emitter* emitter);

    // A along the velocity with length Y, B across it with length X.
    void CalculatePolygons(int particle, float age, float normalizedAge, float* firstAxis, float* secondAxis,
                           float width, float height, const m3g::Transform* camera,
                           const m3g::Transform* inverseCamera, const float* position,
                           const float* velocity) override;
    // The scale with its sign inverted; no spin and no shrink here.
    void GetXYDimensions(int particle, float age, float normalizedAge, const float* velocity, float& firstSize,
                         float& secondSize) override;
};

}  // namespace particles
