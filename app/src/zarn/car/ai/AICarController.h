#pragma once
// Drives every computer-controlled car: AI racers, AI police and the AI
// substitute that takes over any driver whose driving the race takes over.
// Every fixed step it writes the car's six inputs in four layers:
// - longitudinal: throttle, brake, handbrake and reverse targets reached at
//   a rate, rubber banding against a target driver, nitro and gadget timing;
// - lateral: a target offset from the track's centre line that the steering
//   assist holds, moved by steering noise, avoidance of racers and traffic,
//   fork prediction, pull-over and the chase controllers' event logic;
// - recovery: reversing out when stuck, U-turn, holding stopped on request;
// - damage gating: the car's damage switched off while nothing threatens it.
//
// The chase controllers derive from this class and override its hooks.
//
// Owner and thread: held by shared pointer by its driver; listens to its
// vehicle's events from OnSetVehicle until it is destroyed or given another
// vehicle. Made and given its car on the event loader's worker thread,
// updated on the game thread inside the fixed step, never both at once; the
// decision draws all AI cars share are locked.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "general/components/EventsComponent.h"
#include "qx/IEventListener.h"
#include "qx/OrvoSTL.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/ai/RubberBanding.h"
#include "zarn/car/control/BrakeAssistController.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/control/SteeringAssistController.h"
#include "zarn/event/description/OpponentsComponent.h"
#include "zarn/event/simulation/IPowerUpChargeTimes.h"

namespace qx {
namespace componentsold {
class Scene;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace track {
class IRaceRules;
class PathNodeComponent;
class TrackPositionComponent;
}  // namespace track
namespace traffic {
class TrafficManager;
}

namespace car {

class AIDecisionRandom;
class Driver;
class HealthComponent;
class RacerBroadphase;
struct RacerQuery;
class RaycastCarComponent;

// The box of a car for collision prediction: 2.0 wide, 1.13 high, 4.65
// long (m).
extern const Vectormath::Aos::Vector3 CAR_SIZE;

class AICarController : public Controller, public qx::IEventListener, public event::IPowerUpChargeTimes {
public:
    enum Input {
        kInputThrottle = 0,
        kInputBrake = 1,
        kInputHandbrake = 2,
        kInputReverse = 3,
        kInputSteering = 4,  // degrees
        kInputDrift = 5,
    };

    // Rate given by the target setters (units per second).
    static constexpr float kFastRatePerSecond = 128.0f;
    static constexpr float kRadiansToDegrees = 57.29578f;
    // Steering is written only above this forward speed (m/s).
    static constexpr float kMinSteeringSpeed = 0.5f;
    static constexpr float kDamageWindowSeconds = 5.0f;
    // An obstacle is passed with this much room beside its width (m).
    static constexpr float kAvoidanceMarginMetres = 1.75f;
    // Collision times below this steer fully round the obstacle (s).
    static constexpr float kAvoidanceFullTimeSeconds = 0.2f;
    static constexpr float kTrafficMaxTimeSeconds = 5.0f;
    static constexpr float kTrafficLateralMarginMetres = 1.25f;
    static constexpr float kForkSteerMetresPerSecond = 5.0f;
    static constexpr float kForkCentreBandMetres = 2.0f;
    static constexpr float kPullOverEdgeMetres = 2.0f;
    static constexpr float kPullOverSpeedLimit = 40.0f;

    // Result of the two collision queries.
    struct CollisionInfo {
        // Time of impact of the nearest predicted collision; the caller
        // sets the largest float before a query.
        float time;
        // Lateral offset from the spline of what would be hit.
        float offset;
        // CAR_SIZE's width for a racer, the radius for a traffic car.
        float width;
        // The obstacle's speed (m/s).
        float speed;
    };

    // One of throttle, brake, handbrake and reverse: the value moves toward
    // the target by rate x step and stops there. Targets may exceed 1.
    struct InputChannel {
        float value = 0.0f;
        float target = 0.0f;
        float rate = 0.0f;

