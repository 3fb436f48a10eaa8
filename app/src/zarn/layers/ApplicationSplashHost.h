#pragma once
// The intro splash's host in the game: the platform, the game application
// (the one given, else qx::app::Application::GetApplication) and the layout
// store. Calls that need the application do nothing (or answer "no") when
// there is none.
//
// Threads: game thread, as IntroSplashHost says.

#include "zarn/layers/IntroSplashHost.h"

namespace qx {
namespace app {
class Application;
}  // namespace app
}  // namespace qx

namespace zarn {
namespace layers {

class ApplicationSplashHost : public IntroSplashHost {
public:
    ApplicationSplashHost();
    // The application that pushed the splash; it outlives its layers.
    explicit ApplicationSplashHost(qx::app::Application& application);
    ~ApplicationSplashHost() override;

    int32_t GetDeviceType() override;
    qx::String GetResourcePath() override;
    boost::shared_ptr<qx::IViewVideo> CreateVideoView() override;
    boost::shared_ptr<qx::Orientation> GetViewOrientation() override;
    void PushView(const boost::shared_ptr<qx::IView>& view) override;
    void SetScreenDimEnabled(bool enabled) override;
    void RequestDeviceToken() override;
    bool HasOnlineAccount() override;
    boost::shared_ptr<qx::Task> CreateStartupTask() override;
    boost::shared_ptr<FrontEndLoaderTask> CreateFrontEndTask(int startingScreen) override;
    void InitSound() override;
    bool IsTutorialPending() override;
    void StartTutorial() override;
    void LoadMainMenu(int startingScreen) override;
    void UpdateServices() override;
    void RequestServerMessage() override;
    boost::shared_ptr<qx::layout::Layout> GetLayout(const qx::String& name) override;
    boost::shared_ptr<qx::TexturePack> GetLoadingTexturePack() override;
    qx::String GetString(const char* id) override;

private:
    qx::app::Application* InternalApp() const;

    qx::app::Application* m_Application = nullptr;
};

}  // namespace layers
}  // namespace zarn
