#pragma once
// A small race for the EMP and the spike strip: raycast drivers on a
// looped main path of kLapLength metres, placed by hand (their main-path
// distance and their car's world position are set apart, so a test can put
// a car just across the lap seam yet right in front), each with an active
// controller so target selection takes them. Every gadget notice a car
// hears as an event goes into the race's log as "<car> <event id> <gadget>",
// its voice lines and gadget sounds as "<car> vo emp/failed 2" and
// "<car> StartEMPHitSound". The cars are roots of a scene whose host hands
// the gadgets this race and a stage with a 3D world of their own.
//
//   EmpStripRace race;
//   EmpStripCar& cop = race.AddCar("cop");
//   cop.PlaceAt(100.0f);                     // on the line x = 0, z = -distance
//   cop.Arm(boost::make_shared<EMPPowerUp>());

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "../car/CarEffectFiles.h"
#include "general/animation/AnimData3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/World.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/Event.h"
#include "qx/IEventListener.h"
#include "qx/QXString.h"
#include "qx/VFS.h"
#include "../track/SimulationHostDouble.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/MemoryFileSystem.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/effects/CarEffectStage.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpRace.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace empstriptest {

namespace cs = qx::componentsold;
using ActorPtr = boost::shared_ptr<cs::Actor>;
using Vectormath::Aos::Vector3;

constexpr float kLapLength = 1000.0f;

inline std::string Narrow(const qx::String& text)
{
    return std::string(text.begin(), text.end());
}

