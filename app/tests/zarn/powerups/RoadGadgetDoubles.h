#pragma once
// A small race for the gadgets that leave objects on the road: cars that
// record what the gadgets tell them, placed by hand on a straight main
// path (0 to 10000 m, driving towards -Z as distances grow), the race the
// gadgets ask (a road race with rankings), and the track's roadblock
// slots with the race the slot manager asks.
//
//   RoadRace race;                       // the host of its cars' scene
//   RoadCar& cop = race.AddCar("cop");   // cars of the race, in order
//   cop.PlaceAt(100.0f);                 // main-path distance (m)
//   cop.Arm(gadget);                     // the gadget's owner

#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "../car/CarRig.h"
#include "../car/PowerUpDoubles.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qx/Event.h"
#include "qx/IEventListener.h"
#include "qx/QXString.h"
#include "../track/SimulationHostDouble.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/effects/CarEffectStage.h"
#include "zarn/car/simulation/IDriverRace.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpRace.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/SpecialObjectComponent.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace roadgadgettest {

namespace cs = qx::componentsold;
using ActorPtr = boost::shared_ptr<cs::Actor>;
using Vectormath::Aos::Vector3;
using cartest::Add;
using cartest::Narrow;

// An actor with a transform at the position.
inline ActorPtr MakeActor(const wchar_t* name, const Vector3& position)
{
    return cartest::NamedActor(name, position);
}

// Silent; the voice lines are written into a log as "vo roadblock/failed 2".
class RecordingSound : public zarn::car::CarSoundComponent {
public:
    explicit RecordingSound(std::vector<std::string>& log) : CarSoundComponent(false, true, qx::String()), m_Log(log) {}
    void PlayVOCareer(const qx::String& name, int priority) override
    {
        m_Log.push_back("vo " + Narrow(name) + " " + std::to_string(priority));
    }

private:
    std::vector<std::string>& m_Log;
};

class DriverRace : public zarn::car::IDriverRace {
public:
    const zarn::car::Driver* GetLocalDriver() const override { return localDriver; }
    bool IsPathBackwards() const override { return false; }
    const zarn::car::Driver* localDriver = nullptr;
};

// A car of the race: what the gadgets tell it goes into the race's log as
// "<name> hit 4", "<name> success 4", "<name> evaded 4", "<name> failure 4",
// "<name> target 4", "<name> event 1073".
class RoadCar : public zarn::car::RaycastDriver {
    // What the car posts to its listeners.
    class Listener : public qx::IEventListener {
    public:
        explicit Listener(RoadCar& car) : m_Car(car) {}
        bool OnEvent(const qx::Event& event) override
        {
            m_Car.m_Log.push_back(m_Car.name + " event " + std::to_string(event.GetEventId()));
            return false;
        }

    private:
        RoadCar& m_Car;
    };

public:
    RoadCar(const std::string& carName, std::vector<std::string>& log, const boost::shared_ptr<DriverRace>& race,
            const cs::component_ptr<zarn::track::PathComponent>& path, zarn::track::TrackPieceComponent* piece)
        : RaycastDriver(MakeCarActor()), name(carName), m_Log(log), m_Listener(*this)
    {
        m_Position = cs::component_ptr_cast<zarn::track::TrackPositionComponent>(
            GetActor()->GetComponent(zarn::track::TrackPositionComponent::Type()));
        m_Position->currentPath = path;
        m_Position->currentPiece = piece;
        m_Position->pointInfo.tangent = Vector3(0.0f, 0.0f, -1.0f);
        m_RigidBody = cs::component_ptr_cast<zarn::physics::RigidBodyComponent>(
            GetActor()->GetComponent(zarn::physics::RigidBodyComponent::Type()));
        sound = new RecordingSound(log);
        GetActor()->AddComponent(cs::component_ptr<cs::Component>(sound));
        SetSoundComponent(cs::component_ptr<zarn::car::CarSoundComponent>(sound));
        SetPowerUpManager(boost::make_shared<zarn::powerups::PowerUpManager>());
        SetRace(race);
        SetRandom(&m_Random);
        AddEventListener(&m_Listener);
    }
    ~RoadCar() override { RemoveEventListener(&m_Listener); }

