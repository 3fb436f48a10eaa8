#pragma once
// A mesh component whose mesh is a particle effect. Its owner steps it:
// OnUpdate runs the effect's clock, and SetRate switches the emission of
// all its emitters. Only code makes one (the pooled effects, the wheel
// effects, the particle instance component): scene data cannot name it.
//
// Game thread, like the mesh component it extends.

#include "microedition/ReferenceCountedPointer.h"
#include "qx/Timestep.h"
#include "qx/componentsold/m3g/MeshComponent.h"

namespace particles {
class ParticleEffect;
}

namespace zarn {
namespace rendering {

class ParticleSystemComponent : public qx::componentsold::m3g::MeshComponent {
public:
    using EffectPtr = midp::ReferenceCountedPointer<particles::ParticleEffect>;

    // A null effect gives a component with no mesh, which draws nothing.
    explicit ParticleSystemComponent(const EffectPtr& effect);
    ~ParticleSystemComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    void AddRequiredComponents(qx::componentsold::Actor* actor) override;

    // rate <= 0 turns every emitter's switch off and keeps the rates; a
    // positive rate turns them on and sets it on their emission modes,
    // which every duplicate of the same file shares. A NaN or an infinity
    // is refused with a log line.
    void SetRate(float rate);
    // Adds the step to the elapsed time and animates the effect to it.
    virtual void OnUpdate(const qx::Timestep& step);

    const EffectPtr& GetEffect() const { return m_Effect; }
    int GetElapsedTime() const { return m_ElapsedTime; }

private:
    EffectPtr m_Effect;
    int m_ElapsedTime;
};

}  // namespace rendering
}  // namespace zarn
