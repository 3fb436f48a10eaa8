#pragma once
// The first layer of the game until the intro splash takes its place: it
// runs the start-up task on its thread, executes the task's render jobs in
// its draw (so that textures read during start-up reach the graphics device
// only on the game thread), starts sound once the loading layout is ready,
// and when start-up has completed hands over to the tutorial race or the
// main menu and removes itself. It draws nothing of its own.
//
// Threads: game thread; the task on its own.

#include <boost/shared_ptr.hpp>

#include "qx/Layer.h"

namespace qx {
namespace app {
class Application;
}  // namespace app
}  // namespace qx

namespace zarn {
namespace layers {

class StartupLoaderTask;

class StartupLayer : public qx::Layer {
public:
    // The task starts on the first update; the delay is the task's.
    explicit StartupLayer(qx::app::Application& application, float startDelaySeconds);
    // Waits for a task that still runs: it works on the application.
    ~StartupLayer() override;

    bool OnUpdate(const qx::Timestep& step) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    const boost::shared_ptr<StartupLoaderTask>& GetTask() const { return m_Task; }
    bool IsStarted() const { return m_Started; }
    bool IsHandedOver() const { return m_HandedOver; }

private:
    qx::app::Application& m_Application;
    boost::shared_ptr<StartupLoaderTask> m_Task;
    bool m_Started = false;
    bool m_SoundStarted = false;
    bool m_HandedOver = false;
};

}  // namespace layers
}  // namespace zarn