    // On the path at a main-path distance, its track point there.
    void PlaceAt(float distance, float sideways = 0.0f)
    {
        m_Position->pathCoordinate.distance = distance;
        const Vector3 at(sideways, 0.0f, -distance);
        m_Position->pointInfo.position = at;
        m_Position->worldPosition = at;
        GetActor()->GetTransformComponent()->SetLocalPosition(at);
    }
    // The track point alone, anywhere in the world (the path distance stays).
    void PointAt(const Vector3& at) { m_Position->pointInfo.position = at; }
    void LeaveTrack() { m_Position->currentPiece = nullptr; }
    // The track the car's gadgets measure on, without what setting it on a
    // car does to the car.
    void UseTrack(const TrackPtr& track) { m_Track = track; }
    // Makes the gadget this car's, in a state of the car's manager.
    void Arm(const boost::shared_ptr<zarn::powerups::PowerUp>& gadget)
    {
        GetPowerUpManager()->AddPowerUp(boost::make_shared<zarn::powerups::PowerUpState>(gadget, 0.0f, 0.0f, 0.0f));
    }
    zarn::track::TrackPositionComponent& Position() { return *m_Position; }
    const cs::component_ptr<zarn::physics::RigidBodyComponent>& Body() const { return GetRigidBody(); }

    void OnPowerUpSuccessful(int powerUp) override { Note("success", powerUp); }
    void OnPowerUpFailure(int powerUp) override { Note("failure", powerUp); }
    void OnBecameTargetForPowerUp(int powerUp) override { Note("target", powerUp); }
    void OnHitByPowerUp(int powerUp) override
    {
        Note("hit", powerUp);
        if (realHits)
            RaycastDriver::OnHitByPowerUp(powerUp);
    }
    void OnEvadedPowerUp(int powerUp) override { Note("evaded", powerUp); }
    bool IsTraffic() const override { return traffic; }

    std::string name;
    bool traffic = false;
    // The car also takes the hit as a car does (its effect, its event).
    bool realHits = false;
    RecordingSound* sound = nullptr;

private:
    static ActorPtr MakeCarActor()
    {
        ActorPtr actor = MakeActor(L"car", Vector3(0.0f));
        Add<zarn::track::TrackPositionComponent>(actor);
        Add<zarn::physics::RigidBodyComponent>(actor);
        return actor;
    }
    void Note(const char* what, int powerUp) { m_Log.push_back(name + " " + what + " " + std::to_string(powerUp)); }

    cs::component_ptr<zarn::track::TrackPositionComponent> m_Position;
    std::vector<std::string>& m_Log;
    Listener m_Listener;
    Orvo::StdC::RandomLinearCongruential m_Random{12345u};
};

// The race the gadgets ask and the stage their effects join, handed in
// through the host of the cars' scene (of the weakest tier and no race
// scene, as no host): a road race whose ranking is the order of the cars
// unless set.
class RoadRace : public zarn::powerups::IPowerUpRace, public zarn::car::ICarEffectStage {
public:
    RoadRace()
        : m_Host(boost::make_shared<tracktest::SimulationHostDouble>()),
          m_Scene(boost::make_shared<cs::Scene>()),
          driverRace(boost::make_shared<DriverRace>()),
          m_PathActor(MakeActor(L"path", Vector3(0.0f))),
          m_PieceActor(MakeActor(L"piece", Vector3(0.0f))),
          world(new m3g::World())
    {
        path = Add<zarn::track::PathComponent>(m_PathActor);
        path->startDistance = 0.0f;
        path->endDistance = 10000.0f;
        path->startMainPathDistance = 0.0f;
        path->endMainPathDistance = 10000.0f;
        piece = Add<zarn::track::TrackPieceComponent>(m_PieceActor);
        m_Host->tier = 0;
        m_Host->powerUpRace = this;
        m_Host->effectStage = this;
        m_Scene->SetContext(m_Host);
    }
    ~RoadRace() override
    {
        m_Host->effectStage = nullptr;
        m_Host->powerUpRace = nullptr;
    }
    RoadRace(const RoadRace&) = delete;
    RoadRace& operator=(const RoadRace&) = delete;

    RoadCar& AddCar(const std::string& name)
    {
        cars.push_back(boost::make_shared<RoadCar>(name, log, driverRace, path, piece.get()));
        m_Scene->AddRootActor(cars.back()->GetActor());
        return *cars.back();
    }
    void MakeLocal(const RoadCar& car)
    {
        localDriver = &car;
        driverRace->localDriver = &car;
    }

