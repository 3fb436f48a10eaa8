/*
 * Gates one stage of a race: hooks, clocks and callbacks move only while the stage is neither
 * paused nor finished. A frame step and a fixed step take the same path, first the hook, then the
 * clock, then the installed callback, but each keeps a clock of its own. The default services
 * resolve host, race layer and target object anew on every call, and a null at any link ends the
 * chain with an empty answer. Activate has to come before the stage uses its layer and scene
 * pointers, which are weak and keep nothing alive.
 */
#include "zarn/event/race/RaceStateComponent.h"

#include "qx/Layer.h"
#include "qx/LayerStack.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/debug/CareerEditor.h"
#include "zarn/event/race/IRaceHost.h"
#include "zarn/event/race/IRaceView.h"
#include "zarn/event/race/RaceComponentAdapter.h"
#include "zarn/event/race/RaceHostScope.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/save/SaveGame.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace event {

namespace {

// The source is tested before it is called, because calling an empty boost::function throws.
IRaceHost* StateHostOf(const RaceHostSource& host)
{
    return host ? host() : nullptr;
}

boost::shared_ptr<IRaceView> HostRaceLayer(const RaceHostSource& host)
{
    IRaceHost* race = StateHostOf(host);
    return race ? race->GetRaceView() : boost::shared_ptr<IRaceView>();
}

qx::LayerStack* HostLayerStack(const RaceHostSource& host)
{
    IRaceHost* race = StateHostOf(host);
    return race ? race->GetLayerStack() : nullptr;
}

void PlayApplicationInterfaceSound(const wchar_t* id)
{
    if (!sound::SoundManager::GetSoundManager())
        return;
    // A fire-and-forget sound frees itself once its event started.
    sound::Sound* played = new sound::Sound(id, Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), true);
    played->Start();
    // Asked after Start, since the answer depends on whether the event started. If it did not, the
    // sound still belongs to this function and would leak without the delete.
    if (!played->WillFreeItself())
        delete played;
}

}  // namespace

// The lambdas hold the source by value, so the services stay usable after the caller's argument is
// gone.
RaceStateComponent::Services RaceStateComponent::GetApplicationServices(const RaceHostSource& host)
{
    Services services;
    services.m_GetRaceLayer = [host]() { return HostRaceLayer(host); };
    services.m_GetRaceScene = [host]() {
        boost::shared_ptr<IRaceView> race = HostRaceLayer(host);
        return race ? race->GetRaceScene() : boost::shared_ptr<layers::ZARNScene>();
    };
    services.m_GetGameInterfaceLayer = [host]() {
        IRaceHost* race = StateHostOf(host);
        return race ? race->GetGameInterfaceLayer() : boost::shared_ptr<qx::Layer>();
    };
    services.m_GetRaceComponent = [host]() -> RaceComponent* {
        boost::shared_ptr<IRaceView> race = HostRaceLayer(host);
        if (!race)
            return nullptr;
        // Both an empty pointer and a race component that is not the adapter come out of the cast
        // as null.
        RaceComponentAdapter* adapter = dynamic_cast<RaceComponentAdapter*>(race->GetRaceComponent().get());
        return adapter ? adapter->GetRaceComponent() : nullptr;
    };
    services.m_GetCameraControllerManager = [host]() {
        boost::shared_ptr<IRaceView> race = HostRaceLayer(host);
        return race && race->GetRaceScene() ? race->GetRaceScene()->GetCameraControllerManager()
                                            : boost::shared_ptr<cameras::CameraControllerManager>();
    };
    services.m_PushLayer = [host](const boost::shared_ptr<qx::Layer>& layer) {
        if (qx::LayerStack* stack = HostLayerStack(host))
            stack->Push(layer);
    };
    services.m_CreateScreen = [host](int screenId) {
        IRaceHost* race = StateHostOf(host);
        return race ? race->CreateScreen(screenId) : boost::shared_ptr<qx::Layer>();
    };
    services.m_RemoveLayer = [host](const boost::shared_ptr<qx::Layer>& layer) {
        if (qx::LayerStack* stack = HostLayerStack(host))
            stack->Remove(layer);
    };
    services.m_ContainsLayer = [host](const boost::shared_ptr<qx::Layer>& layer) {
        qx::LayerStack* stack = HostLayerStack(host);
        // Without a stack the answer is false, the same as for a layer that is not on it.
        return stack && stack->Contains(layer);
    };
    services.m_PlayInterfaceSound = &PlayApplicationInterfaceSound;
    services.m_SaveIfOptionsChanged = [host]() {
        IRaceHost* race = StateHostOf(host);
        if (race && race->GetSaveGame())
            race->GetSaveGame()->SaveIfOptionsChanged(save::SaveGame::s_FilepathBin);
    };
    // On at every launch: the results hide the race's HUD.
    services.m_IsReturnToMenuSwitchOn = &debug::CareerEditor::GetReturnToMenu;
    services.m_SetHUDVisible = [host](bool visible) {
        boost::shared_ptr<IRaceView> race = HostRaceLayer(host);
        if (race && race->GetHUD())
            race->GetHUD()->SetVisible(visible);
    };
    return services;
}

