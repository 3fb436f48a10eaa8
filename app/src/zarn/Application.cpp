#include "zarn/Application.h"

#include "microedition/m3g/renderer/Renderer.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/SystemShutdown.h"
#include "qx/ThreadLock.h"
#include "zarn/DemoApplication.h"
#include "zarn/RandomLinearCongruential.h"

namespace qx {

IApplication* IApplication::GetApplication()
{
    // Never destroyed: late callers from static destructors still lock it.
    static ThreadLock* makeLock = new ThreadLock;
    static SystemShutdownPointer<zarn::DemoApplication>* holder = nullptr;
    ThreadLockGuard guard(*makeLock);
    if (!holder)
        holder = new SystemShutdownPointer<zarn::DemoApplication>(new zarn::DemoApplication);
    return holder->Get();
}

namespace app {

const wchar_t _ResumedGameEventName[] = L"ResumedGameEvent";
const wchar_t* const Application::kSavePath = L"/var/zarn_save.sb";
const wchar_t* const Application::kGameDescriptionPath = L"/published/game/game.prefabs.sb";
const wchar_t* const Application::kMultiplayerEventsPath = L"/published/multiplayer/multiplayer.prefabs.sb";
const wchar_t* const Application::kQuickRaceEventsPath = L"/published/quickrace/quickrace.prefabs.sb";
const wchar_t* const Application::kLayoutDataPath = L"/published/layoutdata/layouts.xml.sb";
const wchar_t* const Application::kLoadingTexturePackPath = L"/published/texturepacks_ui/loading.m3g";

Application* Application::GetApplication() { return nullptr; }
Application::Application() : m_ObjectCache(new m3g::ObjectCache) {}
Application::Application(const GameTimer::TimeSource& clock) : m_GameTimer(clock), m_ObjectCache(new m3g::ObjectCache) {}
Application::~Application() {}
void Application::OnCreate() { M3GApplication::OnCreate(); }
void Application::OnDestroy() { M3GApplication::OnDestroy(); }
void Application::OnActivate() { M3GApplication::OnActivate(); }
void Application::OnDeactivate() { M3GApplication::OnDeactivate(); }
void Application::OnSuspend() { M3GApplication::OnSuspend(); }
void Application::OnResume() { M3GApplication::OnResume(); }
void Application::OnOrientationChange() { M3GApplication::OnOrientationChange(); }
void Application::OnMusicPlayerStateChange() {}
void Application::OnUpdate() {}
void Application::OnPostRender() {}
int Application::GetMaxSamples() { return 0; }
boost::shared_ptr<IViewM3G> Application::CreateM3GView() { return M3GApplication::CreateM3GView(); }
bool Application::OnEvent(const Event&) { return true; }
void Application::PreInit() {}
void Application::InitLoadingLayout() {}
void Application::Init() {}
void Application::InitSound() {}
void Application::LoadGameDescription() {}
void Application::LoadMultiplayerEventsDescription() {}
void Application::LoadQuickRaceEventsDescription() {}
void Application::SetStartupComplete() { m_StartupComplete.store(true); }
int Application::GetTier() const { return 3; }
bool Application::UseReducedPhysics() const { return false; }
int Application::GetTierForDeviceType(int32_t) { return 3; }
bool Application::UseReducedPhysicsForDeviceType(int32_t) { return false; }
bool Application::IsColourBuffer32Bit(int32_t) { return true; }
Orvo::StdC::RandomLinearCongruential* Application::GetRandomFast() { return nullptr; }
void Application::LoadEvent(const RacePointer&, bool) {}
void Application::StartTutorial(zarn::gamedata::CareerType::CareerType, bool) {}
void Application::GoToShowroom() {}
void Application::LoadMainMenu(int) {}
void Application::ClearGameLayers() {}
void Application::ClearM3GCache() {}
void Application::FinishLoadEvent(zarn::event::EventLoaderTask&) {}
void Application::FlushUploadTextureQueue(const boost::intrusive_ptr<::m3g::Renderer>&) {}
const boost::shared_ptr<zarn::layers::ZARNScene>& Application::GetZARNScene() const
{
    static const boost::shared_ptr<zarn::layers::ZARNScene> none;
    return none;
}
const zarn::gamedata::GameDescriptionComponent::RaceList& Application::GetRaceDescriptionComponents()
{
    static const zarn::gamedata::GameDescriptionComponent::RaceList none;
    return none;
}
void Application::InternalSave() {}
void Application::InternalPushLoad(const LayerPointer&, bool) {}
int32_t Application::InternalStep(int32_t rawStep) const { return rawStep; }

}  // namespace app
}  // namespace qx