        void Advance(float seconds);
        void Set(float newTarget, float newRate)
        {
            target = newTarget;
            rate = newRate;
        }
    };

    // What the controller reaches outside its car. Empty members read the
    // running game's (the race rules, roadblocks and spike strips of the
    // race being played, from the simulation host of the car's scene; plain
    // AI driving as the debug option AIFollowTrackOnly says).
    struct Services {
        boost::function<track::IRaceRules*()> getRace;
        // The debug option that makes every AI car drive plainly.
        boost::function<bool()> isPlainAIDriving;
        // Main-path distances of the roadblocks standing on the track.
        boost::function<void(orvostl::vector<float>&)> getRoadblockDistances;
        // World positions of the spike strips lying on the track.
        boost::function<void(orvostl::vector<Vectormath::Aos::Vector3>&)> getSpikeStripPositions;
        // The decision draws of the race the controller is made for (the
        // race scene's, AIDecisionRandom.h); not owned. Null: those of its
        // car's scene, else those of no race. The race modes hand it in,
        // as a controller draws before its car joins the race scene.
        AIDecisionRandom* decisionRandom = nullptr;
    };

    typedef event::OpponentsComponent::OpponentDescription OpponentDescription;
    typedef SteeringAssistController::TrackDirection TrackDirection;

    // The services of a controller made for the race of the scene (the race
    // scene's component scene; null: no race): its decision draws, nothing
    // else.
    static Services RaceServices(const qx::componentsold::Scene* raceScene);

    AICarController(const boost::shared_ptr<traffic::TrafficManager>& trafficManager, TrackDirection direction,
                    bool uTurnAllowed);
    AICarController(const boost::shared_ptr<traffic::TrafficManager>& trafficManager, TrackDirection direction,
                    bool uTurnAllowed, const Services& services);
    ~AICarController() override;

    void Reset() override;
    bool OnEvent(const qx::Event& event) override;

    virtual void SetDifficulty(float difficulty);
    virtual void SetOpponentDescription(const OpponentDescription& description);
    virtual void SetMaxNitroWaitTime(float seconds);
    // The local player's driver of the running race; empty without one.
    virtual boost::shared_ptr<Driver> GetRubberBandingTarget() const;
    // Maximum nitro wait x u, u uniform in [0.5, 1].
    virtual float GetTimeUntilNitro();
    // Uniform in the description's [PowerupTimerMin, PowerupTimerMax].
    virtual float GetTimeUntilPowerup();
    // The description's time pair of the gadget; two zeros (the gadget
    // state's own times) for nitro, which charges by its own rules, and for
    // an id that names no gadget.
    void GetPowerUpChargeTimes(powerups::PowerUpID id, float& minimumSeconds, float& maximumSeconds) const override;

    void SetCorneringSpeedScale(float scale);
    void SetAccelerationPosition(float target);
    void SetBrakePosition(float target);

    bool IsUsingNitro() const;
    bool IsTargetCarBoosting() const;
    // Along the track's forward direction at this car (reversed when
    // travelling backwards); positive when the driver is ahead.
    float GetSignedDistanceToDriver(const Driver& driver) const;
    bool IsGoingSameDirectionAsDriver(const Driver& driver) const;

    // Both reset info.time only when they record a hit; the caller sets it
    // to the largest float first. True when a hit was recorded.
    bool GetNearestRacerCollisionForOffset(float offset, CollisionInfo& info) const;
    bool GetNearestTrafficCollisionForOffset(float offset, CollisionInfo& info) const;

    // The racer query answers through the broadphase when one is given
    // (shared by every AI controller of the race), else by testing every
    // driver.
    void SetRacerBroadphase(const boost::shared_ptr<RacerBroadphase>& broadphase) { m_Broadphase = broadphase; }
    const boost::shared_ptr<RacerBroadphase>& GetRacerBroadphase() const { return m_Broadphase; }

