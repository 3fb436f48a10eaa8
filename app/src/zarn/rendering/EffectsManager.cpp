/*
 * Hands out pooled particle effects and takes them back once they have burnt out. Each effect name
 * has its own list of idle, hidden instances; taking one shows it and moves its list node to the
 * active list. Update ages, places and retires the active ones, and retiring hides an instance and
 * moves its node back to the pool it points to. Allocating ahead spares InstanceEffect from
 * loading effects and creating actors during play.
 */
#include "zarn/rendering/EffectsManager.h"

#include <iterator>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleEffect.h"
#include "zarn/rendering/EffectInstance.h"
#include "zarn/rendering/ParticleSystemComponent.h"
#include "zarn/rendering/ParticleSystemLoader.h"
#include "zarn/rendering/RenderingLog.h"

namespace zarn {
namespace rendering {

namespace cs = qx::componentsold;

namespace {

void SetShown(const EffectInstance& instance, bool shown)
{
    cs::m3g::MeshComponent* mesh = instance.m_Actor ? instance.m_Actor->GetMeshComponent() : nullptr;
    if (mesh)
        mesh->SetVisible(shown);
}

}  // namespace

EffectsManager::EffectsManager(const boost::shared_ptr<cs::Scene>& scene) : m_Scene(scene) {}

EffectsManager::~EffectsManager()
{
    ParticleSystemLoader::Shutdown();
}

EffectsManager::PoolPtr& EffectsManager::GetPool(const qx::String& name)
{
    // Instances keep a raw pointer to their pool, so it lives on the heap, apart from the map
    // entry.
    PoolPtr& pool = m_Pools[name];
    if (!pool)
        pool.reset(new EffectPool());
    return pool;
}

EffectsManager::InstancePtr EffectsManager::CreateInstance(const qx::String& name)
{
    InstancePtr instance(new EffectInstance());
    instance->m_Effect = ParticleSystemLoader::LoadSystem(name, 1.0f);
    if (!instance->m_Effect)
        QX_LOG(g_EffectsWarn) << "EffectsManager: an instance of " << name << " has no effect to show\n";

    instance->m_Actor.reset(new cs::Actor(qx::String(L"Effect-") + name));
    auto* system = new ParticleSystemComponent(instance->m_Effect);
    system->SetVisible(true);
    instance->m_Actor->AddComponent(cs::component_ptr<cs::Component>(system));
    SetShown(*instance, false);

    const boost::shared_ptr<cs::Scene> scene = m_Scene.lock();
    if (scene)
        scene->AddRootActor(instance->m_Actor);
    else
        QX_LOG(g_EffectsWarn) << "EffectsManager: the scene is gone; an instance of " << name
                              << " is placed in none\n";

    // Placed in world coordinates, never through a parent.
    cs::transforms::TransformComponent* transform = instance->m_Actor->GetTransformComponent();
    if (transform)
        transform->SetWorldSpace(true, true);
    return instance;
}

void EffectsManager::AllocateEffect(const qx::String& name, unsigned int count)
{
    const PoolPtr& pool = GetPool(name);
    for (unsigned int i = 0; i < count; ++i) {
        InstancePtr instance = CreateInstance(name);
        instance->m_Pool = pool.get();
        pool->push_back(instance);
    }
}

EffectsManager::InstancePtr EffectsManager::InstanceEffect(const qx::String& name, bool worldSpace)
{
    const PoolPtr& pool = GetPool(name);
    // The pool grows by one when it runs dry and keeps the extra instance: with 2 allocated and 3
    // in use at once, 3 come back.
    if (pool->empty()) {
        InstancePtr made = CreateInstance(name);
        made->m_Pool = pool.get();
        pool->push_back(made);
    }
    const InstancePtr instance = pool->front();
    SetShown(*instance, true);

    particles::ParticleEffect* effect = instance->m_Effect.get();
    if (effect) {
        // A reused instance still has its emitters' old state, so each is restarted on its own
        // part of the effect's vertex buffer.
        for (int i = 0; i < effect->GetEmitterCount(); ++i)
            effect->GetEmitter(i)->Reset(effect->GetVertexOffset(i), effect->GetVertexBuffer());
        effect->SetUseWorldSpaceTransform(worldSpace);
        // The update count and the clock carry over from the last use. Taking both as they stand
        // now makes the undrawn time start at 0.
        instance->m_SeenUpdates = effect->GetUpdateCount();
    }
    instance->m_DrawnTime = instance->m_Time;
    instance->m_FollowTransform = nullptr;
    cs::transforms::TransformComponent* transform = instance->m_Actor->GetTransformComponent();
    if (transform)
        transform->ResetManualTransform();

    // The pool's node moves over: taking an instance allocates nothing.
    m_ActiveInstances.splice(m_ActiveInstances.end(), *pool, pool->begin());
    return instance;
}

void EffectsManager::Update(const qx::Timestep& step)
{
    for (InstanceList::iterator it = m_ActiveInstances.begin(); it != m_ActiveInstances.end();) {
        // Stepping on first is needed because retiring moves the node into another list; an
        // increment afterwards would walk the pool.
        const InstanceList::iterator current = it++;
        EffectInstance& instance = **current;
        const int milliseconds = step.GetMilliseconds();
        instance.m_Time += milliseconds;
        // The pointer is raw and read on each update, so the caller must keep its transform alive,
        // or clear the pointer, while the instance is active.
        if (instance.m_FollowTransform) {
            cs::transforms::TransformComponent* transform = instance.m_Actor->GetTransformComponent();
            if (transform)
                transform->SetLocalTransform(instance.m_FollowTransform->GetWorldTransform() * instance.m_Offset);
        }
        particles::ParticleEffect* effect = instance.m_Effect.get();
        bool outlived = false;
        if (effect) {
            // Particles move only when drawn. One left undrawn (off the
            // screen's list, or a run that draws nothing) would hold its
            // burst forever and its pool would grow every time the effect is
            // asked for: it is retired once it has gone undrawn for as long
            // as it could have lived, which a drawn effect never reaches.
            if (effect->GetUpdateCount() != instance.m_SeenUpdates) {
                instance.m_SeenUpdates = effect->GetUpdateCount();
                // The draw came before this step, so its time is the clock without the step. If a
                // 16 ms step takes the clock to 516, the draw is noted at 500; when the next
                // update sees no draw, 532 - 500 = 32 ms count as undrawn.
                instance.m_DrawnTime = instance.m_Time - milliseconds;
            } else {
                const float undrawn = static_cast<float>(instance.m_Time - instance.m_DrawnTime);
                outlived = undrawn > effect->GetLongestActiveTime(static_cast<float>(milliseconds));
            }
            effect->Animate(instance.m_Time);
        }
        // An instance whose effect failed to load is retired here on its first update.
        if (outlived || !instance.IsActive())
            InternalRetire(current);
    }
}

void EffectsManager::Reset()
{
    while (!m_ActiveInstances.empty())
        InternalRetire(m_ActiveInstances.begin());
}

void EffectsManager::InternalRetire(InstanceList::iterator instance)
{
    SetShown(**instance, false);
    EffectPool* pool = (*instance)->m_Pool;
    // Goes to the back while InstanceEffect takes from the front, so the instance idle longest is
    // reused first. Without a pool the erase drops the manager's reference.
    if (pool)
        pool->splice(pool->end(), m_ActiveInstances, instance);
    else
        m_ActiveInstances.erase(instance);
}

}  // namespace rendering
}  // namespace zarn
