#pragma once
// A gadget that records its hooks and ends its activity when told, a seed
// source that answers fixed seeds, the cheat switch set for a scope, a race
// that records what gadgets hand to the HUD and the cameras, and cars built
// in code on one straight main path (in a scene whose host hands the
// gadgets that race, when one is given).

#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/make_shared.hpp>

#include "../track/SimulationHostDouble.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Cheats.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpRace.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace gadgettest {

class RecordingGadget : public zarn::powerups::PowerUp {
public:
    explicit RecordingGadget(zarn::powerups::PowerUpID id) : PowerUp(id) {}

    void PlayRechargingVO() override { calls.push_back("recharging vo"); }
    void PlayChargedVO() override { calls.push_back("charged vo"); }
    void PlayActivatedVO() override { calls.push_back("activated vo"); }
    void OnKeepGraphicAfterDeactivated() override { calls.push_back("keep"); }
    void OnKillGraphicAfterDeactivated() override { calls.push_back("kill"); }
    float GetNitroLevel() const override { return level; }
    void SetNitroLevel(float value) override { level = value; }
    bool IsEffectActive() const override { return effectActive; }

    std::vector<std::string> calls;
    // OnUpdateActive answers this: true ends the gadget's activity.
    bool finished = false;
    float level = 0.0f;
    bool effectActive = true;
    // The host asked while the owner's car gives none (a gadget nobody
    // owns); not owned.
    zarn::track::ISimulationHost* host = nullptr;

protected:
    zarn::track::ISimulationHost* InternalSimulationHost() const override
    {
        zarn::track::ISimulationHost* own = PowerUp::InternalSimulationHost();
        return own ? own : host;
    }
    bool OnUpdateActive(const qx::Timestep&) override
    {
        calls.push_back("update active");
        return finished;
    }
    void OnUpdateInactive(const qx::Timestep&) override { calls.push_back("update inactive"); }
    void OnActivate() override { calls.push_back("activate"); }
    void OnDeactivate() override { calls.push_back("deactivate"); }
    void OnReactivate() override { calls.push_back("reactivate"); }
};

// A seed source that gives the same seed every time; handed to what draws.
class FixedSeeds : public zarn::event::IRaceSeedSource {
public:
    explicit FixedSeeds(uint32_t seed) : m_Seed(seed) {}
    FixedSeeds(const FixedSeeds&) = delete;
    FixedSeeds& operator=(const FixedSeeds&) = delete;

    uint32_t NextSeed() override { return m_Seed; }

private:
    uint32_t m_Seed;
};

class ScopedInstantRecharge {
public:
    ScopedInstantRecharge() { zarn::debug::Cheats::GetInstance()->InstantRecharge = true; }
    ~ScopedInstantRecharge() { zarn::debug::Cheats::GetInstance()->InstantRecharge = false; }
    ScopedInstantRecharge(const ScopedInstantRecharge&) = delete;
    ScopedInstantRecharge& operator=(const ScopedInstantRecharge&) = delete;
};

// Silent: the gadget sounds and voice lines are recorded, as
// "StartJammerSound" or "vo jammer/failed 2" (name, priority).
class RecordingVoice : public zarn::car::CarSoundComponent {
public:
    explicit RecordingVoice(bool cop = false) : CarSoundComponent(false, cop, qx::String()) {}

    void StartJammerSound() override { calls.push_back("StartJammerSound"); }
    void StopJammerSound() override { calls.push_back("StopJammerSound"); }
    void PlayVOCareer(const qx::String& name, int priority) override
    {
        calls.push_back("vo " + std::string(name.begin(), name.end()) + " " + std::to_string(priority));
    }

    std::vector<std::string> calls;
};

// Gives the driver a recording voice on its car actor.
inline RecordingVoice* GiveVoice(zarn::car::RaycastDriver& driver)
{
    RecordingVoice* voice = new RecordingVoice(driver.IsCop());
    driver.GetActor()->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(voice));
    driver.SetSoundComponent(qx::componentsold::component_ptr<zarn::car::CarSoundComponent>(voice, driver.GetActor()));
    return voice;
}

