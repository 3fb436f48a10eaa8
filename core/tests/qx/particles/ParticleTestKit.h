#pragma once
// Small builders for the particle tests: modes, emitters, keyframe
// sequences, a vertex buffer laid out as the effect mesh lays out its
// shared buffer, and readers of what the geometry wrote into it.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/particles/EmissionMode.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleMode.h"
#include "qx/particles/Particles.h"

namespace particles {
namespace testkit {

using EmitterPtr = midp::ReferenceCountedPointer<Emitter>;
using EmissionModePtr = midp::ReferenceCountedPointer<EmissionMode>;
using ParticleModePtr = midp::ReferenceCountedPointer<ParticleMode>;
using SequencePtr = midp::ReferenceCountedPointer<m3g::KeyframeSequence>;
using VertexBufferPtr = midp::ReferenceCountedPointer<m3g::VertexBuffer>;

struct Keyframe {
    int time;
    std::vector<float> values;
};

// A linear sequence through the keyframes, constant outside them.
inline m3g::KeyframeSequence* MakeSequence(int components, std::initializer_list<Keyframe> keyframes)
{
    auto* sequence = new m3g::KeyframeSequence(static_cast<int>(keyframes.size()), components,
                                               m3g::KeyframeSequence::LINEAR);
    int i = 0;
    for (const Keyframe& key : keyframes) {
        sequence->SetKeyframe(i++, key.time, key.values.data());
    }
    return sequence;
}

// One value for the whole life.
inline m3g::KeyframeSequence* MakeConstant(std::vector<float> values)
{
    return MakeSequence(static_cast<int>(values.size()), {{0, values}});
}

// Lifetime in milliseconds; no sequences.
inline ParticleMode* MakeParticleMode(float lifetime = 1.0e6f)
{
    auto* mode = new ParticleMode();
    mode->m_MeanLifetime = lifetime;
    return mode;
}

// Particles start at the emitter with no velocity unless a test sets one.
inline EmissionMode* MakeEmissionMode(float rate, bool burst = false, unsigned int burstDelay = 0)
{
    auto* mode = new EmissionMode();
    mode->m_EmissionRate = rate;
    mode->m_Burst = burst;
    mode->m_BurstDelay = burstDelay;
    mode->m_InitialSpeed = 0.0f;
    mode->m_InitialSpeedDeviation = 0.0f;
    mode->m_EmissionAngle = 0.0f;
    mode->m_EmissionAngleDeviation = 0.0f;
    return mode;
}

// Positions (4 floats), colours (4 bytes), unit 0 (2 floats) and, with a
// mask, unit 1.
inline m3g::VertexBuffer* MakeVertexBuffer(int vertices, bool mask = false)
{
    auto* buffer = new m3g::VertexBuffer();
    buffer->SetPositions(new m3g::VertexArray(vertices, 4, m3g::VertexArray::kFloat), 1.0f, nullptr);
    buffer->SetColors(new m3g::VertexArray(vertices, 4, m3g::VertexArray::kByte));
    buffer->SetTexCoords(0, new m3g::VertexArray(vertices, 2, m3g::VertexArray::kFloat), 1.0f, nullptr);
    if (mask) {
        buffer->SetTexCoords(1, new m3g::VertexArray(vertices, 2, m3g::VertexArray::kFloat), 1.0f, nullptr);
    }
    return buffer;
}

inline std::vector<float> ReadFloats(m3g::VertexArray* array, int first, int count)
{
    std::vector<float> out(static_cast<size_t>(count * array->GetComponentCount()));
    array->Get(first, count, out.data());
    return out;
}

// x, y, z, w of each vertex.
inline std::vector<float> ReadPositions(m3g::VertexBuffer* buffer, int first, int count)
{
    return ReadFloats(buffer->GetPositions(nullptr), first, count);
}

inline std::vector<float> ReadTexCoords(m3g::VertexBuffer* buffer, int unit, int first, int count)
{
    return ReadFloats(buffer->GetTexCoords(unit, nullptr), first, count);
}

// Colour bytes as 0 to 255.
inline std::vector<int> ReadColors(m3g::VertexBuffer* buffer, int first, int count)
{
    std::vector<signed char> raw(static_cast<size_t>(4 * count));
    buffer->GetColors()->Get(first, count, raw.data());
    std::vector<int> out;
    for (signed char c : raw) {
        out.push_back(static_cast<unsigned char>(c));
    }
    return out;
}

// Names each instance of a parameterised test by its case's name field.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

inline int CountAlive(const Particles& particles)
{
    int alive = 0;
    for (int i = 0; i < particles.GetMaxParticleCount(); ++i) {
        alive += particles.IsAlive(i) ? 1 : 0;
    }
    return alive;
}

}  // namespace testkit
}  // namespace particles
