#include "qx/particles/CylinderParticles.h"

#include <cmath>

#include "microedition/m3g/Transform.h"

namespace particles {

CylinderParticles::CylinderParticles(int maxParticles, ParticleMode* mode, Emitter* emitter)
    : QuadParticles(maxParticles, mode, emitter)
{
}

void CylinderParticles::GetXYDimensions(int, float age, float normalizedAge, const float*, float& firstSize,
                                        float& secondSize)
{
    float x;
    float y;
    SampleScale(age, normalizedAge, x, y);
    // Inverted here and again in CalculatePolygons, which also applies the
    // shrink, with the speed it works out itself.
    firstSize = -y;
    secondSize = -x;
}

void CylinderParticles::CalculatePolygons(int, float, float, float* firstAxis, float* secondAxis, float width,
                                          float height, const m3g::Transform* camera, const m3g::Transform*,
                                          const float* position, const float* velocity)
{
    float* a = firstAxis;
    float* b = secondAxis;
    a[0] = velocity[0];
    a[1] = velocity[1];
    a[2] = velocity[2];
    float cx = 0.0f;
    float cy = 0.0f;
    float cz = 0.0f;
    if (camera) {
        camera->GetTranslate(&cx, &cy, &cz);
    }
    const float dx = position[0] - cx;
    const float dy = position[1] - cy;
    const float dz = position[2] - cz;
    // Across the velocity and across the line of sight: the quad turns
    // about its velocity to face the camera.
    b[0] = dy * a[2] - dz * a[1];
    b[1] = dz * a[0] - dx * a[2];
    b[2] = dx * a[1] - dy * a[0];
    b[3] = 0.0f;
    const float speed = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (speed > 0.0f) {
        for (int c = 0; c < 3; ++c)
            a[c] /= speed;
    }
    const float across = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (across > 0.0f) {
        for (int c = 0; c < 3; ++c)
            b[c] /= across;
    }
    const float shrink = GetSpeedShrink(speed);
    width *= shrink;
    height *= shrink;
    for (int c = 0; c < 3; ++c) {
        a[c] *= -height;
        b[c] *= -width;
    }
}

}  // namespace particles
