#pragma once
// The sample box car on the sample oval, both as make-sample-content wrote
// them and loaded as a race loads them (the track through its loader, the
// car from its prefab into the track's scene), in a physics world of their
// own, driven by a script of inputs one fixed step at a time.
//
//   DriveHarness drive;                       // SetUp: ASSERT_TRUE(drive.Load(dir))
//   drive.Run({{2.0f, Inputs().Throttle(1)}, {3.0f, Inputs().Brake(1)}});
//
// The car starts at the oval's start line (-30, 0, 30) facing along the
// road (+X), its body 0.6 m above the road, and steps after every sub-step
// as its driver would step it.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "CarRig.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/VFS.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/track/TrackLoaderSB.h"

namespace cartest {

// The six inputs held for a while.
struct Inputs {
    Inputs& Throttle(float v) { return Set(zarn::car::VehicleInputStateComponent::kThrottle, v); }
    Inputs& Brake(float v) { return Set(zarn::car::VehicleInputStateComponent::kBrake, v); }
    Inputs& Handbrake(float v) { return Set(zarn::car::VehicleInputStateComponent::kHandbrake, v); }
    Inputs& Reverse(float v) { return Set(zarn::car::VehicleInputStateComponent::kReverse, v); }
    Inputs& Steering(float degrees) { return Set(zarn::car::VehicleInputStateComponent::kSteeringAngle, degrees); }
    Inputs& Drift(float v) { return Set(zarn::car::VehicleInputStateComponent::kDriftFactor, v); }
    Inputs& Set(int input, float v)
    {
        values[input] = v;
        return *this;
    }
    float values[zarn::car::VehicleInputStateComponent::kInputCount] = {};
};

struct DriveCommand {
    float seconds;
    Inputs inputs;
};

// The car after one step.
struct DriveSample {
    Vectormath::Aos::Vector3 position;
    float forwardSpeed;
    float upY;
    bool onGround;
};

class DriveHarness {
public:
    static constexpr const wchar_t* kBoxCarPath = L"/published/cars/models/box_car.prefabs.sb";

    ~DriveHarness()
    {
        m_World.RemoveRigidBodies();
        m_Car.reset();
        m_Result = zarn::track::TrackLoader::Result();
        m_Deserializer.reset();
        qx::VFS::GetVFS()->Clear();
    }

    // Writes the sample content into the folder, mounts it and loads the
    // oval and the car. The context, when given, is the scene's before the
    // track's components read, as the scene's builder hands it in.
    ::testing::AssertionResult Load(const qx::testsupport::TempDir& dir,
                                    const boost::shared_ptr<qx::componentsold::ISceneContext>& context = {})
    {
        namespace cs = qx::componentsold;
        if (!dir.IsValid() || zarntest::RunSampleContentTool(dir.Path("content")) != 0)
            return ::testing::AssertionFailure() << "no sample content";
        zarn::RegisterComponentTypes();
        for (const cs::ComponentType* type :
             {zarn::car::VehicleInputStateComponent::Type(), zarn::car::EngineComponent::Type(),
              zarn::car::RaycastCarComponent::Type(), zarn::car::RaycastAxleComponent::Type(),
              zarn::car::RaycastWheelComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), dir.WidePath("content/published"),
                                 L"/published", qx::VFS::ReadOnly);
        m_Deserializer.reset(cs::SceneDeserializer::NewInstance(L"/published/tracks/oval.scene.sb", m_Cache));
        if (!m_Deserializer)
            return ::testing::AssertionFailure() << "the oval does not open";
        if (context && m_Deserializer->GetScene())
            m_Deserializer->GetScene()->SetContext(context);
        m_Result = zarn::track::TrackLoaderSB().Load(*m_Deserializer);
        if (!m_Result.track || !m_Result.scene)
            return ::testing::AssertionFailure() << "the oval does not load";
        m_Car = cs::SceneDeserializer::DeserializePrefab(kBoxCarPath, L"root", m_Result.scene, m_Cache,
                                                         cs::AssetCollection::AssetFilter());
        if (!m_Car || !On<zarn::car::RaycastCarComponent>(m_Car))
            return ::testing::AssertionFailure() << "the box car does not load";
        for (const ActorPtr& root : m_Result.scene->GetRootActors())
            m_World.OnActorAddedToScene(*root);
        const cs::component_ptr<zarn::physics::GroundColliderComponent> ground =
            m_Result.scene->FindComponent<zarn::physics::GroundColliderComponent>();
        if (!ground)
            return ::testing::AssertionFailure() << "the oval has no ground";
        Car().SetGroundCollider(ground);
        zarn::car::RaycastCarComponent* car = &Car();
        m_World.AddPostTransformUpdateCallback([car](const qx::Timestep& step) { car->Update(step); }, 0);
        Body().SetTransform(Vectormath::Aos::Matrix4(Vectormath::Aos::Quat::rotationY(-1.5707963f),
                                                     Vectormath::Aos::Vector3(-30.0f, 0.6f, 30.0f)));
        return ::testing::AssertionSuccess();
    }

