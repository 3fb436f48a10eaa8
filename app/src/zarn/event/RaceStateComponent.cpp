/*
 * Runs the shared life of one race state, with derived classes filling in the empty hooks.
 * Activate fetches the layers through a table of service functions and lifts the pause. Each frame
 * or fixed step then runs its hook, advances its own clock and calls the bound callback, until
 * Finish sets m_Finished and reports through the completion callback. Reset clears both flags and
 * both clocks, so the same object can run again. The default services look into the running
 * application, and a missing getter or application gives null.
 */
#include "zarn/event/RaceStateComponent.h"

#include "qx/Layer.h"
#include "qx/LayerStack.h"
#include "zarn/Application.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/event/IRaceView.h"
#include "zarn/event/RaceComponentAdapter.h"
#include "zarn/layers/ZARNScene.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace event {

namespace {

boost::shared_ptr<IRaceView> ApplicationRaceLayer()
{
    qx::app::Application* application = qx::app::Application::GetApplication();
    return application ? application->GetRaceView() : boost::shared_ptr<IRaceView>();
}

qx::LayerStack* ApplicationLayerStack()
{
    qx::app::Application* application = qx::app::Application::GetApplication();
    return application ? application->GetLayerStack() : nullptr;
}

void PlayApplicationInterfaceSound(const wchar_t* id)
{
    if (!sound::SoundManager::GetSoundManager())
        return;
    // A fire-and-forget sound frees itself once its event started.
    sound::Sound* played = new sound::Sound(id, Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), true);
    played->Start();
    // Asked only after Start, because the sound takes over its own release once its event has
    // started. If it did not, this function is still the owner and has to delete it.
    if (!played->WillFreeItself())
        delete played;
}

}  // namespace

RaceStateComponent::Services RaceStateComponent::GetApplicationServices()
{
    // Each function looks up the application and the race layer when it is called, not here. A
    // state can therefore be built before either exists, and a race layer that is replaced later
    // is still found.
    Services services;
    services.m_GetRaceLayer = &ApplicationRaceLayer;
    services.m_GetRaceScene = []() {
        boost::shared_ptr<IRaceView> race = ApplicationRaceLayer();
        return race ? race->GetRaceScene() : boost::shared_ptr<layers::ZARNScene>();
    };
    services.m_GetGameInterfaceLayer = []() {
        qx::app::Application* application = qx::app::Application::GetApplication();
        return application ? application->GetGameInterfaceLayer() : boost::shared_ptr<qx::Layer>();
    };
    services.m_GetRaceComponent = []() -> RaceComponent* {
        boost::shared_ptr<IRaceView> race = ApplicationRaceLayer();
        if (!race)
            return nullptr;
        // The race layer hands out its component through a general type, so the cast picks out the
        // adapter that wraps a RaceComponent. A null component or one of another kind gives null.
        RaceComponentAdapter* adapter = dynamic_cast<RaceComponentAdapter*>(race->GetRaceComponent().get());
        return adapter ? adapter->GetRaceComponent() : nullptr;
    };
    services.m_GetCameraControllerManager = []() {
        boost::shared_ptr<IRaceView> race = ApplicationRaceLayer();
        return race && race->GetRaceScene() ? race->GetRaceScene()->GetCameraControllerManager()
                                            : boost::shared_ptr<cameras::CameraControllerManager>();
    };
    services.m_PushLayer = [](const boost::shared_ptr<qx::Layer>& layer) {
        // Without a layer stack the push is dropped silently; m_ContainsLayer then answers false
        // for the same layer.
        if (qx::LayerStack* stack = ApplicationLayerStack())
            stack->Push(layer);
    };
    services.m_RemoveLayer = [](const boost::shared_ptr<qx::Layer>& layer) {
        if (qx::LayerStack* stack = ApplicationLayerStack())
            stack->Remove(layer);
    };
    services.m_ContainsLayer = [](const boost::shared_ptr<qx::Layer>& layer) {
        qx::LayerStack* stack = ApplicationLayerStack();
        return stack && stack->Contains(layer);
    };
    services.m_PlayInterfaceSound = &PlayApplicationInterfaceSound;
    // No screen factory yet: the results screen is left out, as the race
    // layer leaves it.
    services.m_SetHUDVisible = [](bool visible) {
        boost::shared_ptr<IRaceView> race = ApplicationRaceLayer();
        if (race && race->GetHUD())
            race->GetHUD()->SetVisible(visible);
    };
    return services;
}

// Starts paused, so steps that arrive before Activate or Reset change neither clock and reach no
// callback.
RaceStateComponent::RaceStateComponent()
    : m_Services(GetApplicationServices()),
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
    m_RaceLayer = m_Services.m_GetRaceLayer ? m_Services.m_GetRaceLayer() : boost::shared_ptr<IRaceView>();
    m_RaceScene = m_Services.m_GetRaceScene ? m_Services.m_GetRaceScene() : boost::shared_ptr<layers::ZARNScene>();
    m_GameInterfaceLayer =
        m_Services.m_GetGameInterfaceLayer ? m_Services.m_GetGameInterfaceLayer() : boost::shared_ptr<qx::Layer>();
    // The camera manager belongs to the race scene and outlives a change of state. The tilt is
    // therefore set in both directions, or a state without it would inherit what the last one
    // switched on.
    if (boost::shared_ptr<cameras::CameraControllerManager> cameras = GetCameraControllerManager()) {
        if (EnableHorizonTilt())
            cameras->EnableHorizonTilt(0.0f);
        else
            cameras->DisableHorizonTilt(0.0f);
    }
    // The hook runs while m_Paused still holds its old value, with the layers and the camera
    // already set. The pause is lifted last, so stepping begins only once the derived state is
    // ready.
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
    // Set before the callback runs: a callback that calls Reset to run the state again would
    // otherwise have its cleared flag overwritten.
    m_Finished = true;
    // Copied: the callback may install another one (or clear it) while it
    // runs.
    CompleteCallback callback = m_OnComplete;
    if (callback)
        callback();
}

// Also lifts the pause, so a reset state steps without a call to Activate. The hook comes last and
// can overrule what was cleared here.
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
    // The hook has just seen the clock as it stood before this step, while the callback below sees
    // the step included. From 0, a first step of 16 ms shows 0 to OnFrameUpdate and 0.016 to the
    // callback. A hook that calls Finish does not stop the rest of this step, only the next one.
    m_FrameClock += static_cast<float>(step.GetMilliseconds()) * qx::Timestep::kSecondsPerMillisecond;
    StepCallback callback = m_OnFrameUpdate;
    if (callback)
        callback(step);
}

// Same order as FrameUpdate but with a clock of its own, so the two totals can differ at any
// moment. The callback is copied here too, since it may replace itself.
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

RaceComponent* RaceStateComponent::GetRaceComponent() const
{
    // Asked afresh on each call, unlike the layers that Activate stores, so the answer follows the
    // current race layer.
    return m_Services.m_GetRaceComponent ? m_Services.m_GetRaceComponent() : nullptr;
}

boost::shared_ptr<cameras::CameraControllerManager> RaceStateComponent::GetCameraControllerManager() const
{
    return m_Services.m_GetCameraControllerManager ? m_Services.m_GetCameraControllerManager()
                                                   : boost::shared_ptr<cameras::CameraControllerManager>();
}

}  // namespace event
}  // namespace zarn
