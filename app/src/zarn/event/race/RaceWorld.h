#pragma once
// One race as it runs, apart from how it is shown: the race scene, the
// driver actions that score bounty and the race component of the event's
// mode, stepped together on the race's own clock.
//
//   frame:      Update(step)       the step scaled (the timestep scale with
//                                  its carried fraction of a millisecond, or
//                                  the debug slow motion outside two-player),
//                                  then the scene, the driver actions, the
//                                  race component, the driver sounds and
//                                  listener, the two-player flow (on the
//                                  unscaled step) and the completion check
//   sub-step:   OnFixedUpdate      the physics world's post-transform
//                                  callback: the achievements, the race
//                                  time, the race component's fixed update,
//                                  then the cars that left the road put
//                                  back on it (OffRoadRespawn)
//   start:      Start()            the scene's updates, the start actions,
//                                  the race component's start
//   restart:    Reset()            the race time, scale and completion, the
//                                  driver actions, race, achievements and
//                                  effects back to the start
//
// A completed race does not move. The paused flag is only read (by the
// player's controller and the HUD): while paused, the pause screen on top of
// the stack reports its update as handled, so nothing below it is updated
// and the race stands still without this object knowing. What the race needs from above
// it (the achievements, the sound listener and pitch, the two-player flow)
// comes as the Services' function objects; an empty one leaves its step
// out.
//
// Threads: constructed on the event loader's worker task, before the race is
// handed over (no other thread sees the scene yet); every other call on the
// game thread, one at a time, inside the frame. No locks of its own.
//
// Owner: the event loader builds it at its race-layer stage and keeps it
// while it lives; the race layer that shows it holds it; the race runner
// and the two-player host's race clock reach it through either. The scene's
// physics world keeps the sub-step callback for the scene's life; once the
// world is gone the callback does nothing, so a scene that outlives its
// world may still be stepped. The scene asks the world for the race's
// objects while both live.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"
#include "vectormath/Vectormath.h"
#include "zarn/event/race/OffRoadRespawn.h"
#include "zarn/layers/scene/ZARNScene.h"

namespace qx {
class Event;
}  // namespace qx

namespace zarn {
namespace layers {
class IDriverActions;
class IRaceComponent;
}  // namespace layers

namespace event {

class RaceWorld : public layers::ZARNScene::IRaceObjects {
public:
    // The two-player states the race sets and reads.
    static constexpr int kTwoPlayerLoading = 3;
    static constexpr int kTwoPlayerRematch = 6;
    // After the scene's post-transform update (10), before its cameras (-20).
    static constexpr int kFixedUpdatePriority = layers::ZARNScene::kRaceLayerFixedUpdatePriority;

    struct Services {
        // The application's two-player session.
        boost::function<bool()> m_HasTwoPlayerGame;
        boost::function<int()> m_GetTwoPlayerState;
        boost::function<void(int)> m_SetTwoPlayerState;
        boost::function<void(const qx::Timestep&)> m_UpdateTwoPlayer;
        // The application's achievements.
        boost::function<void(const qx::Timestep&)> m_UpdateAchievements;
        boost::function<void()> m_ResetAchievements;
        // The sound listener on the player's car: its body's position and
        // velocity in the physics world's frame.
        boost::function<void(const Vectormath::Aos::Vector3&, const Vectormath::Aos::Vector3&)> m_SetListener;
        // The sound's master pitch back to normal, at a restart.
        boost::function<void()> m_ResetMasterPitch;
    };

    // Game-thread work the loader leaves for the race's start, what its
    // worker must not do. Run once, in order, by Start (RunStartActions).
    typedef boost::function<void(RaceWorld&)> StartAction;

    // Any part may be empty: its steps are left out.
    RaceWorld(const boost::shared_ptr<layers::ZARNScene>& scene,
              const boost::shared_ptr<layers::IDriverActions>& driverActions,
              const boost::shared_ptr<layers::IRaceComponent>& raceComponent, const Services& services = Services());
    ~RaceWorld() override;

