#include "zarn/layers/StartupLoaderTask.h"

#include "zarn/Application.h"

namespace zarn {
namespace layers {

const char* const StartupLoaderTask::kThreadName = "zarn::layers::StartupLoadertask";

StartupLoaderTask::StartupLoaderTask() : StartupLoaderTask(*qx::app::Application::GetApplication()) {}

StartupLoaderTask::StartupLoaderTask(qx::app::Application& application, float startDelaySeconds)
    : qx::Task(kRenderWaitSeconds), m_Application(application), m_StartDelaySeconds(startDelaySeconds)
{
}

StartupLoaderTask::~StartupLoaderTask() {}

void StartupLoaderTask::Run()
{
    // A run may end during the delay: the wait ends with it.
    if (m_StartDelaySeconds > 0.0f && SleepUnlessCancelled(m_StartDelaySeconds))
        return;
    qx::IThread::SetName(kThreadName);
    qx::m3g::ObjectCache& cache = m_Application.GetObjectCache();
    cache.SetLoaderTask(this);
    // Asked to stop (the run ends), the task leaves between its stages; what
    // a stage began it ends, so the application's state stays whole.
    bool stopped = IsCancelRequested();
    if (!stopped) {
        InternalEnterStage(kStagePreInit);
        m_Application.PreInit();
        stopped = IsCancelRequested();
    }
    if (!stopped) {
        InternalEnterStage(kStageLoadingLayout);
        m_Application.InitLoadingLayout();
        SetProgress(ProgressLoadingLayout);
        stopped = IsCancelRequested();
    }
    if (!stopped) {
        InternalEnterStage(kStageInit);
        m_Application.Init();
        stopped = IsCancelRequested();
    }
    cache.SetLoaderTask(nullptr);
    if (stopped)
        return;
    // Before the progress: whoever sees ProgressComplete may save.
    m_Application.SetStartupComplete();
    SetProgress(ProgressComplete);
}

void StartupLoaderTask::InternalEnterStage(Stage stage)
{
    if (m_StageHook)
        m_StageHook(stage);
}

}  // namespace layers
}  // namespace zarn
