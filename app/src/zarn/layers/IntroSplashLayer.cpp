#include "zarn/layers/IntroSplashLayer.h"

#include "general/views/IViewVideo.h"
#include "qx/Event.h"
#include "qx/LayerStack.h"
#include "qx/RunStatus.h"
#include "qx/SpriteGraphics.h"
#include "qx/Task.h"
#include "qx/TexturePack.h"
#include "qx/layout/Layout.h"
#include "qx/log/Guard.h"
#include "zarn/layers/ApplicationSplashHost.h"
#include "zarn/layers/FrontEndLoaderTask.h"
#include "zarn/layers/IntroSplashHost.h"
#include "zarn/layers/LayersLog.h"

namespace zarn {
namespace layers {

namespace {

const wchar_t kPSALayout[] = L"UI_PSA";
const wchar_t kPSAText[] = L"PSA";
const char kPSAStringId[] = "PSA";
const wchar_t kLoadingLayout[] = L"UI_LOADING_INTRO";
const wchar_t kLoadingImage[] = L"LOADING_CARS";
// Every entity of a layout: images, fills and texts.
constexpr int kDrawEverything = 255;

// A task whose thread was started must not be destroyed while Run may
// still be on its way out: its last act is to report completion. A task
// still at work (the run ends during start-up) is asked to stop first.
void StopAndJoin(const boost::shared_ptr<qx::Task>& task, bool started)
{
    if (!task || !started)
        return;
    if (task->StopAndWait()) {
        task->Join();
        return;
    }
    // Left to run on: its thread still uses it, so it is kept alive for the
    // rest of the process rather than freed under it.
    QX_LOG(g_LayersWarn) << "IntroSplashLayer: a loader task still runs as the splash goes; it is kept\n";
    new boost::shared_ptr<qx::Task>(task);
}

}  // namespace

IntroSplashLayer::IntroSplashLayer() : IntroSplashLayer(boost::shared_ptr<IntroSplashHost>(new ApplicationSplashHost()))
{
}

IntroSplashLayer::IntroSplashLayer(const boost::shared_ptr<IntroSplashHost>& host)
    : qx::SpriteGraphicsLayer("SpriteGraphicsLayer"),
      m_Host(host),
      m_VideoPlaySeconds(0.0f),
      m_NoticeSeconds(0.0f),
      m_PreloadSeconds(0.0f),
      m_State(kStart),
      m_SoundStarted(false),
      m_PushRegistrationRequested(false),
      m_SpinnerAngle(0.0f),
      m_StartupStarted(false),
      m_FrontEndRequested(false),
      m_FrontEndStarted(false),
      m_VideoFailed(false),
      m_MissingLayoutLogged(false)
{
    QX_FAIL_COND(!m_Host, g_LayersWarn, "no host");
    m_VideoView = m_Host->CreateVideoView();
    m_StartupTask = m_Host->CreateStartupTask();
    if (!m_StartupTask) {
        QX_LOG(g_LayersWarn) << "IntroSplashLayer: no start-up task; the game cannot start\n";
        qx::RunStatus::ReportFailure("no start-up task; the game cannot start");
    }
}

IntroSplashLayer::~IntroSplashLayer()
{
    StopAndJoin(m_FrontEndTask, m_FrontEndStarted);
    m_FrontEndTask.reset();
    StopAndJoin(m_StartupTask, m_StartupStarted);
    m_StartupTask.reset();
    m_VideoView.reset();
}

qx::String IntroSplashLayer::GetVideoPath(int32_t deviceType)
{
    const bool older = (deviceType >= 1 && deviceType <= 6) || deviceType == 16;
    return older ? L"/published/video/zarn_intro_iphone.mov" : L"/published/video/zarn_intro_iphone4.mp4";
}

float IntroSplashLayer::InternalStartupProgress() const
{
    return m_StartupTask ? m_StartupTask->GetProgress() : 0.0f;
}

bool IntroSplashLayer::InternalVideoFinished() const
{
    // Without a view, or with one that failed or was skipped, there is no
    // video to wait for.
    return !m_VideoView || m_VideoFailed || m_VideoView->IsFinished() || m_VideoView->IsSkipped();
}

bool IntroSplashLayer::InternalStartStartupTask()
{
    if (m_StartupStarted)
        return true;
    if (!m_StartupTask)
        return false;
    // Start logs why it failed; the next frame tries again.
    m_StartupStarted = m_StartupTask->Start();
    return m_StartupStarted;
}

bool IntroSplashLayer::OnUpdate(const qx::Timestep& step)
{
    if (!m_Host) {
        InternalFinish();
        return true;
    }
    const float seconds = step.GetSeconds();
    if (!m_FrontEndRequested && InternalStartupProgress() >= kProgressComplete && !m_Host->IsTutorialPending())
        InternalCreateFrontEndTask();

    switch (m_State) {
    case kStart:
        StartVideo();
        break;
    case kPreparingVideo:
        UpdateLoadVideo(seconds);
        break;
    case kPlayingVideo:
        UpdateVideo(seconds);
        break;
    case kNotice:
        m_NoticeSeconds += seconds;
        if (!m_SoundStarted) {
            m_Host->InitSound();
            m_SoundStarted = true;
        }
        if (m_NoticeSeconds >= kNoticeSeconds)
            m_State = kLoading;
        break;
    case kLoading:
        m_SpinnerAngle -= seconds;
        CheckLoadProgress();
        break;
    default:
        break;
    }
    m_Host->UpdateServices();
    return true;
}

void IntroSplashLayer::InternalCreateFrontEndTask()
{
    m_FrontEndRequested = true;
    const int screen = m_Host->HasOnlineAccount() ? kFriendsScreen : kMainMenuScreen;
    m_FrontEndTask = m_Host->CreateFrontEndTask(screen);
    if (!m_FrontEndTask)
        return;
    m_FrontEndStarted = m_FrontEndTask->Start();
    if (!m_FrontEndStarted) {
        // Its progress would never move: the menus are loaded the other way.
        QX_LOG(g_LayersWarn) << "IntroSplashLayer: the front end's loader did not start; loading the menus directly\n";
        m_FrontEndTask.reset();
    }
}

void IntroSplashLayer::StartVideo()
{
    m_State = kPreparingVideo;
    m_PreloadSeconds = 0.0f;
    if (m_VideoView)
        m_VideoView->InitURL(m_Host->GetResourcePath() + GetVideoPath(m_Host->GetDeviceType()));
}

void IntroSplashLayer::UpdateLoadVideo(float seconds)
{
    if (!m_VideoView) {
        if (InternalStartStartupTask())
            m_State = kPlayingVideo;
        return;
    }
    if (m_VideoView->IsFinished() || m_VideoView->IsSkipped()) {
        // Nothing to play (a missing or broken file): a finished view put on
        // the view stack would never take itself off again.
        if (InternalStartStartupTask())
            m_State = kPlayingVideo;
        return;
    }
    if (!m_VideoView->IsPreloaded()) {
        m_PreloadSeconds += seconds;
        if (m_PreloadSeconds < kPreloadLimitSeconds)
            return;
        if (!m_VideoFailed) {
            QX_LOG(g_LayersWarn) << "IntroSplashLayer: the intro video was not ready after " << kPreloadLimitSeconds
                                 << " s; going on without it\n";
            m_VideoView->Stop();
            m_VideoFailed = true;
        }
        if (InternalStartStartupTask())
            m_State = kPlayingVideo;
        return;
    }
    if (!InternalStartStartupTask())
        return;
    m_VideoView->Play();
    m_VideoView->SetOrientation(m_Host->GetViewOrientation());
    m_Host->PushView(m_VideoView);
    m_State = kPlayingVideo;
}

void IntroSplashLayer::UpdateVideo(float seconds)
{
    if (m_VideoView && m_VideoView->IsPlaying())
        m_VideoPlaySeconds += seconds;
    // The notice and loading screens need the layouts and the loading pack.
    if (InternalStartupProgress() < kProgressLoadingLayout)
        return;
    if (m_VideoView && !m_VideoView->ControlsEnabled() && m_VideoPlaySeconds >= kSkipAfterSeconds)
        m_VideoView->EnableControls();
    if (InternalVideoFinished())
        StopVideo();
}

void IntroSplashLayer::StopVideo()
{
    m_Host->SetScreenDimEnabled(false);
    if (boost::shared_ptr<qx::layout::Layout> layout = m_Host->GetLayout(kPSALayout))
        layout->SetMutableText(kPSAText, m_Host->GetString(kPSAStringId));
    m_State = kNotice;
}

void IntroSplashLayer::CheckLoadProgress()
{
    if (InternalStartupProgress() < kProgressComplete)
        return;
    if (!m_PushRegistrationRequested) {
        m_Host->RequestDeviceToken();
        m_PushRegistrationRequested = true;
    }
    if (m_Host->IsTutorialPending()) {
        m_Host->StartTutorial();
        InternalFinish();
        return;
    }
    if (m_FrontEndTask) {
        if (m_FrontEndTask->GetProgress() < 1.0f)
            return;
        const boost::shared_ptr<qx::Layer> menu = m_FrontEndTask->GetLayer();
        if (menu && GetLayerStack()) {
            GetLayerStack()->Push(menu);
        } else {
            QX_LOG(g_LayersWarn)
                << "IntroSplashLayer: the front end's loader built no layer; loading the menus directly\n";
            m_Host->LoadMainMenu(m_Host->HasOnlineAccount() ? kFriendsScreen : kMainMenuScreen);
        }
    } else {
        m_Host->LoadMainMenu(m_Host->HasOnlineAccount() ? kFriendsScreen : kMainMenuScreen);
    }
    InternalFinish();
    m_Host->RequestServerMessage();
}

void IntroSplashLayer::InternalFinish()
{
    m_State = kDone;
    if (qx::LayerStack* stack = GetLayerStack())
        stack->Remove(*this);
}

bool IntroSplashLayer::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() == kAppDeactivateEventId) {
        if (m_State == kPlayingVideo && m_VideoView)
            m_VideoView->Pause();
    } else if (event.GetEventId() == kResumedGameEventId) {
        if (m_State == kPreparingVideo)
            StartVideo();
        else if (m_State == kPlayingVideo && m_VideoView && !InternalVideoFinished())
            m_VideoView->Play();
    }
    return false;
}

void IntroSplashLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    // Only a running task can have a render job; an idle one would only
    // sleep the game thread.
    if (m_StartupStarted && InternalStartupProgress() < kProgressComplete)
        m_StartupTask->UpdateRender(renderer);
    if (m_FrontEndStarted && m_FrontEndTask && m_FrontEndTask->GetProgress() < 1.0f)
        m_FrontEndTask->UpdateRender(renderer);
    qx::SpriteGraphicsLayer::OnDraw(renderer);
}

void IntroSplashLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    if (m_State == kNotice)
        DrawPSA(graphics);
    else if (m_State == kLoading)
        DrawLoading(graphics);
    else
        InternalFillBlack(graphics);
}

void IntroSplashLayer::InternalFillBlack(qx::SpriteGraphics& graphics)
{
    graphics.SetColor(qx::Color::BLACK);
    graphics.FillRect(0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
}

bool IntroSplashLayer::InternalDrawLayout(qx::SpriteGraphics& graphics, const wchar_t* name, bool spinner)
{
    const boost::shared_ptr<qx::layout::Layout> layout = m_Host ? m_Host->GetLayout(name) : nullptr;
    if (!layout) {
        if (!m_MissingLayoutLogged)
            QX_LOG(g_LayersWarn) << "IntroSplashLayer: no layout " << qx::String(name) << "; drawing black\n";
        m_MissingLayoutLogged = true;
        return false;
    }
    if (spinner)
        layout->SetImageRotation(kLoadingImage, m_SpinnerAngle);
    layout->Draw(graphics, m_Host->GetLoadingTexturePack(), 0.0f, 0.0f, static_cast<float>(GetWidth()),
                 static_cast<float>(GetHeight()), kDrawEverything);
    return true;
}

void IntroSplashLayer::DrawPSA(qx::SpriteGraphics& graphics)
{
    if (!InternalDrawLayout(graphics, kPSALayout, false))
        InternalFillBlack(graphics);
}

void IntroSplashLayer::DrawLoading(qx::SpriteGraphics& graphics)
{
    if (!InternalDrawLayout(graphics, kLoadingLayout, true))
        InternalFillBlack(graphics);
}

}  // namespace layers
}  // namespace zarn
