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
    if (m_StartDelaySeconds > 0.0f)
        qx::IThread::Sleep(m_StartDelaySeconds);
    qx::IThread::SetName(kThreadName);
    qx::m3g::ObjectCache& cache = m_Application.GetObjectCache();
    cache.SetLoaderTask(this);
    m_Application.PreInit();
    m_Application.InitLoadingLayout();
    SetProgress(ProgressLoadingLayout);
    m_Application.Init();
    cache.SetLoaderTask(nullptr);
    // Before the progress: whoever sees ProgressComplete may save.
    m_Application.SetStartupComplete();
    SetProgress(ProgressComplete);
}

}  // namespace layers
}  // namespace zarn
