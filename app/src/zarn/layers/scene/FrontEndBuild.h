#pragma once
// What the loader tasks of the front-end scenes (the main menu's backdrop,
// the showroom) share while they build on their worker: the object cache's
// loading task for the length of the build, and the update layers of the
// scene's components.
//
// Threads: the task's worker, while it builds.

#include <cstdint>

#include "general/components/ComponentUpdateManager.h"
#include "microedition/qx/m3g/ObjectCache.h"

namespace zarn {
namespace layers {

// Makes the task the cache's loading task (texture uploads then go through
// the task's render job) and clears it however the build leaves. A null
// cache changes nothing.
class CacheLoadingTaskScope {
public:
    CacheLoadingTaskScope(qx::m3g::ObjectCache* cache, qx::Task* task) : m_Cache(cache)
    {
        if (m_Cache)
            m_Cache->SetLoaderTask(task);
    }
    ~CacheLoadingTaskScope()
    {
        if (m_Cache)
            m_Cache->SetLoaderTask(nullptr);
    }
    CacheLoadingTaskScope(const CacheLoadingTaskScope&) = delete;
    CacheLoadingTaskScope& operator=(const CacheLoadingTaskScope&) = delete;

private:
    qx::m3g::ObjectCache* m_Cache;
};

// The update layers of a front-end scene's components: name, order, kind.
inline void AddFrontEndUpdateLayers(general::components::ComponentUpdateManager& updates)
{
    using general::components::ComponentUpdateManager;
    static const struct {
        const wchar_t* name;
        int32_t order;
        ComponentUpdateManager::UpdateType kind;
    } kLayers[] = {
        {L"AnimationComponent", 5, ComponentUpdateManager::kPerFrame},
        {L"RaceRuleChecker", 4, ComponentUpdateManager::kPerFrame},
        {L"BrakelightComponent", 3, ComponentUpdateManager::kPerFrame},
        {L"ShadowComponent", 2, ComponentUpdateManager::kPerFrame},
        {L"ChopperComponent", 1, ComponentUpdateManager::kFixedStep},
    };
    for (const auto& layer : kLayers)
        updates.AddLayer(layer.name, layer.order, layer.kind);
}

}  // namespace layers
}  // namespace zarn
