/*
 * Builds a small race world for traffic tests and keeps it alive while they run. Load must succeed
 * first: it fills the track result, scene and player that the other methods dereference unchecked.
 * Cars reach a test either singly through MakeCar or through a manager, whose callbacks call
 * MakeTrafficCarActor. Both paths share one seed counter with the scene's context, so the order of
 * calls decides which seed each user gets. The callbacks read the rig's public fields when they
 * run, so a test may change those fields after making the manager.
 */
#pragma once
// The traffic's test bench: the sample oval as make-sample-content writes
// it, loaded into a race scene as the event loader loads it, with traffic
// cars built in code (the shape of a traffic prefab: transform, rigid body
// with a box collider, track position and following, input state,
// description, four wheels on child actors and optionally a shadow), a
// player on the road and a fixed seed for every random draw.
//
//   TrafficRig rig;                         // SetUp: ASSERT_TRUE(rig.Load())
//   rig.PlacePlayer(100.0f, Forwards);
//   auto manager = rig.MakeManager(2, 1.0f, 2.0f);

#include <cmath>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "general/components/EventsComponent.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/TempDir.h"
#include "vectormath/Vectormath.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/effects/ShadowComponent.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/BoxColliderComponent.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFollowingComponent.h"
#include "zarn/track/TrackLoaderSB.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/traffic/TrafficController.h"
#include "zarn/traffic/TrafficDescriptionComponent.h"
#include "zarn/traffic/TrafficDriver.h"
#include "zarn/traffic/TrafficDriverWheelComponent.h"
#include "zarn/traffic/TrafficManager.h"

namespace traffictest {

namespace cs = qx::componentsold;
using ActorPtr = boost::shared_ptr<cs::Actor>;
using CarPtr = boost::shared_ptr<zarn::traffic::TrafficDriver>;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using zarn::track::TrackCarDirection::CarDirection;
using zarn::traffic::TrafficDriver;
using zarn::traffic::TrafficManager;

constexpr int kStepMs = 33;
constexpr CarDirection kForwards = zarn::track::TrackCarDirection::Forwards;
constexpr CarDirection kBackwards = zarn::track::TrackCarDirection::Backwards;

// Seeds 1, 2, 3 ... in the order the generators are made.
class CountingSeeds : public zarn::event::IRaceSeedSource {
public:
    uint32_t NextSeed() override { return m_Next++; }

private:
    uint32_t m_Next = 1;
};

// The cast is needed because Create's result is not used as a T directly. The component is already
// on the actor when it is returned, so callers set its fields afterwards.
template <class T>
cs::component_ptr<T> Add(const ActorPtr& actor)
{
    const cs::component_ptr<T> component = cs::component_ptr_cast<T>(T::Create());
    actor->AddComponent(component);
    return component;
}

// The transform has to be added before the position is set, because the position is written
// through the actor's own transform component.
inline ActorPtr NamedActor(const std::wstring& name, const Vector3& position = Vector3(0.0f))
{
    ActorPtr actor = boost::make_shared<cs::Actor>(name.c_str());
    actor->AddComponent(cs::transforms::TransformComponent::Create());
    actor->GetTransformComponent()->SetLocalPosition(position);
    return actor;
}

// Measures a test can vary. The collider box is not among them: it keeps its size whatever the
// radius.
struct CarShape {
    float radius = 2.0f;
    float restHeight = 0.5f;
    float wheelRadius = 0.3f;
    int wheels = 4;
};

// A traffic prefab's actor tree, built in code.
inline ActorPtr MakeTrafficCarActor(const std::wstring& name, const CarShape& shape = CarShape())
{
    ActorPtr car = NamedActor(name);
    car->AddComponent(cs::component_ptr<cs::Component>(new general::components::EventsComponent()));
    Add<zarn::physics::RigidBodyComponent>(car);
    Add<zarn::track::TrackPositionComponent>(car);
    Add<zarn::track::TrackFollowingComponent>(car);
    Add<zarn::car::VehicleInputStateComponent>(car);
    const cs::component_ptr<zarn::traffic::TrafficDescriptionComponent> description =
        Add<zarn::traffic::TrafficDescriptionComponent>(car);
    description->radius = shape.radius;
    description->chassisRestHeight = shape.restHeight;
    ActorPtr body = NamedActor(L"body");
    const cs::component_ptr<zarn::physics::BoxColliderComponent> box = Add<zarn::physics::BoxColliderComponent>(body);
    // Half extents, so the full box measures 1.8 by 1.2 by 4.0.
    box->SetHalfExtents(Vector3(0.9f, 0.6f, 2.0f));
    car->AddChild(body);
    // Wheels hang under the body and not directly under the car, so code looking for them must
    // search below the first level of children. They all sit at the body's origin, and a count of
    // 0 gives a car without wheels.
    for (int i = 0; i < shape.wheels; ++i) {
        ActorPtr wheel = NamedActor(L"wheel" + std::to_wstring(i));
        Add<zarn::traffic::TrafficDriverWheelComponent>(wheel)->SetRadius(shape.wheelRadius);
        body->AddChild(wheel);
    }
    return car;
}

// A car waiting in the pool: hidden, idle, kinematic, 600 kg, group 4 and
// mask 6.
inline void ExpectPooled(const TrafficDriver& car)
{
    // These are EXPECT checks, so one wrong property does not hide the others.
    EXPECT_EQ(TrafficDriver::Idle, car.GetState());
    EXPECT_FALSE(car.GetActor()->IsEnabled());
    EXPECT_TRUE(car.GetRigidBody()->IsKinematic());
    EXPECT_FLOAT_EQ(600.0f, car.GetRigidBody()->GetMass());
    EXPECT_EQ(4, car.GetRigidBody()->GetCollisionGroup());
    EXPECT_EQ(6, car.GetRigidBody()->GetCollisionMask());
}

class TrafficRig {
public:
    TrafficRig() {}
    // Users go before what they use: manager, player, scene, track, deserializer. The file system
    // is process-wide and is cleared last, once the rig has dropped everything loaded through it.
    ~TrafficRig()
    {
        m_Manager.reset();
        m_Player.reset();
        m_Scene.reset();
        m_Result = zarn::track::TrackLoader::Result();
        m_Deserializer.reset();
        qx::VFS::GetVFS()->Clear();
    }

