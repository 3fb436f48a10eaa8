#pragma once
// What the intro splash asks of the platform, the application and the
// services around it, behind one door: the application's own host
// (ApplicationSplashHost) in the game, a recording stand-in in tests.
//
// Threads: every call on the game thread. The calls marked "after start-up"
// are made only once the start-up task has reached ProgressComplete, the
// layout calls only once it has reached ProgressLoadingLayout.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"

namespace qx {
class IView;
class IViewVideo;
class Orientation;
class Task;
class TexturePack;
namespace layout {
class Layout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace layers {

class FrontEndLoaderTask;

class IntroSplashHost {
public:
    virtual ~IntroSplashHost();

    // The platform.
    virtual int32_t GetDeviceType() = 0;
    virtual qx::String GetResourcePath() = 0;
    // Null when the platform makes no video view.
    virtual boost::shared_ptr<qx::IViewVideo> CreateVideoView() = 0;
    // The OpenGL ES view's current orientation.
    virtual boost::shared_ptr<qx::Orientation> GetViewOrientation() = 0;
    virtual void PushView(const boost::shared_ptr<qx::IView>& view) = 0;
    virtual void SetScreenDimEnabled(bool enabled) = 0;
    virtual void RequestDeviceToken() = 0;
    // A Wi-Fi or cellular connection and stored account data.
    virtual bool HasOnlineAccount() = 0;

    // The tasks. The start-up task reports ProgressLoadingLayout (0.1) and
    // ProgressComplete (1.0). A null front-end task means there is no
    // loader for the front end: the splash then asks LoadMainMenu instead.
    virtual boost::shared_ptr<qx::Task> CreateStartupTask() = 0;
    virtual boost::shared_ptr<FrontEndLoaderTask> CreateFrontEndTask(int startingScreen) = 0;

    // The application.
    virtual void InitSound() = 0;
    // After start-up: the options' run-tutorial flag.
    virtual bool IsTutorialPending() = 0;
    // After start-up: the cop career's tutorial race, no fade.
    virtual void StartTutorial() = 0;
    // After start-up, when there is no front-end task.
    virtual void LoadMainMenu(int startingScreen) = 0;

    // The service module: its per-frame update, and the server message in
    // the options' language (after start-up).
    virtual void UpdateServices() = 0;
    virtual void RequestServerMessage() = 0;

    // Layouts and texts (after the loading layout).
    virtual boost::shared_ptr<qx::layout::Layout> GetLayout(const qx::String& name) = 0;
    virtual boost::shared_ptr<qx::TexturePack> GetLoadingTexturePack() = 0;
    virtual qx::String GetString(const char* id) = 0;
};

}  // namespace layers
}  // namespace zarn
