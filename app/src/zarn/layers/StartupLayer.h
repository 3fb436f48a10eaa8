#pragma once
// The first layer of the game until the intro splash takes its place: it
// plays the intro video and, once the video is ready, runs the start-up
// task on its thread, executes the task's render jobs in its draw (so that
// textures read during start-up reach the graphics device only on the game
// thread), starts sound once the video is over and the loading layout is
// ready, and when start-up has completed hands over to the tutorial race or
// the main menu and removes itself. It draws nothing of its own.
//
// A video that cannot play (missing, damaged, no video view) counts as
// finished, and so does one that is still not ready after
// kPreloadTimeoutMilliseconds of game time: the game never waits on it.
//
// Threads: game thread; the task on its own.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/Layer.h"
#include "qx/QXString.h"

namespace qx {
class IViewVideo;
namespace app {
class Application;
}  // namespace app
}  // namespace qx

namespace zarn {
namespace layers {

class StartupLoaderTask;

class StartupLayer : public qx::Layer {
public:
    static constexpr int32_t kPreloadTimeoutMilliseconds = 5000;

    // The task starts on the first update; the delay is the task's.
    explicit StartupLayer(qx::app::Application& application, float startDelaySeconds);
    // Waits for a task that still runs: it works on the application.
    ~StartupLayer() override;

    bool OnUpdate(const qx::Timestep& step) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    // The intro below the bundle's resource folder: the older devices'
    // movie for types 1 to 6 and 16, the newer one for every other type.
    static qx::String GetIntroVideoPath(int32_t deviceType);

    const boost::shared_ptr<StartupLoaderTask>& GetTask() const { return m_Task; }
    bool IsVideoOver() const { return m_VideoOver; }
    bool IsStarted() const { return m_Started; }
    bool IsHandedOver() const { return m_HandedOver; }

private:
    void InternalPrepareVideo();
    bool InternalVideoReady(int32_t milliseconds);
    void InternalStartTask();
    void InternalEndVideo();

    qx::app::Application& m_Application;
    boost::shared_ptr<StartupLoaderTask> m_Task;
    boost::shared_ptr<qx::IViewVideo> m_Video;
    int32_t m_PreloadMilliseconds = 0;
    bool m_VideoPrepared = false;
    bool m_VideoOver = false;
    bool m_Started = false;
    bool m_SoundStarted = false;
    bool m_HandedOver = false;
};

}  // namespace layers
}  // namespace zarn