    ::testing::AssertionResult Load()
    {
        // Both statics are set once per process, so the content tool runs for the first rig and
        // later rigs reuse its output. A failure is remembered too: with no temporary directory
        // the status stays -1 and every Load fails. The directory must be declared first, as the
        // status is computed from it.
        static qx::testsupport::TempDir dir;
        static int status = dir.IsValid() ? zarntest::RunSampleContentTool(dir.Path("content")) : -1;
        if (status != 0)
            return ::testing::AssertionFailure() << "no sample content";
        zarn::RegisterComponentTypes();
        // Mounts left by earlier users of the shared file system are dropped, so /published can
        // only mean this content.
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), dir.WidePath("content/published"),
                                 L"/published", qx::VFS::ReadOnly);
        m_Deserializer.reset(cs::SceneDeserializer::NewInstance(L"/published/tracks/oval.scene.sb", m_Cache));
        if (!m_Deserializer)
            return ::testing::AssertionFailure() << "the oval does not open";
        m_Result = zarn::track::TrackLoaderSB().Load(*m_Deserializer);
        // The empty check matters later: MainPath takes the front of this list, which is undefined
        // for an empty one.
        if (!m_Result.track || !m_Result.scene || m_Result.track->paths.empty())
            return ::testing::AssertionFailure() << "the oval does not load";
        // The race's seeds are its scene's context.
        m_Result.scene->SetContext(boost::shared_ptr<cs::ISceneContext>(&m_Seeds, [](const void*) {}));
        m_Scene.reset(new zarn::layers::ZARNScene);
        m_Scene->SetScene(m_Result.scene);
        m_Scene->SetTrackComponent(m_Result.track);

