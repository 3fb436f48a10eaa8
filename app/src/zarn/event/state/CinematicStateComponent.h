#pragma once
// The race state of intros, outros and other scripted moments. It carries no
// script of its own: on every activation it gathers the cinematic steps on
// its actor and below it (own components first, then each child depth
// first), activates them together, steps the unfinished ones and finishes
// on the first frame on which all of them have finished. A state without
// steps finishes on its first frame update.
//
// While the state runs, the racer's and the cop's cars take no ordinary
// damage; their damage flags come back as they were when the state ends,
// and also when it is deactivated or reset before its steps finished (a
// restart during the intro must not leave the cars invulnerable). Each
// activation saves and restores once.
//
// The state also answers for its steps where its targets are: the start
// line, the finish line, the racer's car and the cop's car.
//
// Game thread only. The race component or race mode sets the cars, lines and
// track when it builds the race. Scene data: "Target", integer (0).

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <boost/function.hpp>

#include "qx/OrvoSTL.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector3.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceStateComponent.h"

namespace zarn {
namespace car {
class RaycastDriver;
}  // namespace car
namespace traffic {
class TrafficDriver;
}  // namespace traffic
namespace track {
class PathComponent;
class TrackComponent;
class TrackFixedPositionComponent;
}  // namespace track

namespace event {
namespace state {

class AnimatedCutsceneComponent;
class CinematicComponent;

enum CinematicTarget : int32_t {
    kCinematicTargetStartLine = 0,
    kCinematicTargetFinishLine = 1,
    kCinematicTargetRacer = 2,
    kCinematicTargetCop = 3,
    // Whatever the state's own target is.
    kCinematicTargetOwn = 4,
};

class CinematicStateComponent : public RaceStateComponent {
public:
    typedef boost::shared_ptr<car::RaycastDriver> DriverPtr;
    typedef qx::componentsold::component_ptr<track::TrackFixedPositionComponent> LinePtr;
    typedef qx::componentsold::component_ptr<track::TrackComponent> TrackPtr;
    typedef qx::componentsold::component_ptr<track::PathComponent> PathPtr;
    typedef qx::componentsold::component_ptr<CinematicComponent> StepPtr;

    typedef orvostl::vector<boost::shared_ptr<traffic::TrafficDriver>> TrafficCarList;

    // What the steps reach beyond the race component and the cameras. An
    // empty function leaves its step out; by default each asks the race
    // layer and race scene of the current activation.
    struct CinematicServices {
        // RaceLayer::SetSimulationSpeed: the race layer's timestep scale
        // and the physics world's speed together.
        boost::function<void(float)> m_SetSimulationSpeed;
        // PhysicsWorld::SetTimeScale of the race scene's world alone: the
        // race's frame steps keep their pace.
        boost::function<void(float)> m_SetPhysicsTimeScale;
        // One car's controller, activity, body and collision state.
        boost::function<void(car::RaycastDriver&, RaceComponent::DriverStateMod)> m_SetStateForRaycastDriver;
        // SoundManager::SetCategoryVolume, at once.
        boost::function<void(const wchar_t*, float)> m_SetCategoryVolume;
        // The cars of the scene's traffic manager in its order; empty
        // without one.
        boost::function<TrafficCarList()> m_GetTrafficCars;
        // The traffic manager's spawning flag; nothing without one.
        boost::function<void(bool)> m_SetTrafficSpawning;
    };

    CinematicStateComponent();
    ~CinematicStateComponent() override;

    void SetCinematicServices(const CinematicServices& services) { m_CinematicServices = services; }
    const CinematicServices& GetCinematicServices() const { return m_CinematicServices; }
    // The race scene's track, or the one set here when there is no scene.
    TrackPtr GetSceneTrackComponent() const;

