/*
 * Turns each live particle into one quad of the shared vertex buffer. UpdateParticle drives the
 * work: WriteQuad samples the size, turns it into two half-axes, then writes corners and texture
 * coordinates, and WriteColors follows only if WriteQuad returned true. The mode's keyframe
 * sequences supply size, spin, rectangle and colour, each with a fallback when absent. Vertices
 * are placed by draw index while rotation is kept per particle slot, so a particle keeps its spin
 * wherever it lands in the draw order. CreateIndexBuffer and SetupConstants prepare the data that
 * does not depend on the particles' state.
 */
#include "qx/particles/QuadParticles.h"

#include <cmath>

#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/log/Guard.h"
#include "qx/particles/ParticleMode.h"
#include "qx/particles/ParticlesLog.h"

namespace particles {

namespace {

// Sample buffers take this size rather than 4, so that a sequence with more components has room to
// write them all.
constexpr int kComponents = m3g::KeyframeSequence::kMaxSampledComponents;
constexpr float kMaxColorByte = 255.0f;

// (u, v) of corners 0 to 3 of a quad showing the whole texture.
constexpr float kFullRectangle[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

QuadParticles::QuadParticles(int maxParticles, ParticleMode* mode, Emitter* emitter)
    : Particles(maxParticles, mode, emitter)
{
}

int QuadParticles::GetVertexCount() const
{
    // Counts the pool's capacity, not its live particles, so the range in the shared buffer stays
    // fixed while particles come and go.
    return kVerticesPerParticle * m_MaxParticles;
}

m3g::IndexBuffer* QuadParticles::CreateIndexBuffer(int vertexOffset)
{
    // 16-bit indices would wrap past the last vertex they can name and draw
    // the wrong quads.
    const int64_t lastVertex = static_cast<int64_t>(vertexOffset) + GetVertexCount() - 1;
    // The limit is on the last vertex, not the count: 16384 particles at offset 0 end at vertex
    // 65535 and fit, one more ends at 65539 and is refused. The sum is made in 64 bits so that a
    // large offset cannot overflow before the test.
    QX_FAIL_COND_V(vertexOffset < 0 || lastVertex > kMaxVertexIndex, g_ParticlesWarn, nullptr,
                   "vertices " << vertexOffset << " to " << lastVertex << " do not fit 16-bit indices");
    midp::array<int> indices(kIndicesPerParticle * m_MaxParticles);
    for (int k = 0; k < m_MaxParticles; ++k) {
        // Indices are absolute in the shared buffer. With vertexOffset 100, k = 1 gives base 104
        // and the indices 104, 106, 105, 105, 106, 107. The shared edge runs 2 to 1 in the first
        // triangle and 1 to 2 in the second, which gives both the same winding.
        const int base = vertexOffset + kVerticesPerParticle * k;
        int* out = &indices[kIndicesPerParticle * k];
        // Triangles of corners (0, 2, 1) and (1, 2, 3).
        out[0] = base;
        out[1] = base + 2;
        out[2] = base + 1;
        out[3] = base + 1;
        out[4] = base + 2;
        out[5] = base + 3;
    }
    return new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, kTrianglesPerParticle * m_MaxParticles, indices);
}

void QuadParticles::KillParticleInBuffer(int particle, int vertexOffset, m3g::VertexBuffer* vertices)
{
    m3g::VertexArray* positions = vertices ? vertices->GetPositions(nullptr) : nullptr;
    QX_FAIL_COND(!positions, g_ParticlesWarn, "no positions");
    static constexpr float kCollapsed[16] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Four corners at one point make two triangles of zero area, which cover no pixels.
    positions->Set(vertexOffset + kVerticesPerParticle * particle, kVerticesPerParticle, kCollapsed);
}

void QuadParticles::SetupConstants(int vertexOffset, m3g::VertexBuffer* vertices)
{
    m3g::VertexArray* mask = vertices ? vertices->GetTexCoords(1, nullptr) : nullptr;
    if (!mask)
        return;
    // Every slot gets the same rectangle, so the data stays right whichever particle is later
    // drawn there. The loop stops at the first range the array refuses.
    for (int k = 0; k < m_MaxParticles; ++k) {
        if (!mask->Set(vertexOffset + kVerticesPerParticle * k, kVerticesPerParticle, kFullRectangle))
            return;
    }
}

void QuadParticles::WritePositions(const float* position, float* out, const float* firstAxis,
                                   const float* secondAxis)
{
    // The loop includes w: with w 0 in both axes each corner keeps the w of position.
    for (int c = 0; c < 4; ++c) {
        out[c] = position[c] + firstAxis[c] - secondAxis[c];
        out[4 + c] = position[c] + firstAxis[c] + secondAxis[c];
        out[8 + c] = position[c] - firstAxis[c] - secondAxis[c];
        out[12 + c] = position[c] - firstAxis[c] + secondAxis[c];
    }
}

void QuadParticles::SampleScale(float age, float normalizedAge, float& x, float& y) const
{
    m3g::KeyframeSequence* scale = m_ParticleMode ? m_ParticleMode->m_ScaleSequence.get() : nullptr;
    if (!scale) {
        x = kDefaultHalfSize;
        y = kDefaultHalfSize;
        return;
    }
    float sample[kComponents] = {0.0f, 0.0f, 0.0f, 0.0f};
    scale->Sample(m_ParticleMode->GetSampleTime(age, normalizedAge), 0, sample);
    x = sample[0];
    // A sequence with a single component scales both sides alike.
    y = scale->GetComponentCount() >= 2 ? sample[1] : sample[0];
}

void QuadParticles::AdvanceRotation(int particle, float age, float normalizedAge)
{
    m3g::KeyframeSequence* spin = m_ParticleMode ? m_ParticleMode->m_RotationSpeedSequence.get() : nullptr;
    if (!spin)
        return;
    const float speed = spin->Sample(m_ParticleMode->GetSampleTime(age, normalizedAge), 0);
    // Speed is scaled by the seconds since the last update and by the particle's own factor. With
    // a speed of 3, a factor of 1 and a delta of 0.02, one call adds 0.06 radians, and the two
    // calls of an update add 0.12.
    m_Rotation[particle] += m_RotationSpeedFactor[particle] * m_FrameDelta * speed;
}

float QuadParticles::GetSpeedShrink(float speed) const
{
    if (!m_ParticleMode || m_ParticleMode->m_VelocityScalingFactor == ParticleMode::kVelocityScalingNone)
        return 1.0f;
    const float cutoff = m_ParticleMode->m_VelocityScalingCutoff;
    // Written as a negated test so that a NaN speed also returns 1. As speed is a vector length
    // and never negative, a cutoff of 0 returns here too, before the division.
    if (!(speed < cutoff))
        return 1.0f;
    float f = speed / cutoff;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    // With a cutoff of 4 and a speed of 1 the ratio is 0.25; quadratic scaling squares it to
    // 0.0625, so slow particles shrink faster.
    if (m_ParticleMode->m_VelocityScalingFactor == ParticleMode::kVelocityScalingQuadratic) {
        f *= f;
    }
    return f;
}

void QuadParticles::GetXYDimensions(int particle, float age, float normalizedAge, const float* velocity,
                                    float& firstSize, float& secondSize)
{
    float x;
    float y;
    SampleScale(age, normalizedAge, x, y);
    // The first of the two spins of one update: the effects were tuned on
    // twice the sampled speed.
    AdvanceRotation(particle, age, normalizedAge);
    const float shrink =
        GetSpeedShrink(std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]));
    // The first size is Y and the second X; WriteQuad relies on this order when it passes them on
    // as height and width.
    firstSize = y * shrink;
    secondSize = x * shrink;
}

