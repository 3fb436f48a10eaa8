#include "qx/particles/Particles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "microedition/JRandom.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Transform.h"
#include "qx/log/Guard.h"
#include "qx/particles/EmissionMode.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleMode.h"
#include "qx/particles/ParticlesLog.h"

namespace particles {

qx::log::LogBuffer g_ParticlesWarn("particles/warn", &qx::log::warn, true, false);

namespace {

constexpr float kMillisecondsPerSecond = 1000.0f;
constexpr float kSecondsPerMillisecond = 0.001f;
// 1/180 as the 32-bit float the tuned spins were computed with.
constexpr float kInverseHalfTurnDegrees = 0.00555555569f;
constexpr double kParticlesPi = 3.14159265358979323846;

}  // namespace

Particles::Particles(int maxParticles, ParticleMode* mode, Emitter* emitter)
    : m_MaxParticles(maxParticles),
      m_ParticleMode(mode),
      m_Emitter(emitter),
      m_OwnerMesh(nullptr),
      m_IndexBuffer(nullptr),
      m_EmittedCount(kNotStarted),
      m_LastEmissionTime(0.0f),
      m_LastUpdateTime(0.0f),
      m_FrameDelta(0.0f),
      m_SortedCount(0)
{
    if (maxParticles < 0) {
        QX_LOG(g_ParticlesWarn) << "Particles: particle count " << maxParticles << " taken as 0\n";
        m_MaxParticles = 0;
    }
    const size_t slots = static_cast<size_t>(m_MaxParticles);
    m_Alive.assign(slots, 0);
    m_Lifetime.assign(slots, 0.0f);
    m_InverseLifetime.assign(slots, 0.0f);
    m_BirthTime.assign(slots, 0.0f);
    m_Rotation.assign(slots, 0.0f);
    m_RotationSpeedFactor.assign(slots, 0.0f);
    m_InitialPosition.assign(4 * slots, 0.0f);
    m_InitialVelocity.assign(4 * slots, 0.0f);
    m_Position.assign(4 * slots, 0.0f);
    m_Velocity.assign(4 * slots, 0.0f);
    if (mode && mode->m_Sorted) {
        m_SortedList.assign(slots, SortedParticle{0, 0.0f});
    }
}

Particles::~Particles() = default;

void Particles::SetActiveParticleCount(int n)
{
    if (m_IndexBuffer) {
        m_IndexBuffer->SetPrimitiveCount(2 * n);
    }
}

bool Particles::HasColors() const
{
    return m_ParticleMode && m_ParticleMode->m_ColorSequence;
}

bool Particles::HasNormals() const
{
    return false;
}

bool Particles::HasTexcoords() const
{
    return m_ParticleMode && m_ParticleMode->m_TextureRectangleSequence;
}

bool Particles::HasPointSizes() const
{
    return false;
}

void Particles::KillParticle(int particle, int, m3g::VertexBuffer*)
{
    QX_FAIL_COND(particle < 0 || particle >= m_MaxParticles, g_ParticlesWarn, "particle " << particle);
    m_Alive[particle] = 0;
}

void Particles::SetupConstants(int, m3g::VertexBuffer*) {}

void Particles::Update(float time, int vertexOffset, m3g::VertexBuffer* vertices,
                       const m3g::Transform* accelerationTransform, const m3g::Transform* camera,
                       const m3g::Transform* inverseCamera, Emitter* emitter)
{
    QX_FAIL_COND(!m_ParticleMode, g_ParticlesWarn, "no particle mode");
    QX_FAIL_COND(!emitter || !emitter->GetEmissionMode() || !emitter->GetRandom(), g_ParticlesWarn,
                 "the emitter has no emission mode or generator");
    const EmissionMode& emission = *emitter->GetEmissionMode();
    const bool burst = emission.m_Burst;

    // 1. Start. A burst's emission clock is set to its delay; a continuous
    // emitter keeps the time of its last emission (0 when fresh, its
    // previous value after a reset), so its first budget is the gap to it:
    // a fresh emitter started late on the clock fills its free slots at once.
    if (m_EmittedCount == kNotStarted) {
        if (burst) {
            m_LastEmissionTime = time + static_cast<float>(emission.m_BurstDelay) * kMillisecondsPerSecond;
        }
        m_LastUpdateTime = time;
        m_EmittedCount = 0;
    }

    // 2. Emission budget. The whole elapsed time is consumed once it holds
    // an interval; a remainder below one interval is dropped. The distance
    // is absolute, so a burst's delay is its first budget (tuned so).
    float interval = kMillisecondsPerSecond;
    float elapsed = 0.0f;
    if (!emitter->m_Emitting) {
        m_LastEmissionTime = time;
    } else if (emission.m_EmissionRate > 0.0f) {
        interval = kMillisecondsPerSecond / emission.m_EmissionRate;
        elapsed = std::fabs(time - m_LastEmissionTime);
        if (interval <= elapsed) {
            m_LastEmissionTime = time;
        }
    }

    // 3. Frame delta, for the geometry's spin.
    m_FrameDelta = (time - m_LastUpdateTime) * kSecondsPerMillisecond;

    // 4. The acceleration, in particle space.
    const float* modeAcceleration = emission.GetAcceleration();
    float acceleration[3] = {0.0f, 0.0f, 0.0f};
    if (modeAcceleration) {
        std::copy(modeAcceleration, modeAcceleration + 3, acceleration);
        if (accelerationTransform) {
            accelerationTransform->TransformNormal(acceleration);
        }
    }

    const bool sorted = m_ParticleMode->m_Sorted && !m_SortedList.empty();
    float cameraPosition[3] = {0.0f, 0.0f, 0.0f};
    if (sorted && camera) {
        camera->GetTranslate(&cameraPosition[0], &cameraPosition[1], &cameraPosition[2]);
    }

    // 5. One pass over the slots.
    int drawIndex = 0;
    int sortCount = 0;
    for (int i = 0; i < m_MaxParticles; ++i) {
        bool reborn = false;
        if (!m_Alive[i]) {
            if (!(elapsed >= interval) || (burst && m_EmittedCount > i))
                continue;
            GenerateParticle(i, emitter, nullptr);
            elapsed -= interval;
            // Born at a random moment within the frame.
            const float r = emitter->GetRandom()->NextFloat();
            m_BirthTime[i] = r * m_LastUpdateTime + (1.0f - r) * time;
            if (burst) {
                ++m_EmittedCount;
            }
            reborn = true;
        }
        const float age = time - m_BirthTime[i];
        // A particle born in this update is drawn at least once, even when
        // its lifetime is shorter than the frame.
        if (!reborn && (age > m_Lifetime[i] || age < 0.0f)) {
            KillParticle(i, vertexOffset, vertices);
            continue;
        }

        // Motion. The acceleration term is not halved: the effects were
        // tuned on s^2 x a.
        const float s = age * kSecondsPerMillisecond;
        const float* p0 = &m_InitialPosition[4 * i];
        const float* v0 = &m_InitialVelocity[4 * i];
        float* p = &m_Position[4 * i];
        float* v = &m_Velocity[4 * i];
        for (int k = 0; k < 4; ++k) {
            p[k] = p0[k] + s * v0[k];
            v[k] = v0[k];
        }
        if (modeAcceleration) {
            for (int k = 0; k < 3; ++k) {
                p[k] += s * s * acceleration[k];
                v[k] += s * acceleration[k];
            }
        }

        if (sorted) {
            const float dx = cameraPosition[0] - p[0];
            const float dy = cameraPosition[1] - p[1];
            const float dz = cameraPosition[2] - p[2];
            float distance = dx * dx + dy * dy + dz * dz;
            // A NaN would break the ordering the sort relies on; such a
            // particle is drawn last.
            if (std::isnan(distance)) {
                distance = std::numeric_limits<float>::infinity();
            }
            m_SortedList[sortCount++] = SortedParticle{i, distance};
        } else {
            UpdateParticle(drawIndex++, i, vertexOffset, vertices, p, v, age, age * m_InverseLifetime[i], camera,
                           inverseCamera);
        }
    }

    // 6. Nearest first: draw index 0 is the particle closest to the camera.
    if (sorted) {
        std::sort(m_SortedList.begin(), m_SortedList.begin() + sortCount,
                  [](const SortedParticle& a, const SortedParticle& b) { return SortFunction(a, b) < 0; });
        for (int j = 0; j < sortCount; ++j) {
            const int particle = m_SortedList[j].m_Particle;
            const float age = time - m_BirthTime[particle];
            UpdateParticle(j, particle, vertexOffset, vertices, &m_Position[4 * particle], &m_Velocity[4 * particle],
                           age, age * m_InverseLifetime[particle], camera, inverseCamera);
        }
        m_SortedCount = sortCount;
        SetActiveParticleCount(sortCount);
    } else {
        SetActiveParticleCount(drawIndex);
    }

    // 7.
    m_LastUpdateTime = time;
}

void Particles::GenerateParticle(int particle, Emitter* emitter, const m3g::Transform*)
{
    QX_FAIL_COND(particle < 0 || particle >= m_MaxParticles, g_ParticlesWarn, "particle " << particle);
    QX_FAIL_COND(!m_ParticleMode || !emitter || !emitter->GetEmissionMode() || !emitter->GetRandom(),
                 g_ParticlesWarn, "no particle mode, emission mode or generator");
    midp::JRandom& random = *emitter->GetRandom();
    const ParticleMode& mode = *m_ParticleMode;

    float lifetime = mode.m_MeanLifetime + (2.0f * random.NextFloat() - 1.0f) * mode.m_LifetimeDeviation;
    if (!(lifetime >= kMinimumLifetime)) {
        lifetime = kMinimumLifetime;
    }
    m_Lifetime[particle] = lifetime;
    m_InverseLifetime[particle] = 1.0f / lifetime;

    float position[4];
    float velocity[4];
    emitter->GetEmissionMode()->GetParticleStartPosition(&random, position);
    emitter->GetEmissionMode()->GetParticleStartVelocity(&random, velocity);

    m3g::Transform composite;
    emitter->GetCompositeTransform(&composite);
    composite.TransformVector(position);
    composite.TransformNormal(velocity);
    // A world-space effect places its particles in the world at birth;
    // afterwards they ignore the effect's movement.
    if (m_OwnerMesh && m_OwnerMesh->GetUseWorldSpaceTransform()) {
        position[3] = 1.0f;
        velocity[3] = 0.0f;
        const m3g::Transform& world = m_OwnerMesh->GetWorldTransform();
        world.TransformVector(position);
        world.TransformNormal(velocity);
    }

    const float degreesOverHalfTurn =
        (mode.m_InitialRotation + (2.0f * random.NextFloat() - 1.0f) * mode.m_InitialRotationDeviation) *
        kInverseHalfTurnDegrees;
    m_Rotation[particle] = static_cast<float>(degreesOverHalfTurn * kParticlesPi);
    m_RotationSpeedFactor[particle] = 1.0f + (2.0f * random.NextFloat() - 1.0f) * mode.m_RotationSpeedDeviation;

    std::copy(position, position + 4, &m_InitialPosition[4 * particle]);
    std::copy(velocity, velocity + 4, &m_InitialVelocity[4 * particle]);
    m_Alive[particle] = 1;
}

void Particles::KillAll(int vertexOffset, m3g::VertexBuffer* vertices)
{
    for (int i = 0; i < m_MaxParticles; ++i) {
        KillParticle(i, vertexOffset, vertices);
    }
}

void Particles::SetTint(const float rgba[4])
{
    m_Tinted = false;
    for (int c = 0; c < 4; ++c) {
        // Outside 0 to 1 (or NaN) a channel would wrap the vertex bytes.
        const float value = rgba[c] >= 0.0f ? (rgba[c] <= 1.0f ? rgba[c] : 1.0f) : 0.0f;
        m_Tint[c] = value;
        m_Tinted = m_Tinted || value != 1.0f;
    }
}

bool Particles::IsActive() const
{
    const EmissionMode* emission = m_Emitter ? m_Emitter->GetEmissionMode() : nullptr;
    if (emission && emission->m_Burst && m_EmittedCount < m_MaxParticles) {
        return true;
    }
    return std::any_of(m_Alive.begin(), m_Alive.end(), [](uint8_t alive) { return alive != 0; });
}

float Particles::GetLongestActiveTime(float step) const
{
    const EmissionMode* emission = m_Emitter ? m_Emitter->GetEmissionMode() : nullptr;
    // Without a mode or an emission mode nothing is ever born or updated.
    if (!m_ParticleMode || !emission)
        return 0.0f;
    const float infinity = std::numeric_limits<float>::infinity();
    if (!(step >= 0.0f))
        return infinity;
    float lifetime = m_ParticleMode->m_MeanLifetime + std::fabs(m_ParticleMode->m_LifetimeDeviation);
    if (!(lifetime >= kMinimumLifetime))
        lifetime = kMinimumLifetime;
    // The last particle born dies at the first update past its lifetime.
    const float dying = lifetime + step;
    const bool emitting = m_Emitter->m_Emitting && emission->m_EmissionRate > 0.0f;
    if (!emission->m_Burst)
        return emitting ? infinity : dying;
    const int left = m_MaxParticles - std::max(m_EmittedCount, 0);
    if (left <= 0)
        return dying;
    if (!emitting)
        return infinity;
    // The delay is over at most that long after the start; from then on
    // every update that holds an interval spawns at least one particle, and
    // one comes at most a step past each interval.
    const float interval = kMillisecondsPerSecond / emission->m_EmissionRate;
    return static_cast<float>(emission->m_BurstDelay) * kMillisecondsPerSecond +
           static_cast<float>(left) * (interval + step) + dying;
}

int Particles::SortFunction(const SortedParticle& a, const SortedParticle& b)
{
    if (a.m_DistanceSquared > b.m_DistanceSquared)
        return 1;
    if (a.m_DistanceSquared < b.m_DistanceSquared)
        return -1;
    return 0;
}

}  // namespace particles
