/*
 * Ties a particle effect to the mesh component that draws it. The base class holds the effect as
 * its mesh, while m_Effect holds the same object under its own type, so that SetRate can reach the
 * emitters. OnUpdate keeps a running clock in milliseconds and animates the mesh to it.
 */
#include "zarn/rendering/ParticleSystemComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/log/Guard.h"
#include "qx/particles/EmissionMode.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleEffect.h"
#include "zarn/rendering/RenderingLog.h"

namespace zarn {
namespace rendering {

namespace cs = qx::componentsold;

ParticleSystemComponent::ParticleSystemComponent(const EffectPtr& effect)
    : cs::m3g::MeshComponent(midp::ReferenceCountedPointer<m3g::Mesh>(effect)), m_Effect(effect), m_ElapsedTime(0)
{
}

ParticleSystemComponent::~ParticleSystemComponent() {}

const cs::ComponentType* ParticleSystemComponent::Type()
{
    return cs::DefineComponentType<ParticleSystemComponent>(L"ParticleSystemComponent", cs::m3g::MeshComponent::Type(),
                                                            nullptr, nullptr);
}

const cs::ComponentType* ParticleSystemComponent::GetType() const
{
    return Type();
}

void ParticleSystemComponent::AddRequiredComponents(cs::Actor* actor)
{
    cs::m3g::MeshComponent::AddRequiredComponents(actor);
}

void ParticleSystemComponent::SetRate(float rate)
{
    // A rate that is not a number would reach every duplicate of the file
    // through the shared emission modes.
    QX_FAIL_NOT_FINITE(g_ParticleSystemWarn, rate);
    if (!m_Effect)
        return;
    // SetRate(20) followed by SetRate(0) leaves 20 in the emission modes and only turns the
    // switches off.
    const bool emitting = rate > 0.0f;
    for (int i = 0; i < m_Effect->GetEmitterCount(); ++i) {
        particles::Emitter* emitter = m_Effect->GetEmitter(i);
        emitter->m_Emitting = emitting;
        // An emitter without an emission mode still has its switch set; there is just no rate to
        // store.
        if (emitting && emitter->GetEmissionMode())
            emitter->GetEmissionMode()->m_EmissionRate = rate;
    }
}

void ParticleSystemComponent::OnUpdate(const qx::Timestep& step)
{
    // Animate takes the total time, not the step: steps of 16 and 17 ms pass 16, then 33. The
    // clock runs on even without a mesh.
    m_ElapsedTime += step.GetMilliseconds();
    if (GetMesh())
        GetMesh()->Animate(m_ElapsedTime);
}

}  // namespace rendering
}  // namespace zarn