    // One sample per fixed step.
    std::vector<DriveSample> Run(const std::vector<DriveCommand>& script)
    {
        std::vector<DriveSample> samples;
        for (const DriveCommand& command : script) {
            const int steps = static_cast<int>(std::lround(command.seconds / kStepSeconds));
            for (int step = 0; step < steps; ++step) {
                for (int i = 0; i < zarn::car::VehicleInputStateComponent::kInputCount; ++i)
                    InputState().SetInput(static_cast<zarn::car::VehicleInputStateComponent::InputType>(i),
                                          command.inputs.values[i]);
                m_World.StepSimulation(kStepSeconds);
                const Vectormath::Aos::Matrix4 pose = Body().GetWorldTransform();
                samples.push_back(
                    {pose.getTranslation(), Car().GetForwardSpeed(), pose.getCol(1).getY(), Car().IsOnGround()});
            }
        }
        return samples;
    }

    // Fixed steps with the inputs left to control, called before each (a
    // controller fed from driving events).
    template <class Control>
    void StepWith(Control&& control, int steps)
    {
        for (int step = 0; step < steps; ++step) {
            control();
            m_World.StepSimulation(kStepSeconds);
        }
    }

    // Another box car from the same prefab, in the oval's scene and world,
    // placed at the pose and stepped after every sub-step as the first is;
    // null when it does not load.
    ActorPtr AddCar(const Vectormath::Aos::Matrix4& pose)
    {
        namespace cs = qx::componentsold;
        ActorPtr car = cs::SceneDeserializer::DeserializePrefab(kBoxCarPath, L"root", m_Result.scene, m_Cache,
                                                                cs::AssetCollection::AssetFilter());
        const cs::component_ptr<zarn::car::RaycastCarComponent> model = On<zarn::car::RaycastCarComponent>(car);
        if (!model)
            return ActorPtr();
        m_World.OnActorAddedToScene(*car);
        model->SetGroundCollider(Car().GetGroundCollider());
        zarn::car::RaycastCarComponent* raw = model.get();
        m_World.AddPostTransformUpdateCallback([raw](const qx::Timestep& step) { raw->Update(step); }, 0);
        On<zarn::physics::RigidBodyComponent>(car)->SetTransform(pose);
        return car;
    }
    zarn::physics::PhysicsWorld& World() { return m_World; }

    const ActorPtr& CarActor() const { return m_Car; }
    const qx::componentsold::component_ptr<zarn::track::TrackComponent>& Track() const { return m_Result.track; }
    const boost::shared_ptr<qx::componentsold::Scene>& Scene() const { return m_Result.scene; }
    zarn::car::RaycastCarComponent& Car() { return *On<zarn::car::RaycastCarComponent>(m_Car); }
    zarn::physics::RigidBodyComponent& Body() { return *On<zarn::physics::RigidBodyComponent>(m_Car); }
    zarn::car::VehicleInputStateComponent& InputState()
    {
        return *On<zarn::car::VehicleInputStateComponent>(m_Car);
    }

private:
    // Declared first so that it goes last, after the scene's bodies.
    zarn::physics::PhysicsWorld m_World;
    qx::m3g::ObjectCache m_Cache;
    std::unique_ptr<qx::componentsold::SceneDeserializer> m_Deserializer;
    zarn::track::TrackLoader::Result m_Result;
    ActorPtr m_Car;
};

}  // namespace cartest
