/*
 * Answers the race world's questions by starting from Application::GetApplication() on each call
 * and walking to the current race layer, then to its race component or its scene. The host, its
 * nested PowerUpRace and the overdrive query share the same two lookup helpers, so they agree on
 * which race is current. A null at any step ends the walk in a neutral answer such as zero, false,
 * null or an empty list, while a seed request falls back to the clock source. The contact rules
 * reach in here through a query function that one call installs and another clears.
 */
#include "zarn/ApplicationSimulationHost.h"

#include "qx/Layer.h"
#include "zarn/Application.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceComponentAdapter.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/ContactRules.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpRace.h"
#include "zarn/track/IRaceRules.h"
#include "zarn/track/IRaceScene.h"

namespace qx {
namespace app {

namespace {

// The layer is returned as a shared pointer by value, so a caller that keeps it in a local holds
// the layer alive until its own work is done.
boost::shared_ptr<zarn::layers::RaceLayer> CurrentRaceLayer()
{
    const Application* application = Application::GetApplication();
    return application ? application->GetRaceLayer() : boost::shared_ptr<zarn::layers::RaceLayer>();
}

// The race component of the layer's mode, or null.
zarn::event::RaceComponent* RaceOf(const boost::shared_ptr<zarn::layers::RaceLayer>& layer)
{
    if (!layer)
        return nullptr;
    // The layer knows its race only as an IRaceComponent, and a RaceComponent can be reached only
    // when that object is the adapter. The cast turns both a null component and another
    // implementation into null. The result is a raw pointer that keeps nothing alive, so use it
    // within the call and do not store it.
    const zarn::event::RaceComponentAdapter* adapter =
        dynamic_cast<const zarn::event::RaceComponentAdapter*>(layer->GetRaceComponent().get());
    return adapter ? adapter->GetRaceComponent() : nullptr;
}

// The first raycast driver of the current race whose car is the body, and
// whether its gadgets run overdrive.
zarn::physics::DriverOverdrive DriverOverdriveOf(const zarn::physics::RigidBodyComponent* body)
{
    const zarn::event::RaceComponent* race = RaceOf(CurrentRaceLayer());
    // The null body must be refused here: a listed car with no rigid body would otherwise compare
    // equal to it, and its driver would be reported as the match.
    if (!race || !body)
        return zarn::physics::DriverOverdrive::kNoDriver;
    for (const boost::shared_ptr<zarn::car::Driver>& listed : race->GetDrivers()) {
        const zarn::car::RaycastDriver* driver = dynamic_cast<const zarn::car::RaycastDriver*>(listed.get());
        // Cars are matched by the address of their rigid body. Drivers of another kind, or without
        // a car, are passed over before anything is read through them.
        if (!driver || !driver->GetCar() || driver->GetCar()->GetRigidBody().get() != body)
            continue;
        // Once a driver matches, a missing power-up manager counts as kOff, not kNoDriver, so the
        // caller can still tell a driven car from a body nobody drives.
        const boost::shared_ptr<zarn::powerups::PowerUpManager>& gadgets = driver->GetPowerUpManager();
        return gadgets && gadgets->IsPowerUpActive(zarn::powerups::Overdrive) ? zarn::physics::DriverOverdrive::kOn
                                                                               : zarn::physics::DriverOverdrive::kOff;
    }
    return zarn::physics::DriverOverdrive::kNoDriver;
}

}  // namespace

// The installed function keeps no state and finds the race on each query, so one connection serves
// one race after another.
void ConnectContactRulesToGame()
{
    zarn::physics::SetDriverOverdriveQuery(&DriverOverdriveOf);
}

// A default-constructed query replaces the installed function.
void DisconnectContactRulesFromGame()
{
    zarn::physics::SetDriverOverdriveQuery(zarn::physics::DriverOverdriveQuery());
}

// The race of the application's current race layer, asked afresh each time:
// the layer and its race come and go between races.
class ApplicationSimulationHost::PowerUpRace : public zarn::powerups::IPowerUpRace {
public:
    DriverList GetDrivers() const override
    {
        const zarn::event::RaceComponent* race = Race();
        return race ? race->GetDrivers() : DriverList();
    }
    // The local driver comes from the race component and the player driver from the scene, so
    // either can be null while the other is not.
    const zarn::car::Driver* GetLocalDriver() const override
    {
        const zarn::event::RaceComponent* race = Race();
        return race ? race->GetLocalDriver().get() : nullptr;
    }
    const zarn::car::Driver* GetPlayerDriver() const override
    {
        const boost::shared_ptr<zarn::layers::RaceLayer> layer = Layer();
        return layer && layer->GetRaceScene() ? layer->GetRaceScene()->GetPlayer().get() : nullptr;
    }
    // A road race is a race run by the road-race mode or one built on it
    // (the eliminator).
    bool IsRoadRace() const override { return RoadRace() != nullptr; }
    // The road race wants the shared pointer from its own list, so the raw pointer is looked up
    // there first. A driver who is not listed counts as not finished.
    bool DriverCompletedRace(zarn::car::Driver* driver) const override
    {
        const zarn::event::RoadRaceComponent* race = RoadRace();
        if (!race)
            return false;
        for (const DriverPtr& listed : race->GetDrivers())
            if (listed.get() == driver)
                return race->DriverCompletedRace(listed);
        return false;
    }
    bool DriverGoingWrongWay(zarn::car::Driver* driver) const override
    {
        const zarn::event::RaceComponent* race = Race();
        return race && race->DriverGoingWrongWay(driver);
    }
    // Zero stands both for no race and for a driver the race does not list, so a caller cannot
    // tell the two apart from the result.
    uint32_t GetRanking(zarn::car::Driver* driver) const override
    {
        const zarn::event::RaceComponent* race = Race();
        if (!race)
            return 0u;
        for (const DriverPtr& listed : race->GetDrivers())
            if (listed.get() == driver)
                return static_cast<uint32_t>(race->GetRanking(listed));
        return 0u;
    }
    // An event sent while there is no layer or no HUD is dropped, not queued for the next race.
    void PostToHUD(const qx::Event& event) override
    {
        const boost::shared_ptr<zarn::layers::RaceLayer> layer = Layer();
        if (layer && layer->GetHUD())
            layer->GetHUD()->OnEvent(event);
    }
    void PostToCameras(const qx::Event& event) override
    {
        if (zarn::cameras::CameraControllerManager* manager = Cameras())
            manager->OnEvent(event);
    }
    void ApplyScreenShake(float strength, float seconds) override
    {
        if (zarn::cameras::CameraControllerManager* manager = Cameras())
            manager->ApplyScreenShake(strength, seconds);
    }

private:
    static boost::shared_ptr<zarn::layers::RaceLayer> Layer() { return CurrentRaceLayer(); }
    static zarn::event::RaceComponent* Race() { return RaceOf(Layer()); }
    // The cast gives null for no race as well as for a race of another mode, which lets IsRoadRace
    // be a plain null test.
    static const zarn::event::RoadRaceComponent* RoadRace()
    {
        return dynamic_cast<const zarn::event::RoadRaceComponent*>(Race());
    }
    static zarn::cameras::CameraControllerManager* Cameras()
    {
        const boost::shared_ptr<zarn::layers::RaceLayer> layer = Layer();
        return layer && layer->GetRaceScene() ? layer->GetRaceScene()->GetCameraControllerManager().get() : nullptr;
    }
};

ApplicationSimulationHost::ApplicationSimulationHost() : m_PowerUpRace(new PowerUpRace) {}

// Defined here because the unique_ptr must see the complete PowerUpRace to delete it, and the
// header only forward-declares that class.
ApplicationSimulationHost::~ApplicationSimulationHost() = default;

// Past the shut-down: the weakest tier, no options, no record, no race.
int ApplicationSimulationHost::GetTier() const
{
    const Application* application = Application::GetApplication();
    return application ? application->GetTier() : 0;
}

bool ApplicationSimulationHost::UseReducedPhysics() const
{
    const Application* application = Application::GetApplication();
    return application && application->UseReducedPhysics();
}

// The result is a reference, so the empty pointer needs static storage; a local one would be gone
// by the time the caller read it.
const boost::shared_ptr<zarn::gamedata::Options>& ApplicationSimulationHost::GetOptions() const
{
    static const boost::shared_ptr<zarn::gamedata::Options> kNone;
    const Application* application = Application::GetApplication();
    return application ? application->GetOptions() : kNone;
}

const boost::shared_ptr<zarn::track::SpecialObjectManager>& ApplicationSimulationHost::GetSpecialObjectManager() const
{
    static const boost::shared_ptr<zarn::track::SpecialObjectManager> kNone;
    const Application* application = Application::GetApplication();
    return application ? application->GetSpecialObjectManager() : kNone;
}

// The scene is taken from the application directly, not through the race layer as the player
// driver and the cameras are.
boost::shared_ptr<zarn::track::IRaceScene> ApplicationSimulationHost::GetRaceScene() const
{
    const Application* application = Application::GetApplication();
    return application ? application->GetZARNScene() : boost::shared_ptr<zarn::layers::ZARNScene>();
}

zarn::track::IRaceRules* ApplicationSimulationHost::GetRaceRules() const
{
    return RaceOf(CurrentRaceLayer());
}

bool ApplicationSimulationHost::IsRacePaused() const
{
    const boost::shared_ptr<zarn::layers::RaceLayer> layer = CurrentRaceLayer();
    return layer && layer->IsPaused();
}

// This asks the layer's IRaceComponent itself, without RaceOf, so a race that is not behind the
// adapter can also count as running.
bool ApplicationSimulationHost::IsRaceRunning() const
{
    const boost::shared_ptr<zarn::layers::RaceLayer> layer = CurrentRaceLayer();
    const boost::shared_ptr<zarn::layers::IRaceComponent> race =
        layer ? layer->GetRaceComponent() : boost::shared_ptr<zarn::layers::IRaceComponent>();
    return race && race->IsInRaceState();
}

// The object is made with the host and lives as long as it does. It stores no race, so the
// reference stays usable across races.
zarn::powerups::IPowerUpRace& ApplicationSimulationHost::GetPowerUpRace()
{
    return *m_PowerUpRace;
}

zarn::car::ICarEffectStage* ApplicationSimulationHost::GetCarEffectStage() const
{
    return nullptr;
}

uint32_t ApplicationSimulationHost::NextSeed()
{
    const Application* application = Application::GetApplication();
    return application ? application->GetRaceSeedSource().NextSeed() : zarn::event::GetClockSeedSource().NextSeed();
}

// Callers share one generator by reference, so each draw moves the sequence on for the next
// caller.
zarn::car::AIDecisionRandom& ApplicationSimulationHost::GetAIDecisionRandom()
{
    return m_DecisionRandom;
}

}  // namespace app
}  // namespace qx
