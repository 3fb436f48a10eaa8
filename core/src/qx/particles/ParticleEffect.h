#pragma once
// What the scene graph draws for a particle effect: a mesh with one submesh
// per emitter, all sharing one vertex buffer in which each emitter owns a
// fixed range of 4 vertices per particle slot. The animation pass hands it
// the time (PostAnimate); the renderer's pre-render step, once the camera
// and the effect's world matrix are known, lets every emitter update its
// particles and rewrite its range.
//
// Vertex buffer: positions (4 floats), colours (4 bytes), texture
// coordinates on unit 0 (2 floats) and, when any emitter's appearance has a
// mask texture, on unit 1 (2 floats, constant).
//
// Its indices are 16-bit, so one effect holds at most kMaxVertices
// vertices: assembly leaves out, with a log line, an emitter whose range
// would pass that (the loader clamps the slot counts before it gets here).
//
// Game thread only: animated and pre-rendered while the game thread draws.
// Nothing locked; PreRender allocates nothing.

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Transform.h"
#include "qx/OrvoSTL.h"

namespace particles {

class Emitter;

class ParticleEffect : public m3g::Mesh {
public:
    // The vertex indices of a 16-bit index buffer: 0 to 65535.
    static constexpr int kMaxVertices = 65536;

    using EmitterList = orvostl::vector<midp::ReferenceCountedPointer<Emitter>>;

    // Assembles the effect from the emitters, in order: one submesh each
    // with the emitter's index buffer and its particle mode's appearance,
    // the vertex ranges laid end to end from 0, the constant vertex data
    // written. An emitter without a particle buffer is left out with a log
    // line. Time 0.
    explicit ParticleEffect(const EmitterList& emitters);
    // Releases the emitters; particle buffers that still point back at this
    // effect or at its index buffers are told they no longer may.
    ~ParticleEffect() override;

    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;

    // Stores the world time (milliseconds) for the next pre-render; the
    // base's animation work is not done.
    void PostAnimate(int worldTime) override;
    // camera: the renderer's camera transform (camera to world); view is not
    // used. Updates every emitter at the stored time in particle space (the
    // effect's local space, or world space when the mesh uses world-space
    // transforms). Drawn twice without a new time, the second update
    // spawns and moves nothing.
    void PreRender(const m3g::Transform* camera, const m3g::Transform* view) override;
    // Takes the world matrix as the mesh's world transform first.
    void PreRender(const m3g::Transform* camera, const m3g::Transform* view,
                   const Vectormath::Aos::Matrix4& world) override;

    // One draw per submesh that has an index buffer and an appearance, in
    // order. Never joined as a plain mesh joins submeshes that share an
    // appearance: a joined buffer would keep the triangle counts of the
    // moment it was joined, while each emitter sets its own every frame.
    int GetDrawCount() const override;
    bool GetDrawInformation(int index, m3g::IndexBuffer*& indices, m3g::AppearanceBase*& appearance) const override;

    // Kills every particle and restarts every emitter's emission clock (and
    // burst): how a pooled effect is reused.
    void Reset();
    // True while any emitter's particle buffer is active.
    bool IsActive() const;
    // The longest any emitter may stay active (Emitter::GetLongestActiveTime,
    // world milliseconds, updates at most step apart); 0 without emitters.
    float GetLongestActiveTime(float step) const;
    // Pre-renders so far, each of which updated the particles (or found no
    // space to place them in): lets a caller tell whether the effect was
    // drawn since it last looked.
    unsigned int GetUpdateCount() const { return m_UpdateCount; }

    int GetEmitterCount() const { return static_cast<int>(m_Emitters.size()); }
    // Null for an index outside the emitters.
    Emitter* GetEmitter(int index) const;
    // The first vertex of the emitter's range; -1 for an index outside them.
    int GetVertexOffset(int index) const;
    // Vertices of all ranges together.
    int GetTotalVertexCount() const { return m_TotalVertices; }
    int GetTime() const { return m_Time; }
    // The colour the particles of every emitter are multiplied by (each
    // channel 0 to 1, clamped); white, the default, draws them as sampled.
    void SetColor(float red, float green, float blue, float alpha);
    const float* GetColor() const { return m_Color; }

private:
    void InternalUpdateEmitters(const m3g::Transform* camera);

    EmitterList m_Emitters;
    orvostl::vector<int> m_VertexOffsets;
    int m_TotalVertices;
    int m_Time;
    unsigned int m_UpdateCount = 0;
    float m_Color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The three transforms handed to the emitters, kept so that each
    // pre-render reuses them.
    m3g::Transform m_AccelerationTransform;
    m3g::Transform m_CameraInParticleSpace;
    m3g::Transform m_InverseCamera;
};

}  // namespace particles