// One gadget event as the HUD or the cameras got it; class names the event
// type, so the two kinds of 1132 differ.
struct PostedEvent {
    int id;
    std::wstring name;
    int powerUp;
    bool flag;
};

template <class E>
bool DescribeAs(const qx::Event& event, PostedEvent& out)
{
    const E* typed = dynamic_cast<const E*>(&event);
    if (!typed)
        return false;
    const qx::String name = E::GetName();
    out = PostedEvent{event.GetEventId(), std::wstring(name.begin(), name.end()), typed->GetPowerUp(),
                      typed->GetFlag()};
    return true;
}

inline PostedEvent Describe(const qx::Event& event)
{
    namespace pu = zarn::powerups;
    PostedEvent out{event.GetEventId(), L"", -1, false};
    DescribeAs<pu::ActivatedPowerUpEvent>(event, out) || DescribeAs<pu::DeactivatedPowerUpEvent>(event, out) ||
        DescribeAs<pu::PowerUpSuccessEvent>(event, out) || DescribeAs<pu::PowerUpFailureEvent>(event, out) ||
        DescribeAs<pu::PowerUpDisableMiniMapEvent>(event, out) ||
        DescribeAs<pu::PowerUpDisablePowerUpsEvent>(event, out);
    return out;
}

// The gadgets' race, handed in through the host of the cars' scene
// (GadgetCars).
class RecordingRace : public zarn::powerups::IPowerUpRace {
public:
    struct Shake {
        float strength;
        float seconds;
    };

    RecordingRace() = default;
    RecordingRace(const RecordingRace&) = delete;
    RecordingRace& operator=(const RecordingRace&) = delete;

    DriverList GetDrivers() const override { return drivers; }
    const zarn::car::Driver* GetLocalDriver() const override { return local; }
    const zarn::car::Driver* GetPlayerDriver() const override { return player; }
    bool IsRoadRace() const override { return roadRace; }
    bool DriverCompletedRace(zarn::car::Driver* driver) const override { return completed.count(driver) > 0; }
    bool DriverGoingWrongWay(zarn::car::Driver* driver) const override { return wrongWay.count(driver) > 0; }
    uint32_t GetRanking(zarn::car::Driver* driver) const override
    {
        const auto found = rankings.find(driver);
        return found == rankings.end() ? 0u : found->second;
    }
    void PostToHUD(const qx::Event& event) override { hud.push_back(Describe(event)); }
    void PostToCameras(const qx::Event& event) override { cameras.push_back(Describe(event)); }
    void ApplyScreenShake(float strength, float seconds) override { shakes.push_back(Shake{strength, seconds}); }

    DriverList drivers;
    const zarn::car::Driver* local = nullptr;
    const zarn::car::Driver* player = nullptr;
    bool roadRace = false;
    std::set<const zarn::car::Driver*> completed;
    std::set<const zarn::car::Driver*> wrongWay;
    std::map<const zarn::car::Driver*, uint32_t> rankings;
    std::vector<PostedEvent> hud;
    std::vector<PostedEvent> cameras;
    std::vector<Shake> shakes;
};

// A controller that only holds its active flag.
class IdleController : public zarn::car::Controller {
protected:
    void OnUpdate(const qx::Timestep&) override {}
    void OnSetVehicle() override {}
    void OnSetTrackComponent() override {}
};

class TrafficCar : public zarn::car::RaycastDriver {
public:
    explicit TrafficCar(const qx::String& name) : RaycastDriver(name, false) {}
    bool IsTraffic() const override { return true; }
};

// Cars on one open main path from 0 to 10000 m along -Z: a car at path
// distance d stands at z = -d, facing down the path (or up it when
// backwards), with a rigid body and under its own active controller (its
// AI substitute beside it, inactive). Given a race, the cars are roots of
// a scene whose host (of the weakest tier and no race scene, as no host)
// hands the gadgets that race; else they are in no scene.
class GadgetCars {
public:
    typedef boost::shared_ptr<zarn::car::RaycastDriver> CarPtr;

