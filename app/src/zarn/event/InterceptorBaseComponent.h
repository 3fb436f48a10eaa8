#pragma once
// The base of the chase modes: a race with a police car and the car it
// chases. What the chases share lives here: the start line, the police
// helicopter, the event's objectives, the health and gadgets of every car,
// the loading of one chase car, the two chase AI controllers, the cop
// player's notice that the racer has turned around, the test which of two
// cars is ahead, the random race music and the reset of the shared state.
// The helicopter reads the cop and whether it may leave its patrol.
//
// Threads and owner as for every race component: made by the scene
// deserializer, initialised (Initialize, LoadCar, LoadChopper,
// LocateStartLine) on the loader's worker task, then driven on the game
// thread only; the race-type actor owns it. The helicopter actor is shared
// with the race scene once loaded.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/event/OpponentsComponent.h"
#include "zarn/event/RaceComponent.h"

namespace qx {
class Event;
}  // namespace qx

namespace zarn {
namespace car {
class Controller;
class Driver;
class HealthComponent;
class RaycastDriver;
}  // namespace car
namespace objects {
class ChopperComponent;
}  // namespace objects
namespace track {
class CrossableLine;
}  // namespace track
namespace event {
namespace objectives {
class ValueBasedObjectivesComponent;
}  // namespace objectives

class InterceptorBaseComponent : public RaceComponent {
public:
    typedef boost::shared_ptr<car::RaycastDriver> RaycastDriverPtr;
    typedef qx::componentsold::component_ptr<objects::ChopperComponent> ChopperPtr;
    typedef qx::componentsold::component_ptr<objectives::ValueBasedObjectivesComponent> ObjectivesPtr;
    typedef qx::componentsold::component_ptr<car::HealthComponent> HealthPtr;

    // Answers of CheckDriverChasingOtherDriver.
    static constexpr int32_t kDriverBehind = 0;
    static constexpr int32_t kDriverAhead = 1;
    static constexpr int32_t kDriversNotComparable = 2;

    // The opponent must hold a new direction this long before the cop
    // player hears that it turned around, milliseconds.
    static constexpr int32_t kTurnaroundMilliseconds = 2000;
    static const wchar_t* const kTurnaroundMessage;    // "COP_NOTIFY_RACERTURNEDAROUND"
    static const wchar_t* const kTurnaroundVoiceLine;  // "racer_uturn/uturn"
    static constexpr int kTurnaroundVoicePriority = 1;

    // The player's car rights itself after lying off its wheels too long;
    // every other car takes damage instead.
    static constexpr uint32_t kLocalFlipResponse = 6;
    static constexpr uint32_t kOtherFlipResponse = 1;
    // Every car starts with this much health; the modes set the real
    // maximum once the car is loaded.
    static constexpr float kInitialMaxHealth = 100.0f;

    // What the base reaches outside its race. An empty function leaves its
    // step out.
    struct PursuitServices {
        // Loads the police helicopter prefab for the task's scene (its
        // spotlight on) and returns its root actor; empty when the event
        // has none.
        boost::function<boost::shared_ptr<qx::componentsold::Actor>(EventLoaderTask&)> m_LoadChopper;
        // One of the composed race music tracks, chosen at random, started
        // without forcing a restart.
        boost::function<void()> m_StartComposedMusic;
    };
    // The event loader's helicopter and the sound manager's composed music.
    static PursuitServices GetApplicationPursuitServices();

    InterceptorBaseComponent();
    ~InterceptorBaseComponent() override;

    // "InterceptorBaseComponent", parent "RaceComponent", no create
    // function: only the chase modes make components.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;

    void SetPursuitServices(const PursuitServices& services) { m_PursuitServices = services; }

    // The mode calls it first: the race description, the start line and
    // the objectives. Without a start line the event cannot be raced: a log
    // line, and HasInitialisationFailed answers true (the loader refuses the
    // event).
    void Initialize(EventLoaderTask& task) override;
    int32_t GetRanking(const DriverPtr& driver) const override;
    void StartMusic() override;
    // Every car gets a health component (damage tables by side) and its
    // gadgets.
    void OnDriverAdded(const DriverPtr& driver) override;
    // Health back to full, the health-line flags cleared, the helicopter
    // reset, the turnaround watch restarted (it keeps its opponent).
    void OnReset() override;
    // The race timer stopped at 0 and every car reset.
    void OnStartRace() override;

    // The police driver of the chase; empty until a mode has one.
    virtual RaycastDriverPtr GetCop() const;
    // True once the helicopter may leave the cop and go after the target.
    virtual bool ChopperShouldLeavePatrol() const;
    // The car the local player is up against; may be empty.
    virtual RaycastDriverPtr GetOpponent() const;
    // The rule check of every fixed step of the in-race state; the base
    // gives the cop player's turnaround notice, and every mode calls it
    // first.
    virtual void InRaceCallback(const qx::Timestep& step);

