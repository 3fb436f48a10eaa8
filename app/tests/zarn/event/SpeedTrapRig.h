#pragma once
// A speed trap loaded and initialised as the event loader does it, on the
// checkpoint-race rig: the course's traps at given distances, the cop's
// car a plain car actor like the player's, both drivers with a speed the
// test sets. The cop's car description is the rig's own (standing for the
// game content's shared one); the flashes, the events on the player's car
// and the driver loads are recorded.
//
//     speedtraptest::SpeedTrapRig rig;
//     rig.Build({false, 100.0f, {200.0f, 300.0f, 400.0f}});
//     rig.StartAndRun();
//     rig.SetPlayerSpeed(29.9f); rig.Cross(1);

#include <memory>
#include <vector>

#include <boost/make_shared.hpp>

#include "CheckpointRaceRig.h"
#include "general/components/EventsComponent.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/SpeedTrapDescriptionComponent.h"
#include "zarn/event/speedtrap/SpeedTrapComponent.h"
#include "zarn/track/CrossedCheckLineEvent.h"
#include "zarn/track/TrackCarDirection.h"
#include "zarn/traffic/TrafficManager.h"

namespace speedtraptest {

namespace cs = qx::componentsold;

// A driver whose measured speed the test sets.
class SpeedDriver : public zarn::car::RaycastDriver {
public:
    SpeedDriver(const qx::String& name, bool cop) : zarn::car::RaycastDriver(name, cop) {}
    float GetScaledSpeed() const override { return scaledSpeed; }
    float scaledSpeed = 0.0f;
};

// The mode with the cop car's loading in the rig's hands.
class TestSpeedTrap : public zarn::event::SpeedTrapComponent {
public:
    CarDescriptionPtr LoadCopCarDescription(const qx::String& prefabName) override
    {
        askedPrefabs.push_back(prefabName);
        return prefabCar;
    }
    CarDescriptionPtr GetCopCareerCarDescription() override { return careerCopCar; }
    void OnRaceEnded() override
    {
        ++raceEnds;
        zarn::event::SpeedTrapComponent::OnRaceEnded();
    }

    std::vector<qx::String> askedPrefabs;
    CarDescriptionPtr prefabCar;
    CarDescriptionPtr careerCopCar;
    int raceEnds = 0;
};

struct Flash {
    float seconds, red, green, blue, alpha;
};

inline zarn::event::RaceComponent::CarDescriptionPtr MakeCarDescription(const racetest::ActorPtr& actor)
{
    zarn::car::CarDescriptionComponent* car = new zarn::car::CarDescriptionComponent();
    actor->AddComponent(cs::component_ptr<cs::Component>(car));
    return zarn::event::RaceComponent::CarDescriptionPtr(car, actor);
}

class SpeedTrapRig {
public:
    typedef checkpointtest::CheckpointRaceRig<TestSpeedTrap, zarn::event::description::SpeedTrapDescriptionComponent>
        Base;

    SpeedTrapRig() : copCarActor(boost::make_shared<cs::Actor>(L"cop_box"))
    {
        m_SavedMessageTime = zarn::debug::Tweaks::GetInstance()->m_HUDMessageDisplayTime;
        // The warnings are timed by the HUD's message time, tuned on 2 s.
        zarn::debug::Tweaks::GetInstance()->m_HUDMessageDisplayTime = 2.0f;
        base.description->m_Opponent.PrefabName = L"cop_box";
        base.description->m_Opponent.Health = 700.0f;
        base.description->m_TimeLimit = 100.0f;
        base.description->m_PlayerHealth = 100.0f;
        copCar = MakeCarDescription(copCarActor);
        base.race->prefabCar = copCar;
    }
    ~SpeedTrapRig() { zarn::debug::Tweaks::GetInstance()->m_HUDMessageDisplayTime = m_SavedMessageTime; }
    SpeedTrapRig(const SpeedTrapRig&) = delete;
    SpeedTrapRig& operator=(const SpeedTrapRig&) = delete;