// The source captures this instead of the host's pointer, so a later SetRaceHost takes effect
// without rebuilding the services. In return, a copy of these default services must not be called
// once the state is destroyed.
RaceStateComponent::RaceStateComponent()
    : m_RaceHost(RaceHostScope::GetHostBeingBuilt()),
      m_Services(GetApplicationServices([this]() { return m_RaceHost; })),
      m_ShowHUDMessages(false),
      m_Finished(false),
      m_Paused(true),
      m_FrameClock(0.0f),
      m_FixedClock(0.0f)
{
}

RaceStateComponent::~RaceStateComponent() = default;

const qx::componentsold::ComponentType* RaceStateComponent::Type()
{
    return qx::componentsold::DefineComponentType<RaceStateComponent>(L"RaceState", Component::Type(), nullptr,
                                                                      nullptr);
}

const qx::componentsold::ComponentType* RaceStateComponent::GetType() const
{
    return Type();
}

void RaceStateComponent::Activate()
{
    // A missing service assigns an empty pointer, so nothing from an earlier activation lingers.
    m_RaceLayer = m_Services.m_GetRaceLayer ? m_Services.m_GetRaceLayer() : boost::shared_ptr<IRaceView>();
    m_RaceScene = m_Services.m_GetRaceScene ? m_Services.m_GetRaceScene() : boost::shared_ptr<layers::ZARNScene>();
    m_GameInterfaceLayer =
        m_Services.m_GetGameInterfaceLayer ? m_Services.m_GetGameInterfaceLayer() : boost::shared_ptr<qx::Layer>();
    if (boost::shared_ptr<cameras::CameraControllerManager> cameras = GetCameraControllerManager()) {
        // This class's EnableHorizonTilt is a question to the state, the manager's is the command.
        // Both branches act, so a state that answers false also undoes a tilt left on by the state
        // before it.
        if (EnableHorizonTilt())
            cameras->EnableHorizonTilt(0.0f);
        else
            cameras->DisableHorizonTilt(0.0f);
    }
    // The hook runs while the state is still paused, so a step made from inside it is skipped. A
    // Pause call in the hook has no lasting effect, because the next line unpauses.
    OnActivate();
    m_Paused = false;
}

void RaceStateComponent::Deactivate()
{
    m_Paused = true;
    OnDeactivate();
}

void RaceStateComponent::Finish()
{
    // Set before the callback, which therefore sees a finished state. Nothing here touches the
    // state after the callback, so a Reset made in it stands.
    m_Finished = true;
    // Copied: the callback may install another one (or clear it) while it
    // runs.
    CompleteCallback callback = m_OnComplete;
    if (callback)
        callback();
}

// The callbacks, the services and the HUD message flag survive a reset. The hook comes last, so a
// Pause made in OnReset holds.
void RaceStateComponent::Reset()
{
    m_Paused = false;
    m_Finished = false;
    m_FrameClock = 0.0f;
    m_FixedClock = 0.0f;
    OnReset();
}

void RaceStateComponent::FrameUpdate(const qx::Timestep& step)
{
    if (m_Finished || m_Paused)
        return;
    OnFrameUpdate(step);
    // The clock moves after the hook: on a first step of 16 ms OnFrameUpdate still reads 0 and the
    // callback reads 0.016.
    m_FrameClock += static_cast<float>(step.GetMilliseconds()) * qx::Timestep::kSecondsPerMillisecond;
    // Copied for the same reason as in Finish: the callback may replace itself while it runs.
    StepCallback callback = m_OnFrameUpdate;
    if (callback)
        callback(step);
}

void RaceStateComponent::FixedUpdate(const qx::Timestep& step)
{
    if (m_Finished || m_Paused)
        return;
    OnFixedUpdate(step);
    m_FixedClock += static_cast<float>(step.GetMilliseconds()) * qx::Timestep::kSecondsPerMillisecond;
    StepCallback callback = m_OnFixedUpdate;
    if (callback)
        callback(step);
}

void RaceStateComponent::OnFrameUpdate(const qx::Timestep&) {}

void RaceStateComponent::OnFixedUpdate(const qx::Timestep&) {}

bool RaceStateComponent::OnEvent(const qx::Event&)
{
    return false;
}

void RaceStateComponent::OnActivate() {}

void RaceStateComponent::OnDeactivate() {}

void RaceStateComponent::OnReset() {}

// Asked of the service on every call, unlike the layer and scene, which are those of the last
// activation.
RaceComponent* RaceStateComponent::GetRaceComponent() const
{
    return m_Services.m_GetRaceComponent ? m_Services.m_GetRaceComponent() : nullptr;
}

boost::shared_ptr<cameras::CameraControllerManager> RaceStateComponent::GetCameraControllerManager() const
{
    return m_Services.m_GetCameraControllerManager ? m_Services.m_GetCameraControllerManager()
                                                   : boost::shared_ptr<cameras::CameraControllerManager>();
}

}  // namespace event
}  // namespace zarn