    RaceWorld(const RaceWorld&) = delete;
    RaceWorld& operator=(const RaceWorld&) = delete;

    // The one who shows the race hands over what it reaches, before the
    // race starts.
    void SetServices(const Services& services) { m_Services = services; }

    // The race's start, as the race layer's insertion runs it with its own
    // overlays placed between the first step and the rest.
    void Start();
    void ActivateScene();
    // Taken first: an action that starts the race again must not run the
    // list twice.
    void RunStartActions();
    // The race component's start; a two-player race is then loading.
    void StartRace();
    void AddStartAction(const StartAction& action) { m_StartActions.push_back(action); }

    // The driver actions see every event first; true when the race
    // component consumed it.
    bool OnEvent(const qx::Event& event);
    // One frame; true on the frame whose step completed the race (once).
    bool Update(const qx::Timestep& step);
    // The physics sub-step, from inside the physics world's step.
    void OnFixedUpdate(const qx::Timestep& step);
    // The driver sounds, then the listener on the player's car.
    void UpdateSound(const qx::Timestep& step);

    // Read by the player's controller and the HUD; the world steps either way.
    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }
    // Scales the race's frame step only. A negative or non-finite scale is
    // refused with a log line.
    void SetTimestepScale(float scale);
    // Scales the race's frame step and the physics sub-steps.
    void SetSimulationSpeed(float speed);
    float GetTimestepScale() const { return m_TimestepScale; }
    void Reset();

    bool IsCompleted() const { return m_Completed; }
    // Milliseconds of fixed steps since the start or the last reset.
    int32_t GetRaceTime() const { return m_RaceTime; }
    void SetRaceTime(int32_t milliseconds) { m_RaceTime = milliseconds; }
    bool HasTwoPlayerGame() const;

    const boost::shared_ptr<layers::ZARNScene>& GetRaceScene() const { return m_RaceScene; }
    const boost::shared_ptr<layers::IRaceComponent>& GetRaceComponent() const { return m_RaceComponent; }
    const boost::shared_ptr<layers::IDriverActions>& GetDriverActions() const { return m_DriverActionManager; }

    // ZARNScene::IRaceObjects: the race component's drivers. No gadget
    // object lies on the road until the gadgets' manager answers here.
    layers::ZARNScene::DriverList GetRaceDrivers() const override;
    void GetOilSlickPositions(orvostl::vector<Vectormath::Aos::Vector3>& out) const override;
    void GetRoadBlockDistances(orvostl::vector<float>& out) const override;
    void GetSpikeStripPositions(orvostl::vector<Vectormath::Aos::Vector3>& out) const override;

private:
    static void InternalFixedUpdateThrough(const boost::weak_ptr<RaceWorld*>& handle, const qx::Timestep& step);
    // The player's car through the race component when there is one (its
    // chase camera turned, a flash), every car through its driver.
    void InternalRespawn(const OffRoadRespawn::RaycastPtr& driver, const track::TrackSplinePointInfo& at);
    // With the two-player debug switch on: the race clock and where each
    // car of the race is, once every kCarTraceInterval of the clock.
    void InternalTraceCars();

    Services m_Services;
    // What the physics world's callback reaches this world through.
    boost::shared_ptr<RaceWorld*> m_FixedUpdateHandle;
    boost::shared_ptr<layers::ZARNScene> m_RaceScene;
    boost::shared_ptr<layers::IRaceComponent> m_RaceComponent;
    boost::shared_ptr<layers::IDriverActions> m_DriverActionManager;
    bool m_Paused;
    int32_t m_RaceTime;
    float m_TimestepScale;
    // The fraction of a millisecond the last scaled step left over.
    float m_ScaledRemainderMilliseconds;
    bool m_Completed;
    // The clock's interval of the last car trace; none yet.
    int32_t m_CarTraceSlot = -1;
    orvostl::vector<StartAction> m_StartActions;
    OffRoadRespawn m_OffRoadRespawn;
};

}  // namespace event
}  // namespace zarn