void QuadParticles::CalculatePolygons(int particle, float age, float normalizedAge, float* firstAxis,
                                      float* secondAxis, float width, float height, const m3g::Transform* camera,
                                      const m3g::Transform*, const float*, const float*)
{
    // The second spin of the update, made before the angle is read so that the quad shows it.
    AdvanceRotation(particle, age, normalizedAge);
    const float angle = m_Rotation[particle];
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Only x and y are set, so z and w rely on the caller's zeros. At angle 0 the axes are
    // (height, 0) and (0, -width), which puts corner 0 at (+height, +width) from the centre. Both
    // sizes are half-extents.
    firstAxis[0] = height * c;
    firstAxis[1] = -height * s;
    secondAxis[0] = -width * s;
    secondAxis[1] = -width * c;
    // Screen-aligned axes into particle space: the quad faces the camera.
    if (camera) {
        camera->TransformVector(firstAxis);
        camera->TransformVector(secondAxis);
    }
}

void QuadParticles::ColorToBytes(const float* rgba, signed char* out)
{
    for (int c = 0; c < 4; ++c) {
        // Clamped, not wrapped: a sample over 1 (an overshooting curve)
        // stays full instead of dropping to near black.
        const float scaled = rgba[c] * kMaxColorByte;
        // Zero also stands for negative and NaN samples, which fail both tests below. A sample of
        // 0.5 gives 127.5 and is cut to 127.
        int byte = 0;
        if (scaled >= kMaxColorByte) {
            byte = 255;
        } else if (scaled > 0.0f) {
            byte = static_cast<int>(scaled);
        }
        // The array holds signed bytes, so full intensity, 255, is stored as -1.
        out[c] = static_cast<signed char>(static_cast<uint8_t>(byte));
    }
}