    // Public switches of the race framework and the race modes.
    void SetStopped(bool stopped) { m_Stopped = stopped; }
    bool IsStopped() const { return m_Stopped; }
    void SetSubstitute(bool substitute) { m_Substitute = substitute; }
    bool IsSubstitute() const { return m_Substitute; }
    void SetStuckDetection(bool on) { m_StuckDetection = on; }
    bool GetStuckDetection() const { return m_StuckDetection; }
    void SetIgnoreTraffic(bool ignore) { m_IgnoreTraffic = ignore; }
    bool GetIgnoreTraffic() const { return m_IgnoreTraffic; }
    void SetIgnoreRacers(bool ignore) { m_IgnoreRacers = ignore; }
    bool GetIgnoreRacers() const { return m_IgnoreRacers; }
    void SetPullOverRequested(bool requested) { m_PullOverRequested = requested; }
    bool IsPullOverRequested() const { return m_PullOverRequested; }
    bool IsPulledOver() const { return m_PulledOver; }
    void SetForkPrediction(bool on) { m_ForkPrediction = on; }
    bool GetForkPrediction() const { return m_ForkPrediction; }
    // The wait that the first update's draw of the powerup timer scales;
    // the description's PowerupTimerMax unless set.
    void SetMaxPowerupWaitTime(float seconds) { m_MaxPowerupWait = seconds; }
    float GetMaxPowerupWaitTime() const { return m_MaxPowerupWait; }

    const OpponentDescription& GetOpponentDescription() const { return m_Description; }
    float GetDifficulty() const { return m_Difficulty; }
    float GetCorneringSpeedScale() const { return m_CorneringSpeedScale; }
    float GetMaxNitroWaitTime() const { return m_MaxNitroWait; }
    float GetNitroTimer() const { return m_NitroTimer; }
    float GetPowerupTimer() const { return m_PowerupTimer; }
    float GetStuckTimer() const { return m_StuckTimer; }
    bool IsReversing() const { return m_Reversing; }
    bool IsInControl() const { return m_InControl; }
    int GetForkSide() const { return m_ForkSide; }
    TrackDirection GetDirection() const { return m_Direction; }
    const boost::shared_ptr<traffic::TrafficManager>& GetTrafficManager() const { return m_TrafficManager; }
    const InputChannel& GetThrottle() const { return m_Throttle; }
    const InputChannel& GetBrake() const { return m_Brake; }
    const InputChannel& GetHandbrake() const { return m_Handbrake; }
    const InputChannel& GetReverse() const { return m_Reverse; }
    const RubberBandingController& GetRubberBanding() const { return m_RubberBanding; }
    const boost::shared_ptr<SteeringAssistController>& GetSteeringAssist() const { return m_SteeringAssist; }
    const boost::shared_ptr<BrakeAssistController>& GetBrakeAssist() const { return m_BrakeAssist; }
    const qx::componentsold::component_ptr<RaycastCarComponent>& GetCar() const { return m_Car; }
    const qx::componentsold::component_ptr<track::TrackPositionComponent>& GetTrackPosition() const
    {
        return m_TrackPosition;
    }

    // Input 5 at a forward speed (m/s) while accelerating without braking.
    static float DriftFactorForSpeed(float speed);

protected:
    void OnActivate() override {}
    void OnDeactivate() override;
    void OnUpdate(const qx::Timestep& step) override;
    void OnSetVehicle() override;
    void OnSetTrackComponent() override {}

    // Main-path distances of the roadblocks standing on the track: the
    // services' when given, else those of the race's road-object record.
    void InternalRoadblockDistances(orvostl::vector<float>& out) const;

