#pragma once
// One state of a race (intro, in-race, an outro, the result): a component on
// an actor of the event's scene that the race component activates,
// deactivates and steps. A state runs its own work through its hooks and
// through up to three callbacks installed by the race component or the race
// mode (frame update, fixed update, complete); it ends by calling Finish,
// which raises the complete callback, and whoever installed that callback
// decides what follows (normally the race advancing to its next state).
//
// Only while it is neither paused nor finished does a state run its hooks
// and callbacks and advance its clocks. A state is created paused; Activate
// unpauses it but leaves a finished state finished until Reset.
//
// What a state reaches outside itself (the race component, the race scene's
// camera manager, the layer stack, the screens, sound and the save file)
// comes through its Services, which by default ask the race's host (handed
// over by the race component) for its current race layer; a test hands in
// its own.
//
// Threads: game thread only, inside the race layer's update. The scene owns
// the actor and with it the state.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/Timestep.h"
#include "qx/componentsold/Component.h"
#include "zarn/event/race/RaceHostSource.h"

namespace qx {
class Event;
class Layer;
}  // namespace qx

namespace zarn {
namespace cameras {
class CameraControllerManager;
}  // namespace cameras
namespace layers {
class ZARNScene;
}  // namespace layers

namespace event {

class IRaceView;
class RaceComponent;

class RaceStateComponent : public qx::componentsold::Component {
public:
    typedef boost::function<void(const qx::Timestep&)> StepCallback;
    typedef boost::function<void()> CompleteCallback;

    // What a state reaches outside itself. An empty function leaves its
    // step out (the state then goes without it).
    struct Services {
        // The host's current race layer, its scene and the game
        // interface layer; refreshed on every activation.
        boost::function<boost::shared_ptr<IRaceView>()> m_GetRaceLayer;
        boost::function<boost::shared_ptr<layers::ZARNScene>()> m_GetRaceScene;
        boost::function<boost::shared_ptr<qx::Layer>()> m_GetGameInterfaceLayer;
        // The race component of the race layer; null outside a race.
        boost::function<RaceComponent*()> m_GetRaceComponent;
        // The scene's camera controllers (horizon tilt, in-game camera).
        boost::function<boost::shared_ptr<cameras::CameraControllerManager>()> m_GetCameraControllerManager;
        // The host's layer stack.
        boost::function<void(const boost::shared_ptr<qx::Layer>&)> m_PushLayer;
        boost::function<void(const boost::shared_ptr<qx::Layer>&)> m_RemoveLayer;
        boost::function<bool(const boost::shared_ptr<qx::Layer>&)> m_ContainsLayer;
        // A screen of the screen factory by id; empty when it cannot be made.
        boost::function<boost::shared_ptr<qx::Layer>(int)> m_CreateScreen;
        // A fire-and-forget interface sound event by name.
        boost::function<void(const wchar_t*)> m_PlayInterfaceSound;
        // SaveGame::SaveIfOptionsChanged on the save file.
        boost::function<void()> m_SaveIfOptionsChanged;
        // The career editor's return-to-menu switch and the HUD it hides.
        boost::function<bool()> m_IsReturnToMenuSwitchOn;
        boost::function<void(bool)> m_SetHUDVisible;
    };

    // The services as the race's host offers them: each function asks the
    // source for the host when called, never at construction; without one
    // (or with an empty source) it answers nothing.
    static Services GetApplicationServices(const RaceHostSource& host = RaceHostSource());

    RaceStateComponent();
    ~RaceStateComponent() override;

    // "RaceState": no create function, so data never makes the base itself.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;

    void SetServices(const Services& services) { m_Services = services; }
    // The game that runs the race, which the default services ask: taken at
    // construction inside the loader's RaceHostScope, and handed over by the
    // race component each time it makes the state current. Null before:
    // the defaults then answer nothing.
    void SetRaceHost(IRaceHost* host) { m_RaceHost = host; }
    IRaceHost* GetRaceHost() const { return m_RaceHost; }
    const Services& GetServices() const { return m_Services; }

