#include "qx/particles/EmissionMode.h"

#include <cmath>

#include "microedition/JRandom.h"
#include "microedition/m3g/Transform.h"
#include "qx/log/Guard.h"
#include "qx/particles/ParticlesLog.h"

namespace particles {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Yaw spreads the tilted direction over a whole turn around +Y.
constexpr float kHalfTurnDegrees = 180.0f;

}  // namespace

EmissionMode::EmissionMode()
    : m_EmissionRate(1.0f),
      m_InitialSpeed(1.0f),
      m_InitialSpeedDeviation(0.1f),
      m_EmissionRadius(0.0f),
      m_EmissionAngle(10.0f),
      m_EmissionAngleDeviation(10.0f),
      m_Burst(false),
      m_BurstDelay(0),
      m_HasAcceleration(false),
      m_Acceleration{0.0f, 0.0f, 0.0f}
{
}

EmissionMode::~EmissionMode() = default;

void EmissionMode::SetAcceleration(const float* xyz)
{
    if (!xyz) {
        m_HasAcceleration = false;
        return;
    }
    QX_FAIL_NOT_FINITE(g_ParticlesWarn, xyz[0], xyz[1], xyz[2]);
    m_Acceleration[0] = xyz[0];
    m_Acceleration[1] = xyz[1];
    m_Acceleration[2] = xyz[2];
    m_HasAcceleration = true;
}

void EmissionMode::GetParticleStartPosition(midp::JRandom* random, float* out) const
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 0.0f;
    out[3] = 1.0f;
    if (!(m_EmissionRadius > 0.0f))
        return;
    const float r1 = random->NextFloat();
    const float r2 = random->NextFloat();
    const float r3 = random->NextFloat();
    const float azimuth = static_cast<float>(2.0 * r1 * kPi);
    const float elevation = static_cast<float>((r2 - 0.5) * kPi);
    const float distance = r3 * m_EmissionRadius;
    // z takes the cosine of the azimuth, not of the elevation: the effects
    // were tuned on this lopsided volume (up to sqrt(2) x radius out).
    out[0] = distance * std::sin(elevation) * std::cos(azimuth);
    out[1] = distance * std::sin(elevation) * std::sin(azimuth);
    out[2] = distance * std::cos(azimuth);
}

void EmissionMode::GetParticleStartVelocity(midp::JRandom* random, float* out) const
{
    // The speed spread is one-sided: from the speed up to speed + deviation.
    const float speed = m_InitialSpeed + random->NextFloat() * m_InitialSpeedDeviation;
    const float pitch = m_EmissionAngle + (2.0f * random->NextFloat() - 1.0f) * m_EmissionAngleDeviation;
    const float yaw = (2.0f * random->NextFloat() - 1.0f) * kHalfTurnDegrees;
    m3g::Transform rotation;
    rotation.PostRotate(yaw, 0.0f, 1.0f, 0.0f);
    rotation.PostRotate(pitch, 1.0f, 0.0f, 0.0f);
    out[0] = 0.0f;
    out[1] = speed;
    out[2] = 0.0f;
    out[3] = 0.0f;
    rotation.TransformVector(out);
}

}  // namespace particles