bool QuadParticles::SampleColor(m3g::KeyframeSequence* sequence, float age, float normalizedAge,
                                signed char* out) const
{
    if (!sequence) {
        return false;
    }
    float sample[kComponents] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Reads the mode without a null check; UpdateParticle gets here only after WriteQuad has
    // checked it.
    sequence->Sample(m_ParticleMode->GetSampleTime(age, normalizedAge), 0, sample);
    ColorToBytes(sample, out);
    return true;
}

bool QuadParticles::WriteQuad(int drawIndex, int particle, int vertexOffset, m3g::VertexBuffer* vertices,
                              const float* position, const float* velocity, float age, float normalizedAge,
                              const m3g::Transform* camera, const m3g::Transform* inverseCamera)
{
    QX_FAIL_COND_V(!m_ParticleMode, g_ParticlesWarn, false, "no particle mode");
    float firstSize;
    float secondSize;
    // Must come before CalculatePolygons, which needs these sizes. Both calls also advance the
    // rotation, so calling either one again in the same update would spin the particle further.
    GetXYDimensions(particle, age, normalizedAge, velocity, firstSize, secondSize);
    float firstAxis[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float secondAxis[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    CalculatePolygons(particle, age, normalizedAge, firstAxis, secondAxis, secondSize, firstSize, camera, inverseCamera,
                      position, velocity);
    // Tested after the size and axis calls, so the rotation still advances when there is no buffer
    // to write to.
    if (!vertices)
        return false;
    const int base = vertexOffset + kVerticesPerParticle * drawIndex;
    if (m3g::VertexArray* positions = vertices->GetPositions(nullptr)) {
        float corners[16];
        WritePositions(position, corners, firstAxis, secondAxis);
        positions->Set(base, kVerticesPerParticle, corners);
    }
    if (m3g::VertexArray* coords = vertices->GetTexCoords(0, nullptr)) {
        m3g::KeyframeSequence* rectangle = m_ParticleMode->m_TextureRectangleSequence.get();
        if (rectangle) {
            float r[kComponents] = {0.0f, 0.0f, 0.0f, 0.0f};
            rectangle->Sample(m_ParticleMode->GetSampleTime(age, normalizedAge), 0, r);
            const float u0 = r[0];
            const float v0 = r[1];
            // The sequence holds a corner and an extent, not two corners: (0.25, 0.5, 0.25, 0.5)
            // spans u from 0.25 to 0.5 and v from 0.5 to 1.
            const float u1 = r[0] + r[2];
            const float v1 = r[1] + r[3];
            const float uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
            coords->Set(base, kVerticesPerParticle, uv);
        } else {
            coords->Set(base, kVerticesPerParticle, kFullRectangle);
        }
    }
    return true;
}

void QuadParticles::WriteColors(m3g::VertexBuffer* vertices, int base, const signed char* minusSide,
                                const signed char* plusSide)
{
    m3g::VertexArray* array = vertices->GetColors();
    if (!array)
        return;
    // Corners 0 and 2 lie on the -B side, 1 and 3 on the +B side.
    signed char corners[4 * kVerticesPerParticle];
    for (int v = 0; v < kVerticesPerParticle; ++v) {
        const signed char* color = (v % 2 == 0) ? minusSide : plusSide;
        for (int c = 0; c < 4; ++c)
            corners[4 * v + c] = color[c];
    }
    // The tint is applied to the finished bytes, so it also colours particles whose mode has no
    // colour sequence.
    if (m_Tinted) {
        for (int i = 0; i < 4 * kVerticesPerParticle; ++i) {
            // Goes through uint8_t first, as a stored 200 reads as -56 when signed. A tint of 0.5
            // then gives 100. Tint values from 0 to 1 keep the product within a byte.
            const float byte = static_cast<float>(static_cast<uint8_t>(corners[i]));
            corners[i] = static_cast<signed char>(static_cast<uint8_t>(byte * m_Tint[i % 4]));
        }
    }
    array->Set(base, kVerticesPerParticle, corners);
}

void QuadParticles::UpdateParticle(int drawIndex, int particle, int vertexOffset, m3g::VertexBuffer* vertices,
                                   float* position, float* velocity, float age, float normalizedAge,
                                   const m3g::Transform* camera, const m3g::Transform* inverseCamera)
{
    if (!WriteQuad(drawIndex, particle, vertexOffset, vertices, position, velocity, age, normalizedAge, camera,
                   inverseCamera))
        return;
    // Opaque white, each -1 being byte 255; it stands when SampleColor has no sequence and leaves
    // the array untouched.
    signed char color[4] = {-1, -1, -1, -1};
    SampleColor(m_ParticleMode->m_ColorSequence.get(), age, normalizedAge, color);
    // The same colour on both sides gives an even quad; two different ones would blend across it
    // from the -B to the +B side.
    WriteColors(vertices, vertexOffset + kVerticesPerParticle * drawIndex, color, color);
}

}  // namespace particles