    // "CinematicStateComponent", parent "RaceState".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Calls LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "Target"; absent, unreadable or outside 0..4 reads 0 (the start line)
    // with a log line for a value out of range.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // A value outside 0..4 is refused with a log line.
    virtual void SetTarget(CinematicTarget target);
    virtual CinematicTarget GetTarget() const { return m_Target; }
    // Held weakly: a car that goes away answers as no car.
    virtual void SetRacer(const DriverPtr& racer) { m_Racer = racer; }
    virtual void SetCop(const DriverPtr& cop) { m_Cop = cop; }
    virtual void SetStartLinePosition(const LinePtr& line) { m_StartLine = line; }
    virtual void SetFinishLinePosition(const LinePtr& line) { m_FinishLine = line; }
    virtual void SetTrackComponent(const TrackPtr& track) { m_Track = track; }
    virtual DriverPtr GetRacer() const { return m_Racer.lock(); }
    virtual DriverPtr GetCop() const { return m_Cop.lock(); }
    virtual LinePtr GetStartLinePosition() const { return m_StartLine; }
    virtual LinePtr GetFinishLinePosition() const { return m_FinishLine; }

    void OnFrameUpdate(const qx::Timestep& step) override;
    void OnFixedUpdate(const qx::Timestep& step) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnReset() override;

    // Target 4 is replaced by GetTarget() first; a state whose own target is
    // 4 then matches nothing.
    DriverPtr GetTargetDriver(CinematicTarget target) const;
    // The line's spline point or the car's position; zero otherwise (also
    // for a car that has gone away).
    Vectormath::Aos::Vector3 GetTargetPosition(CinematicTarget target) const;
    // A line: a yaw about the vertical facing along the track; a car: its
    // rotation turned half a turn about the vertical; identity otherwise.
    Vectormath::Aos::Quat GetTargetOrientation(CinematicTarget target) const;
    float GetTargetSplineDistance(CinematicTarget target) const;
    PathPtr GetTargetPath(CinematicTarget target) const;
    // The track's height at (x, 0, z); 0 without a track or where it has none.
    float CalcGroundHeight(float x, float z) const;
    // The cutscene on the state's own actor, to which a race mode adds its
    // grid; empty when there is none.
    qx::componentsold::component_ptr<AnimatedCutsceneComponent> FindCutsceneComponent() const;

    // Seconds of fixed steps since activation, never beyond the duration;
    // the HUD's countdown shows duration - clock.
    float GetCinematicClock() const { return m_Clock; }
    // The longest duration of the steps, taken at activation.
    float GetCinematicDuration() const { return m_Duration; }
    bool GetTimeLeftSeconds(float& seconds) const override
    {
        seconds = m_Duration - m_Clock;
        return true;
    }
    const orvostl::vector<StepPtr>& GetCinematicComponents() const { return m_Components; }

    // What the steps reach through their state.
    using RaceStateComponent::GetCameraControllerManager;
    using RaceStateComponent::GetRaceComponent;
    using RaceStateComponent::GetRaceLayer;
    using RaceStateComponent::GetRaceScene;

private:
    CinematicTarget InternalResolve(CinematicTarget target) const;
    LinePtr InternalLine(CinematicTarget target) const;
    void InternalSaveDamageFlags();
    void InternalRestoreDamageFlags();

    CinematicServices InternalApplicationCinematicServices();

    CinematicServices m_CinematicServices;
    orvostl::vector<StepPtr> m_Components;
    boost::weak_ptr<car::RaycastDriver> m_Racer;
    boost::weak_ptr<car::RaycastDriver> m_Cop;
    LinePtr m_StartLine;
    LinePtr m_FinishLine;
    CinematicTarget m_Target;
    TrackPtr m_Track;
    float m_Clock;
    float m_Duration;
    bool m_SavedCopDamage;
    bool m_SavedRacerDamage;
    // The flags of this activation are still to be given back.
    bool m_DamageOwed;
};

}  // namespace state
}  // namespace event
}  // namespace zarn
