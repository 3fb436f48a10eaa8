#include "zarn/layers/StartupLayer.h"

#include "general/views/IViewVideo.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/IView.h"
#include "qx/LayerStack.h"
#include "qx/Path.h"
#include "qx/Platform.h"
#include "qx/Timestep.h"
#include "qx/log/LogBuffer.h"
#include "zarn/Application.h"
#include "zarn/ApplicationLog.h"
#include "zarn/layers/StartupLoaderTask.h"

namespace zarn {
namespace layers {

namespace {

const wchar_t* const kOlderDevicesVideo = L"published/video/zarn_intro_iphone.mov";
const wchar_t* const kNewerDevicesVideo = L"published/video/zarn_intro_iphone4.mp4";

}  // namespace

StartupLayer::StartupLayer(qx::app::Application& application, float startDelaySeconds)
    : qx::Layer("StartupLayer"),
      m_Application(application),
      m_Task(new StartupLoaderTask(application, startDelaySeconds))
{
}

StartupLayer::~StartupLayer()
{
    if (m_Started) {
        // Gone before start-up ended (the game terminates): the task may be
        // waiting on a texture upload that no draw will run any more, so its
        // jobs are taken here, without a renderer, until it is done.
        while (m_Task->GetProgress() < StartupLoaderTask::ProgressComplete)
            m_Task->UpdateRender(boost::intrusive_ptr<::m3g::Renderer>());
        m_Task->Join();
    }
    if (m_Video && !m_VideoOver)
        m_Video->Stop();
}

qx::String StartupLayer::GetIntroVideoPath(int32_t deviceType)
{
    const bool older = (deviceType >= 1 && deviceType <= 6) || deviceType == 16;
    const qx::String& bundle = qx::Platform::GetPlatform().GetResourcePath();
    return qx::Path::Join(bundle, older ? kOlderDevicesVideo : kNewerDevicesVideo);
}

void StartupLayer::InternalPrepareVideo()
{
    m_VideoPrepared = true;
    m_Video = qx::IViewVideo::CreateViewVideo();
    if (m_Video)
        m_Video->InitURL(GetIntroVideoPath(qx::Platform::GetPlatform().GetDeviceType()));
}

bool StartupLayer::InternalVideoReady(int32_t milliseconds)
{
    if (!m_Video)
        return true;
    if (m_Video->IsPreloaded())
        return true;
    m_PreloadMilliseconds += milliseconds;
    if (m_PreloadMilliseconds < kPreloadTimeoutMilliseconds)
        return false;
    // A movie that never gets ready must not hold the game at a black screen.
    QX_LOG(qx::app::g_ApplicationWarn) << "start-up: the intro video is not ready after "
                                       << kPreloadTimeoutMilliseconds << " ms; going on without it\n";
    InternalEndVideo();
    return true;
}

void StartupLayer::InternalStartTask()
{
    m_Started = true;
    if (!m_Task->Start()) {
        // Without a thread the game would wait for ever: do the work here.
        QX_LOG(qx::app::g_ApplicationWarn) << "start-up: no thread for the start-up task; running it in place\n";
        m_Started = false;
        m_Task->Run();
    }
}

void StartupLayer::InternalEndVideo()
{
    if (m_Video && !m_Video->IsFinished())
        m_Video->Stop();
    m_VideoOver = true;
}

bool StartupLayer::OnUpdate(const qx::Timestep& step)
{
    if (!m_VideoPrepared)
        InternalPrepareVideo();
    if (!m_Started && m_Task->GetProgress() < StartupLoaderTask::ProgressComplete) {
        if (!InternalVideoReady(step.GetMilliseconds()))
            return false;
        InternalStartTask();
        if (m_Video && !m_VideoOver) {
            m_Video->Play();
            if (const boost::shared_ptr<qx::IViewM3G>& view = m_Application.GetView())
                m_Video->SetOrientation(view->GetOrientation());
            qx::Platform::GetPlatform().PushView(m_Video);
        }
    }
    // A movie that failed or was skipped is as over as one that played out.
    if (!m_VideoOver && (!m_Video || m_Video->IsFinished() || m_Video->IsSkipped()))
        m_VideoOver = true;
    const float progress = m_Task->GetProgress();
    if (m_VideoOver && !m_SoundStarted && progress >= StartupLoaderTask::ProgressLoadingLayout) {
        m_SoundStarted = true;
        m_Application.InitSound();
    }
    if (m_SoundStarted && !m_HandedOver && progress >= StartupLoaderTask::ProgressComplete) {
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