        // The player gets only what placing it needs, a transform and a track position, plus
        // events. It has no rigid body, collider or wheels.
        ActorPtr playerActor = NamedActor(L"player");
        playerActor->AddComponent(cs::component_ptr<cs::Component>(new general::components::EventsComponent()));
        Add<zarn::track::TrackPositionComponent>(playerActor);
        m_Result.scene->AddRootActor(playerActor);
        m_Player = boost::make_shared<zarn::car::RaycastDriver>(playerActor);
        m_Player->SetTrackComponent(m_Result.track);
        return ::testing::AssertionSuccess();
    }

    // The player at a main-path distance and offset, facing along (1) or
    // against (2) the road.
    void PlacePlayer(float distance, CarDirection direction, float offset = 0.0f)
    {
        const zarn::track::TrackSplinePointInfo info =
            MainPath()->GetSplinePointInfo(zarn::track::TrackSplineCoordinate(distance, offset));
        Vector3 forward = info.tangent;
        if (direction == kBackwards)
            forward = -forward;
        cs::transforms::TransformComponent* transform = m_Player->GetActor()->GetTransformComponent();
        transform->SetLocalPosition(info.position);
        // Yaw that turns the local -Z axis onto the direction of travel. Forward (0, 0, -1) gives
        // atan2(0, 1) = 0, no turn; forward (1, 0, 0) gives -90 degrees. The tangent's height is
        // ignored, so the player stays level on a slope.
        transform->SetLocalRotation(Quat::rotationY(std::atan2(-forward.getX(), -forward.getZ())));
        // Must follow both transform writes, or the track position would be taken from the old
        // pose.
        m_Player->GetTrackPositionComponent()->UpdateFromTransformComponent();
    }
    void TakePlayerOffTrack()
    {
        // Only the link to the track is cut; the transform stays where it was.
        m_Player->GetTrackPositionComponent()->currentPiece = nullptr;
    }

    // A car as the manager makes one, on its own.
    CarPtr MakeCar(const CarShape& carShape = CarShape())
    {
        const ActorPtr actor = MakeTrafficCarActor(L"car" + std::to_wstring(m_CarCount++), carShape);
        // Takes the next number from the shared counter, so a car made before any other draw gets
        // seed 1.
        const CarPtr car = boost::make_shared<TrafficDriver>(m_Seeds.NextSeed());
        car->SetSecondsToLookAhead(3.0f);
        // The actor comes before the controller, the scene and the rigid body call, which reads
        // the body from this actor.
        car->SetVehicleActor(actor);
        car->SetController(boost::make_shared<zarn::traffic::TrafficController>(car));
        m_Scene->AddDriver(car);
        // Kinematic and disabled, the car starts out like one waiting in the pool.
        car->GetRigidBody()->EnableKinematic();
        actor->SetEnabled(false);
        return car;
    }

    // The services a manager of this rig uses: cars built in code (a path
    // listed in missing does not load) and a roadblock when one is set.
    TrafficManager::Services Services()
    {
        TrafficManager::Services services;
        // Captures the rig by pointer, so a manager must not use its services after the rig is
        // gone. A null actor stands for a prefab that failed to load.
        services.loadPrefab = [this](const qx::String& path) {
            for (const qx::String& gone : missing) {
                if (gone == path)
                    return ActorPtr();
            }
            // The path serves only as the actor's name; the build comes from the rig's shape.
            return MakeTrafficCarActor(std::wstring(path.begin(), path.end()), shape);
        };
        services.firstRoadblockDistance = [this](float& distance) {
            // Without a roadblock the caller's distance is left untouched.
            if (!hasRoadblock)
                return false;
            distance = roadblockDistance;
            return true;
        };
        return services;
    }
    boost::shared_ptr<TrafficManager> MakeManager(int population, float minimumDelay, float maximumDelay)
    {
        // The new manager is complete before the rig lets go of the previous one. Callers get a
        // shared pointer, and the rig keeps its own.
        m_Manager = boost::make_shared<TrafficManager>(m_Result.track, m_Scene, *m_Scene->GetPhysicsWorld(), population,
                                                       minimumDelay, maximumDelay, Services());
        return m_Manager;
    }

    qx::m3g::ObjectCache& Cache() { return m_Cache; }
    const cs::component_ptr<zarn::track::PathComponent>& MainPath() const { return m_Result.track->paths.front(); }
    float PathLength() const { return MainPath()->GetTotalTrackDistance(); }
    const boost::shared_ptr<zarn::layers::ZARNScene>& Scene() const { return m_Scene; }
    const boost::shared_ptr<zarn::car::RaycastDriver>& Player() const { return m_Player; }
    zarn::physics::PhysicsWorld& World() { return *m_Scene->GetPhysicsWorld(); }

    CarShape shape;
    std::vector<qx::String> missing;
    bool hasRoadblock = false;
    float roadblockDistance = 0.0f;

private:
    // The scene's context points here without owning it, through a deleter that does nothing.
    // Declared first, this member is destroyed last and so outlasts the rig's hold on the scene.
    CountingSeeds m_Seeds;
    qx::m3g::ObjectCache m_Cache;
    std::unique_ptr<cs::SceneDeserializer> m_Deserializer;
    zarn::track::TrackLoader::Result m_Result;
    boost::shared_ptr<zarn::layers::ZARNScene> m_Scene;
    boost::shared_ptr<zarn::car::RaycastDriver> m_Player;
    boost::shared_ptr<TrafficManager> m_Manager;
    int m_CarCount = 0;
};

}  // namespace traffictest
