/*
 * Keeps two priority-ordered lists of callbacks and runs one or the other around the transform
 * integration of a step. Sorting happens when a callback is added, so a notification is a plain
 * walk from the front.
 */
#include "zarn/physics/FixedUpdateManager.h"

#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"

namespace zarn {
namespace physics {

namespace {
qx::log::LogBuffer g_Warn("Physics/FixedUpdateManager/warn", &qx::log::warn, true, false);
}

void FixedUpdateManager::AddPreTransformUpdateCallback(const Callback& callback, int32_t priority)
{
    QX_FAIL_COND(callback.empty(), g_Warn, "priority " << priority);
    SortedInsert(m_PreTransformUpdateCallbacks, PrioritisedCallback{callback, priority});
}

void FixedUpdateManager::AddPostTransformUpdateCallback(const Callback& callback, int32_t priority)
{
    QX_FAIL_COND(callback.empty(), g_Warn, "priority " << priority);
    SortedInsert(m_PostTransformUpdateCallbacks, PrioritisedCallback{callback, priority});
}

void FixedUpdateManager::NotifyPreTransformUpdateCallbacks(qx::Timestep const& step)
{
    InternalNotify(m_PreTransformUpdateCallbacks, step);
}

void FixedUpdateManager::NotifyPostTransformUpdateCallbacks(qx::Timestep const& step)
{
    InternalNotify(m_PostTransformUpdateCallbacks, step);
}

void FixedUpdateManager::SortedInsert(std::vector<PrioritisedCallback>& list, const PrioritisedCallback& entry)
{
    auto at = list.begin();
    // Passing equal priorities as well keeps the order of adding: with 10, 5, 5, 1 in the list, a
    // new 5 goes in at index 3, just before the 1.
    while (at != list.end() && at->priority >= entry.priority)
        ++at;
    list.insert(at, entry);
}

void FixedUpdateManager::InternalNotify(std::vector<PrioritisedCallback>& list, qx::Timestep const& step)
{
    // By index, and a copy of the function: a callback that adds another
    // may grow the vector under it.
    for (size_t i = 0; i < list.size(); ++i) {
        // Without the copy, the function being run could be moved to new storage in the middle of
        // its own call.
        Callback callback = list[i].callback;
        callback(step);
    }
}

}  // namespace physics
}  // namespace zarn
