#pragma once
// The particle pool of one emitter: a fixed number of slots, each dead or
// alive with its lifetime, birth time, spin and start motion; the emission
// clock that decides when dead slots are reborn; the motion of live
// particles under the emission mode's acceleration; the optional
// nearest-first sort; and the hand-off of every live particle to the
// geometry writer (a subclass) that fills this buffer's range of the
// effect's shared vertex buffer.
//
// Times are float milliseconds of the emitter's clock, ages milliseconds,
// the normalized age age / lifetime (0 at birth, 1 at death). Positions and
// velocities (per second) are in particle space: the effect's local space,
// or world space when the owner mesh uses world-space transforms.
//
// Game thread only, nothing locked. Every per-slot array is allocated at
// construction; Update allocates nothing.

#include <cstdint>

#include "microedition/ReferenceCounted.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qx/OrvoSTL.h"

namespace m3g {
class IndexBuffer;
class Mesh;
class Transform;
class VertexBuffer;
}  // namespace m3g

namespace particles {

class Emitter;
class ParticleMode;

class Particles : public midp::ReferenceCounted {
public:
    struct SortedParticle {
        int32_t m_Particle;
        // To the camera, in particle space.
        float m_DistanceSquared;
    };

    // Milliseconds: the shortest lifetime a particle is given.
    static constexpr float kMinimumLifetime = 1.0f;
    // Emitted count of a buffer that has not started (fresh or reset).
    static constexpr int kNotStarted = -1;

    // A negative count is taken as 0 with a log line. The mode is counted;
    // the emitter is not (it owns this buffer and outlives it).
    Particles(int maxParticles, ParticleMode* mode, Emitter* emitter);
    ~Particles() override;

    Particles(const Particles&) = delete;
    Particles& operator=(const Particles&) = delete;

    // Draws n live particles: sets the index buffer's primitive count to
    // 2 x n (nothing without an index buffer).
    virtual void SetActiveParticleCount(int n);
    // Vertices this buffer needs in the shared vertex buffer.
    virtual int GetVertexCount() const = 0;
    // A new index buffer over this buffer's range from vertexOffset, at
    // count 0; null, with a log line, when the range does not fit 16-bit
    // indices.
    virtual m3g::IndexBuffer* CreateIndexBuffer(int vertexOffset) = 0;
    virtual bool HasColors() const;
    virtual bool HasNormals() const;
    virtual bool HasTexcoords() const;
    virtual bool HasPointSizes() const;
    // Writes the vertices of draw index drawIndex for one particle.
    virtual void UpdateParticle(int drawIndex, int particle, int vertexOffset, m3g::VertexBuffer* vertices,
                                float* position, float* velocity, float age, float normalizedAge,
                                const m3g::Transform* camera, const m3g::Transform* inverseCamera) = 0;
    // Marks the particle dead; its vertices are left as they are (they are
    // past the drawn count from the next update on).
    virtual void KillParticle(int particle, int vertexOffset, m3g::VertexBuffer* vertices);
    // Collapses the particle's vertices.
    virtual void KillParticleInBuffer(int particle, int vertexOffset, m3g::VertexBuffer* vertices) = 0;
    // Writes the vertex data that never changes (once, after assembly).
    virtual void SetupConstants(int vertexOffset, m3g::VertexBuffer* vertices);
    // Four corners of 4 floats each into out (16 floats) around position.
    virtual void WritePositions(const float* position, float* out, const float* firstAxis,
                                const float* secondAxis) = 0;
    // The two half-axes of the particle's quad (4 floats each, cleared by
    // the caller) from its width and height.
    virtual void CalculatePolygons(int particle, float age, float normalizedAge, float* firstAxis,
                                   float* secondAxis, float width, float height, const m3g::Transform* camera,
                                   const m3g::Transform* inverseCamera, const float* position,
                                   const float* velocity) = 0;
    virtual void GetXYDimensions(int particle, float age, float normalizedAge, const float* velocity,
                                 float& firstSize, float& secondSize) = 0;

    // Advances the pool to time and writes every live particle's vertices.
    // accelerationTransform turns the emission mode's acceleration into
    // particle space; camera is the camera transform in particle space and
    // inverseCamera its inverse.
    void Update(float time, int vertexOffset, m3g::VertexBuffer* vertices,
                const m3g::Transform* accelerationTransform, const m3g::Transform* camera,
                const m3g::Transform* inverseCamera, Emitter* emitter);
    // Rebirths one slot from the emitter's emission mode, transform and
    // generator; the transform argument is not used.
    void GenerateParticle(int particle, Emitter* emitter, const m3g::Transform* unused);
    // KillParticle for every slot, in slot order.
    void KillAll(int vertexOffset, m3g::VertexBuffer* vertices);
    // True while a burst has not spawned all its particles or any particle
    // lives: the game recycles an effect once this is false.
    bool IsActive() const;
    // Milliseconds of this buffer's clock, counted from its start or from any
    // update, after which it is sure to be inactive when updated at most
    // step apart: what a buffer that is not being updated (an effect not
    // drawn) may be taken to have lived out. Infinity while it emits on: a
    // continuous emitter that is emitting, or a burst that can never finish.
    float GetLongestActiveTime(float step) const;
    // 1 when a is farther than b, -1 when nearer, 0 when equal.
    static int SortFunction(const SortedParticle& a, const SortedParticle& b);

