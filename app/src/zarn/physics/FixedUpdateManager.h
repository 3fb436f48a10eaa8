#pragma once
// The game's fixed-step callbacks, run once per library step in two lists:
// one just before the step's transforms are integrated (the solver's
// velocities are known, the bodies are still where the step began) and one
// just after (the bodies are where the step leaves them). Each list runs in
// descending priority; equal priorities run in the order they were added.
//
// Callbacks stay for the manager's lifetime; there is no removal. Game
// thread only, inside PhysicsWorld::StepSimulation; no locks.

#include <cstdint>
#include <vector>

#include <boost/function.hpp>

#include "qx/Timestep.h"

namespace zarn {
namespace physics {

class FixedUpdateManager {
public:
    typedef boost::function<void(qx::Timestep const&)> Callback;

    struct PrioritisedCallback {
        Callback callback;
        int32_t priority;
    };

    // An empty callback is refused with a log line: calling it inside a
    // library step would throw through the library's frames.
    void AddPreTransformUpdateCallback(const Callback& callback, int32_t priority);
    void AddPostTransformUpdateCallback(const Callback& callback, int32_t priority);

    // Walked by index with the length re-read before each call, so a
    // callback may add further callbacks; those behind the current one run
    // in the same walk.
    void NotifyPreTransformUpdateCallbacks(qx::Timestep const& step);
    void NotifyPostTransformUpdateCallbacks(qx::Timestep const& step);

    const std::vector<PrioritisedCallback>& GetPreTransformUpdateCallbacks() const { return m_PreTransformUpdateCallbacks; }
    const std::vector<PrioritisedCallback>& GetPostTransformUpdateCallbacks() const
    {
        return m_PostTransformUpdateCallbacks;
    }

    // Before the first entry of strictly lower priority, else at the end.
    static void SortedInsert(std::vector<PrioritisedCallback>& list, const PrioritisedCallback& entry);

private:
    static void InternalNotify(std::vector<PrioritisedCallback>& list, qx::Timestep const& step);

    std::vector<PrioritisedCallback> m_PreTransformUpdateCallbacks;
    std::vector<PrioritisedCallback> m_PostTransformUpdateCallbacks;
};

}  // namespace physics
}  // namespace zarn