inline bool Contains(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// The log one line an entry, for failure messages.
inline std::string Joined(const std::vector<std::string>& log)
{
    std::string text;
    for (const std::string& line : log)
        text += "\n  " + line;
    return text;
}

template <class T>
cs::component_ptr<T> AddComponent(const ActorPtr& actor)
{
    const cs::component_ptr<T> component = cs::component_ptr_cast<T>(T::Create());
    actor->AddComponent(component);
    return component;
}

// Silent; records the gadget sounds and voice lines.
class LoggingSound : public zarn::car::CarSoundComponent {
public:
    LoggingSound(const std::string& car, std::vector<std::string>& log)
        : CarSoundComponent(false, true, qx::String()), m_Car(car), m_Log(log)
    {
    }
    void StartEMPLockOnSound() override { Note("StartEMPLockOnSound"); }
    void StartEMPHitSound() override { Note("StartEMPHitSound"); }
    void StopEMPHitSound() override { Note("StopEMPHitSound"); }
    void PlayVOCareer(const qx::String& name, int priority) override
    {
        Note("vo " + Narrow(name) + " " + std::to_string(priority));
    }

private:
    void Note(const std::string& what) { m_Log.push_back(m_Car + " " + what); }

    std::string m_Car;
    std::vector<std::string>& m_Log;
};

// Drives nothing; being active is all target selection asks of it.
class IdleController : public zarn::car::Controller {
protected:
    void OnUpdate(const qx::Timestep&) override {}
    void OnSetVehicle() override {}
    void OnSetTrackComponent() override {}
};

class EventLog : public qx::IEventListener {
public:
    EventLog(const std::string& car, std::vector<std::string>& log) : m_Car(car), m_Log(log) {}
    bool OnEvent(const qx::Event& event) override
    {
        m_Log.push_back(m_Car + " " + std::to_string(event.GetEventId()) + " " + std::to_string(GadgetOf(event)));
        return false;
    }

private:
    template <class E>
    static bool Read(const qx::Event& event, int& gadget)
    {
        const E* typed = dynamic_cast<const E*>(&event);
        if (typed)
            gadget = typed->GetPowerUp();
        return typed != nullptr;
    }
    static int GadgetOf(const qx::Event& event)
    {
        namespace pu = zarn::powerups;
        int gadget = -1;
        Read<pu::BecamePowerUpTargetEvent>(event, gadget) || Read<pu::EvadedPowerUpEvent>(event, gadget) ||
            Read<pu::HitByPowerUpEvent>(event, gadget) || Read<pu::PowerUpSuccessEvent>(event, gadget) ||
            Read<pu::PowerUpFailureEvent>(event, gadget) || Read<pu::StoppedBeingPowerUpTargetEvent>(event, gadget) ||
            Read<pu::PowerUpDisablePowerUpsEvent>(event, gadget);
        return gadget;
    }

    std::string m_Car;
    std::vector<std::string>& m_Log;
};

class EmpStripCar : public zarn::car::RaycastDriver {
public:
    EmpStripCar(const std::string& carName, std::vector<std::string>& log,
                const cs::component_ptr<zarn::track::PathComponent>& path)
        : RaycastDriver(MakeCarActor()), name(carName), m_Events(carName, log)
    {
        m_Position = GetActor()->FindComponent<zarn::track::TrackPositionComponent>();
        m_Position->currentPath = path;
        m_Position->transform = cs::component_ptr_cast<cs::transforms::TransformComponent>(
            GetActor()->GetComponent(cs::transforms::TransformComponent::Type()));
        m_Position->pointInfo.tangent = Vector3(0.0f, 0.0f, -1.0f);
        sound = new LoggingSound(carName, log);
        GetActor()->AddComponent(cs::component_ptr<cs::Component>(sound));
        SetSoundComponent(cs::component_ptr<zarn::car::CarSoundComponent>(sound));
        SetPowerUpManager(boost::make_shared<zarn::powerups::PowerUpManager>());
        SetController(boost::make_shared<IdleController>());
        AddEventListener(&m_Events);
    }
    ~EmpStripCar() override { RemoveEventListener(&m_Events); }

    // On the main path at a distance; the car stands on the line x = 0,
    // z = -distance, facing -Z (along the path), unless placed elsewhere.
    void PlaceAt(float distance) { PlaceAt(distance, Vector3(0.0f, 0.0f, -distance)); }
    void PlaceAt(float distance, const Vector3& world)
    {
        m_Position->pathCoordinate.distance = distance;
        m_Position->worldPosition = world;
        m_Position->pointInfo.position = world;
        GetActor()->GetTransformComponent()->SetLocalPosition(world);
        GetRigidBody()->SetPosition(world);
    }
    // Faces the horizontal direction (the car's -Z axis along it).
    void Face(const Vector3& direction) { SetCarToFaceDown(direction); }
    // The body moves from `from` to `to` in one physics step.
    void MoveBody(const Vector3& from, const Vector3& to)
    {
        GetRigidBody()->SetPosition(from);
        GetRigidBody()->OnStartPhysicsStep();
        GetRigidBody()->SetPosition(to);
    }
    // Makes the gadget this car's, in a state of the car's manager.
    template <class G>
    G& Arm(const boost::shared_ptr<G>& gadget)
    {
        m_State = boost::make_shared<zarn::powerups::PowerUpState>(gadget, 1.0f, 30.0f, 30.0f);
        GetPowerUpManager()->AddPowerUp(m_State);
        return *gadget;
    }
    const boost::shared_ptr<zarn::powerups::PowerUpState>& State() const { return m_State; }
    zarn::track::TrackPositionComponent& Position() { return *m_Position; }
    bool IsTraffic() const override { return traffic; }

    std::string name;
    bool traffic = false;
    LoggingSound* sound = nullptr;

private:
    static ActorPtr MakeCarActor()
    {
        ActorPtr actor = boost::make_shared<cs::Actor>(L"car");
        actor->AddComponent(cs::transforms::TransformComponent::Create());
        AddComponent<zarn::track::TrackPositionComponent>(actor);
        AddComponent<zarn::physics::RigidBodyComponent>(actor);
        return actor;
    }

    EventLog m_Events;
    cs::component_ptr<zarn::track::TrackPositionComponent> m_Position;
    boost::shared_ptr<zarn::powerups::PowerUpState> m_State;
};

// The race world the gadget models join.
class WorldStage : public zarn::car::ICarEffectStage {
public:
    explicit WorldStage(m3g::World* world) : m_World(world) {}
    m3g::World* GetRaceWorld() override { return m_World; }
    void AddCameraSpaceEffect(const boost::shared_ptr<zarn::cameras::CameraSpaceEffect>&) override {}

private:
    m3g::World* m_World;
};

// The race the gadgets ask, and the stage with its world, handed in through
// the host of the cars' scene (of the weakest tier and no race scene, as no
// host).
class EmpStripRace : public zarn::powerups::IPowerUpRace {
public:
    EmpStripRace()
        : m_Host(boost::make_shared<tracktest::SimulationHostDouble>()),
          m_Scene(boost::make_shared<cs::Scene>()),
          world(new m3g::World()),
          m_Stage(world.get()),
          m_PathActor(boost::make_shared<cs::Actor>(L"path"))
    {
        m_Host->tier = 0;
        m_Host->powerUpRace = this;
        m_Host->effectStage = &m_Stage;
        m_Scene->SetContext(m_Host);
        path = AddComponent<zarn::track::PathComponent>(m_PathActor);
        node = AddComponent<zarn::track::PathNodeComponent>(m_PathActor);
        path->startDistance = 0.0f;
        path->endDistance = kLapLength;
        path->startMainPathDistance = 0.0f;
        path->endMainPathDistance = kLapLength;
        // One node leading back to itself: the main path is a loop.
        node->nextPathNodeInPath = node;
        path->pathNodes.push_back(node);
    }
    ~EmpStripRace() override
    {
        m_Host->powerUpRace = nullptr;
        m_Host->effectStage = nullptr;
    }
    EmpStripRace(const EmpStripRace&) = delete;
    EmpStripRace& operator=(const EmpStripRace&) = delete;

    EmpStripCar& AddCar(const std::string& name)
    {
        cars.push_back(boost::make_shared<EmpStripCar>(name, log, path));
        m_Scene->AddRootActor(cars.back()->GetActor());
        return *cars.back();
    }
    // The log since the last call, emptied.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    DriverList GetDrivers() const override
    {
        DriverList list;
        for (const boost::shared_ptr<EmpStripCar>& car : cars)
            list.push_back(car);
        return list;
    }
    const zarn::car::Driver* GetLocalDriver() const override { return localDriver; }
    const zarn::car::Driver* GetPlayerDriver() const override { return localDriver; }
    bool IsRoadRace() const override { return false; }
    bool DriverCompletedRace(zarn::car::Driver*) const override { return false; }
    bool DriverGoingWrongWay(zarn::car::Driver*) const override { return false; }
    uint32_t GetRanking(zarn::car::Driver*) const override { return 0; }
    void PostToHUD(const qx::Event&) override {}
    void PostToCameras(const qx::Event&) override {}
    void ApplyScreenShake(float, float) override {}

private:
    // Made first and gone last: the cars' scene outlives the cars.
    boost::shared_ptr<tracktest::SimulationHostDouble> m_Host;
    boost::shared_ptr<cs::Scene> m_Scene;

public:
    midp::ReferenceCountedPointer<m3g::World> world;
    std::vector<std::string> log;
    std::vector<boost::shared_ptr<EmpStripCar>> cars;
    const zarn::car::Driver* localDriver = nullptr;
    cs::component_ptr<zarn::track::PathComponent> path;
    cs::component_ptr<zarn::track::PathNodeComponent> node;

private:
    WorldStage m_Stage;
    ActorPtr m_PathActor;
};

// An in-memory file system at "/" that the models load from, through an
// object cache of its own; the race's cars go before the files do.
class EmpStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
    }
    void TearDown() override
    {
        m_Race.localDriver = nullptr;
        m_Race.cars.clear();
        AnimData3D::ClearCache();
        Model::s_CachedModels.clear();
        m3g::Loader::SetDefaultObjectCache(nullptr);
        qx::VFS::GetVFS()->Clear();
    }
    // The effect model of the car effects' tests at path (".m3g") and its
    // clip table beside it (".bin").
    void AddEffectModel(const qx::String& path)
    {
        m_Files->AddFile(path, cartest::EffectModelFile());
        m_Files->AddFile(path.substr(0, path.size() - 4) + L".bin",
                         cartest::EffectClipTable(cartest::StandardEffectClips()));
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    EmpStripRace m_Race;
};

}  // namespace empstriptest