    explicit GadgetCars(zarn::powerups::IPowerUpRace* race = nullptr)
        : m_PathActor(boost::make_shared<qx::componentsold::Actor>(L"path"))
    {
        m_Path = new zarn::track::PathComponent();
        m_Path->startDistance = 0.0f;
        m_Path->endDistance = 10000.0f;
        m_PathActor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(m_Path));
        if (race) {
            host = boost::make_shared<tracktest::SimulationHostDouble>();
            host->tier = 0;
            host->powerUpRace = race;
            m_Scene = boost::make_shared<qx::componentsold::Scene>();
            m_Scene->SetContext(host);
        }
    }

    template <class D = zarn::car::RaycastDriver>
    boost::shared_ptr<D> Make(const wchar_t* name, float distance, bool backwards = false, bool cop = false)
    {
        boost::shared_ptr<D> driver = InternalMakeDriver<D>(name, cop);
        driver->SetVehicleActor(MakeActor(name, distance, backwards));
        const boost::shared_ptr<IdleController> own = boost::make_shared<IdleController>();
        driver->SetRaceController(own);
        driver->SetAIController(boost::make_shared<IdleController>());
        driver->SetController(own);
        return driver;
    }

    // Moves the car to another path distance (and place).
    static void Place(zarn::car::Driver& driver, float distance)
    {
        driver.GetTrackPositionComponent()->pathCoordinate.distance = distance;
        driver.GetActor()->GetTransformComponent()->SetLocalPosition(Vectormath::Aos::Vector3(0.0f, 0.0f, -distance));
    }

    boost::shared_ptr<qx::componentsold::Actor> MakeActor(const wchar_t* name, float distance, bool backwards)
    {
        namespace cs = qx::componentsold;
        boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(name);
        actor->AddComponent(cs::transforms::TransformComponent::Create());
        actor->AddComponent(zarn::physics::RigidBodyComponent::Create());
        zarn::track::TrackPositionComponent* position = new zarn::track::TrackPositionComponent();
        actor->AddComponent(cs::component_ptr<cs::Component>(position));
        position->transform =
            cs::component_ptr<cs::transforms::TransformComponent>(actor->GetTransformComponent(), actor);
        position->currentPath = cs::component_ptr<zarn::track::PathComponent>(m_Path, m_PathActor);
        position->pointInfo.tangent = Vectormath::Aos::Vector3(0.0f, 0.0f, backwards ? 1.0f : -1.0f);
        position->pathCoordinate.distance = distance;
        actor->GetTransformComponent()->SetLocalPosition(Vectormath::Aos::Vector3(0.0f, 0.0f, -distance));
        if (m_Scene)
            m_Scene->AddRootActor(actor);
        return actor;
    }

    // The cars' host when a race is given, else null.
    boost::shared_ptr<tracktest::SimulationHostDouble> host;

private:
    template <class D>
    static boost::shared_ptr<D> InternalMakeDriver(const wchar_t* name, bool cop)
    {
        if constexpr (std::is_same<D, zarn::car::RaycastDriver>::value)
            return boost::make_shared<D>(qx::String(name), cop);
        else
            return boost::make_shared<D>(qx::String(name));
    }

    boost::shared_ptr<qx::componentsold::Actor> m_PathActor;
    zarn::track::PathComponent* m_Path;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
};

// Gives the gadget a state in the driver's own manager, so that the
// gadget's owner is that driver. The state charges in 10 s with a 1 s
// cooldown.
inline boost::shared_ptr<zarn::powerups::PowerUpState>
GiveGadget(zarn::car::RaycastDriver& driver, const boost::shared_ptr<zarn::powerups::PowerUp>& gadget)
{
    const boost::shared_ptr<zarn::powerups::PowerUpState> state =
        boost::make_shared<zarn::powerups::PowerUpState>(gadget, 1.0f, 10.0f, 10.0f);
    driver.GetPowerUpManager()->AddPowerUp(state);
    return state;
}

}  // namespace gadgettest
