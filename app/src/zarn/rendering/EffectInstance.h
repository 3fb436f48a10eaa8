#pragma once
// One pooled particle effect of the effects manager: its own hidden actor
// in the race scene, carrying a particle system over its own duplicate of
// the effect, and the clock, followed transform and offset the manager
// places and animates it by. A caller may keep the pointer it was given,
// but the instance goes back to its pool when it finishes all the same.
//
// Game thread, like the manager.

#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "vectormath/Vectormath.h"
#include "zarn/rendering/EffectsManager.h"

namespace particles {
class ParticleEffect;
}

namespace qx {
namespace componentsold {
class Actor;
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace rendering {

class EffectInstance {
public:
    EffectInstance();
    virtual ~EffectInstance();

    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    // True while any emitter of the effect still has a burst to emit or a
    // live particle; false without an effect.
    bool IsActive() const;

    // Named "Effect-" and the effect name; a root actor of the race scene
    // whose mesh component is the instance's particle system.
    boost::shared_ptr<qx::componentsold::Actor> m_Actor;
    // Set by the caller after taking the instance; cleared each time it is
    // taken. While set, the actor is placed at this transform's world
    // matrix times m_Offset every frame.
    qx::componentsold::transforms::TransformComponent* m_FollowTransform;
    Vectormath::Aos::Matrix4 m_Offset;
    midp::ReferenceCountedPointer<particles::ParticleEffect> m_Effect;
    // Milliseconds; runs on across reuses, since an effect restarted by its
    // emitters needs only a clock that keeps going forward.
    int m_Time;
    EffectsManager::EffectPool* m_Pool;
    // The effect's update count when the manager last looked, and m_Time
    // as of its last draw (or its taking): an effect left undrawn has its
    // particles frozen, so the manager ages it by this instead.
    unsigned int m_SeenUpdates;
    int m_DrawnTime;
};

}  // namespace rendering
}  // namespace zarn
