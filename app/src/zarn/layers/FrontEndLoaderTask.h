#pragma once
// A loader task that builds the first layer of the front end (the main
// menu, or the friends-comparison screens above it) on its own thread; the
// intro splash starts it once start-up has completed and pushes the layer
// it built when its progress reaches 1.0.
//
// Threads: Run on the task's own thread; GetLayer on the game thread, only
// after the progress has reached 1.0.

#include <boost/shared_ptr.hpp>

#include "qx/Task.h"

namespace qx {
class Layer;
}  // namespace qx

namespace zarn {
namespace layers {

class FrontEndLoaderTask : public qx::Task {
public:
    using qx::Task::Task;
    ~FrontEndLoaderTask() override;

    // The layer built by Run; null when it could not be built.
    virtual boost::shared_ptr<qx::Layer> GetLayer() = 0;
};

}  // namespace layers
}  // namespace zarn