    void Build(const checkpointtest::Course& course)
    {
        base.BuildScene(course);
        // Ambient traffic that the race switches, with no car of its own.
        zarn::traffic::TrafficManager::Services services;
        services.loadPrefab = &racetest::MakeTrafficActor;
        services.firstRoadblockDistance = &racetest::NoRoadblock;
        traffic = boost::make_shared<zarn::traffic::TrafficManager>(
            zarn::traffic::TrafficManager::TrackPtr(), base.scene, *base.scene->GetPhysicsWorld(), 0, 1.0f, 2.0f,
            services);
        base.scene->SetTrafficManager(traffic);
        base.Load();
        zarn::event::RaceComponent::Services raceServices = base.race->GetServices();
        raceServices.m_PlayColouredFlash = [this](float seconds, float red, float green, float blue, float alpha) {
            colouredFlashes.push_back(Flash{seconds, red, green, blue, alpha});
        };
        base.race->SetServices(raceServices);
        base.race->SetDriverLoader([this](zarn::event::EventLoaderTask&,
                                          const zarn::event::RaceComponent::CarDescriptionPtr& car,
                                          const boost::shared_ptr<zarn::car::Controller>& controller,
                                          const qx::String& name,
                                          bool local, bool police, bool, const qx::Color&) {
            loadedCars.push_back(car);
            loadedAsCop.push_back(car && car->m_IsCop);
            const boost::shared_ptr<SpeedDriver> driver = boost::make_shared<SpeedDriver>(name, police);
            const racetest::ActorPtr actor = racetest::MakeCarActor(local ? L"player" : L"cop");
            zarn::track::TrackPositionComponent* position = racetest::AddNew<zarn::track::TrackPositionComponent>(actor);
            driver->SetVehicleActor(actor);
            // As the event loader does: the given controller is the car's own.
            driver->SetRaceController(controller);
            driver->SetController(controller);
            if (local) {
                base.position = position;
                player = driver;
                driver->AddEventListener(&base.driverHeard);
                if (const cs::component_ptr<general::components::EventsComponent> events =
                        actor->FindComponent<general::components::EventsComponent>())
                    events->RegisterEvent(&carHeard);
            } else {
                copPosition = position;
                cop = driver;
            }
            return driver;
        });
        for (const zarn::event::SpeedTrapComponent::CinematicPtr& state :
             {Race().GetCrashOutroState(), Race().GetBustedOutroState(), Race().GetCopCrashOutroState(),
              Race().GetCopSpawnState()})
            if (state)
                state->SetServices(base.recorder.StateServices(base.race));
        base.Initialize();
    }

    // The intro over, the player on the road just past the start.
    void StartAndRun(float start = 100.0f)
    {
        base.StartAndRun();
        Place(start + 1.0f);
        base.driverHeard.ids.clear();
    }

    TestSpeedTrap& Race() const { return *base.race; }
    void Place(float distance)
    {
        base.Place(distance);
        base.position->currentPath = base.path;
    }
    void SetPlayerSpeed(float scaled)
    {
        if (player)
            player->scaledSpeed = scaled;
    }
    void Cross(int trap, int32_t direction = zarn::track::TrackCarDirection::Forwards)
    {
        Race().Event(zarn::track::CrossedCheckLineEvent(base.courseLines.at(static_cast<size_t>(trap - 1)),
                                                        base.Local(), direction));
    }
    void Step(float seconds) { base.Step(seconds); }
    // Rule checks of the step (0.1 s unless given) over the seconds; a
    // step of half a second keeps the clock exact.
    void Run(float seconds, float step = 0.1f)
    {
        for (int i = 0; i < static_cast<int>(seconds / step + 0.5f); ++i)
            base.Step(step);
    }
    // A frame of the race layer: the cinematic states advance.
    void Frame(float seconds = 0.1f)
    {
        Race().FrameUpdate(qx::Timestep(static_cast<int32_t>(seconds * 1000.0f + 0.5f)));
    }
    int Heard(int id) const
    {
        int count = 0;
        for (int heard : base.driverHeard.ids)
            count += heard == id ? 1 : 0;
        return count;
    }
    int CarHeard(int id) const
    {
        int count = 0;
        for (int heard : carHeard.ids)
            count += heard == id ? 1 : 0;
        return count;
    }
    zarn::car::HealthComponent* PlayerHealth() const
    {
        return player ? player->GetActor()->FindComponent<zarn::car::HealthComponent>().get() : nullptr;
    }

    raceendtest::EventIds carHeard;
    Base base;
    racetest::ActorPtr copCarActor;
    zarn::event::RaceComponent::CarDescriptionPtr copCar;
    std::vector<zarn::event::RaceComponent::CarDescriptionPtr> loadedCars;
    std::vector<bool> loadedAsCop;
    std::vector<Flash> colouredFlashes;
    boost::shared_ptr<SpeedDriver> player;
    boost::shared_ptr<SpeedDriver> cop;
    zarn::track::TrackPositionComponent* copPosition = nullptr;
    boost::shared_ptr<zarn::traffic::TrafficManager> traffic;

private:
    float m_SavedMessageTime = 0.0f;
};

}  // namespace speedtraptest
