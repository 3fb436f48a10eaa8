#pragma once
// The first layer of the game. It plays the intro video while the start-up
// task runs on its worker thread, shows the notice screen for three seconds
// while sound starts, then the loading screen with its spinning image until
// start-up (and the front end's loader) are done, and finally hands over to
// the tutorial race or the main menu and takes itself off the stack.
//
// The start-up task's render jobs run in this layer's draw, so no 3D data
// reaches the graphics device except on the game thread.
//
// A video that cannot play, is missing, never gets ready or is absent
// counts as finished, so start-up never waits on the video.
//
// Threads: game thread; each task on its own thread, read only through its
// progress (under the task's lock).

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/EngineEvents.h"
#include "qx/QXString.h"
#include "qx/SpriteGraphicsLayer.h"
#include "zarn/common/ApplicationEventIds.h"
#include "zarn/layers/StartupLoaderTask.h"

namespace qx {
class IViewVideo;
class Task;
}  // namespace qx

namespace zarn {
namespace layers {

class FrontEndLoaderTask;
class IntroSplashHost;

class IntroSplashLayer : public qx::SpriteGraphicsLayer {
public:
    enum State {
        kStart = 0,
        kPreparingVideo = 1,
        kPlayingVideo = 2,
        kNotice = 3,
        kLoading = 4,
        kDone = 5,
    };

    // The start-up task's progress marks.
    static constexpr float kProgressLoadingLayout = StartupLoaderTask::ProgressLoadingLayout;
    static constexpr float kProgressComplete = StartupLoaderTask::ProgressComplete;
    static constexpr float kNoticeSeconds = 3.0f;
    // Playback before the player may skip the rest.
    static constexpr float kSkipAfterSeconds = 8.0f;
    // Steps spent waiting for the video to get ready before it counts as
    // failed.
    static constexpr float kPreloadLimitSeconds = 10.0f;
    // The front end's starting screens: the main menu, or the
    // friends-comparison screens above it.
    static constexpr int kMainMenuScreen = 1;
    static constexpr int kFriendsScreen = 8;
    static constexpr int32_t kAppDeactivateEventId = qx::kAppDeactivateEventId;
    static constexpr int32_t kResumedGameEventId = qx::app::kResumedGameEventId;

    // The game's splash, over the application and the platform.
    IntroSplashLayer();
    // Creates the video view and the start-up task through the host;
    // nothing starts yet. A null host is refused with a log line (the
    // layer then only draws black and removes itself).
    explicit IntroSplashLayer(const boost::shared_ptr<IntroSplashHost>& host);
    // Asks the tasks still at work to stop, and waits for their threads.
    ~IntroSplashLayer() override;

    bool OnEvent(const qx::Event& event) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    // Always handled: the layers below do not update under the splash.
    bool OnUpdate(const qx::Timestep& step) override;
    void OnDraw(qx::SpriteGraphics& graphics) override;

    int GetState() const { return m_State; }
    float GetVideoPlaySeconds() const { return m_VideoPlaySeconds; }
    float GetNoticeSeconds() const { return m_NoticeSeconds; }
    float GetSpinnerAngle() const { return m_SpinnerAngle; }
    bool IsSoundStarted() const { return m_SoundStarted; }
    bool IsPushRegistrationRequested() const { return m_PushRegistrationRequested; }
    const boost::shared_ptr<qx::Task>& GetStartupTask() const { return m_StartupTask; }
    const boost::shared_ptr<FrontEndLoaderTask>& GetFrontEndTask() const { return m_FrontEndTask; }

    // The intro below the resource path for a device type.
    static qx::String GetVideoPath(int32_t deviceType);

private:
    void StartVideo();
    void UpdateLoadVideo(float seconds);
    void UpdateVideo(float seconds);
    void StopVideo();
    void CheckLoadProgress();
    void DrawPSA(qx::SpriteGraphics& graphics);
    void DrawLoading(qx::SpriteGraphics& graphics);

    float InternalStartupProgress() const;
    bool InternalVideoFinished() const;
    bool InternalStartStartupTask();
    void InternalCreateFrontEndTask();
    // Takes the layer off the stack and ends the state machine.
    void InternalFinish();
    void InternalFillBlack(qx::SpriteGraphics& graphics);
    bool InternalDrawLayout(qx::SpriteGraphics& graphics, const wchar_t* name, bool spinner);

    boost::shared_ptr<IntroSplashHost> m_Host;
    float m_VideoPlaySeconds;
    float m_NoticeSeconds;
    float m_PreloadSeconds;
    boost::shared_ptr<qx::IViewVideo> m_VideoView;
    boost::shared_ptr<qx::Task> m_StartupTask;
    boost::shared_ptr<FrontEndLoaderTask> m_FrontEndTask;
    int m_State;
    bool m_SoundStarted;
    bool m_PushRegistrationRequested;
    float m_SpinnerAngle;
    bool m_StartupStarted;
    bool m_FrontEndRequested;
    bool m_FrontEndStarted;
    // The video gave up (never ready): it counts as finished from then on.
    bool m_VideoFailed;
    bool m_MissingLayoutLogged;
};

}  // namespace layers
}  // namespace zarn
