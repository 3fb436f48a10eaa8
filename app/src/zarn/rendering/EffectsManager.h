#pragma once
// The race scene's pools of one-shot particle effects (impact sparks and
// smoke, wrecks, explosions), one pool per effect name, the name being the
// path of the effect's particle file. Every instance is a hidden root actor
// of the race scene carrying a particle system, made ahead of the race by
// AllocateEffect, so that showing an effect during the race reads no file
// and builds nothing while its pool has a free instance.
//
// A caller takes an instance (InstanceEffect), places it or glues it to a
// transform with an offset; Update animates it every frame and, once its
// particles have died out, hides it and puts it back at the end of its
// pool. Particles move only when drawn, so an instance that goes undrawn
// is aged instead: it is retired once it has gone undrawn for as long as it
// could have lived (never, for one that emits on). Pools are first in,
// first out: the instance free the longest is taken first. A pool has no
// upper bound: taking from an empty pool makes one more instance. An instance is always either in its pool (hidden) or
// in the active list (visible).
//
// The scene is held weakly. An instance made once the scene is gone is not
// placed in any scene (with a log line); a name whose file gives no effect
// still gets instances, which have nothing to draw and finish at the next
// Update.
//
// Destroying the manager empties the particle cache (the race is over);
// instance actors already in the scene stay until the scene lets them go.
//
// Threads: AllocateEffect may run on the race's loader task while the scene
// is not yet updated; everything else on the game thread. Not locked: one
// thread at a time.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"

namespace qx {
namespace componentsold {
class Scene;
}
}  // namespace qx

namespace zarn {
namespace rendering {

class EffectInstance;

class EffectsManager {
public:
    using InstancePtr = boost::shared_ptr<EffectInstance>;
    using InstanceList = orvostl::list<InstancePtr>;
    // The free instances of one effect name, in the order they are reused.
    using EffectPool = InstanceList;
    using PoolPtr = boost::shared_ptr<EffectPool>;

    explicit EffectsManager(const boost::shared_ptr<qx::componentsold::Scene>& scene);
    // Empties the particle cache first.
    ~EffectsManager();

    EffectsManager(const EffectsManager&) = delete;
    EffectsManager& operator=(const EffectsManager&) = delete;

    // Appends count new instances of the effect to the end of its pool; 0
    // only makes the pool.
    void AllocateEffect(const qx::String& name, unsigned int count);
    // The instance at the front of the pool (one made first when the pool is
    // empty): shown, its emitters restarted, drawn in world space or not,
    // following nothing, its manual transform reset, and at the end of the
    // active list.
    InstancePtr InstanceEffect(const qx::String& name, bool worldSpace);
    // For each active instance, front to back: advances its clock, follows
    // its transform, animates its effect, and returns it to the end of its
    // pool, hidden, once nothing of it is active or once it has outlived its
    // effect undrawn.
    void Update(const qx::Timestep& step);
    // Returns every active instance to its pool at once, in active order.
    void Reset();

    // The named pool, made empty when the name is new.
    PoolPtr& GetPool(const qx::String& name);
    // A new instance, hidden, in the scene, in no pool.
    InstancePtr CreateInstance(const qx::String& name);

    const InstanceList& GetActiveInstances() const { return m_ActiveInstances; }

private:
    // Hides the instance and moves its node from the active list to the end
    // of its pool, allocating nothing.
    void InternalRetire(InstanceList::iterator instance);

    orvostl::hash_map<qx::String, PoolPtr, qx::StringHash> m_Pools;
    InstanceList m_ActiveInstances;
    boost::weak_ptr<qx::componentsold::Scene> m_Scene;
};

}  // namespace rendering
}  // namespace zarn