    // Hooks of the chase controllers, in the order the update calls them.
    virtual bool OnCarCollision(const qx::Event& event);
    virtual void OnUpdateRubberBanding(const qx::Timestep& step);
    virtual void OnUpdateNitro(const qx::Timestep& step);
    virtual bool ShouldUseNitro() { return true; }
    virtual bool ShouldUpdateNitroTimer() { return true; }
    virtual bool OnUsePowerup() { return false; }
    virtual void OnUpdateLateralOffsetNoise(const qx::Timestep& step);
    virtual void OnUpdateCarAvoidance(const qx::Timestep& step);
    virtual void OnUpdatePullOver(const qx::Timestep& step);
    virtual void OnUpdateEventLogicPreTraffic(const qx::Timestep&) {}
    virtual void OnUpdateEventLogicPostTraffic(const qx::Timestep&) {}

    void OnUpdateStuckAction(const qx::Timestep& step);
    void OnUpdateBranchPrediction(const qx::Timestep& step);
    // The running race, or null.
    track::IRaceRules* InternalRace() const;
    // The race's decision draws: those handed in, else those of the car's
    // scene (AIDecisionRandom.h), else those of no race.
    AIDecisionRandom& InternalDecisionRandom() const;
    bool InternalIsPlainAIDriving() const;
    bool InternalHasValidTrackPosition() const;
    // Signed main-path distance from this car to the driver (sign flipped
    // travelling backwards); 0 when either has no path.
    float InternalMainPathDistanceTo(const Driver& driver) const;
    float InternalForwardSpeed() const;
    Vectormath::Aos::Vector3 InternalTrackForward() const;
    void InternalUpdateDamageGating();
    void InternalUpdateLateral(const qx::Timestep& step, bool plain);
    // The assists anew for a changed direction of travel, keeping their
    // lateral targets.
    void InternalRemakeAssists();
    // Traffic (unless ignored), then racers (unless ignored) at the offset,
    // into one info whose time starts at the largest float.
    bool InternalQueryObstacles(float offset, CollisionInfo& info) const;
    bool InternalMakeRacerQuery(float offset, RacerQuery& query) const;
    // -1, 0 or +1: the side of the fork after the node that the shorter
    // route lies on.
    int InternalForkSide(const track::PathNodeComponent* node) const;

    InputChannel m_Throttle;
    InputChannel m_Brake;
    InputChannel m_Handbrake;
    InputChannel m_Reverse;
    bool m_Stopped;
    OpponentDescription m_Description;
    float m_Difficulty;
    float m_CorneringSpeedScale;
    qx::componentsold::component_ptr<RaycastCarComponent> m_Car;
    qx::componentsold::component_ptr<track::TrackPositionComponent> m_TrackPosition;
    boost::shared_ptr<BrakeAssistController> m_BrakeAssist;
    boost::shared_ptr<SteeringAssistController> m_SteeringAssist;
    boost::shared_ptr<traffic::TrafficManager> m_TrafficManager;
    qx::componentsold::component_ptr<HealthComponent> m_Health;
    RubberBandingController m_RubberBanding;
    float m_MaxNitroWait;
    float m_NitroTimer;
    bool m_NitroFired;
    float m_PowerupTimer;
    bool m_FirstUpdate;
    float m_SavedGripFactor;
    float m_SavedRollDamping;
    bool m_Substitute;
    bool m_StuckDetection;
    float m_StuckTimer;
    bool m_Reversing;
    TrackDirection m_Direction;
    bool m_UTurnAllowed;
    bool m_IgnoreTraffic;
    bool m_IgnoreRacers;
    bool m_PullOverRequested;
    bool m_PulledOver;
    bool m_ForkPrediction;
    int m_ForkSide;
    const void* m_LastTrackPiece;
    const void* m_LastNextPiece;
    float m_NoiseTime;
    float m_MaxPowerupWait;
    bool m_InControl;

private:
    Services m_Services;
    boost::shared_ptr<RacerBroadphase> m_Broadphase;
    // The vehicle's events component, left on destruction or a new vehicle.
    general::components::EventRegistration m_Registration;
};

}  // namespace car
}  // namespace zarn