    DriverList GetDrivers() const override { return DriverList(cars.begin(), cars.end()); }
    const zarn::car::Driver* GetLocalDriver() const override { return localDriver; }
    const zarn::car::Driver* GetPlayerDriver() const override { return localDriver; }
    bool IsRoadRace() const override { return true; }
    bool DriverCompletedRace(zarn::car::Driver*) const override { return false; }
    bool DriverGoingWrongWay(zarn::car::Driver* driver) const override { return wrongWay.count(driver) != 0; }
    uint32_t GetRanking(zarn::car::Driver* driver) const override
    {
        const auto found = ranking.find(driver);
        if (found != ranking.end())
            return found->second;
        for (size_t i = 0; i < cars.size(); ++i) {
            if (cars[i].get() == driver)
                return static_cast<uint32_t>(i);
        }
        return 1000u;
    }
    void PostToHUD(const qx::Event&) override {}
    void PostToCameras(const qx::Event&) override {}
    void ApplyScreenShake(float, float) override {}
    m3g::World* GetRaceWorld() override { return world.get(); }
    void AddCameraSpaceEffect(const boost::shared_ptr<zarn::cameras::CameraSpaceEffect>&) override {}

private:
    // Made first and gone last: the cars' scene outlives the cars.
    boost::shared_ptr<tracktest::SimulationHostDouble> m_Host;
    boost::shared_ptr<cs::Scene> m_Scene;

public:
    std::vector<std::string> log;
    boost::shared_ptr<DriverRace> driverRace;
    const zarn::car::Driver* localDriver = nullptr;
    std::map<const zarn::car::Driver*, uint32_t> ranking;
    std::map<const zarn::car::Driver*, bool> wrongWay;

private:
    ActorPtr m_PathActor;
    ActorPtr m_PieceActor;

public:
    cs::component_ptr<zarn::track::PathComponent> path;
    cs::component_ptr<zarn::track::TrackPieceComponent> piece;
    midp::ReferenceCountedPointer<m3g::World> world;
    std::vector<boost::shared_ptr<RoadCar>> cars;
};

// The race as the slot manager asks it: each slot's main-path distance,
// nothing in the way, no traffic.
class SlotRace : public zarn::track::IRoadObjectRace {
public:
    bool IsSpawnPointClear(float, float, int) override { return true; }
    bool GetSlotTrackDistance(const ActorPtr& actor, float& distance) override
    {
        const auto found = slotDistance.find(actor.get());
        if (found == slotDistance.end())
            return false;
        distance = found->second;
        return true;
    }
    void PrepareSlotActor(const ActorPtr&) override {}
    float GetTotalTrackDistance() override { return 10000.0f; }
    std::vector<zarn::track::ITrafficCar*> GetTrafficCars() override { return {}; }

    std::map<const cs::Actor*, float> slotDistance;
};

// The track's roadblock slots: each a box prop (a body and a mesh drawn by
// replacement on a child) standing across the path at its distance.
class Slots {
public:
    Slots() { manager.SetRace(&race); }

    ActorPtr AddSlot(float distance)
    {
        ActorPtr slot = MakeActor(L"roadblock", Vector3(0.0f, 0.0f, -distance));
        const cs::component_ptr<zarn::track::TrackPositionComponent> position =
            Add<zarn::track::TrackPositionComponent>(slot);
        position->pointInfo.position = Vector3(0.0f, 0.0f, -distance);
        position->pointInfo.tangent = Vector3(0.0f, 0.0f, -1.0f);
        const cs::component_ptr<zarn::track::SpecialObjectComponent> special =
            Add<zarn::track::SpecialObjectComponent>(slot);
        special->objectType = zarn::track::SpecialObjectComponent::kRoadblockSlot;
        ActorPtr box = MakeActor(L"box", Vector3(0.0f));
        Add<zarn::physics::RigidBodyComponent>(box);
        box->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(MakeBoxMesh())));
        slot->AddChild(box);
        race.slotDistance[slot.get()] = distance;
        manager.AddSpecialObject(special.get());
        actors.push_back(slot);
        return slot;
    }
    static cs::component_ptr<zarn::physics::RigidBodyComponent> BodyOf(const ActorPtr& slot)
    {
        return slot->FindComponent<zarn::physics::RigidBodyComponent>();
    }
    static m3g::Mesh& MeshOf(const ActorPtr& slot)
    {
        return *slot->FindComponent<cs::m3g::MeshComponent>()->GetMesh();
    }

    SlotRace race;
    zarn::track::SpecialObjectManager manager;
    std::vector<ActorPtr> actors;

private:
    static midp::ReferenceCountedPointer<m3g::Mesh> MakeBoxMesh()
    {
        midp::ReferenceCountedPointer<m3g::Appearance> look(new m3g::Appearance());
        midp::ReferenceCountedPointer<m3g::CompositingMode> mode(new m3g::CompositingMode());
        mode->SetBlending(m3g::CompositingMode::REPLACE);
        look->SetCompositingMode(mode.get());
        midp::ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
        midp::ReferenceCountedPointer<m3g::IndexBuffer> triangles(new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 0, 0));
        return midp::ReferenceCountedPointer<m3g::Mesh>(new m3g::Mesh(vertices.get(), triangles.get(), look.get()));
    }
};

}  // namespace roadgadgettest