    int GetMaxParticleCount() const { return m_MaxParticles; }
    ParticleMode* GetParticleMode() const { return m_ParticleMode.get(); }
    Emitter* GetEmitter() const { return m_Emitter; }

    // The effect mesh that draws this buffer (not counted): its world-space
    // flag and world transform place new particles.
    void SetOwnerMesh(m3g::Mesh* mesh) { m_OwnerMesh = mesh; }
    m3g::Mesh* GetOwnerMesh() const { return m_OwnerMesh; }
    // This buffer's index buffer inside the owner mesh (not counted).
    void SetIndexBuffer(m3g::IndexBuffer* indices) { m_IndexBuffer = indices; }
    m3g::IndexBuffer* GetIndexBuffer() const { return m_IndexBuffer; }
    // A colour every particle's own is multiplied by when its vertices are
    // written (red, green, blue, alpha, each 0 to 1; white leaves them as
    // sampled): how the wheel smoke takes the colour of the ground.
    void SetTint(const float rgba[4]);
    const float* GetTint() const { return m_Tint; }
    bool IsTinted() const { return m_Tinted; }

    // kNotStarted, or the particles spawned since the start (burst modes
    // only). Setting kNotStarted restarts the emission clock and the burst
    // at the next update.
    int GetEmittedCount() const { return m_EmittedCount; }
    void SetEmittedCount(int count) { m_EmittedCount = count; }
    float GetLastEmissionTime() const { return m_LastEmissionTime; }
    float GetLastUpdateTime() const { return m_LastUpdateTime; }
    // Seconds between the last two updates.
    float GetFrameDelta() const { return m_FrameDelta; }
    // Entries drawn by the last sorted update.
    int GetSortedCount() const { return m_SortedCount; }
    const SortedParticle* GetSortedList() const { return m_SortedList.empty() ? nullptr : &m_SortedList[0]; }

    // Per-slot state; particle must lie in [0, GetMaxParticleCount()).
    bool IsAlive(int particle) const { return m_Alive[particle] != 0; }
    float GetLifetime(int particle) const { return m_Lifetime[particle]; }
    float GetBirthTime(int particle) const { return m_BirthTime[particle]; }
    float GetRotation(int particle) const { return m_Rotation[particle]; }
    float GetRotationSpeedFactor(int particle) const { return m_RotationSpeedFactor[particle]; }
    // 4 floats each.
    const float* GetInitialPosition(int particle) const { return &m_InitialPosition[4 * particle]; }
    const float* GetInitialVelocity(int particle) const { return &m_InitialVelocity[4 * particle]; }
    const float* GetPosition(int particle) const { return &m_Position[4 * particle]; }
    const float* GetVelocity(int particle) const { return &m_Velocity[4 * particle]; }

protected:
    int32_t m_MaxParticles;
    midp::ReferenceCountedPointer<ParticleMode> m_ParticleMode;
    Emitter* m_Emitter;
    m3g::Mesh* m_OwnerMesh;
    m3g::IndexBuffer* m_IndexBuffer;
    float m_Tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool m_Tinted = false;

    // Per-slot data, one array per field, so that the pass over the slots
    // touches only the flags of dead slots. One byte per flag (not the
    // packed vector<bool>) keeps the test a plain load.
    orvostl::vector<uint8_t> m_Alive;
    orvostl::vector<float> m_Lifetime;
    orvostl::vector<float> m_InverseLifetime;
    orvostl::vector<float> m_BirthTime;
    // Radians.
    orvostl::vector<float> m_Rotation;
    orvostl::vector<float> m_RotationSpeedFactor;
    orvostl::vector<float> m_InitialPosition;
    orvostl::vector<float> m_InitialVelocity;
    orvostl::vector<float> m_Position;
    orvostl::vector<float> m_Velocity;

    int32_t m_EmittedCount;
    float m_LastEmissionTime;
    float m_LastUpdateTime;
    float m_FrameDelta;
    int32_t m_SortedCount;
    orvostl::vector<SortedParticle> m_SortedList;
};

}  // namespace particles
