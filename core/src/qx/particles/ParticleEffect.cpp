/*
 * Joins a list of emitters into one drawable mesh and updates their particles just before it is
 * drawn. The constructor fixes the layout: the accepted emitter i has submesh i, index buffer i
 * and the vertex range that starts at offset i, and the later methods rely on that match. A frame
 * runs in two steps, PostAnimate storing the time and PreRender working out the transforms and
 * passing both to the emitters. Emitters without a particle buffer are dropped at construction,
 * which is why later code uses the buffer without a test.
 */
#include "qx/particles/ParticleEffect.h"

#include <algorithm>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleMode.h"
#include "qx/particles/Particles.h"
#include "qx/particles/ParticlesLog.h"

namespace particles {

namespace {

constexpr int kPositionComponents = 4;
constexpr int kColourComponents = 4;
constexpr int kTexCoordComponents = 2;
// Must equal the unit on which the loader puts the mask texture, or masks would get no
// coordinates.
constexpr int kMaskUnit = 1;

bool HasMask(const Emitter& emitter)
{
    const ParticleMode* mode = emitter.GetParticleMode();
    return mode && mode->m_Appearance && mode->m_Appearance->GetTexture(kMaskUnit);
}

}  // namespace

// Works in passes because each needs the one before: the vertex arrays can be sized only when all
// ranges are known, the constants need the arrays attached, and the index buffers need the final
// offsets.
ParticleEffect::ParticleEffect(const EmitterList& emitters)
    : m3g::Mesh(0, 0),
      m_Emitters(qx::StdAllocator<midp::ReferenceCountedPointer<Emitter>, qx::labels::Vector>("ParticleEffect",
                                                                                              "particles")),
      m_VertexOffsets(qx::StdAllocator<int, qx::labels::Vector>("ParticleEffect", "particles")),
      m_TotalVertices(0),
      m_Time(0)
{
    // The ranges are laid end to end; an emitter that cannot be drawn, or
    // whose range would take vertex indices past 16 bits, gets none.
    bool mask = false;
    m_Emitters.reserve(emitters.size());
    m_VertexOffsets.reserve(emitters.size());
    for (size_t i = 0; i < emitters.size(); ++i) {
        Emitter* emitter = emitters[i].get();
        Particles* particles = emitter ? emitter->GetParticles() : nullptr;
        if (!particles) {
            QX_LOG(g_ParticlesWarn) << "ParticleEffect: emitter " << i << " has no particle buffer; left out\n";
            continue;
        }
        const int vertices = particles->GetVertexCount();
        // Compared by subtraction, so a huge count cannot overflow the sum. With 65000 vertices
        // taken 536 remain: an emitter of 134 slots (536 vertices) fits, one of 135 (540) is left
        // out, and a smaller one later in the list may still get in.
        if (vertices < 0 || vertices > kMaxVertices - m_TotalVertices) {
            QX_LOG(g_ParticlesWarn) << "ParticleEffect: emitter " << i << " needs " << vertices
                                    << " vertices, past the effect's 16-bit indices (" << m_TotalVertices
                                    << " of " << kMaxVertices << " taken); left out\n";
            continue;
        }
        m_Emitters.push_back(emitter);
        // Stored before the total grows, so it is the first vertex of this range: emitters of 10
        // and 20 slots start at 0 and 40, and the total ends at 120.
        m_VertexOffsets.push_back(m_TotalVertices);
        m_TotalVertices += vertices;
        mask = mask || HasMask(*emitter);
    }

    const int count = GetEmitterCount();
    SetSubmeshCount(count);
    for (int i = 0; i < count; ++i)
        m_Emitters[static_cast<size_t>(i)]->GetParticles()->SetOwnerMesh(this);

    midp::ReferenceCountedPointer<m3g::VertexBuffer> buffer(new m3g::VertexBuffer());
    midp::ReferenceCountedPointer<m3g::VertexArray> positions(
        new m3g::VertexArray(m_TotalVertices, kPositionComponents, m3g::VertexArray::kFloat));
    midp::ReferenceCountedPointer<m3g::VertexArray> colours(
        new m3g::VertexArray(m_TotalVertices, kColourComponents, m3g::VertexArray::kByte));
    midp::ReferenceCountedPointer<m3g::VertexArray> texCoords(
        new m3g::VertexArray(m_TotalVertices, kTexCoordComponents, m3g::VertexArray::kFloat));
    buffer->SetPositions(positions.get(), 1.0f, static_cast<const float*>(nullptr));
    buffer->SetColors(colours.get());
    buffer->SetTexCoords(0, texCoords.get(), 1.0f, static_cast<const float*>(nullptr));
    // One masked emitter is enough to give the whole vertex buffer the second set of coordinates,
    // since all the ranges share the same arrays.
    if (mask) {
        midp::ReferenceCountedPointer<m3g::VertexArray> maskCoords(
            new m3g::VertexArray(m_TotalVertices, kTexCoordComponents, m3g::VertexArray::kFloat));
        buffer->SetTexCoords(kMaskUnit, maskCoords.get(), 1.0f, static_cast<const float*>(nullptr));
    }
    SetVertexBuffer(buffer.get());

    for (int i = 0; i < count; ++i)
        m_Emitters[static_cast<size_t>(i)]->SetupConstants(m_VertexOffsets[static_cast<size_t>(i)], buffer.get());
    for (int i = 0; i < count; ++i) {
        Particles* particles = m_Emitters[static_cast<size_t>(i)]->GetParticles();
        // Counted by the submesh; the buffer keeps a plain pointer to set
        // the number of triangles drawn.
        midp::ReferenceCountedPointer<m3g::IndexBuffer> indices(
            particles->CreateIndexBuffer(m_VertexOffsets[static_cast<size_t>(i)]));
        SetIndexBuffer(i, indices.get());
        particles->SetIndexBuffer(indices.get());
    }
    for (int i = 0; i < count; ++i) {
        const ParticleMode* mode = m_Emitters[static_cast<size_t>(i)]->GetParticleMode();
        // With a null appearance the submesh stays in place, keeping the numbering, but
        // GetDrawInformation refuses to draw it.
        SetAppearanceBase(i, mode ? mode->m_Appearance.get() : nullptr);
    }
}

ParticleEffect::~ParticleEffect()
{
    // An emitter held elsewhere outlives this mesh and its index buffers:
    // its buffer must not reach them through its plain pointers.
    for (size_t i = 0; i < m_Emitters.size(); ++i) {
        Particles* particles = m_Emitters[i]->GetParticles();
        // Cleared only while they still name this mesh: another effect built from the same emitter
        // has put its own pointers there, and those must stay.
        if (particles->GetOwnerMesh() == this)
            particles->SetOwnerMesh(nullptr);
        if (particles->GetIndexBuffer() == GetIndexBuffer(static_cast<int>(i)))
            particles->SetIndexBuffer(nullptr);
    }
}

Emitter* ParticleEffect::GetEmitter(int index) const
{
    if (index < 0 || index >= GetEmitterCount())
        return nullptr;
    return m_Emitters[static_cast<size_t>(index)].get();
}

int ParticleEffect::GetVertexOffset(int index) const
{
    if (index < 0 || index >= GetEmitterCount())
        return -1;
    return m_VertexOffsets[static_cast<size_t>(index)];
}

void ParticleEffect::PostAnimate(int worldTime)
{
    m_Time = worldTime;
}

void ParticleEffect::PreRender(const m3g::Transform* camera, const m3g::Transform* view,
                               const Vectormath::Aos::Matrix4& world)
{
    GetWorldTransform().SetMatrix(world);
    PreRender(camera, view);
}

void ParticleEffect::PreRender(const m3g::Transform* camera, const m3g::Transform* /*view*/)
{
    InternalUpdateEmitters(camera);
}

void ParticleEffect::InternalUpdateEmitters(const m3g::Transform* camera)
{
    // Counted ahead of the early returns, so a frame with a matrix that has no inverse counts too.
    ++m_UpdateCount;
    const m3g::Transform& world = GetWorldTransform();
    for (const midp::ReferenceCountedPointer<Emitter>& emitter : m_Emitters)
        emitter->GetWorldTransform().Set(&world);

    // The acceleration transform turns a mode's acceleration into particle
    // space: a local effect's is given in world axes, a world-space
    // effect's in the effect's own. The camera is expressed in particle
    // space. A matrix without an inverse (a scale of 0) leaves nothing to
    // place particles in this frame.
    if (GetUseWorldSpaceTransform()) {
        m_AccelerationTransform.Set(&world);
        m_CameraInParticleSpace.SetIdentity();
    } else {
        m_AccelerationTransform.Set(&world);
        if (!m_AccelerationTransform.Invert())
            return;
        // The inverse world matrix times the camera gives the camera as seen from the effect. With
        // the effect moved to x = 10 and the camera at x = 12, the particles see it at x = 2; in
        // the world-space branch it stays at 12.
        m_CameraInParticleSpace.Set(&m_AccelerationTransform);
    }
    // Without a camera the viewpoint is the world origin, unturned.
    if (camera)
        m_CameraInParticleSpace.PostMultiply(camera);
    m_InverseCamera.Set(&m_CameraInParticleSpace);
    if (!m_InverseCamera.Invert())
        return;

    m3g::VertexBuffer* vertices = GetVertexBuffer();
    for (size_t i = 0; i < m_Emitters.size(); ++i)
        m_Emitters[i]->Update(m_Time, m_VertexOffsets[i], vertices, &m_AccelerationTransform,
                              &m_CameraInParticleSpace, &m_InverseCamera);
}

int ParticleEffect::GetDrawCount() const
{
    return GetSubmeshCount();
}

// The index is that of the submesh, and GetDrawCount also counts submeshes that cannot be drawn,
// so a caller must test the result. On false the two output references are left untouched.
bool ParticleEffect::GetDrawInformation(int index, m3g::IndexBuffer*& indices,
                                        m3g::AppearanceBase*& appearance) const
{
    const m3g::Submesh* submesh = GetSubmesh(index);
    if (!submesh || !submesh->IsEnabled() || !submesh->GetIndexBuffer() || !submesh->GetAppearance())
        return false;
    indices = submesh->GetIndexBuffer();
    appearance = submesh->GetAppearance();
    return true;
}

void ParticleEffect::Reset()
{
    for (size_t i = 0; i < m_Emitters.size(); ++i)
        m_Emitters[i]->Reset(m_VertexOffsets[i], GetVertexBuffer());
}

void ParticleEffect::SetColor(float red, float green, float blue, float alpha)
{
    const float rgba[4] = {red, green, blue, alpha};
    // Gives 1 for 2.5 and 0 for -0.2; a NaN fails the first comparison and also becomes 0.
    for (int c = 0; c < 4; ++c) {
        // Outside 0 to 1 (or NaN) a channel would wrap the vertex bytes.
        m_Color[c] = rgba[c] >= 0.0f ? (rgba[c] <= 1.0f ? rgba[c] : 1.0f) : 0.0f;
    }
    for (const midp::ReferenceCountedPointer<Emitter>& emitter : m_Emitters) {
        if (Particles* particles = emitter->GetParticles())
            particles->SetTint(m_Color);
    }
}

bool ParticleEffect::IsActive() const
{
    for (const midp::ReferenceCountedPointer<Emitter>& emitter : m_Emitters)
        if (emitter->GetParticles()->IsActive())
            return true;
    return false;
}

float ParticleEffect::GetLongestActiveTime(float step) const
{
    // An emitter whose clock stands still reports infinity, which then wins over every finite
    // time.
    float longest = 0.0f;
    for (const midp::ReferenceCountedPointer<Emitter>& emitter : m_Emitters)
        longest = std::max(longest, emitter->GetLongestActiveTime(step));
    return longest;
}

}  // namespace particles
