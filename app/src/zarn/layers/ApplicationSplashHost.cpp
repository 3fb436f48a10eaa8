#include "zarn/layers/ApplicationSplashHost.h"

#include "general/http/corvid/Corvid.h"
#include "general/views/IViewVideo.h"
#include "qx/Platform.h"
#include "qx/Task.h"
#include "qx/TexturePack.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/text/TextManager.h"
#include "qx/pelio/PELIO.h"
#include "zarn/Application.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/layers/FrontEndLoaderTask.h"
#include "zarn/layers/StartupLoaderTask.h"
#include "zarn/multiplayer/wifi/Interface.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarn {
namespace layers {

IntroSplashHost::~IntroSplashHost() {}

FrontEndLoaderTask::~FrontEndLoaderTask() {}

ApplicationSplashHost::ApplicationSplashHost() {}

ApplicationSplashHost::ApplicationSplashHost(qx::app::Application& application) : m_Application(&application) {}

qx::app::Application* ApplicationSplashHost::InternalApp() const
{
    return m_Application ? m_Application : qx::app::Application::GetApplication();
}

ApplicationSplashHost::~ApplicationSplashHost() {}

int32_t ApplicationSplashHost::GetDeviceType()
{
    return qx::Platform::GetPlatform().GetDeviceType();
}

qx::String ApplicationSplashHost::GetResourcePath()
{
    return qx::Platform::GetPlatform().GetResourcePath();
}

boost::shared_ptr<qx::IViewVideo> ApplicationSplashHost::CreateVideoView()
{
    return qx::IViewVideo::CreateViewVideo();
}

boost::shared_ptr<qx::Orientation> ApplicationSplashHost::GetViewOrientation()
{
    qx::app::Application* app = InternalApp();
    if (app && app->GetView())
        return app->GetView()->GetOrientation();
    return qx::Platform::GetPlatform().GetOrientation();
}

void ApplicationSplashHost::PushView(const boost::shared_ptr<qx::IView>& view)
{
    qx::Platform::GetPlatform().PushView(view);
}

void ApplicationSplashHost::SetScreenDimEnabled(bool enabled)
{
    qx::Platform::GetPlatform().SetScreenDimEnabled(enabled);
}

void ApplicationSplashHost::RequestDeviceToken()
{
    qx::Platform::GetPlatform().RequestDeviceToken();
}

bool ApplicationSplashHost::HasOnlineAccount()
{
    // A stored login (the token the silent login sends) opens the friends
    // screens above the main menu, when the network can reach them.
    const general::http::corvid::Corvid* account = general::http::corvid::Corvid::GetInstance();
    if (!account || account->GetPersistentPCLoginToken().empty())
        return false;
    return ::multiplayer::wifi::Interface::TestWifi3g();
}

boost::shared_ptr<qx::Task> ApplicationSplashHost::CreateStartupTask()
{
    qx::app::Application* app = InternalApp();
    if (!app)
        return boost::shared_ptr<qx::Task>();
    return boost::shared_ptr<qx::Task>(new StartupLoaderTask(*app));
}

boost::shared_ptr<FrontEndLoaderTask> ApplicationSplashHost::CreateFrontEndTask(int)
{
    // The menus are loaded through the application's own loading screen,
    // as after every race: that screen clears the game layers and the 3D
    // cache, serves the headless runs' lockstep turns and their chosen
    // event, and shows the same loading layout. A second loader here, on
    // the splash's own thread, would duplicate all of it for the first
    // load only; the splash falls back to LoadMainMenu without a task.
    return boost::shared_ptr<FrontEndLoaderTask>();
}

void ApplicationSplashHost::InitSound()
{
    if (qx::app::Application* app = InternalApp())
        app->InitSound();
}

bool ApplicationSplashHost::IsTutorialPending()
{
    qx::app::Application* app = InternalApp();
    return app && app->GetOptions() && app->GetOptions()->m_RunTutorial;
}

void ApplicationSplashHost::StartTutorial()
{
    if (qx::app::Application* app = InternalApp())
        app->StartTutorial(zarn::gamedata::CareerType::Cop, false);
}

void ApplicationSplashHost::LoadMainMenu(int startingScreen)
{
    if (qx::app::Application* app = InternalApp())
        app->LoadMainMenu(startingScreen);
}

void ApplicationSplashHost::UpdateServices()
{
    qx::pelio::PELIO::GetPELIO().Update();
}

void ApplicationSplashHost::RequestServerMessage()
{
    qx::app::Application* app = InternalApp();
    const int language =
        app && app->GetOptions() ? app->GetOptions()->m_Locale.GetValue() : zarn::ui::LocaleUtilities::kUndefined;
    qx::pelio::PELIO::GetPELIO().GetMessage(zarn::ui::LocaleUtilities::GetLocaleCode(language));
}

boost::shared_ptr<qx::layout::Layout> ApplicationSplashHost::GetLayout(const qx::String& name)
{
    qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    return data ? data->GetLayout(name) : boost::shared_ptr<qx::layout::Layout>();
}

boost::shared_ptr<qx::TexturePack> ApplicationSplashHost::GetLoadingTexturePack()
{
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    return factory ? factory->GetTexturePack(qx::app::Application::kLoadingTexturePackPath)
                   : boost::shared_ptr<qx::TexturePack>();
}

qx::String ApplicationSplashHost::GetString(const char* id)
{
    qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(id) : qx::String();
}

}  // namespace layers
}  // namespace zarn
