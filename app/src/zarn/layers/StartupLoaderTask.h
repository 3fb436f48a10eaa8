#pragma once
// The start-up work that runs on its own thread while the intro plays: the
// save and options, the loading layout, then everything else the game needs
// before its first menu or race. Its progress is how the game thread learns
// what is ready: ProgressLoadingLayout once the layouts and the loading pack
// can be drawn, ProgressComplete once the options, progression and content
// exist. Textures read meanwhile reach the graphics device through this
// task's render jobs, which the game thread runs in its draw.
//
// Threads: Run on the task's own thread; progress and render jobs through
// the qx::Task base, under its lock. Asked to stop (qx::Task::RequestCancel),
// it returns between its stages without reaching ProgressComplete; the
// long stages (PreInit, Init) leave their remaining parts undone too.

#include <boost/function.hpp>

#include "qx/Task.h"

namespace qx {
namespace app {
class Application;
}  // namespace app
}  // namespace qx

namespace zarn {
namespace layers {

class StartupLoaderTask : public qx::Task {
public:
    static constexpr float ProgressLoadingLayout = 0.1f;
    static constexpr float ProgressComplete = 1.0f;
    // The time the game thread sleeps per frame while no render job waits.
    static constexpr float kRenderWaitSeconds = 0.05f;
    // Lets the intro video start before the loading takes the machine.
    static constexpr float kStartDelaySeconds = 0.2f;
    static const char* const kThreadName;

    enum Stage {
        kStagePreInit,
        kStageLoadingLayout,
        kStageInit,
        kStageCount,
    };
    // Called on the worker as each stage begins.
    typedef boost::function<void(Stage)> StageHook;

    // For the process's application.
    StartupLoaderTask();
    explicit StartupLoaderTask(qx::app::Application& application, float startDelaySeconds = kStartDelaySeconds);
    ~StartupLoaderTask() override;

    void Run() override;
    // Before the task starts: the hook sees each stage begin (a test ends
    // the run there). Empty by default.
    void SetStageHook(const StageHook& hook) { m_StageHook = hook; }

private:
    void InternalEnterStage(Stage stage);

    qx::app::Application& m_Application;
    float m_StartDelaySeconds;
    StageHook m_StageHook;
};

}  // namespace layers
}  // namespace zarn
