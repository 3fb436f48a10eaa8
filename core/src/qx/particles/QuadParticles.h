#pragma once
// Camera-facing quads that can spin: four vertices per slot (position,
// colour bytes, texture coordinates on unit 0 and, with a mask texture,
// constant full-rectangle coordinates on unit 1) and six indices forming
// the triangles of corners (0, 2, 1) and (1, 2, 3).
//
// Game thread only; nothing locked, nothing allocated per update.

#include "qx/particles/Particles.h"

namespace m3g {
class KeyframeSequence;
}

namespace particles {

class QuadParticles : public Particles {
public:
    static constexpr int kVerticesPerParticle = 4;
    static constexpr int kIndicesPerParticle = 6;
    static constexpr int kTrianglesPerParticle = 2;
    // Half-size of a quad whose mode has no scale sequence.
    static constexpr float kDefaultHalfSize = 0.5f;
    // The largest vertex index a 16-bit index buffer can hold.
    static constexpr int kMaxVertexIndex = 0xFFFF;

    QuadParticles(int maxParticles, ParticleMode* mode, Emitter* emitter);

    int GetVertexCount() const override;
    m3g::IndexBuffer* CreateIndexBuffer(int vertexOffset) override;
    void UpdateParticle(int drawIndex, int particle, int vertexOffset, m3g::VertexBuffer* vertices, float* position,
                        float* velocity, float age, float normalizedAge, const m3g::Transform* camera,
                        const m3g::Transform* inverseCamera) override;
    // Writes (0, 0, 0, 1) to the slot's four positions.
    void KillParticleInBuffer(int particle, int vertexOffset, m3g::VertexBuffer* vertices) override;
    // The full rectangle on unit 1 of every slot, when the buffer has unit 1.
    void SetupConstants(int vertexOffset, m3g::VertexBuffer* vertices) override;
    // Corners p + A - B, p + A + B, p - A - B, p - A + B.
    void WritePositions(const float* position, float* out, const float* firstAxis,
                        const float* secondAxis) override;
    void CalculatePolygons(int particle, float age, float normalizedAge, float* firstAxis, float* secondAxis,
                           float width, float height, const m3g::Transform* camera,
                           const m3g::Transform* inverseCamera, const float* position,
                           const float* velocity) override;
    void GetXYDimensions(int particle, float age, float normalizedAge, const float* velocity, float& firstSize,
                         float& secondSize) override;

    // The colour bytes of a sampled R, G, B, A (nominally 0 to 1): each
    // x 255, truncated and clamped to 0..255.
    static void ColorToBytes(const float* rgba, signed char* out);

protected:
    // (X, Y) of the mode's scale sequence at the particle's keyframe time,
    // 0.5 each without one.
    void SampleScale(float age, float normalizedAge, float& x, float& y) const;
    // Adds one update's spin to the particle's rotation when the mode has a
    // rotation-speed sequence.
    void AdvanceRotation(int particle, float age, float normalizedAge);
    // The factor that shrinks particles slower than the mode's cutoff: 1
    // without speed scaling or at the cutoff and above.
    float GetSpeedShrink(float speed) const;
    // Position, texture rectangle and (unless the caller writes its own)
    // the colour of draw index drawIndex; returns false when the vertex
    // buffer cannot take the slot.
    bool WriteQuad(int drawIndex, int particle, int vertexOffset, m3g::VertexBuffer* vertices,
                   const float* position, const float* velocity, float age, float normalizedAge,
                   const m3g::Transform* camera, const m3g::Transform* inverseCamera);
    // The colour bytes of sequence at the particle's keyframe time; false
    // (out untouched) without a sequence.
    bool SampleColor(m3g::KeyframeSequence* sequence, float age, float normalizedAge, signed char* out) const;
    // Colour bytes (4 each) of the -B corners (0 and 2) and the +B corners
    // (1 and 3) of the quad at vertex base.
    void WriteColors(m3g::VertexBuffer* vertices, int base, const signed char* minusSide, const signed char* plusSide);
};

}  // namespace particles
