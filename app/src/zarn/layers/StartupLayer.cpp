#include "zarn/layers/StartupLayer.h"

#include "qx/LayerStack.h"
#include "qx/log/LogBuffer.h"
#include "zarn/Application.h"
#include "zarn/ApplicationLog.h"
#include "zarn/layers/StartupLoaderTask.h"

namespace zarn {
namespace layers {

StartupLayer::StartupLayer(qx::app::Application& application, float startDelaySeconds)
    : qx::Layer("StartupLayer"), m_Application(application), m_Task(new StartupLoaderTask(application, startDelaySeconds))
{
}

StartupLayer::~StartupLayer()
{
    if (m_Started)
        m_Task->Join();
}

bool StartupLayer::OnUpdate(const qx::Timestep&)
{
    if (!m_Started) {
        m_Started = true;
        if (!m_Task->Start()) {
            // Without a thread the game would wait for ever: do the work here.
            QX_LOG(qx::app::g_ApplicationWarn) << "start-up: no thread for the start-up task; running it in place\n";
            m_Started = false;
            m_Task->Run();
        }
    }
    const float progress = m_Task->GetProgress();
    if (!m_SoundStarted && progress >= StartupLoaderTask::ProgressLoadingLayout) {
        m_SoundStarted = true;
        m_Application.InitSound();
    }
    if (!m_HandedOver && progress >= StartupLoaderTask::ProgressComplete) {
        m_HandedOver = true;
        m_Application.StartFrontEnd();
        if (qx::LayerStack* stack = GetLayerStack())
            stack->Remove(*this);
    }
    return false;
}

void StartupLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    m_Task->UpdateRender(renderer);
}

}  // namespace layers
}  // namespace zarn
