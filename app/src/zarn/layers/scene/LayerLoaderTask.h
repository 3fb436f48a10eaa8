#pragma once
// The base of the tasks that build a game layer (a race, the showroom, the
// menus) behind a loading screen. The loading screen starts the task when it
// is inserted, runs the task's graphics jobs while drawing and, once the
// progress has reached 1, takes the built layer from GetGameLayer and hands
// over to it.
//
// Threads: Run on the task's worker thread; GetGameLayer on the game thread,
// and only after the progress has reached 1 (the worker publishes the layer
// before its last SetProgress, which takes the task's lock).
//
// A task that loads in stages (LoadsInSteps) waits for its turn before each
// one (TaskLockstep); in a run whose frames must repeat the loading screen
// turns its lockstep on before starting it. The others always run free.

#include <boost/shared_ptr.hpp>

#include "qx/Task.h"
#include "qx/TaskLockstep.h"

namespace qx {
class Layer;
}  // namespace qx

namespace zarn {
namespace layers {

class LayerLoaderTask : public qx::Task {
public:
    // How long the game thread sleeps in a frame without a graphics job, so
    // that the worker gets the processor while the screen only spins.
    static constexpr float kIdleSleepSeconds = 0.05f;

    LayerLoaderTask();
    ~LayerLoaderTask() override;

    void Run() override = 0;
    // The layer the task has built; null before the progress reaches 1.
    virtual boost::shared_ptr<qx::Layer> GetGameLayer() const = 0;
    // True once the progress has reached 1 without a layer worth handing
    // over (the content could not be loaded); read like GetGameLayer.
    virtual bool HasFailed() const { return false; }

    // Whether Run asks the lockstep for a turn before each of its stages.
    virtual bool LoadsInSteps() const { return false; }
    // The worker's steps in step with the frames; off until the owner turns
    // it on.
    qx::TaskLockstep& GetLockstep() { return m_Lockstep; }

private:
    qx::TaskLockstep m_Lockstep;
};

}  // namespace layers
}  // namespace zarn
