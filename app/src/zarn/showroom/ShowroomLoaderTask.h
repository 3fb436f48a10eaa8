#pragma once
// Loads the showroom behind its loading screen. The showroom scene is not
// part of this build yet: the task ends at once with no layer, which the
// loading screen reports.
//
// Threads: made on the game thread; Run on the task's worker.

#include "zarn/layers/scene/LayerLoaderTask.h"

namespace zarn {
namespace showroom {

class ShowroomLoaderTask : public layers::LayerLoaderTask {
public:
    explicit ShowroomLoaderTask(int car) : m_Car(car) {}
    ~ShowroomLoaderTask() override;

    void Run() override;
    boost::shared_ptr<qx::Layer> GetGameLayer() const override;

    int GetCar() const { return m_Car; }

private:
    int m_Car;
};

}  // namespace showroom
}  // namespace zarn