    // Refreshes the race layer, scene and interface layer, sets the horizon
    // tilt, calls OnActivate and unpauses. A finished state stays finished.
    virtual void Activate();
    // Pauses, then calls OnDeactivate.
    virtual void Deactivate();
    // Sets finished, then raises the complete callback; a second call raises
    // it again.
    virtual void Finish();
    virtual bool IsFinished() const { return m_Finished; }
    virtual void Pause() { m_Paused = true; }
    virtual void UnPause() { m_Paused = false; }
    virtual bool IsPaused() const { return m_Paused; }
    // An empty function clears the callback.
    virtual void SetOnFrameUpdateCallback(const StepCallback& callback) { m_OnFrameUpdate = callback; }
    virtual void SetOnFixedUpdateCallback(const StepCallback& callback) { m_OnFixedUpdate = callback; }
    virtual void SetOnCompleteCallback(const CompleteCallback& callback) { m_OnComplete = callback; }
    // Unpaused, not finished, clocks 0, then OnReset; also for a state never
    // activated.
    virtual void Reset();
    virtual void OnFrameUpdate(const qx::Timestep& step);
    virtual void OnFixedUpdate(const qx::Timestep& step);
    // False: not consumed.
    virtual bool OnEvent(const qx::Event& event);
    virtual void OnActivate();
    virtual void OnDeactivate();
    virtual void OnReset();
    virtual bool EnableHorizonTilt() { return false; }
    // The state of the racing itself: state::InRaceStateComponent answers
    // yes, so that the race component and its state-change event tell it
    // apart without naming the states' classes.
    virtual bool IsRacingState() const { return false; }
    // The seconds a timed state has left (state::CinematicStateComponent
    // answers its duration less its clock); false for an untimed state.
    virtual bool GetTimeLeftSeconds(float& seconds) const
    {
        (void)seconds;
        return false;
    }

    // The race component's steps: skipped while paused or finished; the
    // clock advances and the callback runs even when the hook finished the
    // state during that step.
    void FrameUpdate(const qx::Timestep& step);
    void FixedUpdate(const qx::Timestep& step);

    // Set by race modes on outro cinematics.
    void SetShowHUDMessages(bool show) { m_ShowHUDMessages = show; }
    bool GetShowHUDMessages() const { return m_ShowHUDMessages; }
    // Seconds of frame updates and of fixed steps run while active.
    float GetFrameClock() const { return m_FrameClock; }
    float GetFixedClock() const { return m_FixedClock; }

protected:
    // Locked each time; empty outside a race.
    boost::shared_ptr<IRaceView> GetRaceLayer() const { return m_RaceLayer.lock(); }
    boost::shared_ptr<layers::ZARNScene> GetRaceScene() const { return m_RaceScene.lock(); }
    boost::shared_ptr<qx::Layer> GetGameInterfaceLayer() const { return m_GameInterfaceLayer.lock(); }
    RaceComponent* GetRaceComponent() const;
    boost::shared_ptr<cameras::CameraControllerManager> GetCameraControllerManager() const;

private:
    // Before the services, whose defaults read it.
    IRaceHost* m_RaceHost;
    Services m_Services;
    boost::weak_ptr<qx::Layer> m_GameInterfaceLayer;
    boost::weak_ptr<layers::ZARNScene> m_RaceScene;
    boost::weak_ptr<IRaceView> m_RaceLayer;
    StepCallback m_OnFrameUpdate;
    StepCallback m_OnFixedUpdate;
    CompleteCallback m_OnComplete;
    bool m_ShowHUDMessages;
    bool m_Finished;
    bool m_Paused;
    float m_FrameClock;
    float m_FixedClock;
};

}  // namespace event
}  // namespace zarn