    // The chase AI controllers over the race scene's traffic, driving by
    // the opponent's description.
    boost::shared_ptr<car::Controller> CreateCopAIController(EventLoaderTask& task,
                                                             const OpponentsComponent::OpponentDescription& opponent) const;
    boost::shared_ptr<car::Controller>
    CreateRacerAIController(EventLoaderTask& task, const OpponentsComponent::OpponentDescription& opponent) const;

    // One chase car on the side its description's cop-car flag names.
    RaycastDriverPtr LoadCar(EventLoaderTask& task, const wchar_t* name, const CarDescriptionPtr& car,
                             const boost::shared_ptr<car::Controller>& controller, bool local, const qx::Color& colour);
    // One chase car on the given side, whatever the (shared) description
    // says: a police car white whatever the colour, the flip response and
    // health link by side, its own controller the one it was loaded with.
    // Null, with a log line, when the car does not load.
    RaycastDriverPtr LoadCar(EventLoaderTask& task, const wchar_t* name, const CarDescriptionPtr& car,
                             const boost::shared_ptr<car::Controller>& controller, bool local, bool cop,
                             const qx::Color& colour);
    // The police helicopter in the race scene, when the event has one.
    void LoadChopper(EventLoaderTask& task);
    // The start line from the event data's start-line name; false, with a
    // log line, when there is none.
    bool LocateStartLine(EventLoaderTask& task);

    // 1 when a is ahead of b along a's own direction of travel, 0 when it
    // is behind, 2 when the two cannot be compared (a car or its track
    // position missing, both on branches, or the other inside a's branch).
    int32_t CheckDriverChasingOtherDriver(const car::Driver* a, const car::Driver* b) const;

    // The driver's health link as the component on its car, or empty.
    static HealthPtr GetHealthLink(const car::Driver* driver);
    // The health component on the driver's car actor, or empty.
    static HealthPtr GetCarHealth(const car::Driver* driver);

    const boost::shared_ptr<track::CrossableLine>& GetStartLine() const { return m_StartLine; }
    const ChopperPtr& GetChopper() const { return m_Chopper; }
    const boost::shared_ptr<qx::componentsold::Actor>& GetChopperActor() const { return m_ChopperActor; }
    const ObjectivesPtr& GetObjectives() const { return m_Objectives; }
    bool HasInitialisationFailed() const override { return m_InitialisationFailed; }

    bool IsLowHealthLineGiven() const { return m_LowHealthLineGiven; }
    bool IsCriticalHealthLineGiven() const { return m_CriticalHealthLineGiven; }
    const DriverPtr& GetWatchedOpponent() const { return m_WatchedOpponent; }
    int32_t GetWatchedDirection() const { return m_WatchedDirection; }
    int32_t GetTurnaroundMilliseconds() const { return m_TurnaroundTime; }

protected:
    void SetLowHealthLineGiven(bool given) { m_LowHealthLineGiven = given; }
    void SetCriticalHealthLineGiven(bool given) { m_CriticalHealthLineGiven = given; }
    // A mode whose own set-up finds the event unusable.
    void SetInitialisationFailed() { m_InitialisationFailed = true; }
    // At a chase's end every driver's gadgets keep their graphics and are
    // called off, all but the roadblocks after a crash.
    void CancelChaseGadgets(bool crash) const;
    // Nitro off on the car (nothing without a car or engine).
    static void DisableCarNitro(const car::RaycastDriver* driver);
    // The event on the car actor's events component, when it has one.
    static void PostToCar(const car::RaycastDriver* driver, const qx::Event& event);
    // The chases' results records: the host's local driver's result, then
    // the opponent's; a client takes its own and the host's from the
    // record, checked as values from the other device (the mode names
    // itself in the log lines). The byte form drops a wrong-sized record.
    multiplayer::HostResult MakeChaseResults();
    void ApplyChaseResults(const multiplayer::HostResult& result, const char* mode);
    bool ApplyChaseResultsRecord(const uint8_t* bytes, size_t size, const char* mode);

private:
    void InternalUpdateTurnaround(const qx::Timestep& step);

    PursuitServices m_PursuitServices;
    boost::shared_ptr<track::CrossableLine> m_StartLine;
    ChopperPtr m_Chopper;
    boost::shared_ptr<qx::componentsold::Actor> m_ChopperActor;
    bool m_LowHealthLineGiven;
    bool m_CriticalHealthLineGiven;
    ObjectivesPtr m_Objectives;
    DriverPtr m_WatchedOpponent;
    int32_t m_WatchedDirection;
    int32_t m_TurnaroundTime;
    bool m_InitialisationFailed;
};

}  // namespace event
}  // namespace zarn
